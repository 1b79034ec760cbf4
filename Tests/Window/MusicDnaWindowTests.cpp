// The Music DNA tab in the real program: a new user reads every fixture project, each in a
// folder of its own with file times over three years, and songs of three years that carry
// their dates; opens the tab, opens a trend card with its period bars and a list card,
// filters by a DAW, sets a year by hand, asks for a description from a loopback server and
// saves the page. A large library shows the loading card while it is read.

#include "Tests/Window/WindowTestSupport.h"

namespace sarnik::test
{
namespace
{
void storeSettings (const juce::File& dataFolder, const juce::StringArray& settings)
{
    markTourSeen (dataFolder);
    Library library (dataFolder);
    for (const auto& pair : settings)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "INSERT OR REPLACE INTO app_config (key, value) VALUES (?1, ?2)", -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, pair.upToFirstOccurrenceOf ("=", false, false).toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text (stmt, 2, pair.fromFirstOccurrenceOf ("=", false, false).toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_step (stmt);
        sqlite3_finalize (stmt);
    }
}

juce::String logText (const juce::File& data)
{
    return logLines (data).joinIntoString ("\n");
}

/** Midday in the middle of the month, far from any zone's new year. */
juce::Time midMonth (int year, int month)
{
    return juce::Time (year, month, 15, 12, 0);
}

/** Every file of the fixtures in a folder of its own below the music folder, its file time
    one of three years; the number of files copied. */
int copyEachFixtureIntoItsOwnFolder (const juce::File& music)
{
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    int copied = 0;
    for (const auto& kind : fixtures.findChildFiles (juce::File::findDirectories, false))
        for (const auto& file : kind.findChildFiles (juce::File::findFiles, false))
        {
            const auto own = music.getChildFile (kind.getFileName() + " " + file.getFileNameWithoutExtension());
            const auto copy = own.getChildFile (file.getFileName());
            if (! own.createDirectory() || ! file.copyFileTo (copy))
                return 0;
            const auto when = midMonth (2021 + copied % 3, copied % 12);
            copy.setLastModificationTime (when);
            copy.setCreationTime (when);
            ++copied;
        }
    return copied;
}

/** Songs whose REAPER files carry the year they were saved in: per year, 16 of them, each
    faster than the year before (90, 110, 130 BPM and up), so that the tempo's periods differ. */
constexpr int sketchYears[] = {2021, 2022, 2023};
constexpr int sketchesPerYear = 16;

bool writeDatedSketches (const juce::File& folder)
{
    static const char* const names[] = {"Amber", "Birch", "Cedar", "Dune",  "Ember", "Fjord", "Grove", "Harbor",
                                        "Iris",  "Juniper", "Kestrel", "Lagoon", "Meadow", "Nettle", "Orchid", "Pebble"};
    if (! folder.createDirectory())
        return false;
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < sketchesPerYear; ++i)
        {
            const auto saved = midMonth (sketchYears[y], i % 12);
            const auto file = folder.getChildFile (juce::String (names[i]) + " " + juce::String (sketchYears[y]) + ".rpp");
            const juce::String text = "<REAPER_PROJECT 0.1 \"7.51/linux64\" " + juce::String (saved.toMilliseconds() / 1000) + "\n"
                                      "  TEMPO " + juce::String (90 + 20 * y + i) + " 4 4 0\n"
                                      "  <TRACK\n    NAME \"Keys\"\n  >\n>\n";
            if (! file.replaceWithText (text))
                return false;
            file.setLastModificationTime (saved);
        }
    return true;
}

/** A library of many songs, written as the library update would leave it: 20 projects a folder
    over six years, each with four tracks and clips. Reading its Music DNA takes a while. */
bool writeLargeLibrary (const juce::File& dataFolder, int projects, int clipsPerProject)
{
    SarnikDatabase writer;
    if (! dataFolder.createDirectory() || ! writer.open (dataFolder.getChildFile ("sarnik.db"), SarnikDatabase::writerConnection))
        return false;
    const auto n = [] (int last) { return "WITH RECURSIVE n(i) AS (SELECT " + juce::String (last == 0 ? 0 : 1)
                                          + " UNION ALL SELECT i + 1 FROM n WHERE i < " + juce::String (last) + ") "; };
    const juce::String statements[] = {
        "PRAGMA foreign_keys=OFF",
        "BEGIN",
        n (projects) + "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                       "source_size, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, imported_at, "
                       "import_findings) SELECT i, 'uid-' || i, '/music/folder-' || (i % 1000) || '/song ' || i || '.rpp', 1, "
                       "'reaper', 'sum' || i, 1500000000000 + (i % 2000) * 100000000, 1000, 90 + i % 60, 0, '4', '4', 0, "
                       "1700000000000, '[]' FROM n",
        "INSERT INTO project_analysis (project_id, song_key, song_key_reason) SELECT id, "
        "CASE WHEN id % 3 = 0 THEN 'A minor' ELSE 'C major' END, NULL FROM projects",
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
        "INSERT INTO tracks (project_id, daw_id, position, content_type) SELECT p.id, 't' || n.i, n.i, "
        "CASE WHEN n.i % 2 = 0 THEN 'notes' ELSE 'audio' END FROM projects p, n",
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + juce::String (clipsPerProject - 1) + ") "
        "INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
        "content_hash) SELECT p.id * 1000 + n.i, p.id, p.id, 'arrangement', n.i, 'k' || n.i, 1, "
        "'h' || p.id || '-' || n.i FROM projects p, n",
        "INSERT INTO clip_analysis (clip_id, note_count, note_count_reason, pitch_reason, key_reason, "
        "fingerprint_reason, used_ticks, used_reason) SELECT id, id % 50, NULL, 'keine', 'keine', 'keine', "
        "3840 + id % 7 * 960, NULL FROM clips",
        "INSERT INTO import_folders (path, added_at, last_read_at) VALUES ('/music', 1700000000000, 0)",
        "COMMIT",
    };
    for (const auto& sql : statements)
        if (sqlite3_exec (writer.connection, sql.toRawUTF8(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    writer.analyze();
    writer.close();
    return true;
}

/** The orange bars of the chart, left to right: rows of at least 40 px in
    the accent colour, the rows of one bar merged. */
std::vector<juce::Rectangle<int>> periodBars (const juce::Image& shot, juce::Rectangle<int> chart)
{
    std::vector<juce::Rectangle<int>> bars;
    chart = chart.getIntersection (shot.getBounds());
    for (int y = chart.getY(); y < chart.getBottom(); ++y)
    {
        int x = chart.getX();
        while (x < chart.getRight())
        {
            if (! near (rgb (shot, x, y), 0xffff8c00u))
            {
                ++x;
                continue;
            }
            const int left = x;
            while (x < chart.getRight() && near (rgb (shot, x, y), 0xffff8c00u))
                ++x;
            if (x - left < 40)
                continue;
            const juce::Rectangle<int> run (left, y, x - left, 1);
            auto same = std::find_if (bars.begin(), bars.end(), [&] (const juce::Rectangle<int>& bar)
                                      { return bar.getBottom() == y && bar.getX() < run.getRight() && run.getX() < bar.getRight(); });
            if (same != bars.end())
                *same = same->getUnion (run);
            else
                bars.push_back (run);
        }
    }
    std::sort (bars.begin(), bars.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    return bars;
}

class MusicDnaWindowTest : public WindowTest
{
};
} // namespace

TEST_F (MusicDnaWindowTest, ANewUserReadsTheSetsAndWalksThroughTheMusicDnaTab)
{
    const auto music = folder.file ("music");
    const int fixtures = copyEachFixtureIntoItsOwnFolder (music);
    if (fixtures == 0)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (writeDatedSketches (music.getChildFile ("Sketches")));
    LoopbackHttpServer server;
    const std::string quota = R"({"left_today":4,"resets_at":"2030-01-01T00:00:00Z"})";
    LoopbackHttpServer::Reply quotaReply;
    quotaReply.body = quota;
    server.setDefaultReply (quotaReply);
    storeSettings (data, {"dna_summary_address=" + juce::String (server.address ("/dna-summary")),
                           "usage_ingest_token=" + juce::String::repeatedString ("ab", 32)});

    const auto home = folder.file ("home");
    home.getChildFile ("Downloads").createDirectory();
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + music.getFullPathName(), "HOME=" + home.getFullPathName(),
                                    "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window {}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found ")) << logText (data);
    const auto scanned = lastLineWith (data, "Scan | found ");
    const int read = scanned.fromFirstOccurrenceOf ("| read ", false, false).getIntValue();
    EXPECT_GE (read, 3 * sketchesPerYear) << scanned;
    // Reading the library sent nothing to the service.
    EXPECT_TRUE (server.requests().empty());

    // 1. The tab, then the cards under "How you work" and "Your sound". This library is read
    // before the loading card fades in; a large one shows it (the test below).
    const auto dnaChosen = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {490, 13, 100, 3}) > 60; };
    auto shot = clickUntil (x11, win, {540, 28}, dnaChosen);
    ASSERT_TRUE (dnaChosen (shot));
    saveScreenshot (shot, "dna-1-loading");
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xff212429u, {300, 150, 780, 500}) > 5000; });
    saveScreenshot (shot, "dna-2-cards");
    // Each project lies in a folder of its own or differs from its neighbours: every one is a
    // song, and the dated songs of three years make three periods to compare.
    EXPECT_TRUE (waitForLog (data, "Music DNA | projects " + juce::String (read) + " | songs " + juce::String (read) + " | ", 5000))
        << logText (data);
    EXPECT_TRUE (lastLineWith (data, "Music DNA | projects").endsWith ("| periods 3")) << lastLineWith (data, "Music DNA | projects");
    // Showing the tab asks nothing of the service.
    EXPECT_TRUE (server.requests().empty());

    // 2. The first card is selected: its orange outline, and the history below it.
    EXPECT_GT (countNear (shot, 0xffff8c00u, {289, 232, 252, 2}), 150) << "the selected card's outline";

    // 3. The list card of the DAWs: its bars in Ableton Live's colour below the cards.
    // Two card rows above it are higher by the two lines of their instruments' and effects' details.
    shot = clickUntil (x11, win, {415, 672}, [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {289, 636, 252, 2}) > 150; });
    x11.wheel (win(), {700, 500}, -10, false);
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xffe8eaedu, {289, 150, 780, 520}) > 300; });
    saveScreenshot (shot, "dna-3-daws");
    EXPECT_GT (countNear (shot, 0xffe8eaedu, {289, 150, 780, 520}), 300) << "an Ableton bar";
    // Scrolled back up, the list card's outline is where it was clicked.
    x11.wheel (win(), {700, 500}, 20, false);
    const auto listCardAtTop = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {289, 636, 252, 2}) > 150; };
    ASSERT_TRUE (listCardAtTop (captureWhen (x11, win(), listCardAtTop, 10000))) << "the page did not scroll back up";

    // 4. The trend card of the tempo: the chart with its dots and an orange bar per period at
    // its median, each period's bar right of and above the one before, as the tempo rose.
    shot = clickUntil (x11, win, {415, 268}, [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {289, 232, 252, 2}) > 150; });
    x11.wheel (win(), {700, 500}, -8, false);
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xff121417u, {289, 150, 780, 520}) > 20000; });
    saveScreenshot (shot, "dna-4-tempo");
    EXPECT_GT (countNear (shot, 0xff121417u, {289, 150, 780, 520}), 20000) << "the history chart";
    const auto bars = periodBars (shot, boxOf (shot, 0xff121417u, {289, 150, 780, 525}));
    ASSERT_EQ (bars.size(), 3u) << "the period bars";
    for (std::size_t i = 1; i < bars.size(); ++i)
    {
        EXPECT_GT (bars[i].getX(), bars[i - 1].getRight()) << "period " << i;
        EXPECT_LT (bars[i].getY(), bars[i - 1].getY()) << "period " << i;
    }
    x11.wheel (win(), {700, 500}, 20, false);
    const auto trendCardAtTop = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {289, 232, 252, 2}) > 150; };
    ASSERT_TRUE (trendCardAtTop (captureWhen (x11, win(), trendCardAtTop, 10000))) << "the page did not scroll back up";

    // 5. A DAW of the filter column: the figures load again for it.
    const int before = logLines (data).size();
    shot = clickUntil (x11, win, {100, 245}, [] (const juce::Image& i) { return countNear (i, 0xff2a1f10u, {30, 232, 230, 26}) > 2000; });
    saveScreenshot (shot, "dna-5-daw-filter");
    EXPECT_GT (countNear (shot, 0xff2a1f10u, {30, 232, 230, 26}), 2000) << "the chosen DAW's row";
    EXPECT_GT (logLines (data).size(), before);
    EXPECT_TRUE (server.requests().empty()) << "changing filters sends nothing";

    // 6. "Set years…" opens the years of the songs.
    shot = clickUntil (x11, win, {1020, 172}, [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {160, 100, 780, 500}) > 100; });
    saveScreenshot (shot, "dna-6-years");
    // A year typed into the first row's year box is stored by hand, and the figures load again.
    const auto loadsLogged = [&] { return countLines (data, "Music DNA | projects"); };
    // The seven Live sets, each its own song without a date: seven rows with their DAW badge.
    const auto badges = [] (const juce::Image& i, int row) { return countNear (i, 0xffe8eaedu, {698, 252 + 28 * row, 26, 16}); };
    EXPECT_TRUE (badges (shot, 6) > 50 && badges (shot, 7) == 0) << "seven songs without a reliable year";
    const int loadsBefore = loadsLogged();
    x11.click (win(), {770, 261});
    // The box takes the keys once its orange outline shows.
    const auto yearBoxFocused = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {736, 246, 68, 30}) > 80; };
    ASSERT_TRUE (yearBoxFocused (captureWhen (x11, win(), yearBoxFocused, 10000))) << "the year box took no focus";
    x11.typeText (win(), "2021");
    x11.sendKey (win(), XK_Return, false);
    EXPECT_TRUE (waitUntil ([&] { return loadsLogged() > loadsBefore; }, 10000)) << logText (data);
    EXPECT_TRUE (logText (data).contains ("year dated 1 plausible 0 unsure 6")) << lastLineWith (data, "Music DNA | projects");
    // The song leaves the list of songs without a reliable year: six badges are left.
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return badges (i, 5) > 50 && badges (i, 6) == 0; });
    saveScreenshot (shot, "dna-7-year-set");
    EXPECT_TRUE (badges (shot, 5) > 50 && badges (shot, 6) == 0) << "the dated song left the list";
    // "Close": the header is no longer darkened by the box.
    x11.click (win(), {885, 613});
    ASSERT_TRUE (headerPainted (captureWhen (x11, win(), headerPainted, 10000))) << "the years box did not close";

    // 7. "Describe my music": the panel asks for the quota while it is open, "Send" sends.
    LoopbackHttpServer::Reply described;
    described.body = R"({"headline":"Calm and steady","paragraphs":["You keep a calm tempo.","Your keys are bright.",)"
                     R"("You come back to songs."],"why":["Tempo card","Keys card","Versions card"]})";
    server.script (quotaReply);
    server.script (described);
    shot = clickUntil (x11, win, {858, 82}, [] (const juce::Image& i) { return countNear (i, 0xff2a1f10u, {100, 100, 900, 500}) > 2000; });
    saveScreenshot (shot, "dna-8-describe");
    ASSERT_TRUE (server.waitForRequests (1, 10000)) << "the quota while the panel is open";
    EXPECT_TRUE (server.requests()[0].target.find ("/left") != std::string::npos) << server.requests()[0].target;
    // "Send" turns orange once the panel has read what it sends.
    const auto sendArea = [] (const juce::Image& i) { return juce::Rectangle<int> (i.getWidth() / 2, i.getHeight() - 160, i.getWidth() / 2, 160); };
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return !boxOf (i, 0xffff8c00u, sendArea (i)).isEmpty(); }, 10000);
    const auto send = boxOf (shot, 0xffff8c00u, sendArea (shot));
    ASSERT_FALSE (send.isEmpty()) << "the Send button";
    x11.click (win(), send.getCentre());
    ASSERT_TRUE (waitForLog (data, "Music DNA | summary shown", 15000)) << logText (data);
    ASSERT_GE (server.requests().size(), 2u);
    const auto request = server.requests()[1];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.header ("x-sarnik-ingest"), juce::String::repeatedString ("ab", 32).toStdString());
    EXPECT_EQ (request.header ("content-type"), "application/json");
    EXPECT_TRUE (request.body.find (music.getFullPathName().toStdString()) == std::string::npos) << "no folder path";
    // Both switched off in the panel: neither section goes out.
    EXPECT_TRUE (request.body.find ("\"about_you\"") == std::string::npos) << request.body;
    EXPECT_TRUE (request.body.find ("\"project_names\"") == std::string::npos) << request.body;
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xff212429u, {289, 150, 780, 60}) > 5000; });
    saveScreenshot (shot, "dna-9-description");
    EXPECT_TRUE (data.getChildFile ("dna_summary.json").existsAsFile());

    // 8. "Export report" saves the page into the Downloads folder.
    x11.click (win(), {1014, 82});
    ASSERT_TRUE (waitForLog (data, "Music DNA | report written | ", 10000)) << logText (data);
    const auto written = logText (data).fromLastOccurrenceOf ("Music DNA | report written | ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_TRUE (juce::File (written).existsAsFile()) << written;
    EXPECT_TRUE (juce::File (written).loadFileAsString().contains ("Calm and steady"));

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}
/** While the Music DNA of a large library is read, the tab shows the loading card: its dark card
    with the orange play line crossing it; then the cards. */
