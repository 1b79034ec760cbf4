#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <cmath>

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
        mixing.tracks.push_back (std::move (entry));
        addClipGains (*track, key, mixing);
    }
    if (findAbletonMainTrack (*liveSet) != nullptr)
    {
        SourceTrackMixing entry;
        entry.key = mainTrackKey;
        entry.role = "master";
        mixing.tracks.push_back (std::move (entry));
    }
    return mixing;
}

} // namespace sarnik
