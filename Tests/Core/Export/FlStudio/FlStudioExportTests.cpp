// Whole FL Studio exports: every written file is read back through our FL
// Studio import by the library road (read, stored, loaded, built into a
// timeline again) and walked record by record without the reader; real
// projects go through the whole export run; a built timeline covers what the
// real files lack.

#include "FlWriterTestSupport.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Export/FlStudio/FlSourceOmissions.h"
#include "Core/Export/FlStudio/FlStudioExport.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/FlStudio/FlRawWalk.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

namespace
{
using namespace sarnik;
using namespace sarnik::fltest;
using namespace sarnik::test;

// A failed load is recorded but does not stop the test. The caller then gets an empty vector.
FlBytes readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return FlBytes (data, data + block.getSize());
}

/** The end of the written playlist in beats: the library would lay a
    project's scenes out after it, with a marker each (the writer places every
    pattern, so a reread has none). */
double arrangementEnd (const FlBytes& bytes)
{
    const auto items = walkFl25Events (bytes).items;
    // Without any item there is no end to cut at, and infinity makes the cut below keep
    // everything.
    if (items.empty())
        return std::numeric_limits<double>::infinity();
    double end = 0.0;
    for (const auto& item : items)
        end = std::max (end, (item.position + (double)item.length) / 96.0);
    return end;
}

/** The notes and markers that start before the end. */
ExportTimeline withinArrangement (ExportTimeline timeline, double end)
{
    // The end itself is excluded: with an end at beat 12, a note at 12 goes and one at 11.5 stays.
    // The tolerance of 1e-9 catches a start that rounding has put just below the end.
    for (auto& track : timeline.tracks)
        track.notes.erase (std::remove_if (track.notes.begin(), track.notes.end(),
                                           [end] (const ExportNote& note) { return note.start >= end - 1e-9; }),
                           track.notes.end());
    timeline.markers.erase (std::remove_if (timeline.markers.begin(), timeline.markers.end(),
                                            [end] (const ExportMarker& marker) { return marker.position >= end - 1e-9; }),
                            timeline.markers.end());
    return timeline;
}

// What one export left behind. The reread timeline is empty when the export failed or the written
// file could not be scanned, so a test has to check it before use. The bytes are empty when the
// export failed.
struct Exported
{
    FlExportResult result;
    FlBytes bytes;
    std::optional<ExportTimeline> reread;
    Project project;
};

/** Writes the timeline as NAME.flp in a folder of its own and reads it back by the library road. */
Exported exportAndReread (const ExportTimeline& timeline, StoreLibrary& library, const TempFolder& folder,
                          const std::string& name)
{
    Exported out;
    const auto target = folder.file (juce::String (name) + ".flp");
    // The target already lies in the folder passed as the published one, so sample paths need no
    // change here.
    out.result = writeFlExport (timeline, target, folder.folder);
    // A failed export returns without recording a failure, since some callers expect the error and
    // compare its text themselves.
    if (! out.result.error.empty())
        return out;
    out.bytes = readBytes (target);
    auto scan = scanProjectFile (target, nullptr, nullptr, {});
    EXPECT_EQ (scan.error, "") << name;
    if (scan.error.isNotEmpty())
        return out;
    ProjectWriter::Result stored;
    EXPECT_EQ (library.store (scan.project, stored), "");
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, out.project), "");
    // The tempo clip reads back as tempo automation whose course the library
    // does not hold complete: the content is compared on the base tempo.
    const auto tempoAutomated = out.project.tempoAutomated;
    const auto metreAutomated = out.project.timeSigAutomated;
    // Both flags have to be off before the timeline is built, and they are put back afterwards so
    // that tests can still check on the project whether the file was read as automated.
    out.project.tempoAutomated = out.project.timeSigAutomated = false;
    out.reread = withinArrangement (buildExportTimeline (out.project, true, true, true, false), arrangementEnd (out.bytes));
    out.project.tempoAutomated = tempoAutomated;
    out.project.timeSigAutomated = metreAutomated;
    return out;
}

using NoteKey = std::tuple<long, long, int>;

/** Every note as (start tick, length tick, key) at 96 ticks per beat, sorted. */
std::vector<NoteKey> notesOf (const ExportTimeline& timeline, bool playedOnly = true)
{
    // Rounding to ticks makes beats from both sides comparable: start 13.25 and length 1.75 become
    // 1272 and 168. The minimum of one tick repeats what the writer does with very short notes, so
    // a source timeline can be compared with its reread.
    std::vector<NoteKey> notes;
    for (const auto& track : timeline.tracks)
        for (const auto& note : track.notes)
            if (! playedOnly || ! note.disabled)
                notes.emplace_back (std::lround (note.start * 96), std::max (1L, std::lround (note.length * 96)), note.key);
    // The key leaves out the track, and sorting removes the order, because a reread may spread the
    // same notes over other tracks.
    std::sort (notes.begin(), notes.end());
    return notes;
}

// Positions are rounded to ticks like the notes. The pairs sort by tick and then by name, so
// markers at the same place compare in a fixed order.
std::vector<std::pair<long, std::string>> markersOf (const ExportTimeline& timeline)
{
    std::vector<std::pair<long, std::string>> markers;
    for (const auto& marker : timeline.markers)
        markers.emplace_back (std::lround (marker.position * 96), marker.name);
    std::sort (markers.begin(), markers.end());
    return markers;
}

// Tells notes from other omissions by the item's text: "Keys note 1" counts, "T0 clip 1" does not.
std::size_t omittedNotes (const ExportOmissions& omissions)
{
    return (std::size_t)std::count_if (omissions.begin(), omissions.end(),
                                       [] (const ExportOmission& o) { return o.item.find (" note ") != std::string::npos; });
}

/** Per pattern of the file, its notes as the timeline gives them: every written clip's notes in order. */
void expectWalkMatches (const Fl25Walk& walk, const FlExportResult& result, const ExportTimeline& timeline)
{
    // The records have to end exactly where the data ends, and the header's channel count has to
    // match the channels found on the walk.
    EXPECT_TRUE (walk.endsAtDataEnd);
    EXPECT_EQ (walk.headerChannels, walk.channels);
    std::size_t notes = 0;
    // An index below 0x5000 is a channel, as with audio and automation clips, and holds no notes.
    // A pattern counts once for each item that places it, so one with six notes placed twice adds
    // 12, just as the writer counts them.
    for (const auto& item : walk.items)
        if (item.index >= 0x5000)
        {
            const auto found = walk.notesOfPattern.find (item.index - 0x5000);
            ASSERT_NE (found, walk.notesOfPattern.end());
            notes += found->second.size();
            for (const auto& note : found->second)
            {
                EXPECT_LE (note.key, 127);
                EXPECT_LE (note.velocity, 127);
                EXPECT_GE (note.length, 1u);
                // A note that names a channel beyond the last one would have nothing to play it.
                EXPECT_LT (note.channel, walk.channels);
            }
        }
    EXPECT_EQ (notes, result.notesWritten);
    // This is an upper bound and not an equality, because a tempo change may add a marker of its
    // own and markers may also be left out.
    EXPECT_LE (walk.markers.size(), timeline.markers.size() + timeline.tempoChanges.size());
    // Item numbers start at 1 and follow the file's order without gaps, across patterns, audio and
    // the tempo clip.
    for (std::size_t i = 0; i < walk.items.size(); ++i)
        EXPECT_EQ (walk.items[i].id, i + 1);
}

