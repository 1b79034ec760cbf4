// The real program playing a set, sharing usage, previewing a set from its
// arrangement picture, saving a clip as a MIDI file and offering an update.

#include "Tests/Window/WindowTestSupport.h"

namespace sarnik::test
{
TEST_F (WindowTest, ANewUserPlaysTheArrangementOfASet)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    // No sound card here: the program plays through its offline device, in real time.
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    juce::Image shot;

    // The Live 8 set, whose arrangement has notes and audio clips.
    // The arrangement page under the head and the tabs: the play button left of the ruler,
    // then the sections strip and the lanes.
    constexpr int left = 255, pageTop = 234, rulerBottom = pageTop + 30;
    const juce::Rectangle<int> button (left + 8, pageTop + 6, 64, 18);
    const juce::Rectangle<int> timeline (left + 182, rulerBottom + 16, 650, 320);
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    const auto idleButton = [&] (const juce::Image& i) { return near (rgb (i, button.getX() + 4, button.getCentreY()), 0xff121417u); };
    shot = captureWhen (x11, win(), idleButton);
    saveScreenshot (shot, "play-1-arrangement");
    ASSERT_TRUE (idleButton (shot)) << "the play button above the lane names";
    EXPECT_GT (countDrawn (shot, button), 20) << "its icon and caption";
    EXPECT_EQ (countNear (shot, 0xffff8c00u, timeline), 0) << "no play head before the first play";

    // 1. The first play shows the notice; nothing plays until it is dismissed.
    // The card in the middle, the window around it darkened.
    const auto noticeShown = [] (const juce::Image& i)
    {
        const auto surround = i.isValid() ? i.getPixelAt (100, 650) : juce::Colour();
        return i.isValid() && near (rgb (i, 550, 350), 0xff212429u) && surround.getRed() < 0x12 && surround.getGreen() < 0x12;
    };
    shot = [&]
    {
        juce::Image picture;
        for (int attempt = 0; attempt < 2 && !noticeShown (picture); ++attempt)
        {
            x11.click (win(), button.getCentre());
            picture = captureWhen (x11, win(), noticeShown, attempt == 0 ? 3000 : 10000);
        }
        return picture;
    }();
    saveScreenshot (shot, "play-2-notice");
    ASSERT_TRUE (noticeShown (shot));
    const auto gotIt = boxOf (shot, 0xffff8c00u, {310, 220, 480, 260});
    ASSERT_FALSE (gotIt.isEmpty()) << "the accent button of the card";
    EXPECT_EQ (Library (data).setting ("arrangementNoticeSeen"), juce::String());

