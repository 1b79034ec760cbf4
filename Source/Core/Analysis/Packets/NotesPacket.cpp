/*
 * Packs note lists into a checksummed binary packet and reads them back. A packet is a 10-byte
 * header, then five length-prefixed texts per note (time, duration, key, velocity, channel), then
 * a CRC-32 of everything before it. Encoding sounding notes converts the numbers to texts and
 * hands them to the text encoder, while their decoder parses the bytes directly after the same
 * frame check. Functions that can fail return an empty string for success and a message otherwise,
 * and fill their output only on success.
 */
#include "Core/Analysis/Packets/NotesPacket.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace sarnik
{

namespace
{
constexpr std::uint8_t notesMagic[4] = { 0x53, 0x52, 0x4E, 0x50 }; // "SRNP"
constexpr std::uint16_t notesVersion = 1;
// Four bytes of magic, two of version and four of note count; the count therefore starts at offset
// 6.
constexpr std::size_t headerSize = 10;
// The header plus the 4-byte checksum, with no notes between them.
constexpr std::size_t emptyPacketSize = 14;
constexpr std::size_t maxFieldLength = 255;
// Five length bytes: the least a note record can take, so a count in the
// header never reserves more notes than the bytes can hold.
constexpr std::size_t minNoteRecordSize = 5;

// Writing byte by byte fixes the order in the packet, whatever the byte order of the machine.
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

std::uint16_t readLe16 (const std::uint8_t* bytes)
{
    return (std::uint16_t) (bytes[0] | (bytes[1] << 8));
}

std::uint32_t readLe32 (const std::uint8_t* bytes)
{
    return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16)
           | ((std::uint32_t) bytes[3] << 24);
}

// The minimum length also covers the count at offsets 6 to 9, which the caller reads next.
bool hasNotesHeader (const std::uint8_t* bytes, std::size_t length)
{
    return bytes != nullptr && length >= emptyPacketSize && std::equal (notesMagic, notesMagic + 4, bytes)
           && readLe16 (bytes + 4) == notesVersion;
}

/** Appends one text field, or returns why it cannot be written. */
std::string appendField (std::vector<std::uint8_t>& out, const std::string& text, std::size_t index,
                         const char* name, bool required)
{
    // The length goes into a single byte, so a longer text would have its size cut off. Both
    // checks come before the first write, and a refused field leaves nothing behind.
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
    // Static, because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return text.has_value() ? *text : empty;
}

/** Reads one text field that must end before `end`. */
bool readField (const std::uint8_t* bytes, std::size_t& position, std::size_t end, std::string& text)
{
    if (position >= end)
        return false;

    const std::size_t size = bytes[position++];

    // The length byte has been consumed, and position is at most end, so the subtraction cannot
    // wrap. Adding size to position first would bring no such certainty.
    if (end - position < size)
        return false;

    text.assign ((const char*) bytes + position, size);
    position += size;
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

    // Parsing stops at the first character that does not belong, so "12a" fails because stop is
    // not at the end. A leading plus or space fails as well.
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;

    return value;
}

/** Checks length, magic, version, checksum and count; on success `count` is
    the header's note count and `end` the offset of the checksum. */
std::string checkFrame (const std::uint8_t* bytes, std::size_t length, std::uint32_t& count, std::size_t& end)
{
    // A null pointer is treated as an empty packet, so the length test below returns before any
    // byte is read.
    if (bytes == nullptr)
        length = 0;

    if (length < emptyPacketSize)
        return "packet is too short: " + std::to_string (length) + " bytes";

    if (! std::equal (notesMagic, notesMagic + 4, bytes))
        return "not a notes packet";

    const auto version = readLe16 (bytes + 4);

    if (version != notesVersion)
        return "Paketversion " + std::to_string (version) + " nicht lesbar";

    // The last four bytes are the checksum; everything before them, header included, is what it
    // covers.
    end = length - 4;

    if (packetCrc32 (bytes, end) != readLe32 (bytes + end))
        return "checksum does not match";

    count = readLe32 (bytes + 6);

    // The limit applies even when the checksum matches, since a matching checksum says nothing
    // about the size of the count.
    if (count > notesPacketNoteLimit)
        return "too many notes: " + std::to_string (count);

    return {};
}

/** One text field that must end before `end`, without copying it. */
bool viewField (const std::uint8_t* bytes, std::size_t& position, std::size_t end, std::string_view& text)
{
    // The view points into the packet and holds only as long as those bytes do.
    if (position >= end)
        return false;

    const std::size_t size = bytes[position++];

    if (end - position < size)
        return false;

    text = std::string_view ((const char*) bytes + position, size);
    position += size;
    return true;
}

void release (std::vector<std::uint8_t>& out)
{
    // Swapping with an empty vector gives the memory back, which clear would not have to do.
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
        // A piece of at most 2^30 bytes fits zlib's 32-bit length. The running value is fed back
        // in, so the pieces give the same checksum as one pass.
        const auto piece = (uInt) std::min<std::size_t> (length, 1u << 30);
        crc = crc32 (crc, bytes, piece);
        bytes += piece;
        length -= piece;
    }

    return (std::uint32_t) crc;
}

