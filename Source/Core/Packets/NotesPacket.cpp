/*
 * Writes lists of notes as checksummed packets and reads them back. The encoders build the frame
 * front to back in `out` and append the checksum last; both decoders pass checkFrame before they
 * touch a record. Sounding notes are written by turning their numbers into texts for
 * encodeNotesPacket, yet read directly from the packet's bytes, so a change to the record layout
 * or its checks has to be made in both decoders. The decoders gather notes in a local list and
 * move it to `out` only after the last check, which keeps a failed read from handing over half a
 * list.
 */
#include "Core/Packets/NotesPacket.h"

#include "Core/Formats/ByteCursor.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>
#include <string_view>

namespace sarnik
{

namespace
{
constexpr std::uint8_t notesMagic[4] = { 0x53, 0x52, 0x4E, 0x50 }; // "SRNP"
constexpr std::uint16_t notesVersion = 1;
// Magic 4, version 2 and count 4 bytes make 10; with the 4 checksum bytes a packet of no notes has
// 14.
constexpr std::size_t headerSize = 10;
constexpr std::size_t emptyPacketSize = 14;
constexpr std::size_t maxFieldLength = 255;
// Five length bytes: the least a note record can take, so a count in the
// header never reserves more notes than the bytes can hold.
constexpr std::size_t minNoteRecordSize = 5;

void appendLe16 (std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back ((std::uint8_t) (value & 0xFF));
    out.push_back ((std::uint8_t) (value >> 8));
}

void appendLe32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back ((std::uint8_t) ((value >> shift) & 0xFF));
}

bool hasNotesHeader (const std::uint8_t* bytes, std::size_t length)
{
    // The length test has to come before the others, since they read the first six bytes.
    return bytes != nullptr && length >= emptyPacketSize && std::equal (notesMagic, notesMagic + 4, bytes)
           && ByteCursor (bytes + 4, 2).u16le() == notesVersion;
}

/** Appends one text field, or returns why it cannot be written. */
std::string appendField (std::vector<std::uint8_t>& out, const std::string& text, std::size_t index,
                         const char* name, bool required)
{
    // The length goes out as one byte, so a text of 256 bytes would be written with length 0 and
    // throw off each field after it.
    if (text.size() > maxFieldLength)
        return "note " + std::to_string (index) + ": " + name + " is longer than 255 bytes";

    if (required && text.empty())
        return "note " + std::to_string (index) + ": " + name + " is empty";

    out.push_back ((std::uint8_t) text.size());
    out.insert (out.end(), text.begin(), text.end());
    return {};
}

const std::string& textOrEmpty (const std::optional<std::string>& text)
{
    // Static because a reference is returned: a local empty string would be gone before the caller
    // could read it.
    static const std::string empty;
    return text.has_value() ? *text : empty;
}

/** Views one text field: a length byte and that many bytes, without copying them. */
bool viewField (ByteCursor& fields, std::string_view& text)
{
    // The length must be read before the text it measures. One ok() after both reads covers a
    // missing length byte as well as a text cut short. The view points into the packet, so it
    // holds only as long as those bytes do.
    const auto size = fields.u8();
    text = fields.text (size);
    return fields.ok();
}

/** Reads one text field: a length byte and that many bytes. */
bool readField (ByteCursor& fields, std::string& text)
{
    std::string_view body;
    if (! viewField (fields, body))
        return false;

    text.assign (body);
    return true;
}

/** A minus sign at most, then only digits, with a value that fits T. */
template <typename T>
std::optional<T> wholeNumber (std::string_view text)
{
    T value {};
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars (begin, end, value, 10);

    // from_chars stops at the first character that does not belong, so "12a" is caught by stop !=
    // end; a value too large for T comes back as an error.
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;

    return value;
}

/** wholeNumber, with the short texts of note fields read in line: three of
    these per note were most of a decode. False when the text is no number. */
template <typename T>
inline bool readWholeNumber (std::string_view text, T& value)
{
    static_assert (std::is_signed_v<T>);
    const bool negative = ! text.empty() && text.front() == '-';
    const auto digits = text.substr (negative ? 1 : 0);

    // Up to digits10 digits always fit; longer ones take the general way.
    if (digits.empty() || digits.size() > (std::size_t) std::numeric_limits<T>::digits10)
    {
        // For 32 bits digits10 is 9, so the ten digits of "2147483647" come here and pass, while
        // "2147483648" is refused. An empty text and a lone "-" also end here and fail.
        const auto number = wholeNumber<T> (text);
        value = number.value_or (T {});
        return number.has_value();
    }

    T sum = 0;
    for (const char c : digits)
    {
        // Unsigned arithmetic lets one comparison reject both sides: '/' lies one below '0' and
        // wraps to a huge value. The cast through unsigned char keeps bytes above 127 from turning
        // negative.
        const auto digit = (unsigned) (unsigned char) c - (unsigned) '0';
        if (digit > 9)
            return false;
        sum = (T) (sum * 10 + (T) digit);
    }
    // Leading zeros and a minus before zero are accepted: "007" gives 7 and "-0" gives 0, which
    // then passes the callers' tests for negative values.
    value = negative ? (T) -sum : sum;
    return true;
}

/** Checks length, magic, version, checksum and count; on success `count` is
    the header's note count and `end` the offset of the checksum. */
std::string checkFrame (const std::uint8_t* bytes, std::size_t length, std::uint32_t& count, std::size_t& end)
{
    // Null counts as no bytes, so the length test below returns before the pointer is used.
    if (bytes == nullptr)
        length = 0;

    if (length < emptyPacketSize)
        return "packet is too short: " + std::to_string (length) + " bytes";

    if (! std::equal (notesMagic, notesMagic + 4, bytes))
        return "not a notes packet";

    ByteCursor header (bytes + 4, headerSize - 4);
    const auto version = header.u16le();

    // Tested before the checksum, so a packet of another version is reported as that and not as
    // damaged.
    if (version != notesVersion)
        return "Paketversion " + std::to_string (version) + " nicht lesbar";

    // At least headerSize, as length is 14 or more here; the decoders rely on this when they
    // subtract headerSize from it.
    end = length - 4;

    if (packetCrc32 (bytes, end) != ByteCursor (bytes + end, 4).u32le())
        return "checksum does not match";

    // The cursor stands behind the version, at byte 6 of the packet. Reading the count after the
    // checksum test means a damaged count shows up as a checksum error.
    count = header.u32le();

    if (count > notesPacketNoteLimit)
        return "too many notes: " + std::to_string (count);

    return {};
}

void release (std::vector<std::uint8_t>& out)
{
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap (out);
}
} // namespace

