/*
 * Writes and reads four kinds of binary packet: the expressions of a project's notes, a single
 * curve, the expressions of used notes with their curves, and tempo changes. Each packet is a
 * magic, a version, a count, the entries and a closing CRC-32, numbers little-endian, texts led by
 * a length byte. Encoders and decoders return an error text, empty on success, and move their
 * local result into the caller's output only at the end, so a failure leaves that output cleared.
 * Decoders run checkFrame before they build a FieldReader, whose constructor relies on the length
 * checked there. Used-expressions packets nest whole curve packets.
 */
#include "Core/Packets/ExpressionPackets.h"

#include "Core/Packets/NotesPacket.h"
#include "Core/Formats/ByteCursor.h"
#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace sarnik
{

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The four magics differ, so a packet handed to the decoder of another kind is refused in
// checkFrame before its version, checksum or entries are looked at.
constexpr std::uint8_t expressionsMagic[4] = { 0x53, 0x52, 0x58, 0x50 }; // "SRXP"
constexpr std::uint8_t curveMagic[4] = { 0x53, 0x52, 0x43, 0x50 };       // "SRCP"
constexpr std::uint8_t usedMagic[4] = { 0x53, 0x52, 0x55, 0x45 };        // "SRUE"
constexpr std::uint8_t tempoMagic[4] = { 0x53, 0x52, 0x54, 0x43 };       // "SRTC"
constexpr std::uint16_t packetVersion = 1;
// Magic 4, version 2 and count 4 bytes; the decoders therefore find the count at offset 6 and the
// first entry at offset 10.
constexpr std::size_t headerSize = 10;
// The header plus the 4 checksum bytes, which is a packet with a count of 0 and no further fields.
// It is also the least length checkFrame accepts.
constexpr std::size_t emptyPacketSize = 14;
// The largest value one length byte holds. Fields that can carry the repeat mark stop one byte
// earlier, at 254, because 255 is the mark itself.
constexpr std::size_t maxTextLength = 255;
// Checked when writing and when reading; the count of a note's expressions is stored in a single
// byte.
constexpr std::size_t maxNoteExpressions = 8;
constexpr std::uint32_t noteLimit = 4000000;
constexpr std::uint32_t curveLimit = 4000000;

// The least bytes an entry can take; a count read from a packet reserves no
// more entries than the rest of the packet could hold.
constexpr std::size_t minPointSize = 5;      // time and value of one byte, empty interpolation
constexpr std::size_t minNoteEntrySize = 2;  // empty rel, no expressions
constexpr std::size_t minCurveEntrySize = 24; // one-byte expression, four empty texts, length, empty packet
// The 14 bytes are 2 for the time, 1 for the tempo, 3 repeat marks and 8 for numerator and
// denominator. A figure above the true minimum would merely reserve too little; one far below it
// would let a false count reserve more.
constexpr std::size_t minTempoChangeSize = 14; // one-byte time, empty tempo, three repeated texts, two numbers
// A length byte that stands for the previous tempo change's text of the same field,
// and in expressions and used-expressions packets of markedRelVersion for the
// previous note's rel: most files give every note one release velocity.
constexpr std::uint8_t repeatMark = 0xFF;
// Differs from version 1 only in how a note's rel is stored, so the decoders branch on it at that
// one field.
constexpr std::uint16_t markedRelVersion = 2;

const char* const textTooLong = "text is longer than 255 bytes";
const char* const emptyPointText = "empty point time or value";

void appendLe16 (Bytes& out, std::uint16_t value)
{
    out.push_back ((std::uint8_t) (value & 0xFF));
    out.push_back ((std::uint8_t) (value >> 8));
}

void appendLe32 (Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back ((std::uint8_t) ((value >> shift) & 0xFF));
}

// The count goes into a fixed 32-bit field; callers check their limits first, since the cast at
// the call would silently cut a larger number.
void appendHeader (Bytes& out, const std::uint8_t (&magic)[4], std::uint32_t count,
                   std::uint16_t version = packetVersion)
{
    out.insert (out.end(), magic, magic + 4);
    appendLe16 (out, version);
    appendLe32 (out, count);
}

// Has to be the last thing appended: the CRC covers the bytes present at the call, header
// included, and checkFrame computes it over all but the last 4 bytes.
void appendChecksum (Bytes& out)
{
    appendLe32 (out, packetCrc32 (out.data(), out.size()));
}

/** False when the text is too long for its length byte. */
[[nodiscard]] bool appendText (Bytes& out, const std::string& text)
{
    // The test comes before the first push, so a refused text leaves the buffer as it was and no
    // length is cut to 8 bits.
    if (text.size() > maxTextLength)
        return false;

    out.push_back ((std::uint8_t) text.size());
    out.insert (out.end(), text.begin(), text.end());
    return true;
}

// Absent and present-but-empty both become a length of 0, so the difference does not survive a
// round trip: the optional reader gives back an absent text for either.
[[nodiscard]] bool appendText (Bytes& out, const std::optional<std::string>& text)
{
    static const std::string empty;
    return appendText (out, text.has_value() ? *text : empty);
}

/** Reads fields of one packet up to the start of its checksum, never past it;
    after the first field that does not fit, every read fails. */
class FieldReader
{
public:
    // The checksum start must not lie before the end of the header, or the subtraction wraps to a
    // huge size. checkFrame ensures this: with at least 14 bytes, length - 4 is at least 10.
    FieldReader (const std::uint8_t* packet, std::size_t checksumStart)
        : fields (packet + headerSize, checksumStart - headerSize)
    {
    }

    std::size_t remaining() const { return fields.remaining(); }
    bool atEnd() const { return fields.atEnd(); }

    bool text (std::string& result)
    {
        // The length byte and the body are read in one go and the cursor is asked once afterwards,
        // which is enough because a failed cursor stays failed. The result is assigned only on
        // success.
        const auto size = fields.u8();
        const auto body = fields.text (size);

        if (! fields.ok())
            return false;

        result.assign (body);
        return true;
    }

    /** A length of 0 reads as absent. */
    bool text (std::optional<std::string>& result)
    {
        std::string value;

        if (! text (value))
            return false;

        result.reset();
        if (! value.empty())
            result = std::move (value);
        return true;
    }

    bool byte (std::uint8_t& result)
    {
        result = fields.u8();
        return fields.ok();
    }

    bool le32 (std::uint32_t& result)
    {
        result = fields.u32le();
        return fields.ok();
    }

    /** A text whose length byte may be the repeat mark, which stands for the text
        before; false for a mark with nothing before it. */
    bool markedText (std::optional<std::string>& result, const std::optional<std::string>* before)
    {
        // The length byte is read by hand because its value decides the meaning: 255 takes the
        // earlier text, 0 reads as absent, 1 to 254 announce that many bytes. Plain text fields
        // must not go through here, since 255 is an ordinary length for them.
        std::uint8_t size = 0;
        const std::uint8_t* start = nullptr;
        if (! byte (size))
            return false;
        if (size == repeatMark)
        {
            if (before == nullptr)
                return false;
            // The earlier text was itself already resolved when it was read, so a run of marks
            // carries one text on through any number of entries. An absent earlier text is copied
            // as absent.
            result = *before;
            return true;
        }
        if (! block (size, start))
            return false;
        result.reset();
        if (size > 0)
            result.emplace ((const char*) start, size);
        return true;
    }

    /** Hands out the next `size` bytes. */
    bool block (std::size_t size, const std::uint8_t*& start)
    {
        // The pointer leads into the packet itself and owns nothing, so it is usable only while
        // the packet's memory lives, and only when true is returned.
        start = fields.bytes (size).data();
        return fields.ok();
    }

private:
    ByteCursor fields;
};

/** The checks every packet kind starts with; the texts differ by kind. */
struct FrameTexts
{
    const char* wrongMagic;
    const char* wrongVersion;
};

/** Checks length, magic, version (1 up to `newest`, given back in `version`) and
    checksum; empty text when the frame holds. */
std::string checkFrame (const std::uint8_t* bytes, std::size_t length, const std::uint8_t (&magic)[4],
                        const FrameTexts& texts, std::uint16_t newest = packetVersion,
                        std::uint16_t* version = nullptr)
{
    // This test has to come first: the reads of magic, version and checksum below rely on at least
    // 14 bytes being there.
    if (bytes == nullptr || length < emptyPacketSize)
        return "packet is too short";

    if (! std::equal (magic, magic + 4, bytes))
        return texts.wrongMagic;

    // Only the two packet kinds that store a rel pass a higher newest version; for curve and tempo
    // packets version 1 is the only one accepted.
    const auto found = ByteCursor (bytes + 4, 2).u16le();
    if (found < packetVersion || found > newest)
        return texts.wrongVersion;
    if (version != nullptr)
        *version = found;

    // The stored checksum is the last 4 bytes and covers everything before them. The version is
    // tested earlier, so an unknown version is reported as such and not as a checksum error.
    if (packetCrc32 (bytes, length - 4) != ByteCursor (bytes + length - 4, 4).u32le())
        return "checksum does not match";

    return {};
}

/** Writes text points: time, value (neither empty) and interpolation. */
std::string appendTextPoints (Bytes& out, const std::vector<TextPoint>& points)
{
    // The number of points is not written here; the caller puts it in front, in the header or in a
    // field of its own. After an error the buffer may hold part of the points, and the callers
    // drop it.
    for (const auto& point : points)
    {
        if (point.time.empty() || point.value.empty())
            return emptyPointText;

        // An empty interpolation is allowed and takes one byte, unlike an empty time or value.
        if (! appendText (out, point.time) || ! appendText (out, point.value)
            || ! appendText (out, point.interpolation))
            return textTooLong;
    }

    return {};
}

/** Reads `count` text points; false on a cut-off or an empty time or value. */
bool readTextPoints (FieldReader& reader, std::uint32_t count, std::vector<TextPoint>& points)
{
    points.clear();
    // The count is only a claim until the points are read. With 50 bytes left, a count of 4000000
    // reserves 10 points; the loop then fails at the first point that does not fit.
    points.reserve (std::min<std::size_t> (count, reader.remaining() / minPointSize));

    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto& point = points.emplace_back();

        if (! reader.text (point.time) || ! reader.text (point.value) || ! reader.text (point.interpolation)
            || point.time.empty() || point.value.empty())
            return false;
    }

    return true;
}

