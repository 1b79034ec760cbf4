// What a workstation export leaves in the target folder: the samples a written
// clip plays and nothing else, audio stored inside the project, paths that
// name no regular file, names longer than a file system takes, and the
// folders of runs that were killed or are still going.

#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/Runs/BulkExportRun.h"
#include "Core/Export/Runs/ExportWorkFolder.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportPages.h"
#include "Support/FixtureFiles.h"
#include "Support/IrregularFiles.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

// Tests whose rule holds for every target loop over this list. It is kept by hand, so a format
// missing here is skipped by those tests without a failure.
constexpr ExportFormat allFormats[] = {ExportFormat::abletonLiveSet, ExportFormat::reaperProject,
                                       ExportFormat::dawProject, ExportFormat::logicProProject,
                                       ExportFormat::flStudioProject};

// Reads the report back from disk. A run that left no report gives an empty string, on which a
// check that some text is absent would pass, so the tests assert an empty error first.
juce::String reportOf (const DawExportResult& result)
{
    return juce::File (result.reportFile).loadFileAsString();
}

/** Every file and folder below the folder, relative to it, sorted. */
juce::StringArray entriesBelow (const juce::File& folder)
{
    juce::StringArray names;
    // Names starting with a dot are skipped here, so a test that must also rule out hidden
    // leftovers has to search the folder itself.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                                true, "*"))
        names.add (f.getRelativePathFrom (folder));
    // The order of a folder search is not fixed; the case-sensitive sort lets tests compare the
    // whole list with a literal one.
    names.sort (false);
    return names;
}

/** Writes one WAV per rendered track as long as its sections last, as the engine's render names them. */
SectionRenderOutcome fakeRender (const ExportTimeline& timeline, const juce::File& folder, const std::string&,
                                 const std::function<bool()>&)
{
    SectionRenderOutcome outcome;
    const auto tracks = folder.getChildFile ("Audio tracks");
    tracks.createDirectory();
    for (const auto& track : timeline.tracks)
    {
        // The file runs from beat 0 to the latest section end, so gaps between sections add
        // nothing extra. Sections ending at beats 4 and 8 give 8 beats, which at tempo 120 is 8 *
        // 60 / 120 = 4 seconds.
        double beats = 0.0;
        for (const auto& section : track.audioSections)
            beats = std::max (beats, section.end);
        // A track is counted as written when its WAV really reached the disk.
        if (test::writeTestWav (tracks.getChildFile (juce::String (track.name) + ".wav"), beats * 60.0 / timeline.tempo))
            ++outcome.written;
    }
    return outcome;
}

/** A DAWproject file at 120 BPM whose one audio track plays each external path for one second. */
juce::File dawprojectPlaying (const juce::File& file, const std::vector<juce::File>& samples)
{
    std::string clips;
    double time = 0.0;
    for (const auto& sample : samples)
    {
        // The clip length is in beats and the audio length in seconds: 2 beats at 120 BPM are the
        // 1 second each sample lasts. Paths go into the XML unescaped, so they must hold no
        // quotes, ampersands or angle brackets.
        clips += "<Clip time=\"" + std::to_string (time) + "\" duration=\"2\" contentTimeUnit=\"seconds\">"
                 "<Audio duration=\"1\" channels=\"1\" sampleRate=\"48000\"><File path=\""
                 + sample.getFullPathName().toStdString() + "\" external=\"true\"/></Audio></Clip>";
        // Clips start at beats 0, 4, 8 and so on, which leaves 2 empty beats after each, so no two
        // samples overlap on the one track.
        time += 4.0;
    }
    const auto project = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                         "<Transport><Tempo unit=\"bpm\" value=\"120\"/>"
                         "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport>"
                         "<Structure><Track id=\"t1\" name=\"Loops\" contentType=\"audio\"/></Structure>"
                         "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                         + clips + "</Clips></Lanes></Lanes></Arrangement></Project>";
    // EXPECT is used because googletest's ASSERT macros return without a value and do not compile
    // in a function that returns a file.
    EXPECT_TRUE (test::ZipWriter().add ("project.xml", project).writeTo (file));
    return file;
}

