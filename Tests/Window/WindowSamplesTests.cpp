// The real program finding missing samples: the locate box, its chosen file and
// the sample folders the settings keep.

#include "Tests/Window/WindowTestSupport.h"

namespace sarnik::test
{
namespace
{
/** A short mono 16-bit WAV file of silence. */
bool writeWav (const juce::File& file)
{
    juce::MemoryOutputStream out;
    const int frames = 4410, rate = 44100;
    const auto word = [&] (int v) { out.writeInt (v); };
    out.write ("RIFF", 4);
    word (36 + frames * 2);
    out.write ("WAVEfmt ", 8);
    word (16);
    out.writeShort (1);
    out.writeShort (1);
    word (rate);
    word (rate * 2);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    word (frames * 2);
    for (int i = 0; i < frames; ++i)
        out.writeShort ((short) ((i % 100) * 100 - 5000));
    return file.replaceWithData (out.getData(), out.getDataSize());
}

/** The project's missing samples as "name|expected path" lines, and the stored choices. */
juce::StringArray missingOf (const juce::File& data, const juce::String& projectPath)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT m.file_name, m.expected_path FROM missing_samples m JOIN projects p ON p.id = m.project_id "
                        "WHERE p.path = ?1 ORDER BY m.expected_path",
                        -1, &stmt, nullptr);
    sqlite3_bind_text (stmt, 1, projectPath.toRawUTF8(), -1, SQLITE_TRANSIENT);
    juce::StringArray lines;
    while (sqlite3_step (stmt) == SQLITE_ROW)
        lines.add (juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0)) + "|"
                   + juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 1)));
    sqlite3_finalize (stmt);
    return lines;
}

int choicesStored (const juce::File& data)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT count(*) FROM user_sample_choices", -1, &stmt, nullptr);
    const int n = sqlite3_step (stmt) == SQLITE_ROW ? sqlite3_column_int (stmt, 0) : -1;
    sqlite3_finalize (stmt);
    return n;
}
} // namespace

/** Clicks until the log has the line: now and then the first click right after a window
    changed goes unseen, and a second one is taken. */
bool clickUntilLogged (const X11Session& x11, const X11Session::Window& window, juce::Point<int> point,
                       const juce::File& data, const juce::String& line, int count = 1)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        x11.click (window, point);
        if (waitForLines (data, line, count, attempt == 0 ? 3000 : 8000))
            return true;
    }
    return false;
}


/** The fixture sets read through the import dialog, the table of seven shown; returns the
    path of the Live 8 set (row 4) or an empty text when a step failed. */
juce::String readTheSets (const X11Session& x11, const juce::File& data, const juce::File& sets,
                          const std::function<X11Session::Window()>& win)
{
    if (!showTheSetsInTheTable (x11, data, win))
        return {};
    juce::StringArray names;
    for (const auto& file : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
        if (file.getSize() > 100)
            names.add (file.getFullPathName());
    names.sortNatural();
    return names.size() == 7 ? names[4] : juce::String();
}

/** Opens the Live 8 set's samples tab; true once its first row shows the framed missing cell. */
bool openTheSamplesTab (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                        juce::Image& shot)
{
    // The set misses samples: the head carries its chips line and the tab row stands lower.
    constexpr int left = 255, tabsY = 219, samplesTop = 234 + 30;
    // Now and then the first click after the table changed goes unseen: one more double click.
    bool loaded = false;
    for (int attempt = 0; attempt < 2 && !loaded; ++attempt)
    {
        x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
        loaded = waitForLines (data, "Project view | loaded | ms", 1, attempt == 0 ? 5000 : 10000);
    }
    if (!loaded)
        return false;
    const auto missingWord = [&] (const juce::Image& i) { return countNear (i, 0xffecd23cu, {left + 314 + 8, samplesTop + 6, 60, 20}) > 5; };
    for (int attempt = 0; attempt < 3 && !(shot.isValid() && missingWord (shot)); ++attempt)
    {
        x11.click (win(), {469, tabsY});
        shot = captureWhen (x11, win(), missingWord, 4000);
    }
    return missingWord (shot);
}

/** The window of the locate box of one of the samples, and that sample's name. */
std::optional<std::pair<X11Session::Window, juce::String>> waitForLocateBox (const X11Session& x11, const juce::StringArray& missing)
{
    for (int attempt = 0; attempt < 40; ++attempt, juce::Thread::sleep (100))
        for (const auto& line : missing)
        {
            const auto name = line.upToFirstOccurrenceOf ("|", false, false);
            const auto found = x11.windowsTitled ("Locate " + name);
            if (!found.empty())
                return std::make_pair (found.front(), name);
        }
    return std::nullopt;
}

/** Clicks a missing sample's cell until its locate box shows (twice at most). */
std::optional<std::pair<X11Session::Window, juce::String>> clickForLocateBox (const X11Session& x11,
                                                                              const X11Session::Window& window,
                                                                              juce::Point<int> cell,
                                                                              const juce::StringArray& missing)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        x11.click (window, cell);
        if (auto found = waitForLocateBox (x11, missing))
            return found;
    }
    return std::nullopt;
}

