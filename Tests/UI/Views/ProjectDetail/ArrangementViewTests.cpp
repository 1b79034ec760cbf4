// The arrangement timeline: the ruler's bar lines and numbers at their ticks
// and the note that says why there is no bar grid; arrow keys, presses, drags
// and the ruler; the play head of a sample on the tile that started it; the
// lane headers' toggles, volume, drag handles and meters; the layout; the
// outlines of a pattern's occurrences.

#include "App/Shell/GermanInterface.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Look/Palette.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// One 4/4 bar in ticks: four beats of 960, so 3840. The tests state positions as multiples of it,
// and bar number n starts at (n - 1) * bar.
constexpr std::int64_t bar = 960 * 4;

/** A 4/4 set of sixteen bars with one lane and one clip, bar lines as the detail model builds them. */
ProjectArrangement sixteenBars()
{
    ProjectArrangement a;
    a.hasEnd = true;
    a.endTick = 16 * bar;
    a.ticksPerBeat = 960;
    ArrangementLane lane;
    lane.name = "Drums";
    a.lanes = {lane};
    ArrangementPlacement clip;
    clip.clipId = 1;
    clip.start = 0;
    clip.length = 4 * bar;
    clip.colour = 0xff4a90d9;
    clip.name = "Beat";
    a.placements = {clip};
    // Sixteen lines at bars 1 to 16. The end at 16 * bar gets none, since it would be the start of
    // a seventeenth bar.
    for (int n = 0; n < 16; ++n)
        a.barLines.push_back ({n * bar, juce::String (n + 1), {}, true});
    return a;
}

/** Lanes: a folder, a note lane inside it, an audio lane and a note lane without
    complete notes. Clips in stored order: 11, 12 (lane 1), 21, 22, 23 (lane 2),
    31, 32, 33 (lane 3; 32 and 33 start together). */
ProjectArrangement fourLanes()
{
    // The arrangement most tests share. Its lane order, clip keys and start bars are used as plain
    // numbers in the tests' tables, so a change here means going through those as well.
    ProjectArrangement a;
    a.hasEnd = true;
    a.endTick = 16 * bar;
    ArrangementLane folder;
    folder.name = "Folder";
    // Lane kinds are 0 for notes, the default, 1 for audio and 2 for a folder. parentLane is an
    // index into the lanes, so the inner lane's 0 points at this folder.
    folder.kind = 2;
    ArrangementLane inner;
    inner.name = "Keys";
    inner.depth = 1;
    inner.parentLane = 0;
    inner.notesComplete = true;
    ArrangementLane audio;
    audio.name = "Loop";
    audio.kind = 1;
    ArrangementLane sparse;
    sparse.name = "Sparse";
    a.lanes = {folder, inner, audio, sparse};
    // Makes a clip of two bars that can be played and dragged. Sample 0 means that the clip has no
    // sample; such a clip gets one note box over its left half instead, given as fractions of the
    // tile.
    const auto clip = [] (std::int64_t key, int lane, std::int64_t start, std::int64_t sample)
    {
        ArrangementPlacement c;
        c.clipId = key;
        c.lane = lane;
        c.start = start;
        c.length = 2 * bar;
        c.name = "Clip " + juce::String (key);
        c.colour = 0xff4a90d9;
        c.sampleId = sample;
        c.canPlay = c.canDrag = true;
        if (sample == 0)
            c.notes.boxes = {{0.0, 0.4, 0.5, 0.1, 0.8f}};
        c.notes.rows = 12;
        return c;
    };
    // The indices in this list are what tileArea() takes: 0 and 1 are clips 11 and 12, 2 to 4 are
    // 21 to 23. Clips 21 and 23 share sample 7, so tests can tell a clip from its sample.
    a.placements = {clip (11, 1, 0, 0),       clip (12, 1, 4 * bar, 0), clip (21, 2, bar, 7),
                    clip (22, 2, 3 * bar, 0), clip (23, 2, 8 * bar, 7), clip (31, 3, bar, 0),
                    clip (32, 3, 3 * bar, 0), clip (33, 3, 3 * bar, 0)};
    std::vector<WaveColumn> columns (64, WaveColumn{-0.8f, 0.8f, 0.3f, 0.4f, 0.3f});
    const auto wave = makeWavePicture (columns, 4.0);
    // Indices 2 and 4 are the two clips of sample 7; both get the same picture, as one sample has
    // one waveform.
    a.placements[2].wavePicture = a.placements[4].wavePicture = wave;
    for (int n = 0; n < 16; ++n)
        a.barLines.push_back ({n * bar, juce::String (n + 1), {}, true});
    return a;
}

// The current point and the point of the press are given apart because the view tells a click from
// a drag by the distance between them. A drag passes the same down point in each of its events.
juce::MouseEvent mouse (ArrangementView& view, juce::Point<int> at, juce::Point<int> down, bool dragged = false)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &view, &view, {}, down.toFloat(), {}, 1,
                             dragged);
}

// A press and a release at one point. Some handlers act on the press and others on the release, so
// tests that want a complete click send both.
void click (ArrangementView& view, juce::Point<int> at)
{
    view.mouseDown (mouse (view, at, at));
    view.mouseUp (mouse (view, at, at));
}

// Turns a clip key into its place in the stored order, which tileArea() needs. It gives -1 for an
// unknown key, and callers cast the result to size_t, so pass keys that the arrangement holds.
int indexOf (const ArrangementView& view, std::int64_t key)
{
    const auto& clips = view.data().placements;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].clipId == key)
            return (int) i;
    return -1;
}

// Renders the component at scale 1, so the image's pixels and the view's coordinates are the same
// and areas can be used on the picture directly.
juce::Image drawn (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Pixels clearly brighter than the darkest backgrounds. */
int countLit (const juce::Image& image, juce::Rectangle<int> area, float brightness = 0.35f)
{
    // The area is first cut to the image, so one that reaches past the edge counts just its
    // visible part. A higher threshold separates bright notes from the fill of their tile.
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > brightness ? 1 : 0;
    return n;
}
} // namespace

