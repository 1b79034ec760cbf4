#pragma once

// Putting prepared files in front of the user: a name every file system takes,
// and copies into a folder that never replace a file already there.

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

/** Copies each source under its wanted name (its own name when that is empty),
    made safe and numbered " 2", " 3"... past any name already in the folder
    regardless of case. A missing source or a failed copy is counted and listed;
    the others are still copied. */
SaveReport copyFilesToFolder (const std::vector<std::pair<juce::File, juce::String>>& files, const juce::File& folder);

} // namespace sarnik
