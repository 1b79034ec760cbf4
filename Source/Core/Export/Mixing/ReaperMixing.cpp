#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperFile.h"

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
    }
    return mixing;
}

} // namespace sarnik