/** A tick time text as strtoll reads it in the C locale: white space, a sign,
    then digits up to the first other character. None without digits or
    outside the 64-bit range. */
std::optional<std::int64_t> leadingTicks (const std::string& text)
{
    // Examples: " 12.5" gives 12, "-7x" gives -7, and "abc", "+" and "+-5" give none because no
    // digit follows directly.
    std::size_t i = 0;

    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;

    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // The negative range reaches one further than the positive one, so the limit for the digits
    // depends on the sign: 9223372036854775808 after a minus, else 9223372036854775807.
    const std::uint64_t limit = negative ? (std::uint64_t) std::numeric_limits<std::int64_t>::max() + 1
                                         : (std::uint64_t) std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;

    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    {
        const auto digit = (std::uint64_t) (text[i] - '0');

        // Tests before multiplying, so the magnitude never exceeds the limit. For a positive text
        // at 922337203685477580, a next digit 7 passes, since (limit - 7) / 10 is that same
        // number, while 8 gives a quotient one smaller and is refused.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;

        magnitude = magnitude * 10 + digit;
    }

    if (digits == 0)
        return std::nullopt;

    if (! negative)
        return (std::int64_t) magnitude;

    // The lowest value has no positive counterpart in 64 bits, so it is returned directly; casting
    // its magnitude and negating would not work.
    return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t) magnitude;
}

