/*
 * Turns the bytes of a Reason file into a song: a name list and a body cut into a flat chunk list.
 * parseReasonSong decides which saved state is newer, reads both streams, scans them for the
 * offsets of names and body, and builds the song from the newer one or else the older. A scan
 * holds offsets only, so it must be used with the stream it was made from. The lookups at the end
 * depend on each chunk's endIndex, which is final only once parsing has succeeded. Chunk lengths
 * are big-endian, and a chunk of odd length is followed by one pad byte.
 */
#include "Core/Readers/Reason/ReasonFile.h"

#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
constexpr std::size_t bodyHeadBytes = 128;
const std::uint8_t lockMark[8]{0xE7, 0x1F, 0xDE, 0x31, 0x00, 0x00, 0x40, 0x00};

// Each byte is widened before its shift, since a byte promoted to int could overflow when shifted
// by 24. The bytes 00 00 01 2C give 300.
std::uint32_t be32 (const std::uint8_t* b)
{
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}

// Space is allowed because an id can be padded with it, as "CAT " is.
bool printableId (const std::uint8_t* b)
{
    return std::all_of (b, b + 4, [] (std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

bool isId (const std::uint8_t* b, const char* id)
{
    return std::memcmp (b, id, 4) == 0;
}

// Starts at 4 to pass the form's type. A pair is added only when both the WWID and the BODY text
// were read; a repeated chunk replaces the earlier value. A text longer than its chunk is ignored,
// while a chunk longer than the form ends the loop and keeps what was read before it.
void readNameForm (const std::uint8_t* data, std::size_t size, std::vector<std::pair<std::string, std::string>>& names)
{
    std::optional<std::string> name;
    std::optional<std::string> text;
    for (std::size_t at = 4; at + 8 <= size;)
    {
        const auto length = be32 (data + at + 4);
        if (length > size - at - 8)
            break;
        const auto* chunk = data + at + 8;
        if (isId (data + at, "WWID") && length >= 10)
        {
            const auto n = be32 (chunk + 6);
            if (length - 10 >= n)
                name = reasonNameText (chunk + 10, n);
        }
        else if (isId (data + at, "BODY") && length >= 4)
        {
            const auto t = be32 (chunk);
            if (length - 4 >= t)
                text = reasonNameText (chunk + 4, t);
        }
        at += 8 + std::size_t (length) + (length % 2);
    }
    if (name && text)
        names.emplace_back (std::move (*name), std::move (*text));
}

std::vector<std::pair<std::string, std::string>> readNameList (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::pair<std::string, std::string>> names;
    // The size test comes first because size - 12 would wrap around for a shorter list.
    for (std::size_t at = 0; size >= 12 && at <= size - 12;)
    {
        const auto length = be32 (data + at + 4);
        if (length > size - at - 8)
            break;
        if (isId (data + at, "FORM") && length >= 4)
            readNameForm (data + at + 8, length, names);
        at += 8 + std::size_t (length) + (length % 2);
    }
    return names;
}
} // namespace

std::string reasonNameText (const std::uint8_t* bytes, std::size_t length)
{
    const auto* zero = static_cast<const std::uint8_t*> (std::memchr (bytes, 0, length));
    if (zero != nullptr)
        length = std::size_t (zero - bytes);
    // Tested after the cut, so bytes behind the zero have no say in the encoding. The bytes 41 E9
    // are not UTF-8 and become "Aé".
    if (isWellFormedUtf8 (bytes, length))
        return std::string (reinterpret_cast<const char*> (bytes), length);
    return cp1252ToUtf8 (bytes, length);
}

// Walks the top-level chunks without entering them. A BODY counts only after a REMB form, and the
// first that counts ends the scan. A malformed chunk also ends it, leaving the fields found so
// far.
ReasonSongPartScan scanReasonSongPart (const std::uint8_t* bytes, std::size_t length)
{
    ReasonSongPartScan scan;
    if (length < 12 || !isId (bytes, "FORM") || !isId (bytes + 8, "X15S"))
        return scan;
    bool bodyCounts = false;
    for (std::size_t at = 12; at + 8 <= length;)
    {
        const auto size = be32 (bytes + at + 4);
        if (!printableId (bytes + at) || size > length - at - 8)
            break;
        const auto* data = bytes + at + 8;
        if (isId (bytes + at, "CAT ") && size >= 4 && isId (data, "WWWI"))
        {
            scan.namesFound = true;
            scan.namesOffset = at + 12;
            scan.namesLength = size - 4;
        }
        else if (isId (bytes + at, "FORM") && size >= 4 && isId (data, "REMB"))
        {
            bodyCounts = true;
        }
        else if (isId (bytes + at, "BODY") && bodyCounts)
        {
            scan.bodyFound = true;
            scan.bodyOffset = at + 8;
            scan.bodyLength = size;
            const auto next = at + 8 + std::size_t (size) + (size % 2);
            // When the pad byte is missing, next is length + 1, so it is compared before the
            // subtraction, which would wrap. Since namesFound is required too, a true hashFollows
            // means that both the name and body offsets are set.
            scan.hashFollows = scan.namesFound && next <= length && length - next >= 8 && isId (bytes + next, "Hash") &&
                               be32 (bytes + next + 4) == 37;
            break;
        }
        at += 8 + std::size_t (size) + (size % 2);
    }
    return scan;
}

// Accepts "RS" or "RF" followed by four digits, unless the eight bytes at 120 equal the lock mark.
// The length test must stay first, as it covers all these reads.
bool isReadableSongBody (const std::uint8_t* body, std::size_t length)
{
    if (length < bodyHeadBytes)
        return false;
    if (!((body[0] == 'R' && body[1] == 'S') || (body[0] == 'R' && body[1] == 'F')))
        return false;
    for (int i = 2; i < 6; ++i)
        if (body[i] < '0' || body[i] > '9')
            return false;
    return std::memcmp (body + 120, lockMark, sizeof lockMark) != 0;
}

bool parseReasonChunks (ReasonSong& song, std::size_t start, std::size_t end, int depth)
{
    if (depth > 64)
        return false;
    while (true)
    {
        // Fewer than eight bytes left cannot hold a chunk head: none left is a proper end, one to
        // seven make the parse fail.
        if (end < start + 8)
            return start == end;
        const auto* head = song.body.data() + start;
        // Held in 64 bits so that adding the pad byte to 0xFFFFFFFF cannot wrap to zero and pass
        // the bounds test.
        const std::uint64_t size = be32 (head + 4);
        if (!printableId (head) || size + (size % 2) > end - start - 8)
            return false;
        const bool container = (isId (head, "FORM") || isId (head, "CAT ") || isId (head, "LIST")) && size >= 4;
        const auto index = song.chunks.size();
        ReasonChunk chunk;
        chunk.container = container;
        chunk.endIndex = index + 1;
        if (container)
        {
            chunk.tag.assign (reinterpret_cast<const char*> (head + 8), 4);
            chunk.offset = start + 12;
            chunk.size = std::size_t (size) - 4;
        }
        else
        {
            chunk.tag.assign (reinterpret_cast<const char*> (head), 4);
            chunk.offset = start + 8;
            chunk.size = std::size_t (size);
        }
        // Added before its children, which puts parents first. From here the entry is reached by
        // index, because the recursion can reallocate the vector. A FORM of size 20 at 128 gets
        // offset 140 and size 16; its children fill 140 to 156, and the next sibling starts at
        // 156.
        song.chunks.push_back (std::move (chunk));
        if (container)
        {
            if (!parseReasonChunks (song, start + 12, start + 8 + std::size_t (size), depth + 1))
                return false;
            song.chunks[index].endIndex = song.chunks.size();
        }
        start += 8 + std::size_t (size) + (size % 2);
    }
}

std::optional<ReasonSong> buildReasonSong (const X15Stream& stream, const ReasonSongPartScan& scan)
{
    const auto* body = stream.bytes.data() + scan.bodyOffset;
    if (!scan.hashFollows || !isReadableSongBody (body, scan.bodyLength))
        return std::nullopt;
    ReasonSong song;
    song.formatId.assign (reinterpret_cast<const char*> (body), 6);
    song.names = readNameList (stream.bytes.data() + scan.namesOffset, scan.namesLength);
    song.body.assign (body, body + scan.bodyLength);
    // The root's endIndex stays 0 until the parse is done. Parsing starts behind the 128-byte
    // head, yet offsets count from the start of the body. One bad chunk rejects the whole song.
    song.chunks.push_back ({"BODY", true, 0, 0, scan.bodyLength});
    if (!parseReasonChunks (song, bodyHeadBytes, scan.bodyLength, 1))
        return std::nullopt;
    song.chunks[0].endIndex = song.chunks.size();
    return song;
}

ReasonParseResult parseReasonSong (const std::uint8_t* data, std::size_t size)
{
    ReasonParseResult result;
    static const char oldHead[] = "Propellerheads Reason Song File";
    if (size >= 31 && std::memcmp (data, oldHead, 31) == 0)
    {
        result.message = "locked";
        return result;
    }
    if (size < 52 || std::memcmp (data, "X15_FILE", 8) != 0)
    {
        result.message = "not a Reason song";
        return result;
    }
    const auto newer = chooseX15Head (data, size);
    if (!newer)
    {
        result.message = "version unclear";
        return result;
    }
    const auto older = *newer == 16 ? std::uint64_t (34) : std::uint64_t (16);
    const auto newStream = readX15SongStream (data, size, *newer);
    // A newer stream that cannot be read ends the import here; the older copy is used only when
    // the newer stream was read but gives no song.
    if (!newStream.ok)
    {
        result.message = "song part damaged";
        return result;
    }
    const auto oldStream = readX15SongStream (data, size, older);
    const auto newScan = scanReasonSongPart (newStream.bytes.data(), newStream.bytes.size());
    const auto oldScan =
        oldStream.ok ? scanReasonSongPart (oldStream.bytes.data(), oldStream.bytes.size()) : ReasonSongPartScan{};
    // Tests the newer body, or the older if the newer stream has none, so that a locked song is
    // reported as such and not as damaged.
    const std::uint8_t* tested = nullptr;
    std::size_t testedLength = 0;
    if (newScan.bodyFound)
    {
        tested = newStream.bytes.data() + newScan.bodyOffset;
        testedLength = newScan.bodyLength;
    }
    else if (oldStream.ok && oldScan.bodyFound)
    {
        tested = oldStream.bytes.data() + oldScan.bodyOffset;
        testedLength = oldScan.bodyLength;
    }
    if (tested != nullptr && !isReadableSongBody (tested, testedLength))
    {
        result.message = "locked";
        return result;
    }
    if (auto song = buildReasonSong (newStream, newScan))
    {
        song->embeddedAudio = readEmbeddedAudioTable (data, size, *newer);
        result.song = std::move (song);
        return result;
    }
    if (oldStream.ok)
        if (auto song = buildReasonSong (oldStream, oldScan))
        {
            song->fromOlderCopy = true;
            result.song = std::move (song);
            return result;
        }
    result.message = "song part damaged";
    return result;
}

// Jumping to endIndex skips a child's whole subtree: if chunk 1 ends at 4 and the root at 5, the
// root's children are 1 and 4. A leaf ends at index + 1 and yields nothing.
std::vector<std::size_t> reasonChildChunks (const ReasonSong& song, std::size_t index)
{
    std::vector<std::size_t> children;
    for (auto i = index + 1; i < song.chunks[index].endIndex; i = song.chunks[i].endIndex)
        children.push_back (i);
    return children;
}

std::vector<std::size_t> childChunksWithId (const ReasonSong& song, std::size_t index, const std::string& tag)
{
    std::vector<std::size_t> found;
    for (auto i = index + 1; i < song.chunks[index].endIndex; ++i)
        if (song.chunks[i].tag == tag)
            found.push_back (i);
    return found;
}

std::optional<std::size_t> findReasonChildChunk (const ReasonSong& song, std::size_t index, const std::string& tag)
{
    for (auto i = index + 1; i < song.chunks[index].endIndex; i = song.chunks[i].endIndex)
        if (song.chunks[i].tag == tag)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> findReasonDescendant (const ReasonSong& song, std::size_t index, const std::string& tag)
{
    for (auto i = index + 1; i < song.chunks[index].endIndex; ++i)
        if (song.chunks[i].tag == tag)
            return i;
    return std::nullopt;
}

std::optional<std::string> findReasonName (const ReasonSong& song, const std::string& name)
{
    // With duplicate names the first entry in file order wins.
    for (const auto& [key, text] : song.names)
        if (key == name)
            return text;
    return std::nullopt;
}

} // namespace sarnik