TEST (ArrangementRuler, drawsABarLineAndItsNumberAtEveryBarTick)
{
    // 830 px are 180 for the lane headers, 640 for the timeline and 10 beside it. Sixteen bars fit
    // into 640 px, hence 40 px a bar.
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 300);
    view.setArrangement (sixteenBars());
    const auto ruler = view.rulerArea();
    ASSERT_FALSE (ruler.isEmpty());
    const auto picture = drawn (view);
    // Read 2 px to the right of the first bar line and 4 px above the ruler's lower edge, where
    // there is neither a line nor a number.
    const auto background = picture.getPixelAt (ruler.getX() + 2, ruler.getBottom() - 4);
    // 40 px a bar: every bar gets its line, every fourth bar its number.
    for (const int n : {1, 4, 5, 9, 15})
    {
        const int x = view.xOfTicks ((n - 1) * bar);
        ASSERT_GE (x, ruler.getX());
        // The line is there at x and gone 2 px further on, which pins it to its tick and keeps it
        // thin.
        EXPECT_NE (picture.getPixelAt (x, ruler.getBottom() - 4), background) << "bar line " << n << " at " << x;
        EXPECT_EQ (picture.getPixelAt (x + 2, ruler.getBottom() - 4), background) << "beside bar line " << n;
        // Bars 1, 5 and 9 of the tested ones carry a number; 4 and 15 have a line alone. The area
        // looked at is 20 px wide and ends before the next line at 40 px.
        const bool numbered = (n - 1) % 4 == 0;
        EXPECT_EQ (countLit (picture, {x + 3, ruler.getY(), 20, 15}) > 4, numbered) << "the number of bar " << n;
    }
    // The grid carries the bar lines down through the lanes, brighter on the numbered bars.
    const int y = view.timelineArea().getBottom() - 3;
    // Halfway between the lines of bars 2 and 3, so this is the plain lane. Then 4 * bar is the
    // line of the numbered bar 5 and 5 * bar that of bar 6, which has no number.
    const auto laneBackground = picture.getPixelAt (view.xOfTicks (bar) + 20, y);
    EXPECT_GT (picture.getPixelAt (view.xOfTicks (4 * bar), y).getBrightness(), laneBackground.getBrightness());
    EXPECT_GT (picture.getPixelAt (view.xOfTicks (4 * bar), y).getBrightness(),
               picture.getPixelAt (view.xOfTicks (5 * bar), y).getBrightness());
}

TEST (ArrangementRuler, saysWhyThereIsNoBarGrid)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 300);
    auto data = sixteenBars();
    data.barLines.clear();
    data.barGridText = "no bar grid: the time signature varies";
    view.setArrangement (data);
    // With no bar lines the ruler has room for the reason as text. Without a reason either it
    // stays completely dark, which is why the second check can ask for exactly 0.
    EXPECT_GT (countLit (drawn (view), view.rulerArea()), 40);
    data.barGridText.clear();
    view.setArrangement (data);
    EXPECT_EQ (countLit (drawn (view), view.rulerArea()), 0);
}

// Each move is checked in three ways: the return value, the highlighted clip and the callback.
// They have to agree, and a move that finds no target leaves the highlight and sends no event.
TEST (ArrangementView, arrowKeysMoveTheSelectionThroughLanesAndClips)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    std::vector<std::int64_t> selected;
    view.onClipSelected = [&] (std::int64_t key) { selected.push_back (key); };
    // Sideways moves stay in the lane. Vertical ones look for the nearest start in the next lane
    // with clips: from clip 12 at 4 bars, the starts 1, 3 and 8 are 3, 1 and 4 bars away, so 22
    // wins.
    const struct
    {
        const char* what;
        std::int64_t from;
        int dx, dy;
        std::int64_t to; // 0: does not move
    } moves[] = {
        {"nothing selected: the first clip of the topmost lane with clips", 0, 0, 1, 11},
        {"right along the lane", 11, 1, 0, 12},
        {"right from the last clip of a lane", 12, 1, 0, 0},
        {"left", 12, -1, 0, 11},
        {"left from the first", 11, -1, 0, 0},
        {"down to the next lane with clips, the nearest start", 12, 0, 1, 22},
        {"down from a clip at bar 2", 21, 0, 1, 31},
        {"down from the last lane", 31, 0, 1, 0},
        {"up skips the folder lane without clips", 11, 0, -1, 0},
        {"equal starts: the earlier in stored order", 22, 0, 1, 32},
        {"right between equal starts: the later index", 32, 1, 0, 33},
        {"left between equal starts", 33, -1, 0, 32},
        {"no direction with a clip selected", 21, 0, 0, 0},
    };
    for (const auto& m : moves)
    {
        view.setHighlightedClip (m.from);
        // Cleared after the starting clip is set, so that just the events of the move itself are
        // counted.
        selected.clear();
        EXPECT_EQ (view.moveSelection (m.dx, m.dy), m.to != 0) << m.what;
        EXPECT_EQ (view.getHighlightedClip(), m.to != 0 ? m.to : m.from) << m.what;
        EXPECT_EQ (selected, m.to != 0 ? std::vector<std::int64_t>{m.to} : std::vector<std::int64_t>{}) << m.what;
    }
    view.setHighlightedClip (21);
    // From 21 to 22 and on to 23: the selected sample follows the clip, going to 0 for a clip
    // without one and not keeping the earlier 7.
    view.moveSelection (1, 0);
    EXPECT_EQ (view.getSelectedSampleId(), 0) << "22 has no sample";
    view.moveSelection (1, 0);
    EXPECT_EQ (view.getSelectedSampleId(), 7);

    // Playable from the keyboard: a playable clip, not muted itself, in a lane not muted.
    view.setHighlightedClip (11);
    EXPECT_TRUE (view.isHighlightedClipPlayable());
    // The arguments are the lane, muted, soloed and the volume. Muting the clip's own lane makes
    // it unplayable from the keyboard.
    view.setLaneState (1, true, false, 1.0f);
    EXPECT_FALSE (view.isHighlightedClipPlayable());
    view.setLaneState (1, false, false, 1.0f);
    view.setLaneState (0, true, false, 1.0f);
    EXPECT_TRUE (view.isHighlightedClipPlayable()) << "the folder's mute is not asked";
    view.setHighlightedClip (0);
    EXPECT_FALSE (view.isHighlightedClipPlayable());

    // Nothing to move through.
    ArrangementView empty;
    // A view that was given no arrangement must refuse the move instead of looking for a first
    // clip.
    empty.setBounds (0, 0, 400, 300);
    EXPECT_FALSE (empty.moveSelection (1, 0));
}