/** The tick points of a used-expressions packet as curve-packet points. */
std::vector<TextPoint> toTextPoints (const std::vector<SoundingPoint>& points)
{
    std::vector<TextPoint> result;
    result.reserve (points.size());

    // Times are written in decimal, the form leadingTicks reads back to the same number, so used
    // curves can share the packet format of text curves.
    for (const auto& point : points)
        result.push_back ({ std::to_string (point.time), point.value, point.interpolation });

    return result;
}

// Turns read points into tick points and moves their values and interpolations out, so the texts
// are spent afterwards. It returns false at the first time without a readable tick number; the
// points converted until then stay in the output, which the decoder discards with its local
// result.
bool toTickPoints (std::vector<TextPoint>& texts, std::vector<SoundingPoint>& points)
{
    points.clear();
    points.reserve (texts.size());

    for (auto& text : texts)
    {
        const auto time = leadingTicks (text.time);

        if (! time.has_value())
            return false;

        points.push_back ({ *time, std::move (text.value), std::move (text.interpolation) });
    }

    return true;
}
// Treats an absent and an empty rel alike, as the packet does. The shared empty string is static
// so that the returned reference outlives the call.
const std::string& relText (const OptionalText& rel)
{
    static const std::string none;
    return rel.has_value() ? *rel : none;
}

/** markedRelVersion when a note repeats the rel of the note before it and no rel
    is as long as the mark, else version 1, whose bytes are as they always were. */
template <typename Note>
std::uint16_t relVersionOf (const std::vector<Note>& notes)
{
    bool repeats = false;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& rel = relText (notes[i].rel);
        // A rel of 255 bytes has a length byte equal to the mark, so one such rel keeps the whole
        // packet at version 1. A longer one ends here as well and is then refused by appendText.
        if (rel.size() >= repeatMark)
            return packetVersion;
        // Only direct neighbours count: rels "64", "64", "80" give version 2, while "64", "80",
        // "64" stay at version 1. Empty rels are left out because their length of 0 already takes
        // a single byte.
        repeats = repeats || (i > 0 && ! rel.empty() && rel == relText (notes[i - 1].rel));
    }
    return repeats ? markedRelVersion : packetVersion;
}

/** A note's rel; with marks, the mark alone when it repeats the rel before it. */
[[nodiscard]] bool appendRel (Bytes& out, const OptionalText& rel, const OptionalText* before, bool marks)
{
    // Must agree with markedText on what the note before means: both sides compare with the entry
    // directly before, even if that one was written as a mark. The first note has none and is
    // written in full.
    if (marks && before != nullptr && ! relText (rel).empty() && relText (rel) == relText (*before))
    {
        out.push_back (repeatMark);
        return true;
    }
    return appendText (out, rel);
}
} // namespace

