#pragma once

// The plugin sheet's sound list wired to the program: its own preview player
// and warm-up, and one short handler per event of the list for playing,
// seeking, rendering, dragging, reading a project's track rows and using a
// track's sound in a new project export. Message thread; only the track rows
// are read on the background pool.

#include "App/PluginSounds/PluginSoundState.h"
#include "App/PluginSounds/TrackMidiDrag.h"
#include "Audio/SamplePlayer.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace sarnik
{

/** The setting that remembers whether the plugin sheet is open. */
inline constexpr const char* pluginSheetOpenKey = "plugin_overview_sheet_open";

class PluginSheetActions
{
public:
    struct Services
    {
        SamplePlayer* player = nullptr;
        LibraryStore* store = nullptr;
        /** The loaded project list's project uids and ids; read when an event runs. */
        const std::map<juce::String, std::int64_t>* projectIds = nullptr;
        std::function<const std::optional<InstalledPluginList>*()> installedPlugins;
        /** True while the stored UI state is being restored at start. */
        std::function<bool()> restoring;
        std::function<void (const juce::String& key, const juce::String& value)> writeSetting;
        /** Shows the project of the uid in the project library. */
        std::function<void (const juce::String& uid)> openProject;
        /** No export and no library scan runs. */
        std::function<bool()> isIdle;
        /** Opens the export panel for the project of the uid with Ableton Live as its next target. */
        std::function<void (const juce::String& uid)> startNewProjectExport;
        std::function<void (const ExportInstrumentChoice& instrument, std::int64_t projectId, std::int64_t trackId,
                            const std::string& trackName, const std::string& projectName)>
            useSoundInNewProject;
        /** The plugins tab shows, the clip player plays nothing, the studio plays no tile and no scene,
            arrangement or master plays; the sample player is asked here. */
        std::function<bool()> othersQuiet;
        std::function<void (std::function<void()>)> runInBackground;
        /** Reads a project's track rows off the message thread; what it returns shows them on the list. */
        std::function<std::function<void()> (const juce::File& databaseFile, const PreviewProject& project)>
            readTrackRows;
        DragFinisher finishDrag;
    };

    /** Makes the sheet's preview player and warm-up in the state and connects the list's events. */
    PluginSheetActions (PluginSoundList& list, PluginSoundState& state, juce::File dataFolder,
                        juce::File databaseFile, Services services);
    ~PluginSheetActions();

    /** The plugin sheet was opened or closed. */
    void sheetOpenChanged (bool open);
    /** The instrument a track plays with when its own has neither id nor name. */
    static const ExportInstrumentChoice& defaultInstrument();

private:
    PreviewCallbacks callbacks();
    void loadSoundTrackRows (std::int64_t projectId);
    void useTrackSoundInNewProject (std::int64_t projectId, std::int64_t trackId);
    const juce::String* uidOf (std::int64_t projectId) const;
    bool warmupMayRun() const;

    PluginSoundList& list;
    PluginSoundState& state;
    juce::File databaseFile;
    Services services;
    std::shared_ptr<PluginSheetActions*> self;
};

} // namespace sarnik