std::uint32_t packetCrc32 (const void* data, std::size_t length)
{
    auto crc = crc32 (0L, Z_NULL, 0);
    auto bytes = (const Bytef*) data;

    // zlib counts in uInt; very long inputs go in pieces.
    while (length > 0 && bytes != nullptr)
    {
        // Each call continues from the previous checksum, so the pieces give the same result as
        // one run over all bytes.
        const auto piece = (uInt) std::min<std::size_t> (length, 1u << 30);
        crc = crc32 (crc, bytes, piece);
        bytes += piece;
        length -= piece;
    }

    return (std::uint32_t) crc;
}

std::uint32_t packetCrc32Combined (std::uint32_t first, std::uint32_t second, std::size_t secondLength)
{
    // Works from the two checksums without reading the bytes again. The order matters, and the
    // length must be that of the second run.
    return (std::uint32_t) crc32_combine (first, second, (z_off_t) secondLength);
}

std::string encodeNotesPacket (const std::vector<ProjectNote>& notes, std::vector<std::uint8_t>& out)
{
    // Emptied before any check, so the early return below also leaves nothing behind.
    release (out);

    if (notes.size() > notesPacketNoteLimit)
        return "too many notes: " + std::to_string (notes.size());

    out.reserve (emptyPacketSize + 24 * notes.size());
    out.insert (out.end(), notesMagic, notesMagic + 4);
    appendLe16 (out, notesVersion);
    appendLe32 (out, (std::uint32_t) notes.size());

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        auto error = appendField (out, note.time, i, "time", true);

        // Each step runs only while no error is set, so the first failure is the one returned. The
        // order time, duration, key, vel, channel is the record layout that both decoders read by
        // index.
        if (error.empty())
            error = appendField (out, note.duration, i, "duration", true);
        if (error.empty())
            error = appendField (out, note.key, i, "key", true);
        if (error.empty())
            error = appendField (out, textOrEmpty (note.vel), i, "vel", false);
        if (error.empty())
            error = appendField (out, textOrEmpty (note.channel), i, "channel", false);

        if (! error.empty())
        {
            release (out);
            return error;
        }
    }

    // The checksum is computed before its own four bytes are appended, so it covers exactly the
    // header and the records.
    appendLe32 (out, packetCrc32 (out.data(), out.size()));
    return {};
}