// The names are relative paths, so a match in a folder name counts as well. The comparison is
// case-sensitive.
bool anyNameContains (const juce::StringArray& names, const juce::String& part)
{
    for (const auto& name : names)
        if (name.contains (part))
            return true;
    return false;
}
} // namespace

TEST (ProjectExportFiles, AudioStoredInTheProjectTravelsWithCopiedSamplesAndIsReportedWithout)
{
    const auto fixture = test::fixtureFile ("dawproject", "audio-regions.dawproject");
    if (test::fixtureMissing (fixture))
        GTEST_SKIP() << "fixture not found";
    ExportLibrary library;
    const auto id = library.store (fixture);
    ASSERT_NE (id, 0);
    // The fixture loops one embedded chirp of 1.83 beats through a container of 8 beats: five clips.
    const struct
    {
        // REAPER, Live and FL Studio get the embedded chirp with copied samples and lose its clips
        // without them; DAWproject and Logic keep all five even without copying. Four whole passes
        // of 1.83 beats fill 7.32 of the 8 beats, and the fifth covers the rest.
        ExportFormat format;
        bool copy;
        int audioClips;
    } cases[] = {
        {ExportFormat::reaperProject, true, 5},   {ExportFormat::reaperProject, false, 0},
        {ExportFormat::abletonLiveSet, true, 5},  {ExportFormat::abletonLiveSet, false, 0},
        {ExportFormat::flStudioProject, true, 5}, {ExportFormat::flStudioProject, false, 0},
        {ExportFormat::dawProject, false, 5},     {ExportFormat::logicProProject, false, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (exportFormatName (c.format)) + (c.copy ? " copied" : ""));
        // Each case starts from an empty target; otherwise the folders of earlier cases would
        // still hold their names and this one would get a numbered folder.
        library.target().deleteRecursively();
        auto request = library.request (id, "Chirp", c.format);
        request.copySamples = c.copy;
        // fakeRender writes the track files, so the test needs no audio engine.
        const auto result = library.run (request, [] { return false; }, {}, fakeRender);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_EQ (result.audioClips, c.audioClips) << reportOf (result);
        const auto published = juce::File (result.reportFile).getParentDirectory();
        const auto entries = entriesBelow (published);
        EXPECT_FALSE (anyNameContains (entries, ".quelle")) << entries.joinIntoString (", ");
        EXPECT_FALSE (anyNameContains (entries, "chirp.wav")) << "a copy no clip plays: " << entries.joinIntoString (", ");
        const auto samples = published.getChildFile ("Samples");
        // Samples has to be flat, with no working folder left inside. A Samples folder that does
        // not exist passes this and the count of 0 below just as an empty one does.
        EXPECT_TRUE (samples.findChildFiles (juce::File::findDirectories, false).isEmpty());
        EXPECT_EQ (samples.getNumberOfChildFiles (juce::File::findFiles), c.copy ? 5 : 0);
        // An equality checks both directions: the line must be there when the clips were dropped
        // and must be absent when they were exported.
        EXPECT_EQ (reportOf (result).contains (
                       "audio/chirp.wav | The sample is stored inside the project; it is exported only with copied samples"),
                   c.audioClips == 0);
    }
}

