#pragma once

// A gtest fixture of a library and a music folder for the reader tests that go
// through the library update: the folder is read with FolderScan into a fresh
// library whose rows the test then queries (see ScanHarness).

#include "Core/Readers/Common/ScanHarness.h"

#include <cstddef>
#include <string>

namespace sarnik::test
{

class ScanLibraryTest : public ::testing::Test, protected ScanHarness
{
protected:
    using ScanHarness::read;

    /** Reads the music folder. */
    FolderScan::Progress read() { return read (music.folder); }

    /** The project's id by the end of its path. */
    std::string projectId (const std::string& fileName)
    {
        return one ("SELECT id FROM projects WHERE path LIKE '%/" + fileName + "'");
    }

    TempFolder music;
};

inline bool writeBytes (const juce::File& file, const void* data, std::size_t size)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (data, size);
}

} // namespace sarnik::test
