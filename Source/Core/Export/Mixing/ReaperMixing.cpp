#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperEnvelopes.h"
#include "Core/Readers/Reaper/ReaperFile.h"
#include "Core/Readers/Reaper/ReaperText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
/** A token as a finite number; none when it is missing or not a number. */
std::optional<double> tokenNumber (const ReaperNode& line, std::size_t index)
{
    if (index >= line.tokens.size())
        return std::nullopt;
    std::string error;
    const double value = line.number (index, error);
    if (! error.empty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

/** The gain and pan of an item's playing take. The item's VOLPAN line holds the
    item's volume, then the first take's pan and volume; a later take starts at
    its TAKE line and brings its own. */
void addItem (const ReaperNode& item, const std::string& key, const ReaperProject& project, SourceMixing& mixing)
{
    // The VOLPAN line of each take; lines before the first TAKE are the first take's.
    std::vector<const ReaperNode*> takeLines (1, nullptr);
    std::optional<std::size_t> selected;
    for (const auto& line : item.children)
    {
        if (line.name == "TAKE")
        {
            takeLines.push_back (nullptr);
            for (const auto token : line.tokens)
                if (token == "SEL" && ! selected)
                    selected = takeLines.size() - 1;
        }
        else if (line.name == "VOLPAN" && takeLines.back() == nullptr)
            takeLines.back() = &line;
    }
    // Without a selected take the first one plays.
    const auto* take = takeLines[selected.value_or (0)];
    const auto itemVolume = takeLines.front() != nullptr ? tokenNumber (*takeLines.front(), 0) : std::nullopt;
    if (take == nullptr && ! itemVolume)
        return;
    std::string error;
    const double position = item.childNumber ("POSITION", 0.0, error);
    if (! error.empty() || ! std::isfinite (position) || position < 0.0)
        return;
    const auto& tempo = project.tempo;
    const auto time = formatAttributeNumber (reaperBeatsOrSeconds (! tempo.empty(), tempo, position));

    std::optional<double> takePan, takeVolume;
    if (take != nullptr)
    {
        takePan = tokenNumber (*take, 1);
        takeVolume = tokenNumber (*take, 2);
    }
    // Only the first line's first token is the item's volume.
    const double gain = itemVolume.value_or (1.0) * takeVolume.value_or (1.0);
    SourceClipMixing clip {key, time, std::nullopt, std::nullopt};
    if (std::isfinite (gain) && gain >= 0.0)
        clip.gain = gain;
    if (takePan && *takePan >= -1.0 && *takePan <= 1.0)
        clip.pan = (*takePan + 1.0) * 0.5;
    mixing.clips.push_back (std::move (clip));
}
std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

// No track of the library has this key; the master's lanes are kept under it.
constexpr const char* reaperMasterKey = "reaper_master";

/** Why an envelope that plays is not carried: each kind the export has no place for. */
std::string unplacedReason (const ReaperEnvelope& envelope)
{
    const auto kind = envelope.kind;
    if (kind == "PARMENV")
        return translated ("Device parameter automation was not exported");
    if (kind.starts_with ("AUX"))
        return translated ("Send automation was not exported");
    if (kind.starts_with ("VOLENV"))
        return translated ("Volume automation was not exported");
    if (kind.starts_with ("PANENV"))
        return translated ("Pan automation was not exported");
    if (kind == "MUTEENV")
        return translated ("Mute automation was not exported");
    return translated ("Other track automation was not exported");
}

/** Where an envelope goes in the exports' automation: "volume", "pan", "mute",
    "device", or empty for a lane that has no place there. */
std::string laneOf (const ReaperEnvelope& envelope)
{
    // Fader-scaled volume holds no gains, and the pre-FX lanes sit before the plugins.
    if (envelope.kind == "VOLENV2" && ! envelope.faderScaled)
        return "volume";
    if (envelope.kind == "PANENV2")
        return "pan";
    if (envelope.kind == "MUTEENV")
        return "mute";
    if (envelope.kind == "PARMENV" && envelope.parameter >= 0 && ! envelope.plugin.empty())
        return "device";
    return {};
}

/** A point's value in the exports' terms; none when it lies outside the lane's range. */
std::optional<double> laneValue (const std::string& lane, const ReaperEnvelope& envelope, double value)
{
    double converted = value;
    if (lane == "pan")
        // REAPER's pan envelope runs from left at 1 to right at -1.
        converted = (1.0 - value) * 0.5;
    else if (lane == "mute")
        // REAPER's mute envelope lets the track sound at 1 and mutes it at 0.
        converted = value < 0.5 ? 1.0 : 0.0;
    else if (lane == "device")
        converted = (value - envelope.minimum) / (envelope.maximum - envelope.minimum);
    const bool bounded = lane != "volume";
    if (! std::isfinite (converted) || converted < 0.0 || (bounded && converted > 1.0))
    {
        // A hair outside the range is rounding in the file.
        if (bounded && std::isfinite (converted) && converted > -1e-9 && converted < 1.0 + 1e-9)
            return std::clamp (converted, 0.0, 1.0);
        return std::nullopt;
    }
    return converted;
}

/** The track's envelopes that the exports can carry, as automation in beats;
    every other envelope that plays is named as left out. A curved stretch is
    carried as points close enough to follow its bend. */
void addEnvelopes (const std::vector<ReaperEnvelope>& envelopes, const ReaperProject& project,
                   SourceTrackMixing& entry, SourceMixing& mixing)
{
    for (const auto& envelope : envelopes)
    {
        const auto lane = laneOf (envelope);
        auto item = entry.name;
        if (envelope.kind == "PARMENV" && ! envelope.plugin.empty())
            item += " / " + envelope.plugin + " #" + std::to_string (envelope.parameter);
        if (envelope.automationItems)
            mixing.omissions.push_back ({item, translated ("Automation items were not exported"), {}});
        if (lane.empty())
        {
            if (! envelope.points.empty())
                mixing.omissions.push_back ({item, unplacedReason (envelope), {}});
            continue;
        }
        if (envelope.points.empty())
            continue;
        if (project.tempo.empty())
        {
            mixing.omissions.push_back (
                {entry.name, translated ("Automation in seconds cannot be converted safely with tempo changes"), {}});
            continue;
        }
        ExportAutomation automation;
        automation.parameter = lane;
        if (lane == "device")
        {
            automation.devicePosition = envelope.devicePosition;
            automation.deviceName = envelope.plugin;
            automation.parameterIndex = envelope.parameter;
            automation.parameterName = envelope.parameterName;
        }
        bool unreadable = envelope.unreadable;
        const auto add = [&] (double seconds, double raw, bool hold)
        {
            const auto value = laneValue (lane, envelope, raw);
            const double beat = reaperBeatsAt (project.tempo, seconds);
            if (! value || ! std::isfinite (beat))
            {
                unreadable = true;
                return;
            }
            automation.points.push_back ({beat, *value, hold || lane == "mute"});
        };
        // Bends of a lane beyond this many added points are carried straight, so a long lane stays bounded.
        std::size_t bendBudget = 200000;
        bool straightened = false;
        auto points = envelope.points;
        std::stable_sort (points.begin(), points.end(),
                          [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const auto& point = points[i];
            add (point.seconds, point.value, point.hold);
            if (! point.curved || lane == "mute" || i + 1 == points.size())
                continue;
            const auto& next = points[i + 1];
            if (next.seconds <= point.seconds || next.value == point.value)
                continue;
            const auto samples = reaperShapeSamples (point.shape, point.tension);
            if (samples.size() > bendBudget)
            {
                straightened = true;
                continue;
            }
            bendBudget -= samples.size();
            for (const auto& [t, share] : samples)
                add (point.seconds + t * (next.seconds - point.seconds),
                     point.value + share * (next.value - point.value), false);
        }
        if (straightened)
            mixing.omissions.push_back (
                {item, translated ("Curved stretches of the automation were read as straight lines"), {}});
        if (unreadable)
            mixing.omissions.push_back (
                {entry.name, translated ("Automation point has an invalid position or value"), {}});
        if (automation.points.empty())
            continue;
        entry.automation.push_back (std::move (automation));
    }
}
/** The static volume and pan (0 left to 1 right) of a VOLPAN or MASTER_VOLUME
    line as the file states them, each where it reads: the library keeps none
    beside an envelope, and a target that does not carry the envelope plays
    them. A pan mode of 6 is not read, as the reader leaves it. */
void takeStaticMix (const ReaperNode* line, const ReaperNode* panMode, SourceTrackMixing& entry)
{
    if (line == nullptr)
        return;
    if (const auto volume = tokenNumber (*line, 0); volume && *volume >= 0.0)
        entry.volume = *volume;
    if (const auto pan = tokenNumber (*line, 1); pan && *pan >= -1.0 && *pan <= 1.0 && reaperFirstToken (panMode) != "6")
        entry.pan = (*pan + 1.0) * 0.5;
}

/** A token as a whole number of at most 31 bits; none otherwise. */
std::optional<std::int32_t> tokenWhole (const ReaperNode& line, std::size_t index)
{
    const auto value = tokenNumber (line, index);
    if (! value || *value != std::floor (*value) || *value < -2147483648.0 || *value > 2147483647.0)
        return std::nullopt;
    return (std::int32_t) *value;
}

/** The AUXRECV lines of the receiving track, as sends of the tracks they come
    from. After the source track's index a line holds the mode, volume, pan,
    mute, mono sum, phase, source and destination channels, pan law, MIDI
    routing, automation mode and a name; a line of an older version may stop
    earlier, and what it lacks keeps REAPER's default. */
void addReceives (const ReaperNode& track, std::size_t receiver, std::vector<SourceTrackMixing>& entries)
{
    for (const auto& line : track.children)
    {
        if (line.name != "AUXRECV")
            continue;
        const auto source = tokenNumber (line, 0);
        if (! source || *source < 0.0 || *source != std::floor (*source) || (std::size_t) *source >= entries.size()
            || (std::size_t) *source == receiver)
            continue;
        ExportSend send;
        send.destination = entries[receiver].key;
        // Mode 0 takes the signal after the fader, 1 before the effects, 2 and 3 after the effects but before the fader.
        const auto mode = tokenNumber (line, 1);
        send.preFader = mode && *mode != 0.0;
        send.preEffects = mode && *mode == 1.0;
        if (const auto volume = tokenNumber (line, 2); volume && *volume >= 0.0)
            send.volume = *volume;
        if (const auto pan = tokenNumber (line, 3); pan && *pan >= -1.0 && *pan <= 1.0)
            send.pan = (*pan + 1.0) * 0.5;
        if (const auto mute = tokenNumber (line, 4))
            send.enabled = *mute == 0.0;
        send.mono = tokenNumber (line, 5).value_or (0.0) != 0.0;
        send.phaseInverted = tokenNumber (line, 6).value_or (0.0) != 0.0;
        // Source channels: -1 for none; else the first channel in the low ten bits and
        // above them 0 for a pair, 1 for one channel, n for 2n channels.
        if (const auto from = tokenWhole (line, 7))
        {
            if (*from < 0)
                send.audio.reset();
            else
            {
                const auto width = *from >> 10;
                send.audio->first = *from & 1023;
                send.audio->count = width == 0 ? 2 : width == 1 ? 1 : 2 * width;
            }
        }
        // Destination channels: the first in the low ten bits, 1024 to mix them to mono.
        if (const auto to = tokenWhole (line, 8); to && *to >= 0 && send.audio)
        {
            send.audio->destinationFirst = *to & 1023;
            send.audio->destinationMono = (*to & 1024) != 0;
        }
        // The pan law, written with a suffix as "-1:U"; below 0 it follows the project's.
        if (line.tokens.size() > 9)
        {
            const auto text = line.tokens[9];
            const auto law = parseNumberText (text.substr (0, text.find (':')));
            if (law && std::isfinite (*law) && *law >= 0.0)
                send.panLaw = *law;
        }
        // MIDI: the source channel in the low five bits (0 all, 31 none), the destination
        // channel in the next five (0 as played), REAPER's buses above them.
        // A send without MIDI keeps the bits above its source channel for when it gets MIDI again.
        if (const auto midi = tokenWhole (line, 10); midi && *midi >= 0)
        {
            send.midiStated = true;
            if ((*midi & 31) != 31)
                send.midi = ExportSendMidi {*midi & 31, (*midi >> 5) & 31, *midi >> 10};
            else
                send.reaperUnusedMidiBits = *midi >> 5;
        }
        // The automation mode of the send's envelopes: -1 follows the track's, 0 to 5 its own.
        if (const auto mode = tokenWhole (line, 11); mode && *mode >= -1 && *mode <= 5)
            send.reaperAutomationMode = (std::int32_t) *mode;
        if (line.tokens.size() > 12)
            send.name = std::string (line.tokens[12]);
        entries[(std::size_t) *source].sends.push_back (std::move (send));
    }
}
} // namespace

SourceMixing reaperSourceMixing (const std::uint8_t* bytes, std::size_t size)
{
    SourceMixing mixing;
    if (bytes == nullptr || size == 0)
        return mixing;
    const auto parsed = parseReaperProject (bytes, size);
    if (! parsed.project)
        return mixing;
    const auto& root = parsed.project->root;
    std::vector<const ReaperNode*> trackNodes;
    std::vector<SourceTrackMixing> entries;
    for (const auto& child : root.children)
    {
        if (child.name != "TRACK")
            continue;
        // The keys the reader gives the same tracks.
        const auto key = "reaper_track_" + std::to_string (trackNodes.size());
        for (const auto& item : child.children)
            if (item.name == "ITEM")
                addItem (item, key, *parsed.project, mixing);
        SourceTrackMixing entry;
        entry.key = key;
        if (const auto* name = child.child ("NAME"); name != nullptr && ! name->tokens.empty())
            entry.name = std::string (name->tokens[0]);
        const auto* panMode = child.child ("PANMODE");
        takeStaticMix (child.child ("VOLPAN"), panMode != nullptr ? panMode : root.child ("PANMODE"), entry);
        addEnvelopes (readReaperTrackEnvelopes (child), *parsed.project, entry, mixing);
        // The library keeps no clip automation.
        for (std::size_t i = 0, n = readReaperTakeEnvelopes (child).size(); i < n; ++i)
            mixing.omissions.push_back ({entry.name, translated ("Take automation was not exported"), {}});
        trackNodes.push_back (&child);
        entries.push_back (std::move (entry));
    }
    for (std::size_t i = 0; i < trackNodes.size(); ++i)
        addReceives (*trackNodes[i], i, entries);
    for (auto& entry : entries)
        if (! entry.automation.empty() || ! entry.sends.empty() || entry.volume || entry.pan)
            mixing.tracks.push_back (std::move (entry));
    // The library has no master track of a REAPER project: a target with a master takes its lanes, any other names them.
    SourceTrackMixing master;
    master.key = reaperMasterKey;
    master.name = translated ("Master");
    master.role = "master";
    const auto* masterPanMode = root.child ("MASTER_PANMODE");
    takeStaticMix (root.child ("MASTER_VOLUME"), masterPanMode != nullptr ? masterPanMode : root.child ("PANMODE"), master);
    addEnvelopes (readReaperMasterEnvelopes (root), *parsed.project, master, mixing);
    // MASTERMUTESOLO holds the master's mute in its lowest bit and its solo in the next.
    if (const auto* flags = root.child ("MASTERMUTESOLO"); flags != nullptr)
        if (const auto value = tokenWhole (*flags, 0); value && *value >= 0)
        {
            master.muted = (*value & 1) != 0;
            master.soloed = (*value & 2) != 0;
        }
    // A master at its defaults needs no track of its own in the target.
    const bool moved = (master.volume && *master.volume != 1.0) || (master.pan && *master.pan != 0.5)
                       || master.muted.value_or (false) || master.soloed.value_or (false);
    if (! master.automation.empty() || moved)
        mixing.tracks.push_back (std::move (master));
    return mixing;
}

} // namespace sarnik
