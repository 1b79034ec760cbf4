#pragma once

// The plugin sheet's list of sounds: every library project that uses the
// plugin as a head line, with the tracks that play it underneath as export
// sound track rows. The list runs no job: its owner fills it, starts the
// previews, renders, drags and pictures and reports their progress; the list
// keeps the view state (open sections, search, selection, per-track status)
// and reports every user action as an event. Message thread only.

#include "App/PluginSounds/PluginSoundList.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SearchField.h"
#include "UI/Views/PluginLook/PluginLookPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace sarnik
{
class ExportSoundTrackRow;
class PluginSoundListView;

/** The component under the scroll view that draws the project heads and holds the track rows. */
class PluginSoundHeads : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit PluginSoundHeads (PluginSoundListView& owner);

    struct Head
    {
        std::int64_t projectId = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int titleWidth = 0;
    };
    std::vector<Head> heads;

    /** The project a click at the point opens, 0 when none. */
    std::int64_t projectToOpenAt (juce::Point<int> point) const;
    /** (x + 24, y, title width + 30, h): the badge, the gap and the name. */
    static juce::Rectangle<int> linkArea (const Head& head);
    /** The head's click: opens the project or opens or closes its section. */
    void headClicked (const Head& head, juce::Point<int> point);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;

private:
    PluginSoundListView& list;
};

