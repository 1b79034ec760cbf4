// The clip payloads of Reason songs, note clips as Clip elements, and audio
// clips placed on the recordings inside the song.

#include "Core/Readers/Reason/ReasonClips.h"

#include "Support/ReasonSongWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::reason;

/** The payload of a chunk the writer made. */
Bytes payload (const Bytes& chunk)
{
    // A chunk is four bytes of id, four bytes of size with the highest byte first, and then the
    // content. Size bytes 0, 0, 1, 2 mean 258 bytes. Taking the stored size and not the rest of
    // the vector leaves out anything that follows the content. The chunk must hold at least its
    // eight leading bytes.
    return Bytes (chunk.begin() + 8,
                  chunk.begin() + 8 +
                      std::ptrdiff_t ((chunk[4] << 24) | (chunk[5] << 16) | (chunk[6] << 8) | chunk[7]));
}

// The marker keeps a missing attribute apart from one that is present but empty.
std::string attribute (const XmlNode& node, const char* name)
{
    const auto* value = findAttribute (node, name);
    return value == nullptr ? "<none>" : *value;
}

TEST (ReasonClips, theClipHeaderNeedsItsMuteByte)
{
    auto header = payload (clipHeader (15360, 61440, "", true));
    // With an empty name, 26 bytes end right after the mute byte. The loop end that would follow
    // is then read as 0, which means no loop, and the header stays valid.
    header.resize (26);
    const auto minimal = readReasonClipHeader (header.data(), header.size());
    ASSERT_TRUE (minimal.has_value());
    EXPECT_EQ (minimal->start, 15360u);
    EXPECT_EQ (minimal->length, 61440u);
    EXPECT_EQ (minimal->name, "");
    EXPECT_TRUE (minimal->muted);
    EXPECT_EQ (minimal->loopEnd, 0u);

    // Five letters of name move the shortest valid header from 26 to 31 bytes. At 30 the name
    // takes the place of the mute byte, and the header is refused instead of read with a guess.
    auto named = payload (clipHeader (0, 1, "Verse", false, 7680));
    EXPECT_EQ (readReasonClipHeader (named.data(), named.size())->loopEnd, 7680u);
    EXPECT_EQ (readReasonClipHeader (named.data(), 30), std::nullopt); // the name reaches the last byte
    EXPECT_TRUE (readReasonClipHeader (named.data(), 31).has_value());
    EXPECT_EQ (readReasonClipHeader (named.data(), 25), std::nullopt);
}

TEST (ReasonClips, noteEventsAreReadWithTheirRunningPositions)
{
    // The fields are position, duration, key, velocity and status. The values sit on the edges:
    // keys and velocities of 0 and 127, and positions far enough apart to need varints of several
    // bytes.
    const std::vector<Note> notes{{100, 7680, 60, 127, 0}, {20000, 200, 0, 0, 1}, {3000000, 1, 127, 64, 5}};
    const auto data = payload (noteEvents (notes));
    const auto events = readReasonNoteEvents (data.data(), data.size());
    ASSERT_TRUE (events.has_value());
    ASSERT_EQ (events->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((*events)[i].position, notes[i].position);
        EXPECT_EQ ((*events)[i].duration, notes[i].duration);
        EXPECT_EQ ((*events)[i].key, notes[i].key);
        EXPECT_EQ ((*events)[i].velocity, notes[i].velocity);
        EXPECT_EQ ((*events)[i].status, notes[i].status);
    }

    // No events is a valid, empty list and differs from nullopt, which stands for a payload that
    // cannot be read. Nine bytes reach just past the count and are still too few.
    const auto empty = payload (noteEvents ({}));
    EXPECT_EQ (readReasonNoteEvents (empty.data(), empty.size())->size(), 0u);
    EXPECT_EQ (readReasonNoteEvents (empty.data(), 9), std::nullopt);

    // Each entry changes one thing in a payload and must make the whole list unreadable; no events
    // are returned from the part before the damage.
    const struct
    {
        const char* what;
        Bytes data;
    } broken[]{
        {"cut inside the last event", Bytes (data.begin(), data.end() - 1)},
        {"a key above 127",
         [&]
         {
             // Five bytes and a four-byte count come first, so the first event starts at byte 9.
             // Its position 100 fits in one byte, which puts the key at 10 and the velocity at 11.
             // A larger first position would shift both.
             auto d = data;
             d[10] = 128;
             return d;
         }()},
        {"a velocity above 127",
         [&]
         {
             auto d = data;
             d[11] = 200;
             return d;
         }()},
        {"a varint of four continued bytes",
         []
         {
             // The count is 1 and the event opens with four bytes whose top bit says that another
             // follows. A fourth byte that still continues is refused, though a fifth is there to
             // read.
             Bytes d (5, 0);
             d.insert (d.end(), {0, 0, 0, 1, 0x81, 0x81, 0x81, 0x81, 0});
             return d;
         }()},
        {"more events than stored",
         [&]
         {
             // Byte 8 is the lowest byte of the count, so this claims four events where three are
             // stored.
             auto d = data;
             d[8] = 4;
             return d;
         }()},
    };
    for (const auto& b : broken)
        EXPECT_EQ (readReasonNoteEvents (b.data.data(), b.data.size()), std::nullopt) << b.what;
}

