#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
constexpr const char* mainTrackKey = "als_main_track";
// Live's lowest send level, which it shows as no send at all.
constexpr double silentSend = 0.0003162277571 * 1.0000001;

std::optional<double> numberOf (const std::string* text)
{
    const auto value = text != nullptr ? parseNumberText (*text) : std::nullopt;
    return value && std::isfinite (*value) ? value : std::nullopt;
}

/** The audio clips of the track's arrangement with their own gain. */
void addClipGains (const XmlNode& track, const std::string& key, SourceMixing& mixing)
{
    const auto* events = xmlChildAtPath (&track, {"DeviceChain", "MainSequencer", "Sample", "ArrangerAutomation", "Events"});
    for (const auto* clip : xmlChildrenNamed (events, "AudioClip"))
    {
        const auto* time = findAttribute (*clip, "Time");
        const auto gain = numberOf (findValueAttribute (xmlFirstChild (clip, "SampleVolume")));
        if (time != nullptr && gain && *gain >= 0.0)
            mixing.clips.push_back ({key, *time, gain, std::nullopt});
    }
}

/** The sends of a track, one holder per return track in the set's order. */
void addSends (const XmlNode& track, const std::string& name, const std::vector<std::string>& returns,
               const std::vector<bool>& preFader, SourceTrackMixing& entry, SourceMixing& mixing)
{
    const auto* mixer = xmlChildAtPath (&track, {"DeviceChain", "Mixer"});
    const auto holders = xmlChildrenNamed (xmlFirstChild (mixer, "Sends"), "TrackSendHolder");
    for (std::size_t i = 0; i < holders.size() && i < returns.size(); ++i)
    {
        const auto* send = xmlFirstChild (holders[i], "Send");
        const auto volume = numberOf (abletonParameterValue (send));
        if (! volume || ! (*volume > silentSend))
            continue;
        ExportSend written;
        written.destination = returns[i];
        written.volume = *volume;
        written.preFader = i < preFader.size() && preFader[i];
        if (const auto* active = findValueAttribute (xmlFirstChild (holders[i], "Active")))
            written.enabled = *active != "false";
        entry.sends.push_back (std::move (written));
        const auto* target = xmlFirstChild (send, "AutomationTarget");
        const auto* id = target != nullptr ? findAttribute (*target, "Id") : nullptr;
        if (id != nullptr && ! abletonEnvelopesTargeting (&track, *id).empty())
            mixing.omissions.push_back ({name, juce::translate ("Send automation was not exported").toStdString(), {}});
    }
}

/** Every automation target below the node by its id, with the parameter element that holds it. */
void collectTargets (const XmlNode& node, std::map<std::string, const XmlNode*>& targets)
{
    for (const auto& child : node.children)
    {
        if (child.name == "AutomationTarget")
            if (const auto* id = findAttribute (child, "Id"))
                targets.emplace (*id, &node);
        collectTargets (child, targets);
    }
}

/** The name a user knows a parameter by: a plugin's own, else the element's. */
std::string parameterName (const XmlNode& parameter)
{
    const auto own = xmlValueAttribute (xmlFirstChild (&parameter, "ParameterName"));
    return own.empty() ? parameter.name : own;
}

/** The points of one envelope in the terms of ExportAutomation; Live's time before the
    arrangement holds the value at its start. */
