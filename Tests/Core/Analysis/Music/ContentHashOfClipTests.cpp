/*
 * Fixes the byte stream behind a clip's content hash and which fields of the clip enter it. Two
 * tests write the expected bytes by hand with put, putChunk and putText and compare their SHA-256
 * with the result of clipContentHash. Another alters one thing at a time in a filled clip and
 * checks whether the hash moves. The rest cover notes that cannot be encoded, where the error is
 * returned and the hash left empty, and the kind names that go into the stream.
 */
#include "Core/Analysis/Music/ContentHashOfClip.h"

#include "Core/Packets/NotesPacket.h"
#include "Core/Formats/ContentHash.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sarnik;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Takes ints so that byte lists can be written as plain literals; each value is cut to its low
// eight bits.
void put (Bytes& out, std::initializer_list<int> bytes)
{
    for (const auto b : bytes)
        out.push_back ((std::uint8_t) b);
}

// A chunk is a type byte, the body's length in four bytes with the lowest first, then the body.
// The text "1.5" becomes 01 03 00 00 00 and its three characters.
void putChunk (Bytes& out, std::uint8_t type, const Bytes& body)
{
    out.push_back (type);
    put (out, { (int) (body.size() & 0xFF), (int) ((body.size() >> 8) & 0xFF), (int) ((body.size() >> 16) & 0xFF),
                (int) (body.size() >> 24) });
    out.insert (out.end(), body.begin(), body.end());
}

// An empty text still writes five bytes, 01 00 00 00 00, which keeps it apart from an absent
// field, written as a single 00.
void putText (Bytes& out, const std::string& text)
{
    putChunk (out, 0x01, Bytes (text.begin(), text.end()));
}

// The hash starts as "stale" so that a call which reports success without writing it cannot match
// a real digest.
std::string hashOf (const Clip& clip)
{
    std::string hash = "stale";
    const auto error = clipContentHash (clip, hash);
    EXPECT_EQ (error, "");
    return hash;
}

ContentNote note (const std::string& time, const std::string& key)
{
    ContentNote n;
    n.time = time;
    n.duration = "1";
    n.key = key;
    n.vel = std::string ("0.8");
    return n;
}

/** A clip with something in every hashed place. */
Clip richClip()
{
    // The cases further down reach into this clip by position: two notes in contents[0], two warps
    // in contents[1], and a copy of the notes content in innerClips[0]. Keep that shape when
    // changing it, or those accesses go out of range.
    Clip clip;
    clip.name = std::string ("Lead");
    clip.time = std::string ("8");
    clip.duration = std::string ("4");
    clip.loopStart = std::string ("0");
    clip.loopEnd = std::string ("4");
    clip.timeUnit = std::string ("beats");
    clip.fadeInTime = std::string ("0.1");
    clip.points = { { "0", "0.5", std::string ("linear"), {} }, { "2", "1", {}, std::string ("normalized") } };

    ClipContent notes;
    notes.id = std::string ("n1");
    notes.notes = { note ("0", "60"), note ("1", "64") };
    clip.contents.push_back (notes);

    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "samples/pad.wav";
    audio.external = std::string ("true");
    audio.audioDuration = std::string ("2.5");
    audio.warps = { { "0", "0" }, { "4", "2.5" } };
    audio.warpTimeUnit = std::string ("beats");
    clip.contents.push_back (audio);

    Clip inner;
    inner.time = std::string ("1");
    inner.contents.push_back (notes);
    clip.innerClips.push_back (inner);
    return clip;
}
} // namespace

// The bytes are 0x10 to open the clip, one 0x00 for each of the twelve absent optional fields from
// time to enable, and 0x11 to close it.
TEST (ContentHashOfClipTest, EmptyClipHashesFourteenBytes)
{
    Bytes expected { 0x10 };
    expected.insert (expected.end(), 12, 0x00);
    expected.push_back (0x11);

    EXPECT_EQ (hashOf (Clip {}), sha256Hex (expected.data(), expected.size()));
}

