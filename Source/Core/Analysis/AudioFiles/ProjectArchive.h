#pragma once

// A ZIP archive over a project file, opened once and shared by the streams of
// its entries: every entry stream keeps the archive alive and reads through a
// file stream of its own, so entries may be read on other threads than the one
// that opened the archive (one stream per thread).

#include "Core/Analysis/AudioFiles/SampleStream.h"

#include <juce_core/juce_core.h>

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
    static std::shared_ptr<ProjectArchive> open (const juce::File& projectFile);

    /** A stream over the entry with exactly this path, or "the archive does not
        contain this entry" (or the archive's own error). */
    SampleStream openEntry (const std::string& entryPath);

    const std::string& error() const noexcept { return openError; }
    const juce::File& file() const noexcept { return projectFile; }

private:
    ProjectArchive() = default;

    juce::File projectFile;
    std::unique_ptr<juce::ZipFile> zip;
    std::string openError;
    juce::CriticalSection lock;
};

} // namespace sarnik
