#pragma once

// The project detail view of the library tab: a top bar with the back button,
// the project's folder as a link and the Actions button, the project's head,
// the tab bar, an optional notice and one page per tab (arrangement, samples,
// MIDI clips, sessions, plugins, import notes, instruments). A pure view: the
// main content hands it a finished detail model and receives its events.

#include "App/ProjectDetail/ProjectDetails.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/Plugins/PluginsTabView.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"
#include "UI/Views/ProjectDetail/ClipsView.h"
#include "UI/Views/ProjectDetail/DetailRowsPage.h"
#include "UI/Views/ProjectDetail/FindingsView.h"
#include "UI/Views/ProjectDetail/InstrumentsView.h"
#include "UI/Views/ProjectDetail/MasterStrip.h"
#include "UI/Views/ProjectDetail/ProjectHeadInfo.h"
#include "UI/Views/ProjectDetail/SamplesView.h"
#include "UI/Views/ProjectDetail/SessionView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{

class ProjectDetailView : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    ProjectDetailView();
    ~ProjectDetailView() override;

    /** Shows the model; keeps the current tab when the project has it. */
    void showProject (std::shared_ptr<const ProjectDetails> details);
    /** A project that could not be read: its name and a pointer to the log in place of the pages. */
    void showUnreadable (const juce::String& name);
    /** As showUnreadable; the reason goes to the log, not on screen. */
    void showNameOnly (const juce::String& name, const juce::String& reason);
    /** The name while the project's data is read. */
    void showLoading (const juce::String& name);
    /** The back button's caption and its accessible title ("Back to TARGET"). */
    void setBackButton (const juce::String& caption, const juce::String& title);
    /** The caption of the section the button returns to, with its "Back to" title. */
    void setBackTitle (const juce::String& title);
    /** New head texts of the shown project (the missing plugins follow the plugin scan). */
    void setHeadText (const ProjectHeadTexts& texts);
    /** Whether the sample folders setting holds a folder: the folders link's words. */
    void setHeadOption (bool sampleFoldersSet);
    /** One line under the tabs; empty removes it. */
    void setNotice (const juce::String& text);
    /** Watches the preview notice: onRefreshTick every 200 ms while it returns true. */
    void scheduleRefresh();
    bool isRefreshScheduled() const { return isTimerRunning(); }
    /** The strip shown at the head's right; shown only while set visible by its owner and wide enough. */
    void setMasterStrip (juce::Component* strip, bool hasMaster);

    /** What the current tab has selected for a preview; 0 for none. */
    struct PreviewSelection
    {
        std::int64_t clipKey = 0;
        std::int64_t sampleId = 0;
        bool operator== (const PreviewSelection&) const = default;
    };
    /** Moves the current tab's selection by a step: the arrangement and the sessions by both steps,
        the samples and MIDI lists by the row step. Whether the selection moved. */
    bool handleKey (int columnStep, int rowStep);
    PreviewSelection currentSelection() const;
    bool canPreviewSelection() const;
    /** +1 zooms the arrangement in, -1 out, 0 fits it all. */
    void zoomArrangement (int direction);
    /** Selects current + step (row 0 without a selection), clamped to the rows; false when that
        changes nothing. */
    static bool stepListSelection (juce::ListBox& list, int rowCount, int step);

    /** The tab id shown (0 arrangement, 1 samples, 2 MIDI, 3 sessions, 4 plugins, 5 import notes, 6 instruments). */
    int currentTabId() const;
    /** The id of the tab at the index; 0 out of range. */
    int tabIdAt (int index) const;
    /** Switches to the tab with the id when the project has it; false otherwise. */
    bool showTab (int tabId);
    /** The next or earlier tab, wrapping at both ends. */
    void selectTabByStep (int step);
    bool isFirstTab() const { return tabIdAt (tabBar.getCurrentTab()) == 0; }
    bool isLoading() const { return loading; }
    bool isUnreadable() const { return unreadable; }
    const ProjectDetails* details() const { return model.get(); }
    const ProjectHeadTexts& headTexts() const { return texts; }
    const std::vector<HeadItem>& headItems() const { return items; }
    const juce::String& noticeText() const { return notice; }

    /** The master strip's width for a frame width: 0 below 448 px, else 42 % of the inner width within 220 to 320. */
    static int masterStripWidth (int frameWidth);
    juce::Rectangle<int> locationLinkArea() const { return linkArea; }
    juce::Rectangle<int> noticeArea() const { return noticeRect; }
    juce::Rectangle<int> pageArea() const { return pagesRect; }
    bool isLinkHovered() const { return linkHover; }
    ProjectHeadInfo& head() { return headInfo; }
    SarnikButton& actionsButton() { return actions; }

    ArrangementView& arrangementView() { return arrangement; }
    SamplesView& samplesView() { return samples; }
    ClipsView& clipsPage() { return clips; }
    SessionView& sessionPage() { return session; }
    PluginsTabView& pluginsPage() { return plugins; }
    InstrumentsView& instrumentsPage() { return instruments; }
    FindingsView& notesPage() { return notes; }
    SarnikTabBar& tabs() { return tabBar; }
    SarnikButton& backButton() { return back; }
    MasterStrip& masterStrip() { return master; }

    std::function<void()> onBack;
    /** Returns whether to go on watching; unset or false stops the refresh. */
    std::function<bool()> onRefreshTick;
    /** The Actions button, at its centre on the screen. */
    std::function<void (juce::Point<int>)> onProjectActions;
    /** The location link: the project file. */
    std::function<void (const juce::File&)> onShowInExplorer;
    std::function<void()> onSampleFolders;
    /** The current tab changed, with its id. */
    std::function<void (int)> onTabChanged;
    /** A tab that was not current was clicked, with its index. */
    std::function<void (int)> onTabClicked;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override { return tooltipAt (getMouseXYRelative()); }
    /** The file browser label (revealInFileBrowserLabel) with the project's path over the link, else the head's tooltip there. */
    juce::String tooltipAt (juce::Point<int> position);
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    /** A release at a point of the frame, as the mouse handling sees it. */
    void releasedAt (juce::Point<int> position, bool dragged);

private:
    void timerCallback() override;
    void fillPages();
    void showPageOf (int tabId);
    juce::Component* pageOf (int tabId);
    void updateTabIcons();
    void setTabIds (std::vector<int> ids, const juce::StringArray& captions);
    void giveHeadItsData();
    std::vector<juce::String> missingSampleNames() const;
    bool hasWarnings() const;
    bool hasLocation() const;

    std::shared_ptr<const ProjectDetails> model;
    std::vector<int> tabIds;
    int keptTabId = 0;
    juce::String name, facts, reason;
    bool loading = false;
    bool unreadable = false;

    ProjectHeadTexts texts;
    std::vector<HeadItem> items;
    juce::String notice;
    juce::Rectangle<int> tabRow, noticeRect, linkArea, pagesRect;
    bool linkHover = false;
    bool headOption = false;
    juce::Component* headStrip = nullptr;
    bool masterHasState = false;

    SarnikButton back;
    SarnikTabBar tabBar;
    ProjectHeadInfo headInfo;
    SarnikButton actions;
    ArrangementView arrangement;
    SamplesView samples;
    ClipsView clips;
    InstrumentsView instruments;
    PluginsTabView plugins;
    SessionView session;
    FindingsView notes;
    MasterStrip master;
};

} // namespace sarnik