TEST (ArrangementView, pressesSelectPlayFromAPointAndDragTiles)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    // The callbacks write into one log, so a comparison shows their order and also that no other
    // callback ran.
    juce::StringArray log;
    view.onClipSelected = [&] (std::int64_t key) { log.add ("select " + juce::String (key)); };
    view.onSelectionCleared = [&] { log.add ("cleared"); };
    view.onPlayClip = [&] (std::int64_t key, std::int64_t sample) { log.add ("play " + juce::String (key) + " " + juce::String (sample)); };
    view.onPlayClipFrom = [&] (std::int64_t key, std::int64_t, double fraction)
    { log.add ("from " + juce::String (key) + " " + juce::String (fraction, 2)); };
    view.onDragClip = [&] (std::int64_t key, std::int64_t sample) { log.add ("drag " + juce::String (key) + " " + juce::String (sample)); };

    // Clip 12 starts at 4 bars and is two bars long, so its tile is 80 px wide. The parts are
    // taken from the same kind of area functions that the tile uses, not from fixed positions.
    const auto tile = view.tileArea ((size_t) indexOf (view, 12));
    const auto content = clipContentArea (tile);
    const auto play = clipPlayButtonArea (tile, true);
    const auto grip = clipDragGripArea (tile, true, true);

    // Not hovered yet: a press on the play button's place only selects (it is not in the content).
    view.mouseDown (mouse (view, play.getCentre(), play.getCentre()));
    EXPECT_EQ (log.joinIntoString (","), "select 12");
    // Hovered: the play button plays and keeps the selection.
    view.setHighlightedClip (0);
    // Cleared together with the highlight, so the following check proves that playing by the
    // button selects nothing.
    log.clear();
    view.mouseMove (mouse (view, play.getCentre(), play.getCentre()));
    EXPECT_EQ (view.getHoveredClip(), 12);
    view.mouseDown (mouse (view, play.getCentre(), play.getCentre()));
    EXPECT_EQ (log.joinIntoString (","), "play 12 0");
    EXPECT_EQ (view.getHighlightedClip(), 0);

    // A press in the content plays from that point.
    log.clear();
    // The fraction runs from the first to the last pixel, hence the width - 1. The whole-pixel
    // division is repeated in the expected text, so rounding to a pixel cannot make the two
    // differ.
    const juce::Point<int> quarter (content.getX() + (content.getWidth() - 1) / 4, content.getCentreY());
    view.mouseDown (mouse (view, quarter, quarter));
    EXPECT_EQ (log.joinIntoString (","), "select 12,from 12 " + juce::String ((double) ((content.getWidth() - 1) / 4) / (content.getWidth() - 1), 2));

    // The grip of the hovered tile drags once, after 6 px, and does not play.
    log.clear();
    view.mouseMove (mouse (view, grip.getCentre(), grip.getCentre()));
    view.mouseDown (mouse (view, grip.getCentre(), grip.getCentre()));
    // 3 px is still within the tolerance, 6 px starts the drag, and 20 px must not start it a
    // second time. The press itself has selected the clip.
    view.mouseDrag (mouse (view, grip.getCentre() + juce::Point<int> (3, 0), grip.getCentre(), true));
    view.mouseDrag (mouse (view, grip.getCentre() + juce::Point<int> (6, 0), grip.getCentre(), true));
    view.mouseDrag (mouse (view, grip.getCentre() + juce::Point<int> (20, 0), grip.getCentre(), true));
    EXPECT_EQ (log.joinIntoString (","), "select 12,drag 12 0");

    // An empty place clears the selection and the details.
    view.setClipDetails ({12, "Clip 12", "Keys", "2 bars", "1", "C4", "C"});
    log.clear();
    // The folder lane has no clips, so any height within it is empty timeline.
    const juce::Point<int> empty (view.timelineArea().getRight() - 5, view.laneArea (0).getCentreY());
    click (view, empty);
    EXPECT_EQ (log.joinIntoString (","), "cleared");
    EXPECT_EQ (view.getHighlightedClip(), 0);
    EXPECT_TRUE (view.clipDetails().empty());

    // Overlapping tiles: the later one in stored order takes the press.
    auto overlapping = fourLanes();
    // Puts clip 12 exactly on top of clip 11, both in lane 1, so the two tiles cover the same
    // pixels and just the stored order can decide.
    overlapping.placements[1].start = overlapping.placements[0].start;
    view.setArrangement (overlapping);
    log.clear();
    const auto shared = view.tileArea (0).getCentre();
    view.mouseDown (mouse (view, shared, shared));
    // Only the first entry is compared, because a press in the content also starts playing from
    // that point.
    EXPECT_EQ (log[0], "select 12");
}

TEST (ArrangementView, theRulerPlaysFromAClickAndZoomsOnADrag)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    std::vector<std::int64_t> played;
    view.onPlayFrom = [&] (std::int64_t ticks) { played.push_back (ticks); };
    const auto ruler = view.rulerArea();
    const juce::Point<int> at (view.xOfTicks (4 * bar), ruler.getCentreY());

    // Under 5 px: a click where the mouse is released.
    view.mouseDown (mouse (view, at, at));
    // The events carry the dragged flag although the mouse moved just 4 px, so the view has to
    // judge by the distance and not by the flag.
    view.mouseDrag (mouse (view, at + juce::Point<int> (4, 0), at, true));
    view.mouseUp (mouse (view, at + juce::Point<int> (4, 0), at, true));
    ASSERT_EQ (played.size(), 1u);
    // At zoom 1 a pixel is 16 * 3840 / 640 = 96 ticks, so the release 4 px later is about 15360 +
    // 384 = 15744. The tolerance is one pixel in ticks.
    EXPECT_NEAR ((double) played[0], 4 * bar + 4 / view.pixelsPerTick(), 1.0 / view.pixelsPerTick());
    EXPECT_DOUBLE_EQ (view.zoom(), 1.0);

    // 90 px up doubles the zoom and keeps the pressed tick under the pointer; nothing plays.
    view.mouseDown (mouse (view, at, at));
    // The zoom is centred on the pressed tick, so its x has to stay the same within a pixel of
    // rounding even though everything around it spreads out.
    view.mouseDrag (mouse (view, at - juce::Point<int> (0, 90), at, true));
    view.mouseUp (mouse (view, at - juce::Point<int> (0, 90), at, true));
    EXPECT_EQ (played.size(), 1u);
    EXPECT_DOUBLE_EQ (view.zoom(), 2.0);
    EXPECT_NEAR (view.xOfTicks (4 * bar), at.x, 1);

    // The details toggle closes the panel and says so.
    std::vector<bool> open;
    view.onDetailsOpenChanged = [&] (bool o) { open.push_back (o); };
    // Taken before the click, since the panel shrinks from 42 to a strip of 18 px that keeps the
    // toggle reachable.
    const int before = view.detailsArea().getHeight();
    click (view, view.detailsToggleArea().getCentre());
    EXPECT_EQ (open, std::vector<bool>{false});
    EXPECT_EQ (before, 42);
    EXPECT_EQ (view.detailsArea().getHeight(), 18);
    // The panel is already closed, so the call changes nothing and must not report anything; a
    // handler that stores the state and sets it again could otherwise loop.
    view.setDetailsOpen (false);
    EXPECT_EQ (open.size(), 1u) << "no event when unchanged";
}

