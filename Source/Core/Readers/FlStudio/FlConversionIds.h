#pragma once

// The times and ids every converter of the FL conversion writes, so that a
// track, scene, clip slot or notes element made by one converter is found by
// the others and by the common reader. Times are beats: ticks divided by the
// file's ticks per quarter note, written as plain number text.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{

/** ticks / ppq as number text without exponent; none for a PPQ of 0 or below. */
std::optional<std::string> flBeatsText (std::uint32_t ticks, std::int32_t ppq);

/** flBeatsText for the many tick counts of one conversion at one PPQ: each
    count is written once, as notes share their positions and lengths. The
    counts of a pattern's notes are small, so those below smallTicks are
    found by index, the others by hash. A returned text stays in place for
    the object's life. */
class FlBeatsTexts
{
public:
    explicit FlBeatsTexts (std::int32_t ppq) : ppq (ppq) {}

    const std::optional<std::string>& operator() (std::uint32_t ticks);

    static constexpr std::uint32_t smallTicks = 1u << 16;

private:
    std::int32_t ppq;
    /** By tick count, null until written; grows to the largest small count asked for. */
    std::vector<const std::optional<std::string>*> small;
    /** The texts of the small counts, where growing moves none. */
    std::deque<std::optional<std::string>> smallTexts;
    std::unordered_map<std::uint32_t, std::optional<std::string>> texts;
};

/** "fl_track_" and the channel index. */
std::string flTrackId (std::int32_t channelIndex);

/** "fl_insert_" and the insert number. */
std::string flInsertId (std::int32_t insert);

} // namespace sarnik