// The order is the clip's fields, its points, its contents and then its inner clips. 0x14 starts a
// point and 0x15 a warp, while 0x12 and 0x13 enclose a content. A change to any of these bytes
// changes the hash of clips that have not changed themselves.
TEST (ContentHashOfClipTest, StreamIsByteExact)
{
    Clip clip;
    clip.time = std::string ("1.5");
    clip.loopStart = std::string ("");
    clip.enable = std::string ("true");
    clip.points = { { "0", "0.25", std::string ("hold"), {} } };

    ClipContent notes;
    notes.notes = { note ("0", "60") };
    clip.contents.push_back (notes);

    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "a.wav";
    audio.audioSampleRate = std::string ("44100");
    audio.warps = { { "0", "0.5" } };
    clip.contents.push_back (audio);

    ClipContent odd;
    // A value outside the named kinds, to reach the "unknown" branch.
    odd.kind = static_cast<ContentKind> (7);
    clip.contents.push_back (odd);

    clip.innerClips.push_back (Clip {});

    Bytes packet;
    // The packet comes from the encoder itself, so this test pins how it is framed in the stream
    // and not its inner layout.
    ASSERT_EQ (encodeNotesPacket (notes.notes, packet), "");

    Bytes expected { 0x10 };
    putText (expected, "1.5");                  // time
    put (expected, { 0x00, 0x00, 0x00 });       // duration, play_start, play_stop
    putText (expected, "");                     // loop_start, present and empty
    put (expected, { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 }); // loop_end .. fade_out_time
    putText (expected, "true");                 // enable
    put (expected, { 0x14 });
    putText (expected, "0");
    putText (expected, "0.25");
    putText (expected, "hold");
    put (expected, { 0x00 });                   // unit
    put (expected, { 0x12 });
    putText (expected, "notes");
    putChunk (expected, 0x02, packet);
    // Closes the notes content and opens the audio one.
    put (expected, { 0x13, 0x12 });
    putText (expected, "audio");
    putText (expected, "a.wav");
    put (expected, { 0x00, 0x00, 0x00 });       // external, audio_duration, audio_channels
    putText (expected, "44100");
    put (expected, { 0x00, 0x15 });             // audio_algorithm, then the warp
    putText (expected, "0");
    putText (expected, "0.5");
    put (expected, { 0x13, 0x12 });
    putText (expected, "unknown");
    putText (expected, "");                     // an unknown kind is hashed like audio
    // Five absent audio fields, from external to audio_algorithm, and the end of the content.
    // There are no warps to write.
    put (expected, { 0x00, 0x00, 0x00, 0x00, 0x00, 0x13 });
    // The inner clip is written in full before the outer one closes, which is why two 0x11 bytes
    // follow at the end.
    put (expected, { 0x10 });
    expected.insert (expected.end(), 12, 0x00);
    put (expected, { 0x11, 0x11 });

    EXPECT_EQ (hashOf (clip), sha256Hex (expected.data(), expected.size()));
}

