/*
 * Reads values out of a Maschine archive held in memory, in two ways. ArchiveCursor walks forward
 * through the fixed head, which readMaschineArchive follows field by field to reach tempo and time
 * signature. The other functions search for byte patterns and then test whether the numbers around
 * a hit form a header or a name. The probing functions report a mismatch in their result, while
 * the cursor and the class header searches throw Unreadable. Texts returned as views point into
 * the archive's bytes and must not outlive them.
 */
#include "Core/Readers/Maschine/MaschineArchive.h"

#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sarnik::maschine
{
namespace
{
// Keeps what follows the last colon, so "a::b::C" becomes "C"; a name without a colon stays whole.
// It serves the error messages only, and the searches use the full name.
std::string shortClassName (std::string_view name)
{
    const auto colon = name.rfind (':');
    return std::string (colon == std::string_view::npos ? name : name.substr (colon + 1));
}
} // namespace

// Reads a length and then that many bytes, without throwing. The length is compared with the bytes
// left, not added to the position, so a huge one cannot wrap around. A control byte below 0x20
// rejects the text, while a length of 0 gives a valid empty one.
TextAt tryTextAt (ArchiveView view, std::uint64_t position, std::int64_t maximumLength)
{
    TextAt result;
    const auto length = tryNumberAt (view, position);
    if (!length.ok || length.value < 0 || length.value > maximumLength ||
        (std::uint64_t)length.value > view.size - length.end)
        return result;
    const auto* bytes = view.data + length.end;
    for (std::int64_t i = 0; i < length.value; ++i)
        if (bytes[i] < 0x20)
            return result;
    result.ok = true;
    result.text = std::string_view ((const char*)bytes, (std::size_t)length.value);
    result.end = length.end + (std::uint64_t)length.value;
    return result;
}

// Writes a signed size byte followed by the magnitude, lowest byte first; the sign of the number
// lives in the size byte. 300 becomes 02 2C 01, -300 becomes FE 2C 01, and 0 is the single byte
// 00.
std::string encodeArchiveNumber (std::int64_t value)
{
    if (value == 0)
        return std::string (1, '\0');
    // The negation of the smallest value does not fit: its magnitude is no archive number.
    const std::uint64_t magnitude = value < 0 ? (std::uint64_t)0 - (std::uint64_t)value : (std::uint64_t)value;
    std::string bytes (1, '\0');
    for (auto rest = magnitude; rest != 0; rest >>= 8)
        bytes.push_back ((char)(rest & 0xff));
    const auto count = (int)bytes.size() - 1;
    bytes[0] = (char)(value < 0 ? -count : count);
    return bytes;
}

// Returns in rising order every place where the pattern lies wholly within `from` to `to`, `to`
// excluded and cut to the archive's size. Matches may overlap: "aa" is found in "aaa" at 0 and 1.
std::vector<std::uint64_t> findAllBytes (ArchiveView view, std::string_view pattern, std::uint64_t from,
                                         std::uint64_t to)
{
    std::vector<std::uint64_t> found;
    const auto end = std::min (to, view.size);
    if (pattern.empty() || end < pattern.size() || from > end - pattern.size())
        return found;
    // Size bytes (0 to 8 and their negatives) stand at almost every other place
    // of the archive: the search runs on the last byte of the pattern that is
    // none of them, so that memchr seldom stops in vain.
    std::size_t anchor = 0;
    // For the bytes 02 2C 01 the anchor is index 1, as 2C is the only byte outside the ranges of
    // size bytes. If no byte qualifies, the anchor stays at index 0.
    for (std::size_t k = 0; k < pattern.size(); ++k)
    {
        const auto byte = (std::uint8_t)pattern[k];
        if (byte > 8 && byte < 0xF8)
            anchor = k;
    }
    const auto anchorByte = (std::uint8_t)pattern[anchor];
    const auto last = end - pattern.size();
    auto i = from;
#if defined(__SSE2__)
    // With no such byte, sixteen places at a time are tested on the first two bytes.
    if (pattern.size() >= 2 && (anchorByte <= 8 || anchorByte >= 0xF8))
    {
        const auto first = _mm_set1_epi8 (pattern[0]);
        const auto second = _mm_set1_epi8 (pattern[1]);
        // The second load starts one byte later and reads up to i + 16, so 17 bytes must be left.
        // The test of `end >= 17` comes first because the unsigned subtraction would otherwise
        // wrap.
        for (; end >= 17 && i <= end - 17 && i <= last; i += 16)
        {
            const auto a = _mm_loadu_si128 ((const __m128i*)(view.data + i));
            const auto b = _mm_loadu_si128 ((const __m128i*)(view.data + i + 1));
            auto mask = (unsigned)_mm_movemask_epi8 (_mm_and_si128 (_mm_cmpeq_epi8 (a, first), _mm_cmpeq_epi8 (b, second)));
            // Each set bit is a place where the first two bytes match. Clearing the lowest bit
            // each time visits the places in rising order, which keeps `found` sorted.
            for (; mask != 0; mask &= mask - 1)
            {
                // The two bytes can match so near the end that the whole pattern would run past
                // it, so the place is checked against `last` before memcmp reads there.
                const auto k = i + (std::uint64_t)__builtin_ctz (mask);
                if (k <= last && std::memcmp (view.data + k, pattern.data(), pattern.size()) == 0)
                    found.push_back (k);
            }
        }
    }
#endif
    // Takes up where the block search stopped, or covers the whole range when that did not run. It
    // goes up to `last` inclusive, so the final places too short for a block are still tested.
    while (i <= last)
    {
        const void* hit = std::memchr (view.data + i + anchor, anchorByte, (std::size_t)(last - i + 1));
        if (hit == nullptr)
            break;
        // The hit is the anchor byte, so the start of the candidate lies `anchor` bytes before it.
        // Going on from the next byte, not from behind the match, is what finds overlapping ones.
        i = (std::uint64_t)((const std::uint8_t*)hit - view.data) - anchor;
        if (std::memcmp (view.data + i, pattern.data(), pattern.size()) == 0)
            found.push_back (i);
        ++i;
    }
    return found;
}

// A number's size stands in front of it, so a run cannot be read backwards. Starts are tried from
// n bytes before `end` (all zeros, one byte each) to 9 * n (a size byte and eight more each), and
// the first from which exactly n numbers finish at `end` wins. For n = 2 and the bytes 01 05 00
// the start three bytes back gives 5 and 0.
std::optional<std::vector<std::int64_t>> readNumberChainBefore (ArchiveView view, std::uint64_t end, int n)
{
    if (end > view.size)
        return std::nullopt;
    std::vector<std::int64_t> numbers;
    for (std::uint64_t d = (std::uint64_t)n; d <= 9 * (std::uint64_t)n && d <= end; ++d)
    {
        numbers.clear();
        auto position = end - d;
        while ((int)numbers.size() < n && position < end)
        {
            const auto number = tryNumberAt (view, position);
            if (!number.ok)
                break;
            numbers.push_back (number.value);
            position = number.end;
        }
        if ((int)numbers.size() == n && position == end)
            return numbers;
    }
    return std::nullopt;
}

// Tries the header of seven numbers, then that of five, each ending right at the text. The run 12,
// 1, 0, 40, 2 gives class 12, object 40 and kind 2. The seven-number form has two zeros before the
// kind.
ObjectHeader findObjectHeaderBefore (ArchiveView view, std::uint64_t textPosition)
{
    ObjectHeader header;
    for (const int n : { 7, 5 })
    {
        const auto run = readNumberChainBefore (view, textPosition, n);
        if (!run)
            continue;
        const auto& r = *run;
        const bool fits = r[1] == 1 && r[2] >= 0 && r[2] <= 9 && r[3] > 0 && r[(std::size_t)n - 1] >= 0 &&
                          r[(std::size_t)n - 1] <= 2 && (n == 5 || (r[4] == 0 && r[5] == 0));
        if (!fits)
            continue;
        header.found = true;
        header.classNumber = r[0];
        header.objectNumber = r[3];
        header.kind = r[(std::size_t)n - 1];
        return header;
    }
    return header;
}

// Accepts a name only if everything around it fits: a positive object number, in late versions a
// zero byte, a length from 1 to 1024, the name, and a following number that isSum ties to the
// object number and 1. That last number is not consumed, as `end` stops right after the name.
ObjectName readObjectName (ArchiveView view, std::uint64_t position, std::uint32_t archiveVersion)
{
    ObjectName result;
    const auto c = tryNumberAt (view, position);
    if (!c.ok || c.value <= 0)
        return result;
    auto at = c.end;
    if (isLateVersion (archiveVersion))
    {
        if (at >= view.size || view.data[at] != 0)
            return result;
        ++at;
    }
    const auto length = tryNumberAt (view, at);
    if (!length.ok || length.value < 1 || length.value > 1024 || (std::uint64_t)length.value > view.size - length.end)
        return result;
    const auto* name = view.data + length.end;
    const auto count = (std::size_t)length.value;
    const auto nameEnd = length.end + (std::uint64_t)count;
    const auto after = tryNumberAt (view, nameEnd);
    if (!after.ok || !isSum (after.value, c.value, 1))
        return result;
    for (std::size_t i = 0; i < count;)
    {
        const auto byte = name[i];
        if (byte < 0x20)
            return result;
        // The lead byte tells how many continuation bytes (80 to BF) must follow: C3 A9 is one
        // character with one extra byte. C0, C1 and anything above F4 never begin a character in
        // UTF-8.
        std::size_t extra = 0;
        if (byte < 0x80)
            extra = 0;
        else if (byte >= 0xC2 && byte <= 0xDF)
            extra = 1;
        else if (byte >= 0xE0 && byte <= 0xEF)
            extra = 2;
        else if (byte >= 0xF0 && byte <= 0xF4)
            extra = 3;
        else
            return result;
        // A character cut off by the end of the name is refused before its continuation bytes are
        // read, so the loop below stays within the name.
        if (i + extra >= count && extra > 0)
            return result;
        for (std::size_t k = 1; k <= extra; ++k)
            if (name[i + k] < 0x80 || name[i + k] > 0xBF)
                return result;
        i += extra + 1;
    }
    result.ok = true;
    result.name.assign ((const char*)name, count);
    result.end = nameEnd;
    result.objectNumber = c.value;
    return result;
}

bool hasSampleFileEnding (std::string_view text)
{
    for (const std::string_view ending : { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" })
    {
        // The text must be longer than the ending, so ".wav" alone is no file name. Only the tail
        // is folded to lower case, hence the endings in the list must be lower case: "Kick.WAV"
        // matches.
        if (text.size() <= ending.size())
            continue;
        const auto tail = text.substr (text.size() - ending.size());
        bool same = true;
        for (std::size_t i = 0; i < ending.size() && same; ++i)
        {
            auto c = tail[i];
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
            same = c == ending[i];
        }
        if (same)
            return true;
    }
    return false;
}

// Needs a separator of either kind besides the ending, so "Drums/Kick.wav" passes and a bare
// "Kick.wav" does not.
bool looksLikeSamplePath (std::string_view text)
{
    if (text.find ('/') == std::string_view::npos && text.find ('\\') == std::string_view::npos)
        return false;
    return hasSampleFileEnding (text);
}

// Looks for the class number and the name's length right before the place where the name occurs. A
// name that does not occur is no error and leaves `found` false. A second occurrence, even inside
// a longer text, throws, as does a single one without a fitting header.
NamedClassHeader findNamedClassHeader (ArchiveView view, std::string_view className)
{
    NamedClassHeader header;
    const auto found = findAllBytes (view, className, 0, view.size);
    if (found.empty())
        return header;
    if (found.size() > 1)
        throw Unreadable (shortClassName (className) + " introduced more than once");
    const auto o = found.front();
    for (std::uint64_t d = 2; d <= 12 && d <= o; ++d)
    {
        const auto c = tryNumberAt (view, o - d);
        if (!c.ok)
            continue;
        const auto length = tryNumberAt (view, c.end);
        // The length must equal the name's size and end exactly where the name begins, which rules
        // out starts in the middle of a number. The reported position is that of the class number.
        if (length.ok && length.value == (std::int64_t)className.size() && length.end == o && c.value > 0)
        {
            header.found = true;
            header.classNumber = c.value;
            header.position = o - d;
            return header;
        }
    }
    throw Unreadable ("header of " + shortClassName (className));
}

// Expects a class number above 0, then 1, then a number from 0 to 9, ending at `position`. All
// distances are tried and the fits counted instead of taking the first, because two readings of
// the same bytes would leave the class number in doubt.
std::int64_t findClassHeaderBefore (ArchiveView view, std::uint64_t position)
{
    int candidates = 0;
    std::int64_t classNumber = 0;
    for (std::uint64_t d = 3; d <= 9 && d <= position; ++d)
    {
        const auto c = tryNumberAt (view, position - d);
        if (!c.ok)
            continue;
        const auto t = tryNumberAt (view, c.end);
        if (!t.ok)
            continue;
        const auto v = tryNumberAt (view, t.end);
        if (v.ok && c.value > 0 && t.value == 1 && v.value >= 0 && v.value <= 9 && v.end == position)
        {
            ++candidates;
            classNumber = c.value;
        }
    }
    if (candidates != 1)
        throw Unreadable ("class header not unique");
    return classNumber;
}

void ArchiveCursor::failNumber() const
{
    throw Unreadable ("invalid number at " + std::to_string (pos));
}

void ArchiveCursor::expectNumber (std::int64_t value)
{
    // Remembered before the read because readNumber moves `pos`, and the message should name where
    // the number begins.
    const auto start = pos;
    if (readNumber() != value)
        throw Unreadable ("expected " + std::to_string (value) + " at " + std::to_string (start));
}

std::uint8_t ArchiveCursor::readByte()
{
    if (pos >= view.size)
        throw Unreadable ("byte past the end of the archive");
    return view.data[pos++];
}

// Puts the value together from its lowest byte up, so the result does not depend on the machine's
// byte order: 00 00 F0 42 is 120. The bits are copied with memcpy, since reading them through a
// float pointer would be undefined behaviour.
float ArchiveCursor::readFloat()
{
    if (pos > view.size || view.size - pos < 4)
        throw Unreadable ("float past the end of the archive");
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= (std::uint32_t)view.data[pos + (std::uint64_t)i] << (8 * i);
    pos += 4;
    float value = 0.0f;
    std::memcpy (&value, &bits, 4);
    return value;
}

// Unlike tryTextAt it takes any byte values and has no limit but the bytes left.
std::string_view ArchiveCursor::readText()
{
    const auto start = pos;
    const auto length = readNumber();
    if (length < 0 || (std::uint64_t)length > view.size - pos)
        throw Unreadable ("invalid text length at " + std::to_string (start));
    const std::string_view text ((const char*)view.data + pos, (std::size_t)length);
    pos += (std::uint64_t)length;
    return text;
}

std::vector<std::int64_t> ArchiveCursor::readNumbers (int count)
{
    std::vector<std::int64_t> numbers;
    numbers.reserve ((std::size_t)count);
    for (int i = 0; i < count; ++i)
        numbers.push_back (readNumber());
    return numbers;
}

// Numbers differ in size, so each one has to be read to find where the next begins.
void ArchiveCursor::skipNumbers (int count)
{
    for (int i = 0; i < count; ++i)
        readNumber();
}

// Every read here moves the one cursor, so even values nobody uses must be read, in this order and
// number. The fixed field numbers between them act as waymarks: a count that does not suit the
// version shows up there as an error and not as a wrong tempo.
ArchiveHead readMaschineArchive (ArchiveView view)
{
    ArchiveCursor cursor (view, 0);
    const auto signature = cursor.readText();
    if (signature != "serialization::archive")
        throw Unreadable ("Archivkennung fehlt");
    const auto version = cursor.readNumber();
    if (version != 10 && version != 12 && (version < 17 || version > 20))
        throw Unreadable ("version");
    ArchiveHead head;
    head.version = (std::uint32_t)version;
    const bool late = isLateVersion (head.version);
    cursor.skipNumbers (late ? 19 : 17);
    cursor.readText();
    cursor.skipNumbers (8);
    // The accepted versions fall into three groups here: 22 numbers for 10 and 12, 21 for 17 and
    // 18, and 20 for 19 and 20.
    cursor.skipNumbers (version <= 12 ? 22 : (version <= 18 ? 21 : 20));
    cursor.readFloat();
    const auto fields = cursor.readNumbers (23);
    if (!late && fields.back() != 6)
        throw Unreadable ("Feld 6 vor dem Tempo fehlt");
    if (late && fields.back() != 7)
        throw Unreadable ("Feld 7 vor dem Tempo fehlt");
    if (late)
    {
        cursor.expectNumber (8);
        cursor.expectNumber (0);
    }
    const auto t1 = cursor.readFloat();
    const auto t2 = cursor.readFloat();
    cursor.readFloat();
    cursor.readFloat();
    // The tempo stands in the archive twice and both copies must be equal. The condition is
    // written as a negation so that NaN, which compares unequal even to itself, is refused too.
    if (!(t1 == t2 && std::isfinite (t1) && t1 > 0.0f && t1 < 1000.0f))
        throw Unreadable ("Tempo");
    const auto before = cursor.readNumbers (late ? 11 : 10);
    if (!late && before[9] != 9)
        throw Unreadable ("Feld 9 vor dem Zaehler fehlt");
    if (late && (before[9] != 11 || before[10] != 12))
        throw Unreadable ("Felder 11 und 12 fehlen");
    const auto blockA = cursor.readNumbers (late ? 6 : 5);
    const auto fixed = cursor.readNumbers (late ? 4 : 3);
    const std::vector<std::int64_t> expected = late ? std::vector<std::int64_t> { 13, 14, 15, 16 }
                                                    : std::vector<std::int64_t> { 10, 11, 12 };
    if (fixed != expected)
        throw Unreadable (late ? "Felder 13 bis 16 fehlen" : "Felder 10 bis 12 fehlen");
    const auto blockB = cursor.readNumbers (late ? 6 : 5);
    // In late versions each block has one more number, and the wanted value moves from index 0 to
    // index 1.
    const auto numerator = blockA[late ? 1 : 0];
    const auto exponent = blockB[late ? 1 : 0];
    head.tempo = (double)t1;
    // The denominator is stored as a power of two: exponent 2 gives 4, and the largest allowed, 5,
    // gives 32. Values out of range do not throw; the head then keeps its initial signature, while
    // the tempo stays set.
    if (numerator >= 1 && numerator <= 127 && exponent >= 0 && exponent <= 5)
    {
        head.numerator = (std::int32_t)numerator;
        head.denominator = 1 << exponent;
    }
    return head;
}

// UTF-8 has to be tested first, or its multi-byte characters would be converted a second time. The
// bytes C3 A9 stay as they are, while a lone E9 is no valid UTF-8 and is converted from
// Windows-1252 to C3 A9.
std::string maschineNameText (std::string_view bytes)
{
    if (isWellFormedUtf8 (bytes.data(), bytes.size()))
        return std::string (bytes);
    return cp1252ToUtf8 (bytes.data(), bytes.size());
}

} // namespace sarnik::maschine