class PluginSoundListView : public juce::Component,
                            public PluginSoundList,
                            public PluginSoundListPort,
                            private juce::Timer
{
public:
    PluginSoundListView();
    ~PluginSoundListView() override;

    // What the owner and the sound controllers call.
    void setProjects (std::vector<SoundProjectRow> projects) override;
    void setMessage (const juce::String& text) override;
    void setNote (const juce::String& text) override;
    void setTrackResult (std::int64_t projectId, const std::vector<TrackPreview>& updates) override;
    void setPreviewState (std::int64_t trackId, std::optional<double> progress) override;
    void setReadyToDrag (std::int64_t trackId, bool ready) override;

    // The preview playback's reports.
    void previewStatus (std::int64_t trackId, const juce::String& text, bool active) override;
    void previewProgress (std::int64_t trackId, double fraction) override;
    void previewLength (std::int64_t trackId, double seconds) override;
    void previewNote (std::int64_t trackId, const juce::String& text) override;

    // The picture road: states 0 idle, 1 making, 2 ready, 3 none possible.
    const std::vector<PreviewProject>& lookProjects() const override;
    void setLookState (std::int64_t trackId, int state) override;
    void setLookPicture (std::int64_t trackId, const juce::Image& thumbnail) override;
    std::optional<juce::Rectangle<int>> topLevelScreenBounds() const override;
    /** The read projects the picture road looks tracks up in; kept by the owner. */
    void setLookSource (const std::vector<PreviewProject>* projects) { lookSource = projects; }

    /** Whether the rows animate the play position over their note strip; reaches later rows too. */
    void setNotesMotion (bool on);
    /** Opens or closes every shown section (and, with no search, the sections of new projects). */
    void setAllExpanded (bool open);
    /** False when nothing is shown, else whether every shown section is open. */
    bool allExpanded() const;
    bool hasSearchText() const;
    int shownProjectCount() const { return (int)shown.size(); }
    int trackCount() const;
    /** The sheet hands the recent searches to this field. */
    SearchField& searchField() { return search; }
    SarnikButton& useButton() { return useInNewProject; }

    // Events of the sheet's side; the controllers' events are those of PluginSoundList.
    std::function<void (const juce::String&)> onSearchCommitted;
    std::function<void()> onClearRecentSearches;
    /** The user selected a playable track with notes to play. */
    TrackEvent onTrackChosen;
    /** After new projects, a message and every search edit. */
    std::function<void()> onContentChanged;

    // The view state, for the heads and for tests.
    struct ShownEntry
    {
        std::int64_t projectId = 0;
        bool nameMatched = false;
        std::vector<std::int64_t> trackIds;
    };
    const std::vector<ShownEntry>& shownEntries() const { return shown; }
    const std::vector<SoundProjectRow>& projectRows() const { return projects; }
    const SoundProjectRow* projectOf (std::int64_t projectId) const;
    bool isExpanded (std::int64_t projectId) const;
    void toggleExpanded (std::int64_t projectId);
    void selectTrack (std::int64_t projectId, std::int64_t trackId, bool byUser);
    std::pair<std::int64_t, std::int64_t> selection() const { return {selectedProject, selectedTrack}; }
    /** The search field's text trimmed at both ends. */
    juce::String searchText() const;
    std::int64_t hoveredProject() const { return hovered; }
    void setHoveredProject (std::int64_t projectId) { hovered = projectId; }
    const juce::String& message() const { return messageText; }
    /** The line under the list as drawn. */
    juce::String noteShown() const;
    std::int64_t activeKey() const { return previewKey; }
    bool isPreviewActive() const { return previewActive; }
    double activeProgress() const { return progress; }
    const std::set<std::int64_t>& requestedProjects() const { return requested; }
    int rowCount() const { return (int)rows.size(); }
    /** The row of the track, null when it has none. */
    ExportSoundTrackRow* rowOf (std::int64_t trackId) const;
    PluginSoundHeads& headsComponent() { return heads; }
    juce::Viewport& scrollView() { return scroll; }
    juce::Rectangle<int> panelBounds() const { return panelArea; }
    juce::Rectangle<int> footerBounds() const { return footerArea; }
    juce::Component& magnifierIcon() { return magnifier; }

    /** Title width of a head laid out at width W. */
    static int headTitleWidth (const SoundProjectRow& project, int width);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class ScrollView : public juce::Viewport
    {
    public:
        std::function<void()> onVisibleAreaChanged;
        void visibleAreaChanged (const juce::Rectangle<int>& area) override;
    };

    class Magnifier : public juce::Component
    {
    public:
        explicit Magnifier (PluginSoundListView& owner) : list (owner) {}
        void paint (juce::Graphics& g) override;

    private:
        PluginSoundListView& list;
    };

    void timerCallback() override;
    void searchEdited();
    void filter();
    void rebuild();
    void layoutRows();
    void requestVisibleTracks();
    void refreshRowStatus();
    void updateUseButton();
    bool selectionUsable() const;
    void playTrack (std::int64_t projectId, std::int64_t trackId);
    void stopTrack (std::int64_t trackId);
    void playTrackFrom (std::int64_t projectId, std::int64_t trackId, double fraction);
    void useSelection();
    const SoundTrackRow* trackOf (std::int64_t projectId, std::int64_t trackId) const;
    const ShownEntry* shownEntryOf (std::int64_t projectId) const;

    std::vector<SoundProjectRow> projects;
    std::set<std::int64_t> expandedIds;
    std::map<std::int64_t, bool> searchOverrides;
    std::vector<ShownEntry> shown;
    std::vector<std::pair<std::int64_t, std::int64_t>> layoutList;
    std::int64_t selectedProject = 0, selectedTrack = 0;
    std::int64_t previewKey = 0;
    bool previewActive = false;
    double progress = 0.0;
    juce::String messageText;
    juce::String noteText;
    std::map<std::int64_t, juce::String> statusTexts;
    /** What each track's sound is other than its project's; kept until the projects change. */
    std::map<std::int64_t, juce::String> soundNotes;
    std::map<std::int64_t, double> previewLengths;
    std::map<std::int64_t, double> renderProgress;
    std::set<std::int64_t> readyIds;
    std::map<std::int64_t, int> lookStates;
    std::map<std::int64_t, juce::Image> lookPictures;
    std::set<std::int64_t> requested;
    bool expandByDefault = true;
    bool notesMotion = true;
    std::int64_t hovered = 0;
    std::vector<std::pair<std::int64_t, std::unique_ptr<ExportSoundTrackRow>>> rows;
    juce::Rectangle<int> panelArea, footerArea;
    const std::vector<PreviewProject>* lookSource = nullptr;

    PluginSoundHeads heads{*this};
    ScrollView scroll;
    SearchField search{TRANS ("Search projects and tracks")};
    Magnifier magnifier{*this};
    SarnikButton useInNewProject{TRANS ("Use in new project"), 0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSoundListView)
};

} // namespace sarnik