TEST_F (WindowTest, AMissingSampleIsLocatedWithAChosenFileAndTheChoiceUndone)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto chosen = folder.file ("music/found/chosen kick.wav");
    chosen.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeWav (chosen));

    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_FILE_CHOOSER_ANSWER=" + chosen.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    const auto project = readTheSets (x11, data, sets, win);
    ASSERT_TRUE (project.isNotEmpty()) << logLines (data).joinIntoString ("\n");
    const auto missingBefore = missingOf (data, project);
    ASSERT_GT (missingBefore.size(), 1) << project;
    ASSERT_EQ (choicesStored (data), 0);

    // The Live 8 set's samples tab: the first row's framed cell opens the locate box.
    constexpr int left = 255, samplesTop = 234 + 30, waveX = left + 314;
    juce::Image shot;
    ASSERT_TRUE (openTheSamplesTab (x11, data, win, shot));
    const auto missingWord = [&] (const juce::Image& i, int r) { return countNear (i, 0xffecd23cu, {waveX + 8, samplesTop + 32 * r + 6, 60, 20}); };
    const auto rowsBefore = shot;
    const auto located = clickForLocateBox (x11, win(), {waveX + 100, samplesTop + 16}, missingBefore);
    saveScreenshot (x11.capture (win()), "samples-0-clicked");
    ASSERT_TRUE (located.has_value()) << "the locate box's window\n" << logLines (data).joinIntoString ("\n");
    const auto box = std::optional<X11Session::Window> (located->first);
    const auto sampleName = located->second;
    auto boxShot = captureWhen (x11, *box, [] (const juce::Image& i) { return i.getWidth() >= 500; });
    saveScreenshot (boxShot, "samples-1-locate-box");
    // Without sample folders "Choose file..." is the accent button in the empty list.
    const auto chooseFile = boxOf (boxShot, 0xffff8c00u, boxShot.getBounds().withTrimmedTop (40));
    ASSERT_FALSE (chooseFile.isEmpty());
    EXPECT_GT (countNear (boxShot, 0xff454b56u, boxShot.getBounds()), 100) << "the dashed empty list";
    // The chosen file is stored, the set read again, and the sample is found.
    ASSERT_TRUE (clickUntilLogged (x11, *box, chooseFile.getCentre(), data, "Sample choice | save | "))
        << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 2, 30000)) << logLines (data).joinIntoString ("\n");
    const auto barShown = [&] (const juce::Image& i) { return countNear (i, 0xff2a1f10u, {left + 40, 234 + 14, 300, 36}) > 1000; };
    shot = captureWhen (x11, win(), barShown);
    saveScreenshot (shot, "samples-2-chosen");
    EXPECT_TRUE (barShown (shot)) << "the choice bar";
    const auto missingAfter = missingOf (data, project);
    EXPECT_EQ (missingAfter.size(), missingBefore.size() - 1) << missingAfter.joinIntoString ("\n");
    for (const auto& line : missingAfter)
        EXPECT_FALSE (line.startsWith (sampleName + "|")) << line;
    EXPECT_EQ (choicesStored (data), 1);

    // Undo: the choice goes, the set is read again, and it misses what it missed before.
    const int barRight = shot.getWidth() - 16;
    const auto undo = boxOf (shot, 0xffe6e8eau, {barRight - 12 - 24 - 5 - 90, 234 + 18, 90, 28});
    ASSERT_FALSE (undo.isEmpty()) << "the Undo button's text";
    ASSERT_TRUE (clickUntilLogged (x11, win(), undo.getCentre(), data, "Sample choice | undo | action"))
        << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 3, 30000)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return !barShown (i) && missingWord (i, 0) > 5; });
    saveScreenshot (shot, "samples-3-undone");
    EXPECT_FALSE (barShown (shot));
    EXPECT_EQ (missingOf (data, project), missingBefore);
    EXPECT_EQ (choicesStored (data), 0);
    // The rows look as they did before the choice.
    int changed = 0;
    for (int y = samplesTop; y < samplesTop + 32 * 10; ++y)
        for (int x = left; x < left + 840; ++x)
            changed += rgb (shot, x, y) != rgb (rowsBefore, x, y) ? 1 : 0;
    EXPECT_EQ (changed, 0) << "pixels of the sample rows that differ after the undo";

    // Quitting with the box open: the box outlives the content and reports its close to no one.
    ASSERT_TRUE (clickForLocateBox (x11, win(), {waveX + 100, samplesTop + 16}, missingBefore).has_value())
        << "the locate box again";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

