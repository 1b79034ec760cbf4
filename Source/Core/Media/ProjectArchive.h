#pragma once

// A ZIP archive over a project file, opened once and shared by the streams of
// its entries: every entry stream keeps the archive alive and reads through the
// one descriptor opened with the archive, in turns, so entries may be read on
// other threads than the one that opened the archive (one stream per thread).
// The name is opened once only: a FIFO or device put in its place later is
// never opened. What its entries unpack is
// bounded as one import's unpacking is: a hostile archive whose many names all
// lead to one huge member is not unpacked once per name.

#include "Core/Media/SampleStream.h"
#include "Core/Formats/ZipArchive.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>

namespace sarnik
{

class ProjectArchive : public std::enable_shared_from_this<ProjectArchive>
{
public:
    /** Reads the archive's directory. A project file that cannot be opened
        gives an archive whose error is set ("the project file is gone" when it
        does not exist, "the file could not be opened" otherwise). */
    static std::shared_ptr<ProjectArchive> open (const juce::File& projectFile,
                                                 std::uint64_t unpackLimit = maxImportUnpackSize);

    /** A stream over the entry with exactly this path, or "the archive does not
        contain this entry" (or the archive's own error), or "the archive unpacks
        more than Sarnik reads from one project" once the entries opened so far
        hold more than the archive's unpack limit. */
    SampleStream openEntry (const std::string& entryPath);

    const std::string& error() const noexcept { return openError; }
    const juce::File& file() const noexcept { return projectFile; }

private:
    ProjectArchive() = default;

    juce::File projectFile;
    std::unique_ptr<juce::ZipFile> zip;
    std::string openError;
    /** Uncompressed bytes of the entries opened so far, and the most they may hold. */
    std::uint64_t opened = 0;
    std::uint64_t unpackLimit = maxImportUnpackSize;
    juce::CriticalSection lock;
};

} // namespace sarnik
