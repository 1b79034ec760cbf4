/*
 * Decodes the basic pieces of an archive and builds the text that describes a failed read. The
 * read methods take the offset by reference and move it past what they consumed, checking each
 * range against the shared limit, which a caller can narrow for a while. Object heads build on
 * class names, which build on numbers and texts. On the way the reader notes the last class word
 * and the latest six object heads, which have the form cubaseFailureDetail takes.
 */
#include "Core/Readers/Cubase/CubaseArchive.h"

#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <limits>

namespace sarnik
{
namespace
{
constexpr const char* hexDigits = "0123456789abcdef";

// Writes the bytes from "from" up to but not including "to", two digits each, with a bar before
// the marked byte. The caller keeps the range inside the data.
void appendHex (std::string& out, const std::uint8_t* bytes, std::uint64_t from, std::uint64_t to,
                std::optional<std::uint64_t> mark = std::nullopt)
{
    for (auto i = from; i < to; ++i)
    {
        if (mark && *mark == i)
            out += '|';
        out += hexDigits[bytes[i] >> 4];
        out += hexDigits[bytes[i] & 0xF];
    }
}

} // namespace

// The bytes are not copied and the archive is held by reference, so both must outlive the reader.
// The device reader gets the full size, and later changes of limit do not reach it.
CubaseArchiveReader::CubaseArchiveReader (const std::uint8_t* bytes, std::size_t length, std::uint32_t width,
                                          CubaseArchive& target)
    : data (bytes), size (length), wordWidth (width), archive (target), limit (length)
{
    deviceReader.bytes = bytes;
    deviceReader.size = length;
    deviceReader.wordWidth = width;
}

void CubaseArchiveReader::failAt (std::uint64_t offset, const std::string& what) const
{
    throw cubase::Failure ("Archive byte " + std::to_string (offset) + what);
}

// The offset moves by the whole stored length, however much is trimmed from the returned text.
std::string CubaseArchiveReader::readArchiveText (std::uint64_t& offset) const
{
    const auto length = readArchiveNumber (offset, 4);
    checkArchiveRange (offset, length);
    std::size_t end = (std::size_t) length;
    const auto* text = data + offset;
    // The byte order mark is looked for at the end of the text, and before the zeros go: "Ab", 00,
    // EF BB BF is cut from 6 bytes to 3, then to 2. In the other order the zero would stay.
    if (end >= 3 && text[end - 3] == 0xEF && text[end - 2] == 0xBB && text[end - 1] == 0xBF)
        end -= 3;
    while (end > 0 && text[end - 1] == 0)
        --end;
    offset += length;
    // Versions before Unicode texts wrote the Windows code page: such names
    // and file names are not UTF-8.
    if (! isWellFormedUtf8 (text, end))
        return cp1252ToUtf8 (text, end);
    return std::string ((const char*) text, end);
}

// Reads class words until one settles the name. Definitions are stored under the offset of their
// own word, because later references name that offset.
std::string CubaseArchiveReader::readClassName (std::uint64_t& offset)
{
    const auto marker = allOnes();
    while (true)
    {
        lastMarker = offset;
        const auto wordOffset = offset;
        const auto word = readArchiveNumber (offset, wordWidth);
        // Both definition words also have the top bit set, so they must be tested before the
        // reference case.
        if (word == marker || word == marker - 1)
        {
            auto name = readArchiveText (offset);
            if (offset > limit || limit - offset < 2)
                failAt (offset, ": file is cut off");
            offset += 2;
            classNames[wordOffset] = name;
            if (word == marker)
                return name;
            // A word of all ones less one records its name and reads on, so the caller gets the
            // name that ends the chain.
            continue;
        }
        if (! topBitSet (word))
            failAt (wordOffset, ": no marker");
        // The rest of the word is the archive offset of the definition: with 4-byte words,
        // 0x80000120 refers to 0x120.
        const auto target = word & ~((std::uint64_t) 1 << (8 * wordWidth - 1));
        if (const auto found = classNames.find (target); found != classNames.end())
            return found->second;
        // The definition has not been read yet, for instance because it lies in an object that was
        // passed over. It is read through a separate offset, so the caller's position stays just
        // after the reference.
        auto at = target;
        const auto definition = readArchiveNumber (at, wordWidth);
        if (definition != marker && definition != marker - 1)
            failAt (wordOffset, ": reference without marker");
        auto name = readArchiveText (at);
        classNames[target] = name;
        return name;
    }
}

// Leaves the offset at the end of the object, so a caller that ignores the content is already at
// the next one. To read the content, start from head.start.
CubaseObjectHead CubaseArchiveReader::readObjectHead (std::uint64_t& offset)
{
    auto className = readClassName (offset);
    const auto length = readArchiveNumber (offset, wordWidth);
    // Subtracting avoids the overflow that offset + length could have with a huge length; the read
    // before ensures that offset is not above limit.
    if (limit - offset < length)
        failAt (offset, ": object is cut off");
    // The name is copied here before the head takes it by move below.
    recent[recentNext] = { className, offset };
    recentNext = (recentNext + 1) % 6;
    recentCount = std::min<std::size_t> (recentCount + 1, 6);
    CubaseObjectHead head { std::move (className), offset, offset + length };
    offset = head.end;
    return head;
}

std::optional<CubaseObjectHead> CubaseArchiveReader::readOptionalObject (std::uint64_t& offset)
{
    // A word without the top bit marks an empty slot and is consumed alone; otherwise the same
    // word is read again as the class word.
    if (topBitSet (wordAt (offset)))
        return readObjectHead (offset);
    offset += wordWidth;
    return std::nullopt;
}

void CubaseArchiveReader::checkInsideParent (const CubaseObjectHead& head, std::uint64_t parentEnd) const
{
    // readObjectHead checks only against limit, which may reach further than the parent. Ending
    // exactly with the parent is allowed.
    if (parentEnd < head.end)
        failAt (head.start, ": " + head.className + " exceeds its parent object");
}

// The head takes 26 bytes: a 2-byte number and three 8-byte reals, read in stored order.
CubaseArchiveReader::EventHead CubaseArchiveReader::readEventHead (std::uint64_t& offset) const
{
    EventHead head;
    head.flags = (std::uint16_t) readArchiveNumber (offset, 2);
    head.start = readArchiveReal (offset, 8);
    head.length = readArchiveReal (offset, 8);
    head.offset = readArchiveReal (offset, 8);
    return head;
}

std::vector<std::string> CubaseArchiveReader::recentObjects() const
{
    std::vector<std::string> list;
    for (std::size_t i = 0; i < recentCount; ++i)
    {
        // Adding 6 keeps the unsigned difference from going below zero. With 6 entries and
        // recentNext at 2, the slots come as 2, 3, 4, 5, 0, 1, the oldest being the next to be
        // overwritten.
        const auto& entry = recent[(recentNext + 6 - recentCount + i) % 6];
        list.push_back (entry.className + " @" + std::to_string (entry.start));
    }
    return list;
}

std::string cubaseFailureDetail (const std::uint8_t* bytes, std::size_t size, std::optional<std::uint64_t> marker,
                                 const std::vector<std::string>& recent)
{
    const auto head = std::min<std::uint64_t> (size, 192);
    std::string detail = "size " + std::to_string (size) + " | head ";
    appendHex (detail, bytes, 0, head);
    detail += " | head text ";
    for (std::uint64_t i = 0; i < head; ++i)
        detail += bytes[i] >= 32 && bytes[i] <= 126 ? (char) bytes[i] : '.';
    if (! recent.empty())
    {
        detail += " | recent";
        for (const auto& entry : recent)
            detail += " " + entry;
    }
    if (marker && *marker < size)
    {
        const auto at = *marker;
        // The window holds up to 32 bytes before the marker and 64 from it on, clipped to the
        // data: size 100 and marker 10 give bytes 0 to 73.
        const auto from = at - std::min<std::uint64_t> (at, 32);
        const auto to = at + std::min<std::uint64_t> (size - at, 64);
        detail += " | last marker at file byte " + std::to_string (at) + " | bytes from " + std::to_string (from) + " ";
        appendHex (detail, bytes, from, to, at);
    }
    return detail;
}

// Reading stops at the first character that is not a digit, so "13.0.40" gives 13.
std::int64_t cubaseVersionNumber (const std::optional<std::string>& version)
{
    if (! version)
        return 0;
    const auto& text = *version;
    std::size_t i = 0;
    while (i < text.size() && std::isspace ((unsigned char) text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    {
        // Digits that could overflow are dropped while the loop still passes over them, so a very
        // long number keeps its leading digits.
        if (value < std::numeric_limits<std::int64_t>::max() / 10)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

std::string cubaseTrackId (std::size_t index)
{
    return "cubase_track_" + std::to_string (index);
}

} // namespace sarnik