TEST_F (WindowTest, TheLocateBoxListsTheSampleFoldersFileAndUsesIt)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto samples = folder.file ("music/samples");
    samples.createDirectory();

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    const auto project = readTheSets (x11, data, sets, win);
    ASSERT_TRUE (project.isNotEmpty()) << logLines (data).joinIntoString ("\n");
    const auto missing = missingOf (data, project);
    {
        // The sample folder is set once the sets are read, so that the read itself finds nothing there.
        Library library (data);
        ASSERT_TRUE (library.exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('sample_folders', '"
                                   + samples.getFullPathName().replace ("'", "''") + "')"));
    }

    juce::Image shot;
    ASSERT_TRUE (openTheSamplesTab (x11, data, win, shot));
    const juce::Point<int> firstCell{255 + 314 + 100, 234 + 30 + 16};
    auto located = clickForLocateBox (x11, win(), firstCell, missing);
    ASSERT_TRUE (located.has_value()) << logLines (data).joinIntoString ("\n");
    const auto name = located->second;
    // An empty folder: nothing found. The box goes with a click beside it.
    const auto searched = [] (const juce::Image& i) { return i.getWidth() >= 500 && countNear (i, 0xff454b56u, i.getBounds()) > 100; };
    auto boxShot = captureWhen (x11, located->first, searched, 5000);
    saveScreenshot (boxShot, "samples-4-nothing-found");
    EXPECT_TRUE (searched (boxShot)) << "the dashed empty list after the search";
    x11.click (win(), {700, 150});
    waitUntil ([&] { return x11.windowsTitled ("Locate " + name).empty(); });
    ASSERT_TRUE (x11.windowsTitled ("Locate " + name).empty()) << "the box closed";

    // A file of that name and, when the set knows it, that size.
    juce::String size;
    {
        Library library (data);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "SELECT coalesce(lookup_size, '') FROM missing_samples WHERE file_name = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step (stmt) == SQLITE_ROW)
            size = juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0));
        sqlite3_finalize (stmt);
    }
    const auto file = samples.getChildFile (name);
    ASSERT_TRUE (writeWav (file));
    if (size.containsOnly ("0123456789") && size.isNotEmpty() && size.getLargeIntValue() > file.getSize())
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (file.getSize());
        juce::MemoryBlock padding ((size_t) (size.getLargeIntValue() - file.getSize()), true);
        out.write (padding.getData(), padding.getSize());
    }

    located = clickForLocateBox (x11, win(), firstCell, missing);
    ASSERT_TRUE (located.has_value());
    // The candidate's row: its name in bright text in the list.
    const auto listed = [] (const juce::Image& i) { return !boxOf (i, 0xffe6e8eau, {54, 70, 250, i.getHeight() - 130}).isEmpty(); };
    boxShot = captureWhen (x11, located->first, listed, 5000);
    saveScreenshot (boxShot, "samples-5-one-found");
    const auto row = boxOf (boxShot, 0xffe6e8eau, {54, 70, 250, boxShot.getHeight() - 130});
    ASSERT_FALSE (row.isEmpty()) << "the found file's row";
    const auto useEnabled = [] (const juce::Image& i) { return !boxOf (i, 0xffff8c00u, {i.getWidth() - 160, i.getHeight() - 44, 150, 30}).isEmpty(); };
    for (int attempt = 0; attempt < 2 && !useEnabled (boxShot); ++attempt)
    {
        x11.click (located->first, row.getCentre());
        boxShot = captureWhen (x11, located->first, useEnabled, 3000);
    }
    saveScreenshot (boxShot, "samples-6-selected");
    const auto use = boxOf (boxShot, 0xffff8c00u, {boxShot.getWidth() - 160, boxShot.getHeight() - 44, 150, 30});
    ASSERT_FALSE (use.isEmpty()) << "\"Use this file\" enabled";
    ASSERT_TRUE (clickUntilLogged (x11, located->first, use.getCentre(), data, "Sample choice | save | "))
        << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (lastLineWith (data, "Sample choice | save | ").endsWith (" | " + file.getFullPathName()))
        << lastLineWith (data, "Sample choice | save | ");
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 2, 30000));
    EXPECT_GE (choicesStored (data), 1);
    for (const auto& line : missingOf (data, project))
        EXPECT_FALSE (line.startsWith (name + "|")) << line;

    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

