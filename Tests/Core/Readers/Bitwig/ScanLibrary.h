/*
 * Gives each test an empty library in a temporary folder and a second folder for the files to
 * scan. SetUp installs a queued dispatcher before opening the store, read() pumps it until a scan
 * has finished, and the query helpers then look at the stored rows as text.
 */
#pragma once

// A library and a music folder for the reader tests that go through the
// library update: the folder is read with FolderScan into a fresh library
// whose rows the test then queries.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Scan/UpdateFixtures.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace sarnik::test
{

class ScanLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
    }

    void TearDown() override
    {
        // Runs what is still queued while the store is open, then again for messages posted by
        // closing it, before the previous dispatcher returns.
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    // Waits up to 60000 ms. Each call makes a new scan over the same store, so a second call sees
    // the rows of the first.
    FolderScan::Progress read (const juce::File& root)
    {
        FolderScan scan (root, store.databaseFile(), store.writeQueue(), false, false, {}, {}, {});
        EXPECT_TRUE (scan.start());
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return scan.progress().finished; }, 60000));
        return scan.progress();
    }

    std::vector<std::vector<std::string>> rows (const std::string& sql)
    {
        std::vector<std::vector<std::string>> out;
        SarnikDatabase::Statement statement (store.reader(), sql.c_str());
        while (statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW)
        {
            auto& row = out.emplace_back();
            for (int c = 0; c < sqlite3_column_count (statement.stmt); ++c)
            {
                const auto* text = sqlite3_column_text (statement.stmt, c);
                // A NULL column becomes an empty text.
                row.push_back (text != nullptr ? (const char*) text : "");
            }
        }
        return out;
    }

    std::string one (const std::string& sql)
    {
        const auto found = rows (sql);
        return found.empty() || found[0].empty() ? std::string() : found[0][0];
    }

    /** The project's id by the end of its path. */
    std::string projectId (const std::string& fileName)
    {
        return one ("SELECT id FROM projects WHERE path LIKE '%/" + fileName + "'");
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    // Must stay below data, whose folder it is built from, because members are initialised in
    // order of declaration.
    LibraryStore store { data.folder };
    TempFolder music;
};

inline bool writeBytes (const juce::File& file, const void* data, std::size_t size)
{
    // Lets tests name files in subfolders that do not exist yet.
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (data, size);
}

} // namespace sarnik::test
