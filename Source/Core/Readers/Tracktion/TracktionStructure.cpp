/*
 * Turns a parsed edit into the nodes of its Structure. buildTracktionStructure first sorts track
 * and folder indexes into levels, then buildLevel nests them recursively, and the submix and
 * master Channels follow the tree. Tracks and Channels are linked by ids alone: trackId and
 * submixId give both an element's own id and the destination that points at it, so both uses must
 * keep the same index. The edit is only read, and parent indexes are range-checked wherever they
 * are followed.
 */
#include "Core/Readers/Tracktion/TracktionStructure.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace sarnik
{

std::string trackId (std::uint64_t index)
{
    return "tracktion_track_" + std::to_string (index);
}

// Gives "ff12AB34" as "#12ab34": the alpha pair is cut off and the letters become lower case.
std::optional<std::string> tracktionColour (const std::optional<std::string>& text)
{
    if (!text || text->size() != 8)
        return std::nullopt;
    for (const char c : *text)
        if (hexDigitValue (c) < 0)
            return std::nullopt;
    if (text->compare (0, 2, "00") == 0)
        return std::nullopt;
    std::string colour = "#" + text->substr (2);
    std::transform (colour.begin(), colour.end(), colour.begin(),
                    [] (char c) { return (char)(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c); });
    return colour;
}

std::string submixId (std::uint64_t index)
{
    return "tracktion_submix_" + std::to_string (index);
}

// An absent value gives no node, so the result can be empty; trackNode relies on that to leave out
// a Channel.
std::vector<XmlNode> buildMixerNodes (const TracktionMixerValues& values)
{
    std::vector<XmlNode> nodes;
    // The logarithm needs a position above 0; at 0 or below no Volume is written.
    if (values.volume && *values.volume > 0.0)
    {
        // The fader position follows a natural logarithm with 6 dB at the top: 1.0 gives 6 dB and
        // a gain of 1.995262, while 0.740818 gives about 0 dB and a gain of about 1.
        const double decibels = 20.0 * std::log (*values.volume) + 6.0;
        const double gain = std::round (std::pow (10.0, decibels / 20.0) * 1000000.0) / 1000000.0;
        // Positions below about 0.00136 round to a gain of 0 and give no Volume; an infinite gain
        // is dropped too.
        if (gain > 0.0 && std::isfinite (gain))
            nodes.push_back (makeXmlNode ("Volume", {{"unit", "linear"}, {"value", formatAttributeNumber (gain)}}, {}));
    }
    // Pan is shifted from the range -1 to 1 into 0 to 1, so the centre 0 becomes 0.5.
    if (values.pan)
        nodes.push_back (makeXmlNode (
            "Pan", {{"unit", "normalized"}, {"value", formatAttributeNumber ((*values.pan + 1.0) * 0.5)}}, {}));
    return nodes;
}

namespace
{
/** The first folder from this one upwards that processes its tracks. */
std::optional<std::int64_t> processingFolderFrom (const TracktionEdit& edit, std::optional<std::int64_t> folder)
{
    // The walk is bounded, so a parent chain that loops cannot hold it.
    for (std::size_t steps = 0; folder && steps <= edit.folders.size(); ++steps)
    {
        // An index outside the folder list ends the walk as if no folder were above.
        if (*folder < 0 || (std::uint64_t)*folder >= edit.folders.size())
            return std::nullopt;
        const auto& current = edit.folders[(std::size_t)*folder];
        if (current.hasPlugins)
            return folder;
        folder = current.parentFolder;
    }
    return std::nullopt;
}

/** The track is silent: its own switch or that of a folder around it. */
bool mutedFrom (const TracktionEdit& edit, const TracktionTrack& track)
{
    if (track.muted)
        return true;
    // Folder mutes are resolved into the track here, since the submix Channels are written without
    // a Mute.
    auto folder = track.parentFolder;
    for (std::size_t steps = 0; folder && steps <= edit.folders.size(); ++steps)
    {
        if (*folder < 0 || (std::uint64_t)*folder >= edit.folders.size())
            return false;
        const auto& current = edit.folders[(std::size_t)*folder];
        if (current.muted)
            return true;
        folder = current.parentFolder;
    }
    return false;
}

XmlNode trackNode (const TracktionEdit& edit, std::size_t index)
{
    const auto& track = edit.tracks[index];
    XmlAttributes attributes{{"id", trackId (index)}};
    if (track.name)
        attributes.emplace_back ("name", *track.name);
    if (const auto colour = tracktionColour (track.colour))
        attributes.emplace_back ("color", *colour);
    // One midi clip is enough for "notes"; a track without clips is "audio", and clip indexes out
    // of range are passed over.
    const bool notes = std::any_of (
        track.clipIndexes.begin(), track.clipIndexes.end(),
        [&] (std::uint64_t clip) { return clip < edit.clips.size() && edit.clips[(std::size_t)clip].type == "midi"; });
    attributes.emplace_back ("contentType", notes ? "notes" : "audio");

    XmlAttributes channelAttributes;
    // A processing folder takes the track's output before outputTrack is looked at. outputTrack
    // counts from 1 and the ids from 0, so 3 gives "tracktion_track_2"; a track that names itself
    // gets no destination.
    if (const auto folder = processingFolderFrom (edit, track.parentFolder))
        channelAttributes.emplace_back ("destination", submixId ((std::uint64_t)*folder));
    else if (track.outputTrack && *track.outputTrack <= edit.tracks.size() && *track.outputTrack != index + 1)
        channelAttributes.emplace_back ("destination", trackId (*track.outputTrack - 1));
    auto mixer = buildMixerNodes (track.mixer);
    if (mutedFrom (edit, track))
        mixer.insert (mixer.begin(), makeXmlNode ("Mute", {{"value", "true"}}, {}));
    std::vector<XmlNode> children;
    // A track with no destination, mute, volume or pan gets no Channel.
    if (!channelAttributes.empty() || !mixer.empty())
        children.push_back (makeXmlNode ("Channel", std::move (channelAttributes), std::move (mixer)));
    return makeXmlNode ("Track", std::move (attributes), std::move (children));
}

/** The tracks and folders of each level, gathered once: index 0 the top
    level, index k + 1 the level inside folder k. */
struct Levels
{
    std::vector<std::vector<std::size_t>> tracks;
    std::vector<std::vector<std::size_t>> folders;
};

// The index into Levels for a parent: 0 without one, k + 1 for folder k, and the largest size_t
// for an index that names no folder, which the caller leaves out.
std::size_t levelOf (const TracktionEdit& edit, std::optional<std::int64_t> parent)
{
    if (!parent)
        return 0;
    return *parent >= 0 && (std::uint64_t)*parent < edit.folders.size() ? (std::size_t)*parent + 1 : (std::size_t)-1;
}

std::vector<XmlNode> buildLevel (const TracktionEdit& edit, const Levels& levels, std::size_t level, std::size_t depth)
{
    std::vector<std::pair<std::int64_t, XmlNode>> held;
    for (const auto i : levels.tracks[level])
        held.emplace_back (edit.tracks[i].position, trackNode (edit, i));
    for (const auto k : levels.folders[level])
    {
        const auto& folder = edit.folders[k];
        XmlAttributes attributes{{"id", "tracktion_folder_" + std::to_string (k)}};
        if (folder.name)
            attributes.emplace_back ("name", *folder.name);
        if (const auto colour = tracktionColour (folder.colour))
            attributes.emplace_back ("color", *colour);
        attributes.emplace_back ("contentType", "tracks");
        // A parsed edit nests no deeper than its tree; the bound keeps a
        // hand-made record whose folders loop from running on.
        auto inner =
            depth <= edit.folders.size() ? buildLevel (edit, levels, k + 1, depth + 1) : std::vector<XmlNode>();
        held.emplace_back (folder.position, makeXmlNode ("Track", std::move (attributes), std::move (inner)));
    }
    // Tracks and folders were gathered one after the other; sorting by position brings them into
    // edit order. The sort is stable, so at equal positions tracks stay before folders.
    std::stable_sort (held.begin(), held.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<XmlNode> nodes;
    nodes.reserve (held.size());
    for (auto& [position, node] : held)
        nodes.push_back (std::move (node));
    return nodes;
}
} // namespace

std::vector<XmlNode> buildTracktionStructure (const TracktionEdit& edit)
{
    Levels levels;
    // One level more than there are folders, since index 0 is the top level.
    levels.tracks.resize (edit.folders.size() + 1);
    levels.folders.resize (edit.folders.size() + 1);
    for (std::size_t i = 0; i < edit.tracks.size(); ++i)
        if (const auto level = levelOf (edit, edit.tracks[i].parentFolder); level != (std::size_t)-1)
            levels.tracks[level].push_back (i);
    // A folder that names itself or a folder that does not exist as its parent is left out of the
    // tree, and what it holds with it.
    for (std::size_t k = 0; k < edit.folders.size(); ++k)
        if (const auto level = levelOf (edit, edit.folders[k].parentFolder); level != (std::size_t)-1 && level != k + 1)
            levels.folders[level].push_back (k);
    auto structure = buildLevel (edit, levels, 0, 0);
    for (std::size_t k = 0; k < edit.folders.size(); ++k)
    {
        const auto& folder = edit.folders[k];
        if (!folder.hasPlugins)
            continue;
        XmlAttributes attributes{{"id", submixId (k)}, {"role", "submix"}};
        if (folder.name)
            attributes.emplace_back ("name", *folder.name);
        // The search starts at the parent, so a submix feeds the nearest processing folder above
        // it: with folder 2 inside 1 inside 0, and plugins on 0 and 2 only, submix 2 goes to
        // submix 0.
        if (const auto above = processingFolderFrom (edit, folder.parentFolder))
            attributes.emplace_back ("destination", submixId ((std::uint64_t)*above));
        structure.push_back (makeXmlNode ("Channel", std::move (attributes), buildMixerNodes (folder.mixer)));
    }
    if (edit.masterVolume)
        structure.push_back (makeXmlNode ("Channel",
                                          {{"id", "tracktion_master"}, {"name", "Master"}, {"role", "master"}},
                                          buildMixerNodes (*edit.masterVolume)));
    return structure;
}

} // namespace sarnik
