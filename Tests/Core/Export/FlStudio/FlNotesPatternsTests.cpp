// The note writer, the playlist tracks and grouping, and the patterns and
// playlist items of the FL Studio writer.

#include "FlWriterTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::fltest;

// Gives each track index a channel with the same number and sets no key restriction, so in the
// tests that use it no note is lost for want of a channel.
std::vector<FlInstrumentChannel> openChannels (std::size_t tracks)
{
    std::vector<FlInstrumentChannel> channels;
    for (std::size_t t = 0; t < tracks; ++t)
    {
        FlInstrumentChannel channel;
        channel.trackIndex = (std::int32_t)t;
        channel.channelNumber = (std::int32_t)t;
        channels.push_back (channel);
    }
    return channels;
}

// Each case runs one note through the writer in a fresh timeline. The note then has to show up
// either in the count of written notes or as one omission with the exact reason, never in both.
TEST (FlNoteWriter, EachNoteIsWrittenOrLeftOutWithItsReason)
{
    const auto inf = std::numeric_limits<double>::infinity();
    // A null reason marks the case that must be written. The two timing cases exceed 4294967295
    // ticks in different ways. Beat 5e7 is tick 4.8e9, so the start itself is too large. Beat
    // 44739242.5 is tick 4294967280, which still fits, but 48 ticks of length carry the end past
    // the limit.
    const struct
    {
        const char* label;
        ExportNote note;
        const char* reason;
    } cases[] = {
        {"plain", flNote (1.0, 1.0, 60), nullptr},
        {"pitch 128", flNote (1.0, 1.0, 128), "Note pitch is outside 0..127"},
        {"pitch -1", flNote (1.0, 1.0, -1), "Note pitch is outside 0..127"},
        {"velocity 128", flNote (1.0, 1.0, 60, -1, 128), "Note velocity is outside 0..127"},
        {"length 0", flNote (1.0, 0.0, 60), "Note has an invalid position or length"},
        {"start infinite", flNote (inf, 1.0, 60), "Note has an invalid position or length"},
        {"length NaN", flNote (1.0, std::nan (""), 60), "Note has an invalid position or length"},
        {"start before the section", flNote (3.5, 1.0, 60, 0), "Note has an invalid position or length"},
        {"section not there", flNote (1.0, 1.0, 60, 7), "MIDI section index cannot be represented in FL Studio"},
        {"start beyond 32 bits", flNote (5e7, 1.0, 60), "Note timing cannot be represented in FL Studio"},
        {"end beyond 32 bits", flNote (44739242.5, 0.5, 60), "Note timing cannot be represented in FL Studio"},
    };
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        auto track = flTrack ("Keys", "k", {c.note});
        // The single section covers beats 4 to 8 and has index 0. That makes 3.5 a start before
        // the section and 7 an index that does not exist, while the cases with section -1 ignore
        // it.
        track.midiSections.push_back ({4.0, 8.0, "Verse", "", false});
        timeline.tracks.push_back (track);
        FlWriteResult result;
        const auto clips = FlpNoteWriter (timeline, 96, openChannels (1), result);
        if (c.reason == nullptr)
        {
            EXPECT_EQ (result.notesWritten, 1u) << c.label;
            EXPECT_TRUE (result.omissions.empty()) << c.label;
            continue;
        }
        EXPECT_EQ (result.notesWritten, 0u) << c.label;
        ASSERT_EQ (result.omissions.size(), 1u) << c.label;
        EXPECT_EQ (result.omissions[0].reason, c.reason) << c.label;
        // Notes are numbered from 1 in the omission's item, after the name of their track.
        EXPECT_EQ (result.omissions[0].item, "Keys note 1") << c.label;
        // A refused note must not leave an empty clip behind, because such a clip would later
        // become an empty pattern.
        EXPECT_TRUE (clips.empty()) << c.label;
    }
}

