#pragma once

// How the outer clips of a checked document are found: the two lane walks over
// the arrangement and over a scene, and the locator that names one outer clip.
// The project reader and the import analysis both walk with these functions,
// so the order in which they meet clips is the one that the locators count in.

#include "Core/Document/DawNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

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