// Each point is stored with its distance from the one before: 0, 15360 and 1 add up to the
// positions 0, 15360 and 15361. The flag belongs to its own point and must not carry over to the
// next.
TEST (ReasonClips, automationPointsSumTheirDistances)
{
    const auto data = payload (automationPoints ({{0, 120000}, {15360, 90000, true}, {1, 7}}));
    const auto points = readReasonAutomationPoints (data.data(), data.size());
    ASSERT_TRUE (points.has_value());
    ASSERT_EQ (points->size(), 3u);
    EXPECT_EQ ((*points)[1].position, 15360u);
    EXPECT_EQ ((*points)[1].value, 90000u);
    EXPECT_TRUE ((*points)[1].otherKind);
    EXPECT_EQ ((*points)[2].position, 15361u);
    EXPECT_FALSE ((*points)[2].otherKind);
    EXPECT_EQ (readReasonAutomationPoints (data.data(), data.size() - 1), std::nullopt);
    EXPECT_EQ (readReasonAutomationPoints (data.data(), 17), std::nullopt);
}

TEST (ReasonClips, aNoteClipKeepsPlayingNotesInsideItsLength)
{
    // A beat is 15360 ticks, so start 15360, length 61440 and loop end 30720 become time 1,
    // duration 4 and loopEnd 2. The muted flag turns into enable "false".
    ReasonClipHeader header{15360, 61440, "Verse", true, 30720, false};
    // Position 61439 is the last tick inside the clip, and that note stays although its duration
    // runs past the end. Position 61440 equals the length and is already outside. Status 0 plays,
    // 1 is muted, and 2 is counted as another status.
    const std::vector<ReasonNoteEvent> events{
        {0, 7680, 60, 127, 0}, {61439, 15360, 62, 0, 0}, {61440, 10, 64, 10, 0},
        {100, 10, 65, 10, 1},  {100, 10, 66, 10, 2},
    };
    ReasonNoteTally tally;
    const auto clip = convertReasonNoteClip (header, events, tally);
    ASSERT_TRUE (clip.has_value());
    EXPECT_EQ (clip->attributes, (XmlAttributes{{"time", "1"},
                                                {"duration", "4"},
                                                {"name", "Verse"},
                                                {"enable", "false"},
                                                {"loopStart", "0"},
                                                {"loopEnd", "2"}}));
    const auto& notes = clip->children.at (0).children;
    ASSERT_EQ (notes.size(), 2u);
    // The velocity is divided by 127, so 127 becomes 1 and 0 stays 0, and 7680 ticks are half a
    // beat.
    EXPECT_EQ (notes[0].attributes,
               (XmlAttributes{{"time", "0"}, {"duration", "0.5"}, {"channel", "0"}, {"key", "60"}, {"vel", "1"}}));
    EXPECT_EQ (attribute (notes[1], "vel"), "0");
    EXPECT_EQ (tally.muted, 1u);
    EXPECT_EQ (tally.otherStatus, 1u);
    EXPECT_EQ (tally.beyondEnd, 1u);

    // A loop end at the clip's length, or a loop start word, gives no loop.
    for (const auto& loop :
         {ReasonClipHeader{0, 100, "", false, 100, false}, ReasonClipHeader{0, 100, "", false, 50, true}})
    {
        // The first header has its loop end equal to its length of 100; the second ends at 50 but
        // has the loop start flag set. Both must come out without loop attributes.
        const auto plain = convertReasonNoteClip (loop, {}, tally);
        ASSERT_TRUE (plain.has_value());
        EXPECT_EQ (attribute (*plain, "loopEnd"), "<none>");
    }
    ReasonNoteTally zero;
    // A note clip of length 0 is still a clip, only without notes. Of the five events three count
    // as beyond the end: status is checked first, so the muted note and the one of status 2 are
    // not counted here.
    EXPECT_TRUE (convertReasonNoteClip ({0, 0, "", false, 0, false}, events, zero)->children[0].children.empty());
    EXPECT_EQ (zero.beyondEnd, 3u);
}

