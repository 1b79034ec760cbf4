/*
 * Checks the notes packet codec in both its forms, notes as texts and sounding notes as numbers.
 * Refusal tests mostly build their bytes here with header, putText and seal rather than with the
 * encoder, so a mistake shared by writer and reader cannot hide. Round trips turn both lists into
 * one line of text and compare those; refusals compare the exact message and look for an emptied
 * output. Random tests run from fixed seeds, so a failing round comes back on the next run. The
 * memory test runs in a child process, since its address space cap must not reach the other tests.
 */
#include "Core/Packets/NotesPacket.h"
#include "Support/AddressSpaceCap.h"
#include "Support/Sanitizers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace sarnik;

namespace
{
using Bytes = std::vector<std::uint8_t>;

/** The CRC-32 as its definition states it, bit by bit: the reference the
    packets' checksum is measured against. */
std::uint32_t bitwiseCrc32 (const Bytes& bytes, std::size_t length)
{
    // Starting from all ones and inverting at the end makes zero bytes give 0, which the checksum
    // test also expects of packetCrc32.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        // Low bit first: 0u - (crc & 1u) is all ones when the bit about to be shifted out is set
        // and 0 otherwise, so the polynomial is applied only then.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lowest byte first, whatever the byte order of the machine: 4000001 is 0x003D0901 and goes in as
// 01 09 3D 00.
void put32 (Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back ((std::uint8_t) (value >> shift));
}

// One length byte, then the raw bytes with no terminator. The length must fit that byte: a text of
// 256 bytes would be announced as 0.
void putText (Bytes& out, const std::string& text)
{
    out.push_back ((std::uint8_t) text.size());
    out.insert (out.end(), text.begin(), text.end());
}

/** A header with the given count, ready for records. */
Bytes header (std::uint32_t count, std::uint16_t version = 1)
{
    // The header is 10 bytes: magic at 0, version at 4, count at 6. The tests patch bytes by these
    // offsets.
    Bytes out { 'S', 'R', 'N', 'P', (std::uint8_t) version, (std::uint8_t) (version >> 8) };
    put32 (out, count);
    return out;
}

/** Appends the right checksum. */
Bytes seal (Bytes body)
{
    // The checksum is worked out before put32 appends to the body, so it covers everything but
    // itself.
    put32 (body, bitwiseCrc32 (body, body.size()));
    return body;
}

/** The body of a packet without its checksum. */
Bytes bodyOf (const Bytes& packet)
{
    // Needs at least four bytes. Tests change the body and seal it again, so that the reader gets
    // past the checksum to the check they are after.
    return Bytes (packet.begin(), packet.end() - 4);
}

// Leaves rel and expressions at their defaults, as the packet has no place for them; describe
// marks a note that has either.
ProjectNote note (std::string time, std::string duration, std::string key, OptionalText vel = {},
                  OptionalText channel = {})
{
    ProjectNote result;
    result.time = std::move (time);
    result.duration = std::move (duration);
    result.key = std::move (key);
    result.vel = std::move (vel);
    result.channel = std::move (channel);
    return result;
}

/** The fields the notes packet keeps, with an empty optional text as absent. */
std::string describe (const std::vector<ProjectNote>& notes)
{
    // The second note of the layout test reads "[0|0.25|61|-|c9]". The letters v and c keep a
    // stored text "-" apart from an absent one.
    std::string out;
    for (const auto& n : notes)
    {
        out += "[" + n.time + "|" + n.duration + "|" + n.key + "|";
        out += (n.vel && ! n.vel->empty()) ? "v" + *n.vel : "-";
        out += "|";
        out += (n.channel && ! n.channel->empty()) ? "c" + *n.channel : "-";
        out += n.rel || ! n.expressions.empty() ? "|extra]" : "]";
    }
    return out;
}

// Gives the text reader's message and checks on the way that a refusal left no notes. The check is
// an EXPECT because gtest's ASSERT macros need a function returning void.
std::string decodeError (const Bytes& bytes)
{
    // Pre-filled, so a failure that leaves old notes behind shows.
    std::vector<ProjectNote> out { note ("1", "1", "1") };
    auto error = decodeNotesPacket (bytes.data(), bytes.size(), out);
    EXPECT_TRUE (error.empty() || out.empty()) << error;
    return error;
}

std::string randomText (std::mt19937& random, std::size_t minLength)
{
    // One roll in ten gives the longest text a length byte can announce and one the shortest
    // allowed. The others add 0 to 11 bytes to minLength, so from 1 they give 1 to 12.
    const auto roll = random() % 10;
    const std::size_t length = roll == 0 ? 255 : roll == 1 ? minLength : minLength + random() % 12;
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back ((char) (random() & 0xFF)); // any byte, zero included
    return text;
}

OptionalText randomOptional (std::mt19937& random)
{
    // The last case asks for at least one byte, so an empty text comes only from the case before
    // it.
    switch (random() % 3)
    {
        case 0: return std::nullopt;
        case 1: return std::string(); // present but empty: stored as absent
        default: return randomText (random, 1);
    }
}
} // namespace

TEST (NotesPacket, checksumIsTheCrc32OfZlibAndIeee)
{
    // The nine digits are the customary check input for CRC-32, and 0xCBF43926 is its known
    // result. This ties the reference to the standard as well, since the loop below compares the
    // two.
    const std::string check ("123456789");
    EXPECT_EQ (packetCrc32 (check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ (packetCrc32 (nullptr, 0), 0u);

    std::mt19937 random (7);
    // The lengths run from a single byte to more than 16 bits can count, with 63 and 64 on either
    // side of a power of two.
    for (std::size_t length : { 1u, 3u, 4u, 63u, 64u, 1000u, 70001u })
    {
        Bytes bytes (length);
        for (auto& b : bytes)
            b = (std::uint8_t) random();
        EXPECT_EQ (packetCrc32 (bytes.data(), bytes.size()), bitwiseCrc32 (bytes, bytes.size())) << length;
    }
}

TEST (NotesPacket, bytesFollowTheLayout)
{
    {
        // The stale byte must vanish: the encoder replaces the content of its output and does not
        // append to it.
        Bytes out { 0xAA };
        ASSERT_EQ (encodeNotesPacket ({}, out), "");
        const Bytes expected { 'S', 'R', 'N', 'P', 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD6, 0x93, 0x39 };
        EXPECT_EQ (out, expected);
        // The stored bytes 00 D6 93 39 are this value, lowest byte first. Only the first 10 bytes
        // are summed, since the checksum does not cover itself.
        EXPECT_EQ (bitwiseCrc32 (out, 10), 0x3993D600u);

        // Starts with a note, so an empty result proves that a successful read replaces the old
        // content too.
        std::vector<ProjectNote> back { note ("1", "1", "1") };
        EXPECT_EQ (decodeNotesPacket (out.data(), out.size(), back), "");
        EXPECT_TRUE (back.empty());
    }

    // The texts go in exactly as written; an absent vel or channel is length 0.
    Bytes out;
    // One note has only a vel and the other only a channel, which fixes the order in the record:
    // time, duration, key, vel, channel.
    ASSERT_EQ (encodeNotesPacket ({ note ("4.5", "1", "60", "0.787402"), note ("0", "0.25", "61", {}, "9") }, out), "");
    const Bytes expected {
        'S', 'R', 'N', 'P', 0x01, 0x00, // magic, version 1
        0x02, 0x00, 0x00, 0x00,         // two notes
        3, '4', '.', '5', 1, '1', 2, '6', '0', 8, '0', '.', '7', '8', '7', '4', '0', '2', 0,
        1, '0', 4, '0', '.', '2', '5', 2, '6', '1', 0, 1, '9',
        0xBF, 0x07, 0x3D, 0x18 // CRC-32 of everything before
    };
    EXPECT_EQ (out, expected);
    EXPECT_EQ (notesPacketCount (out.data(), out.size()), 2u);
}

TEST (NotesPacket, seededRandomListsReadBackAsWritten)
{
    std::mt19937 random (20240611);

    for (int round = 0; round < 400; ++round)
    {
        // Lists of 0 to 39 notes, so the empty list takes part as well.
        std::vector<ProjectNote> notes (random() % 40);
        for (auto& n : notes)
        {
            n = note (randomText (random, 1), randomText (random, 1), randomText (random, 1), randomOptional (random),
                      randomOptional (random));
        }

        Bytes packet;
        // A refused packet leaves nothing to read back, so the test stops here and names the
        // round.
        ASSERT_EQ (encodeNotesPacket (notes, packet), "") << "round " << round;
        ASSERT_EQ (notesPacketCount (packet.data(), packet.size()), notes.size());

        std::vector<ProjectNote> back;
        ASSERT_EQ (decodeNotesPacket (packet.data(), packet.size(), back), "") << "round " << round;
        EXPECT_EQ (describe (back), describe (notes)) << "round " << round;
        for (const auto& n : back)
        {
            // describe prints an empty optional text like an absent one, so it would miss a reader
            // that returns empty texts. These two checks catch that.
            EXPECT_FALSE (n.vel && n.vel->empty());
            EXPECT_FALSE (n.channel && n.channel->empty());
        }
    }
}

TEST (NotesPacket, writerRefusesWhatItCannotStore)
{
    // 255 is the largest value of the length byte, so these two texts lie on either side of the
    // limit.
    const std::string longest (255, 'x');
    const std::string tooLong (256, 'x');

    struct Case
    {
        std::vector<ProjectNote> notes;
        std::string error;
    };
    // Each refusal names the first failing note, counted from 0, and its first failing field. The
    // opening case has all five fields at the limit and must pass.
    const std::vector<Case> cases {
        { { note (longest, longest, longest, longest, longest) }, "" },
        { { note (tooLong, "1", "60") }, "note 0: time is longer than 255 bytes" },
        { { note ("0", "1", "") }, "note 0: key is empty" },
        { { note ("0", "", "60") }, "note 0: duration is empty" },
        { { note ("0", "1", "60"), note ("0", "1", "60"), note ("0", "1", "60", tooLong) },
          "note 2: vel is longer than 255 bytes" },
        { { note ("0", "1", "60"), note ("0", "1", "60", {}, tooLong) }, "note 1: channel is longer than 255 bytes" },
        // Fields are tested in their order: the empty time comes before the long key.
        { { note ("", "1", tooLong) }, "note 0: time is empty" },
        // Within a field the length test comes first.
        { { note ("1", "1", "1"), note ("1", tooLong, "") }, "note 1: duration is longer than 255 bytes" },
    };

    for (const auto& c : cases)
    {
        // Stale content shows whether a refusal empties the output, so that no caller can take old
        // or half-written bytes for a packet.
        Bytes out { 1, 2, 3 };
        EXPECT_EQ (encodeNotesPacket (c.notes, out), c.error);
        if (! c.error.empty())
        {
            EXPECT_TRUE (out.empty()) << c.error;
        }
    }
}

TEST (NotesPacket, writerTakesFourMillionNotesAndNoMore)
{
    std::vector<ProjectNote> notes;
    // Room for one more than the limit, so the later push_back does not move four million notes to
    // a new block.
    notes.reserve (notesPacketNoteLimit + 1);
    notes.resize (notesPacketNoteLimit, note ("0", "1", "60"));

    Bytes out;
    ASSERT_EQ (encodeNotesPacket (notes, out), "");
    // 14 bytes are header and checksum. Each note takes five length bytes and the four characters
    // of "0", "1" and "60", which makes 36000014 bytes in all.
    EXPECT_EQ (out.size(), 14u + 9u * notesPacketNoteLimit);
    EXPECT_EQ (notesPacketCount (out.data(), out.size()), notesPacketNoteLimit);

    notes.push_back (note ("0", "1", "60"));
    EXPECT_EQ (encodeNotesPacket (notes, out), "too many notes: 4000001");
    EXPECT_TRUE (out.empty());
}

TEST (NotesPacket, readerRefusesDamagedPacketsWithTheirReason)
{
    // The valid packet that most cases below are made from: 10 header bytes, a record of 9 and the
    // checksum, 23 in all. It has to pass first, or the refusals would prove nothing.
    const auto good = seal ([] {
        auto b = header (1);
        putText (b, "0");
        putText (b, "1");
        putText (b, "60");
        putText (b, "");
        putText (b, "");
        return b;
    }());
    ASSERT_EQ (decodeError (good), "");

    auto badMagic = good;
    // The checksum is left as it was and no longer fits, yet the magic is what gets reported: it
    // is tested before the checksum.
    badMagic[3] = 'Q';
    auto badCrc = good;
    // Byte 10 is the length of the time and byte 11 its character. The flipped bit turns "0" into
    // "1", a valid time, so only the checksum can reveal it.
    badCrc[11] ^= 0x01;

    auto version2 = bodyOf (good);
    version2[4] = 2;
    auto version2BadCrc = seal (version2);
    // With both version and checksum wrong, the version must be reported.
    version2BadCrc.back() ^= 0xFF;

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // The cases follow the reader's order of checks: size, magic, version, checksum, count, then
    // the notes. Cases aimed at a later check are sealed again so that the earlier ones pass.
    const std::vector<Case> cases {
        { "13 bytes", Bytes (good.begin(), good.begin() + 13), "packet is too short: 13 bytes" },
        { "no bytes", {}, "packet is too short: 0 bytes" },
        { "magic", badMagic, "not a notes packet" },
        { "magic of another packet", seal ({ 'S', 'R', 'X', 'P', 1, 0, 0, 0, 0, 0 }), "not a notes packet" },
        { "version 2", seal (version2), "Paketversion 2 nicht lesbar" },
        { "version 2, bad checksum", version2BadCrc, "Paketversion 2 nicht lesbar" },
        { "version 0", seal (header (0, 0)), "Paketversion 0 nicht lesbar" },
        { "version 256", seal (header (0, 256)), "Paketversion 256 nicht lesbar" },
        { "checksum", badCrc, "checksum does not match" },
        { "count", seal (header (4000001)), "too many notes: 4000001" },
        { "count at the limit, no notes", seal (header (4000000)), "packet ends inside note 0" },
        { "count beyond the notes", seal ([&] {
              auto b = bodyOf (good);
              // Raises the low byte of the count from 1 to 2, so the reader looks for a note 1
              // where the body has already ended.
              b[6] = 2;
              return b;
          }()),
          "packet ends inside note 1" },
        { "one byte early", seal (Bytes (good.begin(), good.end() - 5)), "packet ends inside note 0" },
        { "length byte beyond the end", seal ([] {
              auto b = header (1);
              putText (b, "0");
              putText (b, "1");
              // Announces two bytes where only one follows; the reader must compare the length
              // with what is left before it takes the text.
              b.push_back (2);
              b.push_back ('6');
              return b;
          }()),
          "packet ends inside note 0" },
        { "byte left over", seal ([&] {
              auto b = bodyOf (good);
              // The fresh seal covers the extra byte, so the packet is refused for its length and
              // not for its checksum.
              b.push_back (0);
              return b;
          }()),
          "packet has 1 bytes after the last note" },
        { "bytes left over, no notes", seal ([] {
              auto b = header (0);
              // These bytes would read as the text "x" and an empty one, but with a count of 0
              // they are still left over.
              b.insert (b.end(), { 1, 'x', 0 });
              return b;
          }()),
          "packet has 3 bytes after the last note" },
        { "empty key", seal ([] {
              auto b = header (2);
              // Note 0 is complete and note 1 has an empty key, so the message must carry the
              // index 1 and the note already read must go.
              for (const char* text : { "0", "1", "60", "", "" })
                  putText (b, text);
              for (const char* text : { "0", "1", "", "1", "" })
                  putText (b, text);
              return b;
          }()),
          "note 1 misses time, duration or key" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeError (c.bytes), c.error) << c.what;

    std::vector<ProjectNote> out { note ("1", "1", "1") };
    // A null pointer counts as no bytes, whatever size comes with it: the message says 0 and not
    // 20.
    EXPECT_EQ (decodeNotesPacket (nullptr, 20, out), "packet is too short: 0 bytes");
    EXPECT_TRUE (out.empty());
}

TEST (NotesPacket, everyCutOfAPacketIsRefused)
{
    Bytes packet;
    // The 255-byte texts give many cuts that fall inside a text; the short fields give cuts at and
    // between length bytes.
    ASSERT_EQ (encodeNotesPacket ({ note ("4.5", "1", "60", "0.5", "3"), note ("8", "0.25", "62"),
                                    note (std::string (255, 't'), "1", "64", std::string (255, 'v')) },
                                  packet),
              "");
    const auto body = bodyOf (packet);

    for (std::size_t length = 0; length < packet.size(); ++length)
    {
        // An exact-size copy: nothing beyond it is ever readable.
        const Bytes cut (packet.begin(), packet.begin() + (std::ptrdiff_t) length);
        const auto error = decodeError (cut);
        // 14 bytes are the least a packet can have. From there on the last four bytes of the cut
        // are taken for its checksum, and they do not match.
        EXPECT_EQ (error, length < 14 ? "packet is too short: " + std::to_string (length) + " bytes"
                                      : std::string ("checksum does not match"))
            << length;
    }

    // Cut bodies with a checksum that fits them get past the frame checks and
    // fail inside the notes.
    for (std::size_t length = 10; length < body.size(); ++length)
    {
        const auto error = decodeError (seal (Bytes (body.begin(), body.begin() + (std::ptrdiff_t) length)));
        // Searching backwards from position 0 can only match at the start, so this tests for the
        // beginning of the message; the note number varies with the cut.
        EXPECT_EQ (error.rfind ("packet ends inside note ", 0), 0u) << length << ": " << error;
    }
}

TEST (NotesPacket, countComesFromTheHeaderAlone)
{
    auto packet = seal (header (3)); // claims three notes it does not hold
    packet.back() ^= 0xFF;           // and its checksum is wrong
    EXPECT_EQ (notesPacketCount (packet.data(), packet.size()), 3u);

    // The checksum is right here, so it is the version alone that leaves the count unread.
    auto version2 = seal (header (3, 2));
    EXPECT_FALSE (notesPacketCount (version2.data(), version2.size()).has_value());
    // The 10 header bytes are present, but anything shorter than the smallest packet still gives
    // no count.
    EXPECT_FALSE (notesPacketCount (packet.data(), 13).has_value());
    EXPECT_FALSE (notesPacketCount (nullptr, 14).has_value());
    packet[0] = 'X';
    EXPECT_FALSE (notesPacketCount (packet.data(), packet.size()).has_value());
}

//==============================================================================
namespace
{
SoundingNote sounding (std::int64_t time, std::int64_t duration, std::int32_t key,
                       std::optional<std::int32_t> channel = {}, OptionalText vel = {})
{
    // Channel comes before vel in these parameters, the other way round from note above.
    SoundingNote n;
    n.time = time;
    n.duration = duration;
    n.key = key;
    n.channel = channel;
    n.vel = std::move (vel);
    return n;
}

std::string describe (const std::vector<SoundingNote>& notes)
{
    // Unlike the overload for ProjectNote, this prints a vel that is present but empty as "v" and
    // an absent one as "-", so the two count as different.
    std::string out;
    for (const auto& n : notes)
    {
        out += "[" + std::to_string (n.time) + "|" + std::to_string (n.duration) + "|" + std::to_string (n.key) + "|"
               + (n.channel ? std::to_string (*n.channel) : "-") + "|" + (n.vel ? "v" + *n.vel : "-")
               + (n.rel || ! n.expressions.empty() ? "|extra]" : "]");
    }
    return out;
}

/** A notes packet of one note with these texts. */
Bytes oneNote (const std::string& time, const std::string& duration, const std::string& key,
               const std::string& channel = "")
{
    auto b = header (1);
    // The vel is left empty, since the number checks apply to the other four fields.
    for (const auto& text : { time, duration, key, std::string(), channel })
        putText (b, text);
    return seal (b);
}
} // namespace

TEST (NotesPacketSounding, seededRandomNotesReadBackAsWritten)
{
    std::mt19937_64 random (99);

    for (int round = 0; round < 300; ++round)
    {
        std::vector<SoundingNote> notes (random() % 30);
        for (auto& n : notes)
        {
            const auto pick = random() % 4;
            // The shift clears the top bit, so the cast to a signed type cannot give a negative
            // time, which the reader refuses. One note in four has the largest time possible.
            const auto time = pick == 0 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t) (random() >> 1);
            n = sounding (time, pick == 1 ? 0 : (std::int64_t) (random() % 100000), (std::int32_t) (random() % 128));
            if (random() % 2)
                n.channel = (std::int32_t) (random() % 16);
            // Two numbers around a point are never an empty text, which the writer would refuse.
            if (random() % 2)
                n.vel = std::to_string (random() % 1000) + "." + std::to_string (random() % 1000);
        }

        Bytes packet;
        ASSERT_EQ (encodeSoundingNotes (notes, packet), "") << round;
        std::vector<SoundingNote> back;
        ASSERT_EQ (decodeSoundingNotes (packet.data(), packet.size(), back), "") << round;
        EXPECT_EQ (describe (back), describe (notes)) << round;
    }
}

TEST (NotesPacketSounding, numbersAreDecimalTexts)
{
    Bytes packet;
    ASSERT_EQ (encodeSoundingNotes ({ sounding (0, 960, 60), sounding (1920, 1, 127, 0, "0.5"),
                                      sounding (std::numeric_limits<std::int64_t>::max(), 7, 0, 15) },
                                    packet),
              "");

    // The text reader opens the packet written from numbers: both forms share one layout, and the
    // numbers are plain decimal digits.
    std::vector<ProjectNote> texts;
    ASSERT_EQ (decodeNotesPacket (packet.data(), packet.size(), texts), "");
    EXPECT_EQ (describe (texts), "[0|960|60|-|-][1920|1|127|v0.5|c0][9223372036854775807|7|0|-|c15]");

    // Channel 0 stays channel 0; no channel stays none.
    std::vector<SoundingNote> back;
    ASSERT_EQ (decodeSoundingNotes (packet.data(), packet.size(), back), "");
    // Stops the test before the list is indexed if the count is wrong.
    ASSERT_EQ (back.size(), 3u);
    EXPECT_FALSE (back[0].channel.has_value());
    EXPECT_EQ (back[1].channel, 0);
}

TEST (NotesPacketSounding, writerLimits)
{
    // Sounding notes have a lower limit than texts, 200000 against four million, and a list of
    // exactly that many still passes.
    std::vector<SoundingNote> notes (soundingNotesPacketLimit, sounding (0, 1, 60));
    Bytes out;
    EXPECT_EQ (encodeSoundingNotes (notes, out), "");
    EXPECT_EQ (notesPacketCount (out.data(), out.size()), soundingNotesPacketLimit);

    notes.push_back (sounding (0, 1, 60));
    EXPECT_EQ (encodeSoundingNotes (notes, out), "too many sounding notes: 200001");
    EXPECT_TRUE (out.empty());

    out = { 1, 2 };
    // An empty vel would be stored as length 0, just like an absent one, and could not be read
    // back as it was; so it is refused.
    EXPECT_EQ (encodeSoundingNotes ({ sounding (0, 1, 60, {}, "0.5"), sounding (0, 1, 60, {}, "") }, out),
               "sounding note 1: vel is present but empty");
    EXPECT_TRUE (out.empty());

    // This message begins with "note" and not "sounding note": the length limit is reported in the
    // words of the text writer.
    EXPECT_EQ (encodeSoundingNotes ({ sounding (0, 1, 60, {}, std::string (256, 'v')) }, out),
               "note 0: vel is longer than 255 bytes");
    EXPECT_TRUE (out.empty());
}

TEST (NotesPacketSounding, readerTakesOnlyWholeNumbersInRange)
{
    struct Case
    {
        Bytes packet;
        std::string error;
    };
    const std::string outOfRange = "sounding note 0 is out of range";
    // Time and duration may be 0 or more, key 0 to 127 and channel 0 to 15. The whole text has to
    // be the number, so a space, a plus sign or a fraction is refused, while "-0" is read as 0.
    const std::vector<Case> cases {
        { oneNote ("0", "1", "127", "15"), "" },
        { oneNote ("-0", "0", "0", "0"), "" },
        { oneNote ("9223372036854775807", "9223372036854775807", "60"), "" },
        { oneNote ("0", "1", "128"), outOfRange },
        { oneNote ("0", "1", "-1"), outOfRange },
        { oneNote ("0", "1", "60", "16"), outOfRange },
        { oneNote ("0", "1", "60", "-1"), outOfRange },
        { oneNote ("+5", "1", "60"), outOfRange },
        { oneNote (" 5", "1", "60"), outOfRange },
        { oneNote ("5 ", "1", "60"), outOfRange },
        { oneNote ("5.0", "1", "60"), outOfRange },
        { oneNote ("-", "1", "60"), outOfRange },
        { oneNote ("-1", "1", "60"), outOfRange },
        { oneNote ("0", "-1", "60"), outOfRange },
        { oneNote ("9223372036854775808", "1", "60"), outOfRange },
        { oneNote ("0", "1", "4294967356"), outOfRange }, // 60 beyond 32 bits
        { oneNote ("0", "1", "0x3C"), outOfRange },
        { oneNote ("0", "1", "60", "1e1"), outOfRange },
    };

    for (const auto& c : cases)
    {
        std::vector<SoundingNote> out { sounding (1, 1, 1) };
        // The failure output shows the record alone, without the 10 header bytes and the 4 of the
        // checksum.
        EXPECT_EQ (decodeSoundingNotes (c.packet.data(), c.packet.size(), out), c.error)
            << std::string (c.packet.begin() + 10, c.packet.end() - 4);
        if (! c.error.empty())
        {
            EXPECT_TRUE (out.empty());
        }
    }

    // Leading zeros are read.
    auto zeros = header (1);
    // Read as decimal in spite of the zeros: "010" is 10 and not 8, and "09", no octal number, is
    // 9.
    for (const char* text : { "007", "010", "060", "", "09" })
        putText (zeros, text);
    zeros = seal (zeros);
    std::vector<SoundingNote> out;
    ASSERT_EQ (decodeSoundingNotes (zeros.data(), zeros.size(), out), "");
    EXPECT_EQ (describe (out), "[7|10|60|9|-]");

    // The message names the failing note.
    auto two = header (2);
    // Five texts for each note. Only the last one, channel 16, is out of range, and the good note
    // 0 must not stay in the output either.
    for (const char* text : { "0", "1", "60", "", "", "0", "1", "60", "", "16" })
        putText (two, text);
    two = seal (two);
    EXPECT_EQ (decodeSoundingNotes (two.data(), two.size(), out), "sounding note 1 is out of range");
    EXPECT_TRUE (out.empty());
}

namespace
{
/** The sounding notes as the text reading and a conversion afterwards give
    them: the reference the direct reader is measured against. */
std::string soundingByTexts (const Bytes& packet, std::vector<SoundingNote>& out)
{
    out.clear();
    std::vector<ProjectNote> texts;
    // Packet errors are passed on as they are, among them an empty time, duration or key, which
    // the text reader refuses itself.
    if (auto error = decodeNotesPacket (packet.data(), packet.size(), texts); ! error.empty())
        return error;
    // The type of value sets the range: "2147483648" fits the 64-bit time but overflows the 32-bit
    // key. Comparing stop with the end refuses "1x", where reading ends after the 1.
    const auto whole = [] (const std::string& text, auto& value)
    {
        const auto [stop, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        return error == std::errc() && stop == text.data() + text.size() && ! text.empty();
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        SoundingNote note;
        std::int32_t channel = 0;
        // An absent channel is fine; one that is present must be a whole number from 0 to 15.
        const bool channelOk = ! texts[i].channel.has_value() || (whole (*texts[i].channel, channel) && channel >= 0 && channel <= 15);
        if (! whole (texts[i].time, note.time) || note.time < 0 || ! whole (texts[i].duration, note.duration)
            || note.duration < 0 || ! whole (texts[i].key, note.key) || note.key < 0 || note.key > 127 || ! channelOk)
        {
            // Drops the notes converted before the failing one, as the reader under test must do
            // too.
            out.clear();
            return "sounding note " + std::to_string (i) + " is out of range";
        }
        // Set only when the packet has a channel, so that none does not become channel 0.
        if (texts[i].channel.has_value())
            note.channel = channel;
        note.vel = texts[i].vel;
        out.push_back (std::move (note));
    }
    return {};
}
} // namespace

TEST (NotesPacketSounding, directReadingEqualsReadingTheTextsFirst)
{
    std::mt19937 random (20240611);
    // Good numbers, range edges, overflows and malformed texts. The empty one makes a note invalid
    // as time, duration or key, but means no channel in the last field.
    const char* numbers[] = { "0",  "7",  "960", "-1", "127", "128", "15", "16", "x", "", "0012", "9223372036854775808",
                              "-0", "+1", "1x",  "2147483648", "999999999999999999", "-9223372036854775808" };
    for (int round = 0; round < 3000; ++round)
    {
        const auto count = random() % 6;
        // About one round in nine claims a note more than it holds.
        auto body = header ((std::uint32_t) count + (random() % 9 == 0 ? 1 : 0));
        for (std::uint32_t i = 0; i < count; ++i)
            for (int field = 0; field < 5; ++field)
                putText (body, field == 3 ? (random() % 2 ? "0.8" : "") : numbers[random() % std::size (numbers)]);
        if (random() % 7 == 0 && body.size() > 10)
            body.resize (10 + random() % (body.size() - 10)); // cut inside a note
        if (random() % 11 == 0)
            body.push_back (0); // a byte after the last note
        // Sealed after the cut and the extra byte, so those faults reach the note reader; the bit
        // flipped afterwards can hit any byte, the checksum included.
        auto packet = seal (body);
        if (random() % 13 == 0)
            packet[random() % packet.size()] ^= 0x20; // damaged

        std::vector<SoundingNote> expected, actual { sounding (1, 1, 1) };
        const auto expectedError = soundingByTexts (packet, expected);
        // The reference reads all texts before it converts one. With a bad key in note 0 and a cut
        // in note 2 it reports the cut, and the direct reader must do the same.
        EXPECT_EQ (decodeSoundingNotes (packet.data(), packet.size(), actual), expectedError) << round;
        EXPECT_EQ (describe (actual), describe (expected)) << round;
    }
}

TEST (NotesPacketSounding, packetErrorsPassUnchanged)
{
    std::vector<SoundingNote> out { sounding (1, 1, 1) };
    EXPECT_EQ (decodeSoundingNotes (nullptr, 0, out), "packet is too short: 0 bytes");
    EXPECT_TRUE (out.empty());

    auto packet = seal (header (0));
    // An empty packet has its checksum at bytes 10 to 13, so this damages the checksum itself.
    packet[12] ^= 1;
    EXPECT_EQ (decodeSoundingNotes (packet.data(), packet.size(), out), "checksum does not match");
}

//==============================================================================
#if ! SARNIK_ADDRESS_SANITIZER
namespace
{
// The result becomes the exit code of the child: 0 when both readers refuse properly, 1 for
// another outcome, 2 when the cap could not be set up and 3 when memory ran out.
int decodeClaimsUnderCap()
{
    // The cap is 64 MiB. The lambda makes the very reservation that a reader trusting the count
    // would make.
    if (! sarnik::test::capAddressSpace (64u << 20, [] { std::vector<ProjectNote> claimed; claimed.reserve (notesPacketNoteLimit); }))
        return 2;

    try
    {
        // Four million notes claimed, none held.
        const auto packet = seal (header (notesPacketNoteLimit));
        std::vector<ProjectNote> notes;
        std::vector<SoundingNote> sounded;
        const std::string wanted ("packet ends inside note 0");
        // The packet has only 14 bytes, so a reader that lets the bytes limit its reservation
        // needs hardly any memory to find note 0 missing.
        const bool refused = decodeNotesPacket (packet.data(), packet.size(), notes) == wanted
                             && decodeSoundingNotes (packet.data(), packet.size(), sounded) == wanted;
        return refused ? 0 : 1;
    }
    catch (const std::bad_alloc&)
    {
        return 3;
    }
}
} // namespace

TEST (NotesPacketDeathTest, countIsNeverReservedBeyondTheBytes)
{
    // In this style the child starts the test program afresh instead of continuing a fork of the
    // running one.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The function runs only in the child, so the cap ends with it. _Exit leaves at once, without
    // running static destructors or exit handlers.
    EXPECT_EXIT (std::_Exit (decodeClaimsUnderCap()), ::testing::ExitedWithCode (0), "");
}
#endif
