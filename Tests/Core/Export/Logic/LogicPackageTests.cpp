// The Logic package on disk and the export plan: the folders and fixed lists
// that the package probe reads back, sox-made audio copied or converted to
// 24-bit WAV at the project rate, files of the same name kept apart, and the
// plan's tracks, regions, notes, rows and notices.

#include "Core/Export/Logic/LogicExportPlan.h"
#include "Core/Export/Logic/LogicPackage.h"
#include "Core/Export/Logic/LogicPlists.h"
#include "Core/Readers/Common/PackageProbes.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;

// Runs the command through /bin/sh and returns its trimmed standard output, so that a printed "24"
// with its newline compares equal to "24". A process that does not start gives an empty string.
// The exit code is not looked at, so callers notice a failed command only by its output.
std::string shellOutput (const juce::String& command)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "/bin/sh", "-c", command }, juce::ChildProcess::wantStdOut))
        return {};
    // Reading comes before waiting because it drains the pipe until the child closes it; a child
    // with more output than the pipe can hold would block while the test waited for it to finish.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return output.trim().toStdString();
}

// Writes a 440 Hz sine with sox, which takes the file format from the extension of the name. The
// parent folder is created first so that names such as "src/a44.wav" work. Errors from sox are
// discarded and the File is returned whether or not it was written, so callers assert the probe of
// it.
juce::File soxFile (const TempFolder& temp, const juce::String& name, int rate, int channels, double seconds)
{
    const auto file = temp.file (name);
    file.getParentDirectory().createDirectory();
    shellOutput ("sox -n -r " + juce::String (rate) + " -c " + juce::String (channels) + " "
                 + file.getFullPathName().quoted() + " synth " + juce::String (seconds) + " sine 440 2>/dev/null");
    return file;
}

struct Formats
{
    Formats() { manager.registerBasicFormats(); }
    juce::AudioFormatManager manager;
};

TEST (LogicPackage, thePackageHoldsItsFoldersAndTheProbeReadsItsInformation)
{
    TempFolder temp;
    const auto package = temp.file ("Song.logicx");
    ASSERT_TRUE (createLogicPackage (package));
    EXPECT_TRUE (package.getChildFile ("Media/Audio Files").isDirectory());
    EXPECT_TRUE (package.getChildFile ("Alternatives/000/DisplayState.plist").existsAsFile());
    EXPECT_TRUE (package.getChildFile ("Alternatives/000/DisplayStateArchive").existsAsFile());
    // The test supplies ProjectData itself, and one byte is enough for the probe to report no
    // problem: the name and version come from the lists, not from the project data.
    ASSERT_TRUE (package.getChildFile ("Alternatives/000/ProjectData").replaceWithText ("x"));
    const auto info = probeLogicPackage (package);
    EXPECT_EQ (info.problem, "");
    EXPECT_EQ (info.appName, "Logic Pro");
    EXPECT_EQ (info.version, "11.2.2 (6387)");

    // A plain file already standing at the package path keeps the folders from being created, and
    // that has to come back as false.
    const auto blocked = temp.file ("Blocked.logicx");
    ASSERT_TRUE (blocked.replaceWithText ("a file where the folder should be"));
    EXPECT_FALSE (createLogicPackage (blocked));
}