    // 2. "Got it": the preview starts, the button turns to Stop and the play head runs right.
    x11.click (win(), gotIt.getCentre());
    const auto playing = [&] (const juce::Image& i) { return near (rgb (i, button.getX() + 4, button.getCentreY()), 0xffff8c00u); };
    shot = captureWhen (x11, win(), playing, 20000);
    ASSERT_TRUE (playing (shot)) << logLines (data).joinIntoString ("\n");
    const auto headX = [&] (const juce::Image& i)
    {
        // The play head is the only accent line running down the lanes.
        for (int x = timeline.getX(); x < timeline.getRight(); ++x)
            if (countNear (i, 0xffff8c00u, {x, timeline.getY() + 30, 1, 200}) > 190)
                return x;
        return -1;
    };
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headX (i) > timeline.getX(); }, 10000);
    const int firstX = headX (shot);
    ASSERT_GT (firstX, timeline.getX()) << "the play head has left the start";
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headX (i) > firstX; }, 15000);
    saveScreenshot (shot, "play-3-playing");
    EXPECT_GT (headX (shot), firstX) << "the play head moves on";
    EXPECT_GT (countNear (shot, 0xffff8c00u, {headX (shot) - 5, rulerBottom - 8, 11, 8}), 8 + 10) << "its pointer in the ruler";
    EXPECT_TRUE (waitForSetting (data, "arrangementNoticeSeen", "1"));

    // 3. Stop: the button is Play again and the head goes (the preview started at 0).
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return idleButton (i) && headX (i) < 0; }, 10000);
    saveScreenshot (shot, "play-4-stopped");
    ASSERT_TRUE (idleButton (shot));
    EXPECT_EQ (headX (shot), -1);

    // 4. The next play starts at once, without the notice.
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), playing, 20000);
    EXPECT_TRUE (playing (shot));
    EXPECT_FALSE (noticeShown (shot));
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), idleButton, 10000);
    EXPECT_TRUE (idleButton (shot));

    // 5. From the table: the master cell previews the set; opening it carries the preview over.
    const juce::Point<int> back{318, 110};
    // Now and then the first click after the view changed goes unseen: a second one is taken.
    for (int attempt = 0; attempt < 2 && tableRowsShown (shot, 700) != 7; ++attempt)
    {
        x11.click (win(), back);
        shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; }, attempt == 0 ? 3000 : 15000);
    }
    saveScreenshot (shot, "play-5-back");
    ASSERT_EQ (tableRowsShown (shot, 700), 7);
    const int rowY = firstRowTop + 16 + 32 * 4;
    const auto previewCell = juce::Rectangle<int> (285, rowY - 8, 110, 16);
    const auto cellText = countDrawn (shot, previewCell);
    x11.click (win(), {270, rowY});
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return countDrawn (i, previewCell) != cellText; }, 15000);
    saveScreenshot (shot, "play-6-table-preview");
    EXPECT_NE (countDrawn (shot, previewCell), cellText) << "the cell shows the preview's time";
    x11.doubleClick (win(), {500, rowY});
    shot = captureWhen (x11, win(), playing, 20000);
    saveScreenshot (shot, "play-7-handed-over");
    EXPECT_TRUE (playing (shot)) << "the arrangement tab plays on";
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), idleButton, 10000);
    EXPECT_TRUE (idleButton (shot));

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}

TEST_F (WindowTest, AUserWhoSharesUsageHasThePluginsTabCountedInUsageJson)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win, true)) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (waitForSetting (data, "usage_consent", "granted"));
    // Agreeing sends the first report at once; its address lies under example.invalid.
    EXPECT_TRUE (waitForLog (data, "Usage | sent, answer no connection", 10000));

    // The rich Live set: its head has the line of missing-sample chips, so the tabs sit lower.
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    const int tabsY = 90 + 30 + 84 + 15;
    const auto tabChosen = [&] (const juce::Image& i, int x) { return countNear (i, 0xffff8c00u, {x - 40, tabsY - 15, 80, 2}) > 60; };
    auto shot = clickUntil (x11, win, {855, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 855); });
    saveScreenshot (shot, "usage-plugins-tab");
    ASSERT_TRUE (tabChosen (shot, 855)) << "the plugins tab";
    // A click on the tab already shown counts nothing; coming back from another tab counts again.
    // It changes nothing to wait for: the program takes the clicks in the order they come.
    x11.click (win(), {855, tabsY});
    shot = clickUntil (x11, win, {721, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 721); });
    ASSERT_TRUE (tabChosen (shot, 721)) << "the sessions tab";
    shot = clickUntil (x11, win, {855, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 855); });
    ASSERT_TRUE (tabChosen (shot, 855)) << "the plugins tab again";
    // The "Music DNA" main tab counts when it is switched to, not when it is clicked while shown.
    const auto dnaChosen = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {490, 13, 100, 3}) > 60; };
    shot = clickUntil (x11, win, {540, 28}, dnaChosen);
    saveScreenshot (shot, "usage-music-dna");
    ASSERT_TRUE (dnaChosen (shot)) << "the Music DNA tab";
    // Handled before the close request that follows it: nothing to wait for.
    x11.click (win(), {540, 28});

    x11.requestClose (win());
    ASSERT_EQ (run.waitForExit (20000), 0);
    const auto usage = juce::JSON::parse (data.getChildFile ("usage.json").loadFileAsString());
    ASSERT_TRUE (usage.isObject()) << data.getChildFile ("usage.json").loadFileAsString();
    EXPECT_EQ ((int) usage["features"]["plugins.tab_opened"], 2);
    EXPECT_EQ ((int) usage["features"]["music_dna.opened"], 1);
    EXPECT_FALSE ((bool) usage["running"]) << "a clean end";
    // The first report could not be delivered: it waits for the next hourly try.
    EXPECT_TRUE (usage["pending"].isObject());
    EXPECT_EQ ((int) usage["attempts"], 1);
}

