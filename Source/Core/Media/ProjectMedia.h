#pragma once

// Opens the audio of a sample that a project names: a plain file on disk, a
// sample of a tracker module, a recording inside a Reason song or an entry of the project's archive, WAV files in
// old codings converted (see LegacyWavMedia.h).
//
// A file that exists but cannot be opened (another program holds it) is a
// read failure that may pass, told apart from a file that is not there.

#include "Core/Media/SampleStream.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

/** The stream of a plain file (entryPath is its full path), of a sample of a
    tracker module ("sample/N ..."), of a Reason recording ("audio/NN ...") or of an entry of the project file: "the
    file is not where the project says", "the project file is gone", "the file
    could not be opened", "the file is too large for Sarnik to draw" for a
    module above the whole-file limit, or the archive's error. */
SampleStream openProjectMedia (const juce::File& projectFile, const std::string& entryPath, bool plainFile);

/** The WAV image of the module sample that the path names; empty when there
    is none, and for a module file above the whole-file limit, which is never
    read. */
juce::MemoryBlock openModuleSample (const juce::File& moduleFile, const std::string& path);

/** The WAV image of the recording that the path ("audio/NN name.wav") names
    in a Reason song; empty when there is none, and for a song above the
    whole-file limit, which is never read. */
juce::MemoryBlock openReasonRecording (const juce::File& songFile, const std::string& path);

/** ".reason" or ".reasonfree", in any letter case. */
bool isReasonProjectFile (const juce::File& file);

/** One of the tracker module extensions (".mod", ".xm", ".it", ...), in any letter case. */
bool isTrackerModuleFile (const juce::File& file);

} // namespace sarnik
