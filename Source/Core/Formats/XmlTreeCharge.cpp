/*
 * Estimates the heap memory an element tree takes and keeps a running total while a reader builds
 * one. Sizes are rounded to whole allocator blocks, then summed over texts, lists and children.
 * The append methods of XmlTreeCharge pass the cost through count before they touch a list, so a
 * refusal leaves that list unchanged.
 */
#include "Core/Formats/XmlTreeCharge.h"

#include <algorithm>
#include <utility>

namespace sarnik
{

std::uint64_t heapBlockBytes (std::uint64_t bytes) noexcept
{
    if (bytes == 0)
        return 0;
    // Small blocks carry an 8-byte header and are 16-byte aligned, 32 bytes at least;
    // large ones are mapped whole pages with a header of their own.
    constexpr std::uint64_t mappedFrom = std::uint64_t (128) << 10;
    constexpr std::uint64_t page = 4096;
    // One byte would round to 16 and is raised to 32; 100 bytes give (100 + 23) & ~15 = 112.
    if (bytes < mappedFrom)
        return std::max<std::uint64_t> (32, (bytes + 8 + 15) & ~std::uint64_t (15));
    // At the threshold, 131072 bytes plus the header spill into a 33rd page, giving 135168.
    return (bytes + 16 + page - 1) & ~(page - 1);
}

std::uint64_t stringHeapBytes (std::size_t length) noexcept
{
    static const auto ownRoom = std::string().capacity();
    return length <= ownRoom ? 0 : heapBlockBytes ((std::uint64_t) length + 1);
}

std::uint64_t textHeapBytes (const std::string& text) noexcept
{
    static const auto ownRoom = std::string().capacity();
    return text.capacity() <= ownRoom ? 0 : heapBlockBytes ((std::uint64_t) text.capacity() + 1);
}

std::uint64_t xmlNodeOwnHeapBytes (const XmlNode& element) noexcept
{
    auto bytes = textHeapBytes (element.name) + textHeapBytes (element.text) + listHeapBytes (element.attributes)
                 + listHeapBytes (element.children);
    for (const auto& [name, value] : element.attributes)
        bytes += textHeapBytes (name) + textHeapBytes (value);
    return bytes;
}

std::uint64_t xmlTreeHeapBytes (const XmlNode& element)
{
    auto bytes = xmlNodeOwnHeapBytes (element);
    for (const auto& child : element.children)
        bytes += xmlTreeHeapBytes (child);
    return bytes;
}

std::uint64_t binaryTreeLimit (std::uint64_t fileBytes) noexcept
{
    constexpr std::uint64_t most = std::uint64_t (1) << 30;
    // Tested before multiplying, so 64 * fileBytes cannot overflow; from 16 MiB of file on, the
    // answer is the 1 GiB cap.
    if (fileBytes >= most / 64)
        return most;
    return std::min (most, 64 * fileBytes + (std::uint64_t (1) << 20));
}

XmlTreeCharge::XmlTreeCharge (std::uint64_t limit) : limitBytes (limit), claim (MemoryBudget::current(), limit) {}

bool XmlTreeCharge::count (std::uint64_t bytes)
{
    // Compares with what is left instead of adding first, so a huge request cannot wrap around and
    // pass.
    if (bytes > limitBytes - std::min (limitBytes, meter.bytes()))
        return false;
    meter.add (bytes);
    return true;
}

bool XmlTreeCharge::countOwnTexts (const XmlNode& element)
{
    return count (textHeapBytes (element.name) + textHeapBytes (element.text));
}

bool XmlTreeCharge::appendChild (XmlNode& parent, XmlNode&& child)
{
    if (! count (textHeapBytes (child.name) + textHeapBytes (child.text)) || ! roomForOneMore (parent.children))
        return false;
    // roomForOneMore has already reserved the slot, so this does not reallocate uncounted.
    parent.children.push_back (std::move (child));
    return true;
}

bool XmlTreeCharge::appendAttribute (XmlNode& element, std::string name, std::string value)
{
    if (! count (textHeapBytes (name) + textHeapBytes (value)) || ! roomForOneMore (element.attributes))
        return false;
    element.attributes.emplace_back (std::move (name), std::move (value));
    return true;
}

void XmlTreeCharge::keepForRead()
{
    meter.keepForRead();
}

} // namespace sarnik