TEST (LogicPackage, pythonsPlistlibReadsTheFourLists)
{
    if (shellOutput ("which python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    TempFolder temp;
    const auto package = temp.file ("Song.logicx");
    ASSERT_TRUE (createLogicPackage (package));
    // The metadata list is handed out as bytes and written here by the test, while the other three
    // lists are read where createLogicPackage left them.
    const auto meta = logicMetaDataPlist();
    ASSERT_TRUE (package.getChildFile ("Alternatives/000/MetaData.plist").replaceWithData (meta.data(), meta.size()));
    // The script opens the lists by relative paths, so it must run from inside the package. If a
    // list cannot be parsed or a key is missing, Python stops before its print, and the comparison
    // below sees an empty string.
    const auto script = "import plistlib,sys\n"
                        "m=plistlib.load(open('Alternatives/000/MetaData.plist','rb'))\n"
                        "i=plistlib.load(open('Resources/ProjectInformation.plist','rb'))\n"
                        "d=plistlib.load(open('Alternatives/000/DisplayState.plist','rb'))\n"
                        "a=plistlib.load(open('Alternatives/000/DisplayStateArchive','rb'))\n"
                        "print(len(m), m['SampleRate'], m['BeatsPerMinute'], m['SongKey'], m['SongGenderKey'],"
                        " i['LastSavedFrom'], i['VariantNamesV2']['0'], i['projectAssetFlags'],"
                        " d['displayDataVersion'], a['$archiver'], a['$top']['version'])\n";
    ASSERT_TRUE (temp.file ("check.py").replaceWithText (script));
    // The fields follow the order of the print call: 22 metadata keys, the rate, the tempo, "C"
    // and "major", the LastSavedFrom text "Logic Pro 11.2.2 (6387)", the variant name with its
    // braces taken literally, the asset flags 73, the display version 1, and the archiver with its
    // version 1.
    EXPECT_EQ (shellOutput ("cd " + package.getFullPathName().quoted() + " && python3 " + temp.file ("check.py").getFullPathName().quoted()),
               "22 44100 120.0 C major Logic Pro 11.2.2 (6387) {PROJECT_NAME} 73 1 NSKeyedArchiver 1");
}

TEST (LogicPackage, soxMadeAudioIsCopiedOrConvertedAtTheProjectRate)
{
    if (shellOutput ("which soxi").empty())
        GTEST_SKIP() << "sox is not installed";
    TempFolder temp;
    Formats formats;
    struct Case
    {
        juce::String name;
        int rate, channels;
        bool copied;
    };
    // WAV and AIFF already at 44100 are copied. A WAV at another rate is converted, and FLAC and
    // MP3 are converted even at the project rate, because there the container is the reason and
    // not the rate.
    const std::vector<Case> cases {
        { "a44.wav", 44100, 2, true },  { "b48.wav", 48000, 1, false }, { "c96.wav", 96000, 2, false },
        { "d.aiff", 44100, 1, true },   { "e.flac", 44100, 2, false },  { "f.mp3", 44100, 1, false },
    };
    std::vector<LogicAudioFile> sources;
    for (const auto& c : cases)
    {
        LogicAudioFile facts;
        ASSERT_TRUE (probeLogicAudioFile (soxFile (temp, "src/" + c.name, c.rate, c.channels, 0.5), formats.manager, facts))
            << c.name;
        sources.push_back (facts);
    }
    // The list begins with a 44100 WAV, so the 48000 and 96000 files after it do not change the
    // project rate.
    const auto rate = chooseLogicSampleRate (sources);
    EXPECT_EQ (rate, 44100.0);
    const auto folder = temp.file ("out");
    ASSERT_TRUE (folder.createDirectory());
    std::vector<LogicAudioFile> placed;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto result = placeLogicAudioFile (sources[i], folder, rate, formats.manager, placed);
        ASSERT_FALSE (result.fileName.empty()) << c.name;
        const auto target = folder.getChildFile (juce::String::fromUTF8 (result.fileName.c_str()));
        const auto path = target.getFullPathName().quoted();
        if (c.copied)
        {
            EXPECT_EQ (target.getFileName(), c.name);
            EXPECT_TRUE (target.hasIdenticalContentTo (sources[i].file)) << c.name;
            continue;
        }
        EXPECT_EQ (target.getFileName(), c.name.upToLastOccurrenceOf (".", false, false) + ".wav");
        EXPECT_EQ (shellOutput ("soxi -b " + path), "24") << c.name;
        EXPECT_EQ (shellOutput ("soxi -r " + path), "44100") << c.name;
        EXPECT_EQ (shellOutput ("soxi -c " + path), std::to_string (c.channels)) << c.name;
        const auto frames = std::stoll (shellOutput ("soxi -s " + path));
        // The expected length is scaled from the probed length, not from the 0.5 seconds asked of
        // sox, since a lossy file can decode to a different length. For b48.wav, 24000 frames *
        // 44100 / 48000 gives 22050; one frame of rounding is allowed.
        const auto expected = std::llround (sources[i].lengthInSamples * 44100.0 / c.rate);
        EXPECT_LE (std::abs (frames - expected), 1) << c.name;
        EXPECT_EQ (result.container, "WAV");
        EXPECT_EQ (result.bitsPerSample, 24u);
    }
    // The first WAV at 48 kHz sets the project rate.
    EXPECT_EQ (chooseLogicSampleRate ({ sources[1], sources[0] }), 48000.0);
    EXPECT_EQ (chooseLogicSampleRate ({ sources[4], sources[5] }), 44100.0);
}

TEST (LogicPackage, filesOfTheSameNameAreKeptApart)
{
    if (shellOutput ("which soxi").empty())
        GTEST_SKIP() << "sox is not installed";
    TempFolder temp;
    Formats formats;
    const auto folder = temp.file ("out");
    ASSERT_TRUE (folder.createDirectory());
    std::vector<LogicAudioFile> placed;
    std::vector<std::string> names;
    // The second kick.wav comes from another folder and gets a number, although sox made it with
    // the same arguments as the first. The third entry repeats the first path and gets the first
    // name back without a new entry in placed, which is why five calls leave four entries.
    for (const auto* path : { "one/kick.wav", "two/kick.wav", "one/kick.wav", "one/Kick.wav", "three/kick.wav" })
    {
        LogicAudioFile facts;
        ASSERT_TRUE (probeLogicAudioFile (soxFile (temp, path, 44100, 1, 0.1), formats.manager, facts)) << path;
        names.push_back (placeLogicAudioFile (facts, folder, 44100, formats.manager, placed).fileName);
    }
    const std::vector<std::string> expected { "kick.wav", "kick 2.wav", "kick.wav", "Kick.wav", "kick 3.wav" };
#if JUCE_LINUX
    // The exact names are compared on Linux only, where kick.wav and Kick.wav can normally share a
    // folder; on a file system that ignores case they would be one name.
    EXPECT_EQ (names, expected);
#endif
    EXPECT_EQ (placed.size(), 4u);
}

TEST (LogicPackage, unreadableFilesFailTheProbe)
{
    TempFolder temp;
    Formats formats;
    const auto empty = temp.file ("empty.wav");
    ASSERT_TRUE (empty.create());
    const auto text = temp.file ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    const auto folder = temp.file ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    // No bytes, wrong bytes, a folder and a missing path all end in .wav, so the extension alone
    // must not satisfy the probe.
    for (const auto& file : { empty, text, folder, temp.file ("missing.wav") })
    {
        LogicAudioFile facts;
        EXPECT_FALSE (probeLogicAudioFile (file, formats.manager, facts)) << file.getFileName();
    }
}

// The name doubles as the id, so a track made here can be referred to by its name.
ExportTrack noteTrack (const std::string& name, std::vector<ExportNote> notes)
{
    ExportTrack track;
    track.name = name;
    track.id = name;
    track.notes = std::move (notes);
    return track;
}

// Start and length are in beats. A section of -1 leaves the note outside the sections of its
// track; any other value is an index into midiSections.
ExportNote note (double start, double length, int key, int velocity, std::int32_t section = -1, bool muted = false)
{
    ExportNote n;
    n.start = start;
    n.length = length;
    n.key = key;
    n.velocity = velocity;
    n.section = section;
    n.disabled = muted;
    return n;
}

std::vector<std::string> reasons (const LogicExportResult& result)
{
    std::vector<std::string> out;
    for (const auto& omission : result.omissions)
        out.push_back (omission.item + ": " + omission.reason);
    return out;
}

TEST (LogicExportPlan, notesAreCheckedClampedAndGroupedIntoRegions)
{
    Formats formats;
    ExportTimeline timeline;
    // Traced in order: velocities 0 and 200 are kept and clamped to 1 and 127; keys -1 and 128 are
    // refused; key 62 lands at the start of section 0; key 63 at beat 3 lies before that section's
    // start at 4; key 64 is muted; key 65 belongs to the overlong section 2; key 66 has no length.
    // Three notes are written and six are reported.
    auto lead = noteTrack ("Lead", { note (0, 1, 60, 0), note (1, 1, 61, 200), note (2, 1, -1, 90), note (3, 1, 128, 90),
                                     note (4, 1, 62, 90, 0), note (3, 1, 63, 90, 0), note (9, 1, 64, 90, 1, true),
                                     note (10, 1, 65, 90, 2), note (5, 0, 66, 90) });
    // The tab is dropped from the region's name but kept in the notices, which quote the clip as
    // it was named. The other two sections have no name, so their notices fall back to the track's
    // name, and they end up without a region.
    lead.midiSections = { { 4, 8, "Verse\tOne", "", false }, { 8, 12, "", "", false }, { 10, 4000001, "", "", false } };
    auto muted = noteTrack ("Muted", { note (0, 1, 60, 90), note (1, 1, 60, 90) });
    muted.muted = true;
    timeline.tracks = { lead, muted };
    LogicExportResult result;
    const auto plan = planLogicExport (timeline, 64, 64, formats.manager, result);
    // The muted track keeps its instrument track and its row; only its two notes are left out,
    // which brings the notices from six to eight.
    ASSERT_EQ (plan.instrumentTracks.size(), 2u);
    ASSERT_EQ (plan.midiRegions.size(), 2u);
    const auto& free = plan.midiRegions[0];
    EXPECT_EQ (free.name, "Lead");
    EXPECT_EQ (free.startTick, 0);
    EXPECT_EQ (free.lengthTicks, 0);
    ASSERT_EQ (free.notes.size(), 2u);
    EXPECT_EQ (free.notes[0].velocity, 1);
    EXPECT_EQ (free.notes[1].velocity, 127);
    const auto& verse = plan.midiRegions[1];
    EXPECT_EQ (verse.name, "VerseOne");
    // One beat is 960 ticks, so the section from beat 4 to 8 starts at 3840 and is 3840 long, and
    // note offsets count from the section's start.
    EXPECT_EQ (verse.startTick, 3840);
    EXPECT_EQ (verse.lengthTicks, 3840);
    ASSERT_EQ (verse.notes.size(), 1u);
    EXPECT_EQ (verse.notes[0].offsetTicks, 0);
    EXPECT_EQ (result.itemsWritten, 3);
    // Each note left out is one item at its beat, named by its clip, so that the report counts what it says.
    EXPECT_EQ (result.notesNotWritten, 8);
    std::vector<std::string> placed;
    for (const auto& omission : result.omissions)
        placed.push_back (omission.item + ": " + omission.reason + " @ " + omission.location);
    const std::string outside = "Logic export: notes outside the range of Logic were not written @ track Lead, beat ";
    EXPECT_EQ (placed, (std::vector<std::string> {
                           "Lead: " + outside + "2", "Lead: " + outside + "3", "Verse\tOne: " + outside + "3",
                           "Lead: Logic export: notes of a muted clip were not written @ track Lead, beat 9",
                           "Lead: " + outside + "10", "Lead: " + outside + "5",
                           "Muted: Logic export: notes of a muted track were not written @ track Muted, beat 0",
                           "Muted: Logic export: notes of a muted track were not written @ track Muted, beat 1" }));
    EXPECT_EQ (plan.trackRows.size(), 2u);
}

TEST (LogicExportPlan, limitsGroupsRowsAndOutputs)
{
    Formats formats;
    ExportTimeline timeline;
    ExportTrack group;
    group.name = "Drums";
    group.id = "g";
    group.volume = 0.5;
    auto kick = noteTrack ("Kick", { note (0, 1, 36, 100) });
    kick.parentId = "g";
    kick.destination = "g";
    auto snare = noteTrack ("Snare", { note (0, 1, 38, 100) });
    snare.parentId = "g";
    // This destination is neither the parent group nor the master channel, so it is reported. Kick
    // plays into its own group and Third into the master, and neither gets a notice about its
    // output.
    snare.destination = "elsewhere";
    ExportTrack empty;
    empty.name = "Empty";
    empty.id = "e";
    auto third = noteTrack ("Third", { note (0, 1, 40, 100) });
    third.destination = "master";
    // A source's master and return tracks are left out for what they are, not for holding no notes.
    ExportTrack mainOut, reverb;
    mainOut.name = "Main";
    mainOut.role = "master";
    reverb.name = "Reverb";
    reverb.role = "effect";
    timeline.tracks = { group, kick, snare, empty, third, mainOut, reverb };
    ProjectChannel master;
    master.id = "master";
    master.role = "master";
    timeline.channels = { master };
    LogicExportResult result;
    // The last argument limits the instrument tracks: Kick and Snare use up the two places and
    // Third is left out. The group takes a stack row of its own without using a place.
    const auto plan = planLogicExport (timeline, 64, 2, formats.manager, result);
    EXPECT_EQ (plan.instrumentTracks.size(), 2u);
    ASSERT_EQ (plan.trackRows.size(), 3u);
    EXPECT_EQ (plan.trackRows[0].kind, LogicRowKind::stack);
    EXPECT_EQ (plan.trackRows[0].name, "Drums");
    EXPECT_EQ (plan.trackRows[0].depth, 0);
    EXPECT_EQ (plan.trackRows[1].kind, LogicRowKind::instrument);
    EXPECT_EQ (plan.trackRows[1].depth, 1);
    EXPECT_EQ (plan.trackRows[2].index, 2);
    // The order is part of the check: Snare's output notice comes after the notices for the tracks
    // left out, although Snare stands before them in the timeline.
    EXPECT_EQ (reasons (result),
               (std::vector<std::string> {
                   "Drums: Logic export: the volume and pan of a group are not written",
                   "Empty: Logic export: tracks without notes or audio were left out",
                   "Third: Logic export: instrument tracks beyond the limit of the template were left out",
                   "Main: Logic export: the master track is not written; the tracks play into Logic's output",
                   "Reverb: Logic export: return tracks are not written",
                   "Snare: Logic export: the output of a track is not written" }));
}
} // namespace
} // namespace sarnik
