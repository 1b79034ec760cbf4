// Real projects written as REAPER projects and read back through our REAPER
// import: the same tracks, folders, sends, items, notes (within one tick),
// tempo points and markers; what is not read back is an omission of its kind.

#include "ReaperWriterTestSupport.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Export/ReaperRouting.h"
#include "Core/Export/Writers/Reaper/ReaperTrackWriter.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperFile.h"
#include "Support/ZipWriter.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Sends timelines through the REAPER writer and the project's own REAPER import and compares both
// ends. Both tests go through expectRoundTrip, which writes the file, loads it again by its path
// and matches tracks, notes, items, markers and tempo by index, so order matters as much as
// content. The small functions before it work out what the file should hold or normalise both
// sides. Anything left out has to show up in the write result's omissions, so that read plus
// omitted equals the source. Positions may differ by oneTick, 1/960 or about 0.00104, since
// written notes land on whole ticks.
constexpr double oneTick = 1.0 / 960.0;

// Matches the reason text exactly, so a reworded omission is no longer counted and the sums in
// expectRoundTrip stop adding up.
std::size_t countReasons (const ProjectWriteResult& result, const std::set<std::string>& reasons)
{
    return (std::size_t)std::count_if (result.omissions.begin(), result.omissions.end(),
                                       [&] (const ExportOmission& o) { return reasons.count (o.reason) > 0; });
}

// Checks both directions: an LF needs a CR before it and a CR needs an LF after it. Empty text
// fails, and so does text whose last line is not ended.
bool hasCrLfLineEndsOnly (const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The test for i == 0 comes first so that text[i - 1] is never read before the start.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
    }
    return !text.empty() && text.back() == '\n';
}

// Takes the notes by value and sorts that copy, leaving the timeline untouched. Both sides need
// the same order because they are then compared index by index; key, channel and length settle the
// order of notes that start together, as in a chord.
std::vector<ExportNote> sortedNotes (std::vector<ExportNote> notes)
{
    std::sort (
        notes.begin(), notes.end(),
        [] (const ExportNote& a, const ExportNote& b)
        { return std::tie (a.start, a.key, a.channel, a.length) < std::tie (b.start, b.key, b.channel, b.length); });
    return notes;
}

/** The tempo rows of the map that the writer turns into points: (beat, BPM in force), one per beat. */
std::vector<std::pair<double, double>> writtenTempoPoints (const ExportTimeline& timeline)
{
    std::vector<std::pair<double, double>> points;
    if (!timeline.tempoAutomated && !timeline.metreAutomated)
        return points;
    double inForce = timeline.tempo;
    // Keyed by beat, so a tempo row and another row at the same beat become one point, and the
    // points come out in ascending order.
    std::map<double, std::optional<double>> byBeat;
    for (const auto& row : buildExportTempoMap (timeline.tempoChanges, timeline.tempo, false).points)
    {
        const auto beat = parseNumberText (row.time.value_or (""));
        if (!beat || *beat < 0.0)
            continue;
        // Creates the entry for rows of other kinds too. Such a row leaves a tempo already stored
        // at that beat alone, and an entry without a tempo still gives a point.
        auto& entry = byBeat[*beat];
        if (row.kind == "tempo")
            entry = parseNumberText (row.tempo.value_or (""));
    }
    for (const auto& [beat, bpm] : byBeat)
    {
        // A beat without a tempo of its own repeats the one in force. With a start tempo of 120, a
        // tempo row of 140 at beat 4 and a metre row at beat 8 give (4, 140) and (8, 140).
        if (bpm)
            inForce = *bpm;
        points.emplace_back (beat, inForce);
    }
    return points;
}

