// The play controls of the project view drawn into pictures and driven by
// hand: the arrangement's play button and play head, the one-time preview
// notice and the master strip.

#include "Support/Pixels.h"
#include "UI/Views/ProjectDetail/ArrangementPreviewControls.h"
#include "UI/Views/ProjectDetail/MasterStrip.h"
#include "UI/Views/ProjectDetail/PreviewNotice.h"

#include <gtest/gtest.h>

namespace juce
{
// Declared by hand to reach a function inside the JUCE library, so the signature must match JUCE's
// own or the test does not link.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
using pixels::countNear;
using pixels::near;

namespace
{
/** Runs the calls posted to the message thread (clicks, deletions when a modal state ends). */
void runPostedCalls()
{
    // The loop condition does the work. Passing true makes the call return false at once on an
    // empty queue, which ends the loop; the limit of 100 keeps a test from hanging if a message
    // keeps posting another.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The scale of 1.0 makes one picture pixel equal one component pixel, so the tests can use
// component coordinates to pick pixels.
juce::Image drawn (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The point is in the component's own coordinates and serves as both current and press position,
// with one click and no drag. Tests hand the event straight to mouseDown, so JUCE's hit testing
// and modal checks are not involved.
juce::MouseEvent pressAt (juce::Component& c, juce::Point<int> at)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0, 0, 0, 0, &c,
                             &c, juce::Time(), at.toFloat(), juce::Time(), 1, false);
}

/** Sixteen bars in one lane over 640 px of timeline. */
ProjectArrangement sixteenBars()
{
    ProjectArrangement a;
    a.hasEnd = true;
    // This is 61440 ticks: 960 per beat, four beats to a bar, sixteen bars. It has to use the same
    // factors as the bar constant below.
    a.endTick = 960 * 4 * 16;
    ArrangementLane lane;
    lane.name = "Keys";
    a.lanes = {lane};
    return a;
}

// 3840 ticks. The 64-bit type carries through expressions such as 5 * bar into the play position
// calls.
constexpr std::int64_t bar = 960 * 4;
} // namespace

TEST (ArrangementPlayButton, TooltipEnablingAndCaptionFollowTheState)
{
    ArrangementPlayButton button;
    EXPECT_EQ (button.getName(), "Play arrangement");
    EXPECT_EQ (button.getTooltip(), "Play arrangement");
    const struct
    {
        int state;
        juce::String status, tooltip;
        bool enabled;
    } cases[] = {
        {1, {}, "Preparing the arrangement", false},
        {2, {}, "Stop arrangement", true},
        {2, "3 clips silent\nTempo unknown. Playing at 120 BPM", "Stop arrangement\n3 clips silent\nTempo unknown. Playing at 120 BPM", true},
        {0, "Arrangement cannot play\nNothing to play in this arrangement",
         "Play arrangement\nArrangement cannot play\nNothing to play in this arrangement", true},
    };
    // One button goes through all rows in order. The third row repeats state 2 and changes only
    // the status, so the tooltip has to pick up a new status without a change of state. The last
    // row stays enabled although its status says that nothing can play.
    for (const auto& c : cases)
    {
        button.setStatus (c.status);
        button.setState (c.state);
        EXPECT_EQ (button.getTooltip(), c.tooltip) << c.state;
        EXPECT_EQ (button.isEnabled(), c.enabled) << c.state;
    }
}

// Colours tell the parts apart: the fill is sampled near the left edge, away from the centred
// content, and the content is found by counting pixels in its own colour.
TEST (ArrangementPlayButton, PaintsStopInAccentAndOnlyTheIconWhenNarrow)
{
    ArrangementPlayButton button;
    button.setBounds (0, 0, 120, 20);
    auto picture = drawn (button);
    EXPECT_TRUE (near (picture.getPixelAt (4, 10), 0xff121417));
    // Icon and "Play" together are centred: the icon sits left of the middle.
    const int iconLeft = [&]
    {
        // Walks the columns from the left and tests an 8 px high strip in each, so the first hit
        // is the icon's left edge. If nothing is found, the -1 fails the lower limit below.
        for (int x = 0; x < 120; ++x)
            if (countNear (picture, 0xffe6e8ea, {x, 6, 1, 8}) > 0)
                return x;
        return -1;
    }();
    // The middle of the 120 px button is 60. An icon drawn at the left border would fail the lower
    // limit, and one centred without its caption's width could come too close to the upper one.
    EXPECT_GT (iconLeft, 30);
    EXPECT_LT (iconLeft, 60);

    button.setState (2);
    picture = drawn (button);
    EXPECT_TRUE (near (picture.getPixelAt (4, 10), 0xffff8c00));
    EXPECT_GT (countNear (picture, 0xff1c1206, {0, 0, 120, 20}), 40) << "the stop square and its caption";

    // Narrower than the caption and 28 px: the square alone, centred.
    button.setBounds (0, 0, 30, 20);
    picture = drawn (button);
    // The two limits fit a square with a side of 8 or 9 px, 64 or 81 pixels. A side of 7 gives 49
    // and one of 10 gives 100, both outside, and caption pixels would push the count up.
    const auto square = countNear (picture, 0xff1c1206, {0, 0, 30, 20});
    EXPECT_GT (square, 50);
    EXPECT_LT (square, 100);
    EXPECT_GT (countNear (picture, 0xff1c1206, {11, 6, 9, 9}), 50) << "centred";
}

TEST (ArrangementPreviewControls, ThePlayHeadPagesTheTimelineUnlessTheUserScrolledAMomentAgo)
{
    // The view is declared before the controls that refer to it, so it is destroyed after them.
    // Keep this order.
    ArrangementView view;
    view.setBounds (0, 0, 1000, 300);
    view.setArrangement (sixteenBars());
    view.setZoom (4.0); // four bars in view
    ArrangementPreviewControls controls (view);
    int clicked = 0;
    controls.onPlayClicked = [&] { ++clicked; };
    // Calls the handler directly, so no message has to be dispatched. The callback was set after
    // construction, which means the button must look it up at the time of the click.
    controls.playButton().onClick();
    EXPECT_EQ (clicked, 1);
    EXPECT_EQ (controls.playButton().getParentComponent(), &view) << "in the view's header strip";

    const auto timeline = view.timelineArea();
    const double ppt = view.pixelsPerTick();
    // With zero pixels per tick every expected x below would be 0 and the scroll checks would
    // prove nothing.
    ASSERT_GT (ppt, 0.0);
    // Rounds to the nearest pixel, as the view must do too, because the results are compared
    // exactly.
    const auto at = [&] (std::int64_t ticks) { return (int) std::llround ((double) ticks * ppt); };
    EXPECT_FALSE (controls.headX().has_value()) << "inactive until a position comes";
    // Bar 2 lies inside the four visible bars, so the view stays put and only the head moves.
    controls.setPlayPosition (2 * bar, true);
    EXPECT_EQ (view.scroll().x, 0);
    EXPECT_EQ (controls.headX(), timeline.getX() + at (2 * bar));

    // Leaving the view pages it: the head stands at the left edge.
    controls.setPlayPosition (5 * bar, true);
    EXPECT_EQ (view.scroll().x, at (5 * bar));
    EXPECT_EQ (controls.headX(), timeline.getX());

    // A user scroll holds the view where the user put it; the head is off screen, not drawn.
    view.scrollTo (0, 0);
    // Stands in for the user's hand, since scrollTo was called by code. Without the hold, bar 6
    // would lie beyond the four visible bars and page the view as bar 5 did.
    controls.holdFollow();
    controls.setPlayPosition (6 * bar, true);
    EXPECT_EQ (view.scroll().x, 0);
    EXPECT_FALSE (controls.headX().has_value());

    // Tick 0 is in view at scroll 0, so the missing head comes from the false flag and not from
    // being off screen.
    controls.setPlayPosition (0, false);
    EXPECT_FALSE (controls.headX().has_value());
    EXPECT_FALSE (controls.position().active());
}

TEST (ArrangementPreviewControls, DrawsTrailAndPointerOnlyWhilePlaying)
{
    ArrangementView view;
    view.setBounds (0, 0, 1000, 300);
    view.setArrangement (sixteenBars());
    ArrangementPreviewControls controls (view);
    controls.setPlayPosition (8 * bar, true);
    // Stops the test before the empty optional would be dereferenced on the next line.
    ASSERT_TRUE (controls.headX().has_value());
    const int x = *controls.headX();
    const auto ruler = view.rulerArea();
    const int laneY = view.timelineArea().getY() + 20;

    const struct
    {
        int state;
        bool trail;
    } cases[] = {{2, true}, {0, false}, {1, false}};
    for (const auto& c : cases)
    {
        // Only the button's state changes between rows. The position stays active at bar 8, which
        // is why the line is expected in every state.
        controls.playButton().setState (c.state);
        const auto picture = drawn (view);
        EXPECT_TRUE (near (picture.getPixelAt (x, laneY), 0xffff8c00)) << "the line, state " << c.state;
        EXPECT_TRUE (near (picture.getPixelAt (x, ruler.getY() + 4), 0xffff8c00)) << "through the ruler, state " << c.state;
        // One pixel left of the head is beside the line, so the accent colour there can only come
        // from the wider pointer.
        EXPECT_EQ (near (picture.getPixelAt (x - 1, ruler.getBottom() - 5), 0xffff8c00), c.trail) << "the pointer, state " << c.state;
        const auto trail = picture.getPixelAt (x - 4, laneY);
        const auto plain = picture.getPixelAt (x - 60, laneY);
        // Compares two points of the same lane, 4 px and 60 px behind the head. The orange trail
        // raises the red channel near the head; the margin of 20 ignores small differences in the
        // background.
        EXPECT_EQ (trail.getRed() > plain.getRed() + 20, c.trail) << "the trail, state " << c.state;
    }
}

TEST (PreviewNotice, EveryWayOfClosingCallsBackOnceAndAPressInsideTheCardKeepsItOpen)
{
    // Each entry closes the overlay in its own way. The press at (5, 5) is outside the card, which
    // spans x 310 to 790 in the 1100 px window, and triggerClick only posts its click, so it takes
    // effect once the queue runs.
    const std::function<void (PreviewNoticeOverlay&)> closings[] = {
        [] (PreviewNoticeOverlay& o) { o.gotItButton().triggerClick(); },
        [] (PreviewNoticeOverlay& o) { o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [] (PreviewNoticeOverlay& o) { o.mouseDown (pressAt (o, {5, 5})); },
        [] (PreviewNoticeOverlay& o) { o.inputAttemptWhenModal(); },
    };
    int index = 0;
    for (const auto& close : closings)
    {
        juce::Component window;
        window.setBounds (0, 0, 1100, 700);
        int calls = 0;
        ASSERT_TRUE (showPreviewNotice (&window, [&] { ++calls; }));
        ASSERT_EQ (window.getNumChildComponents(), 1);
        auto* overlay = dynamic_cast<PreviewNoticeOverlay*> (window.getChildComponent (0));
        ASSERT_NE (overlay, nullptr);
        // A SafePointer turns null when its component is deleted, so the end of the overlay can be
        // checked without touching a dangling pointer.
        juce::Component::SafePointer<juce::Component> safe (overlay);
        EXPECT_EQ (overlay->getBounds(), window.getLocalBounds());

        const auto card = overlay->cardBounds();
        EXPECT_EQ (card.getWidth(), 480);
        EXPECT_EQ (card.getCentreX(), 550);
        EXPECT_TRUE (card.contains (overlay->gotItButton().getBounds())) << "the button below the last bullet";
        overlay->mouseDown (pressAt (*overlay, card.getCentre()));
        overlay->keyPressed (juce::KeyPress ('a'));
        EXPECT_EQ (calls, 0);

        // The second close reaches an overlay that is already closing, so its deletion has to wait
        // for the message queue, and the callback must still run just once.
        close (*overlay);
        close (*overlay);
        runPostedCalls();
        EXPECT_EQ (calls, 1) << "closing " << index;
        EXPECT_EQ (safe.getComponent(), nullptr) << "the overlay is gone, closing " << index;
        ++index;
    }

    bool called = false;
    // Without a parent nothing is shown, and the caller learns it from the return value alone
    // because the callback stays silent.
    EXPECT_FALSE (showPreviewNotice (nullptr, [&] { called = true; }));
    EXPECT_FALSE (called);
}

TEST (MasterStrip, ButtonsAndTextsFollowTheState)
{
    MasterStrip strip;
    strip.setBounds (0, 0, 400, 32);
    // The button's name keeps a full wording even where its text is empty, so it can still be
    // identified when a master or preview is there.
    const struct
    {
        MasterState state;
        bool play, choose;
        juce::String chooseText, chooseName;
    } cases[] = {
        {MasterState::noLookup, false, false, "No master - choose...", "No master - choose..."},
        {MasterState::notLookedUp, false, false, "No master - choose...", "No master - choose..."},
        {MasterState::found, true, true, "", "Choose master file..."},
        {MasterState::arrangementPreview, true, true, "", "Choose master..."},
        {MasterState::noneFound, false, true, "No master - choose...", "No master - choose..."},
        {MasterState::folderNotReadable, false, true, "Folder not readable - choose...", "Folder not readable - choose..."},
    };
    for (const auto& c : cases)
    {
        MasterInfo info;
        info.state = c.state;
        // The name is the same in every row, so the differences in the buttons come from the state
        // alone. No peaks are set either, so a playable state counts as having a playable waveform
        // without them.
        info.name = "mix.wav";
        strip.setMaster (info);
        EXPECT_EQ (strip.playButton().isVisible(), c.play) << (int) c.state;
        EXPECT_EQ (strip.chooseButton().isVisible(), c.choose) << (int) c.state;
        EXPECT_EQ (strip.chooseButton().getButtonText(), c.chooseText) << (int) c.state;
        EXPECT_EQ (strip.chooseButton().getName(), c.chooseName) << (int) c.state;
        EXPECT_EQ (strip.hasPlayableWaveform(), c.play) << (int) c.state;
        if (!c.play && c.choose)
        {
            EXPECT_EQ (strip.chooseButton().getX(), 0) << "alone at the left";
        }
    }

    // A found master without peaks shows its note, also as the second tooltip line.
    MasterInfo found;
    found.state = MasterState::found;
    found.name = "Master: mix.wav";
    found.note = "No waveform yet";
    strip.setMaster (found);
    EXPECT_EQ (strip.getTooltip(), "Master: mix.wav\nNo waveform yet");
    strip.setPlayState (false, true, std::nullopt, {});
    EXPECT_EQ (strip.playButton().getTitle(), "Stop master") << "while it loads";
    // The message takes the place of the note in the second tooltip line instead of adding a
    // third.
    strip.setPlayState (false, false, std::nullopt, "No audio output device is available");
    EXPECT_EQ (strip.playButton().getTitle(), "Play master");
    EXPECT_EQ (strip.getTooltip(), "Master: mix.wav\nNo audio output device is available");

    MasterInfo preview;
    preview.state = MasterState::arrangementPreview;
    strip.setMaster (preview);
    strip.setPlayState (true, false, 0.5, {});
    EXPECT_EQ (strip.playButton().getTitle(), "Stop preview");
    EXPECT_TRUE (strip.waveArea().isEmpty()) << "no picture: no wave area";
}

TEST (MasterStrip, APressInTheWaveformSeeksFromEdgeToEdgeOnlyWhereItCanPlay)
{
    MasterStrip strip;
    strip.setBounds (0, 0, 400, 32);
    std::vector<double> seeks;
    strip.onSeek = [&] (double f) { seeks.push_back (f); };
    MasterInfo info;
    info.state = MasterState::found;
    // A hundred equal peaks give the strip a picture and with it a wave area to press in.
    info.peaks.assign (100, PeakRecord{-0.5f, 0.5f});
    strip.setMaster (info);
    const auto wave = strip.waveArea();
    ASSERT_EQ (wave.getX(), 34);
    ASSERT_LT (wave.getRight(), strip.chooseButton().getX());
    strip.mouseDown (pressAt (strip, {wave.getX(), 16}));
    // getRight() is exclusive, so the last pixel is one less. It must map to exactly 1.0, which
    // means dividing by the width minus one.
    strip.mouseDown (pressAt (strip, {wave.getRight() - 1, 16}));
    strip.mouseDown (pressAt (strip, {10, 16}));
    ASSERT_EQ (seeks.size(), 2u) << "a press outside the waveform does not seek";
    EXPECT_DOUBLE_EQ (seeks[0], 0.0);
    EXPECT_DOUBLE_EQ (seeks[1], 1.0);

    strip.setPlayState (true, false, 0.5, {});
    const auto picture = drawn (strip);
    // Uses the same width minus one as seeking. The 3 px wide probe around it allows for rounding.
    const int middle = wave.getX() + (wave.getWidth() - 1) / 2;
    EXPECT_GT (countNear (picture, 0xffff8c00, {middle - 1, wave.getY() + 16, 3, 1}), 0) << "the progress line";
    int badge = 0;
    for (int y = wave.getY() + 3; y < wave.getY() + 16; ++y)
        for (int x = wave.getX() + 4; x < wave.getX() + 64; ++x)
            badge += picture.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (badge, 10) << "the MASTER badge";
    int bars = 0; // brown to orange, between the two colours of the peak bars
    for (int y = wave.getY(); y < wave.getBottom(); ++y)
        for (int x = wave.getX(); x < wave.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            // Accepts orange and brown but no greys, whose channels are nearly equal: 0xffff8c00
            // passes with 255, 140 and 0. A progress line one pixel wide passes too, but adds at
            // most 32 pixels in this 32 px strip.
            bars += c.getRed() >= 0x70 && c.getRed() > c.getGreen() + 40 && c.getGreen() > c.getBlue() ? 1 : 0;
        }
    EXPECT_GT (bars, 100) << "the peak bars";

    MasterInfo preview;
    preview.state = MasterState::arrangementPreview;
    strip.setMaster (preview);
    strip.mouseDown (pressAt (strip, {200, 16}));
    EXPECT_EQ (seeks.size(), 2u) << "a preview without its picture ignores presses";
}

} // namespace sarnik
