/*
 * Keeps a copy of an arrangement and shows it as lanes of clip tiles that can be zoomed, scrolled,
 * selected, played and dragged. setArrangement builds tiles and lanes in parallel to the data,
 * layout divides the component into strips, and the geometry helpers turn ticks and lanes into
 * pixels from the zoom and scroll offset. Mouse and key handlers use the same helpers to find what
 * was hit, then report through callbacks that may be unset. A change of zoom, size or data has to
 * go through layout, which renews the scroll bar limits and clamps the old offset.
 */
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include "UI/Look/Palette.h"
#include "UI/Views/ProjectCells.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

// Supplies the beat for the clip flash. The flash model decides when it is over, and the first
// false from tick stops the timer; the repainting happens in flash.onTick.
class ArrangementView::FlashTimer : public juce::Timer
{
public:
    explicit FlashTimer (ArrangementView& v) : view (v) {}
    void timerCallback() override
    {
        if (! view.flash.tick())
            stopTimer();
    }

private:
    ArrangementView& view;
};

namespace
{
/** A magnifier: the ruler zooms when dragged up or down. */
juce::MouseCursor makeMagnifierCursor()
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    // The wide black pass goes first and the narrow white one on top, which leaves a dark rim and
    // keeps the cursor visible on light and dark ground.
    for (const auto& [colour, width] : {std::pair (juce::Colours::black, 3.4f), std::pair (juce::Colours::white, 1.6f)})
    {
        g.setColour (colour);
        g.drawEllipse (2.0f, 2.0f, 11.0f, 11.0f, width);
        g.drawLine (11.5f, 11.5f, 17.5f, 17.5f, width + 0.6f);
    }
    // The hot spot lies in the middle of the lens, not at the image corner.
    return juce::MouseCursor (image, 7, 7);
}
} // namespace

std::vector<ClipSegment> clipSegmentsOf (const std::vector<WaveSlice>& slices, double sampleSeconds)
{
    // The slices run from the clip's start to its end: the last one ends where the clip does.
    double clipSeconds = 0.0;
    for (const auto& s : slices)
        clipSeconds = std::max (clipSeconds, s.clipEnd);
    std::vector<ClipSegment> segments;
    // No slices or a zero length would divide by zero below, so the result stays empty. Written as
    // a negation, the test also turns away a NaN sample length.
    if (! (clipSeconds > 0.0) || ! (sampleSeconds > 0.0))
        return segments;
    for (const auto& s : slices)
        segments.push_back ({s.clipStart / clipSeconds, s.clipEnd / clipSeconds, s.sampleStart * sampleSeconds,
                             s.sampleEnd * sampleSeconds});
    return segments;
}

NoteStrip noteStripOf (const NotePicture& picture)
{
    NoteStrip strip;
    strip.rows = picture.rows;
    // A missing width becomes 0 with its flag false, so readers should test the flag and not the
    // number. Note velocities are handled the same way below.
    strip.barStep = picture.barWidth.value_or (0.0);
    strip.barsShown = picture.barWidth.has_value();
    strip.beatStep = picture.beatWidth.value_or (0.0);
    strip.beatsShown = picture.beatWidth.has_value();
    strip.notes.reserve (picture.boxes.size());
    for (const auto& box : picture.boxes)
        strip.notes.push_back ({box.x, box.y, box.width, box.height, box.velocity.value_or (0.0f), box.velocity.has_value()});
    return strip;
}

// The result is const once returned, which lets several tiles share one drawing.
std::shared_ptr<const WaveDrawing> waveDrawingOf (const WavePicture& picture)
{
    auto drawing = std::make_shared<WaveDrawing>();
    drawing->peaks.reserve (picture.columns.size());
    for (const auto& c : picture.columns)
        drawing->peaks.push_back ({c.minimum, c.maximum, c.lowShare, c.midShare, c.highShare});
    drawing->largest = picture.largest;
    drawing->seconds = picture.seconds;
    return drawing;
}

ArrangementView::ArrangementView()
    : flashTimer (std::make_unique<FlashTimer> (*this)), magnifier (makeMagnifierCursor())
{
    setWantsKeyboardFocus (true);
    for (auto* bar : {&horizontal, &vertical})
    {
        bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (palette::lineHi));
        bar->setAutoHide (false);
        bar->addListener (this);
        addAndMakeVisible (bar);
    }
    addChildComponent (autoAll);
    addChildComponent (picker);
    // The picker starts out transparent and lets clicks through, so a press over it arrives at the
    // view.
    picker.setAlpha (0.0f);
    picker.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (zoomBox);
    autoAll.onClick = [this] { setAllTracksAuto(); };
    picker.onChange = [this] { pickerChanged(); };
    zoomBox.onZoomOut = [this] { zoomOutCentred(); };
    zoomBox.onZoomIn = [this] { zoomInCentred(); };
    zoomBox.onFit = [this] { fitAll(); };
    zoomBox.onZoomTo = [this] (double z) { zoomToCentred (z); };
    flash.onTick = [this]
    {
        for (const auto key : flash.keys())
            repaintClip (key);
    };
}

ArrangementView::~ArrangementView()
{
    // The timer and both scroll bars call back into this view, so they are silenced before the
    // members go away.
    flashTimer->stopTimer();
    horizontal.removeListener (this);
    vertical.removeListener (this);
}

