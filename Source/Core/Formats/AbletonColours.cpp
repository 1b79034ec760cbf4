/*
 * Translates between positions in one fixed colour table and "#rrggbb" text. Index to text is a
 * bounds-checked lookup; text to index parses the three channels and scans the whole table for the
 * smallest squared RGB distance.
 */
#include "Core/Formats/AbletonColours.h"

#include "Core/Formats/NumberText.h"

#include <array>
#include <limits>

namespace sarnik
{
namespace
{
// An entry's position is its index, so reordering or inserting shifts both directions. Each entry
// has to parse in channelsOf, because the search dereferences that result unchecked.
constexpr std::array<const char*, 70> palette{
    "#ff94a6", "#ffa529", "#cc9927", "#f7f47c", "#bffb00", "#1aff2f", "#25ffa8", "#5cffe8", "#8bc5ff", "#5480e4",
    "#92a7ff", "#d86ce4", "#e553a0", "#ffffff", "#ff3636", "#f66c03", "#99724b", "#fff034", "#87ff67", "#3dc300",
    "#00bfaf", "#19e9ff", "#10a4ee", "#007dc0", "#886ce4", "#b677c6", "#ff39d4", "#d0d0d0", "#e2675a", "#ffa374",
    "#d3ad71", "#edffae", "#d2e498", "#bad074", "#9bc48d", "#d4fde1", "#cdf1f8", "#b9c1e3", "#cdbbe4", "#ae98e5",
    "#e5dce1", "#a9a9a9", "#c6928b", "#b78256", "#99836a", "#bfba69", "#a6be00", "#7db04d", "#88c2ba", "#9bb3c4",
    "#85a5c2", "#8393cc", "#a595b5", "#bf9fbe", "#bc7196", "#7b7b7b", "#af3333", "#a95131", "#724f41", "#dbc300",
    "#85961f", "#539f31", "#0a9c8e", "#236384", "#1a2f96", "#2f52a2", "#624bad", "#a34bad", "#cc2e6e", "#3c3c3c"};

/** Red, green and blue of a "#rrggbb" text (either case). */
std::optional<std::array<int, 3>> channelsOf (std::string_view colour)
{
    if (colour.size() != 7 || colour[0] != '#')
        return std::nullopt;
    std::array<int, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i)
    {
        // The digit pairs start at 1, 3 and 5, past the '#'; "ff" gives 15 * 16 + 15 = 255.
        const int high = hexDigitValue (colour[1 + 2 * i]);
        const int low = hexDigitValue (colour[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i] = high * 16 + low;
    }
    return channels;
}
} // namespace

std::string abletonPaletteColour (std::int64_t index)
{
    if (index < 0 || index >= (std::int64_t) palette.size())
        return {};
    return palette[(std::size_t) index];
}

std::optional<std::int32_t> abletonPaletteIndex (std::string_view colour)
{
    const auto wanted = channelsOf (colour);
    if (! wanted)
        return std::nullopt;
    std::int32_t best = 0;
    auto bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        const auto channels = *channelsOf (palette[i]);
        int distance = 0;
        for (std::size_t c = 0; c < 3; ++c)
            distance += (channels[c] - (*wanted)[c]) * (channels[c] - (*wanted)[c]);
        // Strictly less keeps the lowest index on a tie, and an exact match at distance 0 is not
        // replaced. "#ff94a7" is one step of blue from entry 0, so it gives distance 1 and index
        // 0.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (std::int32_t) i;
        }
    }
    return best;
}

} // namespace sarnik