// One note sits in a section and two sit outside it, so the writer has to return two clips, each
// with its own start, name, colour and note records.
TEST (FlNoteWriter, NotesBecomeRecordsOfTheirClip)
{
    auto timeline = flPlan();
    auto track = flTrack ("Keys", "k", {flNote (4.5, 0.25, 64, 0, 90), flNote (1.0, 0.001, 60), flNote (2.0, 0.001, 62)});
    track.color = "#102030";
    track.muted = false;
    // Disabling the section's one note while the track itself is not muted shows that the clip's
    // mute can come from its notes.
    track.notes[0].disabled = true;
    // An end of -1 leaves the section open, so its length has to come from the notes. The
    // section's own colour takes precedence over the track's #102030.
    track.midiSections.push_back ({4.0, -1.0, "Verse", "#FF0000", false});
    timeline.tracks.push_back (track);
    FlWriteResult result;
    auto channels = openChannels (1);
    // The channel number differs from the channel's place in the list, so the record below shows
    // which of the two is written.
    channels[0].channelNumber = 3;
    const auto clips = FlpNoteWriter (timeline, 96, channels, result);
    ASSERT_EQ (clips.size(), 2u);
    // The section's clip first, then the clip of the notes without a section.
    const auto& verse = clips[0];
    EXPECT_EQ (verse.startTick, 384u);
    EXPECT_EQ (verse.name, "Verse");
    EXPECT_EQ (verse.colour, "#FF0000");
    EXPECT_FALSE (verse.explicitLength);
    // The note starts half a beat into the section, at tick 48, and lasts 0.25 beats, which is 24
    // ticks. The open section therefore ends at tick 72.
    EXPECT_EQ (verse.length, 48u + 24u);
    EXPECT_TRUE (verse.muted);
    ASSERT_EQ (verse.notes.size(), 24u);
    // A note record has 24 bytes, little-endian. Position 48 is relative to the clip's start, not
    // to the song. Channel 3 stands at byte 6, length 24 at byte 8, key 64 at byte 12 and velocity
    // 90 at byte 21.
    const FlBytes expected{48, 0, 0, 0, 0x00, 0x40, 3, 0, 24, 0, 0, 0, 64, 0, 0, 0, 0x78, 0, 0x40, 0, 0x40, 90, 0x80, 0x80};
    EXPECT_EQ (verse.notes, expected);
    const auto& loose = clips[1];
    EXPECT_EQ (loose.sectionIndex, -1);
    EXPECT_EQ (loose.name, "Keys");
    EXPECT_EQ (loose.colour, "#102030");
    EXPECT_EQ (loose.notes.size(), 48u);
    // A length of 0.001 beats is 0.096 ticks and would round to zero, so it is raised to one tick.
    // Both short notes share a single notice that gives their number.
    EXPECT_EQ (le32 (loose.notes, 8), 1u);
    EXPECT_EQ (result.notices, std::vector<std::string>{"2 very short notes were lengthened to one FL Studio tick"});
}

// The section runs from beat 0 to 4, which is 384 ticks. A note that starts at tick 384 or 385
// stretches the clip to one tick past that start, giving 385 or 386. A note at tick 386 is too far
// out and the length stays 384. The note's own length of 24 ticks plays no part.
TEST (FlNoteWriter, AnExplicitClipEndStretchesOnlyForANoteAtIt)
{
    const struct
    {
        double start;
        std::uint32_t length;
    } cases[] = {{4.0, 385}, {4.0 + 1.0 / 96, 386}, {4.0 + 2.0 / 96, 384}, {1.0, 384}};
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        auto track = flTrack ("Keys", "k", {flNote (c.start, 0.25, 60, 0)});
        track.midiSections.push_back ({0.0, 4.0, "", "", false});
        timeline.tracks.push_back (track);
        FlWriteResult result;
        const auto clips = FlpNoteWriter (timeline, 96, openChannels (1), result);
        ASSERT_EQ (clips.size(), 1u);
        EXPECT_TRUE (clips[0].explicitLength);
        EXPECT_EQ (clips[0].length, c.length) << c.start;
    }
}

