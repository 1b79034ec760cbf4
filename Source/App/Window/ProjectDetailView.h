#pragma once

// The project detail view of the library tab: a top bar with the back button,
// the project's head, the tab bar and one page per tab (arrangement, samples,
// MIDI clips, sessions, plugins, import notes, instruments). A pure view: the
// main content hands it a finished detail model and receives its events.

#include "App/ProjectDetail/ProjectDetails.h"
#include "App/ProjectView/FindingsRows.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{

/** The arrangement timeline: a header column with the lane names, a ruler and
    one tile per placed clip at its start, zoomed 1 to 128 times the fitted width. */
class ArrangementView : public juce::Component
{
public:
    static constexpr int headerWidth = 180;
    static constexpr int laneHeight = 46;
    static constexpr int rulerHeight = 24;
    /** The band along the bottom of a tile whose sample is missing. */
    static constexpr int missingBandHeight = 7;

    void setArrangement (const ProjectArrangement& arrangement);
    /** Clamped to 1..128. */
    void setZoom (double zoom);
    double zoom() const { return zoomFactor; }
    /** Keeps the tick under the anchor x in place. */
    void zoomAt (double zoom, int anchorX);
    void scrollTo (int x, int y);
    juce::Point<int> scroll() const { return scrollOffset; }
    /** The preview play head in ticks, none when nothing plays. */
    void setPlayPosition (std::optional<std::int64_t> ticks);

    double pixelsPerTick() const;
    juce::Rectangle<int> timelineArea() const;
    juce::Rectangle<int> laneArea (int lane) const;
    /** The tile of the placement, in view coordinates (may lie outside the view). */
    juce::Rectangle<int> tileArea (size_t placement) const;
    int xOfTicks (std::int64_t ticks) const;
    /** Muted in the project, itself or through a group. */
    bool isLaneSilenced (int lane) const;
    const ProjectArrangement& data() const { return arrangement; }

    std::function<void()> onUserScroll;
    std::function<void (double)> onZoomChanged;

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    ProjectArrangement arrangement;
    double zoomFactor = 1.0;
    juce::Point<int> scrollOffset;
    std::optional<std::int64_t> playTicks;
};

/** A page of rows with a few text columns, drawn plainly; what a row holds is the owner's. */
class DetailRowsPage : public juce::Component
{
public:
    struct Row
    {
        juce::StringArray cells;
        /** Drawn with the missing colour and bar. */
        bool warn = false;
        bool dim = false;
    };
    static constexpr int rowHeight = 28;

    void setColumns (juce::StringArray titles, juce::Array<int> widths);
    void setRows (std::vector<Row> rows, const juce::String& emptyText);
    const std::vector<Row>& rows() const { return shown; }
    void setSelectedRow (int row);
    int selectedRow() const { return selected; }
    juce::Rectangle<int> rowArea (int row) const;

    std::function<void (int)> onRowClicked;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    juce::StringArray titles;
    juce::Array<int> widths;
    std::vector<Row> shown;
    juce::String empty;
    int selected = -1;
    int scrollY = 0;
};

class ProjectDetailView : public juce::Component
{
public:
    ProjectDetailView();
    ~ProjectDetailView() override;

    /** Shows the model; keeps the current tab when the project has it. */
    void showProject (std::shared_ptr<const ProjectDetails> details);
    /** A project that could not be read: only its name and the reason. */
    void showNameOnly (const juce::String& name, const juce::String& reason);
    /** The name while the project's data is read. */
    void showLoading (const juce::String& name);
    void setBackTitle (const juce::String& title);

    /** The tab id shown (0 arrangement, 1 samples, 2 MIDI, 3 sessions, 4 plugins, 5 import notes, 6 instruments). */
    int currentTabId() const;
    /** Switches to the tab with the id when the project has it; false otherwise. */
    bool showTab (int tabId);
    bool isLoading() const { return loading; }
    bool isUnreadable() const { return unreadable; }
    const ProjectDetails* details() const { return model.get(); }

    ArrangementView& arrangementView() { return arrangement; }
    DetailRowsPage& samplesPage() { return samples; }
    DetailRowsPage& clipsPage() { return clips; }
    DetailRowsPage& sessionPage() { return session; }
    DetailRowsPage& notesPage() { return notes; }
    SarnikTabBar& tabs() { return tabBar; }
    SarnikButton& backButton() { return back; }

    std::function<void()> onBack;
    std::function<void (int)> onTabChanged;
    /** A missing sample's row was clicked: its row index in the model's sample rows. */
    std::function<void (int)> onLocateSample;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void fillPages();
    void showPageOf (int tabId);
    juce::Component* pageOf (int tabId);

    std::shared_ptr<const ProjectDetails> model;
    std::vector<int> tabIds;
    int keptTabId = 0;
    juce::String name, facts, reason;
    bool loading = false;
    bool unreadable = false;

    SarnikButton back;
    SarnikTabBar tabBar;
    ArrangementView arrangement;
    DetailRowsPage samples, clips, session, plugins, notes, instruments;
    FindingsRows findings;
};

} // namespace sarnik