namespace
{
/** The project's missing samples as file name and stored size (-1 when the set keeps none). */
std::vector<std::pair<juce::String, juce::int64>> missingWithSizes (const juce::File& data, const juce::String& projectPath)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT m.file_name, coalesce(m.lookup_size, -1) FROM missing_samples m "
                        "JOIN projects p ON p.id = m.project_id WHERE p.path = ?1",
                        -1, &stmt, nullptr);
    sqlite3_bind_text (stmt, 1, projectPath.toRawUTF8(), -1, SQLITE_TRANSIENT);
    std::vector<std::pair<juce::String, juce::int64>> found;
    while (sqlite3_step (stmt) == SQLITE_ROW)
        found.emplace_back (juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0)), sqlite3_column_int64 (stmt, 1));
    sqlite3_finalize (stmt);
    return found;
}

/** A short WAV of the name, cut or padded to the size when the set stores one. */
bool writeSampleOfSize (const juce::File& file, juce::int64 size)
{
    if (!writeWav (file))
        return false;
    if (size < 0 || size == file.getSize())
        return true;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return false;
    bytes.setSize ((size_t) size, true);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

} // namespace

TEST_F (WindowTest, TheHeadsSampleFoldersLinkOpensTheSamplesPageWhoseFolderFindsTheSamples)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto samples = folder.file ("music/found samples");
    ASSERT_TRUE (samples.createDirectory());

    // The first folder chooser reads the sets; every later one picks the samples' folder.
    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName() + "\n--\n" + samples.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    const auto project = readTheSets (x11, data, sets, win);
    ASSERT_TRUE (project.isNotEmpty()) << logLines (data).joinIntoString ("\n");
    const auto missing = missingWithSizes (data, project);
    ASSERT_GT (missing.size(), 1u);
    // Every sample of the set, by its name and size, in the folder the user will add.
    std::map<juce::String, juce::int64> files;
    for (const auto& [name, size] : missing)
        files.emplace (name, size);
    for (const auto& [name, size] : files)
        ASSERT_TRUE (writeSampleOfSize (samples.getChildFile (name), size)) << name;

    juce::Image shot;
    ASSERT_TRUE (openTheSamplesTab (x11, data, win, shot));
    constexpr int left = 255, waveX = left + 314;
    const juce::Rectangle<int> headLine{left, 178, 700, 24};
    const auto link = boxOf (shot, 0xffff8c00u, headLine);
    ASSERT_FALSE (link.isEmpty()) << "the head's \"Add sample folders...\" link";

    // 1. The link opens the settings window at its Samples page, which is stored.
    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.click (win(), link.getCentre());
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    EXPECT_EQ (settings->bounds.getWidth(), 760);
    EXPECT_EQ (settings->bounds.getHeight(), 790) << "the display's 1200 px less 40, at most 790";
    EXPECT_NEAR (settings->bounds.getCentreX(), 960, 2);
    EXPECT_TRUE (waitForSetting (data, "settings_page", "4"));
    const auto pagePainted = [] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 20, 16 + 32 * 4 + 15), 0xffff8c00u); };
    auto page = captureWhen (x11, *settings, pagePainted);
    saveScreenshot (page, "settings-1-samples-page");
    ASSERT_TRUE (pagePainted (page)) << "the side list's Samples row";
    EXPECT_TRUE (near (rgb (page, 400, 500), 0xff212429u)) << "the page";
    EXPECT_TRUE (near (rgb (page, 400, 790 - 52), 0xff333840u)) << "the button bar's line";
    const auto add = boxOf (page, 0xffe6e8eau, {150 + 24, 90, 200, 32});
    ASSERT_FALSE (add.isEmpty()) << "\"Add folder...\" right under the section title";

    // 2. "Add folder..." picks the samples' folder: stored, listed, and the head's link says so.
    for (int attempt = 0; attempt < 2 && Library (data).setting ("sample_folders") != samples.getFullPathName(); ++attempt)
    {
        x11.click (*settings, add.getCentre());
        waitForSetting (data, "sample_folders", samples.getFullPathName(), attempt == 0 ? 3000 : 8000);
    }
    ASSERT_EQ (Library (data).setting ("sample_folders"), samples.getFullPathName());
    const auto listed = [] (const juce::Image& i) { return countNear (i, 0xff1a1d21u, {150 + 30, 90, 400, 40}) > 4000; };
    page = captureWhen (x11, *settings, listed, 5000);
    saveScreenshot (page, "settings-2-folder-added");
    EXPECT_TRUE (listed (page)) << "the folder's row";

    // 3. Escape closes the window; the head's link now reads "Sample folders...".
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));
    const auto uncovered = [&] (const juce::Image& i) { return headerPainted (i) && !near (rgb (i, 200, 400), 0xff121417u); };
    shot = captureWhen (x11, win(), uncovered, 5000);
    saveScreenshot (shot, "settings-3-link-changed");
    ASSERT_TRUE (uncovered (shot)) << "the main window painted where the settings window was";
    const auto newLink = boxOf (shot, 0xffff8c00u, headLine);
    ASSERT_FALSE (newLink.isEmpty());
    EXPECT_LT (newLink.getWidth(), link.getWidth()) << "\"Sample folders...\" without the plus";

    // 4. The link again: a new window on the Samples page, whose "Search now" reads the sets again.
    settings.reset();
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.click (win(), newLink.getCentre());
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value());
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return pagePainted (i) && listed (i); }, 5000);
    EXPECT_TRUE (listed (page)) << "the stored folder";
    const auto search = boxOf (page, 0xffff8c00u, {150 + 300, 90 + 46 + 32 + 12 + 92 + 12 + 28 + 6, 310, 48});
    ASSERT_FALSE (search.isEmpty()) << "\"Search now\" enabled";
    ASSERT_TRUE (clickUntilLogged (x11, *settings, search.getCentre(), data, "Sample folders | search now | "))
        << logLines (data).joinIntoString ("\n");
    EXPECT_FALSE (lastLineWith (data, "Sample folders | search now | ").endsWith ("| 0 projects"));
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 2, 60000)) << logLines (data).joinIntoString ("\n");
    const auto stillMissing = missingOf (data, project);
    EXPECT_TRUE (stillMissing.isEmpty()) << stillMissing.joinIntoString ("\n");
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return pagePainted (i); }, 5000);
    saveScreenshot (page, "settings-4-searched");

    // 5. Close: the rows show the samples found in the folder, none missing.
    const auto close = boxOf (page, 0xffff8c00u, {500, 790 - 52, 260, 52});
    ASSERT_FALSE (close.isEmpty()) << "the Close button";
    EXPECT_NEAR (close.getRight(), 760 - 24, 2);
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.click (*settings, close.getCentre()); }));
    const auto found = [&] (const juce::Image& i)
    { return uncovered (i) && countNear (i, 0xffecd23cu, {waveX, 240, 200, 400}) == 0 && countDrawn (i, {waveX + 8, 244, 190, 24}) > 500; };
    shot = captureWhen (x11, win(), found, 10000);
    saveScreenshot (shot, "settings-5-samples-found");
    EXPECT_TRUE (found (shot)) << "no yellow \"missing\" word, the first row's waveform drawn: "
                               << countNear (shot, 0xffecd23cu, {waveX, 240, 200, 400}) << " "
                               << countDrawn (shot, {waveX + 8, 244, 190, 24});

    // 6. The gear opens the window too; the frame's close button ends it.
    settings.reset();
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.click (win(), {shot.getWidth() - 28, 22});
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << "the gear's settings window";
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.requestClose (*settings); }));

    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test
