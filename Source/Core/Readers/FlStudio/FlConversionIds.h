#pragma once

// The times and ids every converter of the FL conversion writes, so that a
// track, scene, clip slot or notes element made by one converter is found by
// the others and by the common reader. Times are beats: ticks divided by the
// file's ticks per quarter note, written as plain number text.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace sarnik
{

/** ticks / ppq as number text without exponent; none for a PPQ of 0 or below. */
std::optional<std::string> flBeatsText (std::uint32_t ticks, std::int32_t ppq);

/** flBeatsText for the many tick counts of one conversion at one PPQ: each
    count is written once, as notes share their positions and lengths. */
class FlBeatsTexts
{
public:
    explicit FlBeatsTexts (std::int32_t ppq) : ppq (ppq) {}

    const std::optional<std::string>& operator() (std::uint32_t ticks);

private:
    std::int32_t ppq;
    std::unordered_map<std::uint32_t, std::optional<std::string>> texts;
};

/** "fl_track_" and the channel index. */
std::string flTrackId (std::int32_t channelIndex);

/** "fl_insert_" and the insert number. */
std::string flInsertId (std::int32_t insert);

} // namespace sarnik
