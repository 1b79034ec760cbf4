#pragma once

// The master files and the table's preview, wired to the views: the master of the
// open project in its strip (found, chosen or the arrangement standing in), the
// master cells of the project table with their waveforms, and the preview of a
// project's arrangement from the table. The arrangement, scene and clip players
// stay with ProjectPlayback, which answers the hooks. Message thread only.

#include "App/Content/Library/LibraryPort.h"
#include "App/Content/Library/ProjectRows.h"
#include "App/Playback/Players.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Analysis/Sound/WaveformProbe.h"
#include "UI/Views/ProjectDetail/MasterStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sarnik
{
class ProjectDetailView;
class ProjectDetails;

class MasterPreview : private juce::Timer
{
public:
    /** What the master and the table preview ask of the project's players. */
    struct Hooks
    {
        /** The scene, arrangement and table previews stop. */
        std::function<void()> stopPreviews;
        /** Everything but the table preview stops: scene, arrangement, clip and sample. */
        std::function<void()> stopProjectPlayers;
        /** Runs the action once the user has seen the notice about previews. */
        std::function<void (std::function<void()> action)> afterPreviewNotice;
        std::function<void()> toggleArrangement;
        std::function<void (std::int64_t ticks)> playArrangementFromTicks;
        std::function<void (const juce::String& reason, juce::Component* pressed)> reportPlayFailure;
    };

    MasterPreview (LibraryPort& library, NativeChoosers& choosers, ProjectDetailView& view, Players& players, Hooks hooks);
    ~MasterPreview() override;

    /** The project shown in the view: its master is looked for next. */
    void projectShown (const juce::String& uid, const juce::String& projectFile, std::int64_t projectId,
                       std::shared_ptr<const ProjectDetails> details, const std::string& tempoText, bool tempoVaries);
    /** The strip of the open project after a lookup, a choice or a new project. */
    void refreshMaster();
    /** The strip's play state and the table's after a change of the sample player. */
    void showMasterPlayState();
    void updatePreviewBar();

    void playMaster();
    /** The open project's master, from a chooser opened in its project's folder. */
    void chooseMasterFile();
    void chooseMasterFile (const juce::String& projectUid, const juce::File& projectFile);
    /** Stores the master the user chose for the project; an empty path forgets it. */
    void setMasterChoice (const juce::String& projectUid, const juce::String& path);
    /** The chosen masters as read with the project list. */
    void setChosenMasters (const std::map<juce::String, juce::String>& chosen);
    /** A stored choice: the owner reads the project list again. */
    std::function<void()> onMasterChoiceSaved;
    /** Takes the master lookup's answer when it has come; the strip's timer calls it. */
    void pollMaster();

    /** Fills the row's master fields; true while a lookup for it is still pending. */
    bool findMaster (ProjectRow& row, std::int64_t projectId);
    bool isLookupPending() const { return master.isLookupPending(); }
    /** While the tour shows its example projects, their masters are not looked for. */
    void setTourShown (bool shown) { master.tourActive = shown; }
    /** A click on a row's master cell: plays or stops its master, or previews its arrangement. */
    void playTableMaster (const juce::String& projectUid);
    /** A press in a row's master picture: seeks its master or preview there, or starts it there. */
    void seekTableMaster (const juce::String& projectUid, double fraction);
    /** The project list was read again: every lookup starts afresh. */
    void resetPreviewLookups();
    /** What plays from the table, for its cells: the project, the played fraction and a label. */
    std::function<void (const juce::String& uid, std::optional<double> fraction, const juce::String& label)> showTableState;

    MasterStrip& masterStrip();

private:
    void connectMaster();
    void connectTablePreview();
    void connectMasterStrip();
    void timerCallback() override;
    void startTablePreview (const juce::String& project, PlayPosition position);
    /** The master's waveform into the strip's info; true while it is still being read. */
    bool masterWaveform (MasterInfo& info);
    /** The master's waveform for a project, or a note why there is none yet; true while it is read. */
    bool masterPeaks (const juce::String& projectUid, const juce::String& projectFile, std::vector<PeakRecord>& peaks,
                      juce::String& note);
    /** A master that failed at once: its reason beside the pressed control. */
    void reportMasterFailure (const juce::String& projectUid, juce::Component* pressed = nullptr);
    /** Plays the master or, without one, starts the table preview; either's failure is told
        beside the pressed control (none: where the mouse pressed). */
    void playMasterOf (const juce::String& projectUid, juce::Component* pressed);

    LibraryPort& library;
    NativeChoosers& choosers;
    ProjectDetailView& view;
    sarnik::SamplePlayer& samples;
    TablePreview& table;
    MasterPlayback& master;
    const Hooks hooks;

    // The open project.
    juce::String uid;
    juce::String projectFile;
    std::shared_ptr<const ProjectDetails> details;
    std::string tempoText;
    bool tempoVaries = false;
    bool masterPending = false;
    /** The control that started the table preview: its failure comes later, from the player. */
    juce::Component::SafePointer<juce::Component> previewPressed;
    /** The masters' waveforms, made when the first master is found. */
    std::unique_ptr<WaveformProbe> waves;
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};
} // namespace sarnik