/** The points the tempo clip holds, from the rows the tempo map gives for the timeline. */
std::vector<RawTempoPoint> expectedTempoPoints (const ExportTimeline& timeline)
{
    // The clip stores a tempo as its share of the range from 60 to 180 BPM: 60 gives 0, 120 gives
    // 0.5 and 180 gives 1. The first point is the base tempo at beat 0.
    std::vector<RawTempoPoint> points{{0.0, (timeline.tempo - 60.0) / 120.0}};
    double previous = 0.0;
    for (const auto& row : buildExportTempoMap (timeline.tempoChanges, timeline.tempo, true).points)
    {
        // Rows of other kinds, such as metre changes, have no place in the tempo clip.
        if (row.kind != "tempo")
            continue;
        const auto time = *parseNumberText (*row.time);
        const auto tempo = *parseNumberText (*row.tempo);
        // A row at beat 0 with the base tempo would only repeat the first point. With another
        // tempo it is kept, as a jump at the very start.
        if (time == 0.0 && points.size() == 1 && tempo == timeline.tempo)
            continue;
        // Points hold the distance from the one before, not their place in the song: rows at beats
        // 12 and 24 are both stored as 12.
        points.push_back ({time - previous, (tempo - 60.0) / 120.0});
        previous = time;
    }
    return points;
}

// Time and tempo go in as text, the way the rows hold them, and have to be readable as numbers
// because the helper above uses the parsed values without a check.
TempoChangeRow tempoAt (const char* time, const char* bpm, const char* form = "jump")
{
    TempoChangeRow row;
    row.kind = "tempo";
    row.time = time;
    row.tempo = bpm;
    row.form = form;
    return row;
}

// Compares one song with its reread twice: through the library for notes, markers, tempo and
// metre, and through the raw walk for what the library does not show, such as shared patterns and
// the points of the tempo clip.
TEST (FlStudioExport, AWrittenProjectReadsBackWithItsContent)
{
    auto timeline = flPlan();
    timeline.tempo = 128.0;
    timeline.numerator = 3;
    timeline.denominator = 4;
    timeline.tempoAutomated = true;
    timeline.tempoChanges = {tempoAt ("0", "128"), tempoAt ("12", "96", "ramp"), tempoAt ("24", "140")};
    timeline.markers = {{0.0, "Intro"}, {12.0, "Verse"}, {24.5, "Chorus"}};
    auto lead = flTrack ("Lead", "lead");
    lead.color = "#33AA55";
    lead.midiSections = {{0.0, 6.0, "A", "", false}, {6.0, 12.0, "A", "", false}, {12.0, -1.0, "B", "#FF0000", false}};
    // Both A sections get the same keys at the same distance from their own start, so their clips
    // are equal and can share a pattern.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 6; ++i)
            lead.notes.push_back (flNote (s * 6.0 + i, 0.5, 60 + i, s, 90));
    // These two notes use the highest and the lowest sounding velocity, 127 and 1. The second has
    // no section and so makes a clip of its own.
    lead.notes.push_back (flNote (13.25, 1.75, 72, 2, 127));
    lead.notes.push_back (flNote (30.0, 2.0, 48, -1, 1));
    auto bass = flTrack ("Bass", "bass", {flNote (0, 3, 36), flNote (3, 3, 38)});
    bass.volume = 0.5;
    bass.pan = 0.25;
    timeline.tracks = {lead, bass};

    StoreLibrary library;
    TempFolder folder;
    const auto out = exportAndReread (timeline, library, folder, "song");
    ASSERT_EQ (out.result.error, "");
    ASSERT_TRUE (out.reread.has_value());
    const auto& b = *out.reread;
    // Twelve notes in the A sections, one in B, one loose and two on Bass.
    EXPECT_EQ (out.result.notesWritten, 16u);
    EXPECT_EQ (notesOf (b), notesOf (timeline));
    EXPECT_EQ (markersOf (b), markersOf (timeline));
    EXPECT_EQ (b.tempo, 128.0);
    EXPECT_EQ (b.numerator, 3);
    EXPECT_EQ (b.denominator, 4);
    EXPECT_TRUE (out.project.tempoAutomated);

    const auto walk = walkFl25Events (out.bytes);
    expectWalkMatches (walk, out.result, timeline);
    // Sections A and A share one pattern; B and the loose notes have their own.
    EXPECT_EQ (walk.notesOfPattern.size(), 4u);
    ASSERT_EQ (walk.markers.size(), 3u);
    // Beat 24.5 is tick 2352 at 96 ticks per beat, which shows that a marker off the beat keeps
    // its place.
    EXPECT_EQ (walk.markers[2].position, 2352u);
    EXPECT_EQ (walk.markers[2].name, "Chorus");
    const auto expected = expectedTempoPoints (timeline);
    ASSERT_EQ (walk.tempoPoints.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (walk.tempoPoints[i].beatsSincePrevious, expected[i].beatsSincePrevious) << i;
        EXPECT_DOUBLE_EQ (walk.tempoPoints[i].value, expected[i].value) << i;
    }
}

