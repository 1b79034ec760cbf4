#pragma once

// One stored project exported to another workstation's format and published
// as one new folder in the target folder: the project file, the copied and
// rendered samples and "Export report.txt". Everything is built in a
// temporary "Sarnik Export.partial" folder that the export creates itself and
// either moves onto the final name in one step or deletes, so the target never
// shows half an export and nothing the export did not make is ever removed;
// the folder of a run that was killed goes at the next run (ExportWorkFolder).
// Audio stored inside the project is unpacked into the data folder's sample
// cache, and the published folder holds only the samples a written clip plays.
// Runs wholly on the caller's thread and touches no user interface.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/ExportRecords.h"
#include "Core/Export/Runs/StretchedAudio.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace sarnik
{

struct Project;

/** Called with a copy of the progress after every change; may be empty. */
using ExportProgressCallback = std::function<void (const sarnikExportRun::ExportProgress&)>;

/** Exports the request's project. shouldCancel is required and polled between
    the steps and inside the copy and render loops; notify (may be empty) is
    called after each copied sample. The core renders no audio: renderer (may
    be empty, and then stretched sections are left out) renders the stretched
    audio sections. The result holds the first failure text, or the published
    report. */
DawExportResult exportProjectToDaw (SarnikDatabase& db, const DawExportRequest& request,
                                    const std::function<bool()>& shouldCancel, const std::function<void()>& notify,
                                    const ExportProgressCallback& progress, const StretchedSectionRenderer& renderer);

/** What the export adds to the chosen instrument: the picked sound's bytes and
    label, and whether the plugin could not be found here. */
DawExportInstrument dawExportInstrument (ExportInstrumentChoice choice);

/** Gives a project whose metre does not change but has no usable time signature 4/4; true when it did. */
bool assumeFourFour (Project& project);

/** The notice of an export that assumed 4/4, translated. */
juce::String fourFourNotice();

/** The folder's name for an export: the safe project name ("Project" when
    none), cut by whole characters so that every file name made from it fits
    a file system, " - " and the translated format name. */
juce::String exportFolderName (const juce::String& projectName, ExportFormat format);

/** Creates the folder only when nothing exists at its path yet, so that a
    folder someone else made is never taken for the export's own. Its parent
    must exist. */
bool createNewFolder (const juce::File& folder);

/** Creates a fresh folder under the first free name for name in parent
    (name, name (2), name (3)...; a name held by a link is taken), trying at most
    attempts names; an unset file when none could be made. */
juce::File createFreeFolder (const juce::File& parent, const juce::String& name, int attempts);

/** Moves the finished folder onto target, which must not exist: the name is
    claimed with createNewFolder first, so a folder that appears meanwhile is
    never replaced. Fails with "The export folder name was taken during the
    export" or "The export folder could not be published"; empty on success.
    claimed, when given, runs once the name is held on disk and before the
    move: a run gives up its own claims there. */
juce::String publishExportFolder (const juce::File& finished, const juce::File& target,
                                  const std::function<void()>& claimed = {});

/** The export's options line of the report. */
juce::String exportOptionsText (const DawExportRequest& request, double tempo, int numerator, int denominator,
                                bool tempoAssumed);

} // namespace sarnik