// A large arrangement has more note bars than the view ever shows at once:
// a tile's strip is made when it is first drawn or asked for.
const NoteStrip& ArrangementView::tileNotes (std::size_t index) const
{
    // Fills a cache from a const method. The index must be valid for tiles and placements alike,
    // and the returned reference lasts until setArrangement rebuilds the tiles.
    auto& notes = tiles[index].notes;
    if (! notes.has_value())
        notes = noteStripOf (arrangement.placements[index].notes);
    return *notes;
}

void ArrangementView::setArrangement (const ProjectArrangement& data)
{
    // Flash and occurrence keys belong to the old clips and are dropped before the data is
    // replaced.
    flash.clear();
    flashTimer->stopTimer();
    occurrenceKeys.clear();
    arrangement = data;
    tiles.clear();
    tiles.reserve (arrangement.placements.size());
    // Clips that point to the same picture get one shared drawing: ten clips of one sample convert
    // its columns once. The raw pointers stay valid as keys because the arrangement holds the
    // pictures.
    std::map<const WavePicture*, std::shared_ptr<const WaveDrawing>> waves;
    for (const auto& clip : arrangement.placements)
    {
        Tile tile;
        if (clip.wavePicture != nullptr)
        {
            auto& wave = waves[clip.wavePicture.get()];
            if (wave == nullptr)
                wave = waveDrawingOf (*clip.wavePicture);
            tile.wave = wave;
            tile.segments = clipSegmentsOf (clip.waveSlices, clip.wavePicture->seconds);
        }
        // A clip without a wave gets a tile too, since tiles[i] must describe placements[i]
        // throughout this class.
        tiles.push_back (std::move (tile));
    }
    lanes.clear();
    for (const auto& entry : arrangement.lanes)
    {
        Lane lane;
        // Both kinds of mute are merged for playback, while mutedInDaw keeps the project's own one
        // apart.
        lane.muted = entry.playMuted || entry.muted;
        lane.soloed = entry.playSolo;
        lane.volume = std::clamp (entry.volume, 0.0f, 1.0f);
        lane.mutedInDaw = entry.muted;
        lane.sharesChannel = entry.playFlag;
        lane.hasNoNotes = entry.kind == 0 && ! entry.notesComplete;
        lane.label = entry.instrument.isNotEmpty() ? entry.instrument : TRANS ("Auto");
        lanes.push_back (lane);
    }
    levels.clear();
    peaks.clear();
    renders.clear();
    playTicks.reset();
    // Lane numbers and clip keys from the old data would point at the wrong things, so gestures,
    // hover and selection fall back to none: -1 for a lane, 0 for a key.
    volumeDragLane = pressedHandleLane = hoveredHandleLane = -1;
    highlightedKey = selectedSampleId = hoveredKey = 0;
    dragArmed = dragStarted = false;
    dragKey = dragSampleId = 0;
    updateAutoButton();
    // Has to come after the lanes are filled, because the strip heights and scroll limits depend
    // on lanes, sections, unplaced clips and the end tick.
    layout();
    repaint();
}

void ArrangementView::setPlayback (std::int64_t sampleId, std::optional<double> position)
{
    // A change of sample alters the look of the old and the new clips, so the whole timeline is
    // redrawn. While the sample stays the same, just its own tiles are.
    if (sampleId != started.playingSampleId())
    {
        started.setPlayingSample (sampleId);
        samplePosition = position;
        repaintTimeline();
        return;
    }
    samplePosition = position;
    if (sampleId == 0)
        return;
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
        if (arrangement.placements[i].sampleId == sampleId)
            repaint (tileArea (i).getIntersection (timeline));
}

void ArrangementView::setSecondaryPlayback (std::int64_t clipId, std::optional<double> position)
{
    clipPosition = position;
    if (clipId != playingClipId)
    {
        playingClipId = clipId;
        repaintTimeline();
        return;
    }
    // Clips with a sample are followed by setPlayback through the sample id; this path matches the
    // ones without, which are known by their clip id.
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
        if (arrangement.placements[i].sampleId == 0 && arrangement.placements[i].clipId == clipId)
            repaint (tileArea (i).getIntersection (timeline));
}

void ArrangementView::setPlayPosition (std::optional<std::int64_t> ticks)
{
    if (ticks == playTicks)
        return;
    playTicks = ticks;
    repaintTimeline();
}

void ArrangementView::setSampleWave (std::int64_t sampleId, std::shared_ptr<const WavePicture> wave)
{
    bool changed = false;
    std::shared_ptr<const WaveDrawing> drawing = wave != nullptr ? waveDrawingOf (*wave) : nullptr;
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
    {
        auto& clip = arrangement.placements[i];
        if (clip.sampleId != sampleId)
            continue;
        // Segments depend on the length of the picture and are recomputed with it. A null wave
        // clears the picture, the drawing and the segments together.
        clip.wavePicture = wave;
        tiles[i].wave = drawing;
        tiles[i].segments = wave != nullptr ? clipSegmentsOf (clip.waveSlices, wave->seconds) : std::vector<ClipSegment>();
        changed = true;
    }
    if (changed)
        repaintTimeline();
}

void ArrangementView::setClipDetails (const ClipTexts& texts)
{
    detailsRows = {texts};
    repaint (details);
}