// A lane is silenced when it or its parent is muted, or when some lane is soloed and neither it
// nor its parent is. Solo passes from a folder down to its lanes but not up, so soloing the inner
// lane silences its folder.
TEST (ArrangementView, silencedLanesFollowMuteAndSoloThroughTheirParents)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<bool, bool>> muteSolo; // per lane
        std::vector<bool> silenced;
    } cases[] = {
        {"nothing set", {{false, false}, {false, false}, {false, false}, {false, false}}, {false, false, false, false}},
        {"a muted folder silences its lane", {{true, false}, {false, false}, {false, false}, {false, false}}, {true, true, false, false}},
        {"a solo dims the others and the soloed lane's parent", {{false, false}, {true, true}, {false, false}, {false, false}},
         {true, true, true, true}},
        {"a soloed folder keeps its lane", {{false, true}, {false, false}, {false, false}, {false, false}}, {false, false, true, true}},
        {"solo inside the folder", {{false, false}, {false, true}, {false, false}, {false, false}}, {true, false, true, true}},
    };
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    EXPECT_FALSE (view.isLaneSilenced (9)) << "a lane beyond the lanes, nothing soloed";
    for (const auto& c : cases)
    {
        // Sets the state of all four lanes before the first check, because a solo on one lane
        // changes the answer for the others and nothing may be left over from the case before.
        for (int lane = 0; lane < 4; ++lane)
            view.setLaneState (lane, c.muteSolo[(size_t) lane].first, c.muteSolo[(size_t) lane].second, 1.0f);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ (view.isLaneSilenced (lane), c.silenced[(size_t) lane]) << c.what << ", lane " << lane;
    }

    // A silenced lane's tiles are drawn at half opacity.
    view.setLaneState (1, false, false, 1.0f);
    view.setLaneState (3, true, false, 1.0f);
    const auto picture = drawn (view);
    // Reads the name strip 30 px in and 7 px down. Both clips have the same colour, so a
    // difference in brightness comes from the fading alone. The factor 0.7 leaves room for the
    // dark background that shows through.
    const auto strip = [&] (std::int64_t key)
    {
        const auto t = view.tileArea ((size_t) indexOf (view, key));
        return picture.getPixelAt (t.getX() + 30, t.getY() + 7);
    };
    EXPECT_LT (strip (31).getBrightness(), strip (11).getBrightness() * 0.7f);
}

// Playback is reported by sample, and two tiles share sample 7. The view has to remember which
// tile was pressed, or both would show a play head.
TEST (ArrangementView, aSampleShowsItsPlayHeadOnlyOnTheTileThatStartedIt)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    // Looks for the play head's orange in the pixel column of the fraction, 2 px above the
    // content's lower edge. The green range between 100 and 160 keeps white or yellow pixels from
    // passing.
    const auto playHeadOn = [&] (std::int64_t key, double fraction)
    {
        const auto picture = drawn (view);
        const auto content = clipContentArea (view.tileArea ((size_t) indexOf (view, key)));
        const auto c = picture.getPixelAt (xAtFraction (content, fraction), content.getBottom() - 2);
        return c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 160 && c.getBlue() < 60;
    };
    // The move comes first because the play button reacts on a hovered tile only; without it the
    // press would select the clip.
    const auto pressPlay = [&] (std::int64_t key)
    {
        const auto button = clipPlayButtonArea (view.tileArea ((size_t) indexOf (view, key)), true).getCentre();
        view.mouseMove (mouse (view, button, button));
        view.mouseDown (mouse (view, button, button));
        view.mouseUp (mouse (view, button, button));
    };

    // Played from the sample table: no tile shows it.
    view.setPlayback (7, 0.5);
    EXPECT_FALSE (playHeadOn (21, 0.5));
    EXPECT_FALSE (playHeadOn (23, 0.5));

    // Started by a tile while the player loads: the pending tile takes the head once the sample plays.
    view.onPlayClip = [&] (std::int64_t, std::int64_t) { view.setPlayback (0, std::nullopt); };
    pressPlay (21);
    EXPECT_FALSE (playHeadOn (21, 0.5));
    // The stop report during loading must not make the view forget the pressed tile; this later
    // report then gives it the play head.
    view.setPlayback (7, 0.5);
    EXPECT_TRUE (playHeadOn (21, 0.5));
    EXPECT_FALSE (playHeadOn (23, 0.5)) << "the other tile of the same sample";

    // Started at once by the handler: the head is on the pressed tile.
    view.onPlayClip = [&] (std::int64_t, std::int64_t) { view.setPlayback (0, std::nullopt), view.setPlayback (7, 0.25); };
    // Here the handler reports the stop and the new start while the press is still being handled,
    // so the link to the pressed tile has to survive a sample that already plays when the handler
    // returns.
    pressPlay (23);
    EXPECT_TRUE (playHeadOn (23, 0.25));
    EXPECT_FALSE (playHeadOn (21, 0.25));

    // A note clip's head comes from the clip player.
    view.setSecondaryPlayback (12, 0.75);
    // This player reports the key of a clip and not of a sample, so no remembered press is needed.
    // Key 0 without a position clears it.
    EXPECT_TRUE (playHeadOn (12, 0.75));
    view.setSecondaryPlayback (0, std::nullopt);
    EXPECT_FALSE (playHeadOn (12, 0.75));
}

