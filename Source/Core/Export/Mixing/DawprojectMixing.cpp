/*
 * Reads the mixer side of a DAWproject archive: static volume and pan, sends, and automation of
 * volume, pan and mute. It unpacks project.xml and walks the structure first, making one entry per
 * channel and noting the ids of channels and parameters in a shared Walk. Sends come next and
 * arrangement automation last, because both refer to things by id and need those maps complete.
 * Values are turned into linear gains, pans from 0 to 1 and times in beats. Automation that cannot
 * be converted is named among the omissions, while a file that cannot be read gives an empty
 * result.
 */
#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/ZipArchive.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
/** A mixer parameter of the structure that automation can aim at. */
struct Parameter
{
    // Index into both the mixing's tracks and the walk's names.
    std::size_t entry = 0;
    /** "volume", "pan" or "mute". */
    std::string kind;
    // The unit written on the parameter element itself, used for points that state none.
    std::string unit;
};

// State shared by the whole read. The entry being filled is found by index, not by pointer, since
// the track list grows while the structure is walked.
struct Walk
{
    // Refers to the caller's result, so whatever is pushed here is already in what the caller
    // returns.
    SourceMixing& mixing;
    /** Channel id to the key the reader gives its owner: the track's id, or the channel's own. */
    std::map<std::string, std::string> owners;
    // Parameter id to the mixer parameter it names; automation whose target is not in here is
    // passed over.
    std::map<std::string, Parameter> parameters;
    // Display names, index for index with the mixing's tracks; omissions take their item name from
    // here.
    std::vector<std::string> names;
    // Beats per minute; 0 means none was read, and automation in seconds is then refused.
    double tempo = 0.0;
    bool tempoChanges = false;
};

// A missing attribute and an empty one both come back as an empty string, so callers cannot tell
// them apart.
std::string textOf (const XmlNode& node, std::string_view name)
{
    return attributeText (node, name).value_or ("");
}

std::optional<double> numberOf (const XmlNode& node, std::string_view name)
{
    const auto* text = findAttribute (node, name);
    return text != nullptr ? parseNumberText (*text) : std::nullopt;
}

/** A linear gain from a value in the unit; none for another unit. */
std::optional<double> linearGain (double value, const std::string& unit)
{
    // In decibels, 0 gives 1.0 and -20 gives 0.1. An unknown unit gives -1, which the check below
    // turns into none.
    const double gain = unit == "linear" ? value : unit == "decibel" ? std::pow (10.0, value / 20.0) : -1.0;
    if (! std::isfinite (gain) || gain < 0.0)
        return std::nullopt;
    return gain;
}

// A pan is taken only in the normalized unit, where 0.5 is the centre; a value outside 0 to 1
// gives none and is not clamped.
std::optional<double> normalisedPan (double value, const std::string& unit)
{
    if (unit == "normalized" && value >= 0.0 && value <= 1.0)
        return value;
    return std::nullopt;
}

// The value attribute of a Volume or Pan element. It gives none when the element, its number or a
// known unit is missing, so an unread value stays distinct from a real zero.
std::optional<double> staticValue (const XmlNode* parameter, bool volume)
{
    if (parameter == nullptr)
        return std::nullopt;
    const auto value = numberOf (*parameter, "value");
    if (! value)
        return std::nullopt;
    const auto unit = textOf (*parameter, "unit");
    return volume ? linearGain (*value, unit) : normalisedPan (*value, unit);
}

// Registers a channel's parameter under its id so that points can find it later. When an id occurs
// twice the first one keeps it, and a parameter without an id is not noted.
void noteParameter (const XmlNode& channel, const char* element, const char* kind, std::size_t entry, Walk& walk)
{
    if (const auto* parameter = findChild (channel, element))
        if (const auto* id = findAttribute (*parameter, "id"); id != nullptr && ! walk.parameters.count (*id))
            walk.parameters.emplace (*id, Parameter {entry, kind, textOf (*parameter, "unit")});
}

/** One entry per channel, for the track that owns it or for the channel alone. */
void readChannel (const XmlNode& channel, const std::string& key, const std::string& name, Walk& walk)
{
    // Taken before the push below, so it is the index the new entry will get.
    const auto entry = walk.mixing.tracks.size();
    SourceTrackMixing mixing;
    mixing.key = key;
    mixing.name = name;
    const auto role = textOf (channel, "role");
    // Other roles leave the entry's role empty.
    if (role == "master" || role == "effect")
        mixing.role = role;
    mixing.volume = staticValue (findChild (channel, "Volume"), true);
    mixing.pan = staticValue (findChild (channel, "Pan"), false);
    walk.mixing.tracks.push_back (std::move (mixing));
    walk.names.push_back (name);
    // Recorded under the channel's id because sends name channels, while the exports need the key
    // of the track that owns them.
    if (const auto* id = findAttribute (channel, "id"))
        walk.owners.try_emplace (*id, key);
    noteParameter (channel, "Volume", "volume", entry, walk);
    noteParameter (channel, "Pan", "pan", entry, walk);
    noteParameter (channel, "Mute", "mute", entry, walk);
}