// Builds 501 tracks to reach the limit of 500 and puts the other failures on track 0. The expected
// list also fixes the order: curves first, then the clip, then its notes, then the later tracks.
TEST (FlNoteWriter, TracksSectionsAndChannelsThatCannotCarryNotes)
{
    auto timeline = flPlan();
    for (int t = 0; t < 501; ++t)
        timeline.tracks.push_back (flTrack ("T" + std::to_string (t), "t" + std::to_string (t),
                                            t >= 499 ? std::vector<ExportNote>{flNote (0, 1, 60)} : std::vector<ExportNote>{}));
    // Track 0: a section whose start cannot be converted and two notes in it; curves; a note no channel plays.
    auto& first = timeline.tracks[0];
    first.midiSections.push_back ({-1.0, 4.0, "", "", false});
    // The first two notes point at the section that fails, so they are reported one by one as well
    // as the clip. The third has no section, but its key 38 does not match the one channel of this
    // track, which is restricted to key 36.
    first.notes = {flNote (0, 1, 60, 0), flNote (1, 1, 60, 0), flNote (2, 1, 38)};
    first.curveEvents.push_back ({0, 0xB0, 1, 2});
    std::vector<FlInstrumentChannel> channels (1);
    channels[0].trackIndex = 0;
    channels[0].key = 36;
    channels[0].keyRestricted = true;
    // Tracks 499 and 500 both get an open channel. The loss of T500 can therefore only come from
    // its index, not from a missing channel.
    for (std::int32_t t = 499; t < 501; ++t)
    {
        FlInstrumentChannel open;
        open.trackIndex = t;
        channels.push_back (open);
    }
    FlWriteResult result;
    const auto clips = FlpNoteWriter (timeline, 96, channels, result);
    const ExportOmissions expected{
        {"T0", "Controller moves (CC and pitch bend) are not written to FL Studio projects yet", ""},
        {"T0 clip 1", "MIDI section timing cannot be represented in FL Studio", ""},
        {"T0 note 1", "MIDI section index cannot be represented in FL Studio", ""},
        {"T0 note 2", "MIDI section index cannot be represented in FL Studio", ""},
        {"T0 note 3", "No FL Studio instrument channel is available", ""},
        {"T500", "Track index cannot be represented in FL Studio", ""},
    };
    ASSERT_EQ (result.omissions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (result.omissions[i].item, expected[i].item);
        EXPECT_EQ (result.omissions[i].reason, expected[i].reason);
    }
    // Just the note of track 499, the last index that fits, reaches a clip.
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_EQ (clips[0].trackIndex, 499);
    EXPECT_EQ (result.notesWritten, 1u);
}

// The set of used indices names the timeline tracks that have content. The expected names are the
// playlist tracks in order, and each grouped flag tells whether that track belongs to the group
// above it.
TEST (FlPlaylistTracks, GroupsBecomeFlaggedPlaylistTracks)
{
    const auto track = [] (const char* name, const char* id, const char* parent)
    {
        auto made = flTrack (name, id);
        made.parentId = parent;
        return made;
    };
    // Drums is not in the used set but still gets a row, because its children have content. In the
    // nested case B disappears and T goes directly under A. In the broken group C1 and C2 end up
    // next to each other, yet the group is given up: contiguity is judged on the timeline's order,
    // where the unused Y lies between them. A group whose children are all unused is dropped
    // without an omission.
    const struct
    {
        const char* label;
        std::vector<ExportTrack> tracks;
        std::set<std::int32_t> used;
        std::vector<std::string> names;
        std::vector<bool> grouped;
        std::vector<std::string> reasons;
    } cases[] = {
        {"group", {track ("Drums", "d", ""), track ("Kick", "k", "d"), track ("Snare", "s", "d"), track ("Bass", "b", "")},
         {1, 2, 3}, {"Drums", "Kick", "Snare", "Bass"}, {false, true, true, false}, {}},
        {"nested", {track ("A", "a", ""), track ("B", "b", "a"), track ("T", "t", "b")}, {2}, {"A", "T"}, {false, true},
         {"Nested group was flattened into its top group"}},
        {"missing parent", {track ("Lone", "l", "nowhere")}, {0}, {"Lone"}, {false},
         {"Track was not grouped because its parent is missing or invalid"}},
        {"broken group", {track ("G", "g", ""), track ("X", "x", ""), track ("C1", "c1", "g"), track ("Y", "y", ""), track ("C2", "c2", "g")},
         {2, 4}, {"C1", "C2"}, {false, false},
         {"Group track was written without grouping because its children are not contiguous"}},
        {"group without content", {track ("G", "g", ""), track ("C", "c", "g"), track ("Other", "o", "")}, {2}, {"Other"}, {false}, {}},
    };
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        timeline.tracks = c.tracks;
        ExportOmissions omissions;
        const auto mapped = mapFlPlaylistTracks (timeline, c.used, omissions);
        EXPECT_EQ (mapped.names, c.names) << c.label;
        EXPECT_EQ (mapped.grouped, c.grouped) << c.label;
        EXPECT_EQ (reasonsOf (omissions), c.reasons) << c.label;
        // The map has one entry for each timeline track, including those without a row, so it can
        // be indexed by timeline track.
        EXPECT_EQ (mapped.playlistTrack.size(), c.tracks.size()) << c.label;
    }
}

