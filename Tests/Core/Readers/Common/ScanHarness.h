#pragma once

// A library read of one folder for the readers' tests: a fresh library, the
// folder scan run to its end with the message queue drained, and counts
// and rows queried from the store. Also a small PCM WAV file for audio clips.
// Files written by a test are aged (test::ageFiles) before the first read,
// since a read takes a file written in its own second for changed.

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
class ScanHarness
{
public:
    ScanHarness()
    {
        previous = sarnik::platform::setMessageDispatcher (dispatcher);
        EXPECT_EQ (store.open(), juce::String());
    }

    ~ScanHarness()
    {
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        sarnik::platform::setMessageDispatcher (previous);
    }

    /** Reads the folder into the library and gives the read's end state. */
    FolderScan::Progress read (const juce::File& root, juce::StringArray sampleFolders = {})
    {
        FolderScan scan (root, store.databaseFile(), store.writeQueue(), false, false, std::move (sampleFolders), {},
                         std::vector<SampleChoice>());
        EXPECT_TRUE (scan.start());
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return scan.progress().finished; }, 60000));
        return scan.progress();
    }

    /** Every row the query gives, each column as text ("" for NULL). */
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
                row.push_back (text != nullptr ? (const char*)text : "");
            }
        }
        return out;
    }

    /** The first column of the first row, or "" when there is none. */
    std::string one (const std::string& sql)
    {
        const auto found = rows (sql);
        return found.empty() || found[0].empty() ? std::string() : found[0][0];
    }

    juce::String queryText (const juce::String& sql) { return juce::String::fromUTF8 (one (sql.toStdString()).c_str()); }

    int queryInt (const juce::String& sql) { return queryText (sql).getIntValue(); }

    /** The library's database file, for a connection of the test's own. */
    juce::File databaseFile() const { return store.databaseFile(); }

    /** The messages of the read's entries, for a failure report. */
    static std::string messages (const FolderScan::Progress& progress)
    {
        std::string text;
        for (const auto& entry : progress.rootEntries)
            text += entry.name.toStdString() + ": " + entry.message.toStdString() + "\n";
        return text;
    }

private:
    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store{data.folder};
};

/** A 16-bit PCM WAV file of silence. */
inline std::string wavFile (std::uint32_t frames, std::uint32_t channels, std::uint32_t rate)
{
    const auto put = [] (std::string& out, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back ((char)((value >> (8 * i)) & 0xFF));
    };
    const std::uint32_t dataSize = frames * channels * 2;
    std::string out = "RIFF";
    put (out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    put (out, 16, 4);
    put (out, 1, 2);
    put (out, channels, 2);
    put (out, rate, 4);
    put (out, rate * channels * 2, 4);
    put (out, channels * 2, 2);
    put (out, 16, 2);
    out += "data";
    put (out, dataSize, 4);
    out.append (dataSize, '\0');
    return out;
}

inline bool writeText (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace sarnik::test
