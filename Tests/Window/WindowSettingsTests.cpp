// The real program's keys and shortcut editor, the first-start tour and the
// settings pages.

#include "Tests/Window/WindowTestSupport.h"

namespace sarnik::test
{
namespace
{
bool isShortcutsWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 640 && w.bounds.getHeight() >= 420;
}

juce::String storedShortcuts (const juce::File& dataFolder)
{
    return Library (dataFolder).setting ("shortcuts");
}
} // namespace

TEST_F (WindowTest, KeysRunCommandsAndTheShortcutEditorGivesCtrlSToPlayStop)
{
    auto run = std::make_unique<ProgramRun> (x11, data);
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    // The import dialog of a new library keeps every key; its Close button ends it.
    const auto closeImportDialog = [&]
    {
        if (!x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value())
            return false;
        const auto dialogShown = [] (const juce::Image& i) { return near (rgb (i, 998, 400), 0xff212429u); };
        auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headerPainted (i) && dialogShown (i); });
        for (int attempt = 0; attempt < 3 && dialogShown (shot); ++attempt)
        {
            // The dialog's Close button at the card's top right.
            const auto close = boxOf (shot, 0xffe6e8eau, {900, 120, 100, 50});
            x11.click (win(), close.isEmpty() ? juce::Point<int> (958, 144) : close.getCentre());
            shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headerPainted (i) && !dialogShown (i); }, 5000);
        }
        return !dialogShown (shot);
    };
    const auto openEditor = [&]
    {
        std::optional<X11Session::Window> editor;
        for (int attempt = 0; attempt < 2 && !editor; ++attempt)
        {
            x11.sendKey (win(), XK_k, true);
            editor = x11.waitForWindow ("Keyboard shortcuts", isShortcutsWindow, attempt == 0 ? 5000 : 10000);
        }
        return editor;
    };
    ASSERT_TRUE (closeImportDialog()) << logLines (data).joinIntoString ("\n");

    // 1. Ctrl+2 is the Plugins tab, the fourth; Ctrl+1 the library again.
    // A key lost on a busy machine is sent again: switching to the tab twice changes nothing.
    const auto switchTab = [&] (unsigned long key, const char* tab)
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            x11.sendKey (win(), key, true);
            if (waitForSetting (data, "main_tab", tab, attempt == 0 ? 5000 : 10000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE (switchTab (XK_2, "3")) << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (switchTab (XK_1, "0")) << logLines (data).joinIntoString ("\n");

    // 2. Ctrl+K opens the shortcut editor: its header line, the side list's "All" row.
    auto editor = openEditor();
    ASSERT_TRUE (editor.has_value()) << logLines (data).joinIntoString ("\n");
    EXPECT_EQ (editor->bounds.getWidth(), 760);
    EXPECT_EQ (editor->bounds.getHeight(), 620);
    const auto editorPainted = [] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 400, 52), 0xff333840u); };
    auto page = captureWhen (x11, *editor, editorPainted);
    saveScreenshot (page, "shortcuts-1-editor");
    ASSERT_TRUE (editorPainted (page));
    EXPECT_TRUE (near (rgb (page, 400, 620 - 52), 0xff333840u)) << "the footer's line";
    EXPECT_TRUE (near (rgb (page, 136, 53 + 30), 0xffff8c00u)) << "the selected \"All\" row";

    // 3. The empty cap of "Play / stop" (the first command row) takes Ctrl+S.
    const juce::Rectangle<int> playRow (150 + 150, 53 + 30, 400, 32);
    // The empty cap's dashed outline, right of the Space cap.
    const auto plus = boxOf (page, 0xff454b56u, {430, 53 + 30, 150, 32});
    ASSERT_FALSE (plus.isEmpty()) << "the empty cap";
    // The window is made active first (a click on its header), so that the cap keeps the focus
    // it takes; a capture left over from an unseen attempt ends with Escape.
    const auto customShown = [&] (const juce::Image& i) { return countNear (i, 0xffa85c00u, playRow) > 20; };
    int attempts = 0;
    // The key is sent only once the cap captures, and is taken once the cap shows it; the stored
    // document may follow later on a slow machine. Escape only ends a capture still open: sent
    // after the capture ended, it would close the editor.
    const auto capturing = [&] { return countNear (x11.capture (*editor), 0xffff8c00u, playRow) > 20; };
    const auto taken = [&] { return storedShortcuts (data).contains ("ctrl + S") || customShown (x11.capture (*editor)); };
    // The active window gives its search box the focus, drawn with an orange frame.
    const auto searchFocused = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {538, 6, 208, 40}) > 150; };
    for (int attempt = 0; attempt < 3 && !taken(); ++attempt)
    {
        ++attempts;
        x11.click (*editor, {300, 26});
        if (!captureSettled (x11, *editor, searchFocused, attempt == 0 ? 5000 : 10000).isValid())
            continue;
        x11.click (*editor, plus.getCentre());
        for (int wait = 0; wait < 30 && !capturing(); ++wait)
            juce::Thread::sleep (100);
        if (!capturing())
            continue;
        x11.sendKey (*editor, XK_s, true);
        for (int wait = 0; wait < 50 && !taken(); ++wait)
            juce::Thread::sleep (100);
        if (!taken() && capturing())
            x11.sendKey (*editor, XK_Escape, false);
    }
    for (int wait = 0; wait < 50 && !storedShortcuts (data).contains ("ctrl + S"); ++wait)
        juce::Thread::sleep (100);
    const auto stored = storedShortcuts (data);
    EXPECT_TRUE (stored.contains ("<MAPPING commandId=\"1\" description=\"Play / stop\" key=\"ctrl + S\"/>")) << stored;
    page = captureWhen (x11, *editor, customShown, 5000);
    if (!customShown (page) && countNear (page, 0xffff8c00u, playRow) > 20)
    {
        // A late click of an unseen attempt left the new cap capturing: Escape ends it unchanged.
        x11.sendKey (*editor, XK_Escape, false);
        page = captureWhen (x11, *editor, customShown, 5000);
    }
    saveScreenshot (page, "shortcuts-2-ctrl-s");
    EXPECT_TRUE (customShown (page)) << "the custom key cap's orange border; attempts " << attempts;

    // 4. Escape closes the editor.
    for (int attempt = 0; attempt < 2 && !x11.windowsTitled ("Keyboard shortcuts").empty(); ++attempt)
    {
        x11.sendKey (*editor, XK_Escape, false);
        for (int wait = 0; wait < 30 && !x11.windowsTitled ("Keyboard shortcuts").empty(); ++wait)
            juce::Thread::sleep (100);
    }
    EXPECT_TRUE (x11.windowsTitled ("Keyboard shortcuts").empty());

    // 5. Ctrl+comma opens the settings window; its Shortcuts page switches play while moving.
    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    // The side list holds the six pages: the last row is the Shortcuts page.
    const juce::Point<int> shortcutsRow (75, 16 + 32 * 5 + 15);
    auto settingsShot = captureWhen (x11, *settings, [] (const juce::Image& i) { return i.getWidth() >= 760; });
    for (int attempt = 0; attempt < 2 && Library (data).setting ("settings_page") != "5"; ++attempt)
    {
        x11.click (*settings, shortcutsRow);
        waitForSetting (data, "settings_page", "5", attempt == 0 ? 3000 : 8000);
    }
    ASSERT_EQ (Library (data).setting ("settings_page"), "5");
    const auto shortcutsPage = [] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 134, 16 + 32 * 5 + 15), 0xffff8c00u); };
    settingsShot = captureWhen (x11, *settings, shortcutsPage, 5000);
    saveScreenshot (settingsShot, "shortcuts-3-settings-page");
    EXPECT_TRUE (shortcutsPage (settingsShot)) << "the selected side-list row";
    // The switch is the row's control at the right end of the second row.
    const juce::Point<int> toggle (150 + 610 - 24 - 17, 18 + 38 + 34 + 48 + 24);
    for (int attempt = 0; attempt < 2 && Library (data).setting ("shortcuts_autoplay") != "1"; ++attempt)
    {
        x11.click (*settings, toggle);
        waitForSetting (data, "shortcuts_autoplay", "1", attempt == 0 ? 3000 : 8000);
    }
    EXPECT_EQ (Library (data).setting ("shortcuts_autoplay"), "1");

    // "Edit shortcuts..." at the first row's right end: the editor covers the settings window,
    // so that only one footer shows.
    const juce::Point<int> editButton (150 + 610 - 24 - 40, 18 + 38 + 34 + 24);
    std::optional<X11Session::Window> fromSettings;
    for (int attempt = 0; attempt < 2 && !fromSettings; ++attempt)
    {
        x11.click (*settings, editButton);
        fromSettings = x11.waitForWindow ("Keyboard shortcuts", isShortcutsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (fromSettings.has_value()) << logLines (data).joinIntoString ("\n");
    const auto settingsNow = x11.windowsTitled ("Settings");
    ASSERT_FALSE (settingsNow.empty());
    EXPECT_TRUE (fromSettings->bounds.contains (settingsNow.front().bounds))
        << fromSettings->bounds.toString() << " over " << settingsNow.front().bounds.toString();
    saveScreenshot (x11.capture (*fromSettings), "shortcuts-3b-editor-over-settings");
    for (int attempt = 0; attempt < 2 && !x11.windowsTitled ("Keyboard shortcuts").empty(); ++attempt)
    {
        x11.sendKey (*fromSettings, XK_Escape, false);
        for (int wait = 0; wait < 30 && !x11.windowsTitled ("Keyboard shortcuts").empty(); ++wait)
            juce::Thread::sleep (100);
    }
    EXPECT_TRUE (x11.windowsTitled ("Keyboard shortcuts").empty());
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));

    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");

    // 6. After a restart the editor shows Ctrl+S on Play / stop again.
    run = std::make_unique<ProgramRun> (x11, data);
    ASSERT_TRUE (closeImportDialog()) << logLines (data).joinIntoString ("\n");
    editor = openEditor();
    ASSERT_TRUE (editor.has_value()) << logLines (data).joinIntoString ("\n");
    page = captureWhen (x11, *editor, [&] (const juce::Image& i) { return editorPainted (i) && customShown (i); });
    saveScreenshot (page, "shortcuts-4-after-restart");
    EXPECT_TRUE (customShown (page)) << "the stored key after a restart";
    EXPECT_FALSE (logHas (data, "Shortcuts | saved keys not readable"));
    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");
}

