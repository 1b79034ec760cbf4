/*
 * Builds the track tree, channel values, output routing and markers of a document from a parsed
 * song. Flat tracks are nested by the depths of the song's rows, but only when those rows are
 * consistent. An output is followed from a strip's bus number to an aux strip and on to the track
 * object that uses it, and an ambiguous step gives no answer. Markers are gathered from two
 * sequences, named through the text objects and put in order of time.
 */
#include "Core/Readers/Logic/LogicTracks.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/NumberNode.h"
#include "Core/Readers/Logic/LogicMarkerText.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace sarnik
{
namespace
{
std::string trackId (std::uint32_t objectId)
{
    // Nesting finds its nodes by this text, so the tracks passed to nestLogicTracks have to carry
    // ids of the same form.
    return "logic_track_" + std::to_string (objectId);
}

void markAsFolderTrack (XmlNode& node)
{
    for (auto& [name, value] : node.attributes)
        if (name == "contentType")
        {
            // The existing content is kept behind the new word: "audio" becomes "tracks audio". A
            // value that already contains "tracks" is left alone.
            if (value.find ("tracks") == std::string::npos)
                value = "tracks " + value;
            return;
        }
    node.attributes.emplace_back ("contentType", "tracks");
}

// State shared by the recursive calls of build. The index points into the caller's track vector,
// which therefore must not grow or shrink while building, and p is the next unread row.
struct Nesting
{
    const std::vector<LogicSongRow>& rows;
    const LogicSong& song;
    std::map<std::string, XmlNode*> index;
    std::set<std::string> used;
    std::size_t p = 0;

    // Takes the row at p and the deeper rows behind it, so p has to be in range. With depths 0, 1,
    // 1, 0 the first call consumes three rows and returns a node with two children; the next call
    // starts at the fourth.
    std::optional<XmlNode> build()
    {
        const auto& row = rows[p];
        ++p;
        std::vector<XmlNode> children;
        // Children are built first, because a row without a track of its own is kept only if it
        // has some.
        while (p < rows.size() && rows[p].depth > row.depth)
            if (auto child = build())
                children.push_back (std::move (*child));

        const auto id = trackId (row.objectRef);
        std::optional<XmlNode> node;
        // The used set keeps a node from being moved out twice.
        if (auto found = index.find (id); found != index.end() && ! used.contains (id))
        {
            used.insert (id);
            node = XmlNode::move (*found->second);
        }
        else if (! children.empty())
        {
            std::string name;
            if (auto object = song.trackObjects.find (row.objectRef); object != song.trackObjects.end())
                name = logicObjectName (object->second);
            // A row that has children but no available track gets a stand-alone folder node, with
            // an empty name if its object is unknown.
            node = makeXmlNode ("Track", { { "id", id }, { "name", name }, { "contentType", "tracks" } }, {});
        }
        else
        {
            // A row with neither track nor children disappears. p has already moved on, so the
            // callers' loops still advance.
            return std::nullopt;
        }
        if (! children.empty())
        {
            markAsFolderTrack (*node);
            for (auto& child : children)
                node->children.push_back (std::move (child));
        }
        return node;
    }
};

// The strip a track object refers to, or null if it has no number, the strip is absent or it isn't
// a track strip. The pointer leads into song.strips and is valid only as long as that entry.
const LogicBytes* trackStripOf (const LogicBytes& trackObject, const LogicSong& song)
{
    const auto number = logicStripNumber (trackObject);
    if (! number)
        return nullptr;
    const auto found = song.strips.find (*number);
    if (found == song.strips.end() || found->second.size() < 120 || ! isTrackStrip (found->second))
        return nullptr;
    return &found->second;
}
} // namespace

// Returns the tracks unchanged if no row is nested. If nested rows contradict each other, the
// tracks also stay flat and untrusted goes up by one.
std::vector<XmlNode> nestLogicTracks (std::vector<XmlNode> tracks, const LogicSong& song, std::int64_t& untrusted)
{
    auto rows = song.trackRows;
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const LogicSongRow& a, const LogicSongRow& b) { return a.rowIndex < b.rowIndex; });
    bool trusted = true, nested = false;
    std::set<std::uint32_t> seenRows, seenRefs;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        if (trusted)
        {
            // The first row has to lie at depth 0, and a later one at most one level below its
            // predecessor: after depth 1, depth 2 is accepted and 3 is not.
            const std::uint32_t limit = i == 0 ? 0 : rows[i - 1].depth + 1;
            if (seenRows.contains (row.rowIndex) || seenRefs.contains (row.objectRef) || row.depth > limit)
                trusted = false;
            seenRows.insert (row.rowIndex);
            seenRefs.insert (row.objectRef);
        }
        // Checked even after trust is lost, since bad rows are counted only when there was nesting
        // to apply.
        if (i > 0 && row.depth > 0)
            nested = true;
    }
    if (! nested)
        return tracks;
    if (! trusted)
    {
        ++untrusted;
        return tracks;
    }

    Nesting nesting { rows, song, {}, {}, 0 };
    for (auto& track : tracks)
        if (const auto* id = findAttribute (track, "id"))
            nesting.index.emplace (*id, &track);
    std::vector<XmlNode> result;
    while (nesting.p < rows.size())
        if (auto node = nesting.build())
            result.push_back (std::move (*node));
    for (auto& track : tracks)
    {
        const auto* id = findAttribute (track, "id");
        // Tracks that no row used are appended at the top level. A node that was moved out may
        // have lost its id, so the empty name is a second sign that it's gone.
        if (id == nullptr || ! nesting.used.contains (*id))
            if (! track.name.empty())
                result.push_back (std::move (track));
    }
    return result;
}

