// The Plugins tab's list dialogs on a display of their own, over a library that
// the real program read from the fixtures: a plugin's project list with every
// project and its path, copied to the X clipboard and opened as a page that
// xmllint reads; and the plugin list with a filter on, offering the shown and
// all plugins, its CSV saved through the scripted chooser and read back by
// python's csv module in the table's order.
// The same steps on the real program: the tab's buttons and the dialogs are found and
// compared through the same view and dialogs built in this process over the same model.
// Screenshots build/screenshots/plugins-*.png; the tests check chosen pixels.

#include "Tests/Window/WindowTestSupport.h"
#include "Tests/Window/InProcessViews.h"

#include "App/PluginOverview/LibraryPluginCount.h"
#include "Core/Export/ReportHtml.h"
#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/PluginScan.h"
#include "Support/ShellScripts.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"
#include "Window/PluginListDialogs.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik::test
{
namespace
{
/** The framework of this process on the test's display, so that the dialogs show in a real
    window and the clipboard is the X server's. */
struct OnDisplay
{
    explicit OnDisplay (const X11Session& x11)
    {
        setenv ("DISPLAY", x11.displayName().toRawUTF8(), 1);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }
    ~OnDisplay()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        gui.reset();
        setenv ("DISPLAY", ":-1", 1);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    SarnikLookAndFeel look;
};

/** Runs the framework's queue (X events, posted calls, repaints) until done or the time is out. */
bool pump (const std::function<bool()>& done, int timeoutMs = 15000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        for (int i = 0; i < 50 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (10);
    }
}

/** A program's output (stdout and stderr) and exit code, the framework's queue running meanwhile:
    xclip asks this process for the clipboard. */
std::pair<int, juce::String> runPumping (const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (!child.start (command))
        return {-1, {}};
    juce::MemoryOutputStream output;
    char buffer[4096];
    const auto deadline = juce::Time::getMillisecondCounter() + 20000u;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        for (int i = 0; i < 50 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (!child.isRunning())
            break;
        juce::Thread::sleep (10);
    }
    for (int n; (n = child.readProcessOutput (buffer, sizeof (buffer))) > 0;)
        output.write (buffer, (size_t) n);
    if (child.isRunning())
        child.kill();
    return {(int) child.getExitCode(), output.toUTF8()};
}

struct MapSettings final : SettingsStore
{
    std::map<juce::String, juce::String> values;
    juce::String read (const juce::String& key) override { return values.count (key) != 0 ? values[key] : juce::String(); }
    void write (const juce::String& key, const juce::String& value) override { values[key] = value; }
};

struct RecordingOpener final : SystemOpener
{
    juce::Array<juce::File> opened;
    bool openWithSystem (const juce::File& file) override
    {
        opened.add (file);
        return true;
    }
};

/** The window the dialogs show over: the program's panel colour. */
struct Host final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff212429)); }
};

/** The fixtures' REAPER set twice (the second a byte longer, named with markup characters), the
    DAWproject sets and the Live sets; no file when the fixtures are not there. */
juce::File copySets (const juce::File& sets)
{
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    const auto rpp = fixtures.getChildFile ("reaper/test1.rpp");
    if (!rpp.existsAsFile() || !sets.createDirectory())
        return {};
    rpp.copyFileTo (sets.getChildFile ("test1.rpp"));
    sets.getChildFile ("Rock & <Roll>.rpp").replaceWithText (rpp.loadFileAsString() + "\n");
    for (const auto* folder : {"dawproject", "ableton"})
        for (const auto& file : fixtures.getChildFile (folder).findChildFiles (juce::File::findFiles, false))
            file.copyFileTo (sets.getChildFile (file.getFileName()));
    return sets;
}

/** Where a child of the host is, in the host's (and so the window's) coordinates. */
juce::Point<int> centreIn (juce::Component& host, juce::Component& child)
{
    return host.getLocalArea (&child, child.getLocalBounds()).getCentre();
}

juce::Rectangle<int> areaIn (juce::Component& host, juce::Component& child)
{
    return host.getLocalArea (&child, child.getLocalBounds());
}