namespace
{
/** How many of a grid of points differ between two pictures of one size. */
int changedPoints (const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return INT_MAX;
    int changed = 0;
    for (int y = 4; y < a.getHeight(); y += 8)
        for (int x = 4; x < a.getWidth(); x += 8)
            changed += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
    return changed;
}

/** The box of the orange ring below the header: the pixels of the accent orange joined to the
    topmost one, so that the card's progress bar further down is not part of it. Empty when
    there is no orange there. */
juce::Rectangle<int> targetOutline (const juce::Image& shot)
{
    const auto orange = [&] (int x, int y)
    { return x >= 0 && y >= 44 && x < shot.getWidth() && y < shot.getHeight() && near (rgb (shot, x, y), 0xffff8c00u); };
    std::vector<juce::Point<int>> open;
    for (int y = 44; y < shot.getHeight() && open.empty(); ++y)
        for (int x = 0; x < shot.getWidth() && open.empty(); ++x)
            if (orange (x, y))
                open.push_back ({x, y});
    std::set<std::pair<int, int>> seen;
    juce::Rectangle<int> box;
    while (!open.empty())
    {
        const auto p = open.back();
        open.pop_back();
        if (!orange (p.x, p.y) || !seen.insert ({p.x, p.y}).second)
            continue;
        box = box.isEmpty() ? juce::Rectangle<int> (p.x, p.y, 1, 1) : box.getUnion ({p.x, p.y, 1, 1});
        const juce::Point<int> around[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        for (const auto& d : around)
            open.push_back (p + d);
    }
    return box;
}
} // namespace

/** A first start on an empty data folder: the tour starts by itself over its example projects,
    walks its eleven steps with the arrow keys (each captured), and Done stores "tour_seen" and
    gives back the empty library with its import dialog. */
TEST_F (WindowTest, AFirstStartWalksTheNewUserThroughTheTour)
{
    ProgramRun run (x11, data, {}, {}, false);
    ASSERT_TRUE (run.started());
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());

