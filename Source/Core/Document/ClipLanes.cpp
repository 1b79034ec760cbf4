#include "Core/Document/ClipLanes.h"

#include "Core/Document/XmlNode.h"

#include <string_view>

namespace sarnik
{
namespace
{

void walkLanes (const DawNode& element, const std::string& track, const std::string& unit, const LanePath& path,
                std::string_view foundName, const LaneCallback& callback)
{
    LanePath childPath = path;
    childPath.push_back (&element);

    for (const auto& child : element.children)
    {
        const bool found = child.name == foundName;
        const bool lanes = child.name == "Lanes";

        if (! found && ! lanes)
            continue;

        const auto* ownTrack = findAttribute (child, "track");
        const auto* ownUnit = findAttribute (child, "timeUnit");
        const std::string& childTrack = ownTrack != nullptr ? *ownTrack : track;
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (found)
            callback (child, childTrack, childUnit, childPath);
        else
            walkLanes (child, childTrack, childUnit, childPath, foundName, callback);
    }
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
