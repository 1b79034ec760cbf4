#pragma once

// The dock at the right of the filter studio: the chosen item's title, a
// playable preview, a grid of facts, a status line, the projects that use it
// with their places, and the items like it. It shows what the controller
// hands it and reports clicks; it starts neither playback nor drags itself.

#include "App/FilterStudio/StudioViews.h"
#include "UI/Controls/PreviewPlayhead.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"
#include "UI/Views/FilterStudio/StudioLabels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{
class StudioDock : public juce::Component, public juce::TooltipClient
{
public:
    /** The projects that use the dock's item and their places, in 30 px rows. */
    class ProjectList : public juce::Component
    {
    public:
        explicit ProjectList (StudioDock& owner);
        void paint (juce::Graphics& g) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        StudioDock& dock;
    };

    /** The items like the dock's item, in 44 px rows with a grip, a preview and the share alike. */
    class SimilarList : public juce::Component
    {
    public:
        explicit SimilarList (StudioDock& owner);
        int hoveredRow() const noexcept { return hover; }
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

    private:
        bool accepts (const juce::MouseEvent& e, int& row) const;
        StudioDock& dock;
        int hover = -1;
    };

    StudioDock();
    ~StudioDock() override;

    std::function<void()> onPlay;
    std::function<void (std::int64_t id, juce::Component& source)> onDragItem;
    std::function<void (const StudioPlaceView& place)> onOpenPlace;
    std::function<void()> onClose;
    /** A fraction of the item's length. */
    std::function<void (double position)> onSeek;
    std::function<void (const StudioSimilarClip& item)> onOpenSimilar;
    std::function<void()> onShowInGrid;
    std::function<void (std::int64_t id, const juce::String& key)> onPlaySimilar;
    std::function<void()> onShowInFolder;

    void showItem (StudioDetails content);
    const StudioDetails& content() const noexcept { return shown; }
    void setItemDetails (std::shared_ptr<const NotePicture> notes, const juce::String& notesMessage);
    void setPreviewPeaks (std::vector<PeakRecord> peaks, const juce::String& notesMessage);
    void setHeading (const juce::String& text);
    void showFolderOf (const juce::String& path);
    /** The position is a fraction 0..1 of the item, the length in seconds. */
    void setPlayState (bool playing, std::optional<double> position, std::optional<double> length);
    void setPlayheadEnabled (bool forSamples, bool forPatterns);
    const PreviewPlayhead& playhead() const noexcept { return head; }
    bool isPlaying() const noexcept { return playing; }

    // The similar list's operations.
    void setSimilarItems (std::vector<StudioSimilarClip> items, bool busy, const juce::String& message);
    /** How far the search is, shown beside "Searching..." while busy. */
    void setSimilarProgress (std::size_t done, std::size_t total);
    /** "1,200 of 3,400 clips" while a search reports how far it is, else empty. */
    juce::String similarProgressText() const;
    void setSimilarNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes);
    void setSimilarPeaks (std::int64_t id, std::vector<PeakRecord> peaks);
    void setSimilarPlaying (std::int64_t clipId);
    void setSimilarPlayingKey (const juce::String& key);
    void setSimilarPlayPosition (std::optional<double> position);
    void setGridSource (std::int64_t id);
    const std::vector<StudioSimilarClip>& similarItems() const noexcept { return similar; }
    bool similarBusy() const noexcept { return busy; }
    const juce::String& similarMessage() const noexcept { return message; }

    /** The seconds the play head runs on; tests set a fixed clock. */
    std::function<double()> clock;

    // Read by tests and the tab.
    juce::Rectangle<int> previewArea() const noexcept { return preview; }
    juce::Rectangle<int> factGrid() const noexcept { return grid; }
    juce::Rectangle<int> projectsBox() const noexcept { return projectsRect; }
    juce::Rectangle<int> similarBox() const noexcept { return similarRect; }
    juce::StringArray factLabels() const;
    juce::String projectsHeadingText() const;
    juce::String similarHeadingText() const;
    /** The fact cells' labels and the two list headings, each in the box it is drawn in. */
    std::vector<StudioLabel> fixedLabels() const;
    /** The projects whose name holds the filter text, as indices into the content's projects. */
    std::vector<int> visibleProjects() const;
    int projectRowCount() const;
    juce::TextEditor& projectFilter() noexcept { return filter; }
    SarnikButton& gridButton() noexcept { return showInGrid; }
    CloseButton& closeButton() noexcept { return close; }
    RevealButton& folderButton() noexcept { return reveal; }
    ProjectList& projectList() noexcept { return projectRows; }
    SimilarList& similarList() noexcept { return similarRows; }
    std::int64_t pressedSimilar() const noexcept { return pressedId; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;
    /** What the dock tells on hover at the point: a cut text whole, a fact's reason. */
    juce::String tooltipAt (juce::Point<int> p) const;

private:
    friend class ProjectList;
    friend class SimilarList;

    struct Cell
    {
        juce::String name, label; // the fact's untranslated name and its shown label
        juce::Rectangle<int> labelRect, valueRect;
    };

    double now() const;
    bool playheadAllowed() const;
    void sizeLists();
    const Cell* cellAt (juce::Point<int> p) const;
    /** Each visible row: the project index and the place index (-1 for the project row). */
    std::vector<std::pair<int, int>> projectRowsShown() const;
    void paintFact (juce::Graphics& g, const Cell& cell) const;
    /** The shown value of a fact, with its icon labels where it has them. */
    juce::String factValue (const juce::String& name, const StudioTypeLabelList*& icons) const;
    int factValueWidth (const juce::String& name) const;
    bool isSimilarPlaying (const StudioSimilarClip& item) const;

    StudioDetails shown;
    std::vector<StudioSimilarClip> similar;
    bool busy = false;
    juce::String message;
    std::size_t searchedRows = 0, rowsToSearch = 0;

    bool previewHover = false;
    bool playing = false;
    std::optional<double> playPosition;
    PreviewPlayhead head;
    bool samplesMove = true, patternsMove = true;
    bool dragArmed = false, dragStarted = false;
    int hoveredProject = -1;
    std::int64_t gridSourceId = 0;

    std::int64_t similarPlayingId = 0;
    juce::String similarPlayingKey;
    std::optional<double> similarPosition;
    std::int64_t pressedId = 0;
    bool similarDragArmed = false, similarDragStarted = false;

    CloseButton close;
    RevealButton reveal;
    SarnikButton showInGrid;
    juce::TextEditor filter;
    juce::Viewport projectView, similarView;
    ProjectList projectRows;
    SimilarList similarRows;

    juce::Rectangle<int> titleRect, subtitleRect, preview, grid, statusRect, projectsRect, projectsHeading,
        similarRect, similarHeading;
    std::vector<Cell> cells;
};
} // namespace sarnik