std::string decodeNotesPacket (const void* data, std::size_t length, std::vector<ProjectNote>& out)
{
    out.clear();

    const auto bytes = (const std::uint8_t*) data;
    std::uint32_t count = 0;
    std::size_t end = 0;

    if (auto error = checkFrame (bytes, length, count, end); ! error.empty())
        return error;

    ByteCursor records (bytes + headerSize, end - headerSize);
    std::vector<ProjectNote> notes;
    // The smaller number wins: a header claiming 4,000,000 notes over 50 record bytes reserves
    // room for 10.
    notes.reserve (std::min<std::size_t> (count, records.remaining() / minNoteRecordSize));

    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string fields[5];

        for (auto& field : fields)
            if (! readField (records, field))
                return "packet ends inside note " + std::to_string (i);

        if (fields[0].empty() || fields[1].empty() || fields[2].empty())
            return "note " + std::to_string (i) + " misses time, duration or key";

        auto& note = notes.emplace_back();
        note.time = std::move (fields[0]);
        note.duration = std::move (fields[1]);
        note.key = std::move (fields[2]);

        if (! fields[3].empty())
            note.vel = std::move (fields[3]);
        if (! fields[4].empty())
            note.channel = std::move (fields[4]);
    }

    // The count must use up the records exactly; bytes left over are an error even though the
    // checksum matched.
    if (! records.atEnd())
        return "packet has " + std::to_string (records.remaining()) + " bytes after the last note";

    out = std::move (notes);
    return {};
}

std::optional<std::uint32_t> notesPacketCount (const void* data, std::size_t length)
{
    const auto bytes = (const std::uint8_t*) data;

    if (! hasNotesHeader (bytes, length))
        return std::nullopt;

    // Only what the header claims: neither notesPacketNoteLimit nor the bytes that follow are
    // compared with it.
    return ByteCursor (bytes + 6, 4).u32le();
}

std::string encodeSoundingNotes (const std::vector<SoundingNote>& notes, std::vector<std::uint8_t>& out)
{
    release (out);

    // This lower limit applies to writing only; decodeSoundingNotes takes as many notes as
    // checkFrame allows.
    if (notes.size() > soundingNotesPacketLimit)
        return "too many sounding notes: " + std::to_string (notes.size());

    std::vector<ProjectNote> texts;
    texts.reserve (notes.size());

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];

        // An empty text would come back as an absent velocity.
        if (note.vel.has_value() && note.vel->empty())
            return "sounding note " + std::to_string (i) + ": vel is present but empty";

        auto& text = texts.emplace_back();
        text.time = std::to_string (note.time);
        text.duration = std::to_string (note.duration);
        text.key = std::to_string (note.key);
        text.vel = note.vel;

        if (note.channel.has_value())
            text.channel = std::to_string (*note.channel);
    }

    // The length limit on vel is enforced in there, so such an error speaks of a "note", not a
    // "sounding note".
    return encodeNotesPacket (texts, out);
}

std::string decodeSoundingNotes (const void* data, std::size_t length, std::vector<SoundingNote>& out)
{
    // Read straight from the packet's bytes: the same checks and messages as
    // decodeNotesPacket followed by the conversion, without the texts between.
    out.clear();

    const auto bytes = (const std::uint8_t*) data;
    std::uint32_t count = 0;
    std::size_t end = 0;

    if (auto error = checkFrame (bytes, length, count, end); ! error.empty())
        return error;

    ByteCursor records (bytes + headerSize, end - headerSize);
    std::vector<SoundingNote> notes;
    notes.reserve (std::min<std::size_t> (count, records.remaining() / minNoteRecordSize));
    // A packet that is broken further on reports that first, as the text decoding does.
    std::optional<std::uint32_t> firstOutOfRange;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string_view fields[5];

        for (auto& field : fields)
            if (! viewField (records, field))
                return "packet ends inside note " + std::to_string (i);

        if (fields[0].empty() || fields[1].empty() || fields[2].empty())
            return "note " + std::to_string (i) + " misses time, duration or key";

        // Skips the conversion but not the field reads above, so the rest of the packet is still
        // checked. With key "128" in note 3 and the bytes ending in note 7, the error names note
        // 7.
        if (firstOutOfRange.has_value())
            continue;

        std::int64_t time = 0, duration = 0;
        std::int32_t key = 0, channel = 0;
        // An absent channel has to bypass the number test, which would refuse its empty text.
        const bool hasChannel = ! fields[4].empty();

        if (! readWholeNumber (fields[0], time) || time < 0 || ! readWholeNumber (fields[1], duration) || duration < 0
            || ! readWholeNumber (fields[2], key) || key < 0 || key > 127
            || (hasChannel && (! readWholeNumber (fields[4], channel) || channel < 0 || channel > 15)))
        {
            firstOutOfRange = i;
            continue;
        }

        auto& note = notes.emplace_back();
        note.time = time;
        note.duration = duration;
        note.key = key;
        if (hasChannel)
            note.channel = channel;
        // Copies the viewed bytes, so the note no longer depends on `data`.
        if (! fields[3].empty())
            note.vel.emplace (fields[3]);
    }

    if (! records.atEnd())
        return "packet has " + std::to_string (records.remaining()) + " bytes after the last note";

    // Reported last, once the whole packet has proved well formed.
    if (firstOutOfRange.has_value())
        return "sounding note " + std::to_string (*firstOutOfRange) + " is out of range";

    out = std::move (notes);
    return {};
}

} // namespace sarnik
