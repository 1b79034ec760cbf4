#pragma once

// The plain files of one stored project for the MIDI and audio export: MIDI
// tracks or MIDI clips, audio tracks as WAV files, its samples and its master
// file, written into the run's temporary export folder. Nothing here is fatal:
// what cannot be written, and a track kind the project has nothing for,
// becomes a problem of the tally and the export goes on. Every file is
// published through copyFileViaTemp; audio stored inside a project is
// unpacked into the data folder's "samples", never into the export. Runs on
// the caller's thread.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/BulkExportTally.h"
#include "Core/Export/Runs/CopyFileViaTemp.h"
#include "Core/Export/Runs/ExportSamples.h"
#include "Core/Export/Runs/ExportScope.h"
#include "Core/Export/Runs/StretchedAudio.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace sarnik
{

/** What to write; the order is the one the export panel fills them in. */
struct BulkExportOptions
{
    bool midi = false;
    bool samples = false;
    bool masters = false;
    bool folderPerProject = false;
    bool tracks = false;
    bool combinedMidi = false;
    bool audioTracks = false;
};

using ExportStatusCallback = std::function<void (const juce::String&)>;

/** Copies the regular file source onto the temporary file; "The file could not be copied". */
TempFileWriter copyFileWriter (const juce::File& source);

/** Writes the text as UTF-8 without byte-order mark, lines ended by CR LF;
    "The report could not be written". */
TempFileWriter textFileWriter (const juce::String& text);

/** Copies the entry's master file (the chosen one when it exists, else the one
    found beside the project) into the project folder's "Audio" folder. */
void exportMasterFiles (const ExportScopeEntry& entry, const juce::File& projectFile, const juce::String& projectName,
                        const juce::File& projectFolder, const juce::String& prefix, BulkExportTally& tally);

/** Writes the entry's files into exportFolder and counts them in tally.
    shouldCancel is required; status and progress may be empty. The core
    renders no audio: audioTracks (may be empty, then no audio track is
    written) renders the timeline's audio tracks into the project folder. */
void exportProjectFiles (SarnikDatabase& db, const ExportScopeEntry& entry, const BulkExportOptions& options,
                         const juce::File& exportFolder, const juce::File& dataFolder,
                         const std::function<bool()>& shouldCancel, BulkExportTally& tally,
                         const ExportStatusCallback& status, const ExportStepProgress& progress,
                         const StretchedSectionRenderer& audioTracks);

} // namespace sarnik
