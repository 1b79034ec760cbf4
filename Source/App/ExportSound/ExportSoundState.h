#pragma once

// What gives the exported instrument its sound: one state per export panel,
// kept in a registry by the panel's address. The panel's card names the
// instrument; the sound picker lists the library's projects and tracks that
// use it (read on "Export sound read" job threads that post back with the
// request's generation and a weak reference), previews them, and reads the
// picked track's plugin state as the preset of the export. Every call but the
// jobs' work runs on the message thread.

#include "App/Export/ExportInstrumentPanel.h"
#include "App/Export/ExportInstruments.h"
#include "App/Previews/PreviewCallbacks.h"
#include "App/Previews/PreviewPlayback.h"
#include "App/Previews/SoundRows.h"
#include "Core/Database/AppConfig.h"
#include "Core/Export/PluginStates/TrackInstrumentState.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{

/** The export panel and its instrument card as the sound state reaches them: the instrument
    logic's panel (the sound state hears the target, the instrument and the use counts through
    its listeners and picks quietly through it), with the card's sound line and the panel's
    events that the sound state answers. */
class ExportSoundPanel : public ExportInstrumentPanel
{
public:
    /** The target is FL Studio (its projects then get its stock synthesizer). */
    bool flStudioTarget() const { return exportTarget() == 4; }
    virtual void setSoundText (const juce::String& text) = 0;
    virtual void setSoundShown (bool shown) = 0;

    /** The card's "Change...". */
    std::function<void()> onChange;
    std::function<void()> onCancel;
    /** Raised from the panel's destructor. */
    std::function<void()> onDestroyed;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExportSoundPanel)
};

struct SoundPreset
{
    juce::String pluginId;
    /** Null when there is no preset. */
    std::shared_ptr<const std::vector<std::uint8_t>> state;
    /** "TRACK from PROJECT" in the interface language. */
    juce::String name;
    std::int64_t projectId = 0;
    std::int64_t trackId = 0;
    /** Track name, " (", project name, ")": the card's sound line. */
    juce::String label;
};

/** A "use in new project" request from the plugin sound list. */
struct PendingSoundUse
{
    ExportInstrumentChoice choice;
    std::int64_t projectId = 0;
    std::int64_t trackId = 0;
    juce::String trackName;
    juce::String projectName;
};

struct ExportSoundState;

/** One background read of the state: runs its work on a thread of its own,
    then posts its done function to the message thread. The posted message
    holds the job alive, so the thread never ends up deleting itself. */
class SoundJob : public juce::Thread, public std::enable_shared_from_this<SoundJob>
{
public:
    static std::shared_ptr<SoundJob> make (std::function<void()> work, std::function<void()> done);
    ~SoundJob() override;

    void run() override;

    std::function<void()> work;
    std::function<void()> done;
    std::shared_ptr<SoundJob> keepAlive;

private:
    SoundJob (std::function<void()> work, std::function<void()> done);
};

struct ExportSoundState
{
    juce::WeakReference<ExportSoundPanel> window;
    std::unique_ptr<ExportSoundPicker> picker;
    juce::File databaseFile;
    std::int32_t noteTrackCount = -1;
    std::vector<std::int64_t> exportProjectIds;
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>> (false);
    ExportInstrumentChoice instrument;
    std::optional<ExportInstrumentItem> selectedItem;
    std::vector<PreviewProject> projects;
    SoundPreset preset;
    std::optional<PendingSoundUse> pendingUse;
    bool pendingApplied = false;
    std::unique_ptr<PreviewPlayback> preview;
    std::optional<InstalledPluginList> installedPlugins;
    std::vector<std::shared_ptr<SoundJob>> jobs;
    std::function<void()> onChanged;

    /** Makes the picker when it is missing (the window's; tests give a recording one). */
    std::function<std::unique_ptr<ExportSoundPicker>()> makePicker;

    ~ExportSoundState();
};

/** What openExportSoundState takes besides the panel. */
struct ExportSoundSetup
{
    juce::File databaseFile;
    std::int32_t noteTrackCount = -1;
    bool installedListKnown = false;
    std::function<void()> onChanged;
    SamplePlayer* samplePlayer = nullptr;
    juce::File dataFolder;
    const InstalledPluginList* installedPlugins = nullptr;
    AppConfig* settings = nullptr;
    std::function<std::unique_ptr<ExportSoundPicker>()> makePicker;
};

/** The state of a panel, or null. */
std::shared_ptr<ExportSoundState> exportSoundStateOf (const ExportSoundPanel& panel);

// ---- jobs and the reads of the picker

void startSoundJob (const std::shared_ptr<ExportSoundState>& state, std::function<void()> work);
/** Drops the jobs whose thread has ended. */
void pruneSoundJobs (ExportSoundState& state);
/** Starts the read of the projects and tracks that use the state's instrument. */
void loadInstrumentProjects (const std::shared_ptr<ExportSoundState>& state);

// ---- the picker's instrument list

ExportInstrumentItem cardInstrumentItem (const ExportSoundPanel& panel);
void syncSoundPickerFromWindow (ExportSoundPanel& panel, const std::shared_ptr<ExportSoundState>& state);
void showSoundInstruments (std::vector<ExportInstrumentItem> items, const std::shared_ptr<ExportSoundState>& state);
/** The picker list's choice; the class id of a VST3 file without one comes from classIdOf. */
bool chooseSoundInstrument (const std::weak_ptr<ExportSoundState>& state, const std::vector<ExportInstrumentItem>& items,
                            int index);
void onInstrumentUsageCounts (const std::weak_ptr<ExportSoundState>& state,
                              const juce::WeakReference<ExportSoundPanel>& panel,
                              const std::vector<std::int32_t>& counts);
bool applySoundChoiceToWindow (ExportSoundState& state);
/** Asks a child for the class id of a VST3 file ("--vst3-class-id", 5000 ms, cached); replaceable by tests. */
extern std::function<juce::String (const juce::String& pluginFile)> vst3ClassIdOf;

// ---- the state of a panel

void openExportSoundState (ExportSoundPanel& panel, ExportSoundSetup setup);
void setExportSoundProjects (ExportSoundPanel& panel, std::vector<std::int64_t> projectIds);
void updateInstrumentCardSound (ExportSoundPanel& panel, int target, bool installedListKnown);
/** Gives the export's instrument choice the picked preset when it belongs to that plugin and
    the target takes it (VST3 for every target but Logic Pro, CLAP for REAPER, FL Studio and DAWproject). */
void applyExportSoundState (const ExportSoundPanel& panel, int target, ExportInstrumentChoice& choice);
void useSoundInNewProject (ExportSoundPanel& panel, PendingSoundUse request);
void applyPendingSoundUse (ExportSoundPanel& panel);
void clearPendingSoundUse (ExportSoundPanel& panel);
/** The picker confirmed with a track row. */
void chooseTrackSound (const std::shared_ptr<ExportSoundState>& state, std::int64_t projectId, std::int64_t trackId);
/** The read behind chooseTrackSound, on the job thread: the source project's state of the
    track's instrument (readTrackInstrumentState); replaceable by tests. */
extern std::function<TrackInstrumentState (const PreviewProject&, const PreviewItem&, const ExportInstrumentChoice&,
                                           const std::atomic<bool>& cancel)>
    readTrackSoundState;
/** The panel is destroyed: saves the picker's window, deletes it and the preview, forgets the state. */
void dropExportSoundState (ExportSoundPanel& panel);

} // namespace sarnik