//==============================================================================
std::string encodeExpressionsPacket (const std::vector<ProjectNote>& notes, std::vector<std::uint8_t>& out)
{
    out.clear();

    if (notes.size() > noteLimit)
        return "more than 4000000 notes";

    // Every limit is known before the first byte is written.
    std::uint64_t pointTotal = 0;
    bool anything = false;

    // Sizes are checked over all notes before anything is encoded. The point total runs across the
    // notes, so many small expressions can exceed the limit together.
    for (const auto& note : notes)
    {
        if (note.expressions.size() > maxNoteExpressions)
            return "more than 8 expressions on a note";

        for (const auto& expression : note.expressions)
        {
            pointTotal += expression.points.size();

            if (pointTotal > expressionPacketPointLimit)
                return "more than 4000000 points";
        }

        anything = anything || note.rel.has_value() || ! note.expressions.empty();
    }

    // With no rel and no expressions there is nothing to store: the call succeeds and leaves the
    // output empty. Callers have to tell this from a packet by its size, since the decoder refuses
    // zero bytes as too short.
    if (! anything)
        return {};

    const auto version = relVersionOf (notes);
    Bytes bytes;
    appendHeader (bytes, expressionsMagic, (std::uint32_t) notes.size(), version);

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // The version was chosen by looking at all rels beforehand and stands in the header
        // already; marks may be written only under version 2, as a version 1 reader would take 255
        // for a length.
        if (! appendRel (bytes, note.rel, i > 0 ? &notes[i - 1].rel : nullptr, version == markedRelVersion))
            return textTooLong;

        bytes.push_back ((std::uint8_t) note.expressions.size());

        for (const auto& expression : note.expressions)
        {
            // An expression needs a name because the decoder treats an empty one as a broken
            // packet; its unit may be empty.
            if (expression.expression.empty() || expression.points.size() > expressionPacketPointLimit)
                return "invalid expression";

            if (! appendText (bytes, expression.expression) || ! appendText (bytes, expression.unit))
                return textTooLong;

            appendLe32 (bytes, (std::uint32_t) expression.points.size());

            if (auto error = appendTextPoints (bytes, expression.points); ! error.empty())
                return error;
        }
    }

    appendChecksum (bytes);
    out = std::move (bytes);
    return {};
}

// Reads a packet back into one entry per note, in note order. The expected count ties it to the
// notes it belongs to, as entries carry no key of their own and are matched by position alone.
std::string decodeExpressionsPacket (const void* data, std::size_t length, std::size_t expectedNotes,
                                     std::vector<NoteExpressionsEntry>& out)
{
    out.clear();

    const auto bytes = (const std::uint8_t*) data;

    std::uint16_t version = packetVersion;
    if (auto error = checkFrame (bytes, length, expressionsMagic,
                                 { "not an expressions packet", "unsupported expressions packet version" },
                                 markedRelVersion, &version);
        ! error.empty())
        return error;

    const auto count = ByteCursor (bytes + 6, 4).u32le();

    if (count > noteLimit)
        return "more than 4000000 notes";

    if (count != expectedNotes)
        return "note count does not match notes packet";

    FieldReader reader (bytes, length - 4);
    std::vector<NoteExpressionsEntry> entries;
    entries.reserve (std::min<std::size_t> (count, reader.remaining() / minNoteEntrySize));
    std::uint64_t pointTotal = 0;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The new entry is made before the address of the previous rel is taken. In the other
        // order, growth of the vector could leave that pointer dangling.
        auto& entry = entries.emplace_back();
        std::uint8_t expressionCount = 0;
        // In version 1 a length byte of 255 announces a text of 255 bytes, in version 2 it is the
        // mark; the version read by checkFrame decides which reader applies.
        const bool rel = version == markedRelVersion
                             ? reader.markedText (entry.rel, i > 0 ? &entries[i - 1].rel : nullptr)
                             : reader.text (entry.rel);

        if (! rel || ! reader.byte (expressionCount))
            return "packet ends inside note";

        if (expressionCount > maxNoteExpressions)
            return "more than 8 expressions on a note";

        entry.expressions.resize (expressionCount);

        for (auto& expression : entry.expressions)
        {
            std::uint32_t pointCount = 0;

            if (! reader.text (expression.expression) || expression.expression.empty()
                || ! reader.text (expression.unit) || ! reader.le32 (pointCount))
                return "packet ends inside expression";

            // The announced count is added and checked before the points are read, in 64 bits, so
            // that a 32-bit count cannot wrap the total.
            pointTotal += pointCount;

            if (pointTotal > expressionPacketPointLimit)
                return "more than 4000000 points";

            if (! readTextPoints (reader, pointCount, expression.points))
                return "packet ends inside point";
        }
    }

    // Bytes left between the last entry and the checksum mean that counts and content disagree, so
    // the packet is refused even though its checksum held.
    if (! reader.atEnd())
        return "bytes after last note";

    out = std::move (entries);
    return {};
}

//==============================================================================
std::string encodeCurvePacket (const std::vector<TextPoint>& points, std::vector<std::uint8_t>& out)
{
    out.clear();

    if (points.size() > expressionPacketPointLimit)
        return "more than 4000000 points";

    Bytes bytes;
    // The 8 bytes per point are only an estimate; longer texts make the buffer grow. No points
    // give a valid packet of 14 bytes, not an empty output.
    bytes.reserve (emptyPacketSize + 8 * points.size());
    appendHeader (bytes, curveMagic, (std::uint32_t) points.size());

    if (auto error = appendTextPoints (bytes, points); ! error.empty())
        return error;

    appendChecksum (bytes);
    out = std::move (bytes);
    return {};
}