    // Step 1: the card in the middle of the window, everything else dimmed.
    auto shot = captureWhen (x11, win(), [] (const juce::Image& i)
                             { return i.getWidth() > 1000 && near (rgb (i, i.getWidth() / 2, i.getHeight() / 2), 0xff212429u)
                                      && !near (rgb (i, i.getWidth() - 100, 2), 0xff1a1d21u); });
    saveScreenshot (shot, "tour-01");
    EXPECT_TRUE (near (rgb (shot, shot.getWidth() / 2, shot.getHeight() / 2), 0xff212429u)) << "the card";
    EXPECT_FALSE (near (rgb (shot, shot.getWidth() - 100, 2), 0xff1a1d21u)) << "the header is dimmed";
    EXPECT_TRUE (Library (data).setting ("tour_seen").isEmpty());

    for (int step = 2; step <= 11; ++step)
    {
        const auto before = shot;
        x11.sendKey (win(), XK_Right, false);
        shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return changedPoints (before, i) > 200; }, 30000);
        if (changedPoints (before, shot) <= 200)
        {
            // A key lost on a busy machine: once more. The wait before it is long, since a key
            // that was only slow would otherwise take the tour two steps on, past its end.
            x11.sendKey (win(), XK_Right, false);
            shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return changedPoints (before, i) > 200; });
        }
        ASSERT_GT (changedPoints (before, shot), 200) << "step " << step << " did not show";
        saveScreenshot (shot, juce::String ("tour-") + (step < 10 ? "0" : "") + juce::String (step));
        if (step == 2)
        {
            // The "Add projects" button of the library bar, outlined in orange: its left edge is
            // orange, and a few pixels in, between the outline and the button, the bar is not.
            const auto outline = targetOutline (shot);
            ASSERT_GE (outline.getHeight(), 30) << "no orange outline around the target: " << outline.toString();
            ASSERT_GE (outline.getWidth(), 40) << outline.toString();
            EXPECT_TRUE (near (rgb (shot, outline.getX() + 1, outline.getCentreY()), 0xffff8c00u));
            EXPECT_FALSE (near (rgb (shot, outline.getX() + 4, outline.getCentreY()), 0xffff8c00u));
            EXPECT_GT (outline.getCentreX(), shot.getWidth() / 2) << "the button sits at the bar's right";
        }
    }
    EXPECT_TRUE (Library (data).setting ("tour_seen").isEmpty()) << "not seen before its end";

    // Done on the last step: the tour is seen, and the empty library asks for folders again.
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitForSetting (data, "tour_seen", "1", 10000));
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return near (rgb (i, 998, 400), 0xff212429u) && headerPainted (i); });
    saveScreenshot (shot, "tour-done");
    EXPECT_TRUE (headerPainted (shot)) << "nothing dims the window any more";
    EXPECT_EQ (rgb (shot, 998, 400), 0xff212429u) << "the import dialog's card";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");

    // The next start shows no tour.
    ProgramRun again (x11, data, {}, {}, false);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return headerPainted (i) && near (rgb (i, 998, 400), 0xff212429u); });
    EXPECT_TRUE (headerPainted (shot));
    EXPECT_EQ (closeAndWait (x11, win, again), 0);
}

