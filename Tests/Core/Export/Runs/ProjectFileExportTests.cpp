// The plain files of stored projects: clip and track MIDI files, samples and
// masters under the names the export gives them, numbered when taken, every
// problem filed under its project, and a stop that ends the loops.

#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/Runs/ProjectFileExport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Support/FixtureFiles.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

/** A MIDI track whose one item is named itemName and holds middle C. */
juce::String namedMidiTrack (const juce::String& track, const juce::String& itemName)
{
    // The three closing marks end SOURCE, ITEM and TRACK in that order, so the text can be joined
    // with another track's. The first E line is a note-on for key 3c hex, which is 60, with
    // velocity 60 hex, which is 96. The note-off follows 480 ticks later, half a quarter note at
    // 960 ticks per quarter. Both names go in without quotes, and the callers here pass single
    // words.
    return "<TRACK\nNAME " + track + "\n<ITEM\nPOSITION 0\nLENGTH 1\nNAME " + itemName
           + "\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 480 80 3c 00\n>\n>\n>\n";
}

/** Stores folder/Demo.rpp with a clip Bass; returns its entry. */
ExportScopeEntry storeDemo (ExportLibrary& library, const juce::String& folder)
{
    // Each caller names its own subfolder, so one library can hold several projects whose file is
    // called Demo.rpp without one file overwriting another.
    const auto dir = library.sources().getChildFile (folder);
    dir.createDirectory();
    const auto file = dir.getChildFile ("Demo.rpp");
    // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one. A failure is recorded, but the code below still
    // runs.
    EXPECT_TRUE (file.replaceWithText (test::reaperText ("TEMPO 120 4 4", namedMidiTrack ("Keys", "Bass"))));
    const auto id = library.store (file);
    EXPECT_NE (id, 0);
    // The entry carries the library's key and the stored id. Tests that need one of the two to be
    // wrong change it afterwards or build an entry by hand.
    return {library.uidOf (id), {}, id};
}

/** Every file below the folder, relative to it, sorted. */
juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray names;
    // Only files are collected, at any depth, so an empty folder leaves no trace in the result.
    // Tests that care about empty folders look for directories themselves.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (f.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    // The sort is case-sensitive and goes by character code, and the expected lists have to be
    // written in that order. A blank and an opening bracket come before a full stop and a slash,
    // so "Bass(2).mid" stands before "Bass.mid".
    names.sort (false);
    return names;
}

// Collects what the export reports through its tally and its two callbacks. A test may hand the
// same object to several runs, and the counts and texts then add up.
struct Export
{
    BulkExportTally tally;
    juce::StringArray statuses;
    // Pairs of done and total in the order they were reported; empty if the export never reported
    // progress.
    std::vector<std::pair<int, int>> progress;
};

// By default the cancel question is answered with no and the renderer is an empty function, so
// only tests about stopping or audio tracks have to pass their own.
void run (ExportLibrary& library, const ExportScopeEntry& entry, const BulkExportOptions& options, Export& into,
          const std::function<bool()>& cancel = [] { return false; }, const StretchedSectionRenderer& audio = {})
{
    exportProjectFiles (library.db, entry, options, library.target(), library.folder.folder, cancel, into.tally,
                        [&into] (const juce::String& text) { into.statuses.add (text); },
                        [&into] (int done, int total) { into.progress.emplace_back (done, total); }, audio);
}

// Leaves the switch for tracks mode and the other file kinds at their defaults; tests that want
// samples, masters or track files set those on the returned options.
BulkExportOptions clipsMode (bool folderPerProject)
{
    BulkExportOptions options;
    options.midi = true;
    options.folderPerProject = folderPerProject;
    return options;
}
} // namespace

