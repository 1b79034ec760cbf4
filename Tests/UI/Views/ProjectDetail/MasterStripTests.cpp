// The master strip standing in for the arrangement preview: its layout in every
// state, the arrangement picture it draws with the played part, the hover line
// and the badge, and the presses in the picture that seek at a fraction.

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Views/ProjectDetail/MasterStrip.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;
using pixels::near;

namespace
{
// Pixels of the snapshots are compared with these values, so a change to the strip's own colours
// has to be made here as well.
constexpr juce::uint32 bar = 0xff7a8494, well = 0xff121417, accent = 0xffff8c00;

// The press position equals the current one and no button or key is set, so the same event serves
// for moves, exits and presses.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0, 0, 0, 0, &c,
                             &c, juce::Time(), at.toFloat(), juce::Time(), 1, false);
}

/** Two lanes over 3840 ticks: lane 0 plays the first half, lane 1 the second. */
std::shared_ptr<const MiniArrangementView> twoHalves()
{
    auto view = std::make_shared<MiniArrangementView>();
    view->rowCount = 2;
    view->endTick = 3840;
    // The second and third numbers are start and length in ticks: 0 to 1920 in lane 0 and 1920 to
    // 3840 in lane 1. Each lane is thus empty in one half, which gives the pixel checks a bare
    // background.
    view->blocks = {{0, 0, 1920, false}, {1, 1920, 1920, false}};
    // 960 of 3840 ticks is a quarter, so the section's tick is looked for at a quarter of the
    // wave's width.
    view->sectionStarts = {960};
    return view;
}

// The name is the same for every state, so differences in the layout come from the state and the
// picture.
MasterInfo infoOf (MasterState state)
{
    MasterInfo info;
    info.state = state;
    info.name = "Preview of the arrangement: no plugins, no mix. Right click to choose a master.";
    return info;
}
} // namespace

// One strip goes through all the cases, so a wave area or picture left over from the case before
// would show up as well.
TEST (MasterStrip, EachStateLaysOutItsButtonsAndAWaveAreaOnlyWhereThereIsSomethingToDraw)
{
    MasterStrip strip;
    strip.setBounds (0, 0, 300, 42);
    // Its end tick is 0, so there is nothing to draw. The strip has to treat it like a null
    // picture.
    const auto empty = std::make_shared<MiniArrangementView>();
    const struct
    {
        MasterState state;
        std::shared_ptr<const MiniArrangementView> picture;
        bool wave;
    } cases[] = {
        {MasterState::noLookup, twoHalves(), false},
        {MasterState::notLookedUp, twoHalves(), false},
        {MasterState::noneFound, twoHalves(), false},
        {MasterState::folderNotReadable, twoHalves(), false},
        {MasterState::arrangementPreview, twoHalves(), true},
        {MasterState::arrangementPreview, empty, false},
        {MasterState::arrangementPreview, nullptr, false},
    };
    for (const auto& c : cases)
    {
        strip.setWaveform (c.picture);
        strip.setMaster (infoOf (c.state));
        // The null picture gets its own label, because its end tick cannot be read.
        const auto label = juce::String ((int) c.state) + (c.picture == nullptr ? " none" : " " + juce::String (c.picture->endTick));
        EXPECT_EQ (strip.waveArea().isEmpty(), !c.wave) << label;
        // A picture handed over in a state that is no preview must not be given out as the
        // preview.
        EXPECT_EQ (strip.previewWaveform() != nullptr, c.wave) << label;
        const auto choose = strip.chooseButton().getBounds();
        if (c.state != MasterState::arrangementPreview)
        {
            // Without a preview the choose button stands at the left and takes its ideal width,
            // but no more than the strip's 300 px. Its 24 px with 9 above and 9 below fill the
            // height of 42.
            EXPECT_EQ (choose, juce::Rectangle<int> (0, 9, std::min (300, strip.chooseButton().getIdealWidth()), 24)) << label;
            continue;
        }
        EXPECT_EQ (strip.playButton().getBounds(), juce::Rectangle<int> (0, 8, 26, 26)) << label;
        // In the preview state the button moves to the right edge, which leaves the left to the
        // play button.
        EXPECT_EQ (choose, juce::Rectangle<int> (300 - choose.getWidth(), 9, strip.chooseButton().getIdealWidth(), 24)) << label;
        if (c.wave)
        {
            // The wave starts 8 px after the play button, 26 + 8 = 34, and ends 4 px before the
            // choose button.
            EXPECT_EQ (strip.waveArea(), juce::Rectangle<int> (34, 0, choose.getX() - 4 - 34, 42)) << "between the buttons";
        }
    }

    // The picture comes before or after the state: either order lays the strip out.
    MasterStrip later;
    later.setBounds (0, 0, 300, 42);
    later.setMaster (infoOf (MasterState::arrangementPreview));
    EXPECT_TRUE (later.waveArea().isEmpty());
    later.setWaveform (twoHalves());
    EXPECT_FALSE (later.waveArea().isEmpty());
    later.setWaveform (nullptr);
    EXPECT_TRUE (later.waveArea().isEmpty()) << "a failed load takes the picture away";
}