namespace
{
/** The picture shown three times as large, for a person to look at. */
void saveEnlarged (const juce::Image& shot, juce::Rectangle<int> area, const juce::String& name)
{
    const auto part = shot.getClippedImage (area.getIntersection (shot.getBounds()));
    saveScreenshot (part.rescaled (part.getWidth() * 3, part.getHeight() * 3, juce::Graphics::lowResamplingQuality), name);
}
} // namespace

TEST_F (WindowTest, ASetWithoutAMasterIsPreviewedAndSoughtFromItsArrangementPicture)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // No sound card here: the program plays through its offline device, in real time.
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    juce::Image shot;
    constexpr juce::uint32 well = 0xff121417u, accent = 0xffff8c00u;
    const auto veiledWell = juce::Colour (well).overlaidWith (juce::Colour (accent).withAlpha (0.18f)).getARGB();
    // Clip bars: blue-grey, softened where a lane is thinner than a pixel.
    const auto barPixels = [] (const juce::Image& i, juce::Rectangle<int> area)
    {
        int n = 0;
        area = area.getIntersection (i.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = i.getPixelAt (x, y);
                n += c.getBrightness() > 0.2f && c.getBrightness() < 0.65f && c.getBlue() > c.getRed() + 10 ? 1 : 0;
            }
        return n;
    };
    // The x of the accent line running down the area, -1 when there is none.
    const auto lineX = [&] (const juce::Image& i, juce::Rectangle<int> area)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (countNear (i, accent, {x, area.getY(), 1, area.getHeight()}) >= area.getHeight() - 2)
                return x;
        return -1;
    };

    // 1. The Live 8 set has no master but notes to play: its master cell draws its arrangement
    // (the picture's box with the clip bars) beside the orange play button; a set without
    // arrangement clips says "(no master)".
    const int rowY = firstRowTop + 16 + 32 * 4;
    const juce::Rectangle<int> cell (255, rowY - 16, 150, 32);
    const auto cellPicture = [&] (const juce::Image& i) { return barPixels (i, cell) > 20; };
    shot = captureWhen (x11, win(), cellPicture, 15000);
    saveScreenshot (shot, "preview-picture-1-table");
    saveEnlarged (shot, cell.withHeight (32 * 3).translated (0, -32), "preview-picture-1-table-cells");
    ASSERT_TRUE (cellPicture (shot)) << "the row's picture";
    const auto cellWave = boxOf (shot, well, cell.withTrimmedLeft (30).withY (rowY + 6).withHeight (1));
    ASSERT_GT (cellWave.getWidth(), 80) << "the picture's box under its lanes";
    EXPECT_EQ (countNear (shot, well, cell.translated (0, -32 * 4)), 0) << "the first set has no arrangement clips: no picture";

    // 2. Opened, the head's strip stands in for the master with the same picture and its badge.
    x11.doubleClick (win(), {500, rowY});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    const juce::Rectangle<int> strip (780, 130, 308, 42);
    const auto stripPicture = [&] (const juce::Image& i) { return barPixels (i, strip.withTrimmedLeft (100)) > 20; };
    shot = captureWhen (x11, win(), stripPicture, 15000);
    saveScreenshot (shot, "preview-picture-2-strip");
    saveEnlarged (shot, strip.expanded (4), "preview-picture-2-strip-enlarged");
    ASSERT_TRUE (stripPicture (shot));
    // The lanes end 2 px above the picture's bottom: there only the box shows, edge to edge.
    const auto wave = boxOf (shot, well, {strip.getX() + 30, strip.getBottom() - 2, strip.getWidth() - 30, 1}).withY (strip.getY()).withHeight (42);
    ASSERT_GT (wave.getWidth(), 150) << "the picture between the play and the choose button";
    int badge = 0;
    for (int y = wave.getY() + 3; y < wave.getY() + 16; ++y)
        for (int x = wave.getX() + 4; x < wave.getX() + 50; ++x)
            badge += shot.getPixelAt (x, y).getBrightness() > 0.55f ? 1 : 0;
    EXPECT_GT (badge, 10) << "the PREVIEW badge";
    // The badge covers the top of the play position line.
    const auto belowBadge = wave.withTrimmedTop (17).withTrimmedBottom (1);
    EXPECT_EQ (lineX (shot, belowBadge), -1) << "no play position before playing";

    // 3. A press at a tenth of the picture: the first preview's notice, then the preview plays
    // from there, the played part veiled and the position line at about a tenth. (The set's
    // notes end before half of its length; its audio clips miss their samples.)
    const auto at = [&] (double fraction) { return juce::Point<int> (wave.getX() + (int) std::lround (fraction * (wave.getWidth() - 1)), wave.getCentreY()); };
    const auto noticeShown = [] (const juce::Image& i)
    {
        const auto surround = i.isValid() ? i.getPixelAt (100, 650) : juce::Colour();
        return i.isValid() && near (rgb (i, 550, 350), 0xff212429u) && surround.getRed() < 0x12 && surround.getGreen() < 0x12;
    };
    shot = clickUntil (x11, win, at (0.1), noticeShown, 10000);
    ASSERT_TRUE (noticeShown (shot));
    const auto gotIt = boxOf (shot, accent, {310, 220, 480, 260});
    ASSERT_FALSE (gotIt.isEmpty()) << "the accent button of the card";
    x11.click (win(), gotIt.getCentre());
    const juce::Point<int> stripPlay (strip.getX() + 6, strip.getCentreY());
    const auto playingNear = [&] (double fraction)
    {
        return [&, fraction] (const juce::Image& i)
        {
            const int x = lineX (i, belowBadge);
            return near (rgb (i, stripPlay.x, stripPlay.y), accent) && x >= 0
                   && std::abs (x - at (fraction).x) <= 12;
        };
    };
    shot = captureWhen (x11, win(), playingNear (0.1), 20000);
    saveScreenshot (shot, "preview-picture-3-playing-from-a-tenth");
    saveEnlarged (shot, strip.expanded (4), "preview-picture-3-playing-from-a-tenth-enlarged");
    ASSERT_TRUE (playingNear (0.1) (shot)) << "the filled play button and the line at " << lineX (shot, belowBadge)
                                           << " for " << at (0.1).x << "\n" << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (near (rgb (shot, wave.getX() + 10, wave.getBottom() - 2), veiledWell)) << "the played part is veiled";
    EXPECT_TRUE (near (rgb (shot, at (0.6).x, wave.getBottom() - 2), well)) << "the rest is not";
    EXPECT_TRUE (waitForSetting (data, "arrangementNoticeSeen", "1"));

    // 4. While it plays, a press at three tenths seeks there; the play button stops it.
    shot = clickUntil (x11, win, at (0.3), playingNear (0.3), 10000);
    saveScreenshot (shot, "preview-picture-4-sought-to-three-tenths");
    EXPECT_TRUE (playingNear (0.3) (shot)) << lineX (shot, belowBadge) << " for " << at (0.3).x;
    const auto stripIdle = [&] (const juce::Image& i) { return !near (rgb (i, stripPlay.x, stripPlay.y), accent) && lineX (i, belowBadge) < 0; };
    shot = clickUntil (x11, win, {strip.getX() + 13, strip.getCentreY()}, stripIdle, 10000);
    saveScreenshot (shot, "preview-picture-5-stopped");
    EXPECT_TRUE (stripIdle (shot));

    // 5. Back in the table, a press at a fifth of the row's picture starts the table preview
    // there: the cell's button shows pause and its position line stands near the press.
    const juce::Point<int> back{318, 110};
    shot = clickUntil (x11, win, back, [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; }, 15000);
    ASSERT_EQ (tableRowsShown (shot, 700), 7);
    const int cellPress = cellWave.getX() + (cellWave.getWidth() - 1) / 5;
    const auto cellPlaying = [&] (const juce::Image& i)
    {
        const int x = lineX (i, {cellWave.getX(), rowY - 8, cellWave.getWidth(), 15});
        return x >= 0 && std::abs (x - cellPress) <= 8 && countNear (i, accent, {cell.getX() + 7, rowY - 8, 17, 17}) > 120;
    };
    shot = clickUntil (x11, win, {cellPress, rowY}, cellPlaying, 20000);
    saveScreenshot (shot, "preview-picture-6-table-preview");
    saveEnlarged (shot, cell.withHeight (32 * 3).translated (0, -32), "preview-picture-6-table-preview-cells");
    ASSERT_TRUE (cellPlaying (shot)) << lineX (shot, {cellWave.getX(), rowY - 8, cellWave.getWidth(), 15}) << " for " << cellPress
                                     << "\n" << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (near (rgb (shot, cellWave.getX() + 8, rowY + 7), veiledWell)) << "the played part of the cell's picture";
    const auto cellIdle = [&] (const juce::Image& i) { return lineX (i, {cellWave.getX(), rowY - 8, cellWave.getWidth(), 15}) < 0; };
    shot = clickUntil (x11, win, {cell.getX() + 15, rowY}, cellIdle, 10000);
    EXPECT_TRUE (cellIdle (shot)) << "a press on the play button stops it";

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}

