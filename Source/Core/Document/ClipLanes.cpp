/*
 * Searches nested Lanes for elements of one name and reports each with the track and unit
 * inherited on the way down. The two public walks differ in that name alone and share one
 * recursion, which does not look inside a found element.
 */
#include "Core/Document/ClipLanes.h"

#include "Core/Formats/XmlNode.h"

#include <string_view>

namespace sarnik
{
namespace
{

/** `path` holds the elements walked so far, the current one included at the top
    while its children are visited; one list serves the whole walk. */
void walkLanesFrom (const DawNode& element, const std::string& track, const std::string& unit, LanePath& path,
                    std::string_view foundName, const LaneCallback& callback)
{
    // Matched by the pop at the end, so siblings see the same path. The callback gets this working
    // list by reference and must copy it to keep it.
    path.push_back (&element);

    for (const auto& child : element.children)
    {
        const bool found = child.name == foundName;
        const bool lanes = isNamed (child, "Lanes");

        if (! found && ! lanes)
            continue;

        const auto* ownTrack = findAttribute (child, "track");
        const auto* ownUnit = findAttribute (child, "timeUnit");
        // Bound by reference, so no text is copied per level. A Lanes with track "t1" passes "t1"
        // to a Clips child that names no track.
        const std::string& childTrack = ownTrack != nullptr ? *ownTrack : track;
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (found)
            callback (child, childTrack, childUnit, path);
        else
            walkLanesFrom (child, childTrack, childUnit, path, foundName, callback);
    }

    path.pop_back();
}

void walkLanes (const DawNode& element, const std::string& track, const std::string& unit, const LanePath& path,
                std::string_view foundName, const LaneCallback& callback)
{
    LanePath workingPath;
    // Room for eight more levels than the caller's path, so usual nesting does not reallocate the
    // list.
    workingPath.reserve (path.size() + 8);
    workingPath.assign (path.begin(), path.end());
    walkLanesFrom (element, track, unit, workingPath, foundName, callback);
}

} // namespace

void walkArrangementLanes (const DawNode& element, const std::string& track, const std::string& unit,
                           const LanePath& path, const LaneCallback& callback)
{
    walkLanes (element, track, unit, path, "Clips", callback);
}

void walkSceneLanes (const DawNode& element, const std::string& track, const std::string& unit, const LanePath& path,
                     const LaneCallback& callback)
{
    walkLanes (element, track, unit, path, "ClipSlot", callback);
}

} // namespace sarnik