TEST (ArrangementView, aTileDrawsTheNotesOfTheArrangementShownNow)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    // Counts the bright pixels in each half of clip 11's content. The threshold of 0.6 is meant
    // for the note's bar and leaves out the darker fill of the tile.
    const auto halves = [&]
    {
        const auto picture = drawn (view);
        const auto content = clipContentArea (view.tileArea ((size_t) indexOf (view, 11)));
        return std::pair {countLit (picture, content.withWidth (content.getWidth() / 2), 0.6f),
                          countLit (picture, content.withTrimmedLeft (content.getWidth() / 2), 0.6f)};
    };

    view.setArrangement (fourLanes());
    const auto [leftBefore, rightBefore] = halves();
    // The same clips with clip 11's note in its second half: nothing of the first strip is left.
    auto moved = fourLanes();
    // The box now starts at 0.5 instead of 0, so the note moves from the left half to the right.
    // Key, place and size of the clip stay the same, so a picture kept for this clip from the
    // first arrangement would show up here.
    moved.placements[0].notes.boxes = {{0.5, 0.4, 0.5, 0.1, 0.8f}};
    view.setArrangement (moved);
    const auto [leftAfter, rightAfter] = halves();
    EXPECT_GT (leftBefore, leftAfter);
    EXPECT_GT (rightAfter, rightBefore);
    view.setArrangement (fourLanes());
    // Going back has to give exactly the first counts, which also rules out leftovers of the
    // second arrangement.
    EXPECT_EQ (halves(), (std::pair {leftBefore, rightBefore}));
}

// A volume change is reported while it happens and committed once on release, so a listener can
// follow the sound live and store the value a single time.
TEST (ArrangementLanes, headerPressesToggleSetTheVolumeAndPrepareDrags)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    juce::StringArray log;
    view.onTrackMuteChanged = [&] (int lane, bool on) { log.add ("mute " + juce::String (lane) + (on ? " on" : " off")); };
    view.onTrackSoloChanged = [&] (int lane, bool on) { log.add ("solo " + juce::String (lane) + (on ? " on" : " off")); };
    view.onTrackVolumeChanged = [&] (int lane, float v) { log.add ("volume " + juce::String (lane) + " " + juce::String (v, 2)); };
    view.onTrackVolumeCommitted = [&] (int lane) { log.add ("commit " + juce::String (lane)); };
    view.onTrackDragPrepare = [&] (int lane) { log.add ("prepare " + juce::String (lane)); };
    view.onTrackDragOut = [&] (int lane) { log.add ("out " + juce::String (lane)); };

    // The folder lane has M and S but no handle, volume or instrument.
    EXPECT_TRUE (view.dragHandleArea (0).isEmpty());
    // An empty area also means that the place cannot be hit, which the last entry of the table
    // below tries with a press.
    EXPECT_TRUE (view.volumeArea (0).isEmpty());
    EXPECT_TRUE (view.instrumentArea (0).isEmpty());
    EXPECT_FALSE (view.instrumentArea (1).isEmpty());
    EXPECT_TRUE (view.instrumentArea (2).isEmpty()) << "an audio lane shows its render status there";
    EXPECT_FALSE (view.renderStatusArea (2).isEmpty());
    EXPECT_EQ (view.volumeArea (1).getX(), view.headerArea().getX() + 20) << "indented one level";

    // The rows run in order on one view, and their effects stay: lane 1 is muted and freed again,
    // while the solo on lane 2 remains for the checks after the loop.
    const struct
    {
        const char* what;
        juce::Point<int> at;
        const char* logged;
    } presses[] = {
        {"M", view.muteArea (1).getCentre(), "mute 1 on"},
        {"M again", view.muteArea (1).getCentre(), "mute 1 off"},
        {"S", view.soloArea (2).getCentre(), "solo 2 on"},
        {"volume at the slider's left end", view.volumeArea (3).getTopLeft() + juce::Point<int> (0, 5), "volume 3 0.00,commit 3"},
        {"the handle of a lane without complete notes", view.dragHandleArea (3).getCentre(), ""},
        {"the handle of a lane with notes", view.dragHandleArea (1).getCentre(), "prepare 1"},
        {"where a folder lane's slider would be", view.volumeArea (1).getCentre().withY (view.laneArea (0).getY() + 30), ""},
    };
    for (const auto& p : presses)
    {
        log.clear();
        click (view, p.at);
        EXPECT_EQ (log.joinIntoString (","), p.logged) << p.what;
    }
    EXPECT_TRUE (view.isLaneSoloed (2));
    // Lane 1 is silenced by the solo on lane 2, not by its own button, which was switched off
    // again.
    EXPECT_TRUE (view.isLaneSilenced (1));

    // A volume drag runs past the ends and commits once; a double-click resets to 1.
    log.clear();
    const auto slider = view.volumeArea (2);
    // The press in the middle sets 0.50 at once. Moving 100 px to either side passes the ends of
    // the slider, so the values stop at 0 and 1.
    const auto from = slider.getCentre();
    view.mouseDown (mouse (view, from, from));
    view.mouseDrag (mouse (view, from - juce::Point<int> (100, 0), from, true));
    view.mouseDrag (mouse (view, from + juce::Point<int> (100, 0), from, true));
    view.mouseUp (mouse (view, from + juce::Point<int> (100, 0), from, true));
    EXPECT_EQ (log.joinIntoString (","), "volume 2 0.50,volume 2 0.00,volume 2 1.00,commit 2");
    log.clear();
    // The log stays empty here: setting the state from outside is not reported as a change by the
    // user. The 0.3 makes sure that the reset to 1 has something to change.
    view.setLaneState (2, false, true, 0.3f);
    view.mouseDoubleClick (mouse (view, from, from));
    EXPECT_EQ (log.joinIntoString (","), "volume 2 1.00,commit 2");
    EXPECT_FLOAT_EQ (view.laneVolume (2), 1.0f);

    // The handle's drag leaves once per press, after 6 px.
    log.clear();
    const auto handle = view.dragHandleArea (1).getCentre();
    view.mouseDown (mouse (view, handle, handle));
    // The press prepares the export, 3 px does nothing, 6 px starts the drag and 12 px must not
    // start it again.
    for (const int dx : {3, 6, 12})
        view.mouseDrag (mouse (view, handle + juce::Point<int> (dx, 0), handle, true));
    view.mouseUp (mouse (view, handle + juce::Point<int> (12, 0), handle, true));
    EXPECT_EQ (log.joinIntoString (","), "prepare 1,out 1");
}

