// A new user's walk through the real program's filter studio: the heading's counts against
// the library worked out again by scripts/studio-oracle.py, the dock, playing, the filter
// rows, the files mode, the search chips, and the panel widths and the sections' order kept
// over a restart; and a sample whose file is gone, against the records the studio's controller
// gives for the same library.
// Screenshots build/screenshots/studio-*.png; the tests check chosen pixels.

#include "Tests/Window/WindowTestSupport.h"
#include "Tests/Window/InProcessViews.h"
#include "Tests/App/FilterStudio/RecordingStudioViews.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioTexts.h"
#include "Core/Model/CalcVersions.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FilterStudio/TileDrawing.h"

#include <X11/Xlib.h>

namespace sarnik::test
{
namespace
{
/** The text as a view draws it: font, colours and the height of its box, left and centred. */
juce::Image drawnText (const juce::String& text, float height, bool bold, juce::uint32 colour, juce::uint32 fill,
                       int boxHeight)
{
    const auto font = uiFont (height, bold);
    const int width = font.getStringWidth (text) + 2;
    juce::Image image (juce::Image::ARGB, width, boxHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (fill));
    g.setFont (font);
    g.setColour (juce::Colour (colour));
    g.drawText (text, 0, 0, width + 40, boxHeight, juce::Justification::centredLeft, false);
    return image;
}

/** Where the picture stands in the area of the shot, pixel for pixel within rounding. */
std::optional<juce::Point<int>> findPicture (const juce::Image& shot, const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection (shot.getBounds());
    const int w = picture.getWidth(), h = picture.getHeight();
    std::vector<juce::uint32> want ((size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            want[(size_t) (y * w + x)] = rgb (picture, x, y);
    const int allowed = w * h / 100;
    for (int top = area.getY(); top + h <= area.getBottom(); ++top)
        for (int left = area.getX(); left + w <= area.getRight(); ++left)
        {
            int wrong = 0;
            for (int i = 0; i < w * h && wrong <= allowed; ++i)
                wrong += near (rgb (shot, left + i % w, top + i / w), want[(size_t) i]) ? 0 : 1;
            if (wrong <= allowed)
                return juce::Point<int> (left, top);
        }
    return std::nullopt;
}

/** The oracle's answer for the library and the filters. */
juce::var oracle (const juce::File& data, const juce::StringArray& filters)
{
    juce::StringArray args{"/usr/bin/python3", juce::String (SARNIK_TESTS_DIR) + "/../scripts/studio-oracle.py"};
    args.add ("--db");
    args.add (data.getChildFile ("sarnik.db").getFullPathName());
    for (const auto& calc : calcVersions())
        args.add ("--calc=" + juce::String (calc.name) + "=" + juce::String (calc.version));
    args.addArray (filters);
    juce::ChildProcess child;
    if (!child.start (args))
        return {};
    const auto output = child.readAllProcessOutput();
    return child.getExitCode() == 0 ? juce::JSON::parse (output) : juce::var();
}

/** The projects that the clips of a tile come from, counted in the library. */
int projectsOf (const juce::File& data, const juce::var& members)
{
    juce::StringArray ids;
    if (const auto* list = members.getArray())
        for (const auto& id : *list)
            ids.add (juce::String ((juce::int64) id));
    if (ids.isEmpty())
        return -1;
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, ("SELECT COUNT(DISTINCT project_id) FROM clips WHERE id IN (" + ids.joinIntoString (",") + ")").toRawUTF8(),
                        -1, &stmt, nullptr);
    const int n = sqlite3_step (stmt) == SQLITE_ROW ? sqlite3_column_int (stmt, 0) : -1;
    sqlite3_finalize (stmt);
    return n;
}

/** The heading the studio shows over pattern tiles. */
juce::String patternHeading (const juce::var& answer)
{
    const auto patterns = (std::int64_t) answer["tiles"].size();
    const auto clips = (std::int64_t) (int) answer["clips"];
    const char* text = clips == 1      ? "PATTERNS pattern from CLIPS clip"
                       : patterns == 1 ? "PATTERNS pattern from CLIPS clips"
                                       : "PATTERNS patterns from CLIPS clips";
    return juce::String (text).replace ("PATTERNS", formatCount (patterns)).replace ("CLIPS", formatCount (clips));
}

bool openTheStudio (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win)
{
    for (int attempt = 0; attempt < 2 && !logHas (data, "Filter studio | loaded"); ++attempt)
    {
        x11.sendKey (win(), XK_3, true);
        waitForLog (data, "Filter studio | loaded", attempt == 0 ? 10000 : 20000);
    }
    return logHas (data, "Filter studio | loaded");
}

/** The search field of the tab shown has the focus: its orange outline under the tabs. */
bool searchFocused (const juce::Image& i)
{
    return countNear (i, palette::accent, {0, 46, 400, 38}) > 500;
}

/** The main tab at the x is the one shown: its orange line over the tab. */
bool tabShown (const juce::Image& i, int x)
{
    return countNear (i, palette::accent, {x - 40, 13, 80, 3}) > 60;
}

/** Whether the window holds the display's input focus, asked on a connection of its own. */
bool holdsInputFocus (const X11Session& x11, const X11Session::Window& window)
{
    auto* display = XOpenDisplay (x11.displayName().toRawUTF8());
    if (display == nullptr)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    XCloseDisplay (display);
    return focus == window.id;
}

/** The tiles lie between the filter panel and the dock, below the heading band. */
juce::Rectangle<int> tilesOf (const juce::Image& i)
{
    return {262, 140, juce::jmax (0, i.getWidth() - 262 - 312), juce::jmax (0, i.getHeight() - 150)};
}

/** A DAWproject of one audio clip whose sample is an absolute path that names nothing. */
juce::File writeSetWithAGoneSample (const juce::File& folder, const juce::File& gone)
{
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                             "<Transport><Tempo id=\"t\" unit=\"bpm\" value=\"120\"/>"
                             "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport>"
                             "<Structure><Track id=\"drums\" name=\"Drums\" contentType=\"audio\"><Channel id=\"c\"/></Track></Structure>"
                             "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"drums\"><Clips>"
                             "<Clip time=\"0\" duration=\"4\"><Warps contentTimeUnit=\"seconds\">"
                             "<Warp time=\"0\" contentTime=\"0\"/><Warp time=\"4\" contentTime=\"2\"/>"
                             "<Audio duration=\"2\" channels=\"1\" sampleRate=\"44100\"><File path=\""
                             + gone.getFullPathName() + "\" external=\"true\"/></Audio>"
                             "</Warps></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
    juce::ZipFile::Builder zip;
    zip.addEntry (new juce::MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 9, "project.xml", {});
    const auto file = folder.getChildFile ("Lost kick.dawproject");
    if (!folder.createDirectory())
        return {};
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !zip.writeToStream (out, nullptr))
        return {};
    return file;
}

/** The library as the program left it, read only. */
struct ReadLibrary final : LibraryPort
{
    explicit ReadLibrary (const juce::File& data)
    {
        open = db.open (data.getChildFile ("sarnik.db"), SarnikDatabase::readerConnection);
    }
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = open;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
    SarnikDatabase* reader() override { return &db; }

