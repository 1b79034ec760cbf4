#pragma once

// The one road by which every reader family's fuzz target reaches its import
// entry, the function the reader table calls: the input is written as a file
// of the family's name into a folder of this process's own (so that searches
// beside the project see only what the input holds) and imported without
// sample folders, choices or a scope. What every import promises is checked
// for every input: a failed import leaves no tracks behind, a read one names
// its file.

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace sarnik::fuzz
{

/** Replaces the file's contents; false when it could not be written. Plain
    POSIX writes: JUCE's streams sync to disk, which costs more than the whole
    import of a small input. */
inline bool writeFileBytes (const juce::File& file, const void* data, std::size_t size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const auto* at = static_cast<const char*> (data);
    std::size_t left = size;
    while (left > 0)
    {
        const auto written = ::write (fd, at, left);
        if (written <= 0)
            break;
        at += written;
        left -= (std::size_t) written;
    }
    return ::close (fd) == 0 && left == 0;
}

/** A family's import entry as the reader table holds it. */
using ImportEntry = void (*) (ScanResult&, const juce::File&, SampleFolderIndex*, const SampleChoiceTable*,
                              std::string, ScanContext*);

class ImportHarness
{
public:
    ImportHarness()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("sarnik-fuzz-import-" + juce::String ((int) ::getpid())))
    {
        folder.createDirectory();
    }

    ~ImportHarness() { folder.deleteRecursively(); }

    /** A file of the folder, for the files an input brings beside its project (a sidecar). */
    juce::File file (const char* name) const { return folder.getChildFile (name); }

    /** Writes the bytes as the file of that name and imports it through the
        entry; the file is removed again. Traps on a broken promise. */
    void import (const char* name, const void* data, std::size_t size, ImportEntry entry) const
    {
        const auto project = file (name);
        if (! writeFileBytes (project, data, size))
            return;
        ScanResult result;
        entry (result, project, nullptr, nullptr, {}, nullptr);
        project.deleteFile();
        if (result.error.isNotEmpty() && ! result.project.tracks.empty())
            __builtin_trap();
        if (result.error.isEmpty() && result.project.path.empty())
            __builtin_trap();
    }

private:
    const juce::File folder;
};

} // namespace sarnik::fuzz
