/*
 * Checks the binary packets for note expressions, single curves, tempo changes and the expressions
 * a clip uses, by writing, reading back and comparing with bytes built by hand. The helpers build
 * packets without the writers: frame starts one, the put functions add fields and seal appends a
 * checksum, so a malformed body can still carry a matching checksum and reach the checks behind
 * it. The decode wrappers fill the output beforehand and require a failure to empty it. Contents
 * are compared as text through describe. The last test decodes packets with huge claimed counts in
 * a child process whose address space is capped.
 */
#include "Core/Packets/ExpressionPackets.h"

#include "Core/Packets/NotesPacket.h"
#include "Support/AddressSpaceCap.h"
#include "Support/Sanitizers.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace sarnik;

namespace
{
using Bytes = std::vector<std::uint8_t>;

/** The CRC-32 bit by bit, as its definition states it. */
std::uint32_t bitwiseCrc32 (const Bytes& bytes)
{
    // Starts from all ones and returns the complement. Nothing here calls the code under test, so
    // an error in the writers' checksum cannot slip into the expected value as well.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (auto byte : bytes)
    {
        crc ^= byte;
        // The low bit decides whether the polynomial is applied: 0u - 1u wraps to 0xFFFFFFFF and
        // lets it through, 0u - 0u is zero and masks it away.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Least significant byte first, whatever the byte order of the machine. The limit 4000000 is
// 0x003D0900 and becomes 00 09 3D 00, the form in which it appears in the hand-written cases
// below.
void put32 (Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back ((std::uint8_t) (value >> shift));
}

// One length byte, then the bytes without a terminator; empty text is a single zero. The length is
// cut to eight bits, so text must not exceed 255 bytes: 256 would be written as length 0 with 256
// stray bytes behind it.
void putText (Bytes& out, const std::string& text)
{
    out.push_back ((std::uint8_t) text.size());
    out.insert (out.end(), text.begin(), text.end());
}

// The pointers become strings up to their first zero byte, so text that contains a zero has to go
// through putText.
void putTexts (Bytes& out, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        putText (out, text);
}

/** Magic, a version and a count, ready for entries. */
Bytes frame (const char* magic, std::uint32_t count, std::uint16_t version = 1)
{
    // Takes exactly four characters of the magic and leaves out the terminator. With two version
    // bytes and four count bytes the header is 10 bytes, so entries start at offset 10, which the
    // tests that alter single bytes rely on.
    Bytes out (magic, magic + 4);
    out.push_back ((std::uint8_t) version);
    out.push_back ((std::uint8_t) (version >> 8));
    put32 (out, count);
    return out;
}

// The checksum is computed before put32 appends to the body, so it covers everything in front of
// it and not itself. The body is taken by value, which leaves the caller's bytes as they were and
// lets one body be altered and sealed again.
Bytes seal (Bytes body)
{
    put32 (body, bitwiseCrc32 (body));
    return body;
}

// Undoes seal by dropping the last four bytes, so a test can change the body and seal it anew. The
// packet must hold at least four bytes.
Bytes bodyOf (const Bytes& packet)
{
    return Bytes (packet.begin(), packet.end() - 4);
}

TextPoint point (std::string time, std::string value, OptionalText interpolation = {})
{
    return { std::move (time), std::move (value), std::move (interpolation) };
}

NoteExpression expression (std::string name, OptionalText unit, std::vector<TextPoint> points)
{
    return { std::move (name), std::move (unit), std::move (points) };
}

// Time, duration and key are fixed fillers. The expressions packet does not carry them, and
// describeExpressionsOf leaves them out of the comparison.
ProjectNote noteWith (OptionalText rel, std::vector<NoteExpression> expressions = {})
{
    ProjectNote note;
    note.time = "0";
    note.duration = "1";
    note.key = "60";
    note.rel = std::move (rel);
    note.expressions = std::move (expressions);
    return note;
}

SoundingPoint tick (std::int64_t time, std::string value, OptionalText interpolation = {})
{
    return { time, std::move (value), std::move (interpolation) };
}

// Time, duration, key, channel and velocity keep their defaults, as in the notes that decoding a
// used-expressions packet yields before the merge.
SoundingNote usedNote (OptionalText rel, std::vector<SoundingExpression> expressions = {})
{
    SoundingNote note;
    note.rel = std::move (rel);
    note.expressions = std::move (expressions);
    return note;
}

// The points come second here although they are the last member of the result, so that a caller
// can leave out the trailing texts. Channel, controller, key and unit are easy to swap, since they
// share one type.
SoundingCurve curve (std::string name, std::vector<SoundingPoint> points, OptionalText channel = {},
                     OptionalText controller = {}, OptionalText key = {}, OptionalText unit = {})
{
    return { std::move (name), std::move (channel), std::move (controller), std::move (key), std::move (unit),
             std::move (points) };
}

//==============================================================================
// Descriptions compare whole values; an optional text that is present but
// empty is written like an absent one, so both describe as "-".
std::string opt (const OptionalText& text)
{
    // The quotes keep a text consisting of a hyphen apart from an absent one: the first describes
    // as '-' with its quotes, the second as a bare hyphen.
    return text && ! text->empty() ? "'" + *text + "'" : "-";
}

// A point at "0" with value "0.5" and interpolation "linear" becomes (0=0.5~'linear';). Without
// interpolation the part after the tilde is a bare hyphen, and no points at all give ().
std::string describe (const std::vector<TextPoint>& points)
{
    std::string out = "(";
    for (const auto& p : points)
        out += p.time + "=" + p.value + "~" + opt (p.interpolation) + ";";
    return out + ")";
}

std::string describe (const std::vector<SoundingPoint>& points)
{
    std::string out = "(";
    for (const auto& p : points)
        out += std::to_string (p.time) + "=" + p.value + "~" + opt (p.interpolation) + ";";
    return out + ")";
}

std::string describe (const OptionalText& rel, const std::vector<NoteExpression>& expressions)
{
    std::string out = "[rel " + opt (rel);
    for (const auto& e : expressions)
        out += " {" + e.expression + " " + opt (e.unit) + " " + describe (e.points) + "}";
    return out + "]";
}

std::string describe (const std::vector<NoteExpressionsEntry>& entries)
{
    std::string out;
    for (const auto& entry : entries)
        out += describe (entry.rel, entry.expressions);
    return out;
}

std::string describeExpressionsOf (const std::vector<ProjectNote>& notes)
{
    std::string out;
    for (const auto& note : notes)
        out += describe (note.rel, note.expressions);
    return out;
}

std::string describe (const std::vector<SoundingCurve>& curves)
{
    std::string out;
    for (const auto& c : curves)
        out += "<" + c.expression + " " + opt (c.channel) + " " + opt (c.controller) + " " + opt (c.key) + " "
               + opt (c.unit) + " " + describe (c.points) + ">";
    return out;
}

// Takes just rel and expressions from the notes and then adds the curves. Time, key, velocity and
// the rest are left out, because this packet does not carry them and a decoded note would differ
// there.
std::string describe (const UsedExpressions& used)
{
    std::string out;
    for (const auto& note : used.notes)
    {
        out += "[rel " + opt (note.rel);
        for (const auto& e : note.expressions)
            out += " {" + e.expression + " " + opt (e.unit) + " " + describe (e.points) + "}";
        out += "]";
    }
    return out + describe (used.curves);
}

/** The whole sounding note, as mergeSoundingNoteFields must rebuild it. */
std::string describe (const std::vector<SoundingNote>& notes)
{
    // The fields of the notes packet are spelled out here, while rel and expressions reuse the
    // description above by wrapping the single note in a UsedExpressions without curves.
    std::string out;
    for (const auto& n : notes)
        out += std::to_string (n.time) + "/" + std::to_string (n.duration) + "/" + std::to_string (n.key) + "/"
               + (n.channel ? std::to_string (*n.channel) : "-") + "/" + opt (n.vel) + "/"
               + describe (UsedExpressions { { n }, {} }) + "\n";
    return out;
}

//==============================================================================
std::string randomText (std::mt19937& random, std::size_t minLength)
{
    // One text in twelve has the full 255 bytes and one in twelve the minimum; the others have the
    // minimum plus 0 to 7. The characters run through all byte values, zero included, so a reader
    // or writer that stops at a terminator would be noticed.
    const auto roll = random() % 12;
    const std::size_t length = roll == 0 ? 255 : roll == 1 ? minLength : minLength + random() % 8;
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back ((char) (random() & 0xFF));
    return text;
}

OptionalText randomOptional (std::mt19937& random)
{
    // Absent, empty and filled are about equally frequent. Empty reads back as absent, and opt
    // describes both alike, so the round trips can still compare whole texts.
    switch (random() % 3)
    {
        case 0: return std::nullopt;
        case 1: return std::string();
        default: return randomText (random, 1);
    }
}

std::int64_t randomTicks (std::mt19937& random)
{
    // The two ends of the range, zero and small negative values come up often, since plain random
    // numbers would hardly hit them. The remaining case shifts one draw by 20 bits and mixes in
    // another, giving non-negative values of up to 52 bits.
    switch (random() % 6)
    {
        case 0: return std::numeric_limits<std::int64_t>::min();
        case 1: return std::numeric_limits<std::int64_t>::max();
        case 2: return 0;
        case 3: return -(std::int64_t) (random() % 100000);
        default: return ((std::int64_t) random() << 20) ^ (std::int64_t) random();
    }
}

std::vector<TextPoint> randomTextPoints (std::mt19937& random, std::size_t most)
{
    // Zero points is a possible outcome, as the remainder runs from 0 to most inclusive.
    std::vector<TextPoint> points (random() % (most + 1));
    for (auto& p : points)
        p = point (randomText (random, 1), randomText (random, 1), randomOptional (random));
    return points;
}

std::vector<SoundingPoint> randomTicks (std::mt19937& random, std::size_t most)
{
    std::vector<SoundingPoint> points (random() % (most + 1));
    // The call with one argument picks the overload above, which returns a single time, while this
    // one builds the list of points.
    for (auto& p : points)
        p = tick (randomTicks (random), randomText (random, 1), randomOptional (random));
    return points;
}

//==============================================================================
template <typename Entry>
std::string decodeExpressions (const Bytes& bytes, std::size_t expected, std::vector<Entry>& out)
{
    out.assign (1, Entry {}); // must be emptied by a failure
    auto error = decodeExpressionsPacket (bytes.data(), bytes.size(), expected, out);
    // Success asks nothing of the output at this point; comparing it is left to the caller. A
    // failure must have removed the placeholder entry, so that no caller can mistake partial
    // contents for a result.
    EXPECT_TRUE (error.empty() || out.empty()) << error;
    return error;
}

std::string decodeExpressionsError (const Bytes& bytes, std::size_t expected)
{
    std::vector<NoteExpressionsEntry> out;
    return decodeExpressions (bytes, expected, out);
}

std::string decodeCurveError (const Bytes& bytes)
{
    // The placeholder point makes a reader that returns early without clearing its output visible.
    std::vector<TextPoint> out { point ("1", "1") };
    auto error = decodeCurvePacket (bytes.data(), bytes.size(), out);
    EXPECT_TRUE (error.empty() || out.empty()) << error;
    return error;
}

std::string decodeUsed (const Bytes& bytes, std::size_t expected, UsedExpressions& out)
{
    // Both lists start filled, one note and one curve, because a failure among the curves comes
    // after the notes have been read and still has to empty both.
    out = { { usedNote ("x") }, { curve ("c", {}) } };
    auto error = decodeUsedExpressionsPacket (bytes.data(), bytes.size(), expected, out);
    EXPECT_TRUE (error.empty() || (out.notes.empty() && out.curves.empty())) << error;
    return error;
}

std::string decodeUsedError (const Bytes& bytes, std::size_t expected)
{
    UsedExpressions out;
    return decodeUsed (bytes, expected, out);
}

/** A used-expressions packet of one note with one expression whose single
    point has these texts, and no curves. */
Bytes usedWithNotePoint (const std::string& time, const std::string& value)
{
    // The bytes after the header are an empty rel, one expression, its name and empty unit, a
    // point count of 1, the three texts of the point, and a curve count of 0. Time and value go in
    // unchecked, so they may be texts the writer refuses or could not produce.
    auto b = frame ("SRUE", 1);
    b.insert (b.end(), { 0, 1 });
    putTexts (b, { "pressure", "" });
    put32 (b, 1);
    putText (b, time);
    putText (b, value);
    putText (b, "");
    put32 (b, 0);
    return seal (b);
}

/** A used-expressions packet without notes, with one curve whose points are
    these nested bytes. */
Bytes usedWithCurveBytes (const Bytes& nested)
{
    // After the curve count come five texts, expression, channel, controller, key and unit, and
    // then a four-byte length with the nested bytes. Sealing covers those bytes as they are, so a
    // damaged nested packet can sit in an outer one whose checksum matches.
    auto b = frame ("SRUE", 0);
    put32 (b, 1);
    putTexts (b, { "pitchBend", "0", "", "", "" });
    put32 (b, (std::uint32_t) nested.size());
    b.insert (b.end(), nested.begin(), nested.end());
    return seal (b);
}

Bytes curveOf (std::initializer_list<std::pair<const char*, const char*>> points)
{
    // The count is taken from the list, so it agrees with the points written. The third text of
    // each point is the empty interpolation.
    auto b = frame ("SRCP", (std::uint32_t) points.size());
    for (const auto& [time, value] : points)
        putTexts (b, { time, value, "" });
    return seal (b);
}
} // namespace

//==============================================================================
TEST (ExpressionsPacket, bytesFollowTheLayout)
{
    const std::vector<ProjectNote> notes {
        noteWith ("0.5", { expression ("transpose", {}, { point ("0", "0.5", "linear"), point ("0.25", "1") }) }),
        noteWith ({}),
    };
    Bytes out;
    ASSERT_EQ (encodeExpressionsPacket (notes, out), "");
    // Written out by hand down to the checksum, because a round trip would not notice a change of
    // layout or byte order made in writer and reader alike.
    const Bytes expected {
        'S', 'R', 'X', 'P', 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, // magic, version, two notes
        3, '0', '.', '5', 1,                                    // rel, one expression
        9, 't', 'r', 'a', 'n', 's', 'p', 'o', 's', 'e', 0,      // expression, no unit
        0x02, 0x00, 0x00, 0x00,                                 // two points
        1, '0', 3, '0', '.', '5', 6, 'l', 'i', 'n', 'e', 'a', 'r', 4, '0', '.', '2', '5', 1, '1', 0,
        0, 0,                   // second note: no rel, no expressions
        0xE0, 0xC9, 0x85, 0x2D, // CRC-32
    };
    EXPECT_EQ (out, expected);
}

TEST (ExpressionsPacket, onlyNotesWithRelOrExpressionsMakeAPacket)
{
    // Starts with bytes in it, since a content without rels and expressions has to clear the
    // output and still report no error. A caller therefore learns from the empty output, not from
    // the error, that there is nothing to store.
    Bytes out { 1, 2, 3 };
    EXPECT_EQ (encodeExpressionsPacket ({ noteWith ({}), noteWith ({}) }, out), "");
    EXPECT_TRUE (out.empty());
    EXPECT_EQ (encodeExpressionsPacket ({}, out), "");
    EXPECT_TRUE (out.empty());

    // A rel that is present but empty makes a packet and reads back absent.
    ASSERT_EQ (encodeExpressionsPacket ({ noteWith ({}), noteWith (std::string()) }, out), "");
    EXPECT_EQ (out, seal ({ 'S', 'R', 'X', 'P', 1, 0, 2, 0, 0, 0, 0, 0, 0, 0 }));
    std::vector<NoteExpressionsEntry> back;
    ASSERT_EQ (decodeExpressions (out, 2, back), "");
    ASSERT_EQ (back.size(), 2u);
    EXPECT_FALSE (back[1].rel.has_value());
}

// Most files give every note one release velocity: a rel equal to the previous
// note's takes the repeat mark alone, in version 2 of both packets that hold
// rels. Packets without such a repeat keep the bytes of version 1, and so do
// those with a rel as long as the mark; a mark with no rel before it is refused.
TEST (ExpressionsPacket, aRelRepeatedByTheNextNoteIsWrittenOnce)
{
    // The text has 18 bytes, so a repeat takes one byte where writing it out again would take 19,
    // its length byte included.
    const std::string rel64 = "0.5039370078740157";
    Bytes out;
    ASSERT_EQ (encodeExpressionsPacket ({ noteWith (rel64), noteWith (rel64),
                                          noteWith (rel64, { expression ("pressure", {}, { point ("0", "1") }) }),
                                          noteWith ({}), noteWith ({}) },
                                        out),
               "");
    auto expected = frame ("SRXP", 5, 2);
    putText (expected, rel64);
    // The first 0 is the first note's expression count. Then comes the mark 0xFF with no
    // expressions for the second note, and the mark with one expression for the third.
    expected.insert (expected.end(), { 0, 0xFF, 0, 0xFF, 1 });
    putTexts (expected, { "pressure", "" });
    put32 (expected, 1);
    putTexts (expected, { "0", "1", "" });
    // The last two notes have no rel and no expressions, two zeros each. An absent rel after an
    // absent one is a plain length of 0, not a mark.
    expected.insert (expected.end(), { 0, 0, 0, 0 });
    EXPECT_EQ (out, seal (expected));

    UsedExpressions used { { usedNote (rel64), usedNote (rel64), usedNote (rel64) }, {} };
    ASSERT_EQ (encodeUsedExpressionsPacket (used, out), "");
    expected = frame ("SRUE", 3, 2);
    putText (expected, rel64);
    // As above, the mark and a zero count for each repeating note; the final four zeros are the
    // curve count.
    expected.insert (expected.end(), { 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0 });
    EXPECT_EQ (out, seal (expected));

    // The mark shares its value with the length byte of a 255-byte text. 254 is therefore the
    // longest rel that version 2 can hold, and a single rel of 255 bytes sends the whole packet
    // back to version 1, even where other rels repeat.
    const std::string long254 (254, 'r');
    const std::string long255 (255, 'r');
    struct Case
    {
        const char* what;
        std::vector<OptionalText> rels;
        std::uint16_t version;
    };
    // A repeat counts only against the note directly before: with another rel or none in between,
    // the text is written out again and the version stays 1. Repeated empty rels also stay in
    // version 1, since their single zero byte is no longer than the mark.
    const std::vector<Case> cases {
        { "one rel throughout", { rel64, rel64, rel64 }, 2 },
        { "a repeat after other rels", { "1", "0.5", "0.5" }, 2 },
        { "no note repeats the one before", { rel64, {}, rel64, "1", rel64 }, 1 },
        { "empty rels repeated", { rel64, std::string(), std::string() }, 1 },
        { "a repeated rel of 254 bytes", { long254, long254 }, 2 },
        { "a rel of 255 bytes beside repeats", { "1", "1", long255, long255 }, 1 },
    };
    for (const auto& c : cases)
    {
        std::vector<ProjectNote> notes;
        UsedExpressions sounding;
        for (const auto& rel : c.rels)
        {
            notes.push_back (noteWith (rel));
            sounding.notes.push_back (usedNote (rel));
        }
        Bytes packet;
        ASSERT_EQ (encodeExpressionsPacket (notes, packet), "") << c.what;
        // Byte 4 follows the four magic bytes and is the low byte of the version.
        EXPECT_EQ (packet[4], c.version) << c.what;
        std::vector<NoteExpressionsEntry> back;
        ASSERT_EQ (decodeExpressions (packet, notes.size(), back), "") << c.what;
        EXPECT_EQ (describe (back), describeExpressionsOf (notes)) << c.what;

        ASSERT_EQ (encodeUsedExpressionsPacket (sounding, packet), "") << c.what;
        EXPECT_EQ (packet[4], c.version) << c.what;
        UsedExpressions usedBack;
        ASSERT_EQ (decodeUsed (packet, notes.size(), usedBack), "") << c.what;
        EXPECT_EQ (describe (usedBack), describe (sounding)) << c.what;
    }

    // The mark means a repeat only in version 2; in version 1 it is a length.
    auto markFirst = frame ("SRXP", 1, 2);
    markFirst.insert (markFirst.end(), { 0xFF, 0 });
    EXPECT_EQ (decodeExpressionsError (seal (markFirst), 1), "packet ends inside note");
    auto usedMarkFirst = frame ("SRUE", 1, 2);
    // One mark without a rel before it, a zero expression count and the four bytes of a zero curve
    // count. The body is otherwise complete, so the refusal comes from the mark.
    usedMarkFirst.insert (usedMarkFirst.end(), { 0xFF, 0, 0, 0, 0, 0 });
    EXPECT_EQ (decodeUsedError (seal (usedMarkFirst), 1), "packet ends inside note");
    auto lengthInVersion1 = frame ("SRXP", 1);
    // The length byte written here is 0xFF, the same value as the mark; the version in the header
    // decides that 255 bytes of text follow.
    putText (lengthInVersion1, long255);
    lengthInVersion1.push_back (0);
    std::vector<NoteExpressionsEntry> back;
    ASSERT_EQ (decodeExpressions (seal (lengthInVersion1), 1, back), "");
    EXPECT_EQ (back.at (0).rel, long255);
}

TEST (ExpressionsPacket, seededRandomContentsReadBackAsWritten)
{
    // The fixed seed makes a failing round come up again on the next run, and the round number is
    // part of the failure message. Plain remainders are used instead of the library's
    // distributions, whose results differ between implementations.
    std::mt19937 random (31337);

    for (int round = 0; round < 300; ++round)
    {
        std::vector<ProjectNote> notes (1 + random() % 20);
        for (auto& note : notes)
        {
            // About a third of the notes get 0 to 8 expressions, which includes the limit of
            // eight; the others have none.
            std::vector<NoteExpression> expressions (random() % 3 == 0 ? random() % 9 : 0);
            for (auto& e : expressions)
                e = expression (randomText (random, 1), randomOptional (random), randomTextPoints (random, 6));
            note = noteWith (randomOptional (random), std::move (expressions));
        }
        // If no note had a rel or an expression, the writer would succeed with an empty output,
        // and decoding that would fail as too short.
        notes.front().rel = "1"; // never a content without a packet

        Bytes packet;
        ASSERT_EQ (encodeExpressionsPacket (notes, packet), "") << round;
        std::vector<NoteExpressionsEntry> back;
        ASSERT_EQ (decodeExpressions (packet, notes.size(), back), "") << round;
        EXPECT_EQ (describe (back), describeExpressionsOf (notes)) << round;
    }
}

TEST (ExpressionsPacket, writerRefusesWhatItCannotStore)
{
    // Eight is the most a note may hold, so this list has to pass and the one with a ninth has to
    // be refused.
    const std::vector<NoteExpression> eight (8, expression ("pressure", {}, { point ("0", "1") }));
    auto nine = eight;
    nine.push_back (eight.front());
    const std::string longest (255, 'x');
    const std::string tooLong (256, 'x');

    struct Case
    {
        const char* what;
        std::vector<ProjectNote> notes;
        std::string error;
    };
    // The first two rows are the largest contents accepted, eight expressions and texts of 255
    // bytes in all five text fields. The row with a long unit has no points, which shows that
    // texts are checked even where nothing else is stored.
    const std::vector<Case> cases {
        { "eight expressions", { noteWith ({}, eight) }, "" },
        { "255 bytes",
          { noteWith (longest, { expression (longest, longest, { point (longest, longest, longest) }) }) },
          "" },
        { "nine expressions", { noteWith ({}, nine) }, "more than 8 expressions on a note" },
        // The limits are checked before anything is written.
        { "nine after an invalid one", { noteWith ({}, { expression ("", {}, {}) }), noteWith ({}, nine) },
          "more than 8 expressions on a note" },
        { "empty expression", { noteWith ({}, { expression ("", {}, { point ("0", "1") }) }) }, "invalid expression" },
        { "empty time", { noteWith ({}, { expression ("pressure", {}, { point ("", "1") }) }) },
          "empty point time or value" },
        { "empty value", { noteWith ({}, { expression ("pressure", {}, { point ("0", "") }) }) },
          "empty point time or value" },
        { "long rel", { noteWith (tooLong) }, "text is longer than 255 bytes" },
        { "long unit", { noteWith ({}, { expression ("pressure", tooLong, {}) }) }, "text is longer than 255 bytes" },
        { "long interpolation", { noteWith ({}, { expression ("pressure", {}, { point ("0", "1", tooLong) }) }) },
          "text is longer than 255 bytes" },
    };

    for (const auto& c : cases)
    {
        Bytes out { 9 };
        EXPECT_EQ (encodeExpressionsPacket (c.notes, out), c.error) << c.what;
        // The output starts with one stray byte. It must be empty exactly when there is an error,
        // so bytes written before the fault was met may not stay behind.
        EXPECT_EQ (out.empty(), ! c.error.empty()) << c.what;
    }
}

TEST (ExpressionsPacket, fourMillionPointsInAllAndNoMore)
{
    // The expression and curve writers share one limit; the vector is built once.
    std::vector<ProjectNote> notes { noteWith ({}, { expression ("pressure", {}, {}) }), noteWith ({}) };
    // The reference stays valid because later additions go to the second note's own list. Room is
    // reserved up to the final size, so the two push_back calls below do not move millions of
    // points.
    auto& points = notes[0].expressions[0].points;
    points.reserve (expressionPacketPointLimit + 1);
    // One point below the limit here and one in the second note make exactly 4000000, so the limit
    // is shown to count across notes and not for each expression.
    points.resize (expressionPacketPointLimit - 1, point ("0", "1"));
    notes[1].expressions.push_back (expression ("timbre", {}, { point ("0", "1") }));

    Bytes out;
    ASSERT_EQ (encodeExpressionsPacket (notes, out), "");
    // Header and checksum, both notes' entries and five bytes a point.
    EXPECT_EQ (out.size(), 14u + (2 + 9 + 1 + 4) + (2 + 7 + 1 + 4) + 5u * expressionPacketPointLimit);
    ASSERT_EQ (encodeCurvePacket (points, out), "");

    points.push_back (point ("0", "1"));
    EXPECT_EQ (encodeExpressionsPacket (notes, out), "more than 4000000 points");
    EXPECT_TRUE (out.empty());
    // The list now holds exactly the limit. The expressions writer has just refused it because of
    // the second note's extra point, while a curve of that size is still accepted; one more point
    // tips the curve writer as well.
    ASSERT_EQ (encodeCurvePacket (points, out), "");
    points.push_back (point ("0", "1"));
    EXPECT_EQ (encodeCurvePacket (points, out), "more than 4000000 points");
    EXPECT_TRUE (out.empty());
}

TEST (ExpressionsPacket, readerRefusesDamagedPacketsWithTheirReason)
{
    Bytes good;
    const auto note = noteWith ("0.5", { expression ("pressure", "normalized", { point ("0", "1") }) });
    ASSERT_EQ (encodeExpressionsPacket ({ note }, good), "");
    ASSERT_EQ (decodeExpressionsError (good, 1), "");

    auto badMagic = good;
    // The old checksum is left in place, so it no longer fits either. That the reader complains
    // about the magic shows that this is checked first.
    badMagic[2] = 'U';
    auto badCrc = good;
    // Byte 12 is the point in the rel "0.5": offset 10 holds its length and 11 the zero. The
    // change leaves the lengths intact, so the packet could still be taken apart and the checksum
    // alone gives it away.
    badCrc[12] ^= 0x40;
    auto version3 = bodyOf (good);
    version3[4] = 3;
    auto version3BadCrc = seal (version3);
    // The same version with a wrong checksum has to give the same reason, so the version is judged
    // before the checksum.
    version3BadCrc[version3BadCrc.size() - 1] ^= 1;

    /** One note with these texts and bytes after the header. */
    const auto withEntry = [] (std::initializer_list<std::uint8_t> entry, std::uint32_t count = 1) {
        auto b = frame ("SRXP", count);
        b.insert (b.end(), entry);
        return seal (b);
    };
    // The limit applies to the sum over all expressions. With 1 and 3999999 the sum is 4000000,
    // which is allowed, so the reader goes on and runs out of bytes; with 1 and 4000000 it refuses
    // the count itself.
    const auto withPointCount = [] (std::uint32_t first, std::uint32_t second) {
        // One real point in the first expression, then a claimed count.
        auto b = frame ("SRXP", 1);
        b.insert (b.end(), { 0, 2 });
        putTexts (b, { "a", "" });
        put32 (b, first);
        putTexts (b, { "0", "1", "" });
        putTexts (b, { "b", "" });
        put32 (b, second);
        return seal (b);
    };

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::size_t expected;
        std::string error;
    };
    // Where a count is above the limit the expected count is the same number, so a mismatch cannot
    // be the reason. An empty expression name is refused although its bytes are complete: rel,
    // count, name, unit and four bytes of point count are all there. In the row with the cut point
    // count one of those four bytes is missing.
    const std::vector<Case> cases {
        { "13 bytes", Bytes (good.begin(), good.begin() + 13), 1, "packet is too short" },
        { "magic", badMagic, 1, "not an expressions packet" },
        { "notes packet", seal ({ 'S', 'R', 'N', 'P', 1, 0, 0, 0, 0, 0 }), 0, "not an expressions packet" },
        { "version 3", seal (version3), 1, "unsupported expressions packet version" },
        { "version 3, bad checksum", version3BadCrc, 1, "unsupported expressions packet version" },
        { "version 0", seal (frame ("SRXP", 0, 0)), 0, "unsupported expressions packet version" },
        { "checksum", badCrc, 1, "checksum does not match" },
        { "count above the limit", seal (frame ("SRXP", 4000001)), 4000001, "more than 4000000 notes" },
        { "count against the notes", good, 2, "note count does not match notes packet" },
        { "count against no notes", good, 0, "note count does not match notes packet" },
        { "no entry", withEntry ({}), 1, "packet ends inside note" },
        { "rel cut", withEntry ({ 3, 'a' }), 1, "packet ends inside note" },
        { "no count byte", withEntry ({ 0 }), 1, "packet ends inside note" },
        { "nine expressions", withEntry ({ 0, 9 }), 1, "more than 8 expressions on a note" },
        { "missing expression", withEntry ({ 0, 1 }), 1, "packet ends inside expression" },
        { "empty expression", withEntry ({ 0, 1, 0, 0, 0, 0, 0, 0 }), 1, "packet ends inside expression" },
        { "point count cut", withEntry ({ 0, 1, 1, 'a', 0, 0, 0, 0 }), 1, "packet ends inside expression" },
        { "points at the limit", withPointCount (1, 3999999), 1, "packet ends inside point" },
        { "points beyond the limit", withPointCount (1, 4000000), 1, "more than 4000000 points" },
        { "empty point time", withEntry ({ 0, 1, 1, 'a', 0, 1, 0, 0, 0, 0, 1, '1', 0 }), 1,
          "packet ends inside point" },
        { "empty point value", withEntry ({ 0, 1, 1, 'a', 0, 1, 0, 0, 0, 1, '0', 0, 0 }), 1,
          "packet ends inside point" },
        { "no interpolation", withEntry ({ 0, 1, 1, 'a', 0, 1, 0, 0, 0, 1, '0', 1, '1' }), 1,
          "packet ends inside point" },
        { "second note missing", withEntry ({ 0, 0 }, 2), 2, "packet ends inside note" },
        { "byte left over", withEntry ({ 0, 0, 0 }), 1, "bytes after last note" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeExpressionsError (c.bytes, c.expected), c.error) << c.what;

    std::vector<NoteExpressionsEntry> out (1);
    // A null pointer with a size of 100 must be turned down before anything is read through it.
    EXPECT_EQ (decodeExpressionsPacket (nullptr, 100, 0, out), "packet is too short");
    EXPECT_TRUE (out.empty());
}

TEST (ExpressionsPacket, everyCutIsRefused)
{
    Bytes packet;
    const std::vector<ProjectNote> notes {
        noteWith ("0.5", { expression ("pressure", "u", { point ("0", "1", "hold") }) }),
        noteWith ({}, { expression ("timbre", {}, { point ("1", "0.5"), point ("2", "1") }) }),
    };
    ASSERT_EQ (encodeExpressionsPacket (notes, packet), "");
    const auto body = bodyOf (packet);

    // 14 bytes are the header and the checksum, the least a packet can have. From there on the
    // last four bytes of the cut are taken as the checksum, and they do not fit what precedes
    // them.
    for (std::size_t length = 0; length < packet.size(); ++length)
    {
        const Bytes cut (packet.begin(), packet.begin() + (std::ptrdiff_t) length);
        EXPECT_EQ (decodeExpressionsError (cut, 2), length < 14 ? "packet is too short" : "checksum does not match")
            << length;
    }

    // Sealing the shortened body again makes the checksum fit, so the refusal has to come from
    // reading the entries. The loop starts at a bare header of 10 bytes and stops short of the
    // full body, which would be valid.
    for (std::size_t length = 10; length < body.size(); ++length)
        EXPECT_NE (decodeExpressionsError (seal (Bytes (body.begin(), body.begin() + (std::ptrdiff_t) length)), 2), "")
            << length;
}

//==============================================================================
TEST (CurvePacket, bytesFollowTheLayout)
{
    Bytes out;
    ASSERT_EQ (encodeCurvePacket ({ point ("0", "0.5", "hold"), point ("1.5", "1") }, out), "");
    const Bytes expected {
        'S', 'R', 'C', 'P', 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, // magic, version, two points
        1, '0', 3, '0', '.', '5', 4, 'h', 'o', 'l', 'd',       //
        3, '1', '.', '5', 1, '1', 0,                           // no interpolation
        0xBE, 0xC4, 0xBB, 0x27,                                // CRC-32
    };
    EXPECT_EQ (out, expected);

    // A curve without points still makes a packet, 14 bytes long, unlike the expressions packet,
    // whose writer leaves the output empty when there is nothing to store.
    ASSERT_EQ (encodeCurvePacket ({}, out), "");
    EXPECT_EQ (out, (Bytes { 'S', 'R', 'C', 'P', 1, 0, 0, 0, 0, 0, 0xD1, 0xC3, 0x96, 0xA2 }));
    // Success with zero points has to remove the point that is already in the output.
    std::vector<TextPoint> back { point ("1", "1") };
    EXPECT_EQ (decodeCurvePacket (out.data(), out.size(), back), "");
    EXPECT_TRUE (back.empty());
}

TEST (CurvePacket, seededRandomPointsReadBackAsWritten)
{
    std::mt19937 random (4242);
    for (int round = 0; round < 300; ++round)
    {
        // Between 0 and 40 points, so a round can also be the empty curve, which must decode
        // without an error.
        const auto points = randomTextPoints (random, 40);
        Bytes packet;
        ASSERT_EQ (encodeCurvePacket (points, packet), "") << round;
        std::vector<TextPoint> back;
        ASSERT_EQ (decodeCurvePacket (packet.data(), packet.size(), back), "") << round;
        EXPECT_EQ (describe (back), describe (points)) << round;
    }
}

TEST (CurvePacket, writerAndReaderRefusals)
{
    Bytes out { 1 };
    // The first point is valid and may already be written when the second is refused; the output
    // still has to end up empty.
    EXPECT_EQ (encodeCurvePacket ({ point ("0", "1"), point ("1", "") }, out), "empty point time or value");
    EXPECT_TRUE (out.empty());
    EXPECT_EQ (encodeCurvePacket ({ point ("", "1") }, out), "empty point time or value");
    EXPECT_EQ (encodeCurvePacket ({ point ("0", "1", std::string (256, 'i')) }, out), "text is longer than 255 bytes");
    EXPECT_TRUE (out.empty());

    const auto good = curveOf ({ { "0", "1" } });
    ASSERT_EQ (decodeCurveError (good), "");
    auto badCrc = good;
    // Offset 10 is the length of the time and 11 its one digit. The new digit is as readable as
    // the old, which leaves the checksum to notice the change.
    badCrc[11] = '9';
    auto version2 = bodyOf (good);
    version2[4] = 2;
    auto leftOver = bodyOf (good);
    leftOver.push_back (0);
    auto valueless = frame ("SRCP", 1);
    putTexts (valueless, { "0", "", "" });

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // A count of 4000000 is still allowed, so with no points behind it the reader fails at the
    // first one; 4000001 is refused by the count alone.
    const std::vector<Case> cases {
        { "no bytes", {}, "packet is too short" },
        { "13 bytes", Bytes (good.begin(), good.begin() + 13), "packet is too short" },
        { "magic", seal ({ 'S', 'R', 'C', 'Q', 1, 0, 0, 0, 0, 0 }), "not a curve packet" },
        { "version 2", seal (version2), "unsupported curve packet version" },
        { "checksum", badCrc, "checksum does not match" },
        { "count above the limit", seal (frame ("SRCP", 4000001)), "more than 4000000 points" },
        { "count at the limit", seal (frame ("SRCP", 4000000)), "packet ends inside point" },
        { "count beyond the points", seal ([&] {
              auto b = bodyOf (good);
              // Byte 6 is the low byte of the count, behind four bytes of magic and two of
              // version. The packet now claims two points and holds one.
              b[6] = 2;
              return b;
          }()),
          "packet ends inside point" },
        { "empty value", seal (valueless), "packet ends inside point" },
        { "byte left over", seal (leftOver), "bytes after last point" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeCurveError (c.bytes), c.error) << c.what;

    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_NE (decodeCurveError (Bytes (good.begin(), good.begin() + (std::ptrdiff_t) length)), "") << length;
}

//==============================================================================
namespace
{
// The numbers default to zero, as tempo changes leave them unused here; signatures pass a
// numerator and a denominator.
TempoChangeRow tempoChange (std::string time, OptionalText kind, OptionalText tempo, OptionalText form,
                            std::int32_t numerator = 0, std::int32_t denominator = 0, std::string origin = "ableton")
{
    TempoChangeRow change;
    change.time = std::move (time);
    change.kind = std::move (kind);
    change.tempo = std::move (tempo);
    change.form = std::move (form);
    change.numerator = numerator;
    change.denominator = denominator;
    change.origin = std::move (origin);
    return change;
}

std::string describe (const std::vector<TempoChangeRow>& changes)
{
    std::string text;
    // Tempo and form go through opt, which shows empty and absent alike. Nothing is lost for the
    // courses compared here, since the writer refuses an empty tempo or form.
    for (const auto& c : changes)
        text += opt (c.time) + "|" + opt (c.kind) + "|" + opt (c.tempo) + "|" + opt (c.form) + "|"
                + std::to_string (c.numerator) + "/" + std::to_string (c.denominator) + "|" + c.origin + "\n";
    return text;
}
} // namespace

TEST (TempoPacket, changesReadBackAsWrittenAndDamageIsNamed)
{
    // Covers the ends of what is accepted: a signature without tempo and form and one with both, a
    // negative time, the largest numerator and a time of 255 bytes. The last row shows that the
    // numbers of a tempo change are carried as they are, even -3 and -9.
    const std::vector<TempoChangeRow> changes {
        tempoChange ("0", "tempo", "120", "jump", 0, 0, "reaper"),
        tempoChange ("0", "signature", std::nullopt, std::nullopt, 7, 8, "reaper"),
        tempoChange ("0.070066131784881788", "tempo", "96.25", "ramp"),
        tempoChange ("-4", "signature", "1", "ramp", 2147483647, 1),
        tempoChange (std::string (255, '1'), "tempo", "60", "ramp", -3, -9),
    };
    Bytes packet;
    ASSERT_EQ (encodeTempoPacket (changes, packet), "");
    EXPECT_EQ (Bytes (packet.begin(), packet.begin() + 10), (Bytes { 'S', 'R', 'T', 'C', 1, 0, 5, 0, 0, 0 }));
    // Kind, form and origin equal to the change before take one byte each.
    Bytes single, twice;
    ASSERT_EQ (encodeTempoPacket ({ changes[0] }, single), "");
    ASSERT_EQ (encodeTempoPacket ({ changes[0], changes[0] }, twice), "");
    EXPECT_EQ (twice.size() - single.size(), 2u + 4u + 3u + 8u); // time "0", tempo "120", three marks, two numbers
    std::vector<TempoChangeRow> back { tempoChange ("9", "tempo", "1", "jump") };
    ASSERT_EQ (decodeTempoPacket (packet.data(), packet.size(), changes.size(), back), "");
    EXPECT_EQ (describe (back), describe (changes));

    // Damage, and a count other than the library's, are refused with the output left empty.
    auto cut = bodyOf (packet);
    // The missing byte belongs to the last change's second number. The body is sealed again in the
    // cases, so the checksum fits and the reader finds the gap itself.
    cut.pop_back();
    auto badCrc = packet;
    badCrc[12] ^= 1;
    auto leftOver = bodyOf (packet);
    leftOver.push_back (0);
    auto timeless = frame ("SRTC", 1);
    // The order inside a change is time, tempo, kind, form, origin and then the two numbers, which
    // differs from the argument order of tempoChange.
    putTexts (timeless, { "", "120", "tempo", "jump", "ableton" });
    put32 (timeless, 0);
    put32 (timeless, 0);
    auto repeatFirst = frame ("SRTC", 1);
    putTexts (repeatFirst, { "0", "120" });
    // The mark stands where the kind belongs, and a first change has nothing before it to repeat.
    repeatFirst.push_back (0xFF);
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::size_t expected;
        std::string error;
    };
    // Version 2 is refused here although the other packets use it for their repeat mark; the tempo
    // packet has the mark in version 1 already.
    const std::vector<Case> cases {
        { "no bytes", {}, 0, "packet is too short" },
        { "curve magic", seal (frame ("SRCP", 0)), 0, "not a tempo packet" },
        { "version 2", seal (frame ("SRTC", 0, 2)), 0, "unsupported tempo packet version" },
        { "checksum", badCrc, 5, "checksum does not match" },
        { "count other than expected", packet, 6, "tempo change count does not match" },
        { "count above the limit", seal (frame ("SRTC", 4000001)), 4000001, "more than 4000000 tempo changes" },
        { "cut inside a change", seal (cut), 5, "packet ends inside tempo change" },
        { "empty time", seal (timeless), 1, "empty tempo change text" },
        { "a first change repeating", seal (repeatFirst), 1, "packet ends inside tempo change" },
        { "byte left over", seal (leftOver), 5, "bytes after last tempo change" },
    };
    for (const auto& c : cases)
    {
        std::vector<TempoChangeRow> out { tempoChange ("1", "tempo", "1", "jump") };
        EXPECT_EQ (decodeTempoPacket (c.bytes.data(), c.bytes.size(), c.expected, out), c.error) << c.what;
        EXPECT_TRUE (out.empty()) << c.what;
    }
    for (std::size_t length = 0; length < packet.size(); ++length)
    {
        std::vector<TempoChangeRow> out;
        // The shortened length is passed with the complete buffer, so the missing bytes are still
        // in memory behind it. The reader has to go by the length it is given.
        EXPECT_NE (decodeTempoPacket (packet.data(), length, changes.size(), out), "") << length;
    }
}

TEST (TempoPacket, aLongCourseIsWrittenAsOneAndItsFirstRefusalInOrderIsNamed)
{
    // Long enough to be written in shares: kinds, forms and origins change at every kind of
    // place, so that the change before a share's first is now equal, now not.
    std::vector<TempoChangeRow> changes;
    for (int i = 0; i < 70001; ++i)
    {
        // Times rise in quarter steps: 4 gives "1", 5 gives "1.25" and 6 gives "1.50".
        const auto time = std::to_string (i / 4) + (i % 4 == 0 ? "" : "." + std::to_string (25 * (i % 4)));
        // The origin switches every 4500 changes, giving long runs of repeats with single breaks
        // between them, while kind and form change every few rows.
        const auto origin = i % 9000 < 4500 ? "ableton" : "reaper";
        if (i % 13 == 5)
            changes.push_back (tempoChange (time, "signature", std::nullopt, i % 2 == 0 ? OptionalText ("jump") : std::nullopt,
                                            3 + i % 5, 4, origin));
        else
            changes.push_back (tempoChange (time, "tempo", std::to_string (60 + i % 97), i % 3 == 0 ? "ramp" : "jump",
                                            0, 0, origin));
    }
    Bytes packet;
    ASSERT_EQ (encodeTempoPacket (changes, packet), "");
    // Byte for byte what the changes written one after the other make: each alone, less
    // the marks of a kind, form and origin equal to the change before.
    std::size_t size = 14;
    // The 14 bytes of header and checksum are counted once for the whole course and therefore
    // taken off each change that is packed alone.
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        Bytes alone;
        ASSERT_EQ (encodeTempoPacket ({ changes[i] }, alone), "");
        size += alone.size() - 14;
        if (i > 0)
        {
            const auto& a = changes[i];
            const auto& b = changes[i - 1];
            // A mark replaces the length byte and the text, so it saves the text's own size:
            // "tempo" shrinks from 6 bytes to 1, which is 5 less.
            size -= *a.kind == *b.kind ? a.kind->size() : 0;
            // Two absent forms save nothing, because an absent form is a single zero byte and a
            // mark would take just as much.
            size -= a.form.has_value() && b.form.has_value() && *a.form == *b.form ? a.form->size() : 0;
            size -= a.origin == b.origin ? a.origin.size() : 0;
        }
    }
    EXPECT_EQ (packet.size(), size);
    std::vector<TempoChangeRow> back;
    ASSERT_EQ (decodeTempoPacket (packet.data(), packet.size(), changes.size(), back), "");
    // Compared as a plain truth value, since EXPECT_EQ would print both descriptions of 70001
    // lines on a failure.
    EXPECT_TRUE (describe (back) == describe (changes));

    struct Case
    {
        const char* what;
        // Index in the course and the faulty change that takes its place.
        std::vector<std::pair<std::size_t, TempoChangeRow>> faults;
        std::string error;
    };
    // Two different faults are placed far apart, and the error has to be that of the one with the
    // lower index, whichever is met first while writing. The last row puts a fault at index 70000,
    // the final change.
    const std::vector<Case> cases {
        { "refused late, then empty later", { { 40000, tempoChange ("1", "swing", "1", "jump") }, { 65000, tempoChange ("", "tempo", "1", "jump") } },
          "tempo change the table refuses" },
        { "empty early, then refused later", { { 3, tempoChange ("", "tempo", "1", "jump") }, { 69000, tempoChange ("1", "swing", "1", "jump") } },
          "empty tempo change text" },
        { "only the last", { { 70000, tempoChange ("1", "tempo", std::string (256, '1'), "jump") } }, "text is longer than 255 bytes" },
    };
    for (const auto& c : cases)
    {
        // Each case works on a fresh copy, so the faults of one do not carry over into the next.
        auto faulty = changes;
        for (const auto& [at, change] : c.faults)
            faulty[at] = change;
        Bytes out { 1 };
        EXPECT_EQ (encodeTempoPacket (faulty, out), c.error) << c.what;
        EXPECT_TRUE (out.empty()) << c.what;
    }
}

TEST (TempoPacket, writerRefusesWhatItCannotGiveBackAndWhatTheTableRefuses)
{
    // A refused course is stored as rows, where the table then takes or refuses it as it always did.
    struct Case
    {
        const char* what;
        TempoChangeRow change;
        std::string error;
    };
    // An origin of 255 bytes is refused because its length byte would equal the repeat mark, while
    // a time of that length is accepted, as times are not marked. A tempo change needs a tempo and
    // a form of "ramp" or "jump"; a signature may lack both, but its numerator may not be 0.
    const std::vector<Case> cases {
        { "no time", tempoChange ("", "tempo", "120", "jump"), "empty tempo change text" },
        { "no kind", tempoChange ("0", std::nullopt, "120", "jump"), "empty tempo change text" },
        { "no origin", tempoChange ("0", "tempo", "120", "jump", 0, 0, ""), "empty tempo change text" },
        { "empty tempo", tempoChange ("0", "tempo", "", "jump"), "empty tempo change text" },
        { "empty form", tempoChange ("0", "signature", std::nullopt, "", 4, 4), "empty tempo change text" },
        { "long text", tempoChange ("0", "tempo", std::string (256, '1'), "jump"), "text is longer than 255 bytes" },
        { "origin of 255 bytes", tempoChange ("0", "tempo", "120", "jump", 0, 0, std::string (255, 'o')),
          "text is longer than 255 bytes" },
        { "other kind", tempoChange ("0", "swing", "120", "jump"), "tempo change the table refuses" },
        { "tempo without form", tempoChange ("0", "tempo", "120", std::nullopt), "tempo change the table refuses" },
        { "tempo without tempo", tempoChange ("0", "tempo", std::nullopt, "jump"), "tempo change the table refuses" },
        { "other form", tempoChange ("0", "tempo", "120", "curve"), "tempo change the table refuses" },
        { "signature over 0", tempoChange ("0", "signature", std::nullopt, std::nullopt, 0, 4),
          "tempo change the table refuses" },
        { "signature form", tempoChange ("0", "signature", std::nullopt, "curve", 3, 4), "tempo change the table refuses" },
    };
    for (const auto& c : cases)
    {
        Bytes out { 1 };
        // The faulty change comes second, after a valid one, so the refusal also has to discard
        // what was written for the first.
        EXPECT_EQ (encodeTempoPacket ({ tempoChange ("0", "tempo", "120", "jump"), c.change }, out), c.error) << c.what;
        EXPECT_TRUE (out.empty()) << c.what;
    }
}

//==============================================================================
TEST (UsedExpressionsPacket, bytesFollowTheLayout)
{
    UsedExpressions used;
    used.notes.push_back (
        usedNote ({}, { { "pressure", "normalized", { tick (0, "0.5"), tick (480, "1", "linear") } } }));
    // The second point lies before the first in time. The expected bytes keep this order, so the
    // writer does not sort.
    used.curves.push_back (
        curve ("channelController", { tick (0, "0.25"), tick (-1, "1", "linear") }, "0", "74", {}, "normalized"));

    Bytes out;
    ASSERT_EQ (encodeUsedExpressionsPacket (used, out), "");
    // The nested length of 34 is made up of 10 bytes of header, 8 for the first point, 12 for the
    // second and 4 of checksum. The outer checksum covers the nested packet with its own checksum,
    // which is why two follow each other at the end.
    const Bytes expected {
        'S', 'R', 'U', 'E', 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, // magic, version, one note
        0, 1,                                                   // no rel, one expression
        8, 'p', 'r', 'e', 's', 's', 'u', 'r', 'e',              //
        10, 'n', 'o', 'r', 'm', 'a', 'l', 'i', 'z', 'e', 'd',   //
        0x02, 0x00, 0x00, 0x00,                                 // two points, times in decimal
        1, '0', 3, '0', '.', '5', 0,                            //
        3, '4', '8', '0', 1, '1', 6, 'l', 'i', 'n', 'e', 'a', 'r', //
        0x01, 0x00, 0x00, 0x00,                                 // one curve
        17, 'c', 'h', 'a', 'n', 'n', 'e', 'l', 'C', 'o', 'n', 't', 'r', 'o', 'l', 'l', 'e', 'r', //
        1, '0', 2, '7', '4', 0,                                 // channel, controller, no key
        10, 'n', 'o', 'r', 'm', 'a', 'l', 'i', 'z', 'e', 'd',   //
        34, 0x00, 0x00, 0x00,                                   // the nested curve packet
        'S', 'R', 'C', 'P', 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, //
        1, '0', 4, '0', '.', '2', '5', 0,                       //
        2, '-', '1', 1, '1', 6, 'l', 'i', 'n', 'e', 'a', 'r',   //
        0x96, 0x99, 0x6E, 0x0E,                                 // its own CRC-32
        0x52, 0x16, 0x89, 0xAA,                                 // CRC-32 of the whole packet
    };
    EXPECT_EQ (out, expected);

    // Without notes and curves there is still a packet of 18 bytes: header, a curve count of zero
    // and the checksum.
    ASSERT_EQ (encodeUsedExpressionsPacket ({}, out), "");
    EXPECT_EQ (out, (Bytes { 'S', 'R', 'U', 'E', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0xE6, 0x02, 0x0F }));

    // Notes without rel and expressions are two zero bytes each.
    ASSERT_EQ (encodeUsedExpressionsPacket ({ { usedNote ({}), usedNote (std::string()) }, {} }, out), "");
    // Of the eight zeros after the header four belong to the two notes and four to the curve
    // count. The empty rel of the second note is written like the absent one of the first.
    EXPECT_EQ (out, seal ({ 'S', 'R', 'U', 'E', 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST (UsedExpressionsPacket, seededRandomClipsRebuildTheirSoundingNotes)
{
    std::mt19937 random (8675309);

    for (int round = 0; round < 300; ++round)
    {
        std::vector<SoundingNote> notes (random() % 12);
        for (auto& note : notes)
        {
            // These fields travel in the sounding-notes packet, not in the one under test; they
            // are filled so that the merge at the end has something to restore.
            note.time = random() % 100000;
            note.duration = random() % 5000;
            note.key = (std::int32_t) (random() % 128);
            if (random() % 2)
                note.channel = (std::int32_t) (random() % 16);
            if (random() % 2)
                note.vel = randomText (random, 1);
            note.rel = randomOptional (random);
            note.expressions.resize (random() % 4 == 0 ? random() % 9 : 0);
            for (auto& e : note.expressions)
                e = { randomText (random, 1), randomOptional (random), randomTicks (random, 5) };
        }

        // The notes are copied whole, with times and velocities. The writer has to leave those
        // out, which the loop over the decoded notes confirms.
        UsedExpressions used { notes, {} };
        used.curves.resize (random() % 4);
        for (auto& c : used.curves)
        {
            // Each draw is a statement of its own, because the arguments of one call may be
            // evaluated in any order and the contents would then depend on the compiler.
            const auto name = randomText (random, 1);
            auto points = randomTicks (random, 8);
            const auto channel = randomOptional (random);
            const auto controller = randomOptional (random);
            const auto key = randomOptional (random);
            c = curve (name, std::move (points), channel, controller, key, randomOptional (random));
        }

        Bytes notesPacket;
        Bytes usedPacket;
        ASSERT_EQ (encodeSoundingNotes (notes, notesPacket), "") << round;
        ASSERT_EQ (encodeUsedExpressionsPacket (used, usedPacket), "") << round;

        // The loaders' order: both packets, then the merge.
        std::vector<SoundingNote> sounded;
        ASSERT_EQ (decodeSoundingNotes (notesPacket.data(), notesPacket.size(), sounded), "") << round;
        UsedExpressions back;
        // The number of notes just decoded is the expected count for the second packet, so the
        // notes packet has to be read first.
        ASSERT_EQ (decodeUsed (usedPacket, sounded.size(), back), "") << round;
        EXPECT_EQ (describe (back), describe (used)) << round;
        for (const auto& note : back.notes)
        {
            EXPECT_EQ (note.time, 0);
            EXPECT_FALSE (note.vel.has_value());
        }

        // Fills time, duration, key, channel and velocity into the notes that already hold rel and
        // expressions; afterwards they must match the originals in full.
        mergeSoundingNoteFields (back.notes, sounded);
        EXPECT_EQ (describe (back.notes), describe (notes)) << round;
    }
}

TEST (UsedExpressionsPacket, mergeCopiesTheNoteFieldsOfTheShorterLength)
{
    std::vector<SoundingNote> target { usedNote ("0.5"), usedNote ({}, { { "pressure", {}, {} } }), usedNote ("1") };
    // The source has no channel, so this value has to be gone after the merge, not kept as a
    // fallback.
    target[0].channel = 3;
    SoundingNote source;
    source.time = 960;
    source.key = 64;
    source.duration = 480;
    source.vel = "0.25";

    // Two source notes meet three targets. The first two are merged and keep their own rel and
    // expressions; the third has no counterpart and stays as it was.
    mergeSoundingNoteFields (target, { source, SoundingNote {} });
    EXPECT_EQ (target[0].time, 960);
    EXPECT_EQ (target[0].key, 64);
    EXPECT_EQ (target[0].duration, 480);
    EXPECT_FALSE (target[0].channel.has_value()); // presence is copied too
    EXPECT_EQ (target[0].vel, "0.25");
    EXPECT_EQ (target[0].rel, "0.5");
    EXPECT_EQ (target[1].expressions.size(), 1u);
    EXPECT_EQ (target[2].rel, "1");

    // The other way round, a surplus source note is ignored and the target does not grow.
    std::vector<SoundingNote> shortTarget { usedNote ("x") };
    mergeSoundingNoteFields (shortTarget, { source, source });
    ASSERT_EQ (shortTarget.size(), 1u);
    EXPECT_EQ (shortTarget[0].time, 960);
}

TEST (UsedExpressionsPacket, writerRefusesWhatItsReaderWouldRefuse)
{
    // A note-expression point without a value would be read back as a cut
    // packet; the writer refuses it like the curve writer does.
    Bytes out { 7 };
    // The time of such a point is a number and is written with at least one digit, so the value is
    // the required text that can turn out empty here.
    UsedExpressions valueless { { usedNote ({}, { { "pressure", {}, { tick (0, "1"), tick (10, "") } } }) }, {} };
    EXPECT_EQ (encodeUsedExpressionsPacket (valueless, out), "empty point time or value");
    EXPECT_TRUE (out.empty());
    // The same kind of point, built by hand past the writer, is refused by the reader.
    EXPECT_EQ (decodeUsedError (usedWithNotePoint ("10", ""), 1), "packet ends inside expression");

    const std::vector<SoundingExpression> eight (8, { "pressure", {}, { tick (0, "1") } });
    auto nine = eight;
    nine.push_back (eight.front());
    const std::string tooLong (256, 'x');

    struct Case
    {
        const char* what;
        UsedExpressions used;
        std::string error;
    };
    // Notes and curves have separate messages for an empty name. An empty value and a text that is
    // too long give the same message in both places.
    const std::vector<Case> cases {
        { "eight expressions", { { usedNote ({}, eight) }, {} }, "" },
        { "nine expressions", { { usedNote ({}), usedNote ({}, nine) }, {} }, "more than 8 expressions on a note" },
        { "nine after an empty curve", { { usedNote ({}, nine) }, { curve ("", {}) } },
          "more than 8 expressions on a note" },
        { "empty expression", { { usedNote ({}, { { "", {}, {} } }) }, {} }, "empty expression" },
        { "empty curve expression", { {}, { curve ("pitchBend", {}), curve ("", {}) } }, "empty curve expression" },
        { "curve point without value", { {}, { curve ("pitchBend", { tick (0, "") }) } }, "empty point time or value" },
        { "long rel", { { usedNote (tooLong) }, {} }, "text is longer than 255 bytes" },
        { "long unit", { { usedNote ({}, { { "pressure", tooLong, {} } }) }, {} }, "text is longer than 255 bytes" },
        { "long value", { { usedNote ({}, { { "pressure", {}, { tick (0, tooLong) } } }) }, {} },
          "text is longer than 255 bytes" },
        { "long curve key", { {}, { curve ("polyPressure", {}, "0", {}, tooLong) } }, "text is longer than 255 bytes" },
        { "long curve interpolation", { {}, { curve ("pitchBend", { tick (0, "1", tooLong) }) } },
          "text is longer than 255 bytes" },
    };

    for (const auto& c : cases)
    {
        // Refilled for each case, since the case before may have left the output empty and a
        // missing clear would then go unnoticed.
        out = { 7 };
        EXPECT_EQ (encodeUsedExpressionsPacket (c.used, out), c.error) << c.what;
        EXPECT_EQ (out.empty(), ! c.error.empty()) << c.what;
    }
}

TEST (UsedExpressionsPacket, writerLimitsOfNotesAndPoints)
{
    Bytes out;
    {
    // Points of note expressions and curves count together.
    UsedExpressions used;
    used.notes.push_back (usedNote ({}, { { "pressure", {}, {} } }));
    // Half of the limit goes to the note and half to the curve. Neither is near the limit by
    // itself, so the refusal after one more point shows that the two are added up.
    used.notes[0].expressions[0].points.resize (expressionPacketPointLimit / 2, tick (0, "1"));
    used.curves.push_back (curve ("pitchBend", {}));
    auto& curvePoints = used.curves[0].points;
    curvePoints.reserve (expressionPacketPointLimit / 2 + 1);
    curvePoints.resize (expressionPacketPointLimit / 2, tick (-5, "0.5"));

    ASSERT_EQ (encodeUsedExpressionsPacket (used, out), "");
    curvePoints.push_back (tick (0, "1"));
    EXPECT_EQ (encodeUsedExpressionsPacket (used, out), "more than 4000000 points");
    EXPECT_TRUE (out.empty());
    }

    // The points above were released at the end of their block, so this list does not have to
    // share memory with them. At 4000001 empty notes the count alone is one too many.
    UsedExpressions many;
    many.notes.resize (4000001);
    out = { 1 };
    EXPECT_EQ (encodeUsedExpressionsPacket (many, out), "too many notes or curves");
    EXPECT_TRUE (out.empty());
}

TEST (UsedExpressionsPacket, tickTimesAreReadLikeStrtoll)
{
    struct Case
    {
        std::string time;
        // Empty means that the text must be refused.
        std::optional<std::int64_t> ticks;
    };
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // no digit, so "12.9" gives 12. Unlike strtoll itself, which clamps to the range and returns 0
    // for text without digits, the reader refuses both: 9223372036854775807 is read,
    // 9223372036854775808 is not.
    const std::vector<Case> cases {
        { "480", 480 },
        { "007", 7 },
        { "-12", -12 },
        { "+7", 7 },
        { " \t-12abc", -12 },
        { "12.9", 12 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "9223372036854775808", {} },
        { "-9223372036854775809", {} },
        { "abc", {} },
        { "-", {} },
        { " ", {} },
        { "+-1", {} },
    };

    for (const auto& c : cases)
    {
        UsedExpressions out;
        const auto error = decodeUsed (usedWithNotePoint (c.time, "1"), 1, out);
        if (c.ticks)
        {
            ASSERT_EQ (error, "") << c.time;
            EXPECT_EQ (out.notes[0].expressions[0].points[0].time, *c.ticks) << c.time;
        }
        else
        {
            EXPECT_EQ (error, "packet ends inside expression") << c.time;
        }

        // The same text as the time of a curve point, to hold the nested curves to the same rules;
        // just the reported place differs.
        const auto inCurve = decodeUsed (usedWithCurveBytes (curveOf ({ { c.time.c_str(), "1" } })), 0, out);
        if (c.ticks)
        {
            ASSERT_EQ (inCurve, "") << c.time;
            EXPECT_EQ (out.curves[0].points[0].time, *c.ticks) << c.time;
        }
        else
        {
            EXPECT_EQ (inCurve, "packet ends inside curve") << c.time;
        }
    }
}

TEST (UsedExpressionsPacket, readerRefusesDamagedPacketsWithTheirReason)
{
    Bytes good;
    const UsedExpressions used { { usedNote ("0.5", { { "pressure", {}, { tick (0, "1") } } }) },
                                 { curve ("pitchBend", { tick (0, "0.5") }) } };
    ASSERT_EQ (encodeUsedExpressionsPacket (used, good), "");
    ASSERT_EQ (decodeUsedError (good, 1), "");

    auto badMagic = good;
    badMagic[0] = 's';
    auto badCrc = good;
    // Byte 13 is the 5 of the rel "0.5", whose length stands at offset 10. The lengths stay
    // intact, so the checksum has to catch the change.
    badCrc[13] ^= 0x10;
    auto version3 = bodyOf (good);
    version3[4] = 3;
    auto version3BadCrc = seal (version3);
    version3BadCrc.back() ^= 1;

    // The bytes given follow the header directly and include the curve count where there is one;
    // the first argument is the note count in the header.
    const auto withBody = [] (std::uint32_t notes, std::initializer_list<std::uint8_t> rest) {
        auto b = frame ("SRUE", notes);
        b.insert (b.end(), rest);
        return seal (b);
    };
    // The nested length is passed apart from the nested bytes, so that a case can claim more than
    // it holds.
    const auto withCurve = [] (std::initializer_list<const char*> texts, std::uint32_t length, const Bytes& nested) {
        auto b = frame ("SRUE", 0);
        put32 (b, 1);
        putTexts (b, texts);
        put32 (b, length);
        b.insert (b.end(), nested.begin(), nested.end());
        return seal (b);
    };
    const auto nested = curveOf ({ { "0", "1" } });
    auto damagedNested = nested;
    damagedNested[12] ^= 1; // its own checksum no longer fits; the outer one is made to fit
    auto nestedLeftOver = usedWithCurveBytes (nested);
    // Strips the outer checksum so that a byte can be added behind the last curve; the case list
    // seals the result again.
    nestedLeftOver = bodyOf (nestedLeftOver);
    nestedLeftOver.push_back (0);

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::size_t expected;
        std::string error;
    };
    // The bytes 01 09 3D 00 are 4000001, one above the limit. Too many points inside a note are
    // reported here as a packet ending inside the expression, unlike in the expressions packet,
    // which names the limit. Whatever is wrong with a nested curve packet, be it damaged, empty or
    // of another kind, comes out as a packet ending inside the curve.
    const std::vector<Case> cases {
        { "no bytes", {}, 0, "packet is too short" },
        { "13 bytes", Bytes (good.begin(), good.begin() + 13), 1, "packet is too short" },
        { "magic", badMagic, 1, "not a used expressions packet" },
        { "expressions packet", seal ({ 'S', 'R', 'X', 'P', 1, 0, 0, 0, 0, 0 }), 0, "not a used expressions packet" },
        { "version 3", seal (version3), 1, "unsupported used expressions packet version" },
        { "version 3, bad checksum", version3BadCrc, 1, "unsupported used expressions packet version" },
        { "checksum", badCrc, 1, "checksum does not match" },
        { "count against the used notes", good, 2, "note count does not match used notes" },
        { "count against no used notes", good, 0, "note count does not match used notes" },
        { "no note entry", withBody (1, {}), 1, "packet ends inside note" },
        { "rel cut", withBody (1, { 2, '1' }), 1, "packet ends inside note" },
        { "no count byte", withBody (1, { 0 }), 1, "packet ends inside note" },
        { "nine expressions", withBody (1, { 0, 9 }), 1, "more than 8 expressions on a note" },
        { "missing expression", withBody (1, { 0, 1 }), 1, "packet ends inside expression" },
        { "empty expression", withBody (1, { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 1,
          "packet ends inside expression" },
        { "point count cut", withBody (1, { 0, 1, 1, 'a', 0, 0, 0 }), 1, "packet ends inside expression" },
        { "points above the limit", withBody (1, { 0, 1, 1, 'a', 0, 0x01, 0x09, 0x3D, 0x00, 0, 0, 0, 0 }), 1,
          "packet ends inside expression" },
        { "point without time", usedWithNotePoint ("", "1"), 1, "packet ends inside expression" },
        { "point without value", usedWithNotePoint ("0", ""), 1, "packet ends inside expression" },
        { "no curve count", seal (frame ("SRUE", 0)), 0, "packet ends before curves" },
        { "curve count cut", withBody (0, { 0, 0, 0 }), 0, "packet ends before curves" },
        { "too many curves", withBody (0, { 0x01, 0x09, 0x3D, 0x00 }), 0, "too many curves" },
        { "curves at the limit, none held", withBody (0, { 0x00, 0x09, 0x3D, 0x00 }), 0, "packet ends inside curve" },
        { "empty curve expression", withCurve ({ "", "", "", "", "" }, (std::uint32_t) nested.size(), nested), 0,
          "packet ends inside curve" },
        { "curve texts cut", withBody (0, { 1, 0, 0, 0, 1, 'p', 0, 0 }), 0, "packet ends inside curve" },
        { "nested length beyond the packet",
          withCurve ({ "p", "", "", "", "" }, (std::uint32_t) nested.size() + 1, nested), 0,
          "packet ends inside curve" },
        { "nested packet damaged", usedWithCurveBytes (damagedNested), 0, "packet ends inside curve" },
        { "nested packet empty", usedWithCurveBytes ({}), 0, "packet ends inside curve" },
        { "nested notes packet", usedWithCurveBytes (seal ({ 'S', 'R', 'N', 'P', 1, 0, 0, 0, 0, 0 })), 0,
          "packet ends inside curve" },
        { "byte after the curves", seal (nestedLeftOver), 0, "bytes after last curve" },
        { "byte after no curves", withBody (0, { 0, 0, 0, 0, 0 }), 0, "bytes after last curve" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeUsedError (c.bytes, c.expected), c.error) << c.what;

    // The note placed here has to be gone after the refusal of a null pointer with a size of 64.
    UsedExpressions out { { usedNote ("x") }, {} };
    EXPECT_EQ (decodeUsedExpressionsPacket (nullptr, 64, 0, out), "packet is too short");
    EXPECT_TRUE (out.notes.empty());
}

TEST (UsedExpressionsPacket, everyCutIsRefused)
{
    Bytes packet;
    // The content uses a negative time, a note without anything and a nested curve, so the cuts
    // fall into each kind of field, the nested packet and its checksum included.
    const UsedExpressions used {
        { usedNote ("0.5", { { "pressure", "u", { tick (-3, "1", "hold") } } }), usedNote ({}) },
        { curve ("channelPressure", { tick (0, "0.5"), tick (960, "1") }, "2") },
    };
    ASSERT_EQ (encodeUsedExpressionsPacket (used, packet), "");
    const auto body = bodyOf (packet);

    for (std::size_t length = 0; length < packet.size(); ++length)
    {
        const Bytes cut (packet.begin(), packet.begin() + (std::ptrdiff_t) length);
        EXPECT_EQ (decodeUsedError (cut, 2), length < 14 ? "packet is too short" : "checksum does not match") << length;
    }

    // With the checksum made to fit, a cut has to be noticed by the lengths and counts, both in
    // the outer packet and in the nested one.
    for (std::size_t length = 10; length < body.size(); ++length)
        EXPECT_NE (decodeUsedError (seal (Bytes (body.begin(), body.begin() + (std::ptrdiff_t) length)), 2), "")
            << length;
}

//==============================================================================
#if ! SARNIK_ADDRESS_SANITIZER
namespace
{
// Returns 0 when each claim gives the expected error, 1 when one differs, 2 when the cap could not
// be set and 3 when an allocation was refused. The caller sees nothing but this number, as it runs
// in a child process.
int decodeClaimsUnderCap()
{
    // Room for the arena the allocator makes when the probe's block is refused (64 MiB of
    // address space): without it what the decoding then allocates may be refused too.
    if (! sarnik::test::capAddressSpace (128u << 20, [] { std::vector<NoteExpressionsEntry> claimed; claimed.reserve (4000000); }))
        return 2;

    try
    {
        // Exactly the limit, so the readers accept the count and have to find out from the missing
        // bytes that it is false. One more would be refused before the part that is tested here.
        const std::uint32_t claim = 4000000;
        int failures = 0;
        // Counts mismatches instead of using the test macros, whose failures in the child process
        // would not reach the parent's result.
        const auto expect = [&failures] (const std::string& error, const char* wanted) {
            if (error != wanted)
                ++failures;
        };

        std::vector<NoteExpressionsEntry> entries;
        expect (decodeExpressionsPacket (seal (frame ("SRXP", claim)).data(), 14, claim, entries),
                "packet ends inside note");

        auto points = frame ("SRXP", 1);
        // An empty rel, one expression named "a" and an empty unit, so that the claim which
        // follows is the point count.
        points.insert (points.end(), { 0, 1, 1, 'a', 0 });
        put32 (points, claim);
        points = seal (points);
        expect (decodeExpressionsPacket (points.data(), points.size(), 1, entries), "packet ends inside point");

        std::vector<TextPoint> curvePoints;
        expect (decodeCurvePacket (seal (frame ("SRCP", claim)).data(), 14, curvePoints), "packet ends inside point");

        UsedExpressions used;
        auto notes = seal (frame ("SRUE", claim));
        expect (decodeUsedExpressionsPacket (notes.data(), notes.size(), claim, used), "packet ends inside note");

        auto curves = frame ("SRUE", 0);
        put32 (curves, claim);
        curves = seal (curves);
        expect (decodeUsedExpressionsPacket (curves.data(), curves.size(), 0, used), "packet ends inside curve");

        auto tickPoints = frame ("SRUE", 1);
        tickPoints.insert (tickPoints.end(), { 0, 1, 1, 'a', 0 });
        put32 (tickPoints, claim);
        tickPoints = seal (tickPoints);
        expect (decodeUsedExpressionsPacket (tickPoints.data(), tickPoints.size(), 1, used),
                "packet ends inside expression");

        // The claim sits in the nested packet, whose length and both checksums are right, so the
        // curve reader inside is reached with it.
        auto nestedClaim = usedWithCurveBytes (seal (frame ("SRCP", claim)));
        expect (decodeUsedExpressionsPacket (nestedClaim.data(), nestedClaim.size(), 0, used),
                "packet ends inside curve");

        return failures == 0 ? 0 : 1;
    }
    catch (const std::bad_alloc&)
    {
        // A reader that reserved memory for a claimed count would end here, as these claims are
        // made for packets of a few dozen bytes at most.
        return 3;
    }
}
} // namespace

TEST (ExpressionPacketsDeathTest, countsAreNeverReservedBeyondTheBytes)
{
    // In this style the child starts the test program afresh instead of going on from a fork,
    // which would be unreliable if other threads were running.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The cap applies to the child process and ends with it, so the other tests keep their memory.
    // _Exit leaves at once with the returned code and runs no destructors or exit handlers under
    // the cap.
    EXPECT_EXIT (std::_Exit (decodeClaimsUnderCap()), ::testing::ExitedWithCode (0), "");
}
#endif
