#pragma once

// Files that a project names by a path relative to a folder, as Windows and
// macOS find them: letter case does not count there, so a project that names
// "Audio Files/Kick.wav" finds "audio files/kick.WAV". On a file system that
// tells case apart the exact path is tried first and the folder's listing only
// when it names nothing.

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class ScanContext;

/** The regular file at folder/relative ("/" between the parts): the exact path
    when a file is there, else the first file below the folder whose path
    matches without regard to letter case; the empty file when none does. The
    listing comes from the scan's context when there is one (shared by the
    projects of the folder), else from the folders along the path. */
juce::File findFileIgnoringCase (const juce::File& folder, const std::string& relative, ScanContext* context);

/** The name is one plain file name: not empty, not "." or "..", no "/" or "\"
    and no control character, so that it cannot lead out of its folder. */
bool isPlainFileName (const std::string& name);

} // namespace sarnik