// Reads the raw events to check two links inside the file: each channel has to name exactly one
// filter group that exists, and the open arrangement has to be one the file contains.
TEST (FlStudioExport, EveryChannelNamesItsFilterGroupAndTheFileItsOpenArrangement)
{
    TempFolder folder;
    const auto loop = folder.file ("Samples/loop.wav");
    ASSERT_TRUE (writeSineWav (loop, 44100, 1, 44100));
    auto full = flPlan();
    // The sample covers key 36 alone. Key 38 therefore needs a generator, and Drums takes two
    // channels, one of type 0 and one of type 2.
    auto drums = flTrack ("Drums", "d", {flNote (0, 1, 36), flNote (1, 1, 38)});
    drums.instrumentSamples = {flSample (loop.getFullPathName().toStdString(), 36, 36)};
    auto audio = flTrack ("Loop", "a");
    audio.contentType = "audio";
    audio.audioSections = {{0.0, 4.0, 0.0, 1.0, loop.getFullPathName().toStdString(), "", false}};
    auto synth = flTrack ("Synth", "s", {flNote (0, 1, 60)});
    auto chosen = flRecord ("s", "vst3", "instrument", "Chosen", {}, std::string ("vst3:") + classIdText);
    chosen.isExportInstrument = true;
    full.pluginStates = {chosen};
    full.tracks = {drums, audio, synth};
    full.tempoAutomated = true;
    full.tempoChanges = {tempoAt ("8", "90")};
    // The second case expects type 2 twice, once for key 38 of Drums and once for Synth. Audio is
    // type 4, and the tempo clip brings type 5.
    const struct
    {
        const char* name;
        ExportTimeline timeline;
        std::vector<int> types;
    } cases[] = {
        {"no tracks: the template's own channel", flPlan(), {0}},
        {"samplers, generators, plugins, audio and the tempo", full, {0, 2, 2, 4, 5}},
    };
    for (const auto& test : cases)
    {
        const auto target = folder.file ("groups.flp");
        const auto result = writeFlExport (test.timeline, target, folder.folder);
        ASSERT_EQ (result.error, "") << test.name;
        std::vector<std::string> groups;
        std::vector<std::uint32_t> arrangements, open;
        // Per channel (0x40 up to the next one or the arrangements) its type and its groups.
        std::vector<std::pair<int, std::vector<std::uint32_t>>> channels;
        // The events 0x15 and 0x91 count as channel data only up to the first arrangement. Without
        // this switch, later events with the same ids would be added to the last channel.
        bool inChannels = true;
        // Group names are collected in file order, because a channel refers to its group by that
        // position.
        for (const auto& event : rawEvents (readBytes (target)))
            if (event.id == 0xE7)
                groups.push_back (event.text());
            else if (event.id == 0x63)
            {
                arrangements.push_back (event.value);
                inChannels = false;
            }
            else if (event.id == 0x64)
                open.push_back (event.value);
            else if (event.id == 0x40)
                channels.push_back ({-1, {}});
            else if (event.id == 0x15 && inChannels && ! channels.empty() && channels.back().first < 0)
                channels.back().first = (int)event.value;
            else if (event.id == 0x91 && inChannels && ! channels.empty())
                channels.back().second.push_back (event.value);
        std::vector<int> types;
        for (const auto& [type, channelGroups] : channels)
        {
            types.push_back (type);
            ASSERT_EQ (channelGroups.size(), 1u) << test.name << ", type " << type;
            // This has to hold before the next line uses the value as an index.
            ASSERT_LT (channelGroups[0], groups.size()) << test.name;
            EXPECT_EQ (groups[channelGroups[0]], type == 4 ? "Audio" : type == 5 ? "Automation" : "Unsorted")
                << test.name << ", type " << type;
        }
        // Sorted because the test fixes which types occur, not the order of the channels.
        std::sort (types.begin(), types.end());
        EXPECT_EQ (types, test.types) << test.name;
        ASSERT_EQ (open.size(), 1u) << test.name;
        EXPECT_NE (std::find (arrangements.begin(), arrangements.end(), open[0]), arrangements.end()) << test.name;
    }
}

TEST (FlStudioExport, AReadBackHoldsEveryWrittenNoteOnce)
{
    // Each pattern the playlist places is arrangement: no scene holds its notes again.
    auto twoTracks = flPlan();
    auto lead = flTrack ("Lead", "l");
    auto bass = flTrack ("Bass", "b");
    for (int i = 0; i < 12; ++i)
    {
        lead.notes.push_back (flNote (i, 0.5, 60 + i));
        bass.notes.push_back (flNote (i, 1, 36 + i % 5));
    }
    twoTracks.tracks = {lead, bass};
    auto shared = flPlan();
    // The first two clips are equal and share a pattern of four notes. The file thus stores eight
    // notes but plays twelve, and both the count and the reread have to give twelve.
    auto keys = flTrack ("Keys", "k");
    keys.midiSections = {{0.0, 4.0, "A", "", false}, {4.0, 8.0, "A", "", false}, {8.0, 12.0, "B", "", false}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 4; ++i)
            keys.notes.push_back (flNote (s * 4.0 + i, 1, s == 2 ? 72 : 60 + i, s));
    shared.tracks = {keys};
    const struct
    {
        const char* name;
        ExportTimeline timeline;
        std::uint32_t notes;
    } cases[] = {{"24 notes on two tracks", twoTracks, 24}, {"two equal clips sharing a pattern", shared, 12}};
    for (const auto& test : cases)
    {
        StoreLibrary library;
        TempFolder folder;
        const auto out = exportAndReread (test.timeline, library, folder, "once");
        ASSERT_EQ (out.result.error, "") << test.name;
        EXPECT_EQ (out.result.notesWritten, test.notes) << test.name;
        EXPECT_FALSE (out.project.scenesAfterArrangement) << test.name;
        // Built from the whole project and not taken from the reread timeline, which is already
        // cut at the arrangement's end. Notes repeated in scenes after the end would be hidden
        // there but show up here.
        const auto whole = buildExportTimeline (out.project, true, true, true, false);
        EXPECT_EQ (notesOf (whole), notesOf (test.timeline)) << test.name;
    }
}

// The counterpart to the automated song: without tempo changes the file must hold no tempo points,
// and the library must not see the tempo as automated.
TEST (FlStudioExport, AProjectWithoutTempoChangesReadsBackWithoutAutomation)
{
    auto timeline = flPlan();
    timeline.tracks = {flTrack ("Keys", "k", {flNote (0, 1, 60), flNote (1, 1, 64)})};
    // The last note ends at beat 2, so this marker lies beyond the notes. It survives the cut at
    // the arrangement's end because the pattern is rounded up to a whole bar.
    timeline.markers = {{3.0, "Mark"}};
    StoreLibrary library;
    TempFolder folder;
    const auto out = exportAndReread (timeline, library, folder, "plain");
    ASSERT_TRUE (out.reread.has_value());
    EXPECT_FALSE (out.project.tempoAutomated);
    EXPECT_EQ (notesOf (*out.reread), notesOf (timeline));
    EXPECT_EQ (markersOf (*out.reread), markersOf (timeline));
    EXPECT_TRUE (walkFl25Events (out.bytes).tempoPoints.empty());
}