// Also reads the curves nested in a used-expressions packet, which is why it takes any memory
// range and checks the frame itself.
std::string decodeCurvePacket (const void* data, std::size_t length, std::vector<TextPoint>& out)
{
    out.clear();

    const auto bytes = (const std::uint8_t*) data;

    if (auto error =
            checkFrame (bytes, length, curveMagic, { "not a curve packet", "unsupported curve packet version" });
        ! error.empty())
        return error;

    const auto count = ByteCursor (bytes + 6, 4).u32le();

    if (count > expressionPacketPointLimit)
        return "more than 4000000 points";

    FieldReader reader (bytes, length - 4);
    std::vector<TextPoint> points;

    if (! readTextPoints (reader, count, points))
        return "packet ends inside point";

    if (! reader.atEnd())
        return "bytes after last point";

    out = std::move (points);
    return {};
}

//==============================================================================
namespace
{
// A length of 0 reads back as absent, so an empty but present text could not be restored;
// measureTempoShare refuses it for tempo and form.
bool isPresentButEmpty (const std::optional<std::string>& text)
{
    return text.has_value() && text->empty();
}

/** Whether the tempo changes table takes the change; see encodeTempoPacket. */
bool fitsTempoTable (const TempoChangeRow& change)
{
    // An absent kind or form compares unequal to every text. So a tempo change needs both a tempo
    // and a form, while a signature may leave its form out but needs two positive numbers.
    if (change.kind == "tempo")
        return change.tempo.has_value() && (change.form == "jump" || change.form == "ramp");
    if (change.kind == "signature")
        return change.numerator > 0 && change.denominator > 0
               && (! change.form.has_value() || change.form == "jump" || change.form == "ramp");
    return false;
}
} // namespace

namespace
{
/** One share of a tempo packet's changes: its bytes, its first refusal, its CRC-32. */
struct TempoShare
{
    std::size_t first = 0;
    // One past the last change of the share.
    std::size_t end = 0;
    // Summed up from 0 by measureTempoShare; writeTempoShare must then produce exactly this many
    // bytes, or it would run into the next share.
    std::size_t size = 0;
    const char* error = nullptr;
    // Offset of the share from the start of the packet, known only once all shares before it are
    // measured.
    std::size_t at = 0;
    std::uint32_t crc = 0;
};

const std::string* orNull (const std::optional<std::string>& text)
{
    return text ? &*text : nullptr;
}

// An absent text never counts as a repeat, not even after another absent one; it is written as a
// length of 0, which is just as short as the mark.
bool repeats (const std::string* text, const std::string* before)
{
    return before != nullptr && text != nullptr && *text == *before;
}

/** The share's bytes, or the refusal of its first change the packet does not take. */
void measureTempoShare (const std::vector<TempoChangeRow>& changes, TempoShare& share)
{
    const auto repeatedSize = [] (const std::string* text, const std::string* before)
    { return repeats (text, before) ? 1 : 1 + (text != nullptr ? text->size() : 0); };
    // The first change of a share compares with the last one of the share before, so the bytes are
    // the same however many shares there are. This only reads the changes, which the shares may do
    // side by side.
    const TempoChangeRow* previous = share.first > 0 ? &changes[share.first - 1] : nullptr;
    for (auto i = share.first; i < share.end; ++i)
    {
        const auto& change = changes[i];
        if (! change.time.has_value() || change.time->empty() || ! change.kind.has_value() || change.kind->empty()
            || change.origin.empty() || isPresentButEmpty (change.tempo) || isPresentButEmpty (change.form))
        {
            share.error = "empty tempo change text";
            return;
        }

        if (! fitsTempoTable (change))
        {
            share.error = "tempo change the table refuses";
            return;
        }

        // Time and tempo are plain texts and may have 255 bytes. Kind, form and origin may be
        // replaced by the mark, so their own length must stay below 255.
        if (change.time->size() > maxTextLength || (change.tempo && change.tempo->size() > maxTextLength)
            || change.kind->size() >= repeatMark || (change.form && change.form->size() >= repeatMark)
            || change.origin.size() >= repeatMark)
        {
            share.error = textTooLong;
            return;
        }

        // Has to mirror writeTempoShare field by field; the 8 is numerator and denominator.
        // Example: time "0", tempo "120", kind "tempo", form "jump", origin "x" take 2 + 4 + 8 + 6
        // + 5 + 2 = 27 bytes. A next change with time "960", tempo "90" and the rest repeated
        // takes 4 + 3 + 8 + 3 = 18.
        share.size += 1 + change.time->size() + 1 + (change.tempo ? change.tempo->size() : 0) + 8
                      + repeatedSize (&*change.kind, previous ? orNull (previous->kind) : nullptr)
                      + repeatedSize (orNull (change.form), previous ? orNull (previous->form) : nullptr)
                      + repeatedSize (&change.origin, previous ? &previous->origin : nullptr);
        previous = &change;
    }
}

/** Writes the measured share at its place and takes its CRC-32. */
void writeTempoShare (const std::vector<TempoChangeRow>& changes, TempoShare& share, std::uint8_t* packet)
{
    // Requires a share measured without error and its offset set. Each share writes only its own
    // range of the packet, so several can run at once without a lock.
    auto* at = packet + share.at;
    const auto put = [&at] (const std::string* text)
    {
        const auto length = text != nullptr ? text->size() : 0;
        *at++ = (std::uint8_t) length;
        // An absent text arrives as null, so nothing may be copied from it; only its length byte
        // of 0 is written.
        if (length > 0)
            std::memcpy (at, text->data(), length);
        at += length;
    };
    const auto putRepeated = [&] (const std::string* text, const std::string* before)
    {
        if (repeats (text, before))
            *at++ = repeatMark;
        else
            put (text);
    };
    const auto put32 = [&at] (std::int32_t value)
    {
        // Going through the unsigned type keeps the bit pattern of a negative number; the decoder
        // casts it back.
        const auto bits = (std::uint32_t) value;
        for (int shift = 0; shift < 32; shift += 8)
            *at++ = (std::uint8_t) ((bits >> shift) & 0xFF);
    };
    const TempoChangeRow* previous = share.first > 0 ? &changes[share.first - 1] : nullptr;
    for (auto i = share.first; i < share.end; ++i)
    {
        const auto& change = changes[i];
        put (&*change.time);
        put (orNull (change.tempo));
        putRepeated (&*change.kind, previous ? orNull (previous->kind) : nullptr);
        putRepeated (orNull (change.form), previous ? orNull (previous->form) : nullptr);
        putRepeated (&change.origin, previous ? &previous->origin : nullptr);
        put32 (change.numerator);
        put32 (change.denominator);
        previous = &change;
    }
    share.crc = packetCrc32 (packet + share.at, share.size);
}
} // namespace

