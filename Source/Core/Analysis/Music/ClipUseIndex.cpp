#include "Core/Analysis/Music/ClipUseIndex.h"

#include <algorithm>

namespace sarnik::asused
{
namespace
{
const std::string beats = "beats";

/** The path with one more element, in a list of its final size. */
LanePath pathTo (const LanePath& path, const DawNode* last)
{
    LanePath longer;
    longer.reserve (path.size() + 1);
    longer.assign (path.begin(), path.end());
    longer.push_back (last);
    return longer;
}
} // namespace

ClipUseIndex::ClipUseIndex (const DawNode& root)
{
    if (const auto* arrangement = findChild (root, "Arrangement"))
    {
        hasArrangement = true;
        collectTrackCurveLanesByTrack (*arrangement, {}, beats, curveLanes);
        walkArrangementLanes (
            *arrangement, {}, beats, {},
            [this] (const DawNode& clips, const std::string& track, const std::string& unit, const LanePath& path)
            {
                auto& uses = arrangementUses[track];
                uses.reserve (uses.size() + (std::size_t)std::count_if (clips.children.begin(), clips.children.end(),
                                                                        [] (const DawNode& clip)
                                                                        { return clip.name == "Clip"; }));

                for (const auto& clip : clips.children)
                {
                    if (clip.name != "Clip")
                        continue;

                    ClipUse use;
                    use.clip = &clip;
                    use.timeUnit = unit;
                    use.path = pathTo (path, &clips);
                    uses.push_back (std::move (use));
                }
            });
    }

    if (const auto* scenes = findChild (root, "Scenes"))
    {
        for (const auto& scene : scenes->children)
        {
            walkSceneLanes (
                scene, {}, beats, {},
                [this] (const DawNode& slot, const std::string&, const std::string& unit, const LanePath& path)
                {
                    const auto* id = findAttribute (slot, "id");
                    const auto* clip = findChild (slot, "Clip");
                    if (id == nullptr || clip == nullptr)
                        return;

                    // The last matching slot wins.
                    auto& use = slotUses[*id];
                    use.clip = clip;
                    use.timeUnit = unit;
                    use.path = pathTo (path, &slot);
                });
        }
    }
}

ClipUse ClipUseIndex::find (const ClipLocator& ref) const
{
    return use (ref);
}

const ClipUse& ClipUseIndex::use (const ClipLocator& ref) const
{
    if (ref.kind == ClipLocator::arrangementKind)
    {
        if (!hasArrangement)
            throw Stop ("fehler: kein Arrangement");

        if (const auto found = arrangementUses.find (ref.track); found != arrangementUses.end())
            if (ref.index >= 0 && (std::size_t)ref.index < found->second.size())
                return found->second[(std::size_t)ref.index];

        throw Stop ("fehler: keine Verwendung " + ref.track + "/" + std::to_string (ref.index));
    }

    if (const auto found = slotUses.find (ref.slot); found != slotUses.end())
        return found->second;

    throw Stop ("fehler: kein ClipSlot " + ref.slot + " mit Clip");
}

const std::vector<TrackCurveLane>& ClipUseIndex::trackCurveLanes (const std::string& track) const
{
    static const std::vector<TrackCurveLane> none;
    const auto found = curveLanes.find (track);
    return found != curveLanes.end() ? found->second : none;
}

} // namespace sarnik::asused
