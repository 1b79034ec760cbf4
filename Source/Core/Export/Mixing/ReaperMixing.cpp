#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperEnvelopes.h"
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
std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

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

/** The track's post-FX volume and pan envelopes as automation in beats; every
    other envelope that plays is named as left out. */
void addEnvelopes (const ReaperNode& track, const ReaperProject& project, SourceTrackMixing& entry,
                   SourceMixing& mixing)
{
    for (const auto& envelope : readReaperTrackEnvelopes (track))
    {
        const bool volume = envelope.kind == "VOLENV2" && ! envelope.faderScaled;
        const bool pan = envelope.kind == "PANENV2";
        if (! volume && ! pan)
        {
            auto item = entry.name;
            if (envelope.kind == "PARMENV" && ! envelope.plugin.empty())
                item += " / " + envelope.plugin + " #" + std::to_string (envelope.parameter);
            mixing.omissions.push_back ({item, unplacedReason (envelope), {}});
            continue;
        }
        if (project.tempo.empty())
        {
            mixing.omissions.push_back (
                {entry.name, translated ("Automation in seconds cannot be converted safely with tempo changes"), {}});
            continue;
        }
        ExportAutomation automation;
        automation.parameter = volume ? "volume" : "pan";
        bool unreadable = envelope.unreadable;
        bool curved = false;
        for (const auto& point : envelope.points)
        {
            curved = curved || point.curved;
            // REAPER's pan envelope runs from left at 1 to right at -1.
            const double value = volume ? point.value : (1.0 - point.value) * 0.5;
            if ((volume && value < 0.0) || (pan && (value < 0.0 || value > 1.0)))
            {
                unreadable = true;
                continue;
            }
            const double beat = reaperBeatsAt (project.tempo, point.seconds);
            if (! std::isfinite (beat))
            {
                unreadable = true;
                continue;
            }
            automation.points.push_back ({beat, value, point.hold});
        }
        if (unreadable)
            mixing.omissions.push_back (
                {entry.name, translated ("Automation point has an invalid position or value"), {}});
        if (curved)
            mixing.omissions.push_back (
                {entry.name, translated ("Curved stretches of the automation were read as straight lines"), {}});
        if (automation.points.empty())
            continue;
        std::stable_sort (automation.points.begin(), automation.points.end(),
                          [] (const auto& a, const auto& b) { return a.beat < b.beat; });
        entry.automation.push_back (std::move (automation));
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
        if (const auto* name = child.child ("NAME"); name != nullptr && ! name->tokens.empty())
            entry.name = std::string (name->tokens[0]);
        addEnvelopes (child, *parsed.project, entry, mixing);
        if (! entry.automation.empty())
            mixing.tracks.push_back (std::move (entry));
    }
    return mixing;
}

} // namespace sarnik
