#pragma once

// What an element tree takes in memory, counted at what the allocator takes for
// each list and each text, and the charge of a tree that a reader of a binary
// format builds node by node: held against the memory budget of the read before
// the lists grow, and refused past a limit, so that a file whose few bytes
// describe millions of empty elements fails before it takes the memory.

#include "Core/Formats/XmlNode.h"
#include "Core/Platform/MemoryBudget.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** What the allocator takes for a block of that many bytes, its header and
    alignment included; 0 for none. */
std::uint64_t heapBlockBytes (std::uint64_t bytes) noexcept;

/** What a text of that length takes beside its string: nothing while it fits
    the string's own room. */
std::uint64_t stringHeapBytes (std::size_t length) noexcept;

/** What a text takes beside its string, at the room it holds. */
std::uint64_t textHeapBytes (const std::string& text) noexcept;

/** What a list takes for its items, at the room it holds (not what the items hold). */
template <typename Item> std::uint64_t listHeapBytes (const std::vector<Item>& list) noexcept
{
    return heapBlockBytes ((std::uint64_t) list.capacity() * sizeof (Item));
}

/** What the element takes beside itself but without its children's own: its texts,
    its attributes and the room of its two lists. */
std::uint64_t xmlNodeOwnHeapBytes (const XmlNode& element) noexcept;

/** Every byte the element's subtree takes beside the element itself: its texts,
    and its lists at the room they hold. */
std::uint64_t xmlTreeHeapBytes (const XmlNode& element);

/** The largest tree a binary file of that size may describe: 64 bytes of tree
    per byte of file and 1 MiB beside it, and 1 GiB at most. */
std::uint64_t binaryTreeLimit (std::uint64_t fileBytes) noexcept;

/** The charge of one tree while it is built. Lives on the thread of the read
    that builds the tree, and no longer than the read. */
class XmlTreeCharge
{
public:
    /** Claims the limit from the budget of the calling thread's read at once,
        waiting for room as a read's first block does. */
    explicit XmlTreeCharge (std::uint64_t limitBytes);

    XmlTreeCharge (const XmlTreeCharge&) = delete;
    XmlTreeCharge& operator= (const XmlTreeCharge&) = delete;

    /** Counts the name and text of an element that no parent list counts (a root). */
    [[nodiscard]] bool countOwnTexts (const XmlNode& element);

    /** Appends the child, counting the growth of the parent's list and the
        child's own name and text (its attributes and children were counted as
        they were added); false, appending nothing, past the limit. */
    [[nodiscard]] bool appendChild (XmlNode& parent, XmlNode&& child);

    /** Appends the attribute, counting the list's growth and both texts; false,
        appending nothing, past the limit. */
    [[nodiscard]] bool appendAttribute (XmlNode& element, std::string name, std::string value);

    /** Counts bytes the tree's reader holds beside the tree while it is built (what
        the file describes it by); false, counting nothing, past the limit. */
    [[nodiscard]] bool count (std::uint64_t bytes);

    /** Room for one more in the list, its growth counted first; false, growing
        nothing, past the limit. */
    template <typename Item> [[nodiscard]] bool roomForOneMore (std::vector<Item>& list);

    /** Every byte counted so far. */
    std::uint64_t bytes() const noexcept { return meter.bytes(); }
    std::uint64_t limit() const noexcept { return limitBytes; }

    /** Hands what is held to the read, for a finished tree that lives on after
        the charge; nothing is counted afterwards. */
    void keepForRead();

private:
    const std::uint64_t limitBytes;
    MemoryBudget::Claim claim;
    MemoryBudget::Meter meter;
};

template <typename Item> bool XmlTreeCharge::roomForOneMore (std::vector<Item>& list)
{
    if (list.size() < list.capacity())
        return true;
    // Doubling, as a list grows on its own, but with the growth counted before it is had.
    const auto capacity = std::max<std::size_t> (1, 2 * list.capacity());
    if (! count (heapBlockBytes (capacity * sizeof (Item)) - heapBlockBytes (list.capacity() * sizeof (Item))))
        return false;
    list.reserve (capacity);
    return true;
}

} // namespace sarnik
