#pragma once

// The arrangement timeline of one project: a header column with one lane per
// track (kind icon, name, M and S, drag handle, volume with its meter, the
// instrument field or the render status), a ruler in bars or seconds, a strip
// of named sections, the clips as tiles at their start and length, a details
// panel for the selected clip, the clips that could not be placed, and two
// scroll bars with the zoom control. A pure view: the main content pushes the
// data, the play positions and the clip details in and handles the events.
// Times are ticks, 960 per beat.

#include "App/ProjectDetail/ProjectDetails.h"
#include "App/ProjectView/ClipFlash.h"
#include "App/ProjectView/PlayHeads.h"
#include "UI/Controls/InstrumentPicker.h"
#include "UI/Views/ArrangementZoom.h"
#include "UI/Views/ClipTile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace sarnik
{

/** The render of a whole audio lane to a file for a drag. */
struct LaneRenderState
{
    double progress = 0.0;
    bool busy = false;
    bool ready = false;
    juce::String text;
};

class ArrangementView : public juce::Component, public juce::TooltipClient, private juce::ScrollBar::Listener
{
public:
    static constexpr int headerWidth = 180;
    static constexpr int laneHeight = 46;
    static constexpr int rulerHeight = 30;
    static constexpr int sectionsHeight = 16;
    static constexpr int tileInset = 4;
    static constexpr int tileHeight = 38;

    ArrangementView();
    ~ArrangementView() override;

    // Data and play state.
    /** Copies the data; resets selection, hover, drags, meters and the lanes' choices; keeps zoom and scroll. */
    void setArrangement (const ProjectArrangement& arrangement);
    const ProjectArrangement& data() const { return arrangement; }
    /** The sample player's playing sample (0 for none) and its progress 0..1. */
    void setPlayback (std::int64_t sampleId, std::optional<double> position);
    /** The clip player's playing clip (0 for none) and its progress 0..1. */
    void setSecondaryPlayback (std::int64_t clipId, std::optional<double> position);
    /** The preview play head in ticks, none when the preview does not play. */
    void setPlayPosition (std::optional<std::int64_t> ticks);
    void setSampleWave (std::int64_t sampleId, std::shared_ptr<const WavePicture> wave);
    void setClipDetails (const ClipTexts& details);
    void clearClipDetails();
    const std::vector<ClipTexts>& clipDetails() const { return detailsRows; }
    void setDetailsOpen (bool open);
    bool isDetailsOpen() const { return detailsOpen; }
    void setHighlightedClip (std::int64_t clipKey);
    std::int64_t getHighlightedClip() const { return highlightedKey; }
    std::int64_t getSelectedSampleId() const { return selectedSampleId; }
    std::int64_t getHoveredClip() const { return hoveredKey; }
    void scrollToClip (std::int64_t clipKey);
    void flashClips (const std::vector<std::int64_t>& keys);
    void stopFlash();
    /** The clips shown as occurrences of one pattern, each with a thin accent outline; a new
        arrangement clears them. */
    void setVisibleClipKeys (const std::vector<std::int64_t>& keys);
    const std::set<std::int64_t>& visibleClipKeys() const { return occurrenceKeys; }
    const ClipFlash& clipFlash() const { return flash; }
    /** Per-lane levels and peaks of the playing preview; a vector of another size than the lanes counts as empty. */
    void setLaneMeters (std::vector<float> levels, std::vector<float> peaks);
    /** Moves the selection by an arrow direction; false when it did not move. */
    bool moveSelection (int dx, int dy);
    bool isHighlightedClipPlayable() const;

    // Lanes.
    void setLaneState (int lane, bool muted, bool soloed, float volume);
    void setLaneFlag (int lane, bool sharesChannel);
    void setLaneInstrument (int lane, InstrumentPicker::Kind kind, int program);
    /** Only for a lane whose choice is Auto. */
    void setLaneTexts (int lane, const juce::String& label, const juce::String& tooltip);
    void setSourceTexts (const juce::String& positionText, const juce::String& lengthText);
    void setTrackRenderState (int lane, double progress, bool busy, bool ready, const juce::String& text);
    /** The lane's render state; null when it has none. */
    const LaneRenderState* trackRenderState (int lane) const;
    void setAllTracksAuto();
    bool isLaneMuted (int lane) const;
    bool isLaneSoloed (int lane) const;
    float laneVolume (int lane) const;
    std::pair<InstrumentPicker::Kind, int> laneChoice (int lane) const;
    juce::String laneLabel (int lane) const;
    /** Muted with an ancestor, or another lane is soloed while neither it nor an ancestor is. */
    bool isLaneSilenced (int lane) const;
    int laneAt (juce::Point<int> point) const;
    ArrangementAutoButton& autoButton() { return autoAll; }
    /** The part of the header strip that the play button of the preview takes. */
    juce::Rectangle<int> playButtonArea() const { return playBounds; }
    /** Puts the preview's play button into the header strip; the view does not own it. */
    void setPlayButton (juce::Component* button);

    // Zoom and scroll.
    /** Clamped to 1..128. */
    void setZoom (double zoom);
    double zoom() const { return zoomFactor; }
    double getZoom() const { return zoomFactor; }
    /** Keeps the tick under the anchor x in place. */
    void zoomAt (double zoom, int anchorX);
    void zoomInCentred();
    void zoomOutCentred();
    void zoomToCentred (double zoom);
    void fitAll();
    void scrollTo (int x, int y);
    juce::Point<int> scroll() const { return scrollOffset; }
    juce::Point<int> getScrollPosition() const { return scrollOffset; }
    /** Whether a user scroll holds the following of the preview play head (4 s). */
    bool isFollowHeld() const;
    ArrangementZoomControl& zoomControl() { return zoomBox; }

    // Geometry.
    double pixelsPerTick() const;
    juce::Rectangle<int> timelineArea() const { return timeline; }
    juce::Rectangle<int> rulerArea() const { return ruler; }
    juce::Rectangle<int> sectionsArea() const { return sectionsStrip; }
    juce::Rectangle<int> headerArea() const { return header; }
    juce::Rectangle<int> detailsArea() const { return details; }
    juce::Rectangle<int> detailsToggleArea() const;
    juce::Rectangle<int> skippedArea() const { return skipped; }
    juce::Rectangle<int> bottomBarArea() const { return bottomBar; }
    juce::Rectangle<int> zoomControlArea() const;
    juce::Rectangle<int> laneArea (int lane) const;
    /** The tile of the clip at the index, in view coordinates (may lie outside the view). */
    juce::Rectangle<int> tileArea (size_t index) const;
    /** The last clip in drawing order under the point, -1 for none. */
    int clipAt (juce::Point<int> point) const;
    int xOfTicks (std::int64_t ticks) const;
    /** The ruler marks with their major flags as last laid out. */
    const std::vector<bool>& majorMarks() const { return markMajor; }
    int gridStep() const { return markStep; }
    int minorStep() const;
    static int skippedListHeight (size_t count);

    // Header areas of lane i (empty when the lane has none).
    juce::Rectangle<int> muteArea (int lane) const;
    juce::Rectangle<int> soloArea (int lane) const;
    juce::Rectangle<int> sharedBadgeArea (int lane) const;
    juce::Rectangle<int> dragHandleArea (int lane) const;
    juce::Rectangle<int> volumeArea (int lane) const;
    juce::Rectangle<int> instrumentArea (int lane) const;
    juce::Rectangle<int> renderStatusArea (int lane) const;
    juce::Rectangle<int> meterArea (int lane) const;

    std::function<void (std::int64_t)> onClipSelected;
    std::function<void()> onSelectionCleared;
    std::function<void (double)> onZoomChanged;
    std::function<void()> onUserScroll;
    std::function<void (std::int64_t, std::int64_t)> onPlayClip;
    std::function<void (std::int64_t, std::int64_t, double)> onPlayClipFrom;
    std::function<void (std::int64_t, std::int64_t)> onDragClip;
    std::function<void (bool)> onDetailsOpenChanged;
    std::function<void (std::int64_t)> onPlayFrom;
    /** The preview's play button was clicked (the button and its states belong to the preview). */
    std::function<void()> onPlayClicked;
    std::function<void (int)> onTrackDragPrepare;
    std::function<void (int)> onTrackDragOut;
    std::function<void (int, bool)> onTrackMuteChanged;
    std::function<void (int, bool)> onTrackSoloChanged;
    std::function<void (int, float)> onTrackVolumeChanged;
    std::function<void (int)> onTrackVolumeCommitted;
    std::function<void (int, InstrumentPicker::Kind, int)> onTrackInstrumentChanged;
    std::function<void()> onAllTracksAuto;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;
    /** The tooltip at a point of the view. */
    juce::String tooltipAt (juce::Point<int> point) const;

private:
    struct Lane
    {
        bool muted = false;
        bool soloed = false;
        float volume = 1.0f;
        bool mutedInDaw = false;
        bool sharesChannel = false;
        bool hasNoNotes = false;
        juce::String label = "Auto";
        juce::String tooltip;
        InstrumentPicker::Kind kind = InstrumentPicker::Kind::Auto;
        int program = 0;
    };
    /** What a tile draws, made once per arrangement; its note strip when first drawn. */
    struct Tile
    {
        mutable std::optional<NoteStrip> notes;
        std::shared_ptr<const WaveDrawing> wave;
        std::vector<ClipSegment> segments;
    };
    class FlashTimer;

    const NoteStrip& tileNotes (std::size_t index) const;
    void layout();
    void layoutHeaderStrip();
    void updateRulerMarks();
    void updateAutoButton();
    void updateHover (juce::Point<int> point);
    void refreshHover();
    void setHoveredClip (std::int64_t key);
    void repaintClip (std::int64_t key);
    void repaintTimeline() { repaint (timeline); }
    void markStartedClip (std::int64_t clipKey, std::int64_t sampleId);
    void holdFollow();
    void userScrolled();
    void selectClip (size_t index);
    ClipTileStyle styleOf (size_t index) const;
    std::optional<double> playHeadOf (size_t index) const;
    bool headerMouseDown (const juce::MouseEvent& event);
    void dragLaneVolume (int x);
    juce::String laneTooltip (juce::Point<int> point) const;
    int laneTop (int lane) const;
    bool validLane (int lane) const { return lane >= 0 && lane < (int) lanes.size(); }
    bool hasTiles() const { return arrangement.hasEnd && arrangement.endTick > 0; }
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void pickerChanged();

    void paintGrid (juce::Graphics& g);
    void paintRuler (juce::Graphics& g);
    void paintSections (juce::Graphics& g);
    void paintLaneHeaders (juce::Graphics& g);
    void paintLane (juce::Graphics& g, int lane);
    void paintDetails (juce::Graphics& g);
    void paintSkipped (juce::Graphics& g);

    ProjectArrangement arrangement;
    std::vector<Tile> tiles;
    std::vector<Lane> lanes;
    std::vector<bool> markMajor;
    int markStep = 4;
    double zoomFactor = 1.0;
    juce::Point<int> scrollOffset;
    std::optional<std::int64_t> playTicks;

    std::int64_t highlightedKey = 0, selectedSampleId = 0, hoveredKey = 0;
    juce::Point<int> lastMouse;
    bool mouseInside = false;
    StartedTile started;
    std::optional<double> samplePosition;
    std::int64_t playingClipId = 0;
    std::optional<double> clipPosition;
    std::vector<ClipTexts> detailsRows;
    bool detailsOpen = true;
    std::vector<float> levels, peaks;
    std::map<int, LaneRenderState> renders;
    juce::String positionText, lengthText, headerLabel;
    juce::Rectangle<int> headerLabelBounds, playBounds;

    struct RulerPress
    {
        bool armed = false, started = false;
        juce::Point<int> at, scroll;
        double zoom = 1.0;
    } rulerDrag;
    bool sectionsPressed = false, panArmed = false, togglePressed = false;
    juce::Point<int> panFrom;
    bool dragArmed = false, dragStarted = false;
    std::int64_t dragKey = 0, dragSampleId = 0;
    int hoveredHandleLane = -1, pressedHandleLane = -1, volumeDragLane = -1, pickerLane = -1;
    bool suppressPickerEvents = false;
    FollowHold follow;

    juce::Rectangle<int> timeline, ruler, sectionsStrip, header, details, skipped, bottomBar;
    juce::ScrollBar horizontal { false }, vertical { true };
    bool horizontalOwnMove = false, verticalOwnMove = false;
    InstrumentPicker picker;
    ArrangementAutoButton autoAll;
    ArrangementZoomControl zoomBox;
    juce::Component* playButton = nullptr;
    ClipFlash flash;
    std::unique_ptr<FlashTimer> flashTimer;
    std::set<std::int64_t> occurrenceKeys;
    juce::MouseCursor magnifier;
};

/** The clip parts of a placement's wave slices: slice times in the clip become fractions of the clip. */
std::vector<ClipSegment> clipSegmentsOf (const std::vector<WaveSlice>& slices, double sampleSeconds);
/** The note strip of a note picture. */
NoteStrip noteStripOf (const NotePicture& picture);
/** The wave drawing of a wave picture. */
std::shared_ptr<const WaveDrawing> waveDrawingOf (const WavePicture& picture);
/** The thin outline of a tile that is an occurrence of the shown pattern (arrangement and sessions). */
void drawOccurrenceOutline (juce::Graphics& g, juce::Rectangle<int> tile);

} // namespace sarnik