// Reads a track and then the tracks nested in it, so a parent's entry comes before those of its
// children. A track without an id or a channel gets no entry, but its children are still visited.
void readTrack (const XmlNode& track, Walk& walk, std::vector<std::pair<std::size_t, const XmlNode*>>& channels)
{
    const auto* id = findAttribute (track, "id");
    const auto* channel = findChild (track, "Channel");
    if (id != nullptr && channel != nullptr)
    {
        // The size must be read before readChannel adds the entry, or the pair would point one
        // past it.
        channels.emplace_back (walk.mixing.tracks.size(), channel);
        readChannel (*channel, *id, textOf (track, "name"), walk);
    }
    for (const auto& child : track.children)
        if (child.name == "Track")
            readTrack (child, walk, channels);
}

// Adds a channel's sends to its entry. It must run after every channel is in the owners map; a
// destination not found there keeps the id as written.
void readSends (const XmlNode& channel, std::size_t entry, Walk& walk)
{
    const auto* sends = findChild (channel, "Sends");
    if (sends == nullptr)
        return;
    for (const auto& send : sends->children)
    {
        if (send.name != "Send")
            continue;
        ExportSend written;
        const auto destination = textOf (send, "destination");
        const auto owner = walk.owners.find (destination);
        written.destination = owner != walk.owners.end() ? owner->second : destination;
        written.volume = staticValue (findChild (send, "Volume"), true);
        written.pan = staticValue (findChild (send, "Pan"), false);
        // Any type other than "pre", a missing one included, counts as after the fader.
        written.preFader = textOf (send, "type") == "pre";
        // Without an Enable value the send keeps the default of ExportSend.
        if (const auto* enable = findChild (send, "Enable"))
            if (const auto* value = findAttribute (*enable, "value"))
                written.enabled = *value == "true" || *value == "1";
        walk.mixing.tracks[entry].sends.push_back (std::move (written));
    }
}

// Names the lane as left out, under the name of the track or channel it belongs to.
void omit (Walk& walk, const Parameter& parameter, const char* reason)
{
    walk.mixing.omissions.push_back ({walk.names[parameter.entry], juce::translate (reason).toStdString(), {}});
}