ExportAutomation automationOf (const XmlNode& envelope, const std::string& parameter)
{
    ExportAutomation automation;
    automation.parameter = parameter;
    for (const auto* event : xmlChildrenNamed (xmlChildAtPath (&envelope, {"Automation", "Events"}), ""))
    {
        const auto time = numberOf (findAttribute (*event, "Time"));
        const auto* text = findAttribute (*event, "Value");
        if (! time || text == nullptr || (*time < 0.0 && *time != -63072000.0))
            continue;
        std::optional<double> value;
        if (parameter == "mute")
        {
            // The track's activator: on is sounding.
            if (*text == "true" || *text == "false")
                value = *text == "true" ? 0.0 : 1.0;
        }
        else if (const auto number = numberOf (text); number)
            value = parameter == "pan" ? std::clamp ((*number + 1.0) * 0.5, 0.0, 1.0) : std::max (0.0, *number);
        if (value)
            automation.points.push_back ({std::max (0.0, *time), *value, parameter == "mute"});
    }
    std::stable_sort (automation.points.begin(), automation.points.end(),
                      [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    return automation;
}

/** The track's volume, pan and activator envelopes as automation; every other envelope
    (a device's or a plugin's parameter) is named as left out, as the targets have no place for it. */
void addAutomation (const XmlNode& track, const std::string& name, SourceTrackMixing& entry, SourceMixing& mixing)
{
    std::map<std::string, const XmlNode*> targets;
    collectTargets (track, targets);
    const auto* mixer = xmlChildAtPath (&track, {"DeviceChain", "Mixer"});
    const std::pair<const char*, const char*> mixerLanes[] = {
        {"Volume", "volume"}, {"Pan", "pan"}, {"Speaker", "mute"}};
    for (const auto* envelope : xmlChildrenNamed (xmlChildAtPath (&track, {"AutomationEnvelopes", "Envelopes"}),
                                                  "AutomationEnvelope"))
    {
        const auto pointee = xmlValueAttribute (xmlChildAtPath (envelope, {"EnvelopeTarget", "PointeeId"}));
        const auto found = targets.find (pointee);
        // Sends say so on their own, the song's tempo and metre go their own way, and an
        // envelope aimed at nothing plays nothing.
        if (found == targets.end() || found->second->name == "Send" || found->second->name == "Tempo"
            || found->second->name == "TimeSignature")
            continue;
        const char* parameter = nullptr;
        for (const auto& [element, kind] : mixerLanes)
            if (found->second == xmlFirstChild (mixer, element))
                parameter = kind;
        if (parameter == nullptr)
        {
            // The mixer's other controls (crossfade, groove ...) are the track's, the rest a device's.
            const bool mixerControl = xmlFirstChild (mixer, found->second->name) == found->second;
            const auto* reason = mixerControl ? "Automation of a track control was not exported"
                                              : "Plugin automation was not exported";
            mixing.omissions.push_back (
                {name + ": " + parameterName (*found->second), juce::translate (reason).toStdString(), {}});
            continue;
        }
        if (auto automation = automationOf (*envelope, parameter); ! automation.points.empty())
            entry.automation.push_back (std::move (automation));
    }
}

std::string trackName (const XmlNode& track)
{
    return xmlValueAttribute (xmlChildAtPath (&track, {"Name", "EffectiveName"}));
}
} // namespace

SourceMixing abletonSourceMixing (const std::uint8_t* bytes, std::size_t size)
{
    juce::String error;
    std::vector<ImportFinding> findings;
    bool oldFormat = false;
    const auto root = loadAbletonSetDocument (bytes, size, error, findings, oldFormat);
    return root ? abletonSourceMixingOf (*root) : SourceMixing {};
}

SourceMixing abletonSourceMixingOf (const XmlNode& root)
{
    SourceMixing mixing;
    const auto* liveSet = xmlFirstChild (&root, "LiveSet");
    if (liveSet == nullptr)
        return mixing;

    // The keys the reader gives the same tracks: their place among the recognised ones.
    std::vector<std::pair<const XmlNode*, std::string>> tracks;
    std::vector<std::string> returns;
    std::uint64_t index = 0;
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
    {
        if (! abletonTrackContentKind (track->name).has_value())
            continue;
        tracks.emplace_back (track, abletonTrackId (index++));
        if (track->name == "ReturnTrack")
            returns.push_back (tracks.back().second);
    }
    std::vector<bool> preFader;
    for (const auto* flag : xmlChildrenNamed (xmlFirstChild (liveSet, "SendsPre"), "SendPreBool"))
        preFader.push_back (xmlValueAttribute (flag) == "true");

    for (const auto& [track, key] : tracks)
    {
        SourceTrackMixing entry;
        entry.key = key;
        entry.name = trackName (*track);
        if (track->name == "ReturnTrack")
            entry.role = "effect";
        addSends (*track, entry.name, returns, preFader, entry, mixing);
        addAutomation (*track, entry.name, entry, mixing);
        mixing.tracks.push_back (std::move (entry));
        addClipGains (*track, key, mixing);
    }
    if (const auto* main = findAbletonMainTrack (*liveSet); main != nullptr)
    {
        SourceTrackMixing entry;
        entry.key = mainTrackKey;
        entry.role = "master";
        addAutomation (*main, trackName (*main), entry, mixing);
        mixing.tracks.push_back (std::move (entry));
    }
    return mixing;
}

} // namespace sarnik
