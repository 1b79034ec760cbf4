/*
 * Turns the objects under a project's track group into nested Track elements, then writes output
 * routing onto them in a separate pass. convertBitwigTracks has to run first: its walk adds a list
 * entry for each element it makes, and applyBitwigRouting matches routing targets against the
 * channel objects in those entries. The walk alternates between a group's members and the single
 * track, sharing one visited set and one set of counters, which become findings at the end.
 */
#include "Core/Readers/Bitwig/BitwigTracks.h"

#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Bitwig/BitwigMixer.h"
#include "Core/Readers/Common/ConversionFindings.h"

#include <map>
#include <optional>
#include <set>

namespace sarnik
{
namespace
{
// Holds the state of one walk. convertMembers and convertTrack call each other, so report gives
// full counts only once the last of those calls has returned.
class TrackWalk
{
public:
    TrackWalk (const BwObjectTable& t, std::vector<BitwigTrackEntry>& list) : table (t), tracks (list) {}

    void convertMembers (const BwObject* group, std::vector<XmlNode>& out, int depth)
    {
        // Members of field 1246 come before those of 1247, which fixes both the element order and
        // the id numbers.
        for (const std::uint32_t field : { 1246u, 1247u })
            for (const auto* member : bwObjectListField (table, group, field))
            {
                if (member == nullptr || (member->classId != 477 && member->classId != 144))
                    continue;
                if (auto element = convertTrack (member, member->classId == 477, depth))
                    out.push_back (std::move (*element));
            }
    }

    std::optional<XmlNode> convertTrack (const BwObject* object, bool isGroup, int depth)
    {
        // Marked before descending, so a group that is reached again from inside itself ends here
        // instead of recursing forever. The first reference wins.
        if (! visited.insert (object).second)
        {
            ++repeated;
            return std::nullopt;
        }
        // The visited set alone does not bound the recursion, because a long chain of distinct
        // groups never repeats an object. A group refused here stays marked, so a later reference
        // to it counts as repeated.
        if (isGroup && depth > bitwigMaxObjectDepth)
        {
            ++tooDeep;
            return std::nullopt;
        }
        // Kept as an index because converting the members grows the list and may move its entries.
        // With an empty list, a group gets bw_track_0, its first member bw_track_1, and so on.
        const auto index = tracks.size();
        auto id = "bw_track_" + std::to_string (index);
        tracks.push_back ({ object, isGroup ? nullptr : object, id, isGroup });

        if (isGroup)
        {
            auto element = makeTrackElement (object, id, "tracks");
            convertMembers (object, element.children, depth + 1);
            // The master lends its mixer values to the group and gets no entry or id from this
            // step. The Channel lands behind the nested tracks, as the members were converted
            // first.
            const auto* master = bwObjectRefField (table, object, 1248);
            if (master != nullptr && master->classId == 144)
            {
                tracks[index].channel = master;
                addChannel (element, master);
                ++foldedMasters;
            }
            return element;
        }

        const char* type = nullptr;
        // A missing field becomes -1 and takes the default branch with other values, leaving type
        // null so that no contentType is written.
        switch (bwIntegerField (table, object, 2343).value_or (-1))
        {
            case 0: type = "notes"; break;
            case 1: type = "audio"; break;
            case 2: type = "audio notes"; break;
            default: ++untyped; break;
        }
        auto element = makeTrackElement (object, id, type);
        addChannel (element, object);
        return element;
    }

    XmlNode makeTrackElement (const BwObject* object, const std::string& id, const char* contentType)
    {
        auto element = makeXmlNode ("Track", { { "id", id } }, {});
        const auto* name = bwTextField (table, object, 347);
        // A missing and an empty name are treated alike: no attribute, and one more in the count.
        if (name != nullptr && ! name->empty())
            element.attributes.emplace_back ("name", *name);
        else
            ++unnamed;
        auto colour = bwColourText (table, object, 1356);
        if (! colour.empty())
            element.attributes.emplace_back ("color", std::move (colour));
        if (contentType != nullptr)
            element.attributes.emplace_back ("contentType", contentType);
        return element;
    }

    // Without mixer values no Channel is written; setChannelDestination adds one later if the
    // track turns out to be routed.
    void addChannel (XmlNode& element, const BwObject* channel)
    {
        auto values = convertBitwigMixerValues (table, channel);
        if (! values.empty())
            element.children.push_back (makeXmlNode ("Channel", {}, std::move (values)));
    }

