/*
 * Starts both background counts whenever the library tab has loaded its project list, and carries
 * their results back to the table. MIDI counts go straight to the rows, while plugin counts pass
 * takePluginCount, which also replaces the model and summary the getters hand out. Listeners hear
 * of each plugin change through onPluginModelChanged.
 */
#include "Window/LibraryCounts.h"

#include "App/Content/MainContentController.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/NoteClipCounts.h"
#include "Window/LibraryCountsHost.h"
#include "Window/PluginOverview.h"

namespace sarnik
{
LibraryCounts::LibraryCounts (LibraryCountsHost& owner)
    : content (owner), midi (queryNoteClipCounts, [this] (MidiCountMap counts) { content.libraryTab().showMidiCounts (counts); }),
      plugins ([this] (LibraryPluginCountAnswer answer) { takePluginCount (std::move (answer)); })
{
    content.libraryTab().onProjectListLoaded = [this]
    {
        recountLibraryPlugins();
        startMidiCounts();
    };
}

LibraryCounts::~LibraryCounts()
{
    // Both callbacks go before the members do, so neither can reach a half destroyed object.
    onPluginModelChanged = nullptr;
    content.libraryTab().onProjectListLoaded = nullptr;
}

void LibraryCounts::startMidiCounts()
{
    midi.start (content.libraryStore());
}

void LibraryCounts::recountLibraryPlugins()
{
    auto& store = content.libraryStore();
    // Leaves before any state is touched, so a closed library never shows a busy model.
    if (!store.isOpen())
        return;
    model.busy = true;
    model.message.clear();
    statesKnown = false;
    plugins.start (store, content.pluginOverview().installedPluginList());
    if (onPluginModelChanged)
        onPluginModelChanged();
}

void LibraryCounts::takePluginCount (LibraryPluginCountAnswer answer)
{
    if (answer.result.error.isNotEmpty())
    {
        // The rows of the last count stay.
        model.busy = false;
        model.message = TRANS ("Could not count plugins. Details are in the log.");
        if (onPluginModelChanged)
            onPluginModelChanged();
        return;
    }
    // Reads the answer while it is still whole; the moves below empty its summary and model.
    content.libraryTab().showPluginCounts (projectPluginCountEntries (answer));
    statesKnown = answer.installed && hasScan (*answer.installed);
    summary = std::move (answer.result.summary);
    summary.deviceKeys = {};
    model = std::move (answer.result.model);
    deviceIds = model.deviceIds;
    // Recorded on success only, so after a failure it still names the count whose rows are shown.
    counted = plugins.generation();
    if (onPluginModelChanged)
        onPluginModelChanged();
}
} // namespace sarnik