/** The read-back timeline's tempo rows as (beat, BPM). */
std::vector<std::pair<double, double>> readTempoPoints (const ExportTimeline& timeline)
{
    std::vector<std::pair<double, double>> points;
    for (const auto& row : timeline.tempoChanges)
        if (row.kind == "tempo")
            points.emplace_back (parseNumberText (row.time.value_or ("")).value_or (-1.0),
                                 parseNumberText (row.tempo.value_or ("")).value_or (-1.0));
    return points;
}

/** Per TRACK block of the written file, the track indexes of its AUXRECV lines. */
std::vector<std::vector<std::int32_t>> writtenReceives (const std::string& text)
{
    std::vector<std::vector<std::int32_t>> receives;
    const auto parsed = parseReaperProject (text.data(), text.size());
    EXPECT_EQ (parsed.error, "");
    if (!parsed.project)
        return receives;
    for (const auto& node : parsed.project->root.children)
    {
        if (node.name != "TRACK")
            continue;
        // Added before looking for AUXRECV lines, so a track without receives keeps an empty list
        // and the outer index stays the track index that resolveReaperRouting uses.
        auto& list = receives.emplace_back();
        for (const auto* line : node.childrenNamed ("AUXRECV"))
            list.push_back (std::stoi (std::string (reaperFirstToken (line))));
    }
    return receives;
}