// Covers a sample that is found, one that is missing and two cuts of the same audio file. Only
// what depends on the missing file may be reported, and the notes must all stay.
TEST (FlStudioExport, SamplesAndAudioClipsReadBackWithTheirFiles)
{
    TempFolder folder;
    const auto kick = folder.file ("Samples/kick.wav");
    const auto loop = folder.file ("Samples/loop.wav");
    ASSERT_TRUE (writeSineWav (kick, 44100, 1, 4410));
    ASSERT_TRUE (writeSineWav (loop, 44100, 2, 44100 * 2));
    auto timeline = flPlan();
    auto drums = flTrack ("Drums", "d", {flNote (0, 0.5, 36), flNote (1, 0.5, 36), flNote (2, 0.5, 40)});
    // The second file is never created. No sample covers key 40 either, yet that note still has to
    // read back with the others.
    drums.instrumentSamples = {flSample (kick.getFullPathName().toStdString(), 36, 36),
                               flSample (folder.file ("gone.wav").getFullPathName().toStdString(), 38, 38)};
    auto audio = flTrack ("Loop", "a");
    audio.contentType = "audio";
    // The first pair of numbers is the place in beats, the second the cut of the file in seconds.
    // The loop lasts two seconds, so the second clip plays its latter half.
    audio.audioSections = {{0.0, 4.0, 0.0, 2.0, loop.getFullPathName().toStdString(), "", false},
                           {8.0, 10.0, 1.0, 2.0, loop.getFullPathName().toStdString(), "", false}};
    timeline.tracks = {drums, audio};
    StoreLibrary library;
    const auto out = exportAndReread (timeline, library, folder, "samples");
    ASSERT_EQ (out.result.error, "");
    ASSERT_FALSE (out.result.omissions.empty());
    EXPECT_EQ (out.result.omissions[0].reason, "Instrument sample file is missing");
    EXPECT_EQ (out.result.audioClipsWritten, 2u);
    ASSERT_TRUE (out.reread.has_value());
    EXPECT_EQ (notesOf (*out.reread), notesOf (timeline));
    std::vector<std::pair<long, long>> sections;
    for (const auto& track : out.reread->tracks)
        for (const auto& section : track.audioSections)
        {
            sections.emplace_back (std::lround (section.start * 96), std::lround (section.end * 96));
            EXPECT_EQ (juce::File (section.samplePath).getFileName(), "loop.wav");
        }
    std::sort (sections.begin(), sections.end());
    // Beats 0 to 4 and 8 to 10 come back as ticks 0 to 384 and 768 to 960.
    EXPECT_EQ (sections, (std::vector<std::pair<long, long>>{{0, 384}, {768, 960}}));
    // The kick's channel carries its sample: the reader finds it again.
    std::size_t samples = 0;
    for (const auto& track : out.reread->tracks)
        samples += track.instrumentSamples.size();
    EXPECT_EQ (samples, 1u);
}

