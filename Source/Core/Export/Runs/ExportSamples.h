#pragma once

// The audio an exported project plays, copied into the "Samples" folder of the
// export so the project travels with it. Each source file is copied once per
// call under a safe name of its own; the timeline is pointed at the copies and
// what could not be copied is left out with its reason. Runs on the export
// thread; the callbacks are called there.

#include "Core/Export/ExportTimeline.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

/** Called with the items done so far and the total. */
using ExportStepProgress = std::function<void (int done, int total)>;

/** For each file an export made for its audio (a copy, an unpacked or a
    rendered file), by full path, the path its project names it by. */
using ExportSampleOrigins = std::map<std::string, std::string>;

/** Where the exports unpack the audio stored inside one project file: a
    folder of its own below the data folder's "samples", so that two projects
    never share an unpacked file; unset without a data folder. */
juce::File exportUnpackFolder (const juce::File& dataFolder, const std::string& projectPath);

/** The folder copies and rendered files go to. */
juce::File exportSamplesFolder (const juce::File& exportFolder);

/** Copies every file the audio sections play (and, with includeInstrumentSamples,
    every instrument sample) into exportFolder / "Samples" and points the timeline
    at the copies. Files already inside that folder stay where they are. Only
    regular files are copied, each as the bytes it held when opened: a missing
    file, one that is not a regular file (a device, a FIFO) or a failed copy
    drops its section with an omission; when the folder cannot be made the
    export carries no audio. Two paths name one file when juce::File compares
    them equal, so letter case counts where this computer's file names are
    case-sensitive. notify (may be empty) is called after each copy made for a
    section. origins (may be null) learns each copy's source. Returns true when
    shouldCancel stopped the work; the track being worked on then keeps its old
    list. */
bool collectExportSamples (ExportTimeline& timeline, const juce::File& exportFolder, bool includeInstrumentSamples,
                           const std::function<bool()>& shouldCancel, const std::function<void()>& notify,
                           const ExportStepProgress& progress, ExportSampleOrigins* origins = nullptr);

/** The path a project names the file by: followed through origins (a copy
    of a rendered file of a copy...), the path itself when it is none of the
    export's own files. */
std::string exportSampleOrigin (const ExportSampleOrigins& origins, const std::string& path);

/** After the writer, what the published folder keeps of the samples folder:
    a file stays while a section or instrument sample of the written timeline
    plays it more often than the writer's own omissions (those of omissions
    beyond the ones in before) name it; every other file is deleted. Each
    omission that names a file of the export folder then names the file's
    place in finalFolder when it stays, else the path its project names. */
void keepWrittenSamples (const ExportTimeline& written, const ExportOmissions& before, ExportOmissions& omissions,
                         const juce::File& exportFolder, const juce::File& finalFolder,
                         const ExportSampleOrigins& origins);

/** An audio section's samplePath or an instrument sample's path names the file. */
bool isFileStillReferenced (const ExportTimeline& timeline, const juce::File& file);

/** Deletes each listed file that lies inside folder and that nothing in the
    timeline still plays; files outside the folder are never touched. */
void deleteUnreferencedCopies (const ExportTimeline& timeline, const juce::File& folder,
                               const std::vector<juce::File>& files);

/** The file a stored sample path names; unset when the path is not absolute. */
juce::File exportSampleFile (const std::string& path);

} // namespace sarnik
