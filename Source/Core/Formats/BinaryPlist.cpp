/*
 * Opens a binary property list from its trailer, then resolves object numbers to offsets and
 * markers to element counts. open() checks the trailer once, and the later lookups rely on the
 * table bounds it proved; offsets and counts found in the data are still tested on each call.
 */
#include "Core/Formats/BinaryPlist.h"

namespace sarnik
{

std::optional<BinaryPlistObjects> BinaryPlistObjects::open (const std::uint8_t* bytes, std::size_t size)
{
    if (bytes == nullptr || size < 8 + 32)
        return std::nullopt;

    BinaryPlistObjects walk (bytes, size);
    const auto trailer = (std::uint64_t) size - 32;
    walk.offsetWidth = bytes[trailer + 6];
    walk.refWidth = bytes[trailer + 7];
    // bigEndian needs only the data and length, so it works before the other fields are set.
    walk.objects = walk.bigEndian (trailer + 8, 8);
    walk.top = walk.bigEndian (trailer + 16, 8);
    walk.table = walk.bigEndian (trailer + 24, 8);

    if (walk.offsetWidth < 1 || walk.offsetWidth > 8 || walk.refWidth < 1 || walk.refWidth > 8)
        return std::nullopt;
    if (walk.objects == 0 || walk.top >= walk.objects)
        return std::nullopt;
    // Dividing the room by the entry width avoids a product that a huge object count could
    // overflow.
    if (walk.table < 8 || walk.table > trailer || walk.objects > (trailer - walk.table) / walk.offsetWidth)
        return std::nullopt;
    return walk;
}

std::uint64_t BinaryPlistObjects::bigEndian (std::uint64_t position, std::size_t width) const
{
    // Subtracting only after the position test keeps position + width from wrapping.
    if (width < 1 || width > 8 || position > length || width > length - position)
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | data[position + i];
    return value;
}

std::optional<std::uint64_t> BinaryPlistObjects::objectOffset (std::uint64_t number) const
{
    if (number >= objects)
        return std::nullopt;
    // open() made room for every entry between the table and the trailer.
    const auto offset = bigEndian (table + number * offsetWidth, offsetWidth);
    if (offset < 8 || offset >= table)
        return std::nullopt;
    return offset;
}

std::optional<BinaryPlistObjects::Count> BinaryPlistObjects::countAt (std::uint64_t offset) const
{
    if (offset >= table)
        return std::nullopt;
    const auto low = data[offset] & 0x0F;
    if (low != 0x0F)
        return Count { (std::uint64_t) low, offset + 1 };
    if (offset + 1 >= table || (data[offset + 1] >> 4) != 0x1 || (data[offset + 1] & 0x0F) > 3)
        return std::nullopt;
    // The low bits are a power of two: bytes 5F 10 14 give width 1, count 20 and a start at offset
    // + 3.
    const auto width = (std::size_t) 1 << (data[offset + 1] & 0x0F);
    if (! fitsBeforeTable (offset + 2, 1, width))
        return std::nullopt;
    return Count { bigEndian (offset + 2, width), offset + 2 + width };
}

} // namespace sarnik