void ArrangementView::clearClipDetails()
{
    detailsRows.clear();
    repaint (details);
}

void ArrangementView::setDetailsOpen (bool open)
{
    if (open == detailsOpen)
        return;
    detailsOpen = open;
    // The open strip is 42 px high instead of 18 and takes the difference from the timeline, so
    // the areas must be recomputed before the callback looks at them.
    layout();
    repaint();
    if (onDetailsOpenChanged)
        onDetailsOpenChanged (open);
}

void ArrangementView::setHighlightedClip (std::int64_t clipKey)
{
    highlightedKey = clipKey;
    // For another key the old rows stay until setClipDetails replaces them.
    if (clipKey == 0)
        detailsRows.clear();
    repaintTimeline();
    repaint (details);
}

void ArrangementView::scrollToClip (std::int64_t clipKey)
{
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
    {
        if (arrangement.placements[i].clipId != clipKey)
            continue;
        const auto tile = tileArea (i);
        int x = scrollOffset.x, y = scrollOffset.y;
        // Sideways, a tile counts as visible when its left edge is. Otherwise that edge moves to
        // the timeline's left: with a timeline from 200 to 900 and a tile at 950, the offset grows
        // by 750. Up and down, the offset moves just far enough to show the whole tile.
        if (tile.getX() < timeline.getX() || tile.getX() >= timeline.getRight())
            x += tile.getX() - timeline.getX();
        if (tile.getY() < timeline.getY())
            y += tile.getY() - timeline.getY();
        else if (tile.getBottom() > timeline.getBottom())
            y += tile.getBottom() - timeline.getBottom();
        scrollTo (x, y);
        return;
    }
}

void ArrangementView::flashClips (const std::vector<std::int64_t>& keys)
{
    // The old keys are read before start replaces them; without them, clips that drop out of the
    // flash would keep their last highlight on screen.
    const auto before = flash.keys();
    flash.start (keys);
    if (flash.running())
        flashTimer->startTimer (ClipFlash::intervalMs);
    else
        flashTimer->stopTimer();
    for (const auto key : before)
        repaintClip (key);
    for (const auto key : flash.keys())
        repaintClip (key);
}

void ArrangementView::setVisibleClipKeys (const std::vector<std::int64_t>& keys)
{
    occurrenceKeys = {keys.begin(), keys.end()};
    repaintTimeline();
}

void ArrangementView::stopFlash()
{
    flash.stop();
    flashTimer->stopTimer();
    repaintTimeline();
}

void ArrangementView::setLaneMeters (std::vector<float> newLevels, std::vector<float> newPeaks)
{
    const auto count = lanes.size();
    // Values are indexed by lane below, so a list of another length is treated as no list at all.
    if (newLevels.size() != count)
        newLevels.clear();
    if (newPeaks.size() != count)
        newPeaks.clear();
    if (newLevels == levels && newPeaks == peaks)
        return;
    // Lengths are compared in whole pixels to avoid useless repaints. At volume 0.5 and 40 px
    // width, a level going from 0.50 to 0.52 gives 10 and 10.4, both drawn as 10.
    const auto drawnLength = [] (const std::vector<float>& values, size_t i, float volume, int width)
    { return i < values.size() ? std::lround (values[i] * volume * width) : 0L; };
    for (size_t i = 0; i < count; ++i)
    {
        const auto area = meterArea ((int) i);
        if (area.isEmpty() || ! isShowing())
            continue;
        const float volume = lanes[i].volume;
        // Gaining or losing a list can change the picture even where both lengths are 0, so this
        // case repaints regardless of them.
        const bool validity = newLevels.empty() != levels.empty() || newPeaks.empty() != peaks.empty();
        if (validity || drawnLength (newLevels, i, volume, area.getWidth()) != drawnLength (levels, i, volume, area.getWidth())
            || drawnLength (newPeaks, i, volume, area.getWidth()) != drawnLength (peaks, i, volume, area.getWidth()))
            repaint (area);
    }
    levels = std::move (newLevels);
    peaks = std::move (newPeaks);
}