juce::String xpath (const juce::File& page, const juce::String& expression)
{
    juce::ChildProcess child;
    if (!child.start (juce::StringArray {"xmllint", "--html", "--xpath", expression, page.getFullPathName()},
                      juce::ChildProcess::wantStdOut))
        return {};
    return child.readAllProcessOutput().trim();
}

/** The project files of the devices, as the library holds them. */
juce::StringArray projectPaths (const juce::File& data, const std::vector<std::int64_t>& deviceIds)
{
    juce::StringArray ids, paths;
    for (const auto id : deviceIds)
        ids.add (juce::String (id));
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db,
                        ("SELECT DISTINCT p.path FROM project_devices d JOIN projects p ON p.id = d.project_id WHERE d.id IN ("
                         + ids.joinIntoString (",") + ")").toRawUTF8(),
                        -1, &stmt, nullptr);
    while (sqlite3_step (stmt) == SQLITE_ROW)
        paths.add (juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0)));
    sqlite3_finalize (stmt);
    return paths;
}

/** The accent fill of a chosen button, under the pointer or not. */
int accentIn (const juce::Image& picture, juce::Rectangle<int> area)
{
    return countNear (picture, 0xffff8c00u, area) + countNear (picture, 0xffffa12eu, area);
}

constexpr int headerBand = 44;

/** The program's window as it should look: the Plugins tab below the header band, built over the
    same model, and its list dialogs over a window of the same size. */
struct Mirror
{
    Mirror (const juce::File& data, const juce::File& home, juce::Point<int> windowSize)
    {
        const auto installed = installedWithHome (home, data);
        auto counted = countLibraryPlugins (data.getChildFile ("sarnik.db"), &installed);
        error = counted.error;
        model = std::move (counted.model);
        window.setBounds (0, 0, windowSize.x, windowSize.y);
        window.addAndMakeVisible (view);
        view.setBounds (0, headerBand, windowSize.x, juce::jmax (0, windowSize.y - headerBand));
        view.setOverview (model);
        PluginListDialogs::Sources sources;
        sources.model = [this]() -> const PluginOverviewModel& { return model; };
        sources.shownRows = [this] { return view.shownPluginRows(); };
        sources.sortedRows = [this] { return view.visiblePluginRows(); };
        dialogs = std::make_unique<PluginListDialogs> (window, data.getChildFile ("sarnik.db"), settings, opener, shell,
                                                       std::move (sources));
    }

    ~Mirror()
    {
        dialogs.reset();
        for (int i = window.getNumChildComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<SarnikDialog*> (window.getChildComponent (i)))
                delete dialog;
    }

    juce::Image snapshot() { return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f); }

    /** An area of a child in the window's coordinates. */
    juce::Rectangle<int> areaOf (juce::Component& child, juce::Rectangle<int> inChild)
    {
        return window.getLocalArea (&child, inChild);
    }
    juce::Rectangle<int> areaOf (juce::Component& child) { return areaOf (child, child.getLocalBounds()); }

    void search (const juce::String& text)
    {
        view.getSearchField().setText (text);
        view.applyFilters();
    }

    /** Closes the mirrored dialog and lets it go. */
    void closeDialog()
    {
        for (int i = window.getNumChildComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<SarnikDialog*> (window.getChildComponent (i)); dialog != nullptr && dialog->isVisible())
                dialog->finish (0);
        // A dismissed dialog is deleted from the queue.
        const auto gone = [this]
        {
            for (auto* child : window.getChildren())
                if (dynamic_cast<SarnikDialog*> (child) != nullptr)
                    return false;
            return true;
        };
        EXPECT_TRUE (pump (gone)) << "waited for the mirror's closed dialog to be deleted";
    }

    juce::String error;
    PluginOverviewModel model;
    Host window;
    PluginOverviewView view;
    MapSettings settings;
    RecordingOpener opener;
    RecordingPlatformShell shell;
    std::unique_ptr<PluginListDialogs> dialogs;
};

/** The area of the program's window shows what the mirror shows, within rounding (1 % of its pixels). */
bool same (const juce::Image& shot, const juce::Image& mirror, juce::Rectangle<int> area)
{
    area = area.getIntersection (mirror.getBounds()).getIntersection (shot.getBounds());
    if (area.isEmpty())
        return false;
    int wrong = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            wrong += near (rgb (shot, x, y), rgb (mirror, x, y)) ? 0 : 1;
    return wrong <= area.getWidth() * area.getHeight() / 100;
}

