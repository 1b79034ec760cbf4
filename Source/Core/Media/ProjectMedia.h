#pragma once

// Opens the audio of a sample that a project names: a plain file on disk or an
// entry of the project's archive. WAV files in codings that the audio readers
// do not know are turned into streams they do know: mu-law and MS-ADPCM into a
// 16-bit PCM image, Ogg Vorbis inside a WAV into its Ogg stream, MP3 inside a
// WAV into its MP3 data (flagged: its length is known only after decoding).
//
// A file that exists but cannot be opened (another program holds it) is a
// read failure that may pass, told apart from a file that is not there.

#include "Core/Media/SampleStream.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

/** Files above this size are not converted (their image would not fit the limit either). */
constexpr juce::int64 maxConvertedWavBytes = 256000000;

/** The stream of a plain file (entryPath is its full path), of a sample of a
    tracker module ("sample/N ...") or of an entry of the project file: "the
    file is not where the project says", "the project file is gone", "the file
    could not be opened", "the file is too large for Sarnik to draw" for a
    module above the whole-file limit, or the archive's error. */
SampleStream openProjectMedia (const juce::File& projectFile, const std::string& entryPath, bool plainFile);

/** Looks at the first 4096 bytes of an opened stream and replaces a WAV in a
    converted coding by a stream the audio readers know; any other stream is
    handed back at position 0. */
SampleStream convertLegacyWavMedia (SampleStream media);

/** The WAV image of the module sample that the path names; empty when there
    is none, and for a module file above the whole-file limit, which is never
    read. */
juce::MemoryBlock openModuleSample (const juce::File& moduleFile, const std::string& path);

/** ".reason" or ".reasonfree", in any letter case. */
bool isReasonProjectFile (const juce::File& file);

/** One of the tracker module extensions (".mod", ".xm", ".it", ...), in any letter case. */
bool isTrackerModuleFile (const juce::File& file);

} // namespace sarnik