TEST (ArrangementLanes, instrumentChoicesTheAutoButtonAndMeters)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    int allAuto = 0;
    view.onAllTracksAuto = [&] { ++allAuto; };
    EXPECT_TRUE (view.autoButton().isVisible()) << "there are note lanes";
    EXPECT_FALSE (view.autoButton().isActive());
    // Programs count from 0 and are shown from 1, so 40 reads "041 - Violin". One lane that is not
    // on Auto is enough to make the button active.
    view.setLaneInstrument (1, InstrumentPicker::Kind::Program, 40);
    EXPECT_EQ (view.laneLabel (1), "041 - Violin");
    EXPECT_TRUE (view.autoButton().isActive());
    // The guess is given while lane 1 has a chosen program, so the label keeps the choice. Lane 3
    // is still on Auto and shows its guess.
    view.setLaneTexts (1, "Guess", "tip");
    EXPECT_EQ (view.laneLabel (1), "041 - Violin") << "texts only for Auto lanes";
    view.setLaneTexts (3, "Piano (guessed)", "from the name");
    EXPECT_EQ (view.laneLabel (3), "Piano (guessed)");
    // There is no lane 9; the call has to be ignored and must not disturb the reset that follows.
    view.setLaneInstrument (9, InstrumentPicker::Kind::Drums, 0);
    view.autoButton().onClick();
    EXPECT_EQ (allAuto, 1);
    // Plain "Auto", so the guess that was offered while the lane had its own program does not turn
    // up afterwards.
    EXPECT_EQ (view.laneLabel (1), "Auto");
    EXPECT_FALSE (view.autoButton().isActive());
    view.setLaneInstrument (1, InstrumentPicker::Kind::Drums, 0);
    view.setArrangement (fourLanes());
    EXPECT_EQ (view.laneChoice (1).first, InstrumentPicker::Kind::Auto) << "a new arrangement resets the choices";

    // Without note lanes there is no auto button.
    auto audioOnly = fourLanes();
    // Turns the note lanes into audio lanes and leaves the folder a folder, so just the lack of
    // note lanes can hide the button.
    for (auto& lane : audioOnly.lanes)
        lane.kind = lane.kind == 0 ? 1 : lane.kind;
    view.setArrangement (audioOnly);
    EXPECT_FALSE (view.autoButton().isVisible());

    // Meters: a full level fills the slider up to the knob; levels of another length draw none.
    view.setArrangement (fourLanes());
    view.setLaneState (3, false, false, 0.5f);
    const auto meter = view.volumeArea (3);
    // Draws afresh for each question and reads a pixel dx to the right of the slider's left end,
    // 31 px below the top of the lane.
    const auto litAt = [&] (int dx)
    {
        const auto c = drawn (view).getPixelAt (meter.getX() + dx, view.laneArea (3).getY() + 31);
        return c.getRed() > 0x80;
    };
    // One level per lane in each list. The slider is 70 px long, so a full level at volume 0.5
    // fills 35 px: 30 is lit and 40 is not.
    view.setLaneMeters ({0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE (litAt (30)) << "the bar's bright end, scaled by the volume";
    EXPECT_FALSE (litAt (40)) << "at volume 0.5 a full level fills 35 px";
    // Two levels do not match four lanes. They draw nothing, and the earlier levels do not stay on
    // screen either.
    view.setLaneMeters ({1.0f, 1.0f}, {});
    EXPECT_FALSE (litAt (30));
}

TEST (ArrangementLanes, theInstrumentLabelsSpeakTheInterfaceLanguage)
{
    // Kept alive to the end of the test and created before the view, so that the view's first
    // labels and those after the button are both made in German.
    const test::GermanInterface german;
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    EXPECT_EQ (view.laneLabel (1), "Automatisch") << "a lane that no one chose for";
    // A choice has to come first; the label would otherwise already read "Automatisch" and the
    // button's own path would go unchecked.
    view.setLaneInstrument (1, InstrumentPicker::Kind::Drums, 0);
    view.autoButton().onClick();
    EXPECT_EQ (view.laneLabel (1), "Automatisch") << "back to Auto by the button";
}

TEST (ArrangementView, layoutMakesRoomForSectionsSkippedClipsAndTheDetails)
{
    // The list has one line of 18 px more than it has clips, so two need three lines. It stops
    // growing at seven lines, and an empty list takes no room at all.
    EXPECT_EQ (ArrangementView::skippedListHeight (0), 0);
    EXPECT_EQ (ArrangementView::skippedListHeight (2), 3 * 18);
    EXPECT_EQ (ArrangementView::skippedListHeight (9), 7 * 18);

    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    auto data = fourLanes();
    view.setArrangement (data);
    EXPECT_TRUE (view.sectionsArea().isEmpty());
    // Of the 400 px, the ruler takes 30 at the top and the details 42 at the bottom, with another
    // 24 between timeline and details. That leaves 304.
    EXPECT_EQ (view.timelineArea(), juce::Rectangle<int> (180, 30, 640, 400 - 30 - 24 - 42));
    EXPECT_EQ (view.rulerArea(), juce::Rectangle<int> (180, 0, 640, 30));

    data.sections = {{0, 4 * bar, "Intro", 0xffa85c00}, {4 * bar, 16 * bar, "Verse", 0xff4caf50}};
    data.unplaced = {{"Keys", "Lost", "no length"}, {"Keys", "Gone", "no start"}};
    view.setArrangement (data);
    // The strip of 16 px goes between ruler and timeline, so the timeline starts at 46 and loses
    // that height.
    EXPECT_EQ (view.sectionsArea(), juce::Rectangle<int> (180, 30, 640, 16));
    EXPECT_EQ (view.skippedArea().getHeight(), 3 * 18);
    EXPECT_EQ (view.timelineArea().getY(), 46);
    EXPECT_EQ (view.timelineArea().getBottom(), 400 - 42 - 3 * 18 - 24);
    // Clip 11 is in the second lane: 46 px down to the timeline, 46 for the folder lane above it
    // and 4 px of inset within the lane.
    EXPECT_EQ (view.tileArea (0).getY(), 46 + 46 + 4);

    // A click in the sections strip plays from there; the section's name is drawn.
    std::vector<std::int64_t> played;
    view.onPlayFrom = [&] (std::int64_t ticks) { played.push_back (ticks); };
    // The start of bar 5 falls on a whole pixel, 15360 / 96 = 160 from the left, so the tick that
    // comes back can be compared exactly.
    click (view, {view.xOfTicks (4 * bar), view.sectionsArea().getCentreY()});
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0], 4 * bar);
    EXPECT_GT (countLit (drawn (view), {view.xOfTicks (4 * bar) + 5, 30, 40, 16}), 10) << "Verse";

    // A found clip pulses and the pulse ends by itself.
    view.flashClips ({21, 21, 31});
    // Key 21 was passed twice and is kept once, in the order given.
    EXPECT_EQ (view.clipFlash().keys(), (std::vector<std::int64_t>{21, 31}));
    view.setArrangement (data);
    EXPECT_TRUE (view.clipFlash().keys().empty()) << "a new arrangement stops it";
}

