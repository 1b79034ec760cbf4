#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperFile.h"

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

    const auto takePan = take != nullptr ? tokenNumber (*take, 1) : std::nullopt;
    const auto takeVolume = take != nullptr ? tokenNumber (*take, 2) : std::nullopt;
    // Only the first line's first token is the item's volume.
    const double gain = itemVolume.value_or (1.0) * takeVolume.value_or (1.0);
    SourceClipMixing clip {key, time, std::nullopt, std::nullopt};
    if (std::isfinite (gain) && gain >= 0.0)
        clip.gain = gain;
    if (takePan && *takePan >= -1.0 && *takePan <= 1.0)
        clip.pan = (*takePan + 1.0) * 0.5;
    mixing.clips.push_back (std::move (clip));
}

std::string textOf (std::string_view text)
{
    return std::string (text);
}

/** The control an envelope of a track drives, as REAPER names it to the user; the block's name otherwise. */
std::string laneName (std::string_view block)
{
    static const std::pair<std::string_view, const char*> names[] = {
        {"VOLENV2", "Volume"},          {"VOLENV", "Volume (pre-FX)"},   {"VOLENV3", "Trim volume"},
        {"PANENV2", "Pan"},             {"PANENV", "Pan (pre-FX)"},      {"WIDTHENV2", "Width"},
        {"WIDTHENV", "Width (pre-FX)"}, {"MUTEENV", "Mute"},             {"AUXVOLENV", "Send volume"},
        {"AUXPANENV", "Send pan"},      {"AUXMUTEENV", "Send mute"},     {"HWVOLENV", "Hardware output volume"},
    };
    for (const auto& [name, shown] : names)
        if (block == name)
            return shown;
    return textOf (block);
}

/** A block of envelope points: its name ends in ENV, ENV2 or ENV3, or it is a plugin's PARMENV. */
bool isEnvelope (const ReaperNode& block)
{
    const auto name = block.name;
    return ! block.children.empty()
           && (name == "PARMENV" || name.ends_with ("ENV") || name.ends_with ("ENV2") || name.ends_with ("ENV3"));
}

/** Switched on (an envelope without an ACT line predates the switch) and holding points. */
bool isActiveEnvelope (const ReaperNode& envelope)
{
    const auto* act = envelope.child ("ACT");
    if (act != nullptr && ! act->tokens.empty() && act->tokens[0] == "0")
        return false;
    return envelope.child ("PT") != nullptr;
}

/** The points of a volume or pan envelope, in beats; false when one cannot be placed. */
bool readEnvelopePoints (const ReaperNode& envelope, bool volume, const ReaperProject& project,
                         ExportAutomation& automation)
{
    for (const auto* point : envelope.childrenNamed ("PT"))
    {
        const auto seconds = tokenNumber (*point, 0);
        const auto value = tokenNumber (*point, 1);
        if (! seconds || ! value || *seconds < 0.0)
            return false;
        const double beat = reaperBeatsAt (project.tempo, *seconds);
        if (! std::isfinite (beat))
            return false;
        // REAPER's pan envelope runs from left at 1 to right at -1; its shape 1 holds the value.
        const double written = volume ? std::max (0.0, *value) : std::clamp ((1.0 - *value) * 0.5, 0.0, 1.0);
        const auto shape = tokenNumber (*point, 2);
        automation.points.push_back ({beat, written, shape && *shape == 1.0});
    }
    std::stable_sort (automation.points.begin(), automation.points.end(),
                      [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    return ! automation.points.empty();
}

/** The plugin a PARMENV follows in its FX chain and the parameter it drives, for the report. */
std::string parameterLane (const std::string& plugin, const ReaperNode& envelope)
{
    auto parameter = envelope.tokens.empty() ? std::string ("?") : textOf (envelope.tokens[0]);
    // "2:Threshold" names the parameter after its index.
    if (const auto colon = parameter.find (':'); colon != std::string::npos)
        parameter = parameter.substr (colon + 1) + " (" + parameter.substr (0, colon) + ")";
    return (plugin.empty() ? std::string ("Plugin") : plugin) + ", parameter " + parameter;
}

/** The display name of a plugin line: its first token, without the "VST: " kind in front. */
std::string pluginName (const ReaperNode& block)
{
    auto name = block.tokens.empty() ? std::string() : textOf (block.tokens[0]);
    if (const auto colon = name.find (": "); colon != std::string::npos && colon < 8)
        name = name.substr (colon + 2);
    return name;
}

/** The track's volume and pan envelopes as automation; every other active envelope, the plugins'
    parameters among them, is named as left out, as the targets have no place for it. */
void addEnvelopes (const ReaperNode& track, const std::string& trackName, const ReaperProject& project,
                   SourceTrackMixing& entry, SourceMixing& mixing)
{
    const auto omit = [&] (const std::string& lane, const char* reason)
    { mixing.omissions.push_back ({trackName + ": " + lane, juce::translate (reason).toStdString(), {}}); };
    for (const auto& block : track.children)
    {
        if (block.name == "FXCHAIN")
        {
            std::string plugin;
            for (const auto& line : block.children)
            {
                if (! line.children.empty() && line.name != "PARMENV" && ! isEnvelope (line))
                    plugin = pluginName (line);
                else if (line.name == "PARMENV" && isActiveEnvelope (line))
                    omit (parameterLane (plugin, line), "Plugin automation was not exported");
            }
            continue;
        }
        if (! isEnvelope (block) || ! isActiveEnvelope (block))
            continue;
        const bool volume = block.name == "VOLENV2";
        const bool pan = block.name == "PANENV2";
        const auto lane = laneName (block.name);
        if (! volume && ! pan)
        {
            omit (lane, "Automation of a track control was not exported");
            continue;
        }
        // Fader-scaled volume points are no gain that the targets take as they stand.
        const auto* type = block.child ("VOLTYPE");
        if (volume && type != nullptr && ! type->tokens.empty() && type->tokens[0] == "1")
        {
            omit (lane, "Volume automation in fader scaling was not exported");
            continue;
        }
        if (project.tempo.empty())
        {
            omit (lane, "Automation in seconds cannot be placed without a tempo");
            continue;
        }
        ExportAutomation automation;
        automation.parameter = volume ? "volume" : "pan";
        if (readEnvelopePoints (block, volume, project, automation))
            entry.automation.push_back (std::move (automation));
        else
            omit (lane, "Automation point has an invalid position or value");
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
    std::int64_t index = 0;
    for (const auto& child : parsed.project->root.children)
    {
        if (child.name != "TRACK")
            continue;
        // The keys the reader gives the same tracks.
        const auto key = "reaper_track_" + std::to_string (index++);
        for (const auto& item : child.children)
            if (item.name == "ITEM")
                addItem (item, key, *parsed.project, mixing);
        SourceTrackMixing entry;
        entry.key = key;
        const auto* name = child.child ("NAME");
        entry.name = name != nullptr && ! name->tokens.empty() ? textOf (name->tokens[0]) : std::string();
        addEnvelopes (child, entry.name.empty() ? key : entry.name, *parsed.project, entry, mixing);
        if (! entry.automation.empty())
            mixing.tracks.push_back (std::move (entry));
    }
    return mixing;
}

} // namespace sarnik