bool ArrangementView::moveSelection (int dx, int dy)
{
    const auto& clips = arrangement.placements;
    if (clips.empty())
        return false;
    int current = -1;
    if (highlightedKey != 0)
        for (int i = 0; i < (int) clips.size(); ++i)
            if (clips[(size_t) i].clipId == highlightedKey)
                current = i;
    int chosen = -1;
    if (current < 0)
    {
        // With nothing selected, an arrow key in whatever direction picks the earliest clip of the
        // topmost lane that has one.
        for (int i = 0; i < (int) clips.size(); ++i)
            if (chosen < 0 || std::tie (clips[(size_t) i].lane, clips[(size_t) i].start)
                                  < std::tie (clips[(size_t) chosen].lane, clips[(size_t) chosen].start))
                chosen = i;
    }
    else
    {
        const auto& from = clips[(size_t) current];
        // The index breaks ties between equal starts. If clips 3 and 5 of a lane both start at
        // tick 960, right goes from 3 to 5 and left goes back; comparing starts alone would skip
        // one of them.
        const auto keyOf = [&] (int i) { return std::make_pair (clips[(size_t) i].start, i); };
        if (dx != 0)
        {
            for (int i = 0; i < (int) clips.size(); ++i)
            {
                if (i == current || clips[(size_t) i].lane != from.lane)
                    continue;
                const bool after = keyOf (i) > keyOf (current);
                if (dx > 0 && after && (chosen < 0 || keyOf (i) < keyOf (chosen)))
                    chosen = i;
                if (dx < 0 && ! after && (chosen < 0 || keyOf (i) > keyOf (chosen)))
                    chosen = i;
            }
        }
        else if (dy != 0)
        {
            // Looks for the nearest lane that holds a clip, so empty lanes are stepped over: with
            // clips in lanes 1 and 4, down from 1 leads to 4.
            int target = -1;
            for (const auto& clip : clips)
            {
                if (dy > 0 && clip.lane > from.lane && (target < 0 || clip.lane < target))
                    target = clip.lane;
                if (dy < 0 && clip.lane < from.lane && clip.lane > target)
                    target = clip.lane;
            }
            if (target < 0)
                return false;
            for (int i = 0; i < (int) clips.size(); ++i)
            {
                if (clips[(size_t) i].lane != target)
                    continue;
                const auto distance = std::abs (clips[(size_t) i].start - from.start);
                if (chosen < 0)
                {
                    chosen = i;
                    continue;
                }
                // The clip with the closest start wins, and a tie goes to the earlier one: from
                // tick 400, a clip at 300 is preferred to one at 500.
                const auto best = std::abs (clips[(size_t) chosen].start - from.start);
                if (distance < best || (distance == best && clips[(size_t) i].start < clips[(size_t) chosen].start))
                    chosen = i;
            }
        }
    }
    // False means there was nowhere to go; the selection stays and no callback is sent.
    if (chosen < 0 || chosen == current)
        return false;
    const auto& clip = clips[(size_t) chosen];
    highlightedKey = clip.clipId;
    selectedSampleId = clip.sampleId;
    repaintTimeline();
    if (onClipSelected)
        onClipSelected (clip.clipId);
    scrollToClip (clip.clipId);
    return true;
}

bool ArrangementView::isHighlightedClipPlayable() const
{
    // A clip with key 0 must not match the empty selection, hence the extra test. A lane number
    // outside the list counts as not muted.
    for (const auto& clip : arrangement.placements)
        if (highlightedKey != 0 && clip.clipId == highlightedKey)
            return clip.canPlay && ! clip.disabled && ! (validLane (clip.lane) && lanes[(size_t) clip.lane].muted);
    return false;
}

// The view does not own the button, so its owner has to pass nullptr before destroying it. A new
// button takes the last computed bounds, as no layout runs here.
void ArrangementView::setPlayButton (juce::Component* button)
{
    if (playButton != nullptr && playButton != button)
        removeChildComponent (playButton);
    playButton = button;
    if (playButton != nullptr)
    {
        addAndMakeVisible (playButton);
        playButton->setBounds (playBounds);
    }
}

// Zoom and scroll.

void ArrangementView::setZoom (double zoom)
{
    const double clamped = std::clamp (zoom, 1.0, 128.0);
    if (clamped == zoomFactor)
        return;
    zoomFactor = clamped;
    // Scroll limits, offset and ruler marks follow from the zoom and are renewed before the zoom
    // box and the callback hear of it.
    layout();
    repaint();
    zoomBox.setZoom (zoomFactor);
    if (onZoomChanged)
        onZoomChanged (zoomFactor);
}

void ArrangementView::zoomAt (double zoom, int anchorX)
{
    const double before = pixelsPerTick();
    if (before <= 0.0)
    {
        setZoom (zoom);
        return;
    }
    // Remembers the tick under the anchor and where the anchor sits, then scrolls so they meet
    // again. With the timeline at x 100, no scroll, an anchor at 300 and 0.5 px per tick, the tick
    // is 400; at 1 px per tick the offset becomes 400 - 200 = 200. The tick must be taken before
    // setZoom changes the scale.
    const double tick = (anchorX + scrollOffset.x - timeline.getX()) / before;
    const double fraction = (double) (anchorX - timeline.getX()) / timeline.getWidth();
    setZoom (zoom);
    scrollTo ((int) std::lround (tick * pixelsPerTick() - fraction * timeline.getWidth()), scrollOffset.y);
}

void ArrangementView::zoomInCentred()
{
    zoomAt (zoomIn (zoomFactor), timeline.getX() + timeline.getWidth() / 2);
}

void ArrangementView::zoomOutCentred()
{
    zoomAt (zoomOut (zoomFactor), timeline.getX() + timeline.getWidth() / 2);
}

void ArrangementView::zoomToCentred (double zoom)
{
    zoomAt (zoom, timeline.getX() + timeline.getWidth() / 2);
}

void ArrangementView::fitAll()
{
    setZoom (1.0);
    scrollTo (0, scrollOffset.y);
}