// All 600 tracks have content, so rows run out at index 500 and the map holds -1 from there. No
// omission is added here, since the note writer already reports a track index that is too large.
TEST (FlPlaylistTracks, OnlyFiveHundredTracksGetAPlaylistTrack)
{
    auto timeline = flPlan();
    std::set<std::int32_t> used;
    for (int t = 0; t < 600; ++t)
    {
        timeline.tracks.push_back (flTrack ("T" + std::to_string (t), std::to_string (t)));
        used.insert (t);
    }
    ExportOmissions omissions;
    const auto mapped = mapFlPlaylistTracks (timeline, used, omissions);
    EXPECT_EQ (mapped.names.size(), 500u);
    EXPECT_EQ (mapped.playlistTrack[499], 499);
    EXPECT_EQ (mapped.playlistTrack[500], -1);
    EXPECT_TRUE (omissions.empty());
}

// Builds a clip as the note writer would hand it over, without a name and not muted. The note
// bytes are taken by value, so a caller can pass the bytes of a clip from the very vector it is
// about to extend.
FlNoteClip clipOf (std::int32_t track, std::uint32_t start, std::uint32_t length, bool explicitLength, FlBytes notes,
                   const std::string& colour = {})
{
    FlNoteClip clip;
    clip.trackIndex = track;
    clip.startTick = start;
    clip.length = length;
    clip.explicitLength = explicitLength;
    clip.notes = std::move (notes);
    clip.colour = colour;
    return clip;
}

TEST (FlPatterns, LengthsRoundUpToBarsUnlessTheyAreExplicit)
{
    // Lengths that are not explicit go up to the next whole bar: 385 ticks become 768 with bars of
    // 384. The last length would round up to 4294967424, which no longer fits 32 bits, and its
    // expected pattern length of 0 marks it as refused.
    const struct
    {
        std::uint32_t length;
        bool explicitLength;
        std::uint64_t ticksPerBar;
        std::uint32_t pattern;
    } cases[] = {{100, false, 384, 384}, {384, false, 384, 384}, {385, false, 384, 768}, {100, true, 384, 100},
                 {1, false, 144, 144},   {4294967295u, false, 384, 0}};
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        timeline.tracks.push_back (flTrack ("Keys", "k"));
        FlWriteResult result;
        // The note writer has already counted the note at this point. When the pattern writer
        // refuses the clip, it has to take the note off the count again.
        result.notesWritten = 1;
        const auto out = writeFlPatternsAndPlaylist (timeline, {clipOf (0, 0, c.length, c.explicitLength, FlBytes (24, 1))},
                                                     {}, c.ticksPerBar, result);
        if (c.pattern == 0)
        {
            EXPECT_EQ (reasonsOf (result.omissions), std::vector<std::string>{"Track is too long for FL Studio"});
            EXPECT_EQ (result.notesWritten, 0u);
            EXPECT_TRUE (out.patternItems.empty());
            continue;
        }
        // One playlist item takes 80 bytes, with the length at byte 8.
        ASSERT_EQ (out.patternItems.size(), 80u) << c.length;
        EXPECT_EQ (le32 (out.patternItems, 8), c.pattern) << c.length;
    }
}