TEST (ArrangementLanes, theHeaderStripAndTheRenderStatusShowTheirTexts)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    // Counts pixels of one of two status colours in a fresh picture. Both need a strong red; green
    // tells them apart, as orange stays below 150 and yellow goes above 140.
    const auto lit = [&] (juce::Rectangle<int> area, bool orange)
    {
        const auto picture = drawn (view);
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                n += orange ? (c.getRed() > 150 && c.getBlue() < 90 && c.getGreen() < 150)
                            : (c.getRed() > 150 && c.getGreen() > 140 && c.getBlue() < 110);
            }
        return n;
    };

    // The play button's place takes what the label and the auto button leave.
    const auto wide = view.playButtonArea();
    // The header's 180 px less 6 px on both sides, 22 for the auto button and 5 for the gap, which
    // leaves 141.
    EXPECT_EQ (wide, juce::Rectangle<int> (6, 4, 180 - 12 - 22 - 5, 22));
    view.setSourceTexts ("0:12", "3:40");
    // The texts and the play button share one row, so longer texts show up as a narrower button;
    // that is how this test sees what is displayed.
    EXPECT_LT (view.playButtonArea().getWidth(), wide.getWidth() - 40) << "position / length";
    // Too little room for both texts: the position alone.
    view.setBounds (0, 0, 120 + 650, 400);
    // A length that does not fit is left out whole and not cut. The button is therefore as wide as
    // with no length at all, which the next two calls compare.
    view.setSourceTexts ("0:12", "a length too long to show beside it");
    const int positionOnly = view.playButtonArea().getWidth();
    view.setSourceTexts ("0:12", "");
    EXPECT_EQ (view.playButtonArea().getWidth(), positionOnly);
    view.setBounds (0, 0, 180 + 650, 400);

    // An audio lane's render: busy in orange, a failure in yellow, cleared by an empty state.
    const auto status = view.renderStatusArea (2);
    // The arguments after the lane are progress, busy, ready and a text. A text that comes with
    // neither busy nor ready is shown as a failure, and no text clears the status.
    view.setTrackRenderState (2, 0.4, true, false, {});
    EXPECT_GT (lit (status, true), 20) << "Rendering 40 %";
    view.setTrackRenderState (2, 0.0, false, false, "The audio track could not be rendered");
    EXPECT_GT (lit (status, false), 20);
    view.setTrackRenderState (2, 0.0, false, false, {});
    EXPECT_EQ (lit (status, false) + lit (status, true), 0);
    // Lane 7 does not exist, and a late report for it must pass without effect.
    view.setTrackRenderState (7, 0.4, true, false, {});
}

TEST (ArrangementView, aWaveArrivesForItsSampleAndScrollingBringsAClipIntoView)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    auto data = fourLanes();
    // Indices 2 and 4 are the clips of sample 7, now without a waveform, as when the pictures are
    // still being made.
    data.placements[2].wavePicture.reset();
    data.placements[4].wavePicture.reset();
    view.setArrangement (data);
    const auto content = clipContentArea (view.tileArea (2));
    const auto brightAt = [&] (juce::Point<int> p) { return drawn (view).getPixelAt (p.x, p.y).getBrightness(); };
    const float before = brightAt (content.getCentre());
    std::vector<WaveColumn> columns (64, WaveColumn{-0.8f, 0.8f, 0.3f, 0.4f, 0.3f});
    // The waveform comes by sample and not by clip, so one call has to reach both tiles.
    view.setSampleWave (7, makeWavePicture (columns, 4.0));
    EXPECT_GT (brightAt (content.getCentre()), before + 0.2f) << "the waveform of sample 7";
    EXPECT_GT (brightAt (clipContentArea (view.tileArea (4)).getCentre()), before + 0.2f) << "its other clip too";

    // Zoomed in, a clip beyond the right edge is scrolled to the timeline's left; one in view stays.
    view.setZoom (8.0);
    // At zoom 8 a bar is 320 px wide, so clip 23 starts 2560 px in, far beyond the 640 px shown.
    // Clip 11 starts at 0 and is already in view, so asking for it must not move anything.
    const auto scroll = view.scroll();
    view.scrollToClip (11);
    EXPECT_EQ (view.scroll(), scroll);
    view.scrollToClip (23);
    EXPECT_EQ (view.tileArea (4).getX(), view.timelineArea().getX());
    view.scrollToClip (999);
    EXPECT_EQ (view.tileArea (4).getX(), view.timelineArea().getX()) << "an unknown key changes nothing";
    // Goes back to the whole arrangement from a state that was both zoomed and scrolled.
    view.fitAll();
    EXPECT_EQ (view.scroll().x, 0);
    EXPECT_DOUBLE_EQ (view.zoom(), 1.0);
}
TEST (ArrangementView, tooltipsSayWhatEachPlaceDoes)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    auto data = fourLanes();
    data.placements[0].playText = "Play clip";
    // Muted in the project file, in contrast to a mute set in this view. It gives the button
    // another tooltip than the one on lane 2.
    data.lanes[1].muted = true;
    data.sections = {{0, 16 * bar, "Intro", 0xffa85c00}};
    view.setArrangement (data);
    // Has to come before the table, since the table asks for the place of the badge that this flag
    // brings up on lane 3.
    view.setLaneFlag (3, true);
    view.setTrackRenderState (2, 1.0, false, true, "Ready");
    // One place for each kind of tooltip. The ready render gives two lines, first the state of the
    // file and then what the drag does; empty timeline gives none.
    const struct
    {
        const char* what;
        juce::Point<int> at;
        juce::String tip;
    } cases[] = {
        {"ruler", view.rulerArea().getCentre(), "Click to play from here. Drag sideways to scroll, up or down to zoom"},
        {"sections", view.sectionsArea().getCentre(), "Click to play from here"},
        {"a tile", view.tileArea (0).getCentre(), "Play clip"},
        {"M of a lane muted in the project", view.muteArea (1).getCentre(), "This track is muted in the DAW"},
        {"M", view.muteArea (2).getCentre(), "Mute this track"},
        {"S", view.soloArea (2).getCentre(), "Solo this track"},
        {"a lane without complete notes", view.dragHandleArea (3).getCentre(), "This track has no notes to export"},
        {"an audio lane's ready render", view.dragHandleArea (2).getCentre(), "Ready to drag\nDrag the whole track as a WAV file"},
        {"a note lane", view.dragHandleArea (1).getCentre(), "Drag the whole track as a MIDI file"},
        {"the shared badge", view.sharedBadgeArea (3).getCentre(),
         "This track shares a MIDI channel with another track. Their volume controls act together"},
        {"volume", view.volumeArea (2).getCentre(), "Track volume. Double-click to reset"},
        {"render status", view.renderStatusArea (2).getCentre(), "Ready"},
        {"the instrument field", view.instrumentArea (1).getCentre(), "Auto"},
        {"empty timeline", {view.timelineArea().getRight() - 3, view.laneArea (0).getCentreY()}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (view.tooltipAt (c.at), c.tip) << c.what;
    // The tooltip of the instrument field follows the choice, so it changes from "Auto" without a
    // new arrangement.
    view.setLaneInstrument (1, InstrumentPicker::Kind::Drums, 0);
    EXPECT_EQ (view.tooltipAt (view.instrumentArea (1).getCentre()), "Drums");
}
TEST (ArrangementView, theWheelZoomsWithCtrlScrollsSidewaysWithShiftAndHoldsTheFollowing)
{
    const auto wheelEvent = [] (ArrangementView& view, juce::Point<int> at, juce::ModifierKeys::Flags mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), juce::ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &view, &view, {}, at.toFloat(), {}, 0,
                                 false);
    };
    // An inertial event is the run-out after the fingers have left a trackpad. The remaining
    // fields start at zero.
    const auto details = [] (float dx, float dy, bool inertial)
    {
        juce::MouseWheelDetails w{};
        w.deltaX = dx;
        w.deltaY = dy;
        w.isInertial = inertial;
        return w;
    };
    // The zoom factor is 2^(4 * 0.25) = 2, which takes the starting zoom from 2 to 4. The run-out
    // is ignored with ctrl so that the zoom does not drift on. Half a notch scrolls 69 px on
    // either axis.
    const struct
    {
        const char* what;
        juce::ModifierKeys::Flags mods;
        float dx, dy;
        bool inertial;
        double zoom;
        int dxScroll, dyScroll;
        bool holds;
    } cases[] = {
        {"ctrl zooms in by 2^(4 dy)", juce::ModifierKeys::ctrlModifier, 0.0f, 0.25f, false, 4.0, 0, 0, false},
        {"an inertial ctrl wheel does nothing", juce::ModifierKeys::ctrlModifier, 0.0f, 0.25f, true, 2.0, 0, 0, false},
        {"shift with only a vertical delta scrolls sideways", juce::ModifierKeys::shiftModifier, 0.0f, -0.5f, false, 2.0, 69, 0, true},
        {"plain wheel scrolls down", juce::ModifierKeys::noModifiers, 0.0f, -0.5f, false, 2.0, 0, 69, true},
    };
    for (const auto& c : cases)
    {
        ArrangementView view;
        // With 200 px the timeline keeps 200 - 30 - 24 - 42 = 104 px, too little for four lanes,
        // so the plain wheel has somewhere to scroll. Zoom 2 does the same for the sideways case.
        view.setBounds (0, 0, 180 + 650, 200);
        view.setArrangement (fourLanes());
        view.setZoom (2.0);
        int scrolled = 0;
        view.onUserScroll = [&] { ++scrolled; };
        const auto before = view.scroll();
        view.mouseWheelMove (wheelEvent (view, view.timelineArea().getCentre(), c.mods), details (c.dx, c.dy, c.inertial));
        EXPECT_DOUBLE_EQ (view.zoom(), c.zoom) << c.what;
        // Zooming moves the scroll position too, so the distance is compared just where the zoom
        // has stayed the same.
        if (c.zoom == 2.0)
        {
            EXPECT_EQ (view.scroll().x - before.x, c.dxScroll) << c.what;
            EXPECT_EQ (view.scroll().y - before.y, c.dyScroll) << c.what;
        }
        // Scrolling by hand stops the view from following the play head and is reported once.
        // Zooming does neither.
        EXPECT_EQ (view.isFollowHeld(), c.holds) << c.what;
        EXPECT_EQ (scrolled, c.holds ? 1 : 0) << c.what;
    }
}