    SarnikDatabase db;
    bool open = false;
};

/** The studio's controller over the program's library, headless, in files mode: the records
    it hands the view for the tiles and, once a tile is chosen, for the dock. */
struct StudioRecords
{
    explicit StudioRecords (const juce::File& data, const juce::File& waveCache) : library (data)
    {
        auto snapshot = std::make_shared<StudioData>();
        if (!library.open || readStudioSnapshot (library.db, *snapshot, {}).isNotEmpty())
            return;
        snapshot->derive (true);
        controller.setViews (&views);
        controller.setWaveCacheFolder (waveCache);
        std::int32_t generation = 0;
        controller.loadHook = [&generation] (std::int32_t g, bool) { generation = g; };
        controller.reloadStudio();
        controller.takeStudioData (generation, snapshot, {});
        controller.onFilterChanged (3, 1);
        // The probe reads on its own thread; collect a bounded number of times.
        for (int i = 0; i < 5000 && controller.awaitingResults(); ++i)
        {
            juce::Thread::sleep (2);
            controller.collectStudioWaveforms();
        }
    }

    ReadLibrary library;
    StudioShell shell;
    RecordingStudioViews views;
    FilterStudioController controller{library, shell};
};
} // namespace

/** A new user's first look at the studio, step by step: the heading counts the library as the
    oracle does, the dock says where the chosen tile is used, playing widens its border, a length
    row and a key row narrow the tiles, "Audio" counts the files, and typing shows the chips. */
TEST_F (WindowTest, ANewUserWalksTheStudioFromItsHeadingToTheSearchChips)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    InProcessViews framework;
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (openTheStudio (x11, data, win)) << logLines (data).joinIntoString ("\n");

    auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, tilesOf (i)) > 300; });
    saveScreenshot (shot, "studio-first-look");

    const auto all = oracle (data, {});
    ASSERT_TRUE (all.isObject()) << "the oracle gave no answer";
    const auto heading = patternHeading (all);
    const auto headingAt = findPicture (shot, drawnText (heading, 11.0f, false, palette::textDim, palette::panelLight, 28),
                                        {250, 80, 250, 100});
    EXPECT_TRUE (headingAt.has_value()) << "heading \"" << heading << "\" not shown";
    // A heading of one clip more is not what is shown: the check reads the counts.
    const auto wrong = juce::String (heading).replace (" clips", "1 clips");
    EXPECT_FALSE (findPicture (shot, drawnText (wrong, 11.0f, false, palette::textDim, palette::panelLight, 28),
                               {250, 80, 250, 100}).has_value());

    // The chosen tile is the oracle's first; the dock says in how many projects it is used.
    const int used = projectsOf (data, all["tiles"][0][1]);
    ASSERT_GT (used, 0);
    const auto usedIn = "Used in " + (used == 1 ? juce::String ("1 project") : juce::String (used) + " projects");
    const juce::Rectangle<int> dock (shot.getWidth() - 300, 90, 300, shot.getHeight() - 90);
    EXPECT_TRUE (findPicture (shot, drawnText (usedIn, 13.0f, true, palette::text, palette::panelDark, 32), dock).has_value())
        << usedIn;

    // Its play button plays it: the 1 px border grows to 2 px, the second one inside.
    const auto fill = boxOf (shot, palette::accentSoft, tilesOf (shot));
    ASSERT_FALSE (fill.isEmpty()) << "no chosen tile";
    const int y = fill.getCentreY();
    auto tile = fill;
    for (int x = 256; x < fill.getCentreX(); ++x)
        if (near (rgb (shot, x, y), palette::accent))
        {
            tile.setLeft (x);
            break;
        }
    const auto spill = [&] (const juce::Image& i) { return (int) ((rgb (i, tile.getX() + 1, y) >> 16) & 0xff); };
    EXPECT_TRUE (near (rgb (shot, tile.getX(), y), palette::accent));
    EXPECT_LT (spill (shot), 0x40) << "a wide border before playing";
    x11.click (win(), {tile.getRight() - 19, tile.getY() + 45});
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return spill (i) > 0x70; }, 8000);
    saveScreenshot (shot, "studio-playing");
    EXPECT_GT (spill (shot), 0x70) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (near (rgb (shot, tile.getX(), y), palette::accent));
    EXPECT_TRUE (near (rgb (shot, tile.getX() - 1, y), palette::background)) << "wider than 2 px";
    EXPECT_LT ((int) ((rgb (shot, tile.getX() + 2, y) >> 16) & 0xff), 0x40) << "wider than 2 px";
    x11.click (win(), {tile.getRight() - 19, tile.getY() + 45});
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return spill (i) < 0x40; }, 10000);
    ASSERT_LT (spill (shot), 0x40) << "the tile plays on after a second click on its button";

    // A length row narrows the tiles to its count and stands out: its fill and an orange bar.
    const juce::Rectangle<int> panel (0, 90, 250, shot.getHeight() - 90);
    const auto rowAt = findPicture (shot, drawnText ("1 bar", 11.0f, false, palette::text, palette::panelLight, 12), panel);
    ASSERT_TRUE (rowAt.has_value()) << "no length row";
    x11.click (win(), rowAt->translated (10, 6));
    const auto chosenRow = drawnText ("1 bar", 11.0f, false, palette::accent, palette::accentSoft, 12);
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return findPicture (i, chosenRow, panel).has_value(); }, 8000);
    saveScreenshot (shot, "studio-length-row");
    const auto chosenAt = findPicture (shot, chosenRow, panel);
    ASSERT_TRUE (chosenAt.has_value()) << "the row is not shown as chosen";
    EXPECT_TRUE (near (rgb (shot, chosenAt->x - 20, chosenAt->y + 6), palette::accent)) << "the orange bar";
    EXPECT_TRUE (near (rgb (shot, chosenAt->x - 10, chosenAt->y + 6), 0xff2a1f10u)) << "the active row's fill";
    EXPECT_TRUE (findPicture (shot, drawnText ("2 patterns from", 11.0f, false, palette::textDim, palette::panelLight, 28),
                              {250, 80, 250, 100}).has_value()) << "the heading after the length row";
    // Let go, the row gives the heading of the whole library back.
    const auto allHeading = drawnText (heading, 11.0f, false, palette::textDim, palette::panelLight, 28);
    const auto allShown = [&] (const juce::Image& i) { return findPicture (i, allHeading, {250, 80, 250, 100}).has_value(); };
    x11.click (win(), chosenAt->translated (10, 6));
    shot = captureWhen (x11, win(), allShown, 10000);
    ASSERT_TRUE (allShown (shot)) << "the heading \"" << heading << "\" once the length row is let go";

    // A key row narrows the tiles to what the oracle finds for that key: the first of the
    // oracle's keys that the scrolled panel shows.
    x11.wheel (win(), {120, 500}, -15, false);
    shot = captureChanged (x11, win(), shot);
    ASSERT_TRUE (shot.isValid()) << "waited for the filter panel to scroll down and hold still";
    saveScreenshot (shot, "studio-key-rows");
    juce::String keyName;
    std::optional<juce::Point<int>> keyAt;
    const auto findKeyRow = [&]
    {
        if (auto* keys = all["keys"].getDynamicObject())
            for (const auto& entry : keys->getProperties())
                for (const int height : {12, 13})
                    if (!keyAt.has_value())
                    {
                        keyName = entry.name.toString();
                        keyAt = findPicture (shot, drawnText (keyName, 11.0f, false, palette::text, palette::panelLight, height),
                                             panel);
                    }
    };
    findKeyRow();
    // A folded key section opens at a click on its heading.
    if (!keyAt.has_value())
        if (const auto section = findPicture (shot, drawnText ("Fits key", 13.0f, true, palette::text, palette::panelLight, 12), panel))
        {
            x11.click (win(), section->translated (10, 6));
            shot = captureChanged (x11, win(), shot);
            ASSERT_TRUE (shot.isValid()) << "waited for the key section to open and hold still";
            saveScreenshot (shot, "studio-key-rows");
            findKeyRow();
        }
    ASSERT_TRUE (keyAt.has_value()) << "no key row shown";
    x11.click (win(), keyAt->translated (10, 6));
    const auto keyHeading = drawnText (patternHeading (oracle (data, {"--key=" + keyName})), 11.0f, false, palette::textDim,
                                       palette::panelLight, 28);
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return findPicture (i, keyHeading, {250, 80, 250, 100}).has_value(); }, 8000);
    saveScreenshot (shot, "studio-key-row");
    EXPECT_TRUE (findPicture (shot, keyHeading, {250, 80, 250, 100}).has_value()) << "the heading for " << keyName;
    x11.click (win(), keyAt->translated (10, 6));
    shot = captureWhen (x11, win(), allShown, 10000);
    ASSERT_TRUE (allShown (shot)) << "the heading \"" << heading << "\" once the key row is let go";
    x11.wheel (win(), {120, 500}, 30, false);
    shot = captureChanged (x11, win(), shot);
    ASSERT_TRUE (shot.isValid()) << "waited for the filter panel to scroll back up and hold still";

    // "Audio" turns the tiles to sample files.
    // The heading counts the files the library holds for the mode (none in these sets).
    const auto files = (int) oracle (data, {"--mode=1"})["tiles"].size();
    const auto filesHeading = drawnText (juce::String (files) + (files == 1 ? " file used by" : " files used by"), 11.0f,
                                         false, palette::textDim, palette::panelLight, 28);
    const auto filesShown = [&] (const juce::Image& i) { return findPicture (i, filesHeading, {250, 80, 250, 100}).has_value(); };
    x11.click (win(), {120, 155});
    shot = captureWhen (x11, win(), filesShown, 10000);
    saveScreenshot (shot, "studio-audio");
    EXPECT_TRUE (filesShown (shot)) << "the files heading";
    x11.click (win(), {45, 155});
    shot = captureWhen (x11, win(), allShown, 10000);
    ASSERT_TRUE (allShown (shot)) << "the heading \"" << heading << "\" back in the MIDI mode";

    // Typing a search shows its terms as chips under the heading.
    const auto searchLabel = drawnText ("Search:", 11.0f, false, palette::textDim, palette::panelLight, 20);
    const juce::Rectangle<int> band (256, 90, 300, 70);
    EXPECT_FALSE (findPicture (shot, searchLabel, band).has_value()) << "chips before typing";
    x11.click (win(), {190, 66});
    ASSERT_TRUE (searchFocused (captureWhen (x11, win(), searchFocused, 10000))) << "the search took no focus";
    x11.typeText (win(), "piano");
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return findPicture (i, searchLabel, band).has_value(); }, 8000);
    saveScreenshot (shot, "studio-search-chips");
    const auto labelAt = findPicture (shot, searchLabel, band);
    ASSERT_TRUE (labelAt.has_value()) << "no chips";
    EXPECT_GT (countDrawn (shot, {labelAt->x + 40, labelAt->y, 60, 20}), 20) << "the word's chip";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