void ArrangementView::scrollTo (int x, int y)
{
    const double p = pixelsPerTick();
    const int contentWidth = hasTiles() ? (int) std::ceil ((double) arrangement.endTick * p) : 0;
    const int contentHeight = (int) lanes.size() * laneHeight;
    // The offset ends where the content's end meets the timeline's: content of 1000 px in a 600 px
    // timeline allows 0 to 400. Content that fits stays at 0.
    x = x >= 0 ? std::min (x, std::max (0, contentWidth - timeline.getWidth())) : 0;
    y = y >= 0 ? std::min (y, std::max (0, contentHeight - timeline.getHeight())) : 0;
    // The bars report back later, through scrollBarMoved. These flags let it recognise the echo of
    // this move and not take it for the user's.
    horizontalOwnMove = verticalOwnMove = true;
    scrollOffset = {x, y};
    horizontal.setCurrentRange (x, timeline.getWidth(), juce::sendNotificationAsync);
    vertical.setCurrentRange (y, timeline.getHeight(), juce::sendNotificationAsync);
    repaint();
    refreshHover();
}

void ArrangementView::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    const int value = (int) std::lround (start);
    const bool isHorizontal = bar == &horizontal;
    bool& own = isHorizontal ? horizontalOwnMove : verticalOwnMove;
    const int stored = isHorizontal ? scrollOffset.x : scrollOffset.y;
    // The flag alone does not prove an echo, because a bar whose range did not change sends
    // nothing and leaves the flag set. A real move by the user then gives itself away by a value
    // that differs from the stored offset.
    const bool mine = own && value == stored;
    own = false;
    if (! mine)
        (isHorizontal ? scrollOffset.x : scrollOffset.y) = value;
    repaint();
    refreshHover();
    if (! mine)
        userScrolled();
}

void ArrangementView::holdFollow()
{
    follow.hold (juce::Time::getMillisecondCounter());
}

bool ArrangementView::isFollowHeld() const
{
    return follow.holds (juce::Time::getMillisecondCounter());
}

void ArrangementView::userScrolled()
{
    // Wheel, pan and scroll bar moves come here, but scrollTo does not call it, so paging by the
    // play head does not hold off its own following.
    holdFollow();
    if (onUserScroll)
        onUserScroll();
}

// Geometry.

double ArrangementView::pixelsPerTick() const
{
    // 0 means there is no usable scale, so code that divides by the result has to test it first.
    if (! hasTiles() || timeline.getWidth() <= 0)
        return 0.0;
    return zoomScale (arrangement.endTick, timeline.getWidth(), zoomFactor);
}

int ArrangementView::skippedListHeight (size_t n)
{
    if (n == 0)
        return 0;
    // Up to five entries get a row each, more than five add one further row, and one row is there
    // in every nonempty list: 3 clips give 4 rows or 72 px, 8 clips give 7 rows or 126 px.
    return ((int) std::min<size_t> (n, 5) + (n > 5 ? 1 : 0) + 1) * 18;
}

void ArrangementView::resized()
{
    layout();
}

void ArrangementView::layout()
{
    auto rest = getLocalBounds();
    const int w = rest.getWidth();
    sectionsStrip = {};
    // The lower strips are cut off first and each is limited to the height that is left. In a low
    // window the timeline shrinks to nothing before a strip could get a negative height.
    details = rest.removeFromBottom (std::min (rest.getHeight(), detailsOpen ? 42 : 18));
    skipped = rest.removeFromBottom (std::min (rest.getHeight(), skippedListHeight (arrangement.unplaced.size())));
    bottomBar = rest.removeFromBottom (std::min (rest.getHeight(), 24));
    // The 10 px taken off match the vertical scroll bar, so ruler and timeline end at the same x.
    const int rulerWidth = std::max (0, std::max (0, w - headerWidth) - 10);
    ruler = {rest.getX() + headerWidth, rest.getY(), rulerWidth, std::min (rest.getHeight(), rulerHeight)};
    rest.removeFromTop (ruler.getHeight());
    if (! arrangement.sections.empty())
        sectionsStrip = rest.removeFromTop (std::min (rest.getHeight(), sectionsHeight)).withX (ruler.getX()).withWidth (rulerWidth);
    const int headerW = std::min (w, headerWidth);
    header = rest.withWidth (headerW);
    const int barWidth = std::min (w - headerW, 10);
    vertical.setBounds (rest.getRight() - barWidth, rest.getY(), barWidth, rest.getHeight());
    timeline = {rest.getX() + headerW, rest.getY(), w - headerW - barWidth, rest.getHeight()};
    horizontal.setBounds (bottomBar.getX() + headerWidth, bottomBar.getY() + (bottomBar.getHeight() - 10) / 2,
                          std::max (0, bottomBar.getWidth() - headerWidth - ArrangementZoomControl::preferredWidth() - 16), 10);
    zoomBox.setBounds (zoomControlArea());

    const double p = pixelsPerTick();
    // The limits change silently, since scrollTo below clamps the old offset to them and then
    // informs the bars. A limit of at least 1 keeps the range from being empty.
    horizontal.setRangeLimits (0, std::max (1.0, std::ceil ((double) arrangement.endTick * p)), juce::dontSendNotification);
    vertical.setRangeLimits (0, std::max (1, (int) lanes.size() * laneHeight), juce::dontSendNotification);
    layoutHeaderStrip();
    scrollTo (scrollOffset.x, scrollOffset.y);
    updateRulerMarks();
}

juce::Rectangle<int> ArrangementView::zoomControlArea() const
{
    const int w = ArrangementZoomControl::preferredWidth();
    return {std::max (bottomBar.getX(), bottomBar.getRight() - w - 8), bottomBar.getY() + bottomBar.getHeight() / 2 - 11, w, 22};
}

