#pragma once

// Putting prepared files in front of the user: a name every file system takes,
// copies of regular files only, and copies into a folder that never replace a
// file already there.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace sarnik
{

/** The outcome of saving items as files. */
struct SaveReport
{
    int saved = 0;
    /** Copy failures, missing sources and items that could not be prepared. */
    int failed = 0;
    int total = 0;
    /** The last failure's reason. */
    juce::String message;
    /** (file name, reason) per failed item. */
    std::vector<std::pair<juce::String, juce::String>> failures;
    juce::File folder;
    /** The first file saved; unset when none was. */
    juce::File firstFile;
};

/** The text as a file name Windows takes too: reserved and control characters
    become "_", trailing spaces and dots go, at most 180 characters, device
    names get a "_" in front, and nothing left gives "Untitled". */
juce::String safeSaveFileName (const juce::String& text);

/** The most UTF-8 bytes of one file name that every file system the program
    writes to takes (a Windows name counts UTF-16 units, never more). */
inline constexpr int fileNameByteLimit = 255;

/** The name cut after its last whole character that keeps it within maxBytes
    UTF-8 bytes, without the blanks and dots the cut leaves at its end; the
    name itself when it fits. May be empty. */
juce::String shortenFileName (const juce::String& name, int maxBytes);

/** Copies a regular file onto target, replacing it: exactly the bytes the
    file held when it was opened, so a file that grows meanwhile cannot fill
    the disk. A folder, FIFO, socket or device (or a link to one) is refused
    without waiting on it, and the target is then left as it was. False on
    any failure; a copy that fails midway leaves no target. */
bool copyRegularFile (const juce::File& source, const juce::File& target);

/** Copies each source under its wanted name (its own name when that is empty),
    made safe and numbered " 2", " 3"... past any name already in the folder
    regardless of case. A missing source, one that is not a regular file, or a
    failed copy is counted and listed; the others are still copied. */
SaveReport copyFilesToFolder (const std::vector<std::pair<juce::File, juce::String>>& files, const juce::File& folder);

} // namespace sarnik
