/*
 * Builds lookup tables from clip locators to clip uses while walking the document's arrangement
 * and scenes once, in the constructor. Each use gets its clip, its time unit and the path of
 * elements above it, and that path is checked during the walk. A refused path is kept as text in
 * the use, while a locator that matches nothing throws a Stop at lookup. The tables point into the
 * document's nodes and do not change after construction.
 */
#include "Core/Analysis/Music/ClipUseIndex.h"

#include <algorithm>

namespace sarnik::asused
{
namespace
{
const std::string beats = "beats";

/** checkUsePath of the uses, each element checked once however many clips lie below it:
    the lanes of an arrangement are above all of its clips. */
class PathChecks
{
public:
    // Goes along the path in its stored order and keeps the first refusal met, so later elements
    // do not replace it. Both fields are set anew, which lets a use be checked again after its
    // path was overwritten.
    void check (ClipUse& use)
    {
        use.pathChecked = true;
        use.pathRefusal.clear();
        for (const auto* node : use.path)
            if (const auto& refusal = refusalOf (*node); ! refusal.empty())
            {
                use.pathRefusal = refusal;
                return;
            }
    }

private:
    const std::string& refusalOf (const DawNode& node)
    {
        // Only a newly added node is checked; later calls return the stored verdict. The returned
        // reference stays valid when the map grows, since unordered_map does not move its
        // elements.
        const auto [entry, added] = refusals.try_emplace (&node);
        if (added)
        {
            try
            {
                checkUseElement (node);
            }
            catch (const Stop& stop)
            {
                entry->second = stop.verdict;
            }
        }
        return entry->second;
    }

    // An empty text means the element passed. The key is the node's address, so the nodes must
    // stay in place during the walk.
    std::unordered_map<const DawNode*, std::string> refusals;
};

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
    PathChecks pathChecks;
    if (const auto* arrangement = findChild (root, "Arrangement"))
    {
        hasArrangement = true;
        collectTrackCurveLanesByTrack (*arrangement, {}, beats, curveLanes);
        walkArrangementLanes (
            *arrangement, {}, beats, {},
            [this, &pathChecks] (const DawNode& clips, const std::string& track, const std::string& unit,
                                 const LanePath& path)
            {
                // Unit, path and refusal are the same for all clips of this list, so they are
                // worked out once and copied into each use.
                ClipUse shared;
                shared.timeUnit = unit;
                shared.path = pathTo (path, &clips);
                pathChecks.check (shared);

                auto& uses = arrangementUses[track];
                // Added to the present size because a track can be met more than once. If its
                // first list holds 3 clips and the next 2, index 3 is the first clip of the second
                // list.
                uses.reserve (uses.size() + (std::size_t)std::count_if (clips.children.begin(), clips.children.end(),
                                                                        [] (const DawNode& clip)
                                                                        { return clip.name == "Clip"; }));

                for (const auto& clip : clips.children)
                {
                    // Other children take no place in the list, so they do not shift the index a
                    // locator counts with.
                    if (clip.name != "Clip")
                        continue;

                    auto& use = uses.emplace_back (shared);
                    use.clip = &clip;
                }
            });
    }

    if (const auto* scenes = findChild (root, "Scenes"))
    {
        for (const auto& scene : scenes->children)
        {
            walkSceneLanes (
                scene, {}, beats, {},
                [this, &pathChecks] (const DawNode& slot, const std::string&, const std::string& unit,
                                     const LanePath& path)
                {
                    const auto* id = findAttribute (slot, "id");
                    const auto* clip = findChild (slot, "Clip");
                    // Leaving before slotUses is touched keeps an earlier entry of the same id
                    // when this slot has no clip.
                    if (id == nullptr || clip == nullptr)
                        return;

                    // The last matching slot wins.
                    auto& use = slotUses[*id];
                    // Every field is written again, so nothing of an earlier slot with this id
                    // remains.
                    use.clip = clip;
                    use.timeUnit = unit;
                    use.path = pathTo (path, &slot);
                    pathChecks.check (use);
                });
        }
    }
}

ClipUse ClipUseIndex::find (const ClipLocator& ref) const
{
    return use (ref);
}

// A use with a refused path is returned like any other; the caller finds the verdict in
// pathRefusal.
const ClipUse& ClipUseIndex::use (const ClipLocator& ref) const
{
    if (ref.kind == ClipLocator::arrangementKind)
    {
        if (!hasArrangement)
            throw Stop ("fehler: kein Arrangement");

        // The sign is tested before the cast, as -1 would otherwise become a huge unsigned number.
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
    // Static, so that the returned reference outlives the call when the track has no lanes.
    static const std::vector<TrackCurveLane> none;
    const auto found = curveLanes.find (track);
    return found != curveLanes.end() ? found->second : none;
}

} // namespace sarnik::asused
