// Real projects stored through the library, exported as Live sets and read
// back through our Ableton reader: each file is sound gzip XML with ids that
// hold together, what the writer says it wrote comes back, and what it did
// not write it reported, per kind.

#include "AbletonWriterTestSupport.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Export/Writers/Ableton/AbletonMidiClips.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace sarnik::test
{
namespace
{
// Folder and file name that storedTimeline takes; it may come back empty for a pair, and the test
// then moves on to the next one.
struct Fixture
{
    const char* folder;
    const char* name;
};

// All of these go through the same checks, whatever program made them. The name also names the
// exported set in one shared folder, so two entries with the same name would write to the same
// path.
const Fixture fixtures[] = {
    { "ableton", "live8-patch-markers-auto.als" },
    { "ableton", "live9-patch-2-0point.als" },
    { "ableton", "automation.als" },
    { "ableton", "automation-pathological.als" },
    { "ableton", "example-120.als" },
    { "ableton", "L12-automation.als" },
    { "ableton", "markers-malformed-no-master-ae.als" },
    { "dawproject", "note-regions.dawproject" },
    { "dawproject", "audio-regions.dawproject" },
    { "dawproject", "test-complex.dawproject" },
    { "reaper", "test1.rpp" },
    { "fl", "fl test.flp" },
    { "fl", "auto-basic.flp" },
    { "cubase", "Example Project (Cubase 14).cpr" },
    { "cubase", "Example Project (Cubase 8.5 64-bit).cpr" },
    { "cubase", "Example Project (Cubase SX3).cpr" },
    { "modules", "test.mod" },
    { "modules", "test.xm" },
    { "modules", "test.s3m" },
};

// The texts have to match the writer's omission reasons word for word. The note total in
// checkRoundTrip takes an omission with one of these texts as one lost note, so a reworded or new
// reason makes that sum come out short.
const std::set<std::string> noteReasons {
    "Note has an invalid position, pitch, length, or velocity",
    "Note refers to a missing MIDI section",
    "MIDI section has an invalid position or length",
    "Note could not be written because the Live template has no key track",
};
// The counterpart of noteReasons for audio: an omission with one of these texts stands for one
// audio section that did not reach the set.
const std::set<std::string> audioReasons {
    "Audio section has an invalid position or sample range",
    "Stretched audio section is omitted in this version",
    "The sample file is missing or its path is not absolute",
    "The sample file cannot be read reliably",
    "Live 10 supports mono and stereo samples only",
    "MP3 decoding is not reliably available in Live 10 on Windows",
    "This sample file format is not supported by Live 10",
    "The sample is on another drive and cannot be referenced relatively by Ableton",
};

// An empty item counts over the whole result. Otherwise the item is compared with the track's
// name, not its id, so tracks that share a name are counted together.
int countReasons (const ProjectWriteResult& result, const std::set<std::string>& reasons,
                  const std::string& item = {})
{
    return (int) std::count_if (result.omissions.begin(), result.omissions.end(), [&] (const ExportOmission& o)
    {
        return reasons.count (o.reason) == 1 && (item.empty() || o.item == item);
    });
}

/** One Live track the writer should have made for a timeline track. */
struct ExpectedTrack
{
    std::string name;
    // The parent group's name, empty at the top level. checkRoundTrip turns the parent id it reads
    // back into a name before comparing.
    std::string parent;
    bool muted = false;
    double volume = 1.0;
    // Pan runs from 0 to 1 here, with 0.5 as the centre.
    double pan = 0.5;
    // Points into the timeline's own track vector, so that vector must stay alive and unchanged
    // while the list is in use.
    const ExportTrack* source = nullptr;
    // Set on the entry that carries the notes. A track with both audio and notes gives two entries
    // with the same source, and this flag tells them apart.
    bool midi = false;
};

// Works out from the timeline alone which Live tracks should exist and in which order, so the
// writer is checked against a second statement of its layout rules. A timeline track gives no
// entry, one entry, or an audio entry followed by a MIDI entry.
std::vector<ExpectedTrack> expectedTracks (const ExportTimeline& timeline)
{
    const auto tree = buildExportTrackTree (timeline.tracks);
    std::vector<ExpectedTrack> expected;
    for (size_t i = 0; i < timeline.tracks.size(); ++i)
    {
        const auto& track = timeline.tracks[i];
        // A broken group has children that do not stand together. It is still written, but as an
        // ordinary track without grouping.
        const bool broken = std::count (tree.brokenGroups.begin(), tree.brokenGroups.end(), (int) i) > 0;
        const bool empty = track.notes.empty() && track.audioSections.empty();
        // A "tracks" track that groups nothing, holds no notes or audio and is not broken counts
        // as a return track, which the set does not get. MIDI sections play no part in this test.
        if (! tree.contiguousGroup[i] && empty && track.contentType == "tracks" && ! broken)
            continue;
        ExpectedTrack base;
        base.name = track.name;
        base.parent = tree.parent[i] >= 0 ? timeline.tracks[(size_t) tree.parent[i]].name : "";
        base.muted = track.muted;
        // The same limits as in the written mixer, -70 dB and +6 dB: a volume of 3.0 is expected
        // back as 1.99526238 and 0.0 as 0.0003162277571. A track without a volume counts as 1.0.
        base.volume = std::clamp (track.volume.value_or (1.0), 0.0003162277571, 1.99526238);
        base.pan = track.pan.value_or (0.5);
        base.source = &track;
        if (tree.contiguousGroup[i])
        {
            // A group stays one Live track even when it holds content of its own; checkRoundTrip
            // adds up that content separately.
            expected.push_back (base);
            continue;
        }
        // The audio entry has to be pushed before the MIDI entry, as the two lists are later
        // compared by index. A track with no content at all becomes an audio track just when its
        // content type is "audio".
        if (! track.audioSections.empty() || (empty && track.midiSections.empty() && track.contentType == "audio"))
            expected.push_back (base);
        // MIDI sections without notes are enough for a MIDI track, even next to audio. A wholly
        // empty track of another type also lands here, which is how a broken group is expected as
        // an empty MIDI track.
        if (! track.notes.empty() || ! track.midiSections.empty()
            || (empty && track.midiSections.empty() && track.contentType != "audio"))
        {
            base.midi = true;
            expected.push_back (base);
        }
    }
    return expected;
}

using NoteKey = std::tuple<double, double, int, int, bool>;

/** The notes with the mute they sound with: their own, their clip's or their track's. */
std::vector<NoteKey> noteKeys (const ExportTrack& track)
{
    std::vector<NoteKey> keys;
    for (const auto& n : track.notes)
    {
        // A note outside any section has index -1, so the range is checked before the index is
        // used.
        const bool inMutedClip = n.section >= 0 && n.section < (int) track.midiSections.size()
                                 && track.midiSections[(size_t) n.section].disabled;
        // The mute is folded into one flag because it can come back in another place than it
        // started: a muted track is also written with disabled clips. On a muted track every key
        // therefore ends in true, even if no note is disabled.
        keys.emplace_back (n.start, n.length, n.key, n.velocity, n.disabled || inMutedClip || track.muted);
    }
    // Sorting makes the comparison independent of the order in which notes are stored. Notes with
    // the same start and length fall into order by key.
    std::sort (keys.begin(), keys.end());
    return keys;
}

void expectSameNotes (const std::vector<NoteKey>& expected, const std::vector<NoteKey>& actual, const std::string& track)
{
    // Stops this helper on a different count, so that the loop cannot index past the shorter list.
    // The caller carries on with its other checks.
    ASSERT_EQ (expected.size(), actual.size()) << track;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (std::get<0> (expected[i]), std::get<0> (actual[i]), 1e-9) << track;
        EXPECT_NEAR (std::get<1> (expected[i]), std::get<1> (actual[i]), 1e-9) << track;
        EXPECT_EQ (std::get<2> (expected[i]), std::get<2> (actual[i])) << track;
        EXPECT_EQ (std::get<3> (expected[i]), std::get<3> (actual[i])) << track;
        EXPECT_EQ (std::get<4> (expected[i]), std::get<4> (actual[i])) << track;
    }
}

/** Writes the timeline, checks the file and reads it back against the timeline. */
void checkRoundTrip (const ExportTimeline& timeline, const juce::File& file, const std::string& label)
{
    SCOPED_TRACE (label);
    const auto result = writeAbletonExport (timeline, file, abletonExportTemplate());
    // A fatal check leaves just this function, so the fixture loop still goes on to the next
    // project.
    ASSERT_EQ (result.error, "");
    expectToolsAccept (file);
    const auto root = readLiveSet (file);
    ASSERT_NE (root, nullptr);
    auto* liveSet = root->getChildByName ("LiveSet");
    ASSERT_NE (liveSet, nullptr);
    expectConsistentIds (*liveSet);
    // Ties the file references that resolve from the set's folder to the number of audio clips the
    // writer claims.
    EXPECT_EQ (expectFileRefsResolve (*liveSet, file.getParentDirectory()), result.audioClipsWritten);

    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (scan.error, "");
    const auto back = buildExportTimeline (scan.project, true, true, false, false);
    ASSERT_TRUE (back.ok);
    // Anything the reader leaves out would be something the writer put into the file in a form our
    // reader cannot use. The failure is not fatal, so all such items get listed.
    for (const auto& o : back.omissions)
        ADD_FAILURE() << "read back and left out: " << o.item << ": " << o.reason << " @ " << o.location;

    // Tempo and metre: the same seconds at every beat, the same start signature.
    EXPECT_NEAR (back.tempo, timeline.tempo, 1e-9);
    // An error in an early tempo change shifts the time of the beats after it, so the far beats
    // also show small drifts in the tempo map.
    for (const double beat : { 0.0, 1.0, 4.0, 8.0, 16.0, 33.0, 64.0, 128.0, 500.0 })
        EXPECT_NEAR (back.secondsAtBeat (beat), timeline.secondsAtBeat (beat), 1e-6) << "beat " << beat;
    EXPECT_EQ (back.numerator, timeline.numerator);
    EXPECT_EQ (back.denominator, timeline.denominator);

    // Locators: every usable marker, and a report for each other one.
    std::vector<std::pair<double, std::string>> expectedMarkers, backMarkers;
    // A marker that is not finite or lies before beat 0 has no place in the set. Of markers at 0,
    // 8 and -2, two should come back and one should be reported, which makes the three of the
    // timeline.
    for (const auto& m : timeline.markers)
        if (std::isfinite (m.position) && m.position >= 0.0)
            expectedMarkers.emplace_back (m.position, m.name);
    for (const auto& m : back.markers)
        backMarkers.emplace_back (m.position, m.name);
    std::sort (expectedMarkers.begin(), expectedMarkers.end());
    std::sort (backMarkers.begin(), backMarkers.end());
    EXPECT_EQ (backMarkers, expectedMarkers);
    EXPECT_EQ ((int) back.markers.size() + countReasons (result, { "Marker has an invalid position" }),
               (int) timeline.markers.size());

    // Tracks: name, order, group, mute, volume and pan of every written Live track.
    std::vector<const ExportTrack*> backTracks;
    // The reader returns the master as a track of its own with this id. It has no entry in
    // expectedTracks and would shift the indexes of the others.
    for (const auto& t : back.tracks)
        if (t.id != "als_main_track")
            backTracks.push_back (&t);
    const auto expected = expectedTracks (timeline);
    ASSERT_EQ (backTracks.size(), expected.size());
    int backNotes = 0, sourceNotes = 0, backAudio = 0, sourceAudio = 0, backClips = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& want = expected[i];
        const auto& got = *backTracks[i];
        EXPECT_EQ (got.name, want.name);
        std::string parent;
        for (const auto& t : back.tracks)
            if (! got.parentId.empty() && t.id == got.parentId)
                parent = t.name;
        EXPECT_EQ (parent, want.parent) << want.name;
        EXPECT_EQ (got.muted, want.muted) << want.name;
        EXPECT_NEAR (got.volume.value_or (1.0), want.volume, 1e-7) << want.name;
        EXPECT_NEAR (got.pan.value_or (0.5), want.pan, 1e-9) << want.name;
        backNotes += (int) got.notes.size();
        backAudio += (int) got.audioSections.size();
        backClips += (int) got.midiSections.size();
        // The audio entry of a split track has the same source, so without the midi flag it would
        // be asked for notes it does not hold. If a note was reported under this name the lists
        // differ rightly, and the totals below take over.
        if (want.midi && countReasons (result, noteReasons, want.name) == 0)
            expectSameNotes (noteKeys (*want.source), noteKeys (got), want.name);
    }
    for (const auto& t : timeline.tracks)
    {
        sourceNotes += (int) t.notes.size();
        sourceAudio += (int) t.audioSections.size();
    }
    const auto tree = buildExportTrackTree (timeline.tracks);
    int notesOnGroups = 0, audioOnGroups = 0;
    // The report for content on a group is in neither set of reasons, so its notes and audio
    // sections are counted from the source to balance the sums.
    for (size_t i = 0; i < timeline.tracks.size(); ++i)
        if (tree.contiguousGroup[i])
        {
            notesOnGroups += (int) timeline.tracks[i].notes.size();
            audioOnGroups += (int) timeline.tracks[i].audioSections.size();
        }

    // No silent loss: what came back plus what was reported is what there was.
    EXPECT_EQ (backNotes, result.notesWritten);
    // With the made project below, Keys has five notes and Lead has two, so the notes read back
    // and the notes reported must add up to 7.
    EXPECT_EQ (backNotes + countReasons (result, noteReasons) + notesOnGroups, sourceNotes);
    EXPECT_EQ (backAudio, result.audioClipsWritten);
    EXPECT_EQ (backAudio + countReasons (result, audioReasons) + audioOnGroups, sourceAudio);
    EXPECT_EQ (backClips, (int) elementsNamed (*liveSet, "MidiClip").size());
}
} // namespace