namespace
{
/** The points of the area whose colour differs between the two pictures. */
int differingPoints (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
    return changed;
}

/** Clicks the settings window's side-list row until the page is stored as shown. */
bool showSettingsPage (const X11Session& x11, const juce::File& data, const X11Session::Window& settings, int page)
{
    for (int attempt = 0; attempt < 2 && Library (data).setting ("settings_page") != juce::String (page); ++attempt)
    {
        x11.click (settings, {75, 16 + 32 * page + 15});
        waitForSetting (data, "settings_page", juce::String (page), attempt == 0 ? 3000 : 8000);
    }
    return Library (data).setting ("settings_page") == juce::String (page);
}
} // namespace

TEST_F (WindowTest, WithoutAProgramToOpenItsFilesTheSettingsWindowSaysWhereTheyAreAndKeepsTakingClicks)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // No opener on the program's path, as on a computer without one: every open fails the same way.
    const auto noPrograms = folder.file ("no programs");
    ASSERT_TRUE (noPrograms.createDirectory());
    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1", "PATH=" + noPrograms.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win, true)) << logLines (data).joinIntoString ("\n");

    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 1));
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 0));
    const auto page = captureWhen (x11, *settings, [] (const juce::Image& i) { return i.getWidth() >= 760; });

    // The General page's buttons at the right of their rows: "Show" of the data folder, and
    // "Show data being sent" of the usage data.
    const struct
    {
        const char* what;
        juce::Point<int> button;
        juce::String logged;
        juce::File place;
    } cases[] = {
        {"usage-data", {150 + 610 - 24 - 120, 18 + 38 + 90 + 12 + 28 + 6 + 3 * 48 + 12 + 28 + 6 + 48 + 24},
         "Usage | preview not opened | ", data.getChildFile ("usage_preview.json")},
        {"data-folder", {150 + 610 - 24 - 120, 18 + 38 + 90 + 12 + 28 + 6 + 24}, "Data folder | not shown | ", data},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The notice darkens the settings window around its box, the side list too.
        const auto noticed = [&] (const juce::Image& i) { return i.getWidth() >= 760 && !near (rgb (i, 20, 40), rgb (page, 20, 40)); };
        const auto shot = clickUntil (x11, [&] { return *settings; }, c.button, noticed, 5000);
        ASSERT_TRUE (logHas (data, c.logged)) << logLines (data).joinIntoString ("\n");
        saveScreenshot (shot, juce::String ("settings-not-opened-") + c.what);
        ASSERT_TRUE (noticed (shot)) << "the notice is over the settings window";
        EXPECT_GT (countDrawn (shot, {130, shot.getHeight() / 2 - 80, 500, 160}), 300) << "its text is there";
        // The notice's Close ends it; the window then takes clicks again: a side-list row shows its page.
        const auto close = boxOf (shot, 0xffff8c00u, shot.getBounds());
        ASSERT_FALSE (close.isEmpty()) << "the notice's Close button";
        const auto closed = [&] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 20, 40), rgb (page, 20, 40)); };
        const auto after = clickUntil (x11, [&] { return *settings; }, close.getCentre(), closed, 5000);
        ASSERT_TRUE (closed (after)) << "the notice closed";
        EXPECT_TRUE (showSettingsPage (x11, data, *settings, 1)) << "the side list takes the click";
        EXPECT_TRUE (showSettingsPage (x11, data, *settings, 0));
    }
    // The file the notice names is there.
    EXPECT_TRUE (data.getChildFile ("usage_preview.json").existsAsFile());
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