TEST (ArrangementView, occurrencesOfThePatternGetAThinAccentOutlineUntilAnotherProjectIsShown)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 400);
    view.setArrangement (fourLanes());
    view.setHighlightedClip (11);
    // Clip 31 lies on a muted lane: its tile is faded, its outline is not.
    view.setLaneState (3, true, false, 1.0f);
    view.setVisibleClipKeys ({11, 22, 31});
    // Compared for equality and not with a tolerance, so an outline drawn with the faded opacity
    // of its muted tile would fail for clip 31.
    const auto accent = juce::Colour (palette::accent);
    struct Case
    {
        std::int64_t clip;
        bool edge, secondPixel, strip;
    };
    // Reads four pixels of a tile: its first and last column, the one next to the first, and a
    // point in the name strip. The second column tells an outline of one pixel from the
    // highlight's border of two.
    const auto check = [&] (const juce::Image& picture, const std::vector<Case>& cases, const char* when)
    {
        for (const auto& c : cases)
        {
            const auto t = view.tileArea ((size_t) indexOf (view, c.clip));
            const int y = clipContentArea (t).getCentreY();
            EXPECT_EQ (picture.getPixelAt (t.getX(), y) == accent, c.edge) << when << ", left edge of " << c.clip;
            EXPECT_EQ (picture.getPixelAt (t.getRight() - 1, y) == accent, c.edge) << when << ", right edge of " << c.clip;
            EXPECT_EQ (picture.getPixelAt (t.getX() + 1, y) == accent, c.secondPixel) << when << ", inside " << c.clip;
            EXPECT_EQ (picture.getPixelAt (t.getX() + 30, t.getY() + 7) == accent, c.strip)
                << when << ", name strip of " << c.clip;
        }
    };
    // The highlighted clip keeps its two-pixel border and its accent name strip; an occurrence
    // has one pixel at its edge only; a clip of another pattern has neither.
    check (snapshotSaved (view, "arrangement-occurrences"),
           {{11, true, true, true}, {22, true, false, false}, {31, true, false, false}, {12, false, false, false}},
           "outlined");

    // An empty set removes the outlines again, without a new arrangement.
    view.setVisibleClipKeys ({});
    check (drawn (view), {{22, false, false, false}}, "emptied");
    view.setVisibleClipKeys ({22});
    // The same clips are shown again, so key 22 still exists. The outline has to go all the same,
    // because the set belongs to the arrangement that was shown before.
    view.setArrangement (fourLanes());
    EXPECT_TRUE (view.visibleClipKeys().empty());
    check (drawn (view), {{22, false, false, false}}, "another project shown");
}

} // namespace sarnik