TEST_F (WindowTest, AClipOfAnOpenedSetIsSavedAsAMidiFileFromItsRow)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // The folder chooser reads the sets; the save chooser answers with the file typed.
    const auto saved = folder.file ("saved/My clip.mid");
    ASSERT_TRUE (saved.getParentDirectory().createDirectory());
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName() + "\n--\n" + saved.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");

    // The Live 8 set, then its MIDI tab (the head grows by a line of chips for its missing samples).
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    auto shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countDrawn (i, {270, 135, 400, 25}) > 30; });
    const auto opened = shot;
    const int tabsTop = countNear (shot, 0xffecd23cu, {263, 180, 12, 18}) > 5 ? 90 + 30 + 84 : 90 + 30 + 62;
    const int tabsY = tabsTop + 15, pageTop = tabsTop + 30;
    constexpr int left = 255;
    const juce::Rectangle<int> firstPicture (left + 54 + 2, pageTop + 30 + 2, 176, 44);
    const auto notesShown = [&] (const juce::Image& i) { return countNear (i, 0xffb86a20u, firstPicture) > 3; };
    for (int attempt = 0; attempt < 2 && !notesShown (shot); ++attempt)
    {
        x11.click (win(), {597, tabsY});
        shot = captureWhen (x11, win(), notesShown, attempt == 0 ? 3000 : 15000);
    }
    saveScreenshot (shot, "save-clip-1-midi");
    ASSERT_TRUE (notesShown (shot));

    // The first row's menu: "Save as...", answered by the chooser. The page has drawn its rows
    // and holds still before the row is pressed.
    const juce::Point<int> name (left + 234 + 60, pageTop + 30 + 24);
    std::optional<X11Session::Window> menu;
    ASSERT_TRUE (captureChanged (x11, win(), opened).isValid()) << "waited for the MIDI tab drawn and still";
    for (int attempt = 0; attempt < 3 && !menu.has_value(); ++attempt)
    {
        x11.click (win(), name, true);
        menu = x11.waitForWindow ("menu", [] (const X11Session::Window& w) { return w.bounds.getHeight() > 10; },
                                  attempt == 0 ? 3000 : 10000);
    }
    ASSERT_TRUE (menu.has_value()) << "no menu of the clip row";
    const auto menuShot = captureChanged (x11, *menu, {});
    ASSERT_TRUE (menuShot.isValid()) << "waited for the row's menu drawn and still";
    saveScreenshot (menuShot, "save-clip-2-menu");
    x11.click (*menu, {menu->bounds.getWidth() / 2, menu->bounds.getHeight() / 2});
    ASSERT_TRUE (waitForLog (data, "Save | File saved", 10000)) << logLines (data).joinIntoString ("\n");

    // The file holds the clip's notes; the box says so.
    juce::FileInputStream in (saved);
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    int noteOns = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            noteOns += event->message.isNoteOn() ? 1 : 0;
    EXPECT_GT (noteOns, 0);
    const auto boxShown = [] (const juce::Image& i)
    {
        // The card's face beside its title, its accent button "Show in folder" at the bottom right.
        return i.isValid() && near (rgb (i, 700, 300), 0xff212429u) && countNear (i, 0xffff8c00u, {600, 370, 160, 40}) > 2000;
    };
    shot = captureWhen (x11, win(), boxShown, 5000);
    saveScreenshot (shot, "save-clip-3-saved");
    EXPECT_TRUE (boxShown (shot));
    EXPECT_EQ (Library (data).setting ("save_as_folder"), saved.getParentDirectory().getFullPathName());
    x11.sendKey (win(), XK_Escape, false);
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