/** Writes the timeline into the folder, reads the file back through the library and compares; gives the result. */
ProjectWriteResult expectRoundTrip (const ExportTimeline& a, StoreLibrary& library, const TempFolder& folder,
                                    const std::string& label)
{
    SCOPED_TRACE (label);
    // Every later check needs this file, so a write error ends the comparison here and the caller
    // still gets the result for its counts.
    const auto written = writeReaper (a, folder);
    if (!written.result.error.empty())
    {
        ADD_FAILURE() << written.result.error;
        return written.result;
    }
    EXPECT_TRUE (hasCrLfLineEndsOnly (written.text));

    const auto path = folder.folder.getFullPathName().toStdString();
    // The folder's path is passed where the fixture test passes a kind such as "ableton", so the
    // file just written is loaded the same way as a stored project.
    const auto read = storedTimeline (library, path.c_str(), "project.rpp");
    if (!read || !read->ok)
    {
        ADD_FAILURE() << "not read back";
        return written.result;
    }
    const auto& b = *read;

    // Tracks: the timeline's, then the channels that are not the master.
    std::vector<ExportTrack> expected = a.tracks;
    std::vector<std::string> masterIds;
    for (const auto& channel : a.channels)
    {
        if (channel.role == "master")
            masterIds.push_back (channel.id);
        else
            expected.push_back (exportChannelAsTrack (channel));
    }
    // Must come before the loops below, which index b.tracks with positions from expected and with
    // parent indexes from the track tree.
    if (b.tracks.size() != expected.size())
    {
        ADD_FAILURE() << b.tracks.size() << " tracks read back of " << expected.size();
        return written.result;
    }

    const auto tree = buildExportTrackTree (a.tracks);
    std::vector<ReaperRoute> routes;
    // The tree covers a.tracks only, so the channels appended after them get parent -1. With 3
    // tracks and 2 channels, routes 3 and 4 have no folder.
    for (std::size_t i = 0; i < expected.size(); ++i)
        routes.push_back ({expected[i].id, expected[i].destination, i < a.tracks.size() ? tree.parent[i] : -1});
    const auto routing = resolveReaperRouting (routes, masterIds);
    EXPECT_EQ (writtenReceives (written.text), routing.receives);

    std::size_t notesA = 0, notesB = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& x = expected[i];
        const auto& y = b.tracks[i];
        SCOPED_TRACE ("track " + std::to_string (i) + " " + x.name);
        EXPECT_EQ (y.name, x.name);
        EXPECT_EQ (y.muted, x.muted);
        // If either value is set, both must be read back: a missing volume counts as 1.0 and a
        // missing pan as 0.5, the centre. The -1.0 fallback on the read side makes an absent value
        // fail. With neither set, neither may appear.
        if (x.volume || x.pan)
        {
            EXPECT_NEAR (y.volume.value_or (-1.0), x.volume.value_or (1.0), 1e-12);
            EXPECT_NEAR (y.pan.value_or (-1.0), x.pan.value_or (0.5), 1e-12);
        }
        else
            EXPECT_FALSE (y.volume || y.pan);
        const auto parent = i < a.tracks.size() ? tree.parent[i] : -1;
        // The parent is found by index and then compared by the id it has in the read timeline,
        // because the source's ids need not survive the trip.
        EXPECT_EQ (y.parentId, parent >= 0 ? b.tracks[(std::size_t)parent].id : std::string());
        // The import reads a main send to the folder parent as the destination; receives are checked above.
        EXPECT_EQ (y.destination,
                   routing.mainSend[i] == 1 && parent >= 0 ? b.tracks[(std::size_t)parent].id : std::string());

        // Totals are added before the skip below, so a track that lost notes still counts in the
        // final sum of notes.
        notesA += x.notes.size();
        notesB += y.notes.size();
        // A different count is no failure yet, because notes may be left out with a reason. They
        // just cannot be paired, and the sum after the loop decides whether each loss is accounted
        // for.
        if (x.notes.size() != y.notes.size())
            continue;
        const auto xs = sortedNotes (x.notes), ys = sortedNotes (y.notes);
        for (std::size_t n = 0; n < xs.size(); ++n)
        {
            EXPECT_NEAR (ys[n].start, xs[n].start, oneTick) << n;
            EXPECT_NEAR (ys[n].length, xs[n].length, oneTick) << n;
            EXPECT_EQ (ys[n].key, xs[n].key) << n;
            EXPECT_EQ (ys[n].velocity, xs[n].velocity) << n;
            EXPECT_EQ (ys[n].channel, xs[n].channel) << n;
            EXPECT_EQ (ys[n].disabled, xs[n].disabled) << n;
        }

        // Items: every section that kept a note is one clip again, at the same place.
        std::vector<const ExportMidiSection*> kept;
        // A note names its section by index. A section counts as kept only if at least one
        // writable note points to it, so empty sections, or those with unwritable notes alone, are
        // not expected back.
        for (std::size_t s = 0; s < x.midiSections.size(); ++s)
            if (std::any_of (x.notes.begin(), x.notes.end(),
                             [&] (const ExportNote& note)
                             { return note.section == (std::int32_t)s && isWritableReaperNote (note); }))
                kept.push_back (&x.midiSections[s]);
        // Notes on a track without sections still need an item to hold them, and exactly one is
        // expected.
        if (x.midiSections.empty() && !x.notes.empty())
            EXPECT_EQ (y.midiSections.size(), 1u);
        else if (kept.size() == y.midiSections.size())
            for (std::size_t s = 0; s < kept.size(); ++s)
            {
                EXPECT_NEAR (y.midiSections[s].start, kept[s]->start, oneTick) << s;
                EXPECT_EQ (y.midiSections[s].name, kept[s]->name) << s;
                // Only a colour of seven characters is expected back; other lengths must read back
                // as empty. Case is ignored, as hex digits may change it.
                EXPECT_EQ (juce::String (y.midiSections[s].color).toLowerCase(),
                           juce::String (kept[s]->color.size() == 7 ? kept[s]->color : "").toLowerCase())
                    << s;
                EXPECT_EQ (y.midiSections[s].disabled, kept[s]->disabled) << s;
            }
        else
            ADD_FAILURE() << "items: " << y.midiSections.size() << " read, " << kept.size() << " written";

        std::size_t audioLeftOut = 0;
        // A clip counts as left out when an omission names its sample path. With two clips and one
        // omitted, one must be read back, since 1 + 1 = 2.
        for (const auto& section : x.audioSections)
            audioLeftOut += std::any_of (written.result.omissions.begin(), written.result.omissions.end(),
                                         [&] (const ExportOmission& o) { return o.item == section.samplePath; });
        EXPECT_EQ (y.audioSections.size() + audioLeftOut, x.audioSections.size());
        // Pairs by position, which holds when the omitted clips come after the written ones.
        for (std::size_t s = 0; s < std::min (x.audioSections.size(), y.audioSections.size()); ++s)
        {
            EXPECT_EQ (y.audioSections[s].samplePath, x.audioSections[s].samplePath);
            EXPECT_NEAR (y.audioSections[s].start, x.audioSections[s].start, oneTick);
            EXPECT_NEAR (y.audioSections[s].end, x.audioSections[s].end, oneTick);
            EXPECT_NEAR (y.audioSections[s].sampleStart, x.audioSections[s].sampleStart, 1e-9);
        }
    }
    // No silent loss: every note is read back or left out with a reason.
    const auto notesLeftOut = countReasons (
        written.result, {reaperInvalidNoteReason, reaperMissingSectionReason, reaperInvalidSectionReason});
    EXPECT_EQ (notesB + notesLeftOut, notesA);
    EXPECT_EQ ((std::int64_t)notesB, written.result.notesWritten);

    EXPECT_EQ (b.markers.size() + countReasons (written.result, {"Marker has an invalid position"}), a.markers.size());
    for (std::size_t m = 0; m < std::min (a.markers.size(), b.markers.size()); ++m)
    {
        EXPECT_NEAR (b.markers[m].position, a.markers[m].position, 1e-6) << m;
        EXPECT_EQ (b.markers[m].name, a.markers[m].name) << m;
    }

    // Both lists are adjusted below before they are compared, because the file states the starting
    // tempo apart from its points.
    auto pointsA = writtenTempoPoints (a);
    auto pointsB = readTempoPoints (b);
    // A point at the start replaces the TEMPO line's tempo.
    EXPECT_NEAR (b.tempo, !pointsA.empty() && pointsA.front().first == 0.0 ? pointsA.front().second : a.tempo, 1e-9);
    EXPECT_EQ (b.numerator, a.numerator);
    EXPECT_EQ (b.denominator, a.denominator);
    // The TEMPO line is a point at the start of its own.
    if (!pointsB.empty() && pointsB.front().first == 0.0 && (pointsA.empty() || pointsA.front().first != 0.0))
        pointsB.erase (pointsB.begin());
    // A single point at beat 0 may be read back as the plain starting tempo. Its value was already
    // compared with b.tempo above, so the point can be dropped here.
    if (pointsA.size() == 1 && pointsA.front().first == 0.0 && pointsB.empty())
        pointsA.clear();
    EXPECT_EQ (pointsB.size(), pointsA.size());
    for (std::size_t p = 0; p < std::min (pointsA.size(), pointsB.size()); ++p)
    {
        EXPECT_NEAR (pointsB[p].first, pointsA[p].first, 1e-6) << p;
        EXPECT_NEAR (pointsB[p].second, pointsA[p].second, 1e-9) << p;
    }

    // Plugins: every record is written or left out.
    EXPECT_EQ (written.result.pluginsWritten + written.result.pluginsOmitted,
               (std::int32_t)a.pluginStates.size() + a.pluginsLost);
    return written.result;
}

