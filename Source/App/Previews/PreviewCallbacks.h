#pragma once

// The three calls through which a view (and the warm-up) drives its
// PreviewPlayback: play, prepare silently and stop. They refer to the view's
// project list, its instrument and the installed plugins by reference, so the
// view keeps those alive as long as the callbacks.

#include "App/Export/ExportInstruments.h"
#include "App/Previews/PreviewPlayback.h"
#include "App/Previews/SoundRows.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

struct PreviewCallbacks
{
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> play;
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> prepare;
    std::function<void()> stop;
};

/** What the play and prepare callbacks refer to. */
struct PreviewSources
{
    PreviewDisplay* display = nullptr;
    PreviewPlayback* playback = nullptr;
    juce::File databaseFile;
    const std::vector<PreviewProject>* projects = nullptr;
    const ExportInstrumentChoice* plugin = nullptr;
    const std::optional<InstalledPluginList>* installed = nullptr;
};

PreviewCallbacks buildPreviewCallbacks (PreviewDisplay& display, PreviewPlayback& playback,
                                        const juce::File& databaseFile, const std::vector<PreviewProject>& projects,
                                        const ExportInstrumentChoice& plugin,
                                        const std::optional<InstalledPluginList>& installed);

/** Plays (audible) or prepares an item of a project; project and item -1 play
    the plugin's demo preview. */
void playPreviewItem (const PreviewSources& sources, std::int64_t projectId, std::int64_t itemKey, bool audible);

/** The export panel's sound picker: an instrument list, the projects and
    tracks of the library that use the chosen instrument, and the previews of
    its track rows (it calls the tick from its own timer). The window draws it;
    the export sound state drives it through these calls, each of which the
    window overrides (the defaults keep nothing). */
class ExportSoundPicker : public PreviewDisplay
{
public:
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> onPlay;
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> onPrepare;
    std::function<void()> onStop;
    std::function<void()> onTick;

    /** -1 hides the "Used for" line. */
    std::int32_t midiTrackCount = -1;
    /** Called with the project id of the project row the user picks. */
    std::function<void (std::int64_t projectId)> onProjectRow;
    /** -1 when none. */
    int selectedProjectRow = -1;

    std::function<void()> onClosed;
    std::function<void()> onUseDefault;
    std::function<void (std::int64_t projectId, std::int64_t trackId)> onUseTrack;
    std::function<void (const juce::String& windowState, const juce::String& columns)> onSaveState;

    virtual void setProjectRows (std::vector<SoundProjectRow> rows) {}
    virtual int projectRowCount() const { return 0; }
    virtual std::int64_t projectRowId (int index) const { return 0; }
    virtual void setTrackPresets (std::int64_t projectId, const std::vector<TrackPreview>& previews) {}
    virtual void setLoadingProjects (bool loading) {}
    virtual void setStatusText (const juce::String& text) {}
    virtual void setInstrumentName (const juce::String& name) {}
    virtual void setSelection (const juce::String& pluginId, const juce::String& name, const juce::String& vendor) {}
    virtual void rebuildProjectRows() {}
    /** The list calls choose with the index of the entry the user picks, -1 for no instrument. */
    virtual void setInstrumentList (std::vector<ExportInstrumentItem> items, std::function<bool (int)> choose) {}
    virtual bool hasSameInstruments (const std::vector<ExportInstrumentItem>& items) const { return false; }
    virtual void setUsageCounts (const std::vector<std::int32_t>& counts) {}
    virtual void setChoiceMissing (bool missing) {}
    virtual void setFlStudioTarget (bool flStudio) {}
    virtual void setProjectListShown (bool shown) {}
    /** The track the picker reselects when project rows arrive; none and none forget it. */
    virtual void setContext (std::optional<std::int64_t> projectId, std::optional<std::int64_t> trackId) {}
    virtual void setReadingSettings (bool reading) {}
    virtual void restoreState (const juce::String& windowState, const juce::String& columns) {}
    virtual void saveWindowState() {}
    virtual void setDemoPicture (NotePicture picture) {}
    /** Shows the picker inside the display area (first time 900 x 600), in front with focus. */
    virtual void present() {}
    virtual void hidePicker() {}
    virtual bool isPickerVisible() const { return false; }
    virtual void repaintPicker() {}
};

/** Fills the picker's hooks: its play, prepare and stop callbacks and a tick
    that runs the playback's tick with the picker as display. */
void wireExportSoundPreview (ExportSoundPicker& picker, PreviewPlayback& playback, const juce::File& databaseFile,
                             const std::vector<PreviewProject>& projects, const ExportInstrumentChoice& plugin,
                             const std::optional<InstalledPluginList>& installed);

} // namespace sarnik