TEST (ProjectExportFiles, DevicesAndFifosNamedAsSamplesAreLeftOutOnEveryTarget)
{
    ExportLibrary library;
    const test::IrregularFiles irregular (library.sources());
    const auto tone = library.sources().getChildFile ("tone.wav");
    // One ordinary sample sits beside the irregular ones, so the count of one clip below shows
    // that they are left out singly and do not stop the export.
    ASSERT_TRUE (test::writeTestWav (tone, 1.0));
    auto paths = irregular.all();
    paths.push_back (tone);
    const auto id = library.store (dawprojectPlaying (library.sources().getChildFile ("odd.dawproject"), paths));
    ASSERT_NE (id, 0);
    for (const auto format : allFormats)
        for (const bool copy : {false, true})
        {
            SCOPED_TRACE (juce::String (exportFormatName (format)) + (copy ? " copied" : ""));
            library.target().deleteRecursively();
            auto request = library.request (id, "Odd", format);
            request.copySamples = copy;
            DawExportResult result;
            // Opening a FIFO for reading blocks until something opens it for writing, so an export
            // that tried would hang the whole test program. The run is therefore bounded, and
            // result is read after it is known to have ended.
            ASSERT_TRUE (test::runBounded ([&] { result = library.run (request); }, {irregular.fifo}));
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            EXPECT_EQ (result.audioClips, 1) << reportOf (result);
            const auto report = reportOf (result);
            for (const auto& file : irregular.all())
                EXPECT_TRUE (report.contains (file.getFullPathName() + " | The sample is not a regular file")) << report;
            const auto entries = entriesBelow (juce::File (result.reportFile).getParentDirectory());
            // The report must name these files, but nothing in the published folder may carry
            // their names, with or without copying.
            EXPECT_FALSE (anyNameContains (entries, "zero") || anyNameContains (entries, "pipe"))
                << entries.joinIntoString (", ");
        }
}

TEST (ProjectExportFiles, ACopyNoWrittenClipPlaysIsNotPublishedAndTheReportNamesItsSource)
{
    ExportLibrary library;
    const auto text = library.sources().getChildFile ("passwd");
    // This is a regular file, so the check for devices and pipes does not stop it; what keeps it
    // out is that its text is no audio a clip could play.
    ASSERT_TRUE (text.replaceWithText ("root:x:0:0:root:/root:/bin/sh\n"));
    const auto tone = library.sources().getChildFile ("tone.wav");
    ASSERT_TRUE (test::writeTestWav (tone, 1.0));
    const auto id = library.store (dawprojectPlaying (library.sources().getChildFile ("text.dawproject"), {text, tone}));
    ASSERT_NE (id, 0);
    for (const auto format : {ExportFormat::reaperProject, ExportFormat::abletonLiveSet})
    {
        SCOPED_TRACE (exportFormatName (format).toStdString());
        library.target().deleteRecursively();
        auto request = library.request (id, "Text", format);
        request.copySamples = true;
        const auto result = library.run (request);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_EQ (result.audioClips, 1);
        const auto published = juce::File (result.reportFile).getParentDirectory();
        // Comparing the whole list proves both halves: the played tone was copied, and the text
        // file that no clip plays was not published with it.
        EXPECT_EQ (entriesBelow (published.getChildFile ("Samples")), juce::StringArray ({"tone.wav"}));
        const auto report = reportOf (result);
        // The leading line break ties the path to the start of a report line, where the user's own
        // source file has to stand.
        EXPECT_TRUE (report.contains ("\n" + text.getFullPathName() + " | ")) << report;
        // The working folder has .partial in its name and is gone after publishing, so a path
        // through it would lead the reader nowhere.
        EXPECT_FALSE (report.contains (".partial")) << report;
    }
}