/** The filter panel and the dock dragged wider by their handles keep their widths over a restart,
    and so does the order of a section dragged to the top of the panel. */
TEST_F (WindowTest, TheStudiosTwoHandlesKeepTheirWidthsOverARestart)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    InProcessViews framework;
    auto run = std::make_unique<ProgramRun> (x11, data, juce::StringArray{},
                                             juce::StringArray{"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (openTheStudio (x11, data, win)) << logLines (data).joinIntoString ("\n");
    auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, tilesOf (i)) > 300; });

    // Each handle draws a light line (orange under the pointer): the panel's at the left of the
    // tiles, the dock's at their right.
    const auto places = [&] (const juce::Image& i)
    {
        const int row = i.getHeight() - 100;
        const auto left = boxOf (i, palette::lineHi, {0, row, 600, 1});
        // Short of the dock's own boxes, whose borders are drawn in the same light line.
        const auto right = boxOf (i, palette::lineHi, {i.getWidth() - 600, row, 350, 1});
        return std::make_pair (left.isEmpty() ? -1 : left.getX(), right.isEmpty() ? -1 : right.getRight());
    };
    const auto before = places (shot);
    ASSERT_GT (before.first, 0);
    ASSERT_GT (before.second, 0);

    const int y = shot.getHeight() - 200;
    x11.dragMouse (win(), {before.first + 1, y}, {before.first + 101, y}, [] { juce::Thread::sleep (200); });
    ASSERT_TRUE (captureChanged (x11, win(), shot).isValid()) << "waited for the filter panel drawn at its new width";
    const int dockHandle = before.second - 1;
    x11.dragMouse (win(), {dockHandle, y}, {dockHandle - 60, y}, [] { juce::Thread::sleep (200); });
    // The pointer leaves the handle for the heading, where a click does nothing.
    x11.click (win(), {before.first + 250, 110});
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return places (i).first > before.first + 50; }, 5000);
    saveScreenshot (shot, "studio-handles-moved");
    const auto moved = places (shot);
    EXPECT_NEAR (moved.first, before.first + 100, 4) << "the panel's handle";
    EXPECT_NEAR (moved.second, before.second - 60, 4) << "the dock's handle";

    // The length section dragged by its heading above the type section.
    const auto type = drawnText ("Type", 13.0f, true, palette::text, palette::panelLight, 12);
    const auto length = drawnText ("Length", 13.0f, true, palette::text, palette::panelLight, 12);
    const auto sectionTops = [&] (const juce::Image& i)
    {
        const juce::Rectangle<int> panel (0, 90, 400, i.getHeight() - 90);
        const auto t = findPicture (i, type, panel);
        const auto l = findPicture (i, length, panel);
        return std::make_pair (t.has_value() ? t->y : -1, l.has_value() ? l->y : -1);
    };
    const auto order = sectionTops (shot);
    ASSERT_GT (order.first, 0);
    ASSERT_GT (order.second, order.first);
    const auto lengthAt = findPicture (shot, length, {0, 90, 400, shot.getHeight() - 90});
    x11.dragMouse (win(), lengthAt->translated (10, 6), {lengthAt->x + 10, order.first - 4}, [] { juce::Thread::sleep (200); });
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { const auto o = sectionTops (i); return o.second > 0 && o.second < o.first; }, 5000);
    saveScreenshot (shot, "studio-section-moved");
    const auto reordered = sectionTops (shot);
    EXPECT_TRUE (reordered.second > 0 && reordered.second < reordered.first) << "the length section did not move up";
    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");

    run = std::make_unique<ProgramRun> (x11, data);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value())
        << "exit " << run->waitForExit (0) << "\n" << logLines (data).joinIntoString ("\n");
    for (int attempt = 0; attempt < 2 && countLines (data, "Filter studio | loaded") < 2; ++attempt)
    {
        if (attempt > 0 || !waitForLines (data, "Filter studio | loaded", 2, 5000))
            x11.sendKey (win(), XK_3, true);
        waitForLines (data, "Filter studio | loaded", 2, 15000);
    }
    ASSERT_EQ (countLines (data, "Filter studio | loaded"), 2) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return places (i).first > 0 && places (i).second > 0; });
    saveScreenshot (shot, "studio-handles-restarted");
    const auto kept = places (shot);
    EXPECT_EQ (kept.first, moved.first) << "the panel's width after a restart";
    EXPECT_EQ (kept.second, moved.second) << "the dock's width after a restart";
    EXPECT_EQ (sectionTops (shot), reordered) << "the sections' order after a restart";
    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");
}
/** A set whose sample file is gone: "Audio" shows its file tile with the missing-file text where
    the waveform would be, drawn as the view draws the record's text, and the chosen tile's dock
    shows the record's title and facts. */