// Two projects with the same name and the same clip are exported one after the other into one
// target. Without a folder per project the clip file is numbered; with one, the folder is numbered
// and the clip inside keeps its plain name.
TEST (ProjectFileExport, ProjectsOfOneNameShareAFolderWithNumberedFilesOrGetNumberedFolders)
{
    struct Case
    {
        bool folderPerProject;
        std::vector<const char*> files;
    };
    // The numbered name is listed first only because of the sort in filesBelow; it says nothing
    // about which project was exported first.
    for (const auto& c : {Case {false, {"MIDI/Demo - Bass(2).mid", "MIDI/Demo - Bass.mid"}},
                          Case {true, {"Demo_export (2)/MIDI/Bass.mid", "Demo_export/MIDI/Bass.mid"}}})
    {
        // A new library and target for each case, since files left by the first case would change
        // the numbers the second one gets.
        ExportLibrary library;
        library.target().createDirectory();
        const auto first = storeDemo (library, "one");
        const auto second = storeDemo (library, "two");
        // Shared by both runs, which is why the counts below are 2 and the status list holds
        // "Demo" twice.
        Export result;
        run (library, first, clipsMode (c.folderPerProject), result);
        run (library, second, clipsMode (c.folderPerProject), result);

        juce::StringArray expected;
        for (const auto* name : c.files)
            expected.add (name);
        EXPECT_EQ (filesBelow (library.target()), expected) << c.folderPerProject;
        EXPECT_EQ (result.tally.projects, 2);
        EXPECT_EQ (result.tally.midiFiles, 2);
        // The streamed text is evaluated only when the expectation fails. At that point the list
        // is not empty, so taking its first element is valid.
        EXPECT_TRUE (result.tally.problems.empty()) << result.tally.problems[0].message;
        // A project without a title is named after its file.
        EXPECT_EQ (result.statuses, juce::StringArray ({"Demo", "Demo"}));
    }
}

TEST (ProjectFileExport, TracksModeWritesTheMidiTracksAndHandsTheAudioTracksToTheRenderer)
{
    ExportLibrary library;
    const auto sample = library.sources().getChildFile ("loop.wav");
    ASSERT_TRUE (test::writeTestWav (sample, 1.0));
    // One MIDI track and one audio track go into the same project, so the test can tell which of
    // them ends up as a file and which goes through the renderer.
    const auto id = library.storeReaper (
        "Song", test::reaperText ("TEMPO 120 4 4", namedMidiTrack ("Keys", "Bass") + test::reaperAudioTrack ("Loop", sample, 1.0)));
    ASSERT_NE (id, 0);
    BulkExportOptions options;
    options.tracks = true;
    options.midi = true;
    options.audioTracks = true;
    // Adds one file holding all MIDI tracks to the file per track. With a single MIDI track that
    // makes two files, which is the count expected of midiTrackFiles.
    options.combinedMidi = true;
    options.folderPerProject = true;
    library.target().createDirectory();

    int rendered = 0;
    // Writes nothing to disk, so the file list further down shows only what the export wrote
    // itself. It receives the project's own folder, not the target folder above it.
    const auto renderer = [&] (const ExportTimeline& timeline, const juce::File& folder, const std::string&,
                               const std::function<bool()>&)
    {
        ++rendered;
        EXPECT_EQ (folder.getFileName(), "Song_export");
        SectionRenderOutcome outcome;
        // The count given back here must arrive in the tally as audioTrackFiles, and the message
        // below must become a problem under "Audio tracks" although the render succeeded.
        outcome.written = 1;
        outcome.messages.push_back ("Loop: a note that did not stop the render");
        // The timeline holds the MIDI track as well as the audio track, so a renderer has to cope
        // with tracks that carry no audio.
        EXPECT_EQ (timeline.tracks.size(), 2u);
        return outcome;
    };
    Export result;
    run (library, {library.uidOf (id), {}, id}, options, result, [] { return false; }, renderer);

    EXPECT_EQ (rendered, 1);
    EXPECT_EQ (filesBelow (library.target()),
               juce::StringArray ({"Song_export/MIDI tracks/All MIDI tracks.mid", "Song_export/MIDI tracks/Keys.mid"}));
    EXPECT_EQ (result.tally.midiTrackFiles, 2);
    EXPECT_EQ (result.tally.audioTrackFiles, 1);
    // ASSERT stops the test here if the count is wrong, because the next lines index into the
    // list.
    ASSERT_EQ (result.tally.problems.size(), 1u);
    EXPECT_EQ (result.tally.problems[0].item, "Audio tracks") << result.tally.problems[0].message;
    EXPECT_EQ (result.tally.problems[0].projectName, "Song");
}

