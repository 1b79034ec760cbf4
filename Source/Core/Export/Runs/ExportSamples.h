#pragma once

// The audio an exported project plays, copied into the "Samples" folder of the
// export so the project travels with it. Each source file is copied once per
// call under a safe name of its own; the timeline is pointed at the copies and
// what could not be copied is left out with its reason. Runs on the export
// thread; the callbacks are called there.

#include "Core/Export/ExportTimeline.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace sarnik
{

/** Called with the items done so far and the total. */
using ExportStepProgress = std::function<void (int done, int total)>;

/** The folder copies and rendered files go to. */
juce::File exportSamplesFolder (const juce::File& exportFolder);

/** Copies every file the audio sections play (and, with includeInstrumentSamples,
    every instrument sample) into exportFolder / "Samples" and points the timeline
    at the copies. Files already inside that folder stay where they are. A missing
    file or a failed copy drops its section with an omission; when the folder
    cannot be made the export carries no audio. Two paths name one file when
    juce::File compares them equal, so letter case counts where this computer's
    file names are case-sensitive. notify (may be empty) is called after each
    copy made for a section. Returns true when shouldCancel stopped the work;
    the track being worked on then keeps its old list. */
bool collectExportSamples (ExportTimeline& timeline, const juce::File& exportFolder, bool includeInstrumentSamples,
                           const std::function<bool()>& shouldCancel, const std::function<void()>& notify,
                           const ExportStepProgress& progress);

/** An audio section's samplePath or an instrument sample's path names the file. */
bool isFileStillReferenced (const ExportTimeline& timeline, const juce::File& file);

/** Deletes each listed file that lies inside folder and that nothing in the
    timeline still plays; files outside the folder are never touched. */
void deleteUnreferencedCopies (const ExportTimeline& timeline, const juce::File& folder,
                               const std::vector<juce::File>& files);

/** The file a stored sample path names; unset when the path is not absolute. */
juce::File exportSampleFile (const std::string& path);

} // namespace sarnik