// On any error the output is emptied, so a caller does not see half a packet. The message names
// the note by its zero-based index.
std::string encodeNotesPacket (const std::vector<ProjectNote>& notes, std::vector<std::uint8_t>& out)
{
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
        // Fields must go out in the order the decoders read them. Each step runs only while no
        // error is set, so the first failure is the one reported.
        auto error = appendField (out, note.time, i, "time", true);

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

    // The checksum is computed before its own bytes are appended, and so covers exactly the header
    // and the notes.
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

    std::vector<ProjectNote> notes;
    // A 24-byte packet that claims 1000000 notes has end at 20, so room is reserved for (20 - 10)
    // / 5 = 2 notes only.
    notes.reserve (std::min<std::size_t> (count, (end - headerSize) / minNoteRecordSize));
    std::size_t position = headerSize;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string fields[5];

        for (auto& field : fields)
            if (! readField (bytes, position, end, field))
                return "packet ends inside note " + std::to_string (i);

        if (fields[0].empty() || fields[1].empty() || fields[2].empty())
            return "note " + std::to_string (i) + " misses time, duration or key";

        // The note is added once its three required fields are known to be present. Empty velocity
        // and channel stay absent, the reverse of what the encoder writes for them.
        auto& note = notes.emplace_back();
        note.time = std::move (fields[0]);
        note.duration = std::move (fields[1]);
        note.key = std::move (fields[2]);

        if (! fields[3].empty())
            note.vel = std::move (fields[3]);
        if (! fields[4].empty())
            note.channel = std::move (fields[4]);
    }

    // Reading never passes end, so a difference here means bytes left over and the subtraction
    // cannot wrap.
    if (position != end)
        return "packet has " + std::to_string (end - position) + " bytes after the last note";

    // The result is handed over only after the last check; until then the caller's vector stays
    // empty.
    out = std::move (notes);
    return {};
}

// Reads the count from the header alone, without checking the checksum, the note limit or the
// records. A full decode may still refuse the same packet.
std::optional<std::uint32_t> notesPacketCount (const void* data, std::size_t length)
{
    const auto bytes = (const std::uint8_t*) data;

    if (! hasNotesHeader (bytes, length))
        return std::nullopt;

    return readLe32 (bytes + 6);
}

std::string encodeSoundingNotes (const std::vector<SoundingNote>& notes, std::vector<std::uint8_t>& out)
{
    release (out);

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

    // The text encoder repeats the general checks, including the 255-byte limit that a long
    // velocity can break.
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

    std::vector<SoundingNote> notes;
    notes.reserve (std::min<std::size_t> (count, (end - headerSize) / minNoteRecordSize));
    std::size_t position = headerSize;
    // A packet that is broken further on reports that first, as the text decoding does.
    std::optional<std::uint32_t> firstOutOfRange;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string_view fields[5];

        for (auto& field : fields)
            if (! viewField (bytes, position, end, field))
                return "packet ends inside note " + std::to_string (i);

        if (fields[0].empty() || fields[1].empty() || fields[2].empty())
            return "note " + std::to_string (i) + " misses time, duration or key";

        // Once a note is out of range, the rest are walked only for their structure. With note 2
        // out of range and the packet cut short in note 5, the message is about note 5.
        if (firstOutOfRange.has_value())
            continue;

        const auto time = wholeNumber<std::int64_t> (fields[0]);
        const auto duration = wholeNumber<std::int64_t> (fields[1]);
        const auto key = wholeNumber<std::int32_t> (fields[2]);
        std::optional<std::int32_t> channel;
        // An absent channel is fine, but a channel text that does not parse, or lies outside 0 to
        // 15, puts the note out of range.
        bool channelFits = true;

        if (! fields[4].empty())
        {
            channel = wholeNumber<std::int32_t> (fields[4]);
            channelFits = channel.has_value() && *channel >= 0 && *channel <= 15;
        }

        if (! time || *time < 0 || ! duration || *duration < 0 || ! key || *key < 0 || *key > 127 || ! channelFits)
        {
            firstOutOfRange = i;
            continue;
        }

        auto& note = notes.emplace_back();
        note.time = *time;
        note.duration = *duration;
        note.key = *key;
        note.channel = channel;
        // Copies the view into a string of its own, so the note does not depend on the packet's
        // memory.
        if (! fields[3].empty())
            note.vel.emplace (fields[3]);
    }

    if (position != end)
        return "packet has " + std::to_string (end - position) + " bytes after the last note";

    if (firstOutOfRange.has_value())
        return "sounding note " + std::to_string (*firstOutOfRange) + " is out of range";

    out = std::move (notes);
    return {};
}

} // namespace sarnik