// Checks the path rule on its own. Only a path below the temporary folder moves to the published
// one. A path elsewhere, a relative path, a Windows path and the folder itself come back
// unchanged. The test creates neither folder.
TEST (FlStudioExport, SamplePathsInsideTheTemporaryFolderPointAtThePublishedOne)
{
    TempFolder folder;
    const auto temporary = folder.folder.getChildFile ("Sarnik Export.partial");
    const auto published = folder.folder.getChildFile ("Song - FL Studio");
    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {temporary.getChildFile ("Samples/kick.wav").getFullPathName().toStdString(),
         published.getChildFile ("Samples/kick.wav").getFullPathName().toStdString()},
        {"/elsewhere/kick.wav", "/elsewhere/kick.wav"},
        {"Samples/kick.wav", "Samples/kick.wav"},
        {temporary.getFullPathName().toStdString(), temporary.getFullPathName().toStdString()},
        {"C:\\Work\\tmp\\kick.wav", "C:\\Work\\tmp\\kick.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (rebaseExportPath (c.path, temporary, published), c.expected) << c.path;
}

// The samples exist only below the temporary folder while the file is written, but the project has
// to name the place they will have after publishing. The writer must therefore read from one path
// and store the other.
TEST (FlStudioExport, WrittenSamplePathsNameThePublishedFolder)
{
    TempFolder folder;
    const auto temporary = folder.folder.getChildFile ("Sarnik Export.partial");
    const auto published = folder.folder.getChildFile ("Song - FL Studio");
    const auto kick = temporary.getChildFile ("Samples/kick.wav");
    const auto loop = temporary.getChildFile ("Samples/loop.wav");
    ASSERT_TRUE (writeSineWav (kick, 44100, 1, 4410));
    ASSERT_TRUE (writeSineWav (loop, 44100, 1, 44100));
    auto timeline = flPlan();
    auto drums = flTrack ("Drums", "d", {flNote (0, 0.5, 36), flNote (1, 0.5, 40)});
    drums.instrumentSamples = {flSample (kick.getFullPathName().toStdString(), 36, 36)};
    auto audio = flTrack ("Loop", "a");
    audio.contentType = "audio";
    audio.audioSections = {{0.0, 4.0, 0.0, 1.0, loop.getFullPathName().toStdString(), "", false}};
    timeline.tracks = {drums, audio};

    const auto result = writeFlExport (timeline, temporary.getChildFile ("song.flp"), published);
    ASSERT_EQ (result.error, "");
    const auto bytes = readBytes (temporary.getChildFile ("song.flp"));
    const auto holds = [&bytes] (const juce::File& file)
    {
        auto text = flUtf16Text (file.getFullPathName().toStdString());
        // Drops the last two bytes, one UTF-16 unit, so that the search does not depend on how the
        // stored text ends.
        text.resize (text.size() - 2);
        return std::search (bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    };
    for (const auto* name : {"Samples/kick.wav", "Samples/loop.wav"})
    {
        EXPECT_TRUE (holds (published.getChildFile (name))) << name;
        // The old path has to be gone from the whole file, not just joined by the new one.
        EXPECT_FALSE (holds (temporary.getChildFile (name))) << name;
    }
}

// Two tracks have a plugin of the same name, so a place looked up by plugin name would be wrong
// for one of them. The place has to come from each record's own track, in the order of the
// records, and a track without a name gives an empty place.
TEST (FlStudioExport, PluginOmissionsArePlacedOnTheirTracks)
{
    auto timeline = flPlan();
    timeline.tracks = {flTrack ("One", "1", {flNote (0, 1, 60)}), flTrack ("Two", "2", {flNote (0, 1, 60)}),
                       flTrack ("", "3", {flNote (0, 1, 60)})};
    timeline.pluginStates = {flRecord ("1", "vst2", "instrument", "Same"), flRecord ("2", "vst2", "instrument", "Same"),
                             flRecord ("1", "vst2", "instrument", "Same"), flRecord ("3", "vst2", "instrument", "Unnamed")};
    TempFolder folder;
    const auto result = writeFlExport (timeline, folder.file ("p.flp"), folder.folder);
    ASSERT_EQ (result.error, "");
    std::vector<std::string> places;
    for (const auto& omission : result.omissions)
        places.push_back (omission.location);
    EXPECT_EQ (places, (std::vector<std::string>{"track One", "track Two", "track One", ""}));
    EXPECT_EQ (result.pluginsOmitted, 4u);
}

TEST (FlStudioExport, AFailedCoreWritesNoFileAndAnExistingTargetIsReplaced)
{
    TempFolder folder;
    const auto target = folder.file ("x.flp");
    auto timeline = flPlan();
    // A tempo of 0 makes the core fail before anything is written. The timeline's notices still
    // have to reach the result.
    timeline.tempo = 0.0;
    timeline.notices = {"from the timeline"};
    auto result = writeFlExport (timeline, target, folder.folder);
    EXPECT_EQ (result.error, "Plan has no valid base tempo or time signature");
    EXPECT_EQ (result.notices, std::vector<std::string>{"from the timeline"});
    EXPECT_FALSE (target.exists());

    // The old content has to disappear completely: the new file is exactly as long as the bytes
    // the core returns for the same timeline.
    ASSERT_TRUE (target.replaceWithText ("old"));
    result = writeFlExport (flPlan(), target, folder.folder);
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (readBytes (target).size(), writeFlStudioProject (flPlan(), flTemplateSet(), 0).bytes.size());
    // The pattern matches hidden files, so a temporary file left beside the target would be found.
    EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);

    // The parent folder does not exist, which makes writing fail although the core succeeds.
    const auto blocked = folder.file ("missing-folder/x.flp");
    EXPECT_EQ (writeFlExport (flPlan(), blocked, folder.folder).error, "The FL Studio project could not be written");
}

// Drums has children but no notes, and Lead sends to a channel that is not a track. Both have to
// become mixer buses that the notes reach after the reread.
TEST (FlStudioExport, GroupsAndSendsReadBackAsTheMixerRoutingGaveThem)
{
    auto timeline = flPlan();
    auto drums = flTrack ("Drums", "g");
    auto kick = flTrack ("Kick", "k", {flNote (0, 1, 36)});
    kick.parentId = "g";
    auto snare = flTrack ("Snare", "s", {flNote (1, 1, 38)});
    snare.parentId = "g";
    auto lead = flTrack ("Lead", "l", {flNote (2, 1, 72)});
    lead.destination = "fx";
    ProjectChannel fx;
    fx.id = "fx";
    fx.name = "Reverb Bus";
    timeline.channels = {fx};
    timeline.tracks = {drums, kick, snare, lead};
    StoreLibrary library;
    TempFolder folder;
    const auto out = exportAndReread (timeline, library, folder, "groups");
    ASSERT_TRUE (out.reread.has_value());
    const auto& b = *out.reread;
    std::map<std::string, std::string> nameOfChannel;
    std::map<std::string, std::string> roleOfChannel;
    // The reread hands out its own channel ids, so buses are compared by name and role instead.
    for (const auto& channel : b.channels)
    {
        nameOfChannel[channel.id] = channel.name.value_or ("");
        roleOfChannel[channel.id] = channel.role.value_or ("");
    }
    // Each key occurs on one track only, so the key is enough to tell which track a note came
    // from.
    std::map<int, std::string> busOfKey;
    for (const auto& track : b.tracks)
        for (const auto& note : track.notes)
            busOfKey[note.key] = nameOfChannel[track.destination];
    EXPECT_EQ (busOfKey[36], "Drums");
    EXPECT_EQ (busOfKey[38], "Drums");
    EXPECT_EQ (busOfKey[72], "Reverb Bus");
    for (const auto& channel : b.channels)
    {
        if (channel.name == std::optional<std::string> ("Drums") || channel.name == std::optional<std::string> ("Reverb Bus"))
        {
            // Both buses have to lead on to the master. A destination that is missing or unknown
            // gives an empty role here and fails the comparison.
            EXPECT_EQ (roleOfChannel[channel.destination.value_or ("")], "master") << *channel.name;
        }
    }
    EXPECT_EQ (notesOf (b), notesOf (timeline));
}

/** A timeline of what real files lack: 501 tracks, 1,000 distinct patterns, 17 groups, a send loop,
    effects of every format, notes outside 0..127, tempo outside 60 to 180. */
ExportTimeline largeTimeline()
{
    auto timeline = flPlan();
    timeline.tempoAutomated = true;
    timeline.tempoChanges = {tempoAt ("8", "200")};
    for (int g = 0; g < 17; ++g)
    {
        auto group = flTrack ("Group " + std::to_string (g), "g" + std::to_string (g));
        group.volume = 0.8;
        timeline.tracks.push_back (group);
        auto child = flTrack ("Child " + std::to_string (g), "c" + std::to_string (g), {flNote (g, 1, 60)});
        child.parentId = group.id;
        timeline.tracks.push_back (child);
    }
    // A send loop: a track to a channel and the channel back to it.
    auto looping = flTrack ("Looping", "loop", {flNote (0, 1, 62)});
    // The other half of the loop is the channel below, whose destination is this track's id.
    looping.destination = "return";
    timeline.tracks.push_back (looping);
    ProjectChannel back;
    back.id = "return";
    back.name = "Return";
    back.destination = "loop";
    timeline.channels.push_back (back);
    // 1,000 distinct patterns over the next tracks, and notes outside 0..127.
    int pattern = 0;
    // The groups and the loop take indices 0 to 34, so this fills 35 to 500. Index 500 is one more
    // than a playlist can hold.
    while ((int)timeline.tracks.size() < 501)
    {
        const auto index = (int)timeline.tracks.size();
        auto track = flTrack ("Track " + std::to_string (index), "t" + std::to_string (index));
        for (int k = 0; k < 3 && pattern < 1000; ++k, ++pattern)
        {
            track.midiSections.push_back ({k * 4.0, k * 4.0 + 4.0, "", "", false});
            // Length and key together repeat after 672 patterns, the least common multiple of 7
            // and 96. The patterns stay distinct all the same, because equal clips are shared only
            // within one track and each track gets at most three.
            track.notes.push_back (flNote (k * 4.0, 1.0 + (pattern % 7) * 0.25, 24 + pattern % 96, k));
        }
        // This hits every fiftieth track from 50 to 500 and adds one key above the range and one
        // below it.
        if (index % 50 == 0)
        {
            track.notes.push_back (flNote (1, 1, 128));
            track.notes.push_back (flNote (2, 1, -3));
        }
        // Once the thousand patterns are used up, the remaining tracks get a plain note. Those
        // that already hold the two bad notes do not, and so have nothing that can be written.
        if (track.notes.empty())
            track.notes.push_back (flNote (0, 1, 60));
        timeline.tracks.push_back (track);
    }
    const std::string id = std::string ("vst3:") + classIdText;
    // Six records on six different tracks: five effects, each in another format, and one
    // instrument.
    timeline.pluginStates = {flRecord ("c0", "vst3", "audioFX", "Vst3 Fx", vstPreset (classIdText, {1}), id, 0),
                             flRecord ("c1", "au", "audioFX", "Au Fx", auPlist(), {}, 0),
                             flRecord ("c2", "clap", "audioFX", "Clap Fx", clapPreset ("x.y", {1}), "clap:x.y", 0),
                             flRecord ("c3", "vst2", "audioFX", "Vst2 Fx", {1}, "vst2:1", 0),
                             flRecord ("c4", "stock", "audioFX", "Stock Fx", {}, "stock:EQ", 0),
                             flRecord ("c5", "clap", "instrument", "Clap Synth", clapPreset ("x.y", {1}), "clap:x.y", 0)};
    return timeline;
}

// Exceeds several limits at once and checks that each loss is counted under its own reason, while
// the rest of the song is still written and read back.
TEST (FlStudioExport, ALargeTimelineIsWrittenToTheLimitsOfTheTemplate)
{
    const auto timeline = largeTimeline();
    ASSERT_EQ (timeline.tracks.size(), 501u);
    StoreLibrary library;
    TempFolder folder;
    const auto out = exportAndReread (timeline, library, folder, "large");
    ASSERT_EQ (out.result.error, "");
    const auto& omissions = out.result.omissions;
    EXPECT_EQ (countReason (omissions, "Track index cannot be represented in FL Studio"), 1u);
    std::size_t wild = 0;
    // Repeats the rule that placed the bad notes: tracks 50 to 450 give nine times two, so 18.
    // Track 500 is left out because it is refused as a whole and its notes are not looked at one
    // by one.
    for (std::size_t t = 0; t < 500; ++t)
        wild += t >= 35 && t % 50 == 0 ? 2 : 0;
    EXPECT_EQ (countReason (omissions, "Note pitch is outside 0..127"), wild);
    // One change to 200 BPM is outside the range. The tempo course is given up with it and the
    // base tempo stands, which is why the reread below must not be automated.
    EXPECT_EQ (countReason (omissions, "Tempo changes outside 60 to 180 BPM cannot be written to FL Studio"), 1u);
    // Seventeen groups and the loop take the inserts before the effects ask for theirs.
    EXPECT_EQ (countReason (omissions, "Mixer routing was not written because FL Studio has only 16 mixer tracks here"), 4u);
    EXPECT_EQ (countReason (omissions, "FL Studio export: only Audio Unit and VST3 effects are supported"), 3u);
    EXPECT_EQ (countReason (omissions, "FL Studio export: no free mixer track for the effect"), 2u);
    // The three and the two omissions above make five. The sixth record is the 1 in the count of
    // included plugins below.
    EXPECT_EQ (out.result.pluginsOmitted, 5u);
    EXPECT_NE (std::find (out.result.notices.begin(), out.result.notices.end(),
                          "Tempo changes were omitted; the base tempo was written"),
               out.result.notices.end());
    // One effect, and the 3x Osc of every note track without a plugin instrument, each in the file.
    const auto generators = std::count_if (out.project.devices.begin(), out.project.devices.end(),
                                           [] (const ProjectDevice& device) { return device.name == "3x Osc"; });
    EXPECT_GT (generators, 400);
    // Each 3x Osc stands in for an instrument that the source does not have, so it has to be
    // listed as an added device.
    EXPECT_EQ (out.result.devicesAdded.size(), (std::size_t) generators);
    EXPECT_EQ (out.result.pluginsIncluded, 1u + (std::uint32_t) generators);

    ASSERT_TRUE (out.reread.has_value());
    EXPECT_FALSE (out.project.tempoAutomated);
    // Disabled notes are counted too, since the writer's count covers all notes in the file and
    // not just those that play.
    EXPECT_EQ (notesOf (*out.reread, false).size(), (std::size_t)out.result.notesWritten);

    const auto walk = walkFl25Events (out.bytes);
    expectWalkMatches (walk, out.result, timeline);
    // 999 patterns is the most the writer gives out. The timeline offers more, so the limit has to
    // be reached exactly.
    EXPECT_EQ (walk.notesOfPattern.size(), 999u);
    EXPECT_GE (countReason (omissions, "Too many patterns for FL Studio"), 1u);

    // The mixer as the routing gave it: the first sixteen buses by name. The
    // children of groups 0 and 1 carry effects and so take buses of their own,
    // beyond the sixteenth: those groups are reached by no channel.
    std::set<std::string> names;
    for (const auto& channel : out.project.channels)
        if (channel.name.has_value())
            names.insert (*channel.name);
    for (int g = 2; g < 16; ++g)
        EXPECT_EQ (names.count ("Group " + std::to_string (g)), 1u) << g;
    // Group 16 is the seventeenth group, one more than there are mixer tracks.
    EXPECT_EQ (names.count ("Group 16"), 0u);
}

// Goes through the full run instead of calling the writer: the project is stored from REAPER text,
// exported, published with a report, and the published file is then read into a library of its
// own.
TEST (FlStudioExport, TheExportRunPublishesTheProjectWithItsReport)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", reaperText ("TEMPO 120 4 4", reaperMidiTrack ("Lead")));
    // An id of 0 means that the project was not stored, and nothing after this would make sense.
    ASSERT_NE (id, 0);
    auto request = library.request (id, "Song", ExportFormat::flStudioProject);
    request.copySamples = true;
    const auto result = library.run (request);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.notes, 1);
    EXPECT_TRUE (juce::File (result.reportFile).existsAsFile());
    const auto files = library.target().findChildFiles (juce::File::findFiles, true, "*.flp");
    ASSERT_EQ (files.size(), 1);
    // No hidden file is left beside it.
    EXPECT_EQ (files[0].getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    StoreLibrary reread;
    const auto timeline = storedFileTimeline (reread, files[0], true);
    ASSERT_TRUE (timeline.has_value());
    // The next line reads the first note, so the list must not be empty.
    ASSERT_FALSE (notesOf (*timeline).empty());
    EXPECT_EQ (std::get<2> (notesOf (*timeline)[0]), 60);
    EXPECT_EQ (timeline->tempo, 120.0);
}