/** The lines a file holds, waiting until it holds at least the count. */
juce::StringArray waitForLinesIn (const juce::File& file, int count, int timeoutMs = 10000)
{
    juce::StringArray lines;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    do
    {
        lines.clear();
        lines.addLines (file.loadFileAsString());
        lines.removeEmptyStrings();
        if (lines.size() >= count)
            break;
        juce::Thread::sleep (50);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return lines;
}

/** A program's output and exit code. */
std::pair<int, juce::String> run (const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (!child.start (command))
        return {-1, {}};
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (20000);
    return {(int) child.getExitCode(), output};
}

/** xmllint's HTML parser reads the page: it knows only the elements of older HTML, and every
    complaint that is not about an element name it does not know is a fault. */
void expectReadable (const juce::File& page)
{
    const auto [code, errors] = run ({"xmllint", "--html", "--noout", page.getFullPathName()});
    EXPECT_EQ (code, 0) << errors;
    juce::StringArray complaints;
    complaints.addLines (errors);
    for (const auto& line : complaints)
        if (line.contains ("error") && !line.contains (" invalid"))
            ADD_FAILURE() << line;
}

/** The first column of a CSV file as python's csv module reads it, one value a line. */
std::pair<int, juce::String> csvNames (const juce::File& csv)
{
    return run ({"/usr/bin/python3", "-c",
                 "import csv,sys\nwith open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                 "    rows = list(csv.reader(f))\n"
                 "assert rows[0][0] == 'Plugin' and rows[0][-1] == 'Problem' and all(len(r) == 11 for r in rows)\n"
                 "sys.stdout.write('\\n'.join(r[0] for r in rows[1:]))\n",
                 csv.getFullPathName()});
}

/** The names as the CSV keeps them: one a spreadsheet would run as a formula is kept as text. */
juce::String csvNamesOf (const std::vector<PluginOverviewRow>& rows)
{
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.name.isNotEmpty() && juce::String ("=+-@").containsChar (r.name[0]) ? "'" + r.name : r.name);
    return names.joinIntoString ("\n");
}

std::vector<PluginOverviewRow> byName (std::vector<PluginOverviewRow> rows)
{
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const auto& a, const auto& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    return rows;
}
} // namespace

/** Steps 5 and 6 of a new user's walk through the Plugins tab: the project list of a plugin
    that two sets use, copied and opened as a page; and the plugin list with a search on,
    saved as CSV with the rows the table lists. */