TEST (ProjectExportFiles, LongProjectNamesAreCutToWholeCharactersThatFileSystemsTake)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    // One character of two bytes in UTF-8, which makes the count of characters differ from the
    // count of bytes.
    const auto umlauts = juce::String::fromUTF8 ("\xc3\xa4");
    const struct
    {
        // Length is judged in bytes: 150 times a is 150 bytes and stays, while 150 umlauts are 300
        // bytes and are cut. 200 bytes are cut as well, though below 255, because the folder name
        // also carries the format after the project name.
        juce::String name;
        bool shortened;
    } cases[] = {
        {juce::String::repeatedString ("a", 150), false},
        {juce::String::repeatedString ("b", 200), true},
        {juce::String::repeatedString ("c", 230), true},
        {juce::String::repeatedString (umlauts, 150), true},
        {juce::String::repeatedString ("d", 400), true},
    };
    for (const auto& c : cases)
        for (const auto format : allFormats)
        {
            SCOPED_TRACE (juce::String (exportFormatName (format)) + " " + juce::String (c.name.getNumBytesAsUTF8()));
            library.target().deleteRecursively();
            const auto result = library.run (library.request (id, c.name, format));
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            const auto published = juce::File (result.reportFile).getParentDirectory();
            // 255 bytes is the usual limit for a single name on common file systems; it covers the
            // whole folder name, with its suffix.
            EXPECT_LE (published.getFileName().getNumBytesAsUTF8(), 255u);
            // The part before the separator must be a true beginning of the project name. A
            // two-byte character cut in half would no longer match it.
            EXPECT_TRUE (c.name.startsWith (published.getFileName().upToFirstOccurrenceOf (" - ", false, false)));
            const auto report = reportOf (result);
            // The report keeps the full name however short the folder name became, so the project
            // can still be identified.
            EXPECT_TRUE (report.contains ("Project: " + c.name + "\r\n"));
            EXPECT_EQ (report.contains ("The project name is too long for a file name; the files are named "
                                        + published.getFileName()),
                       c.shortened);
            // A second export of the name takes a numbered folder beside it.
            const auto again = library.run (library.request (id, c.name, format));
            EXPECT_TRUE (again.error.isEmpty()) << again.error;
        }
}