TEST (FlStudioExport, WhatAnFlProjectHoldsBeyondTheLibraryIsNamedInTheReportOfEveryTarget)
{
    // A song with a second arrangement, an automation clip of an insert's
    // volume, markers of two actions and one of a kind not known.
    FlpStream song;
    // The tempo is stored in thousandths, so 120000 is 120 BPM.
    song.version ("20.8.4.2576").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
    song.word (0x40, 0).byte (0x15, 2).text16 (0xC9, u"3x Osc").text16 (0xCB, u"Lead");
    song.word (0x40, 1).byte (0x15, 5).text16 (0xCB, u"Insert 1 - Volume");
    // Links channel 1, the automation clip, to its target. The clip's playlist item below uses the
    // same number 1 as its index, under the 0x5000 that marks patterns.
    song.data (0xE3, automationLink (1, Bytes{192, 31, 0x40, 0x20}));
    song.word (0x41, 1).data (0xE0, noteList ({{0, 0x4000, 0, 96, 60, 100, 64}}));
    PlaylistItem pattern;
    pattern.index = 0x5001;
    PlaylistItem clip;
    clip.index = 1;
    clip.position = 384;
    song.word (0x63, 0).text16 (0xF1, u"Arrangement").data (0xE9, playlist ({pattern, clip}));
    // A marker's value holds its kind in the top byte and its tick below that: 2u << 24 | 384 is
    // kind 2 at tick 384, or beat 4. The shift binds before the bitwise or.
    song.dword (0x94, 0).text16 (0xCD, u"Intro").dword (0x94, 2u << 24 | 384).text16 (0xCD, u"Chorus");
    song.dword (0x94, 9u << 24 | 768).dword (0x94, 12u << 24 | 96);
    // The second arrangement is only a holder for what must be left out: the closing 0x64 names
    // arrangement 0 as the open one.
    song.word (0x63, 1).text16 (0xF1, u"Radio edit").data (0xE9, playlist ({pattern})).word (0x64, 0);
    for (int insert = 0; insert < 2; ++insert)
        song.data (0xEC, {}).data (0xEB, insert == 0 ? Bytes{} : Bytes{1});

    const std::vector<std::string> lines{
        "Arrangement | Only the arrangement open when the project was saved was imported; the others were left out",
        "Automation clip | FL Studio automation clips were not imported",
        "Marker skip | FL Studio marker actions are written as plain markers",
        "Punch in marker | FL Studio marker actions are written as plain markers",
        "Marker | FL Studio markers of an unknown kind are written as plain markers",
    };
    // The losses arise on import, so the report has to name them whichever format is written. Each
    // format gets a fresh library, which keeps projects and reports apart.
    for (const auto format : {ExportFormat::reaperProject, ExportFormat::dawProject, ExportFormat::abletonLiveSet,
                              ExportFormat::flStudioProject})
    {
        ExportLibrary library;
        const auto file = library.sources().getChildFile ("Song.flp");
        const auto bytes = song.file();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto id = library.store (file);
        ASSERT_NE (id, 0);
        const auto result = library.run (library.request (id, "Song", format));
        ASSERT_TRUE (result.error.isEmpty()) << (int)format << ": " << result.error;
        const auto report = juce::File (result.reportFile).loadFileAsString().toStdString();
        for (const auto& line : lines)
            EXPECT_NE (report.find (line), std::string::npos) << (int)format << ": " << line << "\n" << report;
    }

    // The omissions themselves: one per thing left out, none for another source.
    Project project;
    // The count of a finding decides how many omissions it gives: two for the arrangements and
    // three for the markers, whose item takes the action's name from the detail. The third finding
    // is not about something left out and gives none.
    project.sourceFormat = "flstudio";
    project.importFindings = R"([{"code":"fl_arrangements_nicht_uebernommen","detail":"2 weitere","count":2},)"
                             R"({"code":"fl_markeraktion_im_namen","detail":"Skip: 3 Marker","count":3},)"
                             R"({"code":"muster_ohne_noten","detail":"x","count":4}])";
    std::vector<std::string> items;
    for (const auto& omission : flSourceOmissions (project))
        items.push_back (omission.item);
    EXPECT_EQ (items, (std::vector<std::string>{"Arrangement", "Arrangement", "Skip marker", "Skip marker", "Skip marker"}));
    project.sourceFormat = "reaper";
    EXPECT_TRUE (flSourceOmissions (project).empty());
    project.sourceFormat = "flstudio";
    // Findings that cannot be parsed give an empty list and no failure.
    project.importFindings = "not findings";
    EXPECT_TRUE (flSourceOmissions (project).empty());
}