juce::Rectangle<int> ArrangementView::detailsToggleArea() const
{
    // Limited to the top 18 px, the toggle keeps its size whether the strip is open or closed.
    return {details.getRight() - 24, details.getY(), 24, std::min (18, details.getHeight())};
}

int ArrangementView::xOfTicks (std::int64_t ticks) const
{
    // Rounding happens before the scroll offset is subtracted, so tiles move by whole pixels
    // together and do not jitter against each other.
    return timeline.getX() + (int) std::lround ((double) ticks * pixelsPerTick()) - scrollOffset.x;
}

int ArrangementView::laneTop (int lane) const
{
    return timeline.getY() + lane * laneHeight - scrollOffset.y;
}

juce::Rectangle<int> ArrangementView::laneArea (int lane) const
{
    return {timeline.getX(), laneTop (lane), timeline.getWidth(), laneHeight};
}

juce::Rectangle<int> ArrangementView::tileArea (size_t index) const
{
    if (index >= arrangement.placements.size())
        return {};
    const auto& clip = arrangement.placements[index];
    const double p = pixelsPerTick();
    int width = (int) std::lround ((double) clip.length * p);
    // Very short clips get 2 px, so they can still be seen and hit when their length rounds to 0.
    if (width < 3)
        width = 2;
    return {xOfTicks (clip.start), laneTop (clip.lane) + tileInset, width, tileHeight};
}

int ArrangementView::clipAt (juce::Point<int> point) const
{
    // Searches from the back, so where tiles overlap the one with the highest index is hit.
    for (int i = (int) arrangement.placements.size() - 1; i >= 0; --i)
        if (tileArea ((size_t) i).contains (point))
            return i;
    return -1;
}

int ArrangementView::minorStep() const
{
    return arrangement.timeGrid ? tickStep (markStep) : minorTickStep (markStep);
}

void ArrangementView::updateRulerMarks()
{
    const auto& marks = arrangement.barLines;
    // The distance between the first two marks stands for the whole ruler. With fewer than two
    // marks it is 0, and then each mark counts as major.
    const double pixelsPerMark = marks.size() >= 2 ? (double) (marks[1].tick - marks[0].tick) * pixelsPerTick() : 0.0;
    const int visible = pixelsPerMark > 0.0 ? (int) std::ceil (ruler.getWidth() / pixelsPerMark) : 0;
    markStep = arrangement.timeGrid ? secondsGridStep (pixelsPerMark) : barGridStep (visible, ruler.getWidth());
    markMajor.assign (marks.size(), false);
    // With a step of 4, marks 0, 4 and 8 are major. The lower bound of 1 prevents a remainder by
    // zero.
    for (size_t i = 0; i < marks.size(); ++i)
        markMajor[i] = pixelsPerMark <= 0.0 || (int) (i % (size_t) std::max (1, markStep)) == 0;
}

// Walks from the lane up through its parents. A mute anywhere on the way silences it, even if it
// is soloed; if some lane is soloed, it sounds only with a solo on itself or a parent. With a solo
// on lane 1, its child lane 2 sounds, while a lane outside that chain is silent.
bool ArrangementView::isLaneSilenced (int index) const
{
    const bool anySolo = std::any_of (lanes.begin(), lanes.end(), [] (const Lane& l) { return l.soloed; });
    bool mutedChain = false, soloChain = false;
    int lane = index;
    // A parent number outside the list ends the walk, and the step limit ends it if parents form a
    // circle.
    for (size_t steps = 0; validLane (lane) && steps <= lanes.size(); ++steps)
    {
        mutedChain = mutedChain || lanes[(size_t) lane].muted;
        soloChain = soloChain || lanes[(size_t) lane].soloed;
        lane = arrangement.lanes[(size_t) lane].parentLane;
    }
    return mutedChain || (anySolo && ! soloChain);
}

// Hover and selection.

void ArrangementView::setHoveredClip (std::int64_t key)
{
    if (key == hoveredKey)
        return;
    const auto old = hoveredKey;
    hoveredKey = key;
    repaintClip (old);
    repaintClip (key);
}

void ArrangementView::repaintClip (std::int64_t key)
{
    if (key == 0)
        return;
    // The search goes on after a match, so placements that share a key are all repainted. Cutting
    // to the timeline keeps a half scrolled tile from dirtying the headers.
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
        if (arrangement.placements[i].clipId == key)
            repaint (tileArea (i).getIntersection (timeline));
}

void ArrangementView::updateHover (juce::Point<int> point)
{
    lastMouse = point;
    mouseInside = true;
    const int index = timeline.contains (point) && hasTiles() ? clipAt (point) : -1;
    setHoveredClip (index >= 0 ? arrangement.placements[(size_t) index].clipId : 0);
    // Repaints even if the key did not change, since the pointer has moved within the clip.
    repaintClip (hoveredKey);
    const int lane = laneAt (point);
    const int handle = lane >= 0 && dragHandleArea (lane).contains (point) ? lane : -1;
    if (handle != hoveredHandleLane)
    {
        hoveredHandleLane = handle;
        repaint (header);
    }
}

