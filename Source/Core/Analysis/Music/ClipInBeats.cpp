/*
 * Reduces a container clip to its one inner clip with audio content, placed where the container
 * plays it. Times of both clips are read by each clip's own unit, combined into one start and
 * written back as beat texts into a copy of the inner clip, so the input stays as it was.
 */
#include "Core/Analysis/Music/ClipInBeats.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>

namespace sarnik
{

std::optional<Clip> clipInBeats (const Clip& clip, double tempo)
{
    const Clip* inner = nullptr;
    for (const auto& c : clip.innerClips)
    {
        const bool sounds = std::any_of (c.contents.begin(), c.contents.end(), [] (const ClipContent& content)
                                         { return content.kind == ContentKind::audio; });
        if (sounds)
        {
            if (inner != nullptr)
                return std::nullopt;
            inner = &c;
        }
    }
    if (inner == nullptr || clip.loopStart || clip.loopEnd)
        return std::nullopt;
    // A missing text counts as 0, an unreadable one gives none. At tempo 120, 3 seconds become 3 *
    // 120 / 60 = 6 beats; at tempo 0 seconds give none.
    auto inBeats = [tempo] (const Clip& c, const std::optional<std::string>& text) -> std::optional<double>
    {
        if (! text)
            return 0.0;
        const auto v = parseNumberText (*text);
        if (! v)
            return std::nullopt;
        if (c.timeUnit && *c.timeUnit == "seconds")
            return tempo > 0 ? std::optional<double> (*v * tempo / 60.0) : std::nullopt;
        return *v;
    };
    const auto outerTime = inBeats (clip, clip.time);
    const auto playStart = inBeats (clip, clip.playStart);
    const auto innerTime = inBeats (*inner, inner->time);
    // Tested here because inBeats would turn a missing duration into 0 instead of none.
    const auto innerDuration = inner->duration ? inBeats (*inner, inner->duration) : std::nullopt;
    if (! outerTime || ! playStart || ! innerTime || ! innerDuration)
        return std::nullopt;
    auto placed = *inner;
    // With the container at 16, the inner clip at 0 and playStart 4, the clip starts at beat 12.
    const auto time = formatNumberText (*outerTime + *innerTime - *playStart, false);
    const auto duration = formatNumberText (*innerDuration, false);
    if (! time || ! duration)
        return std::nullopt;
    placed.time = *time;
    placed.duration = *duration;
    placed.timeUnit = std::string ("beats");
    // Only a disabled container overrides; otherwise the inner clip keeps its own enable.
    if (clip.enable && (*clip.enable == "false" || *clip.enable == "0"))
        placed.enable = clip.enable;
    placed.placement = clip.placement;
    placed.track = clip.track;
    return placed;
}

} // namespace sarnik