/** Stores the song in a library and exports it to REAPER: the seconds of the markers written. */
void markerSecondsInReaperExport (const FlpStream& song, const juce::String& name, std::vector<double>& seconds)
{
    // The result goes out through a parameter because the ASSERT macros need a function that
    // returns void. After a failure the list stays empty, and the caller's check of its size stops
    // the test.
    ExportLibrary library;
    const auto file = library.sources().getChildFile (name + ".flp");
    const auto bytes = song.file();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto id = library.store (file);
    ASSERT_NE (id, 0);
    const auto result = library.run (library.request (id, name, ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error.toStdString();
    const auto projects = library.target().findChildFiles (juce::File::findFiles, true, "*.rpp");
    ASSERT_EQ (projects.size(), 1);
    // In the trimmed line the third token is the position in seconds. Quotes are kept together, so
    // a name with spaces does not shift the tokens.
    for (const auto& line : juce::StringArray::fromLines (projects[0].loadFileAsString()))
        if (line.trim().startsWith ("MARKER "))
            seconds.push_back (juce::StringArray::fromTokens (line.trim(), " ", "\"")[2].getDoubleValue());
}

TEST (FlStudioExport, AnFlTempoRampKeepsItsSecondsInAnExportToATargetThatRampsOverTime)
{
    // FL ramps the tempo linearly over beats: a tempo clip from 60 to 180 BPM
    // over 16 beats reaches beat b after 8 ln (1 + b / 8) seconds. REAPER
    // ramps over time, so the export must cut the ramp into steps.
    FlpStream song;
    // The knob stands at 120 BPM, but the linked clip sets the tempo from beat 0. The expected
    // seconds below do not contain the knob's value.
    song.version ("20.0.5.91").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
    song.word (0x40, 0).byte (0x15, 5).text16 (0xCB, u"Tempo");
    // The values 0 and 1 are the ends of the range, 60 and 180 BPM, and the second point lies 16
    // beats after the first. The clip has to be 1536 ticks long to play the whole ramp.
    song.data (0xEA, automationData ({{0.0, 0.0}, {16.0, 1.0, 0}})).data (0xE3, automationLink (0, tempoTarget));
    PlaylistItem clip;
    clip.index = 0;
    clip.length = 1536;
    song.word (0x63, 0).data (0xE9, playlist ({clip}));
    const double beats[] = {4, 8, 12, 16, 24};
    for (const auto beat : beats)
        song.dword (0x94, (std::uint32_t) (beat * 96)).text16 (0xCD, u"m");
    song.word (0x64, 0);

    std::vector<double> seconds;
    markerSecondsInReaperExport (song, "Ramp", seconds);
    ASSERT_EQ (seconds.size(), std::size (beats));
    for (std::size_t i = 0; i < seconds.size(); ++i)
    {
        const auto beat = beats[i];
        // The tempo at beat b is 60 + 7.5 b, and summing 60 / (60 + 7.5 b) gives the logarithm.
        // Beat 8 falls at 8 ln 2, about 5.545 seconds. After beat 16 the tempo stays at 180, a
        // third of a second per beat, so beat 24 falls at about 11.456.
        const auto exact = beat <= 16 ? 8.0 * std::log (1.0 + beat / 8.0) : 8.0 * std::log (3.0) + (beat - 16) / 3.0;
        EXPECT_NEAR (seconds[i], exact, 0.005) << "beat " << beat;
    }
}

TEST (FlStudioExport, ATempoCourseThatStartsAfterTheSongsStartIsKnownToTheExport)
{
    // The knob says 156.19; the tempo clip starts at 0.927 beats at 106.49
    // and ramps to 130 over four beats; another automation clip has no link.
    FlpStream song;
    song.version ("20.8.4.2576").dword (0x9C, 156190).byte (0x11, 4).byte (0x12, 4);
    song.word (0x40, 0).byte (0x15, 5).text16 (0xCB, u"Tempo");
    song.data (0xEA, automationData ({{0.0, (106.49 - 60.0) / 120.0}, {4.0, (130.0 - 60.0) / 120.0, 0}}));
    song.data (0xE3, automationLink (0, tempoTarget));
    // This channel has neither points nor a link and must not keep the tempo clip from being
    // recognised.
    song.word (0x40, 1).byte (0x15, 5).text16 (0xCB, u"Unlinked");
    PlaylistItem clip;
    clip.index = 0;
    // Tick 89 is beat 0.927. The clip is eight beats long while its points end after four, so its
    // second half holds the last tempo.
    clip.position = 89;
    clip.length = 96 * 8;
    song.word (0x63, 0).data (0xE9, playlist ({clip}));
    // One marker lies before the clip and one after its ramp, so the stretch before the clip and
    // the course itself are checked apart.
    const double beats[] = {0.5, 8};
    for (const auto beat : beats)
        song.dword (0x94, (std::uint32_t) (beat * 96)).text16 (0xCD, u"m");
    song.word (0x64, 0);

    std::vector<double> seconds;
    markerSecondsInReaperExport (song, "Late", seconds);
    ASSERT_EQ (seconds.size(), std::size (beats));
    // Up to the clip at its first tempo, then its line, then held at 130.
    const auto start = 89.0 / 96.0;
    const auto line = 60.0 * 4.0 * std::log (130.0 / 106.49) / (130.0 - 106.49);
    // Half a beat at 106.49 BPM lasts about 0.282 seconds. With the knob's 156.19 it would be
    // 0.192, far outside the tolerance.
    EXPECT_NEAR (seconds[0], 0.5 * 60.0 / 106.49, 0.005);
    // The three parts are about 0.522 seconds up to the clip, 2.036 for the ramp and 1.418 for the
    // remaining 3.073 beats at 130 BPM, together about 3.977.
    EXPECT_NEAR (seconds[1], start * 60.0 / 106.49 + line + (8.0 - start - 4.0) * 60.0 / 130.0, 0.005);
}

// Takes each project file through two roads: first the single steps, where the timelines before
// and after can be compared, then the whole export run, whose note count has to agree with the
// first.
TEST (FlStudioExport, RealProjectsRoundTripThroughTheExportRun)
{
    std::size_t checked = 0;
    for (const auto* name : {"fl test.flp", "auto-basic.flp"})
    {
        SCOPED_TRACE (name);
        const auto file = fixtureFile ("fl", name);
        // The project files may be absent on a machine. Each one is skipped on its own, and the
        // test reports itself as skipped only when none was found.
        if (fixtureMissing (file))
            continue;
        ++checked;
        // The run's own steps: read, store, load, build, write; then read again.
        StoreLibrary library;
        const auto first = storedFileTimeline (library, file, true);
        ASSERT_TRUE (first.has_value());
        TempFolder folder;
        const auto out = exportAndReread (*first, library, folder, "again");
        // A project whose timeline could not be built has to fail in the writer with this message,
        // and there is nothing to compare afterwards.
        if (! first->ok)
        {
            EXPECT_EQ (out.result.error, "Plan has no valid base tempo or time signature");
            continue;
        }
        ASSERT_EQ (out.result.error, "");
        ASSERT_TRUE (out.reread.has_value());
        const auto& second = *out.reread;
        // What differs is what the report lists: notes left out, and those of
        // instrument samples that were not found play on 3x Osc, with the same times and keys.
        EXPECT_EQ (notesOf (second, false).size() + omittedNotes (out.result.omissions), notesOf (*first, false).size());
        EXPECT_EQ (markersOf (second), markersOf (*first));
        EXPECT_EQ (second.tempo, first->tempo);
        EXPECT_EQ (second.numerator, first->numerator);
        EXPECT_EQ (second.denominator, first->denominator);
        const auto walk = walkFl25Events (out.bytes);
        EXPECT_TRUE (walk.endsAtDataEnd);
        EXPECT_EQ (walk.headerChannels, walk.channels);

        // And the whole export run, published with its report.
        ExportLibrary run;
        const auto id = run.store (file);
        ASSERT_NE (id, 0);
        const auto exported = run.run (run.request (id, "Song", ExportFormat::flStudioProject));
        if (exported.error.isNotEmpty())
        {
            EXPECT_FALSE (first->ok) << exported.error;
            continue;
        }
        const auto flp = run.target().findChildFiles (juce::File::findFiles, true, "*.flp");
        ASSERT_EQ (flp.size(), 1);
        EXPECT_EQ (exported.notes, (std::int32_t)out.result.notesWritten);
        EXPECT_TRUE (exported.reportFile.isNotEmpty());
        // The published file is scanned once more, since the run writes it on its own and not
        // through the helper used above.
        auto scan = scanProjectFile (flp[0], nullptr, nullptr, {});
        EXPECT_EQ (scan.error, "");
    }
    if (checked == 0)
        GTEST_SKIP() << "no fixtures";
}

} // namespace
