#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonDevices.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonMixer.h"
#include "Core/Readers/Ableton/AbletonTempo.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
        if (send != nullptr && isAbletonParameterAutomated (track, *send))
            mixing.omissions.push_back ({name, juce::translate ("Send automation was not exported").toStdString(), {}});
    }
}

/** A lane's value in the export's terms: volume as Live's gain, pan from
    -1 to 1 as 0 to 1, the activator "on" as sounding. */
std::optional<double> laneValue (const std::string& parameter, const XmlNode& event)
{
    const auto* text = findAttribute (event, "Value");
    if (text == nullptr)
        return std::nullopt;
    if (parameter == "mute")
    {
        if (*text == "true" || *text == "1")
            return 0.0;
        if (*text == "false" || *text == "0")
            return 1.0;
        return std::nullopt;
    }
    const auto value = numberOf (text);
    if (! value || (parameter == "volume" && *value < 0.0) || (parameter == "pan" && std::abs (*value) > 1.0))
        return std::nullopt;
    return parameter == "pan" ? (*value + 1.0) * 0.5 : *value;
}

/** The lanes of the track's volume, pan and activator, from its envelopes or,
    in Live 8 and 9 sets, from the parameters' own events. */
void addAutomation (const XmlNode& track, SourceTrackMixing& entry, SourceMixing& mixing)
{
    const auto* mixer = xmlChildAtPath (&track, {"DeviceChain", "Mixer"});
    if (mixer == nullptr)
        mixer = xmlChildAtPath (&track, {"MasterChain", "Mixer"});
    for (const auto& [element, parameter] :
         {std::pair {"Volume", "volume"}, std::pair {"Pan", "pan"}, std::pair {"Speaker", "mute"}})
    {
        const auto lanes = abletonParameterAutomation (&track, xmlFirstChild (mixer, element)).lists;
        ExportAutomation automation;
        automation.parameter = parameter;
        bool unreadable = false;
        bool curved = false;
        for (const auto& events : lanes)
            for (const auto* event : events)
            {
                curved = curved || findAttribute (*event, "CurveControl1X") != nullptr;
                const auto time = numberOf (findAttribute (*event, "Time"));
                const auto value = laneValue (automation.parameter, *event);
                if (! time || ! value || (*time < 0.0 && *time != abletonStartTime))
                {
                    unreadable = true;
                    continue;
                }
                // Live moves a number in a straight line to the next event; a switch jumps, and
                // so does the starting value, whose event lies long before the arrangement.
                const bool hold = event->name != "FloatEvent" || *time == abletonStartTime;
                automation.points.push_back ({std::max (*time, 0.0), *value, hold});
            }
        if (unreadable)
            mixing.omissions.push_back (
                {entry.name, juce::translate ("Automation point has an invalid position or value").toStdString(), {}});
        if (curved)
            mixing.omissions.push_back (
                {entry.name,
                 juce::translate ("Curved stretches of the automation were read as straight lines").toStdString(), {}});
        if (automation.points.empty())
            continue;
        std::stable_sort (automation.points.begin(), automation.points.end(),
                          [] (const auto& a, const auto& b) { return a.beat < b.beat; });
        entry.automation.push_back (std::move (automation));
    }
}

/** The clip envelopes of the track's arrangement clips that move its volume, pan or activator,
    automating (session form) or modulating it: no export carries them, so each parameter they move
    is named once. Session clips are not exported and are not looked at. */
void omitMixerClipEnvelopes (const XmlNode& track, const std::string& name, SourceMixing& mixing)
{
    const auto* mixer = xmlChildAtPath (&track, {"DeviceChain", "Mixer"});
    if (mixer == nullptr)
        mixer = xmlChildAtPath (&track, {"MasterChain", "Mixer"});
    std::vector<std::string_view> pointees;
    // Depth first, iterative: clips hold deep trees of their own.
    std::vector<const XmlNode*> pending {xmlChildAtPath (&track, {"DeviceChain", "MainSequencer"})};
    while (! pending.empty())
    {
        const auto* node = pending.back();
        pending.pop_back();
        if (node == nullptr || node->name == "ClipSlotList")
            continue;
        if (node->name == "ClipEnvelope")
        {
            if (const auto* pointee = findValueAttribute (xmlChildAtPath (node, {"EnvelopeTarget", "PointeeId"})))
                pointees.push_back (*pointee);
            continue;
        }
        for (const auto& child : node->children)
            pending.push_back (&child);
    }
    if (mixer == nullptr || pointees.empty())
        return;
    const std::pair<const char*, juce::String> parameters[] {
        {"Volume", juce::translate ("Volume clip envelope was not exported")},
        {"Pan", juce::translate ("Pan clip envelope was not exported")},
        {"Speaker", juce::translate ("Mute clip envelope was not exported")},
    };
    for (const auto& [element, reason] : parameters)
    {
        const auto* parameter = xmlFirstChild (mixer, element);
        bool moved = false;
        for (const auto* target : {"AutomationTarget", "ModulationTarget"})
            if (const auto* node = xmlFirstChild (parameter, target))
                if (const auto* id = findAttribute (*node, "Id"))
                    moved = moved || std::find (pointees.begin(), pointees.end(), std::string_view (*id)) != pointees.end();
        if (moved)
            mixing.omissions.push_back ({name, reason.toStdString(), {}});
    }
}