void ArrangementView::refreshHover()
{
    // Scrolling and zooming move the content under a resting mouse without a mouse event, so the
    // position is asked for here.
    if (isMouseOverOrDragging (true))
    {
        updateHover (getMouseXYRelative());
        return;
    }
    mouseInside = false;
    setHoveredClip (0);
}

void ArrangementView::markStartedClip (std::int64_t clipKey, std::int64_t sampleId)
{
    started.markStarted (clipKey, sampleId);
    // If this sample is playing already, setPlayback sees no change of id and would refresh just
    // the tiles of the sample, so the timeline is redrawn here.
    if (sampleId != 0 && sampleId == started.playingSampleId())
        repaintTimeline();
}

void ArrangementView::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.getPosition());
}

void ArrangementView::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    setHoveredClip (0);
    if (hoveredHandleLane != -1)
    {
        hoveredHandleLane = -1;
        repaint (header);
    }
}

void ArrangementView::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    // State left from the last gesture is cleared first. Then header, ruler, sections and timeline
    // are tried in this order, and the first to take the press ends the method.
    dragArmed = false;
    rulerDrag = {};
    sectionsPressed = panArmed = false;
    pressedHandleLane = -1;
    togglePressed = detailsToggleArea().contains (point);
    if (headerMouseDown (event))
        return;
    if (ruler.contains (point) && hasTiles())
    {
        rulerDrag.armed = true;
        rulerDrag.at = point;
        // Scroll and zoom at the press are saved, so mouseDrag can compute from them and rounding
        // errors do not add up from event to event.
        rulerDrag.scroll = scrollOffset;
        rulerDrag.zoom = zoomFactor;
        return;
    }
    if (sectionsStrip.contains (point) && hasTiles())
    {
        sectionsPressed = true;
        return;
    }
    if (! timeline.contains (point) || ! hasTiles())
        return;
    const int index = clipAt (point);
    if (index < 0)
    {
        highlightedKey = selectedSampleId = 0;
        detailsRows.clear();
        repaintTimeline();
        repaint (details);
        // A press on empty ground drops the selection; unless the right button is down, it also
        // prepares to pan the timeline.
        if (! event.mods.isRightButtonDown())
        {
            panArmed = true;
            panFrom = scrollOffset;
        }
        if (onSelectionCleared)
            onSelectionCleared();
        return;
    }
    const auto& clip = arrangement.placements[(size_t) index];
    const auto tile = tileArea ((size_t) index);
    const auto clipKey = clip.clipId, sampleId = clip.sampleId;
    // The play button and the drag grip count for the hovered clip alone. A press on the play
    // button returns early and leaves the selection as it was.
    if (clipKey == hoveredKey)
    {
        if (clip.canPlay && clipPlayButtonArea (tile, true).contains (point))
        {
            if (onPlayClip)
                onPlayClip (clipKey, sampleId);
            markStartedClip (clipKey, sampleId);
            return;
        }
        if (clip.canDrag)
            dragArmed = clipDragGripArea (tile, clip.canPlay, true).contains (point);
    }
    dragKey = clipKey;
    dragSampleId = sampleId;
    dragStarted = false;
    highlightedKey = clipKey;
    selectedSampleId = sampleId;
    repaintTimeline();
    if (onClipSelected)
        onClipSelected (clipKey);

    const auto& tileData = tiles[(size_t) index];
    const auto content = clipContentArea (tile);
    const bool hasWave = tileData.wave != nullptr && ! tileData.wave->peaks.empty();
    if (dragArmed || ! clip.canPlay || ! content.contains (point) || ! (hasWave || ! tileNotes ((size_t) index).empty())
        || ! onPlayClipFrom)
        return;
    double fraction = fractionAcross (content, point.x);
    // A clip may show cut or stretched slices, so the place across the tile is converted to a
    // place in the sample. Notes, and waves without segments, pass the fraction on as it is.
    if (hasWave && ! tileData.segments.empty())
    {
        if (! (tileData.wave->seconds > 0.0))
            return;
        const auto mapped = sourceFractionAt (*tileData.wave, tileData.segments, fraction);
        if (! mapped.has_value())
        {
            markStartedClip (clipKey, sampleId);
            return;
        }
        fraction = *mapped;
    }
    onPlayClipFrom (clipKey, sampleId, fraction);
    markStartedClip (clipKey, sampleId);
}

void ArrangementView::mouseDrag (const juce::MouseEvent& event)
{
    updateHover (event.getPosition());
    if (volumeDragLane >= 0)
    {
        dragLaneVolume (event.x);
        return;
    }
    const auto offset = event.getOffsetFromDragStart();
    if (rulerDrag.armed)
    {
        // Less than 5 px on both axes still counts as a click, which mouseUp turns into playback.
        // Once started, the drag goes on even if the pointer returns to where it began.
        if (! rulerDrag.started && std::max (std::abs (offset.x), std::abs (offset.y)) < 5)
            return;
        rulerDrag.started = true;
        // The tick under the press, worked out with the scroll and zoom of that moment.
        const double anchor = (rulerDrag.at.x - timeline.getX() + rulerDrag.scroll.x)
                              / zoomScale (arrangement.endTick, timeline.getWidth(), rulerDrag.zoom);
        // Each 90 px upwards doubles the zoom, so from 2 it goes to 4; 90 px downwards halves it.
        // setZoom applies the limits, and the scale must be read after it, so the pressed tick
        // stays under the pointer at the clamped zoom.
        setZoom (rulerDrag.zoom * std::pow (2.0, -offset.y / 90.0));
        scrollTo ((int) std::lround (pixelsPerTick() * anchor - (rulerDrag.at.x - timeline.getX()) - offset.x),
                  rulerDrag.scroll.y);
        return;
    }
    if (panArmed)
    {
        // Subtracting the whole offset from the scroll at the press makes the content follow the
        // hand.
        scrollTo (panFrom.x - offset.x, panFrom.y - offset.y);
        userScrolled();
    }
    const bool farEnough = event.getDistanceFromDragStart() >= 6;
    // dragStarted keeps later mouse moves from handing over the same drag again. The clip drag
    // below works alike.
    if (pressedHandleLane >= 0 && ! dragStarted && farEnough && onTrackDragOut)
    {
        dragStarted = true;
        onTrackDragOut (pressedHandleLane);
    }
    if (dragArmed && ! dragStarted && farEnough && onDragClip)
    {
        dragStarted = true;
        onDragClip (dragKey, dragSampleId);
    }
}

