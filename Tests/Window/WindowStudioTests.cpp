// The real program's filter studio: the tiles of the read sets and a pattern dragged
// out by its grip.

#include "Tests/Window/WindowTestSupport.h"

namespace sarnik::test
{
/** A new user's read sets in the filter studio tab: the tiles with the first one chosen
    (its orange border), the dock beside them in its own colour. */
TEST_F (WindowTest, ANewUsersSetsShowAsTilesInTheFilterStudio)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");

    // Ctrl+3 shows the studio, which loads its data once.
    for (int attempt = 0; attempt < 2 && !logHas (data, "Filter studio | loaded"); ++attempt)
    {
        x11.sendKey (win(), XK_3, true);
        waitForLog (data, "Filter studio | loaded", attempt == 0 ? 10000 : 20000);
    }
    ASSERT_TRUE (logHas (data, "Filter studio | loaded")) << logLines (data).joinIntoString ("\n");

    // The tiles lie between the filter panel (250 px and its handle) and the dock (300 px).
    const auto tilesOf = [] (const juce::Image& i)
    { return juce::Rectangle<int> (262, 140, juce::jmax (0, i.getWidth() - 262 - 312), juce::jmax (0, i.getHeight() - 150)); };
    const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i)
                                   { return countNear (i, 0xffff8c00u, tilesOf (i)) > 300; });
    saveScreenshot (shot, "filter-studio-tiles");
    EXPECT_GT (countNear (shot, 0xffff8c00u, tilesOf (shot)), 300) << "the chosen tile's border";
    EXPECT_TRUE (near (rgb (shot, shot.getWidth() - 6, shot.getHeight() - 20), 0xff212429u)) << "the dock";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

namespace
{
/** The note-ons of a MIDI file as python3-mido counts them (a note-on of velocity 0 is an end); -1 when
    mido could not read it. */
int midoNoteOns (const juce::File& file)
{
    juce::ChildProcess python;
    const juce::StringArray command {"/usr/bin/python3", "-c",
                                     "import sys, mido\n"
                                     "print(sum(1 for track in mido.MidiFile(sys.argv[1]).tracks for m in track "
                                     "if m.type == 'note_on' and m.velocity > 0))",
                                     file.getFullPathName()};
    if (!python.start (command))
        return -1;
    const auto output = python.readAllProcessOutput().trim();
    return python.getExitCode() == 0 && output.containsOnly ("0123456789") && output.isNotEmpty() ? output.getIntValue()
                                                                                                 : -1;
}

/** The notes the dock counts for a clip: those of its stored used notes. */
int storedNoteCount (const juce::File& dataFolder, std::int64_t clipId)
{
    Library library (dataFolder);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT used_notes FROM clip_analysis WHERE clip_id=?1", -1, &stmt, nullptr);
    sqlite3_bind_int64 (stmt, 1, clipId);
    int count = -1;
    if (sqlite3_step (stmt) == SQLITE_ROW)
        if (const auto n = notesPacketCount ((const std::uint8_t*) sqlite3_column_blob (stmt, 0),
                                             (std::size_t) sqlite3_column_bytes (stmt, 0));
            n.has_value())
            count = (int) *n;
    sqlite3_finalize (stmt);
    return count;
}
} // namespace

/** A pattern dragged by its tile's grip: its MIDI file is written into the data folder's "clips"
    and dragged, and python3-mido reads as many notes from it as the dock counts. */
TEST_F (WindowTest, AGripDragWritesThePatternsMidiFileIntoClips)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    for (int attempt = 0; attempt < 2 && !logHas (data, "Filter studio | loaded"); ++attempt)
    {
        x11.sendKey (win(), XK_3, true);
        waitForLog (data, "Filter studio | loaded", attempt == 0 ? 10000 : 20000);
    }
    ASSERT_TRUE (logHas (data, "Filter studio | loaded")) << logLines (data).joinIntoString ("\n");

    // The chosen tile's orange border; its grip is the strip at its left edge.
    const auto tilesOf = [] (const juce::Image& i)
    { return juce::Rectangle<int> (262, 140, juce::jmax (0, i.getWidth() - 262 - 312), juce::jmax (0, i.getHeight() - 150)); };
    const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, tilesOf (i)) > 300; });
    const auto tile = boxOf (shot, 0xffff8c00u, tilesOf (shot));
    ASSERT_FALSE (tile.isEmpty()) << "no chosen tile";
    const juce::Point<int> grip (tile.getX() + 11, tile.getCentreY());
    const auto clips = data.getChildFile ("clips");
    const auto written = [&] { return clips.findChildFiles (juce::File::findFiles, false, "*.mid"); };
    for (int attempt = 0; attempt < 2 && written().isEmpty(); ++attempt)
    {
        x11.dragMouse (win(), grip, grip + juce::Point<int> (240, 120), [&]
        {
            for (int wait = 0; wait < 30 && written().isEmpty(); ++wait)
                juce::Thread::sleep (100);
            saveScreenshot (x11.capture (win()), "filter-studio-grip-drag");
        });
        waitUntil ([&] { return !written().isEmpty(); }, attempt == 0 ? 5000 : 15000);
    }
    const auto files = written();
    ASSERT_EQ (files.size(), 1) << "the drag wrote no MIDI file: " << logLines (data).joinIntoString ("\n");
    // A drag that does not start says so right after its file is written, in the same call: the
    // library shown by Ctrl+1, handled after it, makes sure the log holds that line if it came.
    const auto libraryShown = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {135, 13, 80, 3}) > 60; };
    x11.sendKey (win(), XK_1, true);
    ASSERT_TRUE (libraryShown (captureWhen (x11, win(), libraryShown, 10000))) << "Ctrl+1 did not show the library";
    EXPECT_FALSE (logHas (data, "Drag | ")) << "the drag started: " << logLines (data).joinIntoString ("\n");

    // The file is named after the clip and its id: the pattern the dock shows.
    const auto id = files[0].getFileNameWithoutExtension().fromLastOccurrenceOf (" ", false, false).getLargeIntValue();
    ASSERT_GT (id, 0) << files[0].getFileName();
    const auto stored = storedNoteCount (data, id);
    ASSERT_GT (stored, 0);
    EXPECT_EQ (midoNoteOns (files[0]), stored);
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test
