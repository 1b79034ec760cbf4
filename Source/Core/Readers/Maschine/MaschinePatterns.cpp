/*
 * Finds patterns by scanning the raw archive for bytes that could start a short name, then testing
 * the numbers around each candidate against a strict framing. nextNameStart proposes places,
 * readPatternHeader accepts or declines them, and readPatternBody reads the sixteen slots from
 * where the accepted header ended. A declined header moves the scan on by one byte, while a body
 * that does not fit throws out of readMaschinePatterns, and the patterns gathered so far are lost.
 */
#include "Core/Readers/Maschine/MaschinePatterns.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sarnik::maschine
{
namespace
{
// Bounds the pattern length and also x, the number after the repeated length.
constexpr std::int64_t maximumLength = 100000000;

// listClass is the class number that a slot's note list reference must carry; any other value
// except -1 throws.
PatternRecord readPatternBody (ArchiveView view, const PatternHeader& header, std::int64_t listClass)
{
    PatternRecord pattern;
    pattern.objectNumber = header.objectNumber;
    pattern.name = header.name;
    pattern.length = header.length;
    pattern.start = header.start;
    ArchiveCursor cursor (view, header.end);
    const auto state = cursor.readNumber();
    if (state < 0 || state > 255)
        throw Unreadable ("pattern state");
    cursor.expectNumber (1);
    cursor.readNumber();
    cursor.expectNumber (0);
    cursor.readNumber();
    cursor.expectNumber (-1);
    cursor.expectNumber (-1);
    // A zero byte here selects the longer layout. The test peeks without moving the cursor, so the
    // zero is read again below as the first of the four expected zeros.
    const bool longForm = cursor.position() < view.size && view.data[cursor.position()] == 0;
    if (longForm)
    {
        for (int i = 0; i < 4; ++i)
            cursor.expectNumber (0);
        cursor.expectNumber (16);
        for (int i = 0; i < 3; ++i)
            cursor.expectNumber (0);
    }
    else
    {
        cursor.expectNumber (16);
        cursor.expectNumber (0);
    }
    std::int64_t slotClass = 0;
    for (std::size_t i = 0; i < 16; ++i)
    {
        auto& slot = pattern.slots[i];
        const auto q = cursor.readNumber();
        slot.sound = cursor.readNumber();
        // The first slot sets the sound class and the slot class, and in the long form has extra
        // numbers around the latter. The other fifteen must repeat both classes, which stops a
        // read that has slipped out of step.
        if (i == 0)
        {
            pattern.soundClass = q;
            if (longForm)
            {
                cursor.expectNumber (0);
                cursor.expectNumber (1);
            }
            slotClass = cursor.readNumber();
            if (longForm)
            {
                cursor.expectNumber (1);
                cursor.expectNumber (0);
            }
        }
        else
        {
            if (q != pattern.soundClass)
                throw Unreadable ("sound class changes within a pattern");
            if (cursor.readNumber() != slotClass)
                throw Unreadable ("slot class changes within a pattern");
        }
        cursor.readNumber();
        const auto r = cursor.readNumber();
        // With -1 no list number follows, so reading one here would swallow the first number of
        // the next slot. The slot keeps its default noteList.
        if (r == -1)
            continue;
        if (r != listClass)
            throw Unreadable ("list class in a pattern");
        slot.noteList = cursor.readNumber();
        slot.hasNoteList = true;
    }
    pattern.end = cursor.position();
    return pattern;
}
/** The first place from `p` on where a pattern or scene name of 1 to 80 bytes
    may start: size byte 1, the length, and a first byte that is no control
    byte; view.size when there is none. Most places of an archive are numbers,
    so sixteen are turned away at once where the processor allows. */
std::uint64_t nextNameStart (ArchiveView view, std::uint64_t p)
{
    const auto* d = view.data;
#if defined(__SSE2__)
    const auto one = _mm_set1_epi8 (1);
    const auto longest = _mm_set1_epi8 (79);
    const auto space = _mm_set1_epi8 (0x20);
    // One round loads bytes up to p + 17, so 18 must remain. Testing view.size first keeps the
    // unsigned subtraction from wrapping.
    for (; view.size >= 18 && p <= view.size - 18; p += 16)
    {
        const auto a = _mm_loadu_si128 ((const __m128i*)(d + p));
        // Taking 1 off lets a single unsigned comparison cover lengths 1 to 80: 80 becomes 79 and
        // passes, while 0 wraps to 255 and fails.
        const auto b = _mm_sub_epi8 (_mm_loadu_si128 ((const __m128i*)(d + p + 1)), one);
        const auto c = _mm_loadu_si128 ((const __m128i*)(d + p + 2));
        const auto sizeOne = _mm_cmpeq_epi8 (a, one);
        const auto shortName = _mm_cmpeq_epi8 (_mm_min_epu8 (b, longest), b);
        const auto printable = _mm_cmpeq_epi8 (_mm_max_epu8 (c, space), c);
        const auto mask = _mm_movemask_epi8 (_mm_and_si128 (sizeOne, _mm_and_si128 (shortName, printable)));
        // Bit i of the mask stands for place p + i, so the lowest set bit is the earliest
        // candidate: a mask of binary 1000 gives p + 3.
        if (mask != 0)
            return p + (std::uint64_t)__builtin_ctz ((unsigned)mask);
    }
#endif
    // Covers the places too near the end for a full load, or the whole range without SSE2.
    for (; p + 2 < view.size; ++p)
        if (d[p] == 1 && d[p + 1] >= 1 && d[p + 1] <= 80 && d[p + 2] >= 0x20)
            return p;
    return view.size;
}
} // namespace

std::optional<std::uint64_t> objectRunBefore (ArchiveView view, std::uint64_t position, std::int64_t start, int count,
                                              bool zeroByte)
{
    // Encoding the run forwards and comparing bytes avoids decoding backwards, where the start of
    // a number is not known.
    std::string run;
    for (int i = 0; i < count; ++i)
    {
        const auto number = checkedAdd (start, i);
        if (!number)
            return std::nullopt;
        run += encodeArchiveNumber (*number);
    }
    if (zeroByte)
        run.push_back ('\0');
    // The size test must come first, because position - run.size() would otherwise wrap.
    if (position < run.size() || position > view.size ||
        std::memcmp (view.data + position - run.size(), run.data(), run.size()) != 0)
        return std::nullopt;
    return position - run.size();
}

// With b the number right after the name, a late version with b = 20 needs 17, 18, 19 and a 00
// byte before the name, then 20 to 23, a 0, the length twice, x, two zeros and 24. An earlier
// version needs 18, 19 before it, then 20 to 22, the length twice, x, two zeros and 23.
PatternHeader readPatternHeader (ArchiveView view, std::uint64_t p, std::uint32_t version)
{
    PatternHeader header;
    const std::int64_t k = isLateVersion (version) ? 1 : 0;
    const auto name = tryTextAt (view, p, 80);
    if (!name.ok || name.text.empty())
        return header;
    auto number = tryNumberAt (view, name.end);
    // At 10 or more, the run before the name starts at 7 or higher.
    if (!number.ok || number.value < 10)
        return header;
    const auto b = number.value;
    auto at = number.end;
    // Moves at forward only on a match. An empty value, as from an overflowing checkedAdd, counts
    // as a mismatch.
    const auto expect = [&view, &at] (std::optional<std::int64_t> value)
    {
        const auto decoded = tryNumberAt (view, at);
        if (!decoded.ok || !value || decoded.value != *value)
            return false;
        at = decoded.end;
        return true;
    };
    for (std::int64_t i = 1; i <= k + 2; ++i)
        if (!expect (checkedAdd (b, i)))
            return header;
    if (k == 1 && !expect (0))
        return header;
    const auto length = tryNumberAt (view, at);
    if (!length.ok)
        return header;
    at = length.end;
    if (!expect (length.value))
        return header;
    const auto x = tryNumberAt (view, at);
    if (!x.ok || x.value < 0 || x.value > maximumLength)
        return header;
    at = x.end;
    if (!expect (0) || !expect (0) || !expect (checkedAdd (b, k + 3)))
        return header;
    if (length.value < 1 || length.value > maximumLength)
        return header;
    const auto start = objectRunBefore (view, p, b - k - 2, (int)k + 2, k == 1);
    if (!start)
        return header;
    // The fields are filled only after the last test, so a declined header keeps its defaults.
    header.ok = true;
    header.objectNumber = b - k - 2;
    header.name = maschineNameText (name.text);
    header.length = length.value;
    header.start = *start;
    header.end = at;
    return header;
}

std::vector<PatternRecord> readMaschinePatterns (ArchiveView view, std::uint32_t version, std::int64_t listClass)
{
    std::vector<PatternRecord> patterns;
    const auto* d = view.data;
    for (auto p = nextNameStart (view, 0); p < view.size; p = nextNameStart (view, p))
    {
        // A positive number follows the name.
        const auto after = p + 2 + d[p + 1];
        // A cheap look at the next number's size byte spares most false candidates the full header
        // parse.
        if (after >= view.size || d[after] < 1 || d[after] > 8)
        {
            ++p;
            continue;
        }
        const auto header = readPatternHeader (view, p, version);
        if (!header.ok)
        {
            ++p;
            continue;
        }
        patterns.push_back (readPatternBody (view, header, listClass));
        // Resuming at the body's end keeps its bytes from being tried as names, and p + 1
        // guarantees progress.
        p = std::max (patterns.back().end, p + 1);
    }
    return patterns;
}

} // namespace sarnik::maschine