// Runs in three steps that must keep their order: measure all shares, give each its offset, then
// write them. It yields one packet in change order, whatever the number of shares.
std::string encodeTempoPacket (const std::vector<TempoChangeRow>& changes, std::vector<std::uint8_t>& out)
{
    out.clear();

    if (changes.size() > tempoPacketChangeLimit)
        return "more than 4000000 tempo changes";

    // Measured first, so that the bytes are written once into their place. A change's
    // bytes depend on the change before it alone, so a dense course is measured and
    // written in shares side by side.
    const auto count = changes.size();
    // At least one share, so that an empty list also passes through the steps below and gives a
    // packet of 14 bytes.
    const auto shareCount = std::max<std::size_t> (1, WorkerPool::shares (count, ShareSize::tempoChanges));
    std::vector<TempoShare> shares (shareCount);
    for (std::size_t i = 0; i < shareCount; ++i)
    {
        // Neighbouring shares meet without gap or overlap, because the end of one is computed like
        // the start of the next. Ten changes in three shares give 0 to 3, 3 to 6 and 6 to 10.
        shares[i].first = count * i / shareCount;
        shares[i].end = count * (i + 1) / shareCount;
    }
    const auto eachShare = [shareCount] (const std::function<void (std::size_t)>& body)
    {
        if (shareCount == 1)
            body (0);
        else
            WorkerPool::parallelFor (shareCount, body);
    };
    eachShare ([&] (std::size_t i) { measureTempoShare (changes, shares[i]); });

    // The first refusal in order: a share stops at its first.
    std::size_t size = emptyPacketSize;
    // Walks the shares in order, so the error returned is that of the earliest refused change, no
    // matter which share finished first.
    for (auto& share : shares)
    {
        if (share.error != nullptr)
            return share.error;
        // The running size already includes the 4 checksum bytes at the end, which are taken off
        // for the offset. The first share thus starts at 14 - 4 = 10, right after the header; if
        // it has 45 bytes, the second starts at 55.
        share.at = size - 4;
        size += share.size;
    }

    Bytes bytes;
    // The whole packet is reserved, checksum included, so neither the resize nor the final append
    // moves the storage.
    bytes.reserve (size);
    appendHeader (bytes, tempoMagic, (std::uint32_t) count);
    WorkerPool::touchPages (bytes.data() + bytes.size(), size - 4 - bytes.size());
    // The shares write through the raw pointer, so the vector must have its full length, less the
    // checksum, before they start; resizing later would overwrite their bytes with zeros or leave
    // them outside the vector.
    bytes.resize (size - 4);
    eachShare ([&] (std::size_t i) { writeTempoShare (changes, shares[i], bytes.data()); });

    // Joins the header's CRC with those of the shares, in packet order and with each share's
    // length, into the CRC of the whole body that checkFrame compares. This spares a second pass
    // over the bytes.
    auto crc = packetCrc32 (bytes.data(), headerSize);
    for (const auto& share : shares)
        crc = packetCrc32Combined (crc, share.crc, share.size);
    appendLe32 (bytes, crc);
    out = std::move (bytes);
    return {};
}