/** One Points element aimed at a mixer parameter, in the unit of time it stands in. */
void readPoints (const XmlNode& points, const std::string& timeUnit, Walk& walk)
{
    const auto* target = findChild (points, "Target");
    const auto* parameterId = target != nullptr ? findAttribute (*target, "parameter") : nullptr;
    const auto found = parameterId != nullptr ? walk.parameters.find (*parameterId) : walk.parameters.end();
    if (found == walk.parameters.end())
        return;
    const auto& parameter = found->second;
    const auto ownUnit = textOf (points, "timeUnit");
    // The element's own time unit wins over the one inherited from the lanes around it.
    const auto unit = ownUnit.empty() ? timeUnit : ownUnit;
    double toBeats = 1.0;
    if (unit == "seconds")
    {
        // One factor can convert seconds only at a constant, known tempo. The negated comparison
        // also refuses a tempo that is not a number.
        if (walk.tempoChanges || ! (walk.tempo > 0.0))
            return omit (walk, parameter, "Automation in seconds cannot be converted safely with tempo changes");
        // At 120 beats per minute this is 2, so a point at 3 seconds lands on beat 6.
        toBeats = walk.tempo / 60.0;
    }
    const auto pointsUnit = textOf (points, "unit");
    const auto& valueUnit = pointsUnit.empty() ? parameter.unit : pointsUnit;

    ExportAutomation automation;
    automation.parameter = parameter.kind;
    bool unreadable = false;
    for (const auto& point : points.children)
    {
        const bool boolean = point.name == "BoolPoint";
        if (! boolean && point.name != "RealPoint")
            continue;
        const auto time = numberOf (point, "time");
        std::optional<double> value;
        if (boolean)
        {
            const auto text = textOf (point, "value");
            if (text == "true" || text == "1")
                value = 1.0;
            else if (text == "false" || text == "0")
                value = 0.0;
        }
        else if (const auto number = numberOf (point, "value"))
        {
            if (parameter.kind == "volume")
                value = linearGain (*number, valueUnit);
            else if (parameter.kind == "pan")
                value = normalisedPan (*number, valueUnit);
            else
                value = *number >= 0.5 ? 1.0 : 0.0;
        }
        // The 0 for a missing time is only a placeholder; the test below drops that point.
        const double beat = time ? *time * toBeats : 0.0;
        if (! time || ! value || ! std::isfinite (beat) || beat < 0.0)
        {
            // The bad point is dropped and the rest are kept. The flag gives one omission for the
            // lane, however many points fail.
            unreadable = true;
            continue;
        }
        // Switched values have nothing between on and off, so they hold until the next point even
        // when the file does not say so.
        const bool hold = boolean || parameter.kind == "mute" || textOf (point, "interpolation") == "hold";
        automation.points.push_back ({beat, *value, hold});
    }
    if (unreadable)
        omit (walk, parameter, "Automation point has an invalid position or value");
    if (automation.points.empty())
        return;
    // Points on the same beat keep their order in the file, so a jump written as two points keeps
    // its direction.
    std::stable_sort (automation.points.begin(), automation.points.end(),
                      [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    walk.mixing.tracks[parameter.entry].automation.push_back (std::move (automation));
}

/** The arrangement's lanes with the unit of time each inherits; clips keep their own automation. */
void readLanes (const XmlNode& lanes, const std::string& timeUnit, Walk& walk)
{
    for (const auto& child : lanes.children)
    {
        if (child.name == "Points")
            readPoints (child, timeUnit, walk);
        else if (child.name == "Lanes")
        {
            const auto own = textOf (child, "timeUnit");
            readLanes (child, own.empty() ? timeUnit : own, walk);
        }
    }
}

// Tells whether one tempo holds for the whole arrangement. Points at 120 and 120 are no change,
// 120 and 90 are. Unreadable values before the first readable one are skipped, but one after it
// counts as a change.
bool hasTempoChanges (const XmlNode& arrangement)
{
    const auto* automation = findChild (arrangement, "TempoAutomation");
    if (automation == nullptr)
        return false;
    std::optional<double> first;
    for (const auto& point : automation->children)
        if (point.name == "RealPoint")
        {
            const auto value = numberOf (point, "value");
            if (! first)
                first = value;
            else if (value != first)
                return true;
        }
    return false;
}
} // namespace

// Each failed step returns what has been gathered so far: nothing before the structure is read,
// and static values and sends when only the arrangement is missing.
SourceMixing dawprojectSourceMixing (const std::uint8_t* bytes, std::size_t size)
{
    SourceMixing mixing;
    if (bytes == nullptr || size == 0)
        return mixing;
    const ZipReader archive (bytes, size);
    if (! archive.listing().error.empty())
        return mixing;
    auto document = archive.extract ("project.xml");
    if (! document.bytes)
        return mixing;
    const auto parsed = parseOwnedXmlBytes (*document.bytes);
    if (! parsed.root)
        return mixing;
    const auto& root = *parsed.root;
    const auto* structure = findChild (root, "Structure");
    if (structure == nullptr)
        return mixing;

    // The tempo members are left to their defaults until the arrangement is reached.
    Walk walk {mixing, {}, {}, {}};
    // Each entry's index with its channel node. The nodes belong to the parsed document, which
    // lives until the end of this function.
    std::vector<std::pair<std::size_t, const XmlNode*>> channels;
    for (const auto& child : structure->children)
    {
        if (child.name == "Track")
            readTrack (child, walk, channels);
        else if (child.name == "Channel")
            if (const auto* id = findAttribute (child, "id"))
            {
                // A channel directly under the structure has no owning track, so its own id serves
                // as the key.
                channels.emplace_back (mixing.tracks.size(), &child);
                readChannel (child, *id, textOf (child, "name"), walk);
            }
    }
    // Sends may name channels written after their own.
    for (const auto& [entry, channel] : channels)
        readSends (*channel, entry, walk);

    const auto* arrangement = findChild (root, "Arrangement");
    if (arrangement == nullptr)
        return mixing;
    if (const auto* transport = findChild (root, "Transport"))
        if (const auto* tempo = findChild (*transport, "Tempo"))
            walk.tempo = numberOf (*tempo, "value").value_or (0.0);
    // Must be set, like the tempo, before the lanes are read, since readPoints decides on both.
    walk.tempoChanges = hasTempoChanges (*arrangement);
    if (const auto* lanes = findChild (*arrangement, "Lanes"))
    {
        const auto unit = textOf (*lanes, "timeUnit");
        readLanes (*lanes, unit.empty() ? std::string ("beats") : unit, walk);
    }
    return mixing;
}

} // namespace sarnik
