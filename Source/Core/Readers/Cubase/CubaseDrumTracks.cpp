/*
 * Decodes the stored value trees of drum patterns and of the track they belong to, and adds the
 * parts the converter makes of them to the track. readCubaseDrumTrack takes the pattern heads
 * queued in the reader, parses each into a tree, then looks for the track's own attributes, which
 * are located only by where they end. That search walks backwards from the track's end and tests
 * each candidate by parsing it. A cubase::Failure on the way is caught and turned into a count, so
 * a broken pattern does not stop the import.
 */
#include "Core/Readers/Cubase/CubaseDrumTracks.h"

#include <cstring>

namespace sarnik
{
namespace
{
constexpr int maxValueTreeDepth = 16;

[[noreturn]] void drumFailure (std::uint64_t offset, const char* what)
{
    throw cubase::Failure ("Drum pattern byte " + std::to_string (offset) + what);
}

// Reads big-endian and moves the offset only on success. Testing offset > limit first keeps the
// unsigned subtraction from wrapping.
std::uint64_t readNumber (const CubaseArchiveReader& reader, std::uint64_t& offset, std::uint64_t limit, int width,
                          const char* what)
{
    if (offset > limit || limit - offset < (std::uint64_t) width)
        drumFailure (offset, what);
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | reader.data[offset + (std::uint64_t) i];
    offset += (std::uint64_t) width;
    return value;
}

std::string readText (const CubaseArchiveReader& reader, std::uint64_t& offset, std::uint64_t limit)
{
    const auto length = readNumber (reader, offset, limit, 4, ": text is cut off");
    if (limit - offset < length)
        drumFailure (offset, ": text is cut off");
    // Trimming shortens only the returned text. For the 6 bytes 41 42 00 EF BB BF the loop drops
    // the mark, then the zero, and "AB" is returned, while the offset still moves past all 6.
    std::size_t end = (std::size_t) length;
    const auto* text = reader.data + offset;
    // Trailing byte-order marks and zero bytes, in any mix.
    while (true)
    {
        if (end > 0 && text[end - 1] == 0)
            --end;
        else if (end >= 3 && text[end - 3] == 0xEF && text[end - 2] == 0xBB && text[end - 1] == 0xBF)
            end -= 3;
        else
            break;
    }
    offset += length;
    return std::string ((const char*) text, end);
}

CubaseAttributeNode parseList (CubaseArchiveReader& reader, std::uint64_t& offset, std::uint64_t limit, int depth)
{
    // Bounds the recursion: the outermost list has depth 0, so 17 levels are accepted and an 18th
    // fails.
    if (depth > maxValueTreeDepth)
        drumFailure (offset, ": lists nested too deep");
    CubaseAttributeNode list;
    list.kind = 3;
    const auto countAt = offset;
    const auto count = readNumber (reader, offset, limit, 4, ": invalid entry count");
    // An entry needs 4 bytes for its name's length, 2 for its type and then a value, so it never
    // fits in fewer than 7. With 20 bytes left, a count of 2 passes and 3 is refused before any
    // entry is read.
    if (offset > limit || count > (limit - offset) / 7)
        drumFailure (countAt, ": invalid entry count");
    for (std::uint64_t i = 0; i < count; ++i)
    {
        CubaseAttributeNode node;
        node.name = readText (reader, offset, limit);
        const auto typeAt = offset;
        const auto type = readNumber (reader, offset, limit, 2, ": list is cut off");
        switch (type)
        {
            case 1:
                node.kind = 0;
                node.integer = (std::int64_t) readNumber (reader, offset, limit, 8, ": list is cut off");
                break;
            case 4:
                node.kind = 1;
                node.real = readNumber (reader, offset, limit, 8, ": list is cut off");
                break;
            case 8:
                node.kind = 2;
                node.text = readText (reader, offset, limit);
                break;
            case 2:
            {
                const auto markerAt = offset;
                // Only a nested list has this marker before its count; the outermost one starts at
                // the count itself.
                if (readNumber (reader, offset, limit, 2, ": list is cut off") != 6)
                    drumFailure (markerAt, ": unknown list marker");
                auto inner = parseList (reader, offset, limit, depth + 1);
                inner.name = std::move (node.name);
                node = std::move (inner);
                break;
            }
            default: drumFailure (typeAt, ": unknown value type");
        }
        appendAttributeNode (list.children, std::move (node));
    }
    return list;
}

// Before the name text lie its 4-byte length, which includes the closing zero, and a marker word
// of all ones or one less. The first check also keeps the two steps backwards from going below 0.
bool classDefinitionMatches (const CubaseArchiveReader& reader, const std::string& className, std::uint64_t textAt)
{
    const auto w = reader.wordWidth;
    const auto n = className.size() + 1;
    if (textAt < w + 4 || textAt + n > reader.limit)
        return false;
    auto lengthAt = textAt - 4;
    if (reader.readArchiveNumber (lengthAt, 4) != n)
        return false;
    if (std::memcmp (reader.data + textAt, className.data(), className.size()) != 0 || reader.data[textAt + n - 1] != 0)
        return false;
    const auto marker = reader.wordAt (textAt - 4 - w);
    return marker == reader.allOnes() || marker == reader.allOnes() - 1;
}
} // namespace

void appendAttributeNode (std::vector<CubaseAttributeNode>& list, CubaseAttributeNode&& node)
{
    list.push_back (std::move (node));
}

CubaseAttributeNode parseCubaseValueTree (CubaseArchiveReader& reader, std::uint64_t& offset, std::uint64_t limit)
{
    return parseList (reader, offset, std::min<std::uint64_t> (limit, reader.size), 0);
}

CubaseDrumConversion convertCubaseDrumPatterns (const CubaseAttributeNode&, const std::vector<CubaseAttributeNode>& patterns)
{
    CubaseDrumConversion conversion;
    conversion.unreadPatterns = (std::int32_t) patterns.size();
    return conversion;
}

std::vector<CubaseObjectEnding> findObjectsEndingAt (CubaseArchiveReader& reader, const std::string& className,
                                                     std::uint64_t lowerBound, std::uint64_t end)
{
    std::vector<CubaseObjectEnding> found;
    const auto w = reader.wordWidth;
    const auto n = className.size() + 1;
    if (end > reader.size || end < w)
        return found;
    // The word at i is taken as a payload length and fits only if that payload stops exactly at
    // end. With 4-byte words, end 1000 and i 896 it must be 100, for bytes 900 to 999.
    for (auto i = end - w; i >= lowerBound + w && i + w <= end; --i)
    {
        if (reader.wordAt (i) != end - i - w)
            continue;
        const auto k = reader.wordAt (i - w);
        // With its top bit set, the word before the length refers back to an earlier definition:
        // 0x80000120 in 4-byte words means a marker at 0x120 and the name text at 0x128.
        const auto definition = k & ~((std::uint64_t) 1 << (8 * w - 1));
        // Failing that, the definition itself may stand here: marker, name length, name with its
        // zero, 2 more bytes, then the payload length at i. The name then starts n + 2 bytes
        // before i, and the object w + 4 bytes before the name.
        if (reader.topBitSet (k) && definition < i && classDefinitionMatches (reader, className, definition + w + 4))
            found.push_back ({ i - w, i + w });
        else if (i >= n + 2 * w + lowerBound + 6 && classDefinitionMatches (reader, className, i - n - 2))
            found.push_back ({ i - n - w - 6, i + w });
        if (i == 0)
            break;
    }
    return found;
}

std::optional<CubaseAttributeNode> readDrumTrackAttributes (CubaseArchiveReader& reader, const CubaseObjectHead& track,
                                                            std::uint64_t lowerBound)
{
    auto end = track.end;
    // On a sampler track the attributes are followed by a SamplerTrackListNode and 4 zero bytes,
    // so the end is moved back to where that node starts.
    if (track.className == "MSamplerTrackEvent")
    {
        if (end < lowerBound + 4)
            return std::nullopt;
        reader.checkArchiveRange (end - 4, 4);
        if (std::memcmp (reader.data + end - 4, "\0\0\0\0", 4) != 0)
            return std::nullopt;
        const auto nodes = findObjectsEndingAt (reader, "SamplerTrackListNode", lowerBound, end - 4);
        if (nodes.empty())
            return std::nullopt;
        end = nodes.front().objectStart;
    }
    for (const auto& candidate : findObjectsEndingAt (reader, "FAttributes", lowerBound, end))
    {
        try
        {
            auto offset = candidate.payloadStart;
            auto tree = parseCubaseValueTree (reader, offset, end);
            // A length word can match by chance, so a candidate counts only if its tree stops
            // exactly at the end. One that does not parse gives way to the next.
            if (offset == end)
                return tree;
        }
        catch (const cubase::Failure&)
        {
        }
    }
    return std::nullopt;
}

void readCubaseDrumTrack (CubaseArchiveReader& reader, const CubaseObjectHead& track, std::uint64_t lowerBound,
                          CubaseTrack& target)
{
    std::vector<CubaseAttributeNode> patterns;
    std::int64_t unreadable = 0;
    for (const auto& head : reader.patternEvents)
    {
        try
        {
            auto offset = head.start;
            auto tree = parseCubaseValueTree (reader, offset, head.end);
            if (offset != head.end)
                throw cubase::Failure ("MPatternEvent is longer than its values");
            patterns.push_back (std::move (tree));
        }
        catch (const cubase::Failure&)
        {
            ++unreadable;
        }
    }
    // Heads left in the reader would be counted again on the next call.
    reader.patternEvents.clear();
    if (patterns.empty() && unreadable == 0)
        return;

    std::int64_t notRead = unreadable;
    std::optional<CubaseAttributeNode> attributes;
    try
    {
        attributes = readDrumTrackAttributes (reader, track, lowerBound);
    }
    catch (const cubase::Failure&)
    {
        attributes.reset();
    }
    // Without the track's attributes the parsed patterns join the unreadable ones: of 3 patterns
    // with 1 broken, all 3 count as not read.
    if (! attributes)
        notRead += (std::int64_t) patterns.size();
    else
    {
        auto conversion = convertCubaseDrumPatterns (*attributes, patterns);
        for (auto& part : conversion.parts)
            target.parts.push_back (std::move (part));
        if (conversion.unreadPatterns > 0)
            reader.archive.counts["cubase_drumspur_ungelesen"] += conversion.unreadPatterns;
        if (conversion.invalidNotes > 0)
            reader.archive.counts["cubase_drumspur_noten_ungueltig"] += conversion.invalidNotes;
    }
    if (notRead > 0)
        reader.archive.counts["cubase_drumspur_nicht_gelesen"] += notRead;
}

} // namespace sarnik