std::vector<XmlNode> logicChannelValues (const LogicBytes& trackObject, const LogicSong& song,
                                         const LogicAutomationFlags& flags)
{
    std::vector<XmlNode> values;
    const auto* strip = trackStripOf (trackObject, song);
    if (strip == nullptr)
        return values;
    const auto fader = leU32At (*strip, 116);
    // The limit is 127.0 in the fader's fixed-point form, a gain of about 1.99. A value above it
    // is left out, as is the fixed volume when the song has volume automation.
    if (fader <= 0x7F000000u && ! flags.volumeAutomated)
        values.push_back (makeNumberNode ("Volume", "linear", logicGainFromFader (fader)));
    const auto pan = (*strip)[89];
    if (pan <= 127 && ! flags.otherAutomated)
        values.push_back (makeNumberNode ("Pan", "normalized", logicPanFromByte (pan)));
    return values;
}

std::optional<std::uint32_t> logicOutputTrack (const LogicBytes& trackObject, const LogicSong& song)
{
    const auto* strip = trackStripOf (trackObject, song);
    if (strip == nullptr)
        return std::nullopt;
    const auto bus = leU16At (*strip, 92);
    if (bus < 1 || bus > 254)
        return std::nullopt;
    std::optional<std::uint32_t> aux;
    // An aux strip is of kind 0xAB with bit 1 clear, and its bytes 94 and 95 hold the bus it
    // listens to. A second strip on the same bus makes the target ambiguous.
    for (const auto& [number, payload] : song.strips)
        if (payload.size() >= 120 && payload[76] == 0xAB && (payload[77] & 2) == 0 && leU16At (payload, 94) == bus)
        {
            if (aux)
                return std::nullopt;
            aux = number;
        }
    if (! aux)
        return std::nullopt;
    std::optional<std::uint32_t> answer;
    // aux is set at this point, so track objects without a strip number can't match.
    for (const auto& [objectId, payload] : song.trackObjects)
        if (logicStripNumber (payload) == aux)
        {
            if (answer)
                return std::nullopt;
            answer = objectId;
        }
    return answer;
}

namespace
{
// A repeated key keeps its entry but loses the value. The empty entry stays, so a third occurrence
// can't make the key look unique again.
template <typename Key, typename Value>
void addUnique (std::map<Key, std::optional<Value>>& map, Key key, Value value)
{
    const auto [entry, inserted] = map.emplace (key, value);
    if (! inserted)
        entry->second.reset();
}
} // namespace