TEST (ProjectFileExport, WhatCannotBeReadOrFoundBecomesAProblemOfItsProject)
{
    ExportLibrary library;
    // A key the library does not hold: its key names the problem twice.
    Export missing;
    run (library, {"no-such-project", {}, 0}, clipsMode (false), missing);
    ASSERT_EQ (missing.tally.problems.size(), 1u);
    const auto& problem = missing.tally.problems[0];
    EXPECT_EQ (problem.projectKey, "no-such-project");
    EXPECT_EQ (problem.projectName, "no-such-project");
    EXPECT_EQ (problem.message, "Project no longer in library: no-such-project");
    // A project that is not found is not counted, unlike one that is found but yields no file, as
    // the later parts of this test show.
    EXPECT_EQ (missing.tally.projects, 0);

    // Tracks mode without a stored id, and a master that is not there.
    auto entry = storeDemo (library, "one");
    // The key stays valid, so the project is still found and named; only the lookup of its
    // arrangement by id has nothing to go on.
    entry.projectId = 0;
    BulkExportOptions options;
    options.tracks = true;
    options.midi = true;
    options.masters = true;
    Export tracks;
    run (library, entry, options, tracks);
    // The order matters to the indices below: the missing master is reported before the unreadable
    // arrangement.
    ASSERT_EQ (tracks.tally.problems.size(), 2u);
    EXPECT_EQ (tracks.tally.problems[0].item, "Master");
    EXPECT_EQ (tracks.tally.problems[0].message, "No master audio file found");
    EXPECT_EQ (tracks.tally.problems[1].message, "The arrangement data could not be read");
    // The project counts as handled even though both things asked of it failed.
    EXPECT_EQ (tracks.tally.projects, 1);

    // A project folder that cannot be made: the export folder is gone.
    Export noFolder;
    // Tests that ask for a folder per project create the target first; this one does not, so the
    // project's own folder has no parent to go into. The run ends with that one problem and the
    // project stays uncounted.
    run (library, entry, clipsMode (true), noFolder);
    ASSERT_EQ (noFolder.tally.problems.size(), 1u);
    EXPECT_EQ (noFolder.tally.problems[0].message, "The project folder could not be created");
    EXPECT_EQ (noFolder.tally.problems[0].projectName, "Demo");
    EXPECT_EQ (noFolder.tally.projects, 0);
}

TEST (ProjectFileExport, AMasterBesideTheProjectIsCopiedUnderThePrefix)
{
    ExportLibrary library;
    const auto entry = storeDemo (library, "one");
    // The audio file lies in the same folder as Demo.rpp and shares its base name. The copy is
    // called "Demo - Demo.wav": the project's name as prefix, then the file's own name.
    ASSERT_TRUE (test::writeTestWav (library.sources().getChildFile ("one/Demo.wav"), 0.1));
    BulkExportOptions options;
    options.masters = true;
    Export result;
    run (library, entry, options, result);
    EXPECT_EQ (filesBelow (library.target()), juce::StringArray ({"Audio/Demo - Demo.wav"}));
    EXPECT_EQ (result.tally.masters, 1);
    // The MIDI switch was left alone, so the Bass clip in the project must not be written along
    // with the master.
    EXPECT_EQ (result.tally.midiFiles, 0);
}

TEST (ProjectFileExport, AStopEndsTheClipLoopAndSkipsTheMasters)
{
    ExportLibrary library;
    const auto entry = storeDemo (library, "one");
    ASSERT_TRUE (test::writeTestWav (library.sources().getChildFile ("one/Demo.wav"), 0.1));
    BulkExportOptions options = clipsMode (false);
    options.masters = true;
    options.samples = true;
    Export result;
    // The answer is yes from the first time the export asks, so this covers a stop before any file
    // is written rather than one between two files.
    run (library, entry, options, result, [] { return true; });
    EXPECT_TRUE (filesBelow (library.target()).isEmpty());
    // The project is already counted when the stop takes effect, so a count of 1 does not mean
    // that any of its files exist.
    EXPECT_EQ (result.tally.projects, 1);
    // One sum covers all three kinds: with counts that only go up from zero, it is zero only if
    // each of them is.
    EXPECT_EQ (result.tally.midiFiles + result.tally.masters + result.tally.samples, 0);
    EXPECT_TRUE (result.progress.empty());
}