// Reads the changes strictly one after another, since a repeat mark can be resolved only from the
// change before it.
std::string decodeTempoPacket (const void* data, std::size_t length, std::size_t expectedChanges,
                               std::vector<TempoChangeRow>& out)
{
    out.clear();

    const auto bytes = (const std::uint8_t*) data;

    if (auto error = checkFrame (bytes, length, tempoMagic, { "not a tempo packet", "unsupported tempo packet version" });
        ! error.empty())
        return error;

    const auto count = ByteCursor (bytes + 6, 4).u32le();

    if (count > tempoPacketChangeLimit)
        return "more than 4000000 tempo changes";

    if (count != expectedChanges)
        return "tempo change count does not match";

    FieldReader reader (bytes, length - 4);
    std::vector<TempoChangeRow> changes;
    changes.reserve (std::min<std::size_t> (count, reader.remaining() / minTempoChangeSize));

    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Points into the vector and is used only until the new change is pushed. The change is
        // built outside the vector for that reason, as the push may move the storage.
        const auto* before = changes.empty() ? nullptr : &changes.back();
        TempoChangeRow change;
        std::optional<std::string> origin;
        std::uint32_t numerator = 0, denominator = 0;

        if (! reader.text (change.time) || ! reader.text (change.tempo)
            || ! reader.markedText (change.kind, before ? &before->kind : nullptr)
            || ! reader.markedText (change.form, before ? &before->form : nullptr))
            return "packet ends inside tempo change";

        // The origin is a plain string in the row, but markedText works on optional texts, so the
        // previous one is wrapped in a copy here.
        const std::optional<std::string> previousOrigin = before ? std::optional<std::string> (before->origin) : std::nullopt;
        if (! reader.markedText (origin, before ? &previousOrigin : nullptr) || ! reader.le32 (numerator) || ! reader.le32 (denominator))
            return "packet ends inside tempo change";

        // A length of 0 reads as absent, so this refuses an empty time, kind or origin, as the
        // encoder does. Tempo and form may be absent.
        if (! change.time.has_value() || ! change.kind.has_value() || ! origin.has_value())
            return "empty tempo change text";

        change.origin = std::move (*origin);
        change.numerator = (std::int32_t) numerator;
        change.denominator = (std::int32_t) denominator;
        changes.push_back (std::move (change));
    }

    if (! reader.atEnd())
        return "bytes after last tempo change";

    out = std::move (changes);
    return {};
}

//==============================================================================
std::string encodeUsedExpressionsPacket (const UsedExpressions& used, std::vector<std::uint8_t>& out)
{
    out.clear();

    if (used.notes.size() > noteLimit || used.curves.size() > curveLimit)
        return "too many notes or curves";

    std::uint64_t pointTotal = 0;

    // Notes and curves share one point total, which the decoder adds up in the same way.
    for (const auto& note : used.notes)
    {
        if (note.expressions.size() > maxNoteExpressions)
            return "more than 8 expressions on a note";

        for (const auto& expression : note.expressions)
            pointTotal += expression.points.size();

        if (pointTotal > expressionPacketPointLimit)
            return "more than 4000000 points";
    }

    for (const auto& curve : used.curves)
    {
        pointTotal += curve.points.size();

        if (pointTotal > expressionPacketPointLimit)
            return "more than 4000000 points";
    }

    const auto version = relVersionOf (used.notes);
    Bytes bytes;
    // The header count is that of the notes; the number of curves follows as a field after the
    // last note. With neither, the packet still is written and has 18 bytes.
    appendHeader (bytes, usedMagic, (std::uint32_t) used.notes.size(), version);

    for (std::size_t i = 0; i < used.notes.size(); ++i)
    {
        const auto& note = used.notes[i];
        if (! appendRel (bytes, note.rel, i > 0 ? &used.notes[i - 1].rel : nullptr, version == markedRelVersion))
            return textTooLong;

        bytes.push_back ((std::uint8_t) note.expressions.size());

        for (const auto& expression : note.expressions)
        {
            if (expression.expression.empty())
                return "empty expression";

            if (! appendText (bytes, expression.expression) || ! appendText (bytes, expression.unit))
                return textTooLong;

            appendLe32 (bytes, (std::uint32_t) expression.points.size());

            for (const auto& point : expression.points)
            {
                // The reader refuses an empty value; it is never written.
                if (point.value.empty())
                    return emptyPointText;

                if (! appendText (bytes, std::to_string (point.time)) || ! appendText (bytes, point.value)
                    || ! appendText (bytes, point.interpolation))
                    return textTooLong;
            }
        }
    }

    appendLe32 (bytes, (std::uint32_t) used.curves.size());

    for (const auto& curve : used.curves)
    {
        if (curve.expression.empty())
            return "empty curve expression";

        if (! appendText (bytes, curve.expression) || ! appendText (bytes, curve.channel)
            || ! appendText (bytes, curve.controller) || ! appendText (bytes, curve.key)
            || ! appendText (bytes, curve.unit))
            return textTooLong;

        // Each curve becomes a full curve packet with its own header and checksum, preceded by its
        // length, so the decoder can hand the block to decodeCurvePacket unchanged.
        Bytes nested;

        if (auto error = encodeCurvePacket (toTextPoints (curve.points), nested); ! error.empty())
            return error;

        if (nested.size() > std::numeric_limits<std::uint32_t>::max())
            return "curve packet is too large";

        appendLe32 (bytes, (std::uint32_t) nested.size());
        bytes.insert (bytes.end(), nested.begin(), nested.end());
    }

    appendChecksum (bytes);
    out = std::move (bytes);
    return {};
}