TEST_F (WindowTest, TheSettingsPagesTurnTooltipsOffPlayTheChordWriteTheReportAndTheAboutCardFindsAnUpdate)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // A home of its own, so that the report lands in a Downloads folder the test can look into.
    const auto home = folder.file ("home");
    const auto downloads = home.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());

    // The check at the start finds nothing; the about card's own check then finds 1.5.0.
    LoopbackHttpServer server;
    server.script ({404, "not here", {}, false, false});
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    markTourSeen (data);
    ASSERT_TRUE (Library (data).exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('download_folder_address', '"
                                      + juce::String (server.address ("/downloads/sarnik/")) + "')"));

    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1", "HOME=" + home.getFullPathName(),
                     "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    // Reading the fixtures brings the usage question, which Return does not answer.
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win, true)) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (waitForSetting (data, "usage_consent", "granted"));
    ASSERT_TRUE (server.waitForRequests (1, 15000)) << "the check at the start";
    EXPECT_EQ (countLines (data, "Update | notice shown"), 0);

    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    captureWhen (x11, *settings, [] (const juce::Image& i) { return i.getWidth() >= 760; });

    // 1. Look and Feel: the selected side-list row, then its tooltips switch turned off.
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 1));
    const auto rowSelected = [] (const juce::Image& i, int page)
    { return i.getWidth() >= 760 && near (rgb (i, 20, 16 + 32 * page + 15), 0xffff8c00u) && near (rgb (i, 134, 16 + 32 * page + 15), 0xffff8c00u); };
    auto page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return rowSelected (i, 1); }, 5000);
    saveScreenshot (page, "settings-walk-1-look-and-feel");
    EXPECT_TRUE (rowSelected (page, 1)) << "the selected Look and Feel row";
    EXPECT_FALSE (near (rgb (page, 20, 16 + 15), 0xffff8c00u)) << "General is no longer selected";
    EXPECT_NE (Library (data).setting ("tooltips"), "0") << "on for a new user";
    const juce::Point<int> tooltipsSwitch (150 + 610 - 24 - 17, 18 + 38 + 34 + 48 + 24);
    for (int attempt = 0; attempt < 2 && Library (data).setting ("tooltips") != "0"; ++attempt)
    {
        x11.click (*settings, tooltipsSwitch);
        waitForSetting (data, "tooltips", "0", attempt == 0 ? 3000 : 8000);
    }
    EXPECT_EQ (Library (data).setting ("tooltips"), "0");
    const auto switchedOff = [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {tooltipsSwitch.x - 17, tooltipsSwitch.y - 10, 34, 20}) < 20; };
    page = captureWhen (x11, *settings, switchedOff, 5000);
    saveScreenshot (page, "settings-walk-2-tooltips-off");
    EXPECT_TRUE (switchedOff (page)) << "the switch drawn off";

    // 2. Audio: "Play" in the last row starts the test chord, its button then offers "Stop".
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 2));
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return rowSelected (i, 2); }, 5000);
    ASSERT_TRUE (rowSelected (page, 2)) << "the selected Audio row";
    const int testRowTop = 18 + 38 + 34 + 48 * 3 + 36 + 34 + 48;
    const juce::Rectangle<int> testButton (150 + 610 - 24 - 240, testRowTop + 10, 240, 28);
    const auto beforePlay = page;
    // Inside the border, which only the pointer over the button changes. The chord is short:
    // the button says "Stop" only while it sounds, so the pictures are taken often.
    const juce::Rectangle<int> label (testButton.getCentreX() - 40, testButton.getCentreY() - 8, 80, 16);
    const auto playing = [&] (const juce::Image& i) { return differingPoints (beforePlay, i, label) > 20; };
    juce::Image played;
    for (int attempt = 0; attempt < 2 && !playing (played); ++attempt)
    {
        x11.click (*settings, testButton.getCentre());
        for (int wait = 0; wait < 60; ++wait)
        {
            played = x11.capture (*settings);
            if (played.isValid() && playing (played))
                break;
            juce::Thread::sleep (50);
        }
    }
    saveScreenshot (played, "settings-walk-3-test-chord");
    EXPECT_TRUE (played.isValid() && playing (played)) << "the button's text changed to Stop";
    EXPECT_FALSE (logHas (data, "Audio output | error")) << logLines (data).joinIntoString ("\n");

    // 3. General: "Create" asks first; its confirming button writes the zip into Downloads.
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 0));
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return rowSelected (i, 0); }, 5000);
    const auto create = boxOf (page, 0xffff8c00u, {400, 90, 320, 44});
    ASSERT_FALSE (create.isEmpty()) << "the orange Create button in the recommended box";
    // The question dims the whole window, the side list's orange row too.
    const auto asked = [&] (const juce::Image& i) { return differingPoints (page, i, {0, 0, 760, 60}) > 2000; };
    auto question = clickUntil (x11, [&] { return *settings; }, create.getCentre(), asked, 5000);
    saveScreenshot (question, "settings-walk-4-report-question");
    ASSERT_TRUE (asked (question)) << "the question over the page";
    EXPECT_TRUE (downloads.findChildFiles (juce::File::findFiles, false, "*.zip").isEmpty()) << "nothing before the answer";
    for (int attempt = 0; attempt < 3 && !logHas (data, "Diagnostic report | "); ++attempt)
    {
        const auto shot = x11.capture (*settings);
        const auto confirm = boxOf (shot, 0xffff8c00u, shot.getBounds());
        if (!confirm.isEmpty())
            x11.click (*settings, confirm.getCentre());
        waitForLog (data, "Diagnostic report | ", 5000);
    }
    ASSERT_TRUE (logHas (data, "Diagnostic report | written | " + downloads.getFullPathName() + "/"))
        << logLines (data).joinIntoString ("\n");
    const auto zips = downloads.findChildFiles (juce::File::findFiles, false, "*.zip");
    ASSERT_EQ (zips.size(), 1);
    {
        juce::ZipFile zip (zips[0]);
        EXPECT_GT (zip.getNumEntries(), 1);
        EXPECT_NE (zip.getEntry ("sarnik.log"), nullptr);
    }
    // The notice that says where the report went, in the question's place.
    const auto saved = captureSettled (x11, *settings, [&] (const juce::Image& i) { return asked (i) && !samePicture (question, i); });
    ASSERT_TRUE (saved.isValid()) << "no notice of the saved report";
    saveScreenshot (saved, "settings-walk-5-report-saved");
    // Escape ends the notice, a second one the window. An Escape lost on a busy machine is sent again.
    const auto noticeGone = [&] { return ! x11.windowsTitled ("Settings").empty() && !asked (x11.capture (*settings)); };
    for (int attempt = 0; attempt < 2 && !noticeGone(); ++attempt)
    {
        x11.sendKey (*settings, XK_Escape, false);
        waitUntil (noticeGone, attempt == 0 ? 5000 : 10000);
    }
    EXPECT_TRUE (noticeGone()) << "Escape did not end the notice alone";
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));

    // 4. The title opens the about card; its check finds 1.5.0 and the button becomes "Download".
    const auto uncovered = [&] (const juce::Image& i) { return headerPainted (i) && x11.windowsTitled ("Settings").empty(); };
    auto shot = captureWhen (x11, win(), uncovered, 5000);
    for (int attempt = 0; attempt < 2 && !logHas (data, "Window | about shown"); ++attempt)
    {
        x11.click (win(), {40, 22});
        waitForLog (data, "Window | about shown", attempt == 0 ? 3000 : 8000);
    }
    ASSERT_TRUE (logHas (data, "Window | about shown")) << logLines (data).joinIntoString ("\n");
    shot = captureChanged (x11, win(), shot);
    ASSERT_TRUE (shot.isValid()) << "the about card is not drawn";
    saveScreenshot (shot, "settings-walk-6-about");
    const int centreX = shot.getWidth() / 2, cardTop = shot.getHeight() / 2 - 220;
    const auto face = rgb (shot, centreX, cardTop + 4);
    int cardRight = centreX;
    while (cardRight < shot.getWidth() && near (rgb (shot, cardRight, cardTop + 4), face))
        ++cardRight;
    const int updateY = cardTop + 297 + 16;
    int buttonRight = cardRight - 20;
    while (buttonRight > centreX - 200 && near (rgb (shot, buttonRight, updateY), face))
        --buttonRight;
    ASSERT_GT (buttonRight, centreX - 200) << "the update button on the card";
    const juce::Rectangle<int> updateRow (cardRight - 460, updateY - 16, 460, 32);
    const int orangeBefore = countNear (shot, 0xffff8c00u, updateRow);
    const size_t requestsBefore = server.requests().size();
    const auto offered = [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, updateRow) > orangeBefore + 800; };
    x11.click (win(), {buttonRight - 15, updateY});
    ASSERT_TRUE (server.waitForRequests (requestsBefore + 1, 10000)) << "the card's own check";
    shot = captureWhen (x11, win(), offered, 10000);
    saveScreenshot (shot, "settings-walk-7-about-download");
    EXPECT_TRUE (offered (shot)) << "the orange Download button: " << countNear (shot, 0xffff8c00u, updateRow) << " against "
                                 << orangeBefore;
    EXPECT_TRUE (waitForLog (data, "Update | server has 1.5.0", 5000)) << logLines (data).joinIntoString ("\n");
    x11.sendKey (win(), XK_Escape, false);

    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
    // The switch stays off for the next start.
    EXPECT_EQ (Library (data).setting ("tooltips"), "0");
}
} // namespace sarnik::test