TEST (ProjectExportFiles, AKilledRunsFolderGoesAtTheNextRunAndFoldersInUseOrNotOursStay)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto target = library.target();
    ASSERT_TRUE (target.createDirectory());

    // A run that still works, then one killed halfway: its process ends without any clean-up of its own.
    const ExportWorkFolder running (target, 10);
    // The first work folder takes the plain name. The object lives to the end of the test, so this
    // folder counts as in use during the export below.
    ASSERT_EQ (running.folder().getFileName(), "Sarnik Export.partial");
    // A real second process is needed, because a folder whose owner has died cannot be produced
    // from inside the test's own process.
    const auto child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ExportWorkFolder work (target, 10);
        // Creating the file also creates Samples above it, so the abandoned folder is not empty
        // when the next run has to remove it. _exit then skips destructors, which leaves
        // everything in place, and its code tells the parent whether a folder was obtained.
        work.folder().getChildFile ("Samples/big.wav").create();
        ::_exit (work.folder() == juce::File() ? 1 : 0);
    }
    int status = 0;
    // Waiting makes sure the child has ended before the export starts; otherwise its folder could
    // still be in use.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_EQ (WEXITSTATUS (status), 0);
    // The plain name is held by the run above, so the child was given number 2.
    ASSERT_TRUE (target.getChildFile ("Sarnik Export.partial (2)/Samples/big.wav").existsAsFile());

    // A folder of that name that someone else made.
    ASSERT_TRUE (target.getChildFile ("Sarnik Export.partial (3)/theirs.txt").create().wasOk());

    const auto result = library.run (library.request (id, "Song", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    // Number 2 is gone because its process is dead. The plain one stays because its run is alive,
    // and number 3 stays because no export made it.
    EXPECT_EQ (library.targetNames(),
               juce::StringArray ({"Sarnik Export.partial", "Sarnik Export.partial (3)", "Song - REAPER project"}));
    EXPECT_TRUE (target.getChildFile ("Sarnik Export.partial (3)/theirs.txt").existsAsFile());
}

TEST (ProjectExportFiles, NamesHeldByDanglingLinksArePassedOver)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto target = library.target();
    ASSERT_TRUE (target.createDirectory());
    // This path is never created, so both links below point to nothing.
    const auto nowhere = library.folder.file ("gone");
    // Both the work folder's name and the final name are taken. An existence check follows links
    // and reports a dangling one as absent, so such a check alone would call these names free.
    for (const auto* name : {"Sarnik Export.partial", "Song - REAPER project"})
        ASSERT_TRUE (nowhere.createSymbolicLink (target.getChildFile (name), true));

    const auto result = library.run (library.request (id, "Song", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (juce::File (result.reportFile).getParentDirectory().getFileName(), "Song - REAPER project (2)");
    // Writing through a link would have created its destination, so this shows that neither link
    // was followed.
    EXPECT_FALSE (nowhere.exists());
    for (const auto* name : {"Sarnik Export.partial", "Song - REAPER project"})
        EXPECT_TRUE (target.getChildFile (name).isSymbolicLink());
}

namespace
{
/** While it lives the disk takes only the bytes given, over all checked writes. */
class DiskRoom
{
public:
    // The room is one setting shared by all checked writes, not kept in the object. Two of these
    // must not overlap, since the end of one lifts the limit of the other.
    explicit DiskRoom (std::int64_t bytes) { setFileWriteRoom (bytes); }
    // -1 takes the limit away; it does not bring back an earlier one.
    ~DiskRoom() { setFileWriteRoom (-1); }
    /** The bytes written so far out of those given at the start. */
    std::int64_t usedOf (std::int64_t given) const
    {
        // Setting the room returns what was left, so it is lifted for a moment to read the value
        // and then put back. With 1000 given and 400 left the answer is 600. The caller must pass
        // the number the object was made with, and nothing may write in between.
        const auto left = setFileWriteRoom (-1);
        setFileWriteRoom (left);
        return given - left;
    }
    // The end of a copy would lift the limit while the first object still relies on it.
    DiskRoom (const DiskRoom&) = delete;
    DiskRoom& operator= (const DiskRoom&) = delete;
};
} // namespace

TEST (ProjectExportFiles, ADiskThatFillsDuringAnyFileFailsTheExportWithTheFolderAndPublishesNothing)
{
    // About a million million bytes: more than these exports can use, yet a finite number from
    // which the bytes used can be worked out.
    constexpr std::int64_t plenty = std::int64_t (1) << 40;
    for (const auto format : allFormats)
    {
        SCOPED_TRACE (exportFormatName (format));
        ExportLibrary library;
        const auto sample = library.sources().getChildFile ("loop.wav");
        ASSERT_TRUE (test::writeTestWav (sample, 1.0));
        const auto id = library.storeReaper (
            "song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead") + test::reaperAudioTrack ("Loop", sample, 0.5)));
        ASSERT_NE (id, 0);
        auto request = library.request (id, "Song", format);
        request.copySamples = true;

        // The whole export first: the bytes of its samples (written before the project), of its project
        // and of its report, in the order they are written.
        std::int64_t samples = 0, total = 0, report = 0;
        {
            DiskRoom room (plenty);
            const auto whole = library.run (request, [] { return false; },
                                            [&] (const sarnikExportRun::ExportProgress& p)
                                            {
                                                // Samples are complete when step 3 is first
                                                // reported, so the count at that moment is theirs
                                                // alone. The test for 0 keeps later calls of the
                                                // step from overwriting it with project bytes.
                                                if (p.step == 3 && samples == 0)
                                                    samples = room.usedOf (plenty);
                                            });
            ASSERT_TRUE (whole.error.isEmpty()) << whole.error;
            total = room.usedOf (plenty);
            report = juce::File (whole.reportFile).getSize();
            // Parts of more than 100 bytes make sure that half of one, or one byte less, still
            // falls inside that part.
            ASSERT_GT (report, 100);
            ASSERT_GT (total - samples - report, 100);
            // The target must be empty again, as the cut runs below expect to find nothing at all
            // in it.
            juce::File (whole.reportFile).getParentDirectory().deleteRecursively();
        }
        struct Cut
        {
            const char* where;
            std::int64_t room;
        };
        // With 96000 bytes of samples, a total of 100000 and a report of 1000, the project takes
        // 3000. The cuts then fall at 97500, 98999, 99500 and 99999. This relies on a repeated run
        // writing the same amounts in the same order.
        std::vector<Cut> cuts = {{"in the project file", samples + (total - samples - report) / 2},
                                 {"by the project file's last byte", total - report - 1},
                                 {"in the report", total - report / 2},
                                 {"by the report's last byte", total - 1}};
        // Formats that write no separate sample files have nothing to cut there, and only
        // DAWproject and Logic may be among them; a 0 from another format would mean the
        // measurement failed.
        if (samples > 0)
            cuts.insert (cuts.begin(), Cut {"in the copied samples", samples / 2});
        else
            EXPECT_TRUE (format == ExportFormat::dawProject || format == ExportFormat::logicProProject);
        for (const auto& cut : cuts)
        {
            SCOPED_TRACE (cut.where);
            DiskRoom room (cut.room);
            const auto result = library.run (request);
            EXPECT_EQ (result.error, "The drive of the folder " + library.target().getFullPathName()
                                         + " is full. Free some space or choose another folder.");
            EXPECT_TRUE (result.reportFile.isEmpty());
            // Nothing under a final name, and no temporary folder or hidden file left behind either.
            EXPECT_EQ (library.target().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 0);
        }
    }
}