TEST (ReaperRoundTrip, RealProjectsReadBackWithTheirTracksItemsNotesTempoAndMarkers)
{
    // Each pair is the kind of project and its file name, as storedTimeline takes them. A fixture
    // that cannot be found is skipped, not failed.
    const std::vector<std::pair<const char*, const char*>> fixtures{
        {"reaper", "test1.rpp"},
        {"dawproject", "note-regions.dawproject"},
        {"dawproject", "audio-regions.dawproject"},
        {"dawproject", "test-complex.dawproject"},
        {"ableton", "L12-automation.als"},
        {"ableton", "automation-pathological.als"},
        {"ableton", "automation.als"},
        {"ableton", "example-120.als"},
        {"ableton", "live8-patch-markers-auto.als"},
        {"ableton", "live9-patch-2-0point.als"},
        {"ableton", "markers-malformed-no-master-ae.als"},
        {"fl", "fl test.flp"},
        {"fl", "auto-basic.flp"},
        {"cubase", "Example Project (Cubase 14).cpr"},
        {"cubase", "Example Project (Cubase 8.5 64-bit).cpr"},
        {"cubase", "Example Project (Cubase SX3).cpr"},
    };
    StoreLibrary library;
    std::size_t roundTrips = 0, refused = 0;
    std::int64_t notes = 0, markers = 0;
    for (const auto& [kind, name] : fixtures)
    {
        const auto timeline = storedTimeline (library, kind, name);
        if (!timeline)
            continue;
        // A new folder for each project, so that no project.rpp of an earlier one can be read back
        // by mistake.
        TempFolder folder;
        if (!timeline->ok)
        {
            // A project the export plan refuses writes no file.
            EXPECT_EQ (writeReaper (*timeline, folder).result.error, "The export plan or the target path is invalid")
                << name;
            ++refused;
            continue;
        }
        notes += expectRoundTrip (*timeline, library, folder, name).notesWritten;
        markers += (std::int64_t)timeline->markers.size();
        ++roundTrips;
    }
    // Skips only when nothing at all was loaded. If some fixtures are there, the totals below
    // still apply.
    if (roundTrips + refused == 0)
        GTEST_SKIP() << "no fixtures";
    // test-complex.dawproject is refused by the export plan (auto-basic.flp's tempo clips are its known course).
    EXPECT_EQ (refused, 1u);
    // Lower bounds on the content: if the source imports came back empty, each comparison would
    // hold with nothing on either side, and only these totals would show it.
    EXPECT_GT (notes, 4000);
    EXPECT_GT (markers, 20);
}