TEST (AbletonSetRoundTrip, RealProjectsComeBackThroughOurReaderWithEverythingWrittenOrReported)
{
    StoreLibrary library;
    TempFolder folder;
    int checked = 0;
    for (const auto& fixture : fixtures)
    {
        auto timeline = storedTimeline (library, fixture.folder, fixture.name);
        if (! timeline)
            continue;
        // Comes before the write and the comparison, as checkRoundTrip expects the start signature
        // of this same timeline to come back.
        applyLiveTimeSignature (*timeline);
        // The old extension stays in the name, so test.mod, test.xm and test.s3m give three
        // different sets.
        const auto file = folder.file (juce::String (fixture.name) + ".als");
        // Written as a negated comparison so that a tempo that is not a number is refused too.
        if (! timeline->ok || ! (timeline->tempo > 0.0))
        {
            // A project whose plan cannot be built is refused as a whole, and no file is made.
            const auto result = writeAbletonExport (*timeline, file, abletonExportTemplate());
            EXPECT_EQ (result.error, "Export plan, target, or Live template is invalid") << fixture.name;
            EXPECT_FALSE (file.exists());
            continue;
        }
        checkRoundTrip (*timeline, file, fixture.name);
        ++checked;
    }
    // Refused projects do not count as checked, so the test is skipped when no project got as far
    // as the round trip.
    if (checked == 0)
        GTEST_SKIP() << "no fixtures";
}