TEST_F (WindowTest, TheUpdateCheckAfterTheStartOffersANewerVersionOnceAndNotNowKeepsItQuiet)
{
    LoopbackHttpServer server;
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    runOnce (x11, data);
    {
        Library library (data);
        ASSERT_TRUE (library.exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('download_folder_address', '"
                                   + juce::String (server.address ("/downloads/sarnik/")) + "')"));
    }
    {
        x11.watchWindows();
        ProgramRun run (x11, data);
        const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
        ASSERT_TRUE (window.has_value());
        ASSERT_TRUE (waitForLog (data, "Update | notice shown for 1.5.0", 15000)) << logLines (data).joinIntoString ("\n");
        // The window first seen is the one that stays: none shown at the start goes away again.
        EXPECT_EQ (x11.windowsMappedAtLeast (640, 400), 1);
        EXPECT_TRUE (logHas (data, "Update | server has 1.5.0, this is 1.4.2"));
        // The notice in the middle of the window: the orange "Download" right of "Not now".
        const auto download = [] (const juce::Image& i) { return i.getBounds().getCentre() + juce::Point<int> (112, 34); };
        const auto notNow = [] (const juce::Image& i) { return i.getBounds().getCentre() + juce::Point<int> (56, 34); };
        const auto downloadAt = [&] (const juce::Image& i) { return rgb (i, download (i).x, download (i).y); };
        const auto noticeShown = [&] (const juce::Image& i) { return i.isValid() && near (downloadAt (i), 0xffff8c00u); };
        auto shot = captureWhen (x11, *window, noticeShown);
        saveScreenshot (shot, "update-notice");
        ASSERT_TRUE (noticeShown (shot)) << juce::String::toHexString (downloadAt (shot)) << " at " << download (shot).toString();
        EXPECT_FALSE (near (rgb (shot, notNow (shot).x, notNow (shot).y - 8), 0xffff8c00u)) << "Not now is not the confirming button";
        const auto seen = server.requests();
        ASSERT_EQ (seen.size(), 1u);
        EXPECT_TRUE (juce::String (seen[0].target).startsWith ("/downloads/sarnik/version.json?t=")) << seen[0].target;
        const auto noticeGone = [&] (const juce::Image& i) { return i.isValid() && ! noticeShown (i); };
        EXPECT_TRUE (noticeGone (clickUntil (x11, [&] { return *window; }, notNow (shot), noticeGone)));
        EXPECT_TRUE (waitForSetting (data, "update_dismissed", "1.5.0"));
        run.signal (SIGTERM);
        EXPECT_EQ (run.waitForExit (20000), 0);
    }
    {
        ProgramRun run (x11, data);
        ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
        ASSERT_TRUE (waitForLines (data, "Update | server has 1.5.0", 2, 15000));
        run.signal (SIGTERM);
        EXPECT_EQ (run.waitForExit (20000), 0);
    }
    // Counted once the program has ended: a notice is logged in the same step as the answer.
    EXPECT_EQ (countLines (data, "Update | notice shown"), 1) << "declined at the last start";
}
} // namespace sarnik::test