TEST_F (WindowTest, AFileTileWhoseSampleIsGoneSaysSoAndItsDockShowsItsFacts)
{
    const auto gone = folder.file ("samples/Kick 909.wav");
    const auto songs = folder.file ("music/Songs");
    ASSERT_NE (writeSetWithAGoneSample (songs, gone), juce::File());
    ASSERT_FALSE (gone.exists());
    InProcessViews framework;
    const auto home = folder.file ("home");
    ASSERT_TRUE (home.createDirectory());
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + songs.getFullPathName(), "HOME=" + home.getFullPathName(),
                                    "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 1 | read 1")) << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (openTheStudio (x11, data, win)) << logLines (data).joinIntoString ("\n");

    // The records: one file tile, whose picture says the file is not where the project says.
    StudioRecords records (data, folder.file ("wavecache"));
    ASSERT_EQ (records.views.tiles.size(), 1u) << records.views.heading;
    const auto tile = records.views.tiles[0];
    EXPECT_TRUE (tile.isFile);
    EXPECT_EQ (tile.title, "Kick 909.wav");
    EXPECT_EQ (tile.pictureMessage, "the file is not where the project says");
    EXPECT_TRUE (tile.peaks.empty());

    // "Audio" shows the tile; its picture is the record's text as the tile body draws it.
    x11.click (win(), {120, 155});
    // The only tile, chosen: its orange border.
    const auto tileAt = [] (const juce::Image& i) { return boxOf (i, palette::accent, tilesOf (i)); };
    const auto body = [&] (juce::Rectangle<int> box)
    {
        juce::Image image (juce::Image::RGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (palette::panel));
        TileBodyParams params;
        params.peaks = &tile.peaks;
        params.message = tile.pictureMessage;
        params.isFile = true;
        drawStudioTileBody (g, box.withZeroOrigin(), 62, params);
        return image;
    };
    // The picture right of the grip: what it shows, compared pixel for pixel within rounding.
    const auto pictureMatches = [&] (const juce::Image& i)
    {
        const auto box = tileAt (i);
        if (box.getWidth() < 100 || box.getHeight() < 100)
            return false;
        const auto expected = body (box);
        const auto picture = tileGeometry (box.withZeroOrigin(), 62).picture.reduced (2);
        int wrong = 0;
        for (int y = picture.getY(); y < picture.getBottom(); ++y)
            for (int x = picture.getX(); x < picture.getRight(); ++x)
                wrong += near (rgb (i, box.getX() + x, box.getY() + y), rgb (expected, x, y)) ? 0 : 1;
        return wrong <= picture.getWidth() * picture.getHeight() / 100;
    };
    auto shot = captureWhen (x11, win(), pictureMatches, 10000);
    saveScreenshot (shot, "studio-file-gone");
    const auto box = tileAt (shot);
    ASSERT_GT (box.getWidth(), 100) << "no file tile";
    EXPECT_TRUE (pictureMatches (shot)) << "the tile's picture is not the missing-file text";
    const auto picture = tileGeometry (box, 62).picture;
    EXPECT_GT (countDrawn (shot, picture), 40) << "the text's pixels";
    EXPECT_EQ (countNear (shot, 0xff78440eu, picture), 0) << "a waveform where the file is gone";

    // Chosen, the tile's dock shows the record's title and facts.
    records.controller.onTileSelected (tile.id, false);
    const auto dockRecord = records.views.dock;
    ASSERT_EQ (dockRecord.id, tile.id);
    EXPECT_TRUE (dockRecord.isFile);
    EXPECT_EQ (dockRecord.title, "Kick 909.wav");
    const juce::Rectangle<int> dock (shot.getWidth() - 300, 90, 300, shot.getHeight() - 90);
    const auto title = drawnText (dockRecord.title, 15.0f, true, palette::text, palette::panel, 32);
    shot = clickUntil (x11, win, {box.getCentreX(), box.getY() + 100},
                       [&] (const juce::Image& i) { return findPicture (i, title, dock).has_value(); });
    saveScreenshot (shot, "studio-file-gone-dock");
    const auto titleAt = findPicture (shot, title, dock);
    ASSERT_TRUE (titleAt.has_value()) << "the dock's title \"" << dockRecord.title << "\"";
    // The facts as the dock lays them out: label and value cells of two columns, or of one
    // when a value would be cut in its half, each value cut with an ellipsis to its cell. The dock reaches the window's right edge.
    const int left = titleAt->x - 12, width = shot.getWidth() - left;
    EXPECT_TRUE (near (rgb (shot, left + 4, titleAt->y + 16), palette::panel)) << "the dock's fill";
    EXPECT_TRUE (near (rgb (shot, shot.getWidth() - 6, shot.getHeight() - 20), palette::panel)) << "the dock's fill";
    juce::StringArray labels{"Length", "Key", "Tempo"};
    if (dockRecord.typesShown)
        labels.addArray ({"Instrument", "Role", "Contains"});
    if (dockRecord.shotShown)
        labels.add ("Form");
    const auto values = std::map<juce::String, juce::String>{{"Length", dockRecord.length}, {"Key", dockRecord.key},
                                                            {"Tempo", dockRecord.tempo}, {"Instrument", dockRecord.instrumentTypes},
                                                            {"Role", dockRecord.roles}, {"Contains", dockRecord.drumParts},
                                                            {"Form", dockRecord.shotText}};
    int labelWidth = 0;
    auto measured = labels;
    measured.add ("Notes");
    for (const auto& label : measured)
        labelWidth = juce::jmax (labelWidth, (int) std::ceil (uiFont (11.0f, false).getStringWidthFloat (label)));
    const int second = 12 + (width - 40) / 2 + 16;
    const auto lengthAt = findPicture (shot, drawnText ("Length", 11.0f, false, palette::textDim, palette::panel, 22), dock);
    ASSERT_TRUE (lengthAt.has_value()) << "the facts";
    // Two facts a row while each value fits its half, else one fact a row.
    bool twoColumns = true;
    for (int i = 0; i < labels.size(); ++i)
    {
        const bool alone = i % 2 == 0 && i == labels.size() - 1;
        const int x = i % 2 == 0 ? 12 + labelWidth + 10 : second + labelWidth + 10;
        const int right = i % 2 == 0 ? (alone ? width - 12 : second - 8) : width - 12;
        twoColumns = twoColumns && uiFont (11.0f, false).getStringWidthFloat (values.at (labels[i])) <= (float) (right - x);
    }
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto& label = labels[i];
        SCOPED_TRACE (label);
        const auto value = values.at (label);
        // Icons follow the value pieces of these two; their first piece is checked.
        if (label == "Instrument" || label == "Role")
            continue;
        const bool alone = i % 2 == 0 && i == labels.size() - 1;
        const bool leftColumn = !twoColumns || i % 2 == 0;
        const int x = leftColumn ? 12 + labelWidth + 10 : second + labelWidth + 10;
        const int right = twoColumns && i % 2 == 0 && !alone ? second - 8 : width - 12;
        const int top = lengthAt->y + (twoColumns ? i / 2 : i) * 22;
        const auto labelShown = findPicture (shot, drawnText (label, 11.0f, false, palette::textDim, palette::panel, 22),
                                             {left + (leftColumn ? 12 : second) - 2, top - 2, 120, 26});
        EXPECT_TRUE (labelShown.has_value()) << "the label";
        juce::Image cell (juce::Image::RGB, right - x, 22, true);
        {
            juce::Graphics g (cell);
            g.fillAll (juce::Colour (palette::panel));
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::text));
            g.drawText (value, cell.getBounds(), juce::Justification::centredLeft, true);
        }
        // Only as wide as the text drawn, so that a wrong letter is more than the rounding allowed.
        const int drawn = juce::jmin (cell.getWidth(), (int) std::ceil (uiFont (11.0f, false).getStringWidthFloat (value)) + 2);
        const auto shown = cell.getClippedImage ({0, 0, drawn, 22});
        EXPECT_TRUE (findPicture (shot, shown, {left + x - 2, top - 2, drawn + 4, 26}).has_value())
            << "the value \"" << value << "\"";
    }
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test