TEST (MasterStrip, ThePreviewDrawsTheArrangementWithThePlayedPartTheBadgeAndTheHoverLine)
{
    MasterStrip strip;
    strip.setBounds (0, 0, 300, 42);
    strip.setWaveform (twoHalves());
    strip.setMaster (infoOf (MasterState::arrangementPreview));
    const auto wave = strip.waveArea();
    ASSERT_GT (wave.getWidth(), 100);
    // The two lanes share the height less 2 px at the top and bottom: (42 - 4) / 2 = 19. The
    // middle of lane 0 is then at y 11 and that of lane 1 at y 30.
    const int lane = (42 - 4) / 2, middle = wave.getX() + wave.getWidth() / 2;
    const auto quarterX = wave.getX() + wave.getWidth() / 4, threeQuarterX = wave.getX() + wave.getWidth() * 3 / 4;

    auto image = snapshotSaved (strip, "master-strip-preview-idle");
    EXPECT_TRUE (near (image.getPixelAt (quarterX, 2 + lane / 2 + 4), bar)) << "lane 0 in the first half";
    EXPECT_TRUE (near (image.getPixelAt (threeQuarterX, 2 + lane / 2), well)) << "lane 0 is empty in the second";
    EXPECT_TRUE (near (image.getPixelAt (threeQuarterX, 2 + lane + lane / 2), bar)) << "lane 1 in the second half";
    // The area is 5 px wide to allow for rounding, while exactly four matches mean that the tick
    // covers four pixels at the top and no more.
    EXPECT_EQ (countNear (image, 0xffa85c00, {quarterX - 2, 0, 5, 4}), 4) << "the section tick at a quarter";
    EXPECT_EQ (countNear (image, accent, wave), 0) << "no play position while idle";
    int badge = 0;
    for (int y = 3; y < 16; ++y)
        for (int x = wave.getX() + 4; x < wave.getX() + 64; ++x)
            badge += image.getPixelAt (x, y).getBrightness() > 0.55f ? 1 : 0;
    EXPECT_GT (badge, 10) << "the PREVIEW badge";

    strip.setPlayState (true, false, 0.5, {});
    EXPECT_EQ (strip.playButton().getTitle(), "Stop preview");
    image = snapshotSaved (strip, "master-strip-preview-playing");
    // The played part is tinted with the accent at 18 percent, so the expected colour is mixed in
    // the same way. Both checks below it use a spot where the lane has no block: lane 1 at a
    // quarter and lane 0 at three quarters.
    const auto veiledWell = juce::Colour (well).overlaidWith (juce::Colour (accent).withAlpha (0.18f)).getARGB();
    EXPECT_TRUE (near (image.getPixelAt (quarterX, 2 + lane + lane / 2), veiledWell)) << "the played part is veiled";
    EXPECT_TRUE (near (image.getPixelAt (threeQuarterX, 2 + lane / 2), well)) << "the rest is not";
    // At a fraction of 0.5 the line stands in the middle of the wave. Three columns are searched,
    // since rounding may put it one pixel to either side.
    EXPECT_GT (countNear (image, accent, {middle - 1, 20, 3, 10}), 5) << "the play position line";

    strip.mouseMove (mouseAt (strip, {threeQuarterX, 20}));
    EXPECT_EQ (strip.hoverPosition(), threeQuarterX);
    image = snapshotSaved (strip, "master-strip-preview-hover");
    EXPECT_GT (countNear (image, 0xff6a7078, {threeQuarterX, 0, 1, 42}), 30) << "the hover line";
    // x 10 lies within the play button, which covers 0 to 26. A position of -1 stands for no hover
    // line.
    strip.mouseMove (mouseAt (strip, {10, 20}));
    EXPECT_EQ (strip.hoverPosition(), -1) << "over the play button";
    // Sets the hover again, so that the exit has something to clear.
    strip.mouseMove (mouseAt (strip, {threeQuarterX, 20}));
    strip.mouseExit (mouseAt (strip, {threeQuarterX, 50}));
    EXPECT_EQ (strip.hoverPosition(), -1);

    // Without a picture the strip says Preview between the buttons.
    strip.setWaveform (nullptr);
    image = snapshotSaved (strip, "master-strip-preview-without-picture");
    // The area starts at 34, where the wave began, so blocks left over from the old picture would
    // be counted.
    EXPECT_EQ (countNear (image, bar, {34, 0, 200, 42}), 0);
    EXPECT_GT (countNear (image, 0xff8b9099, {34, 10, 60, 22}), 5) << "the caption";
}