/** The name of the device that holds the parameter: the innermost element of a "Devices" list
    above it; empty when the parameter lies in no device. */
std::string deviceNameOf (const XmlNode& track, const XmlNode* parameter)
{
    // Depth first with the path down to each node, iterative: Live nests racks without a bound.
    std::vector<std::pair<const XmlNode*, std::size_t>> pending {{&track, 0}};
    std::vector<const XmlNode*> path;
    while (! pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        path.resize (depth);
        path.push_back (node);
        if (node == parameter)
        {
            for (std::size_t i = path.size() - 1; i > 0; --i)
                if (path[i - 1]->name == "Devices" && path[i] != parameter)
                    return abletonDeviceName (*path[i]);
            return {};
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back (&*child, depth + 1);
    }
    return {};
}

/** Each other lane of the track by its device and parameter: the export places
    only the mixer's volume, pan and activator, and the sends say their own. */
void omitOtherLanes (const XmlNode& track, const std::string& name, SourceMixing& mixing)
{
    const auto* mixer = xmlChildAtPath (&track, {"DeviceChain", "Mixer"});
    if (mixer == nullptr)
        mixer = xmlChildAtPath (&track, {"MasterChain", "Mixer"});
    const auto isChildOf = [] (const XmlNode* parent, const XmlNode* node)
    { return parent != nullptr && node >= parent->children.data() && node < parent->children.data() + parent->children.size(); };
    for (const auto& automated : abletonAutomatedParameters (track, track))
    {
        const auto* parameter = automated.parameter;
        const auto element = std::string_view (parameter->name);
        const bool inMixer = isChildOf (mixer, parameter);
        if (inMixer
            && (element == "Volume" || element == "Pan" || element == "Speaker" || element == "Tempo"
                || element == "TimeSignature"))
            continue;
        if (element == "Send")
            continue;
        const auto reason = inMixer ? juce::translate ("Other track automation was not exported")
                                    : juce::translate ("Device parameter automation was not exported");
        const auto device = inMixer ? std::string() : deviceNameOf (track, parameter);
        mixing.omissions.push_back (
            {name + (device.empty() ? "" : " / " + device) + " / " + parameter->name, reason.toStdString(), {}});
    }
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
    std::vector<const XmlNode*> elements;
    std::vector<std::string> returns;
    std::uint64_t index = 0;
    bool allRecognised = true;
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
    {
        if (! abletonTrackContentKind (track->name).has_value())
        {
            allRecognised = false;
            continue;
        }
        tracks.emplace_back (track, abletonTrackId (index++));
        elements.push_back (track);
        if (track->name == "ReturnTrack")
            returns.push_back (tracks.back().second);
    }
    // Named as the library names them, so that the report's lines match its tracks.
    const auto names = abletonTrackNames (elements, allRecognised);
    std::vector<bool> preFader;
    for (const auto* flag : xmlChildrenNamed (xmlFirstChild (liveSet, "SendsPre"), "SendPreBool"))
        preFader.push_back (xmlValueAttribute (flag) == "true");

    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& [track, key] = tracks[i];
        SourceTrackMixing entry;
        entry.key = key;
        entry.name = names[i];
        if (track->name == "ReturnTrack")
            entry.role = "effect";
        addSends (*track, entry.name, returns, preFader, entry, mixing);
        addAutomation (*track, entry, mixing);
        omitOtherLanes (*track, entry.name, mixing);
        omitMixerClipEnvelopes (*track, entry.name, mixing);
        mixing.tracks.push_back (std::move (entry));
        addClipGains (*track, key, mixing);
    }
    if (const auto* main = findAbletonMainTrack (*liveSet))
    {
        SourceTrackMixing entry;
        entry.key = mainTrackKey;
        entry.name = abletonTrackName (*main, 0, {});
        entry.role = "master";
        addAutomation (*main, entry, mixing);
        omitOtherLanes (*main, entry.name, mixing);
        mixing.tracks.push_back (std::move (entry));
    }
    return mixing;
}

} // namespace sarnik