TEST_F (MusicDnaWindowTest, ALargeLibraryShowsTheLoadingCardWhileItsMusicDnaIsRead)
{
    ASSERT_TRUE (writeLargeLibrary (data, 100000, 2));
    ProgramRun run (x11, data, {}, {"HOME=" + folder.file ("home").getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window {}); };
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 30000).has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 30000)) << logText (data);
    // A library with projects asks the usage question at the start.
    ASSERT_TRUE (answerUsageQuestion (x11, data, win, false)) << logText (data);
    ASSERT_TRUE (headerPainted (captureWhen (x11, win(), headerPainted, 10000))) << "the usage question did not close";

    // The card: 300 x 96 in its own dark fill (its left edge is a grid line), the play line
    // 2 px wide across its height.
    const auto card = [] (const juce::Image& i) { return boxOf (i, 0xff161616u, i.getBounds().withSizeKeepingCentre (500, 400)); };
    const auto loadingShown = [&] (const juce::Image& i)
    {
        const auto box = card (i);
        return box.getWidth() >= 298 && box.getWidth() <= 300 && box.getHeight() >= 94 && box.getHeight() <= 96
               && countNear (i, 0xffff8c00u, box) >= 2 * 90;
    };
    x11.click (win(), {540, 28});
    // The card shows from 0.4 s into the read until its end: the pictures are taken back to back.
    juce::Image shot;
    for (const auto deadline = juce::Time::getMillisecondCounter() + 20000u;
         juce::Time::getMillisecondCounter() < deadline && !logHas (data, "Music DNA | projects");)
        if (loadingShown (shot = x11.capture (win())))
            break;
    saveScreenshot (shot, "dna-0-loading-card");
    EXPECT_TRUE (loadingShown (shot)) << "no loading card: " << lastLineWith (data, "Music DNA | projects");
    ASSERT_TRUE (waitForLog (data, "Music DNA | projects 100000 | ", 60000)) << logText (data);
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xff212429u, {300, 150, 780, 500}) > 5000; });
    saveScreenshot (shot, "dna-0-loaded");
    EXPECT_TRUE (card (shot).isEmpty()) << "the card stays";
    EXPECT_GT (countNear (shot, 0xffff8c00u, {289, 232, 252, 2}), 150) << "the selected card's outline";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logText (data);
}
} // namespace sarnik::test