// Fills a local result and moves it out at the end, so the caller gets either all notes and curves
// or two empty lists.
std::string decodeUsedExpressionsPacket (const void* data, std::size_t length, std::size_t expectedNotes,
                                         UsedExpressions& out)
{
    out.notes.clear();
    out.curves.clear();

    const auto bytes = (const std::uint8_t*) data;

    std::uint16_t version = packetVersion;
    if (auto error = checkFrame (bytes, length, usedMagic,
                                 { "not a used expressions packet", "unsupported used expressions packet version" },
                                 markedRelVersion, &version);
        ! error.empty())
        return error;

    const auto noteCount = ByteCursor (bytes + 6, 4).u32le();

    if (noteCount != expectedNotes)
        return "note count does not match used notes";

    FieldReader reader (bytes, length - 4);
    UsedExpressions used;
    used.notes.reserve (std::min<std::size_t> (noteCount, reader.remaining() / minNoteEntrySize));
    std::uint64_t pointTotal = 0;

    for (std::uint32_t i = 0; i < noteCount; ++i)
    {
        auto& note = used.notes.emplace_back();
        std::uint8_t expressionCount = 0;
        const bool rel = version == markedRelVersion
                             ? reader.markedText (note.rel, i > 0 ? &used.notes[i - 1].rel : nullptr)
                             : reader.text (note.rel);

        if (! rel || ! reader.byte (expressionCount))
            return "packet ends inside note";

        if (expressionCount > maxNoteExpressions)
            return "more than 8 expressions on a note";

        note.expressions.resize (expressionCount);

        for (auto& expression : note.expressions)
        {
            std::uint32_t pointCount = 0;
            std::vector<TextPoint> texts;

            // The order of the conditions matters: each read depends on the one before it, and the
            // point total is checked before any point is read. A failure of any of them, a time
            // without ticks included, gives the same error text.
            const bool read = reader.text (expression.expression) && ! expression.expression.empty()
                              && reader.text (expression.unit) && reader.le32 (pointCount)
                              && pointTotal + pointCount <= expressionPacketPointLimit
                              && readTextPoints (reader, pointCount, texts) && toTickPoints (texts, expression.points);

            if (! read)
                return "packet ends inside expression";

            pointTotal += pointCount;
        }
    }

    std::uint32_t curveCount = 0;

    if (! reader.le32 (curveCount))
        return "packet ends before curves";

    if (curveCount > curveLimit)
        return "too many curves";

    used.curves.reserve (std::min<std::size_t> (curveCount, reader.remaining() / minCurveEntrySize));

    for (std::uint32_t i = 0; i < curveCount; ++i)
    {
        auto& curve = used.curves.emplace_back();
        std::uint32_t nestedLength = 0;
        const std::uint8_t* nested = nullptr;
        std::vector<TextPoint> texts;

        // The nested length is tested against the rest of the outer packet before the block is
        // decoded. A length of 0 fails too, as a curve packet has at least 14 bytes. The points
        // are counted after decoding, since their number stands inside the nested packet.
        const bool read = reader.text (curve.expression) && ! curve.expression.empty() && reader.text (curve.channel)
                          && reader.text (curve.controller) && reader.text (curve.key) && reader.text (curve.unit)
                          && reader.le32 (nestedLength) && reader.block (nestedLength, nested)
                          && decodeCurvePacket (nested, nestedLength, texts).empty()
                          && pointTotal + texts.size() <= expressionPacketPointLimit
                          && toTickPoints (texts, curve.points);

        if (! read)
            return "packet ends inside curve";

        pointTotal += curve.points.size();
    }

    if (! reader.atEnd())
        return "bytes after last curve";

    out = std::move (used);
    return {};
}

void mergeSoundingNoteFields (std::vector<SoundingNote>& target, const std::vector<SoundingNote>& source)
{
    // Notes are paired by position. When the lists differ in length, the surplus notes of the
    // target stay as they are and those of the source are ignored.
    const auto count = std::min (target.size(), source.size());

    for (std::size_t i = 0; i < count; ++i)
    {
        auto& note = target[i];
        const auto& from = source[i];
        // Only these five fields are taken over; whatever else the target note holds is kept.
        note.time = from.time;
        note.key = from.key;
        note.duration = from.duration;
        note.channel = from.channel;
        note.vel = from.vel;
    }
}

} // namespace sarnik
