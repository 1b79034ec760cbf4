#pragma once

// The Sessions tab: the project's scenes as a grid, one row per scene and one
// column per track, each scene slot's clip drawn as a tile with its notes or
// waveform. The user plays a scene or a clip, selects with the mouse or the
// arrow keys and drags a clip out; play heads come in from the players. The
// view plays nothing itself: it reports events.

#include "App/ProjectDetail/DetailRows.h"
#include "App/ProjectView/ClipFlash.h"
#include "App/ProjectView/PlayHeads.h"
#include "UI/Views/ClipTile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sarnik
{

/** A play position handed to a view: a fraction 0..1 of the playing item. */
struct ViewPlayPosition
{
    double position = 0.0;
    bool valid = false;
};

class SessionView : public juce::Component,
                    public juce::TooltipClient,
                    private juce::ScrollBar::Listener,
                    private juce::Timer
{
public:
    static constexpr int cellWidth = 120;
    static constexpr int cellHeight = 58;
    static constexpr int summaryHeight = 26;
    static constexpr int rowHeaderWidth = 100;
    static constexpr int columnHeaderHeight = 24;
    static constexpr int barThickness = 10;

    SessionView();
    ~SessionView() override;

    void setScenes (const SessionGrid& grid);
    /** The sample player's playing sample (0 for none or while it loads) and its progress. */
    void setPlayback (std::int64_t sampleId, ViewPlayPosition position);
    /** The clip player's playing clip and its progress. */
    void setSecondaryPlayback (std::int64_t clipKey, ViewPlayPosition position);
    void setSampleWave (std::int64_t sampleId, std::shared_ptr<const WavePicture> wave);
    void setHighlightedClip (std::int64_t key);
    void scrollToClip (std::int64_t key);
    void flashClips (const std::vector<std::int64_t>& keys);
    /** The clips shown as occurrences of one pattern, each with a thin accent outline; new
        scenes clear them. */
    void setVisibleClipKeys (const std::vector<std::int64_t>& keys);
    const std::set<std::int64_t>& visibleClipKeys() const { return occurrenceKeys; }
    void setPlayingScene (int scene);
    void setScenePlayback (std::map<std::int64_t, double> positions);
    /** Arrow-key move of the selection; false when it did not move. */
    bool moveSelection (int dx, int dy);

    std::int64_t getHighlightedClip() const { return highlightedKey; }
    std::int64_t getSelectedSampleId() const { return selectedSampleId; }
    bool isHighlightedClipPlayable() const;
    std::int64_t startedClipKey() const { return started.startedClipKey(); }
    /** Whether the cell draws as playing, and its play head (none when invalid). */
    bool cellPlays (std::int64_t clipKey) const;
    std::optional<double> cellPlayHead (std::int64_t clipKey) const;

    juce::Rectangle<int> cellArea (int column, int row) const;
    /** The play button of a scene's row header, and of a clip's first tile; empty when it has none. */
    juce::Rectangle<int> scenePlayButtonArea (int scene) const;
    juce::Rectangle<int> clipPlayArea (std::int64_t clipKey) const;
    juce::Rectangle<int> gridBounds() const { return gridArea; }
    juce::Point<int> scrollPosition() const { return scroll; }
    void setScrollPosition (int x, int y);
    int contentWidth() const;
    int contentHeight() const;
    int shownScenes() const;

    /** The second tooltip line of the playing scene's button, written by the owner. */
    juce::String sceneNote;

    std::function<void (std::int64_t clipKey, std::int64_t sampleId)> onPlayClip;
    std::function<void (int scene)> onPlayScene;
    std::function<void (std::int64_t clipKey)> onClipSelected;
    std::function<void()> onSelectionCleared;
    std::function<void (std::int64_t clipKey, std::int64_t sampleId)> onDragClip;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;
    /** The arrow keys move the selection while the grid has the focus (after a click in it). */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void timerCallback() override;

    void layout();
    void updateHover (juce::Point<int> point);
    void refreshHover();
    void repaintCellsOf (std::int64_t clipKey);
    void repaintSceneRow (int scene);
    const SessionCell* cellAt (juce::Point<int> point) const;
    const SessionCell* firstCellWith (std::int64_t clipKey) const;
    int scenePlayButtonAt (juce::Point<int> point) const;
    void recordStarted (const SessionCell& cell);

    SessionGrid grid;
    /** The pictures of grid.cells, one each, in the form the tile drawing reads. */
    std::vector<NoteStrip> cellNotes;
    std::vector<std::shared_ptr<const WaveDrawing>> cellWaves;
    juce::ScrollBar horizontal { false }, vertical { true };
    juce::Point<int> scroll;
    juce::Rectangle<int> rowHeaderArea, columnHeaderArea, gridArea;

    /** The tile that started the playing sample, also across an asynchronous start. */
    StartedTile started;
    ViewPlayPosition samplePosition;
    std::int64_t playingClipId = 0;
    ViewPlayPosition clipPosition;
    std::int64_t highlightedKey = 0, selectedSampleId = 0;
    ClipFlash flash;
    std::set<std::int64_t> occurrenceKeys;
    int playingScene = -1;
    std::map<std::int64_t, double> scenePositions;
    std::int64_t hoveredKey = 0;
    std::optional<juce::Point<int>> lastMouse;
    bool dragArmed = false, dragStarted = false;
    std::int64_t dragKey = 0, dragSampleId = 0;
};

} // namespace sarnik