TEST (ReaperRoundTrip, AudioItemsFindTheirSamplesAgain)
{
    TempFolder folder;
    const auto sample = folder.file ("Samples/loop.wav");
    ASSERT_TRUE (sample.getParentDirectory().createDirectory());
    const auto wave = pcmWave (4 * 44100);
    // Only loop.wav is created on disk. The second clip points to gone.wav, which does not exist,
    // and so tests the path where a clip is left out.
    ASSERT_TRUE (sample.replaceWithData (wave.data(), wave.size()));

    auto timeline = plainExportTimeline();
    auto audio = reaperTrack ("Drums", "drums");
    audio.contentType = "audio";
    audio.audioSections = {
        {2.0, 6.0, 0.5, 2.5, sample.getFullPathName().toStdString(), {}, false},
        {8.0, 10.0, 0.0, 1.0, folder.file ("Samples/gone.wav").getFullPathName().toStdString(), {}, false}};
    // Keys is made with the group and also sends to it, while Drums is made without it and only
    // sends to it, so the routing check sees both cases.
    auto keys = reaperTrack ("Keys", "keys", "group");
    keys.notes = {reaperNote (0, 1, 60, 100, -1), reaperNote (0.5, 0.25, 64, 90, -1)};
    keys.destination = "group";
    keys.volume = 0.5;
    keys.pan = 0.25;
    timeline.tracks = {reaperTrack ("Group", "group"), keys, audio};
    timeline.tracks[2].destination = "group";
    timeline.markers = {{4.0, "Chorus"}, {-1.0, "Bad"}};
    StoreLibrary library;
    const auto result = expectRoundTrip (timeline, library, folder, "made");
    EXPECT_EQ (result.audioClipsWritten, 1);
    EXPECT_EQ (result.notesWritten, 2);
    // The two omissions are the clip with the absent sample and the marker at -1.0; both notes and
    // the other clip are written.
    EXPECT_EQ (result.itemsOmitted, 2);
}

} // namespace
