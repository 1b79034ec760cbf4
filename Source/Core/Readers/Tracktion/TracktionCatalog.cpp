/*
 * Reads the binary catalog into memory and resolves item references against it. The layout is a
 * 20-byte header, the properties, the item records and an index of item numbers with record
 * offsets. Reading is all or nothing: the parts must adjoin without gaps up to the end offset, and
 * one inconsistent field discards the whole catalog. Bytes after the end offset are ignored.
 * Lookups work on the finished catalog alone and need no bytes.
 */
#include "Core/Readers/Tracktion/TracktionCatalog.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace sarnik
{
namespace
{
const char* const unreadableCatalog = "The Tracktion TP01 catalog could not be read";

// Accepts digits only, with no sign or prefix; "1f" gives 31.
std::optional<std::uint32_t> hexNumber (std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text)
    {
        const int digit = hexDigitValue (c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + (std::uint64_t)digit;
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
        // Leading zeros do no harm.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return (std::uint32_t)value;
}

/** The text up to a zero byte that lies before end (an offset), which it passes. */
std::optional<std::string> zeroEnded (const std::uint8_t* data, std::size_t& position, std::size_t end)
{
    // Also keeps end - position from wrapping below zero in the search.
    if (position >= end)
        return std::nullopt;
    const auto* zero = static_cast<const std::uint8_t*> (std::memchr (data + position, 0, end - position));
    if (zero == nullptr)
        return std::nullopt;
    std::string text ((const char*)data + position, (std::size_t) (zero - (data + position)));
    position = (std::size_t) (zero - data) + 1;
    return text;
}
} // namespace

TracktionCatalogResult readTracktionCatalog (const void* bytes, std::size_t length)
{
    TracktionCatalogResult result;
    // The catalog is built in a local and handed to result only at the very end, so a failure
    // never exposes a partly read one.
    const auto failed = [&result]
    {
        result.catalog.reset();
        result.error = unreadableCatalog;
        return result;
    };
    ByteCursor cursor (bytes, length);
    // 20 bytes are the mark and the four 32-bit header fields read below.
    if (bytes == nullptr || length < 20 || !cursor.startsWith ("TP01"))
        return failed();
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    cursor.skip (4);
    TracktionCatalog catalog;
    catalog.projectId = cursor.u32le();
    const std::size_t indexOffset = cursor.u32le();
    const std::size_t endOffset = cursor.u32le();
    const std::uint32_t propertyCount = cursor.u32le();
    // Later subtractions and pointer offsets rely on indexOffset <= endOffset <= length.
    if (indexOffset > length || endOffset > length || indexOffset > endOffset)
        return failed();

    std::size_t position = 20;
    // An overstated count fails as soon as the bytes before the index run out; nothing is reserved
    // by it.
    for (std::uint32_t i = 0; i < propertyCount; ++i)
    {
        if (position >= indexOffset)
            return failed();
        auto name = zeroEnded (data, position, indexOffset);
        if (!name || indexOffset - position < 4)
            return failed();
        ByteCursor at (data + position, 4);
        const std::uint32_t valueLength = at.u32le();
        position += 4;
        // The stored length includes the ending zero: "abc" has length 4, and 0 is invalid. The
        // range test must precede the read of the last byte.
        if (valueLength == 0 || valueLength > indexOffset - position || data[position + valueLength - 1] != 0)
            return failed();
        catalog.properties.emplace_back (std::move (*name),
                                         std::string ((const char*)data + position, valueLength - 1));
        position += valueLength;
    }

    const auto dataStart = position;
    // Without properties an index offset below 20 has not been caught yet; it is here, before the
    // records are measured.
    if (dataStart > indexOffset || endOffset - indexOffset < 4)
        return failed();
    ByteCursor index (data + indexOffset, endOffset - indexOffset);
    const std::uint32_t itemCount = index.u32le();
    // The index must fill its range exactly: three items take 4 + 3 * 8 = 28 bytes. The sum is
    // formed in 64 bits so that a large count cannot wrap.
    if (itemCount > (endOffset - indexOffset - 4) / 8 || indexOffset + 4 + 8 * (std::uint64_t)itemCount != endOffset)
        return failed();

    struct Entry
    {
        std::uint32_t item = 0;
        std::size_t offset = 0;
    };
    std::vector<Entry> entries;
    std::set<std::uint32_t> seen;
    for (std::uint32_t i = 0; i < itemCount; ++i)
    {
        Entry entry;
        entry.item = index.u32le();
        entry.offset = index.u32le();
        // Offsets must point into the record area, and an item number may occur only once.
        if (!index.ok() || entry.offset < dataStart || entry.offset >= indexOffset || !seen.insert (entry.item).second)
            return failed();
        entries.push_back (entry);
    }
    // Records state no size, so each one ends where the next begins. Two entries with the same
    // offset leave the first an empty range, which fails when its texts are read.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.offset < b.offset; });
    // The first record follows the properties directly; without items there may be no bytes in
    // between.
    if (entries.empty() ? dataStart != indexOffset : entries.front().offset != dataStart)
        return failed();

    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto recordEnd = i + 1 < entries.size() ? entries[i + 1].offset : indexOffset;
        std::size_t at = entries[i].offset;
        std::optional<std::string> texts[4];
        for (int t = 0; t < 4; ++t)
        {
            texts[t] = zeroEnded (data, at, recordEnd);
            // The first three leave at least a byte behind them.
            if (!texts[t] || (t < 3 && at >= recordEnd))
                return failed();
        }
        // After the four texts exactly the 8 bytes of the length must remain, so a record can hide
        // no surplus.
        if (recordEnd - at != 8)
            return failed();
        const double seconds = ByteCursor (data + at, 8).f64le();
        if (!std::isfinite (seconds) || seconds < 0.0)
            return failed();
        // Skipped only after its full check, so a damaged record of another type still fails the
        // catalog.
        if (*texts[1] != "wave")
            continue;
        catalog.items.push_back ({entries[i].item, std::move (*texts[0]), std::move (*texts[1]), std::move (*texts[2]),
                                  std::move (*texts[3]), seconds});
    }
    result.catalog = std::move (catalog);
    return result;
}

// "1f/2a" gives (31, 42); "/2a", "1f/" and "1/2/3" give nothing.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parseTracktionItemRef (std::string_view text)
{
    const auto slash = text.find ('/');
    if (text.empty() || slash == std::string_view::npos || slash == 0 || slash + 1 == text.size() ||
        text.find ('/', slash + 1) != std::string_view::npos)
        return std::nullopt;
    const auto project = hexNumber (text.substr (0, slash));
    const auto item = hexNumber (text.substr (slash + 1));
    if (!project || !item)
        return std::nullopt;
    return std::make_pair (*project, *item);
}

TracktionCatalogHit lookupCatalogSource (const TracktionCatalog& catalog, std::string_view reference)
{
    TracktionCatalogHit hit;
    const auto parsed = parseTracktionItemRef (reference);
    // A reference that does not parse and one to another project both come back as not found.
    if (!parsed || parsed->first != catalog.projectId)
        return hit;
    for (const auto& item : catalog.items)
        if (item.itemId == parsed->second && item.type == "wave")
        {
            hit.path = item.path;
            std::replace (hit.path.begin(), hit.path.end(), '\\', '/');
            // A length of 0 leaves the hit without a length, but it still counts as found.
            if (item.length > 0.0)
                hit.length = item.length;
            hit.found = true;
            break;
        }
    return hit;
}

} // namespace sarnik