void ArrangementView::mouseUp (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    // The lane is reported before it is reset in the next step; values in between are handled by
    // dragLaneVolume.
    if (volumeDragLane >= 0 && onTrackVolumeCommitted)
        onTrackVolumeCommitted (volumeDragLane);
    volumeDragLane = pressedHandleLane = -1;
    const bool rulerClick = rulerDrag.armed && ! rulerDrag.started && ruler.contains (point);
    const bool sectionClick = sectionsPressed && sectionsStrip.contains (point) && event.getDistanceFromDragStart() < 5;
    // The inverse of xOfTicks: with a scroll of 200, a click at 300, the timeline at x 100 and 0.5
    // px per tick, playback starts at tick 800.
    if ((rulerClick || sectionClick) && onPlayFrom && pixelsPerTick() > 0.0)
        onPlayFrom ((std::int64_t) std::llround ((scrollOffset.x + point.x - timeline.getX()) / pixelsPerTick()));
    // Kept in a local because the gesture state is cleared before setDetailsOpen, whose callback
    // then finds no gesture under way. Press and release must both lie on the toggle.
    const bool toggle = togglePressed;
    rulerDrag = {};
    sectionsPressed = panArmed = togglePressed = false;
    if (toggle && detailsToggleArea().contains (point))
        setDetailsOpen (! detailsOpen);
}

void ArrangementView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCtrlDown() || event.mods.isCommandDown())
    {
        // Inertial events keep coming after the fingers have left the pad and would let the zoom
        // run on.
        if (wheel.isInertial || wheel.deltaY == 0.0f)
            return;
        const int anchor = timeline.contains (event.getPosition()) ? event.x : timeline.getCentreX();
        // The exponent makes equal turns multiply the zoom equally: a deltaY of 0.25 doubles it
        // and -0.25 halves it. Outside the timeline the centre serves as the anchor.
        zoomAt (zoomFactor * std::pow (2.0, 4.0 * wheel.deltaY), anchor);
        return;
    }
    if (event.mods.isShiftDown())
    {
        // Some systems already turn a wheel with shift into a horizontal move, so deltaX is
        // preferred and deltaY is the fallback.
        const float d = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
        scrollTo (scrollOffset.x - (int) std::lround (d * 138.0f), scrollOffset.y);
    }
    else
    {
        scrollTo (scrollOffset.x - (int) std::lround (wheel.deltaX * 138.0f),
                  scrollOffset.y - (int) std::lround (wheel.deltaY * 138.0f));
    }
    userScrolled();
}

juce::MouseCursor ArrangementView::getMouseCursor()
{
    const auto point = getMouseXYRelative();
    // A running gesture is tested before the position, so the cursor stays the same when the
    // pointer leaves the area where the drag began.
    if (panArmed)
        return juce::MouseCursor::DraggingHandCursor;
    if (rulerDrag.armed)
        return magnifier;
    if (hasTiles())
    {
        if (ruler.contains (point))
            return magnifier;
        if (timeline.contains (point) && clipAt (point) < 0)
            return juce::MouseCursor::DraggingHandCursor;
    }
    return juce::MouseCursor::NormalCursor;
}

juce::String ArrangementView::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String ArrangementView::tooltipAt (juce::Point<int> point) const
{
    if (ruler.contains (point))
        return TRANS ("Click to play from here. Drag sideways to scroll, up or down to zoom");
    if (sectionsStrip.contains (point))
        return TRANS ("Click to play from here");
    if (const auto tip = laneTooltip (point); tip.isNotEmpty())
        return tip;
    if (timeline.contains (point))
        if (const int index = clipAt (point); index >= 0)
            return arrangement.placements[(size_t) index].playText;
    return {};
}

bool ArrangementView::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // The result of moveSelection is passed on, so an arrow key that finds no further clip counts
    // as unused and can be handled by a parent component.
    if (code == juce::KeyPress::leftKey)
        return moveSelection (-1, 0);
    if (code == juce::KeyPress::rightKey)
        return moveSelection (1, 0);
    if (code == juce::KeyPress::upKey)
        return moveSelection (0, -1);
    if (code == juce::KeyPress::downKey)
        return moveSelection (0, 1);
    return false;
}

} // namespace sarnik