TEST (AbletonSetRoundTrip, MadeProjectsWithGroupsMixerSamplesAndTempoChangesComeBack)
{
    TempFolder folder;
    const auto setFolder = folder.file ("Set");
    const auto loop = setFolder.getChildFile ("Samples/Loop.wav");
    writeTestWav (loop, 4.0);
    auto timeline = plainExportTimeline();
    // The marker at -2 lies before the set's start and should be reported instead of written.
    timeline.markers = { { 0.0, "Intro" }, { 8.0, "Verse" }, { -2.0, "Before" } };

    auto bus = liveTrack ("Bus", "bus", "tracks");
    bus.volume = 0.7;
    bus.pan = 0.2;
    auto drums = liveTrack ("Drums", "drums", "audio");
    drums.parentId = "bus";
    // Both sections use half a second of sample per beat, 4 seconds over beats 0 to 8 and 2
    // seconds over beats 8 to 12, which is the unstretched speed at 120 BPM. Stretched sections
    // would be omitted.
    drums.audioSections = { { 0, 8, 0, 4, loop.getFullPathName().toStdString(), {}, false },
                            { 8, 12, 1, 3, loop.getFullPathName().toStdString(), {}, false } };
    drums.volume = 1.5;
    auto keys = liveTrack ("Keys", "keys");
    keys.parentId = "bus";
    keys.muted = true;
    keys.midiSections = { { 0, 8, "A", "", false }, { 8, -1, "B", "", false } };
    // Covers notes in both sections, a note in no section at beat 20, and key 300, which is above
    // the highest MIDI key, 127.
    keys.notes = { liveNote (0, 1, 60, 100, 0), liveNote (2.5, 0.25, 64, 80, 0), liveNote (8, 4, 67, 127, 1),
                   liveNote (20, 1, 72, 1, -1), liveNote (3, 1, 300, 100, 0) };
    auto lead = liveTrack ("Lead", "lead");
    lead.pan = 1.0;
    lead.volume = 0.25;
    // Two notes that differ in nothing but their key, so a chord has to survive as two notes.
    lead.notes = { liveNote (1, 0.5, 71), liveNote (1, 0.5, 74) };
    timeline.tracks = { bus, drums, keys, lead };
    checkRoundTrip (timeline, setFolder.getChildFile ("Made.als"), "steady tempo with samples");

    // Audio during tempo changes is not exported at all; the notes and the changes are.
    timeline.tracks = { bus, keys, lead };
    timeline.tempoAutomated = true;
    // Positions and tempos are texts here. The changes at 8 and 16 fall on beats that
    // checkRoundTrip compares, and its beats from 33 on lie after the last change.
    timeline.tempoChanges = { { "0", "tempo", "120", "jump", 0, 0, "ableton" },
                              { "8", "tempo", "90", "ramp", 0, 0, "ableton" },
                              { "16", "tempo", "150", "jump", 0, 0, "ableton" } };
    checkRoundTrip (timeline, setFolder.getChildFile ("Changes.als"), "tempo changes");
}

} // namespace sarnik::test