TEST_F (WindowTest, ThePluginListsLeaveAsClipboardTextPagesAndTables)
{
    const auto sets = copySets (folder.file ("music/Sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    // The real program reads the sets on its first start and is closed again.
    {
        ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
        const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window {}); };
        ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found")) << logLines (data).joinIntoString ("\n");
        ASSERT_EQ (closeAndWait (x11, win, run), 0);
    }
    const auto counted = countLibraryPlugins (data.getChildFile ("sarnik.db"), nullptr);
    ASSERT_TRUE (counted.error.isEmpty()) << counted.error;
    const auto& model = counted.model;
    const auto reaEq = std::find_if (model.rows.begin(), model.rows.end(),
                                     [] (const PluginOverviewRow& r) { return r.name.containsIgnoreCase ("ReaEQ"); });
    ASSERT_NE (reaEq, model.rows.end()) << "the REAPER sets' equaliser is counted";
    ASSERT_EQ (reaEq->projects, 2);

    // The table sorted by name with the search "rea" on: its listed rows, in its order.
    const auto all = byName (model.rows);
    std::vector<PluginOverviewRow> listed;
    for (const auto& r : all)
        if (r.name.containsIgnoreCase ("rea"))
            listed.push_back (r);
    ASSERT_FALSE (listed.empty());
    ASSERT_LT (listed.size(), all.size()) << "the search hides some plugins";

    OnDisplay display (x11);
    Host host;
    host.setName ("Sarnik plugin lists");
    host.setBounds (0, 0, 1100, 720);
    host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    host.setVisible (true);
    MapSettings settings;
    RecordingOpener opener;
    RecordingPlatformShell shell;
    PluginListDialogs::Sources sources;
    sources.model = [&]() -> const PluginOverviewModel& { return model; };
    sources.shownRows = [&] { return listed; };
    sources.sortedRows = [&] { return all; };
    PluginListDialogs dialogs (host, data.getChildFile ("sarnik.db"), settings, opener, shell, sources);
    dialogs.setPageFolder (folder.file ("pages"));

    std::optional<X11Session::Window> window;
    ASSERT_TRUE (pump ([&] { return (window = x11.waitForWindow ("Sarnik plugin lists", [] (const auto&) { return true; }, 10)).has_value(); }));
    const auto win = [&] { return x11.waitForWindow ("Sarnik plugin lists", [] (const auto&) { return true; }, 2000).value_or (*window); };
    // Each picture once the window has drawn the step before it: changed from the last picture,
    // then the same in two captures a tenth of a second apart, the queue running between them.
    juce::Image lastPicture = x11.capture (win());
    const auto shot = [&] (const juce::String& name)
    {
        juce::Image picture, earlier;
        juce::uint32 lookedAt = 0;
        const bool drawn = pump ([&]
        {
            if (juce::Time::getMillisecondCounter() - lookedAt < 100)
                return false;
            lookedAt = juce::Time::getMillisecondCounter();
            earlier = picture;
            picture = x11.capture (win());
            return !samePicture (picture, lastPicture) && samePicture (picture, earlier);
        });
        EXPECT_TRUE (drawn) << "waited for the window to draw " << name << " and hold still";
        lastPicture = picture;
        saveScreenshot (picture, name);
        return picture;
    };

    // 5. "Export project list...": the projects with their paths.
    dialogs.showPluginListBox (juce::String (reaEq->key));
    auto box = dialogs.projectListBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->listText(), "Loading...");
    ASSERT_TRUE (pump ([&] { return dialogs.pluginListEntries().size() == 2; }));
    const auto text = box->listText();
    EXPECT_TRUE (text.startsWith ("Plugin: " + reaEq->name + "\n"));
    for (const auto& path : projectPaths (data, model.deviceIds.at (reaEq->key)))
        EXPECT_TRUE (text.contains ("\n  " + path)) << path;
    EXPECT_TRUE (text.contains ("Rock & <Roll>\tREAPER"));
    auto picture = shot ("plugins-5-project-list");
    const auto listArea = areaIn (host, box->listEditor());
    EXPECT_TRUE (near (rgb (picture, listArea.getRight() - 30, listArea.getBottom() - 8), 0xff121417u)) << "the list's ground";
    EXPECT_GT (countDrawn (picture, listArea.withHeight (120)), 200) << "the list's text";

    // Copy: the X clipboard holds the text, the button says so with its tick.
    x11.click (win(), centreIn (host, box->copyButton()));
    ASSERT_TRUE (pump ([&] { return box->isCopied(); }));
    const auto [clipCode, clipboard] = runPumping ({"xclip", "-selection", "clipboard", "-o"});
    EXPECT_EQ (clipCode, 0);
    EXPECT_EQ (clipboard, text);
    picture = shot ("plugins-5-copied");
    const auto copyArea = areaIn (host, box->copyButton());
    EXPECT_GT (countNear (picture, 0xff4caf50u, copyArea.withWidth (26)), 6) << "the green tick";

    // "Open as web page": a page xmllint reads, with the names escaped.
    x11.click (win(), centreIn (host, box->webPageButton()));
    ASSERT_TRUE (pump ([&] { return opener.opened.size() == 1; }));
    const auto page = opener.opened[0];
    EXPECT_EQ (page.getFileExtension(), ".html");
    expectReadable (page);
    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.contains ("Rock &amp; &lt;Roll&gt;"));
    EXPECT_FALSE (html.contains ("<Roll>"));
    EXPECT_EQ (xpath (page, "string(//h1)"), "Projects with " + reaEq->name);
    EXPECT_EQ (xpath (page, "count(//div[@class='proj'])"), "2");
    EXPECT_TRUE (xpath (page, "string(//div[@class='proj'][contains(@data-path, 'Roll') or .//div[@class='file'][contains(., 'Roll')]]//div[@class='title'])")
                     .startsWith ("Rock & <Roll>"));

    // Closed with its button.
    auto* dialog = dynamic_cast<SarnikDialog*> (box->getParentComponent());
    ASSERT_NE (dialog, nullptr);
    x11.click (win(), centreIn (host, dialog->confirmButton()));
    const std::weak_ptr<PluginProjectListBox> closing = box;
    box.reset();
    ASSERT_TRUE (pump ([&] { return closing.expired(); }));

    // 6. "Export list..." with the search on: the shown and all plugins.
    dialogs.openPluginListDialog();
    auto list = dialogs.pluginListBox();
    ASSERT_NE (list, nullptr);
    const auto shownLabel = "Shown plugins (" + juce::String ((int) listed.size()) + ")";
    const auto allLabel = "All plugins (" + juce::String ((int) all.size()) + ")";
    EXPECT_TRUE (list->choicesShown());
    EXPECT_EQ (list->shownButton().getButtonText(), shownLabel);
    EXPECT_EQ (list->allButton().getButtonText(), allLabel);
    picture = shot ("plugins-6-plugin-list");
    EXPECT_GT (accentIn (picture, areaIn (host, list->shownButton()).reduced (4)), 100) << "\"shown\" chosen";
    EXPECT_EQ (accentIn (picture, areaIn (host, list->allButton()).reduced (4)), 0);

    const auto csv = folder.file ("out/plugins.csv");
    ASSERT_TRUE (csv.getParentDirectory().createDirectory());
    shell.scriptChooser ({csv});
    x11.click (win(), centreIn (host, list->saveButton()));
    ASSERT_TRUE (pump ([&] { return csv.existsAsFile(); }));
    const auto [pyCode, names] = csvNames (csv);
    ASSERT_EQ (pyCode, 0) << names;
    EXPECT_EQ (names, csvNamesOf (listed)) << "the listed rows in the table's order";
    EXPECT_EQ (settings.read ("plugin_report_folder"), csv.getParentDirectory().getFullPathName());

    // "All" shows every plugin.
    x11.click (win(), centreIn (host, list->allButton()));
    ASSERT_TRUE (pump ([&] { return list->isShowAll(); }));
    EXPECT_TRUE (list->content().contains (juce::String ((int) all.size()) + " of " + juce::String ((int) all.size()) + " plugins"));
    picture = shot ("plugins-6-all-plugins");
    EXPECT_GT (accentIn (picture, areaIn (host, list->allButton()).reduced (4)), 100) << "\"all\" chosen";

    list.reset();
    host.removeFromDesktop();
}
/** Steps 5 and 6 on the real program: "Export project list..." on the sheet of the equaliser
    that two REAPER sets use, Copy onto the display's clipboard, "Open as web page" through the
    system's opener; then with the search "rea" on, "Export list..." with "Shown plugins (N)" and
    "All plugins (M)", and the CSV saved through the scripted chooser in the table's order. */