TEST (ProjectFileExport, TracksModeSaysWhatAProjectHasNoTracksForAndKeepsUnpackedAudioOutOfTheFolder)
{
    const auto fixture = test::fixtureFile ("dawproject", "audio-regions.dawproject");
    if (test::fixtureMissing (fixture))
        GTEST_SKIP() << "fixture not found";
    ExportLibrary library;
    const auto audioOnly = library.store (fixture);
    ASSERT_NE (audioOnly, 0);
    const auto midiOnly = storeDemo (library, "one");
    // Each project has just one kind of track while both kinds are asked for. The missing kind
    // must be named as a problem, and the renderer must run only for the project that has audio.
    const struct
    {
        ExportScopeEntry entry;
        const char* item;
        const char* message;
        int rendered;
    } cases[] = {
        {{library.uidOf (audioOnly), {}, audioOnly}, "MIDI tracks", "The project has no notes to write as MIDI tracks", 1},
        {midiOnly, "Audio tracks", "The project has no audio to write as audio tracks", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // Both cases share one library and target. Clearing it keeps the second case from finding,
        // and being judged by, the files of the first.
        library.target().deleteRecursively();
        library.target().createDirectory();
        BulkExportOptions options;
        options.tracks = true;
        options.midi = true;
        options.audioTracks = true;
        options.folderPerProject = true;
        int rendered = 0;
        const StretchedSectionRenderer renderer = [&] (const ExportTimeline& timeline, const juce::File& folder,
                                                       const std::string&, const std::function<bool()>&)
        {
            ++rendered;
            // Only the audio project gets here. Using at() turns an empty track list into an
            // exception instead of undefined behaviour.
            EXPECT_FALSE (timeline.tracks.at (0).audioSections.empty());
            // As the audio tracks are: a file of its own in the project's folder.
            EXPECT_TRUE (folder.getChildFile ("Audio tracks").getChildFile ("Track.wav").create().wasOk());
            // Creating Track.wav above also makes its "Audio tracks" folder, because create()
            // makes missing parents. The folder is then not empty and passes the check for empty
            // folders.
            SectionRenderOutcome outcome;
            outcome.written = 1;
            return outcome;
        };
        Export result;
        run (library, c.entry, options, result, [] { return false; }, renderer);
        EXPECT_EQ (rendered, c.rendered);
        ASSERT_EQ (result.tally.problems.size(), 1u);
        EXPECT_EQ (result.tally.problems[0].item, c.item);
        EXPECT_EQ (result.tally.problems[0].message, c.message);
        // Audio taken out of the project container for rendering would show up here as a Samples
        // path or a .quelle file.
        for (const auto& path : filesBelow (library.target()))
            EXPECT_FALSE (path.contains ("Samples") || path.endsWith (".quelle")) << path;
        // A kind of track the project has none of leaves no empty folder behind.
        for (const auto& folder : library.target().findChildFiles (juce::File::findDirectories, true, "*"))
            EXPECT_GT (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
                << folder.getRelativePathFrom (library.target());
    }
}

TEST (ProjectFileExport, TracksModeAssumesFourFourAndLeavesNoEmptyFolderBehind)
{
    // Trackers and some DAWproject files have no time signature; the project exports write them in 4/4.
    ExportLibrary library;
    const auto demo = storeDemo (library, "one");
    library.sql ("UPDATE projects SET time_sig_num = NULL, time_sig_den = NULL WHERE id = " + juce::String (demo.projectId));
    BulkExportOptions options;
    options.tracks = true;
    options.midi = true;
    options.folderPerProject = true;
    library.target().createDirectory();
    Export written;
    run (library, demo, options, written);
    EXPECT_EQ (written.tally.midiTrackFiles, 1);
    EXPECT_EQ (filesBelow (library.target()).joinIntoString (" "), "Demo_export/MIDI tracks/Keys.mid");
    // A problem does not mean a failed file: the track file above was written, and this entry only
    // tells the user which assumption was made.
    ASSERT_EQ (written.tally.problems.size(), 1u);
    EXPECT_EQ (written.tally.problems[0].item, "MIDI tracks");
    EXPECT_EQ (written.tally.problems[0].message, "4/4 was used because the project has no time signature");

    // What the import left out is said here too.
    library.sql ("UPDATE projects SET source_format = 'mpc', import_findings = '[{\"code\":\"automation_nicht_uebernommen\",\"detail\":\"\"}]'"
                 " WHERE id = " + juce::String (demo.projectId));
    library.target().deleteRecursively();
    library.target().createDirectory();
    Export again;
    run (library, demo, options, again);
    // The time signature is still unset, so the 4/4 notice comes first again and the import's
    // finding follows it.
    ASSERT_EQ (again.tally.problems.size(), 2u);
    EXPECT_EQ (again.tally.problems[1].item, "Automation");
    EXPECT_EQ (again.tally.problems[1].message, "Left out when the project was imported");

    // A project that gives no file keeps no folder of its own.
    library.target().deleteRecursively();
    library.target().createDirectory();
    // Demo has one MIDI track and no audio, so asking for audio tracks alone leaves nothing to
    // write.
    options.midi = false;
    options.audioTracks = true;
    Export nothing;
    run (library, demo, options, nothing);
    EXPECT_EQ (nothing.tally.projects, 1);
    // Counts directories as well as files, since filesBelow would not notice an empty Demo_export.
    EXPECT_EQ (library.target().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (ProjectFileExport, ATempoSlowerThanAMidiFileHoldsIsNamedWithTheTempoWritten)
{
    // A tracker module can start at 0.78 BPM; a MIDI file's tempo event holds about 3.58 BPM at the slowest.
    struct Case
    {
        const char* tempo;
        bool tracks;
        const char* item;
        // Null where the tempo fits and no notice may appear.
        const char* notice;
    };
    // The limit is 60000000 / 16777215, about 3.576 BPM, so 3.6 lies just inside it. The notice
    // rounds to two decimals, which turns 0.7795 into 0.78.
    const Case cases[] = {
        {"0.7795", true, "MIDI tracks", "The tempo of 0.78 BPM lies outside what a MIDI file can hold; 3.58 BPM was written"},
        {"0.7795", false, "MIDI clips", "The tempo of 0.78 BPM lies outside what a MIDI file can hold; 3.58 BPM was written"},
        {"3.6", true, "MIDI tracks", nullptr},
        {"3.6", false, "MIDI clips", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tempo) + (c.tracks ? " tracks" : " clips"));
        ExportLibrary library;
        const auto demo = storeDemo (library, "one");
        // The tempo is set in the database after storing, so the case does not depend on how the
        // project reader treats such a slow value.
        library.sql ("UPDATE projects SET tempo = '" + juce::String (c.tempo) + "' WHERE id = " + juce::String (demo.projectId));
        auto options = clipsMode (true);
        options.tracks = c.tracks;
        library.target().createDirectory();
        Export written;
        run (library, demo, options, written);
        // Only the tempo notices are gathered, so other problems of the project do not decide this
        // test.
        juce::StringArray notices;
        for (const auto& problem : written.tally.problems)
            if (problem.message.contains ("MIDI file can hold"))
                notices.add (problem.item + ": " + problem.message);
        EXPECT_EQ (notices.joinIntoString ("\n"), c.notice == nullptr ? juce::String() : juce::String (c.item) + ": " + c.notice);
        // The file is written in all four cases; the notice comes with it and does not replace it.
        EXPECT_EQ (filesBelow (library.target()).size(), 1);
    }
}

TEST (ClipMidiFile, TheTempoLimitNamesTheFirstTempoOutsideAndCountsTheRest)
{
    // An empty result means the tempo fits. At 3.5763 BPM a quarter note takes about 16777116
    // microseconds, just below the 16777215 that three bytes hold; at 0.5 BPM it would take
    // 120000000. The fallback of 0.0 makes a missing value fail the comparison.
    EXPECT_FALSE (midiTempoLimit (120.0).has_value());
    EXPECT_FALSE (midiTempoLimit (3.5763).has_value());
    EXPECT_NEAR (midiTempoLimit (0.5).value_or (0.0), 60000000.0 / 0xFFFFFF, 1e-9);
    // So slow that the microseconds asked pass what an integer holds: still the slowest tempo, not the fastest.
    EXPECT_NEAR (midiTempoLimit (1e-300).value_or (0.0), 60000000.0 / 0xFFFFFF, 1e-9);
    EXPECT_EQ (midiTempoEvent (1e-300).getTempoSecondsPerQuarterNote(), midiTempoEvent (0.5).getTempoSecondsPerQuarterNote());
    EXPECT_EQ (midiTempoLimitNotice ({120.0, 90.0}), juce::String());
    // 120 fits, so 2 is the first one outside and is the one named, although 1.25 is slower. With
    // 3 also outside, the total is 3.
    EXPECT_EQ (midiTempoLimitNotice ({120.0, 2.0, 1.25, 3.0}),
               "The tempo of 2 BPM lies outside what a MIDI file can hold; 3.58 BPM was written (3 tempos in all)");
}

TEST (ProjectFileExport, ClipsModeNamesMissingSamplesAndClipProblemsInWords)
{
    const auto fixture = test::fixtureFile ("dawproject", "audio-regions.dawproject");
    if (test::fixtureMissing (fixture))
        GTEST_SKIP() << "fixture not found";
    ExportLibrary library;
    const auto embedded = library.store (fixture);
    ASSERT_NE (embedded, 0);
    // The project refers to gone.wav, which is not created anywhere in this test.
    const auto gone = library.storeReaper (
        "Gone", test::reaperText ("TEMPO 120 4 4", test::reaperAudioTrack ("Loop", library.sources().getChildFile ("gone.wav"), 1.0)));
    ASSERT_NE (gone, 0);
    // A note clip without a length, whose used notes the analysis cannot tell.
    const auto unbounded = library.sources().getChildFile ("Open.dawproject");
    // The clip has a start time and one note but no duration attribute, and this is what leaves
    // its length open.
    ASSERT_TRUE (test::ZipWriter()
                     .add ("project.xml",
                           "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                           "<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>"
                           "<Structure><Track id=\"t1\" name=\"Keys\" contentType=\"notes\"/></Structure>"
                           "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                           "<Clip time=\"0\" name=\"Open\"><Notes><Note time=\"0\" duration=\"1\" key=\"60\" "
                           "vel=\"0.8\" channel=\"0\"/></Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>")
                     .writeTo (unbounded));
    const auto open = library.store (unbounded);
    ASSERT_NE (open, 0);
    auto options = clipsMode (true);
    options.samples = true;
    library.target().createDirectory();
    const struct
    {
        std::int64_t id;
        std::vector<std::pair<juce::String, juce::String>> problems;
    } cases[] = {
        {embedded, {}},
        {gone, {{"gone.wav", "The sample file is missing or its path is not absolute"}}},
        {open, {{"Open.mid", "The clip length cannot be determined"}}},
    };
    // The target is not cleared between the cases because each project writes into a folder of its
    // own, and each case gets a fresh tally.
    for (const auto& c : cases)
    {
        Export result;
        run (library, {library.uidOf (c.id), {}, c.id}, options, result);
        std::vector<std::pair<juce::String, juce::String>> problems;
        for (const auto& problem : result.tally.problems)
            problems.emplace_back (problem.item, problem.message);
        // Compares the whole list, so an additional problem fails the test as much as a missing
        // one. The embedded project expects none.
        EXPECT_EQ (problems, c.problems);
    }
}

TEST (ProjectFileExport, TheTextWriterWritesUtf8WithoutMarkAndCrLfAndTheCopyWriterFailsPlainly)
{
    const test::TempFolder folder;
    juce::File published;
    // An empty string means success; any other result is the message to show. The last argument
    // receives the file under its final name.
    ASSERT_EQ (copyFileViaTemp (folder.folder, "notes.txt", textFileWriter (juce::String::fromUTF8 ("K\xc3\xb6ln\nzwei\n")),
                                &published),
               juce::String());
    // The raw bytes are read because loading the file as text could hide a mark at its start or a
    // changed line ending.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (published.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("K\xc3\xb6ln\r\nzwei\r\n"));
    // The cast is needed where char is signed: the byte would otherwise be negative and could not
    // equal 0xef, so the check would pass regardless.
    EXPECT_NE ((unsigned char) bytes[0], 0xef);

    EXPECT_EQ (copyFileViaTemp (folder.folder, "copy.wav", copyFileWriter (folder.file ("absent.wav"))),
               "The file could not be copied");
    // Only notes.txt may remain, so the failed copy leaves neither copy.wav nor a temporary file
    // behind.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

} // namespace sarnik