/** A song whose one track holds the recordings and one audio clip. */
ReasonSong audioSong (const std::vector<Recording>& recordings, const AudioClip& clip, bool withStream = true)
{
    Song song;
    Track track;
    track.recordings = recordings;
    track.audioClips = {clip};
    song.tracks = {track};
    auto file = songFile (song);
    auto parsed = parseReasonSong (file.data(), file.size());
    EXPECT_TRUE (parsed.song.has_value()) << parsed.message;
    // Emptying the embedded audio leaves the track's list of recordings as it was, so the clip
    // still finds its recording but no sound behind it.
    if (!withStream)
        parsed.song->embeddedAudio.clear();
    return std::move (*parsed.song);
}

// The conversion fills placed and names through references. A clip that could not be placed adds
// the name it refers to, for the caller to report.
struct Converted
{
    std::optional<XmlNode> clip;
    bool placed = false;
    std::vector<std::string> names;
};

Converted convertOnlyClip (const ReasonSong& song)
{
    // Takes the first track and the first clip in it; at throws if the song has none. The
    // recordings come from that same track, since the clip names its recording by id.
    const auto track = childChunksWithId (song, 0, "TRFM").at (0);
    const auto clip = childChunksWithId (song, track, "SNIF").at (0);
    Converted c;
    c.clip = convertReasonAudioClip (song, clip, readReasonTrackRecordings (song, track), c.names, c.placed);
    return c;
}

TEST (ReasonClips, anAudioClipIsPlacedOnItsRecordingWithWarps)
{
    // 44100 frames at 44100 Hz last one second, which is two beats at a tempo of 120. The
    // recording starts 15360 ticks before the clip, so playStart is 1 beat. Its name matches the
    // clip's "Take" only once the suffix is removed.
    const Recording take{1, 2, 120000, "Take (Imported)", 1, 44100, 44100};
    const auto placed = convertOnlyClip (audioSong ({take}, {0, 15360, -15360, 1, "", "Take"}));
    ASSERT_TRUE (placed.clip.has_value());
    EXPECT_TRUE (placed.placed);
    EXPECT_EQ (
        placed.clip->attributes,
        (XmlAttributes{
            {"time", "0"}, {"duration", "1"}, {"name", "Take"}, {"contentTimeUnit", "beats"}, {"playStart", "1"}}));
    const auto& warps = placed.clip->children.at (0);
    EXPECT_EQ (warps.attributes, (XmlAttributes{{"timeUnit", "beats"}, {"contentTimeUnit", "seconds"}}));
    ASSERT_EQ (warps.children.size(), 3u);
    // The end warp ties the recording's two beats to its one second; the clip's own length of one
    // beat plays no part in it.
    EXPECT_EQ (warps.children[1].attributes, (XmlAttributes{{"time", "2"}, {"contentTime", "1"}}));
    EXPECT_EQ (warps.children[2].attributes,
               (XmlAttributes{{"duration", "1"}, {"sampleRate", "44100"}, {"channels", "1"}}));
    EXPECT_EQ (attribute (warps.children[2].children.at (0), "path"), "audio/02 Take.wav");
    EXPECT_TRUE (placed.names.empty());
}