// Two clips of track 0 hold equal notes, one of them muted, and track 1 holds the same bytes
// again. The first two share pattern 1 and track 1 gets pattern 2, so patterns are shared within a
// track but not across tracks.
TEST (FlPatterns, EqualClipsOfATrackSharePatternsAndItemsHoldTheirFields)
{
    auto timeline = flPlan();
    timeline.tracks = {flTrack ("Keys", "k"), flTrack ("Bass", "b")};
    timeline.tracks[0].color = "#FF0000";
    auto muted = clipOf (0, 768, 384, true, FlBytes (24, 1));
    muted.muted = true;
    const std::vector<FlNoteClip> clips{clipOf (0, 0, 384, true, FlBytes (24, 1)), muted,
                                        clipOf (1, 0, 384, true, FlBytes (24, 1))};
    FlWriteResult result;
    const auto out = writeFlPatternsAndPlaylist (timeline, clips, {}, 384, result);
    ASSERT_EQ (out.patternItems.size(), 240u);
    // Bytes 6 and 7 hold 0x5000 plus the pattern number, counted from 1.
    EXPECT_EQ (le16 (out.patternItems, 6), 0x5001);
    EXPECT_EQ (le16 (out.patternItems, 80 + 6), 0x5001);
    EXPECT_EQ (le16 (out.patternItems, 160 + 6), 0x5002);
    EXPECT_EQ (le32 (out.patternItems, 80), 768u);
    // Playlist tracks are stored in reverse: track 0 becomes 499 and track 1 becomes 498.
    EXPECT_EQ (le16 (out.patternItems, 12), 499);
    EXPECT_EQ (le16 (out.patternItems, 160 + 12), 498);
    EXPECT_EQ (le16 (out.patternItems, 18), 0x0040);
    // The mute is a bit of the item, 0x2000 on top of 0x0040, which is why a muted clip can share
    // its pattern with one that plays.
    EXPECT_EQ (le16 (out.patternItems, 80 + 18), 0x2040);
    EXPECT_EQ (le32 (out.patternItems, 24), 0xFFFFFFFFu);
    EXPECT_EQ (le32 (out.patternItems, 32), 1u);
    EXPECT_EQ (le32 (out.patternItems, 160 + 32), 3u);
    double scale = 0;
    std::memcpy (&scale, out.patternItems.data() + 64, 8);
    EXPECT_EQ (scale, 1.0);
    // Two patterns: 0x41, 0xE0 each; 0x41, 0xC1, 0x96, 0x9D, 0x9E, 0xA4 each.
    ASSERT_EQ (out.noteEvents.size(), 4u);
    ASSERT_EQ (out.patternEvents.size(), 12u);
    EXPECT_EQ (out.patternEvents[1].payload, flUtf16Text ("Keys"));
    // The clip has no colour: the track's #FF0000 gives 0x0000FF.
    EXPECT_EQ (le32 (out.patternEvents[2].payload, 0), 0x000000FFu);
    // Index 8 is the colour event of the second pattern, six events of the first pattern plus 2.
    // This test gives neither Bass nor its clip a colour.
    EXPECT_EQ (le32 (out.patternEvents[8].payload, 0), 0x00565148u);

    FlBytes items = out.patternItems;
    FlAudioItem audio;
    audio.channelNumber = 7;
    audio.start = 96;
    audio.length = 192;
    audio.sampleStart = 500.0f;
    audio.sampleEnd = 1250.0f;
    // The audio item is made with number 0 and gets its final one when all items are renumbered
    // together. Pattern and audio items are built apart, but their numbers have to run on through
    // the whole playlist.
    const auto audioBytes = makeFlAudioPlaylistItem (audio, 0);
    items.insert (items.end(), audioBytes.begin(), audioBytes.end());
    renumberFlPlaylistItems (items, 1);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ (le32 (items, 80 * i + 32), i + 1);
    // An audio item holds its channel number here without the 0x5000 that marks a pattern.
    EXPECT_EQ (le16 (audioBytes, 6), 7);
    float start = 0, one = 0;
    std::memcpy (&start, audioBytes.data() + 24, 4);
    std::memcpy (&one, audioBytes.data() + 52, 4);
    EXPECT_EQ (start, 500.0f);
    EXPECT_EQ (one, 1.0f);
}

// Offers 1001 distinct clips and then one repeat. The first 999 get patterns, clips 1000 and 1001
// are refused, and the repeat still finds its pattern although the limit has been reached.
TEST (FlPatterns, TheThousandthDistinctPatternIsRefused)
{
    auto timeline = flPlan();
    timeline.tracks.push_back (flTrack ("Keys", "k"));
    std::vector<FlNoteClip> clips;
    for (std::uint32_t i = 0; i < 1001; ++i)
    {
        FlBytes notes (24, 0);
        // The index needs two bytes to stay distinct, as one byte would repeat after 256 clips.
        notes[0] = (std::uint8_t)i;
        notes[1] = (std::uint8_t) (i >> 8);
        clips.push_back (clipOf (0, 384 * i, 384, true, notes));
        clips.back().name = "Clip " + std::to_string (i + 1);
    }
    // This clip has the notes of the sixth clip but no name, and it still shares pattern 6.
    clips.push_back (clipOf (0, 0, 384, true, clips[5].notes));
    FlWriteResult result;
    result.notesWritten = (std::uint32_t)clips.size();
    const auto out = writeFlPatternsAndPlaylist (timeline, clips, {}, 384, result);
    ASSERT_EQ (result.omissions.size(), 2u);
    EXPECT_EQ (result.omissions[0].item, "Clip 1000");
    EXPECT_EQ (result.omissions[0].reason, "Too many patterns for FL Studio");
    EXPECT_EQ (out.patternItems.size(), 1000u * 80u);
    EXPECT_EQ (le16 (out.patternItems, 999 * 80 + 6), 0x5000 + 6);
    // Of 1002 counted notes, the two in the refused clips are taken off again.
    EXPECT_EQ (result.notesWritten, 1000u);
}

} // namespace