TEST_F (WindowTest, TheProgramsPluginListsLeaveAsClipboardTextPagesAndTables)
{
    const auto music = folder.file ("music/Plugin songs");
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    const auto rpp = fixtures.getChildFile ("reaper/test1.rpp");
    const auto dawproject = fixtures.getChildFile ("dawproject/test-complex.dawproject");
    if (!rpp.existsAsFile() || !dawproject.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (music.createDirectory());
    ASSERT_TRUE (rpp.copyFileTo (music.getChildFile ("test1.rpp")));
    ASSERT_TRUE (music.getChildFile ("Rock & <Roll>.rpp").replaceWithText (rpp.loadFileAsString() + "\n"));
    ASSERT_TRUE (dawproject.copyFileTo (music.getChildFile (dawproject.getFileName())));
    const auto home = folder.file ("home");
    ASSERT_TRUE (home.createDirectory());
    // The system's opener records what it is handed.
    const auto opened = folder.file ("opened.txt");
    shellScript (folder.file ("bin/xdg-open"), "printf '%s\\n' \"$1\" >> '" + opened.getFullPathName() + "'");
    const auto csv = folder.file ("out/plugins.csv");
    ASSERT_TRUE (csv.getParentDirectory().createDirectory());

    InProcessViews framework;
    ProgramRun program (x11, data, {},
                        {"SARNIK_CHOOSER_ANSWER=" + music.getFullPathName() + "\n--\n" + csv.getFullPathName(),
                         "HOME=" + home.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1",
                         "PATH=" + folder.file ("bin").getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window {}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 3 | read 3")) << logLines (data).joinIntoString ("\n");
    const auto size = [&] { const auto i = x11.capture (win()); return juce::Point<int> (i.getWidth(), i.getHeight()); }();
    Mirror mirror (data, home, size);
    ASSERT_TRUE (mirror.error.isEmpty()) << mirror.error;

    // The tab, once its footer reads as the mirror's.
    const auto footer = mirror.view.footerArea().translated (0, headerBand);
    auto snap = mirror.snapshot();
    juce::Image shot;
    for (int attempt = 0; attempt < 3 && !same (shot, snap, footer); ++attempt)
    {
        x11.sendKey (win(), XK_2, true);
        shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, footer); }, 10000);
    }
    ASSERT_TRUE (same (shot, snap, footer)) << "the Plugins tab with the library's plugins";

    // 5. The equaliser's sheet through the search, then its project list.
    auto& search = mirror.view.getSearchField();
    const auto searchBox = mirror.areaOf (search);
    // Typed only once the field has the focus: its accent frame is drawn.
    const auto framed = [&, unfocused = countNear (x11.capture (win()), 0xffff8c00u, searchBox)] (const juce::Image& i)
    { return countNear (i, 0xffff8c00u, searchBox) > unfocused + 40; };
    ASSERT_TRUE (framed (clickUntil (x11, win, searchBox.getCentre().withX (searchBox.getX() + 40), framed)))
        << "waited for the search field to take the focus";
    x11.typeText (win(), "reaeq");
    mirror.search ("reaeq");
    auto& sheet = mirror.view.getSheet();
    ASSERT_TRUE (sheet.shownPlugin().has_value());
    ASSERT_TRUE (sheet.shownPlugin()->name.containsIgnoreCase ("ReaEQ"));
    const auto key = juce::String (sheet.shownPlugin()->key);
    snap = mirror.snapshot();
    const auto exportButton = mirror.areaOf (sheet.exportListButton());
    // The header may be drawn a frame after the button, so wait for both.
    const auto sheetHeader = mirror.areaOf (sheet, sheet.headerBounds());
    shot = captureWhen (x11, win(), [&] (const juce::Image& i)
                        { return same (i, snap, exportButton) && same (i, snap, sheetHeader); }, 8000);
    ASSERT_TRUE (same (shot, snap, sheetHeader)) << "the equaliser's sheet";

    mirror.dialogs->showPluginListBox (key);
    auto box = mirror.dialogs->projectListBox();
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (pump ([&] { return mirror.dialogs->pluginListEntries().size() == 2; }));
    snap = mirror.snapshot();
    const auto listArea = mirror.areaOf (box->listEditor());
    x11.click (win(), exportButton.getCentre());
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, listArea); }, 10000);
    saveScreenshot (shot, "plugins-5-program-project-list");
    EXPECT_TRUE (same (shot, snap, listArea)) << "\"Projects with NAME\" lists the projects with their paths:\n" << box->listText();
    auto* dialog = dynamic_cast<SarnikDialog*> (box->getParentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (same (shot, snap, mirror.areaOf (*dialog, dialog->boxLayout().title))) << "the dialog's title";
    EXPECT_TRUE (same (shot, snap, mirror.areaOf (*dialog, dialog->boxLayout().message))) << "the counts";
    const auto text = box->listText();
    for (const auto& path : projectPaths (data, mirror.model.deviceIds.at (key.toStdString())))
        EXPECT_TRUE (text.contains ("\n  " + path)) << path;

    // Copy: the program's text on the display's clipboard.
    x11.click (win(), mirror.areaOf (box->copyButton()).getCentre());
    std::pair<int, juce::String> clipped;
    waitUntil ([&]
               {
                   clipped = run ({"env", "DISPLAY=" + x11.displayName(), "xclip", "-selection", "clipboard", "-o"});
                   return clipped.first == 0 && clipped.second == text;
               });
    const auto& [clipCode, clipboard] = clipped;
    EXPECT_EQ (clipCode, 0) << "waited for the clipboard to hold the list";
    EXPECT_EQ (clipboard, text);

    // "Open as web page": the opener is handed a page that xmllint reads, with the names escaped.
    x11.click (win(), mirror.areaOf (box->webPageButton()).getCentre());
    const auto pages = waitForLinesIn (opened, 1);
    ASSERT_EQ (pages.size(), 1) << "the page goes to the system's opener";
    const juce::File page (pages[0]);
    EXPECT_EQ (page.getFileExtension(), ".html");
    expectReadable (page);
    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.contains ("Rock &amp; &lt;Roll&gt;"));
    EXPECT_FALSE (html.contains ("<Roll>"));
    EXPECT_EQ (xpath (page, "string(//h1)"), projectsWithTitle (sheet.shownPlugin()->name));
    EXPECT_EQ (xpath (page, "count(//div[@class='proj'])"), "2");

    // Escape closes the dialog.
    x11.sendKey (win(), XK_Escape, false);
    mirror.closeDialog();
    box.reset();
    snap = mirror.snapshot();
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, exportButton); }, 8000);
    ASSERT_TRUE (same (shot, snap, exportButton)) << "the dialog has closed";

    // 6. The search "rea" on: the plugin list offers the shown and all plugins.
    x11.click (win(), searchBox.getCentre().withX (searchBox.getX() + 40));
    x11.sendKey (win(), XK_End, false);
    for (int i = 0; i < 2; ++i)
        x11.sendKey (win(), XK_BackSpace, false);
    mirror.search ("rea");
    const auto listed = mirror.view.shownPluginRows();
    const auto all = mirror.view.visiblePluginRows();
    ASSERT_GE (listed.size(), 2u);
    ASSERT_LT (listed.size(), all.size()) << "the search hides some plugins";
    snap = mirror.snapshot();
    const auto tableArea = mirror.areaOf (mirror.view.getTable());
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, tableArea); }, 8000);
    ASSERT_TRUE (same (shot, snap, tableArea)) << "the table lists the searched plugins";

    mirror.dialogs->openPluginListDialog();
    auto list = mirror.dialogs->pluginListBox();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->shownButton().getButtonText(), "Shown plugins (" + juce::String ((int) listed.size()) + ")");
    EXPECT_EQ (list->allButton().getButtonText(), "All plugins (" + juce::String ((int) all.size()) + ")");
    snap = mirror.snapshot();
    const auto choices = mirror.areaOf (list->shownButton()).getUnion (mirror.areaOf (list->allButton()));
    x11.click (win(), mirror.areaOf (mirror.view.getExportButton()).getCentre());
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, choices); }, 10000);
    saveScreenshot (shot, "plugins-6-program-plugin-list");
    EXPECT_TRUE (same (shot, snap, choices)) << "\"Shown plugins (N)\" and \"All plugins (M)\"";
    EXPECT_TRUE (same (shot, snap, mirror.areaOf (list->listEditor()))) << "the shown plugins' list";

    x11.click (win(), mirror.areaOf (list->saveButton()).getCentre());
    // The chooser is a script the program starts: on a busy machine it takes its time.
    for (int i = 0; i < 600 && !csv.existsAsFile(); ++i)
        juce::Thread::sleep (100);
    ASSERT_TRUE (csv.existsAsFile()) << "the scripted chooser's file";
    const auto [pyCode, names] = csvNames (csv);
    ASSERT_EQ (pyCode, 0) << names;
    EXPECT_EQ (names, csvNamesOf (listed)) << "the shown rows in the table's order";
    EXPECT_TRUE (waitForSetting (data, "plugin_report_folder", csv.getParentDirectory().getFullPathName()));

    list.reset();
    mirror.closeDialog();
    // The window is asked to close once the dialog has.
    snap = mirror.snapshot();
    const auto listButton = mirror.areaOf (mirror.view.getExportButton());
    shot = keyUntil (x11, win, XK_Escape, [&] (const juce::Image& i) { return same (i, snap, listButton); });
    EXPECT_TRUE (same (shot, snap, listButton)) << "waited for Escape to close the plugin list";
    EXPECT_EQ (closeAndWait (x11, win, program), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test