// Builds both lookup tables once, so that outputOf needs no scan of the strips and track objects
// for each track as logicOutputTrack does.
LogicRouting::LogicRouting (const LogicSong& s) : song (s)
{
    for (const auto& [number, payload] : song.strips)
        if (payload.size() >= 120 && payload[76] == 0xAB && (payload[77] & 2) == 0)
            addUnique (auxByBus, leU16At (payload, 94), number);
    for (const auto& [objectId, payload] : song.trackObjects)
        if (const auto strip = logicStripNumber (payload))
            addUnique (objectByStrip, *strip, objectId);
}

std::optional<std::uint32_t> LogicRouting::outputOf (const LogicBytes& trackObject) const
{
    const auto* strip = trackStripOf (trackObject, song);
    if (strip == nullptr)
        return std::nullopt;
    const auto bus = leU16At (*strip, 92);
    if (bus < 1 || bus > 254)
        return std::nullopt;
    const auto aux = auxByBus.find (bus);
    if (aux == auxByBus.end() || ! aux->second)
        return std::nullopt;
    const auto object = objectByStrip.find (*aux->second);
    if (object == objectByStrip.end())
        return std::nullopt;
    // The value is itself empty when several track objects share the strip, which gives the caller
    // no output.
    return object->second;
}

std::string numberMarkerName (std::string name, std::size_t number)
{
    const auto digits = std::to_string (number);
    // The search resumes behind the inserted digits. With number 3, "Part ##" becomes "Part 3" and
    // "####" becomes "33".
    for (auto at = name.find ("##"); at != std::string::npos; at = name.find ("##", at + digits.size()))
        name.replace (at, 2, digits);
    return name;
}

std::vector<XmlNode> convertLogicMarkers (const LogicSong& song, std::vector<ImportFinding>& findings)
{
    struct Kept
    {
        std::uint32_t position = 0;
        std::string time;
        std::string name;
    };
    std::vector<Kept> kept;
    std::int64_t unreadable = 0;
    for (const auto& key : { std::make_pair (22u, 4u), std::make_pair (5u, 0u) })
    {
        const auto sequence = song.sequences.find (key);
        if (sequence == song.sequences.end())
            continue;
        std::vector<const LogicBytes*> events;
        for (const auto& event : sequence->second.events)
            if (! event.empty() && event[0] == 0x12)
                events.push_back (&event);
        // Sorting comes before naming because the place in this order is the marker's number.
        std::stable_sort (events.begin(), events.end(), [] (const LogicBytes* a, const LogicBytes* b)
                          { return leU32At (*a, 4) < leU32At (*b, 4); });
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            const auto& event = *events[i];
            const auto position = leU32At (event, 4);
            std::optional<std::string> name;
            if (event.size() >= 20)
                if (auto text = song.textObjects.find (leU32At (event, 16)); text != song.textObjects.end())
                    name = logicTextObjectText (text->second);
            std::optional<std::string> time;
            // Positions start at 38400 and 960 ticks make one unit: 42240 gives (42240 - 38400) /
            // 960 = 4. Without the lower bound the unsigned subtraction would wrap.
            if (position >= 38400 && event.size() >= 8)
                time = formatNumberText ((position - 38400) / 960.0, false);
            if (! name || ! time)
            {
                ++unreadable;
                continue;
            }
            // Unreadable markers use up a number too, so the third marker stays number 3 if the
            // second is dropped. Counting starts anew in the other sequence.
            kept.push_back ({ position, std::move (*time), numberMarkerName (std::move (*name), i + 1) });
        }
    }
    // Merges the two sequences by time; at equal positions the marker from the first one stays in
    // front.
    std::stable_sort (kept.begin(), kept.end(), [] (const Kept& a, const Kept& b) { return a.position < b.position; });
    std::vector<XmlNode> markers;
    for (auto& marker : kept)
    {
        XmlAttributes attributes { { "time", std::move (marker.time) } };
        // An empty name is a readable one; the marker is kept without the attribute.
        if (! marker.name.empty())
            attributes.emplace_back ("name", std::move (marker.name));
        markers.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
    }
    if (unreadable > 0)
        findings.push_back ({ "logic_marker_nicht_gelesen", std::to_string (unreadable), unreadable });
    return markers;
}

} // namespace sarnik
