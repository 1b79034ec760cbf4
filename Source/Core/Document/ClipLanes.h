#pragma once

// How the outer clips of a checked document are found: the two lane walks over
// the arrangement and over a scene, and the locator that names one outer clip.
// The project reader and the import analysis both walk with these functions,
// so the order in which they meet clips is the one that the locators count in.

#include "Core/Document/DawNode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

/** Whether the element is named exactly `literal`. The readers test every node of a
    document by name; with the length known here the bytes compare inline. */
template <std::size_t N>
inline bool isNamed (const DawNode& element, const char (&literal)[N]) noexcept
{
    return element.name.size() == N - 1 && std::memcmp (element.name.data(), literal, N - 1) == 0;
}

/** Asks for the element's bytes ahead of a walk that reaches it soon. The walks
    of the readers go through long child lists (a clip's notes) and otherwise
    wait on memory for most of their time. Always inlined: a function of
    nothing but prefetches counts as free of effects to the optimiser, which
    would drop every call to it. */
[[gnu::always_inline]] inline void prefetchNode (const DawNode& element) noexcept
{
    const auto* bytes = reinterpret_cast<const char*> (&element);
    static_assert (sizeof (DawNode) <= 192);
    __builtin_prefetch (bytes);
    __builtin_prefetch (bytes + 64);
    __builtin_prefetch (bytes + 128);
    __builtin_prefetch (bytes + sizeof (DawNode) - 1);
}

/** How many children ahead the walks ask for a node: a walk spends a few
    nanoseconds on a node, memory takes about a hundred to deliver one. */
constexpr std::size_t nodeLookahead = 16;

/** Asks for the first children of a list, before a walk goes through it. */
[[gnu::always_inline]] inline void prefetchFirstNodes (const std::vector<DawNode>& nodes) noexcept
{
    const auto count = nodes.size() < nodeLookahead ? nodes.size() : nodeLookahead;

    for (std::size_t i = 0; i < count; ++i)
        prefetchNode (nodes[i]);
}

/** Calls `visit` on every node of the list in order, asking for the nodes ahead of it. */
template <typename Visit>
[[gnu::always_inline]] inline void forEachNodeAhead (const std::vector<DawNode>& nodes, Visit&& visit)
{
    const auto count = nodes.size();
    prefetchFirstNodes (nodes);

    for (std::size_t i = 0; i < count; ++i)
    {
        if (i + nodeLookahead < count)
            prefetchNode (nodes[i + nodeLookahead]);

        visit (nodes[i]);
    }
}

/** Where one outer clip lies; one per entry of Project::clips, in that order. */
struct ClipLocator
{
    /** `kind` of a clip in the arrangement. */
    static constexpr std::int32_t arrangementKind = 1;
    /** `kind` of a clip in a scene's clip slot. */
    static constexpr std::int32_t slotKind = 0;

    std::int32_t kind = slotKind;
    /** Arrangement: the track id in force at the clip's Clips element; slot: empty. */
    std::string track;
    /** Arrangement: how many arrangement clips with the same track text came
        before this one in walk order, from 0; slot: 0. */
    std::int32_t index = 0;
    /** Slot: the ClipSlot's id; arrangement: empty. */
    std::string slot;

    bool operator== (const ClipLocator&) const = default;
};

/** The elements whose children were walked to reach a found element, from the
    start element down to its parent; the found element is not in it. The nodes
    belong to the document. */
using LanePath = std::vector<const DawNode*>;

/** Receives the found element with the track text, the unit text and the path in force for it. */
using LaneCallback =
    std::function<void (const DawNode& found, const std::string& track, const std::string& unit, const LanePath& path)>;

/** Walks the children of the element in document order: a "Clips" child goes
    to the callback, a "Lanes" child is walked in turn, every other child is
    passed over. A child's track is its own "track" attribute, else the one in
    force; likewise its unit from "timeUnit". The element itself contributes no
    track or unit: callers start with the empty track and "beats". */
void walkArrangementLanes (const DawNode& element, const std::string& track, const std::string& unit,
                           const LanePath& path, const LaneCallback& callback);

/** The same walk, handing "ClipSlot" children to the callback instead of "Clips". */
void walkSceneLanes (const DawNode& element, const std::string& track, const std::string& unit, const LanePath& path,
                     const LaneCallback& callback);

} // namespace sarnik
