#pragma once

// Live's fixed colour palette, by which its sets name the colours of tracks,
// clips and scenes: the reader turns an index into its colour text, the
// writer a colour text back into the index that shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

/** "#rrggbb" of the palette index; empty for an index outside the palette. */
std::string abletonPaletteColour (std::int64_t index);

/** The palette index of a "#rrggbb" text: the exact colour when the palette
    holds it, else the nearest one; none for any other text. */
std::optional<std::int32_t> abletonPaletteIndex (std::string_view colour);

} // namespace sarnik