// Values are hashed as the texts they are, not as numbers: a loop end of "4.0" gives another hash
// than "4". Order counts too, for points as well as contents.
TEST (ContentHashOfClipTest, OnlyWhatThePlayedMaterialDependsOnCounts)
{
    const auto original = hashOf (richClip());
    // A SHA-256 digest has 32 bytes, so 64 lowercase hex digits.
    EXPECT_EQ (original.size(), 64u);
    EXPECT_EQ (original.find_first_not_of ("0123456789abcdef"), std::string::npos);

    struct Change
    {
        const char* name;
        std::function<void (Clip&)> apply;
    };

    const std::vector<Change> unchanged = {
        { "name", [] (Clip& c) { c.name = "Other"; } },
        { "colour", [] (Clip& c) { c.color = "#ff0000"; } },
        { "comment", [] (Clip& c) { c.comment = "take 2"; } },
        { "unsupported", [] (Clip& c) { c.unsupported = "[\"x\"]"; } },
        { "placement", [] (Clip& c) { c.placement = ClipPlacement::scene; c.track = "t9"; c.scene = "s1"; c.slot = "x"; } },
        { "curves", [] (Clip& c) { c.curves.push_back ({ "pitchBend", {}, {}, {}, {}, { { "0", "0.5", {} } } }); } },
        { "note rel", [] (Clip& c) { c.contents[0].notes[0].rel = "0.5"; } },
        { "note expressions", [] (Clip& c) { c.contents[0].notes[0].expressions.push_back ({ "pressure", {}, { { "0", "1", {} } } }); } },
        { "content id", [] (Clip& c) { c.contents[0].id = "other"; c.contents[1].id = "x"; } },
        { "warp time units", [] (Clip& c) { c.contents[1].warpTimeUnit = "seconds"; c.contents[1].warpContentTimeUnit = "seconds"; } },
        { "inner clip name", [] (Clip& c) { c.innerClips[0].name = "Inner"; } },
    };

    // The last case turns time "8" and duration "4" into "84" and an empty text. Joined together
    // both read "84", so only the length in front of each text keeps the hashes apart. The content
    // kind case changes nothing but the name in the stream, since an unknown kind is written like
    // audio.
    const std::vector<Change> changed = {
        { "note vel", [] (Clip& c) { c.contents[0].notes[0].vel = "0.81"; } },
        { "note vel absent", [] (Clip& c) { c.contents[0].notes[0].vel.reset(); } },
        { "note channel", [] (Clip& c) { c.contents[0].notes[0].channel = "1"; } },
        { "loop bound", [] (Clip& c) { c.loopEnd = "4.0"; } },
        { "loop start absent", [] (Clip& c) { c.loopStart.reset(); } },
        { "fade time", [] (Clip& c) { c.fadeInTime = "0.2"; } },
        { "fade unit", [] (Clip& c) { c.fadeTimeUnit = "seconds"; } },
        { "time", [] (Clip& c) { c.time = "9"; } },
        { "point interpolation", [] (Clip& c) { c.points[0].interpolation.reset(); } },
        { "point unit", [] (Clip& c) { c.points[1].unit = "percent"; } },
        { "points swapped", [] (Clip& c) { std::swap (c.points[0], c.points[1]); } },
        { "contents swapped", [] (Clip& c) { std::swap (c.contents[0], c.contents[1]); } },
        { "content kind", [] (Clip& c) { c.contents[1].kind = static_cast<ContentKind> (2); } },
        { "file path", [] (Clip& c) { c.contents[1].filePath = "samples/Pad.wav"; } },
        { "external", [] (Clip& c) { c.contents[1].external = "false"; } },
        { "audio algorithm", [] (Clip& c) { c.contents[1].audioAlgorithm = "complex"; } },
        { "warp", [] (Clip& c) { c.contents[1].warps[1].contentTime = "2.4"; } },
        { "warp added", [] (Clip& c) { c.contents[1].warps.push_back ({ "8", "5" }); } },
        { "inner clip time", [] (Clip& c) { c.innerClips[0].time = "2"; } },
        { "inner clip note", [] (Clip& c) { c.innerClips[0].contents[0].notes[1].key = "65"; } },
        { "inner clip added", [] (Clip& c) { c.innerClips.push_back (Clip {}); } },
        // A text moved across a field boundary must not collide.
        { "text moved between fields", [] (Clip& c) { c.time = "84"; c.duration = ""; } },
    };

    for (const auto& change : unchanged)
    {
        // Each change starts from a fresh clip, so edits do not add up and a failure points to a
        // single field.
        auto clip = richClip();
        change.apply (clip);
        EXPECT_EQ (hashOf (clip), original) << change.name;
    }

    for (const auto& change : changed)
    {
        auto clip = richClip();
        change.apply (clip);
        EXPECT_NE (hashOf (clip), original) << change.name;
    }

    // Absent and present-but-empty are different states.
    Clip absent;
    Clip empty;
    empty.loopStart = std::string ("");
    EXPECT_NE (hashOf (absent), hashOf (empty));
}

// The encoder's message, which names the note and the field, must come back from clipContentHash
// unaltered, and the old hash must be cleared so that a caller cannot go on using it.
TEST (ContentHashOfClipTest, NotesThatCannotBePackedFailTheHash)
{
    auto clip = richClip();
    clip.contents[0].notes[0].key = "";

    Bytes packet;
    const auto packetError = encodeNotesPacket (clip.contents[0].notes, packet);
    ASSERT_NE (packetError, "");
    EXPECT_NE (packetError.find ("note 0"), std::string::npos);
    EXPECT_NE (packetError.find ("key"), std::string::npos);

    std::string hash = "stale";
    EXPECT_EQ (clipContentHash (clip, hash), packetError);
    EXPECT_EQ (hash, "");

    // Also deep inside an inner clip.
    clip = richClip();
    clip.innerClips[0].contents[0].notes[1].time = std::string (256, '1');
    // Set again because the failed call above left the hash empty; without this the last check
    // would pass even if the second call never touched it.
    hash = "stale";
    EXPECT_NE (clipContentHash (clip, hash), "");
    EXPECT_EQ (hash, "");
}

// These names are written into the hashed stream, so renaming one changes the hash of every clip
// with such a content. Values on either side of the named kinds give "unknown".
TEST (ContentHashOfClipTest, ContentKindNames)
{
    EXPECT_EQ (contentKindName (ContentKind::notes), "notes");
    EXPECT_EQ (contentKindName (ContentKind::audio), "audio");
    EXPECT_EQ (contentKindName (static_cast<ContentKind> (2)), "unknown");
    EXPECT_EQ (contentKindName (static_cast<ContentKind> (-1)), "unknown");
}