TEST (ProjectExportFiles, AMidiAndAudioExportOnADiskThatFillsPublishesNothingAndSaysWhy)
{
    constexpr std::int64_t plenty = std::int64_t (1) << 40;
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const ExportScopeEntry entry {library.uidOf (id), {}, id};
    BulkExportOptions options;
    options.midi = true;
    options.tracks = true;
    // Each call builds a fresh run on the same database and target, and the snapshot is taken
    // after run has returned, so it holds the final state.
    const auto run = [&]
    {
        BulkExportRun bulk (library.folder.file ("sarnik.db"), {entry}, options, library.target(), library.folder.folder);
        bulk.run();
        return bulk.progressSnapshot();
    };

    std::int64_t total = 0, report = 0;
    {
        DiskRoom room (plenty);
        const auto whole = run();
        ASSERT_FALSE (whole.failed) << whole.message;
        total = room.usedOf (plenty);
        report = whole.reportFile.getSize();
        ASSERT_GT (report, 100);
        // A MIDI file of a single track is small, so a lower bound than for the report is enough
        // to place a cut inside it.
        ASSERT_GT (total - report, 20);
        whole.folder.deleteRecursively();
    }
    // The MIDI file is written before the report. With a total of 700 and a report of 500, the
    // cuts fall at byte 100, halfway through the MIDI file, and at 450, halfway through the
    // report.
    for (const auto& [where, bytes] : {std::pair<const char*, std::int64_t> {"in the MIDI file", (total - report) / 2},
                                       {"in the report", total - report / 2}})
    {
        SCOPED_TRACE (where);
        DiskRoom room (bytes);
        const auto ending = run();
        EXPECT_TRUE (ending.failed);
        EXPECT_EQ (ending.message, "The drive of the folder " + library.target().getFullPathName()
                                       + " is full. Free some space or choose another folder.");
        EXPECT_EQ (ending.reportFile, juce::File());
        EXPECT_EQ (library.target().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 0);
    }
}

TEST (ProjectExportFiles, AReportPageTheDiskDoesNotTakeWholeIsNotLeftBesideTheReport)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    // The export itself runs without a limit, so that the page is the one thing that can fail
    // afterwards.
    const auto result = library.run (library.request (id, "Song", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const juce::File report (result.reportFile);
    {
        // The page has to be longer than 1000 bytes for this to cut it; a page that fitted would
        // make the next check fail.
        DiskRoom room (1000);
        EXPECT_EQ (writeExportReportPage (report, "en"), juce::File());
    }
    // The report and the project stay as they were: a failed page must not harm an export that is
    // already published.
    EXPECT_EQ (entriesBelow (report.getParentDirectory()),
               juce::StringArray ({"Export report.txt", "Song - REAPER project.rpp"}));
    // entriesBelow skips hidden names, so a half-written page under a dot name has to be looked
    // for separately.
    EXPECT_EQ (report.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    // With room the page is written whole.
    const auto page = writeExportReportPage (report, "en");
    ASSERT_TRUE (page.existsAsFile());
    // The closing tag comes last in the page, so finding it shows the end was written; trimming
    // allows for a final line break.
    EXPECT_TRUE (page.loadFileAsString().trimEnd().endsWith ("</html>"));
}

} // namespace sarnik