TEST (ReasonClips, aClipThatCannotBePlacedKeepsItsPlaceWithoutSound)
{
    const Recording take{1, 2, 120000, "Take", 1, 44100, 44100};
    // The first two rows test the tolerance. The recording lasts 30720 ticks, and a tick is 44100
    // / 30720, about 1.44 frames. One tick too many is within two frames; two ticks are about 2.87
    // frames and too many.
    const struct
    {
        const char* what;
        std::vector<Recording> recordings;
        AudioClip clip;
        bool placed;
        // True unless a row says otherwise, so only the last row goes without the stream.
        bool withStream = true;
    } cases[]{
        {"2 beats and a tick fit within two frames", {take}, {0, 30721, 0, 1, "", "Take"}, true},
        {"2 beats and two ticks do not", {take}, {0, 30722, 0, 1, "", "Take"}, false},
        {"a recording that starts after the clip", {take}, {0, 100, 1, 1, "", "Take"}, false},
        {"another recording's name", {take}, {0, 100, 0, 1, "", "Other"}, false},
        {"an unknown recording id", {take}, {0, 100, 0, 9, "", "Take"}, false},
        {"a recording named twice", {take, {1, 3, 120000, "Take", 1, 44100, 44100}}, {0, 100, 0, 1, "", "Take"}, false},
        {"no tempo", {{1, 2, 0, "Take", 1, 44100, 44100}}, {0, 100, 0, 1, "", "Take"}, false},
        {"no stream in the song", {take}, {0, 100, 0, 1, "", "Take"}, false, false},
    };
    for (const auto& c : cases)
    {
        const auto converted = convertOnlyClip (audioSong (c.recordings, c.clip, c.withStream));
        // The clip must exist in every row: one that finds no sound keeps its time and length,
        // with no children to play and its reference name in the list.
        ASSERT_TRUE (converted.clip.has_value()) << c.what;
        EXPECT_EQ (converted.placed, c.placed) << c.what;
        EXPECT_EQ (converted.clip->children.empty(), !c.placed) << c.what;
        EXPECT_EQ (converted.names,
                   c.placed ? std::vector<std::string>() : std::vector<std::string>{c.clip.referenceName})
            << c.what;
    }
    // A clip of length 0 is no clip.
    EXPECT_FALSE (convertOnlyClip (audioSong ({take}, {0, 0, 0, 1, "", "Take"})).clip.has_value());
}

TEST (ReasonClips, recordingNamesLoseOnlyAWholeImportedSuffix)
{
    EXPECT_EQ (stripImportedSuffix ("Take (Imported)"), "Take");
    EXPECT_EQ (stripImportedSuffix ("Take (Importiert)"), "Take");
    // A name that is nothing but the suffix stays whole, as removing it would leave an empty name.
    EXPECT_EQ (stripImportedSuffix (" (Imported)"), " (Imported)");
    EXPECT_EQ (stripImportedSuffix ("Take"), "Take");
    // The first four bytes give a size of 3, which includes the closing zero, so the text is "ab".
    // With one byte cut off, the size reaches past the end, and the result is empty instead of a
    // shortened text.
    const Bytes sized{0, 0, 0, 3, 'a', 'b', 0};
    EXPECT_EQ (readReasonSizedText (sized.data(), sized.size(), 0, 4), "ab");
    EXPECT_EQ (readReasonSizedText (sized.data(), sized.size() - 1, 0, 4), "");
}

} // namespace
} // namespace sarnik