namespace sarnik::test
{
TEST_F (WindowTest, AChosenLanguageLeavesNoMenuDrawn)
{
    auto run = std::make_unique<ProgramRun> (x11, data);
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    const auto dialogShown = [] (const juce::Image& i) { return near (rgb (i, 998, 400), 0xff212429u); };
    auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headerPainted (i) && dialogShown (i); });
    for (int attempt = 0; attempt < 3 && dialogShown (shot); ++attempt)
    {
        const auto close = boxOf (shot, 0xffe6e8eau, {900, 120, 100, 50});
        x11.click (win(), close.isEmpty() ? juce::Point<int> (958, 144) : close.getCentre());
        shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headerPainted (i) && !dialogShown (i); }, 5000);
    }
    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value());
    for (int attempt = 0; attempt < 2 && Library (data).setting ("settings_page") != "1"; ++attempt)
    {
        x11.click (*settings, {75, 16 + 32 + 15});
        waitForSetting (data, "settings_page", "1", attempt == 0 ? 3000 : 8000);
    }
    // The Look and Feel page with its side-list row selected, drawn in full.
    const auto before = captureSettled (x11, *settings, [] (const juce::Image& i)
                                        { return i.getWidth() >= 760 && near (rgb (i, 134, 16 + 32 + 15), 0xffff8c00u); });
    ASSERT_TRUE (before.isValid()) << "the Look and Feel page is not shown";
    saveScreenshot (before, "language-1-page");
    // Where the menu opens under the language choice: the page's empty right half.
    const juce::Rectangle<int> menuArea (500, 135, 120, 190);
    const auto changedIn = [&] (const juce::Image& a, const juce::Image& b)
    {
        int changed = 0;
        for (int y = menuArea.getY(); y < menuArea.getBottom(); y += 4)
            for (int x = menuArea.getX(); x < menuArea.getRight(); x += 4)
                changed += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
        return changed;
    };
    juce::Image menu;
    for (int attempt = 0; attempt < 2 && (!menu.isValid() || changedIn (before, menu) == 0); ++attempt)
    {
        x11.click (*settings, {150 + 610 - 24 - 40, 18 + 38 + 34 + 24});
        menu = captureWhen (x11, *settings, [&] (const juce::Image& i) { return changedIn (before, i) > 20; }, 5000);
    }
    saveScreenshot (menu, "language-2-menu");
    ASSERT_GT (changedIn (before, menu), 20) << "the menu did not open";
    // Its third item, Deutsch. Under load a click right after the menu opened may go unseen: the
    // menu, opened again if it closed, takes a second one.
    for (int attempt = 0; attempt < 2 && Library (data).setting ("language") != "de"; ++attempt)
    {
        if (attempt > 0 && changedIn (before, x11.capture (*settings)) <= 20)
        {
            x11.click (*settings, {150 + 610 - 24 - 40, 18 + 38 + 34 + 24});
            captureWhen (x11, *settings, [&] (const juce::Image& i) { return changedIn (before, i) > 20; }, 5000);
        }
        x11.click (*settings, {540, 185});
        waitForSetting (data, "language", "de", attempt == 0 ? 5000 : 10000);
    }
    ASSERT_EQ (Library (data).setting ("language"), "de");
    const auto chosen = captureWhen (x11, *settings, [&] (const juce::Image& i) { return changedIn (before, i) == 0; }, 3000);
    saveScreenshot (chosen, "language-3-chosen");
    EXPECT_EQ (changedIn (before, chosen), 0) << "the closed menu is drawn no more";
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));
    EXPECT_EQ (closeAndWait (x11, win, *run), 0);
}
} // namespace sarnik::test