TEST (MasterStrip, APressInThePreviewPictureSeeksAtItsFractionAndNowhereElse)
{
    MasterStrip strip;
    strip.setBounds (0, 0, 300, 42);
    std::vector<double> seeks;
    strip.onSeek = [&] (double f) { seeks.push_back (f); };
    strip.setWaveform (twoHalves());
    strip.setMaster (infoOf (MasterState::arrangementPreview));
    const auto wave = strip.waveArea();
    // The fraction is the distance from the left edge divided by the width less one, so the first
    // pixel gives 0.0 and the last 1.0. The third press rounds down to a whole pixel first: a wave
    // 151 px wide gives 150 / 4 = 37, and 37 / 150 is about 0.247. The last two presses lie
    // outside the wave area.
    const struct
    {
        int x;
        std::optional<double> fraction;
    } presses[] = {
        {wave.getX(), 0.0},
        {wave.getRight() - 1, 1.0},
        {wave.getX() + (wave.getWidth() - 1) / 4, (double) ((wave.getWidth() - 1) / 4) / (wave.getWidth() - 1)},
        {wave.getX() - 10, std::nullopt},                            // the play button
        {strip.chooseButton().getX() + 2, std::nullopt},             // beside the choose button
    };
    for (const auto& press : presses)
    {
        seeks.clear();
        strip.mouseDown (mouseAt (strip, {press.x, 20}));
        if (!press.fraction)
        {
            EXPECT_TRUE (seeks.empty()) << press.x;
            continue;
        }
        // Stops the test here when no seek came, because the next line reads the first entry.
        ASSERT_EQ (seeks.size(), 1u) << press.x;
        EXPECT_DOUBLE_EQ (seeks[0], *press.fraction) << press.x;
    }

    // A picture of no length, or a state that is no preview, ignores presses.
    seeks.clear();
    // The state is still the preview, so only the missing length can stop this press. The second
    // press has a real picture and only the state against it.
    strip.setWaveform (std::make_shared<MiniArrangementView>());
    strip.mouseDown (mouseAt (strip, {150, 20}));
    strip.setWaveform (twoHalves());
    strip.setMaster (infoOf (MasterState::noneFound));
    strip.mouseDown (mouseAt (strip, {150, 20}));
    EXPECT_TRUE (seeks.empty());
    EXPECT_EQ (strip.previewWaveform(), nullptr);
}
} // namespace sarnik