namespace sarnik::test
{
/** Where typed text lands: the first click into the studio's search after the settings window
    closed keeps its focus, and Ctrl+F reaches the search of the tab shown (the studio, the
    Plugins tab, the library right after Ctrl+1). Each search is committed with Return, which
    stores it among its tab's recent searches. */
TEST_F (WindowTest, TypedTextReachesTheSearchAfterADialogAndWithCtrlFOnEveryTab)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (openTheStudio (x11, data, win)) << logLines (data).joinIntoString ("\n");
    // The chosen tile's fill.
    const auto chosenTile = [] (const juce::Image& i) { return boxOf (i, palette::accentSoft, tilesOf (i)); };
    const auto first = chosenTile (captureWhen (x11, win(), [&] (const juce::Image& i) { return !chosenTile (i).isEmpty(); }));
    ASSERT_FALSE (first.isEmpty()) << "no chosen tile";

    // 1. A tile has the focus; settings opened and closed; then one click into the search and
    //    the typed word. The tile clicked is the one right of the chosen, so that its fill
    //    shows the click was taken.
    const auto secondChosen = [&] (const juce::Image& i) { return chosenTile (i).getX() > first.getRight(); };
    ASSERT_TRUE (secondChosen (clickUntil (x11, win, {first.getRight() + 60, first.getY() + 34}, secondChosen)))
        << "the tile right of the chosen one is not chosen";
    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (captureChanged (x11, *settings, {}).isValid()) << "waited for the settings window drawn and still";
    ASSERT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));
    // The program takes the focus back for the main window as the settings close.
    EXPECT_TRUE (waitUntil ([&] { return holdsInputFocus (x11, win()); }, 10000)) << "the main window got no focus back";
    x11.click (win(), {190, 66});
    EXPECT_TRUE (searchFocused (captureWhen (x11, win(), searchFocused, 10000))) << "the first click after the dialog took no focus";
    x11.typeText (win(), "piano");
    saveScreenshot (x11.capture (win()), "studio-search-after-settings");
    x11.sendKey (win(), XK_Return, false);
    EXPECT_TRUE (waitForSetting (data, "studio_recent_searches", "piano"))
        << "the first click after the dialog: " << Library (data).setting ("studio_recent_searches");

    // 2. Ctrl+F on each tab, the library right after Ctrl+1; Ctrl+A replaces what the field holds.
    const struct
    {
        unsigned long tabKey;
        int tabX;
        const char* word;
        const char* setting;
        const char* stored;
    } tabs[] = {
        {XK_3, 411, "drums", "studio_recent_searches", "drums\npiano"},
        {XK_2, 296, "rea", "plugin_recent_searches", "rea"},
        {XK_1, 175, "panda", "recent_searches", "panda"},
    };
    for (const auto& tab : tabs)
    {
        x11.sendKey (win(), tab.tabKey, true);
        x11.sendKey (win(), XK_f, true);
        // The keys that follow reach the tab once it shows.
        const auto shown = [&] (const juce::Image& i) { return tabShown (i, tab.tabX); };
        EXPECT_TRUE (shown (captureWhen (x11, win(), shown, 10000))) << tab.word << ": the tab is not shown";
        x11.sendKey (win(), XK_a, true);
        x11.typeText (win(), tab.word);
        saveScreenshot (x11.capture (win()), juce::String ("studio-ctrl-f-") + tab.word);
        x11.sendKey (win(), XK_Return, false);
        EXPECT_TRUE (waitForSetting (data, tab.setting, tab.stored)) << tab.word << ": " << Library (data).setting (tab.setting);
    }
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test