    void report (std::vector<ImportFinding>& findings) const
    {
        const auto add = [&findings] (const char* code, std::int32_t count, const char* text)
        {
            if (count > 0)
                findings.push_back (makeImportFinding (code, std::to_string (count) + text, count));
        };
        add ("spurname_fehlt", unnamed,
             " Spur(en) ohne eigenen Namen. Bitwig zeigt dann den Namen des Instruments, der steht woanders im Baum");
        add ("spurart_unbekannt", untyped, " Spur(en) ohne lesbares track_type, ohne contentType uebernommen");
        add ("spur_kommt_mehrfach_vor", repeated,
             " Verweis(e) auf eine Spur oder Gruppe, die im Spurbaum schon steht, ausgelassen. Die Datei ist "
             "beschaedigt: ein Verweis zeigt auf sich selbst oder im Kreis");
        add ("gruppenmaster_geht_in_gruppe_auf", foldedMasters,
             " Gruppenmasterspur(en) nicht als eigene Spur geschrieben, wie in Bitwigs eigenem Export");
        add ("bitwig_spurbaum_zu_tief", tooDeep,
             " Gruppe(n) tiefer als 400 Ebenen mit ihren Spuren ausgelassen: die Datei verschachtelt ihre Gruppen "
             "ueber Verweise ohne Ende");
    }

    // Public so that convertBitwigTracks can enter the root group before the walk starts.
    std::set<const BwObject*> visited;

private:
    const BwObjectTable& table;
    std::vector<BitwigTrackEntry>& tracks;
    std::int32_t unnamed = 0;
    std::int32_t untyped = 0;
    std::int32_t repeated = 0;
    std::int32_t foldedMasters = 0;
    std::int32_t tooDeep = 0;
};

// Extends the first Channel child, or appends one holding nothing but the destination when the
// mixer gave none.
void setChannelDestination (XmlNode& track, const std::string& id)
{
    for (auto& child : track.children)
        if (child.name == "Channel")
        {
            child.attributes.emplace_back ("destination", id);
            return;
        }
    track.children.push_back (makeXmlNode ("Channel", { { "destination", id } }, {}));
}
} // namespace

std::vector<XmlNode> convertBitwigTracks (const BwObjectTable& table, const BwObject* trackGroup,
                                          std::vector<BitwigTrackEntry>& tracks, std::vector<ImportFinding>& findings)
{
    TrackWalk walk (table, tracks);
    // The root gets no element of its own, but a member pointing back to it must count as repeated
    // rather than be nested as a group.
    walk.visited.insert (trackGroup);
    std::vector<XmlNode> result;
    walk.convertMembers (trackGroup, result, 1);
    // Unlike a group's master, this one is written as a track of its own, after the others. If the
    // walk already met it as a member, convertTrack refuses it here.
    const auto* master = bwObjectRefField (table, trackGroup, 1248);
    if (master != nullptr && master->classId == 144)
        if (auto element = walk.convertTrack (master, false, 1))
            result.push_back (std::move (*element));
    walk.report (findings);
    return result;
}

const BwObject* bwRoutingTarget (const BwObjectTable& table, const BwObject* object)
{
    const auto* routing = bwObjectRefField (table, object, 2199);
    const auto* value = bwFieldValue (table, routing, 2203);
    if (value == nullptr || value->kind != BwValueKind::namedObject)
        return nullptr;
    const auto* target = bwObjectAt (table, value->integer);
    return target != nullptr && target->classId == 144 ? target : nullptr;
}

// The returned pointer leads into the given vectors and holds only until one of them on the path
// is changed.
XmlNode* findTrackElement (std::vector<XmlNode>& elements, const std::string& id)
{
    for (auto& element : elements)
    {
        if (element.name != "Track")
            continue;
        if (const auto* own = findAttribute (element, "id"); own != nullptr && *own == id)
            return &element;
        if (auto* inner = findTrackElement (element.children, id))
            return inner;
    }
    return nullptr;
}

namespace
{
/** One walk over the tree: a map lookup per Track element instead of a search per routed track. */
void applyDestinations (std::vector<XmlNode>& elements, const std::map<std::string, std::string>& destinations)
{
    for (auto& element : elements)
    {
        if (element.name != "Track")
            continue;
        // Members first: a destination added to this element may move them.
        applyDestinations (element.children, destinations);
        if (const auto* own = findAttribute (element, "id"))
            if (const auto found = destinations.find (*own); found != destinations.end())
                setChannelDestination (element, found->second);
    }
}
} // namespace

void applyBitwigRouting (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                         std::vector<XmlNode>& elements)
{
    std::map<const BwObject*, std::string> owners;
    for (const auto& entry : tracks)
    {
        if (entry.channel == nullptr)
            continue;
        const auto [found, added] = owners.emplace (entry.channel, entry.id);
        // A channel claimed by two entries has no clear owner, for instance a group's master that
        // is also listed as a track. The id is emptied rather than erased, so that a third claim
        // cannot bring it back.
        if (! added)
            found->second.clear();
    }
    std::map<std::string, std::string> destinations;
    for (const auto& entry : tracks)
    {
        if (entry.channel == nullptr)
            continue;
        const auto* target = bwRoutingTarget (table, entry.channel);
        const auto owner = owners.find (target);
        // Null, unlisted and ambiguous targets give no destination, nor does a track routed to
        // itself.
        if (target == nullptr || owner == owners.end() || owner->second.empty() || owner->second == entry.id)
            continue;
        destinations.emplace (entry.id, owner->second);
    }
    if (! destinations.empty())
        applyDestinations (elements, destinations);
}

} // namespace sarnik
