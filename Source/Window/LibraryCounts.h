#pragma once

// The counts of the project table that come from the library in the background:
// the MIDI clips of every project, counted on a connection of its own after each
// load of the project list, and the plugins of every project with the plugins
// tab's model, from its stored devices. A result reaches the rows only while its
// start is still the newest.

#include "App/PluginOverview/LibraryPluginCounts.h"
#include "Core/Update/Store/MidiCounts.h"

#include <functional>
#include <memory>

namespace sarnik
{
class LibraryCountsHost;

class LibraryCounts
{
public:
    explicit LibraryCounts (LibraryCountsHost& content);
    /** Results still on their way are dropped. */
    ~LibraryCounts();

    /** Starts the MIDI count when the library is open; the newest start wins. */
    void startMidiCounts();
    /** Starts a count of the library's plugins; its result fills the rows and the model. */
    void recountLibraryPlugins();

    /** The plugins tab's model: busy while a count runs, the failure text when the newest failed. */
    const PluginOverviewModel& pluginModel() const { return model; }
    /** Group key to the stored device ids of the plugin. */
    const std::map<std::string, std::vector<std::int64_t>>& pluginDeviceIds() const { return deviceIds; }
    /** The summary's maps of the newest count. */
    const LibraryPluginSummary& pluginSummary() const { return summary; }
    /** The newest applied count had an installed list with a scan. */
    bool installStatesKnown() const { return statesKnown; }
    int pluginGeneration() const { return plugins.generation(); }
    /** The generation whose result was applied last; -1 before the first. */
    int countedGeneration() const { return counted; }
    /** A count started, failed or was applied: the model changed. */
    std::function<void()> onPluginModelChanged;
    int pendingPluginJobs() const { return plugins.pendingJobs(); }

    /** The MIDI count's generation; tests wait for a count with it. */
    int midiGeneration() const { return midi.generation(); }
    int pendingMidiJobs() const { return midi.pendingJobs(); }

private:
    void takePluginCount (LibraryPluginCountAnswer answer);

    LibraryCountsHost& content;
    MidiCounts midi;
    PluginOverviewModel model;
    std::map<std::string, std::vector<std::int64_t>> deviceIds;
    LibraryPluginSummary summary;
    bool statesKnown = false;
    int counted = -1;
    // Last, so that a running count ends before the state it fills goes.
    LibraryPluginCounts plugins;
};
} // namespace sarnik
