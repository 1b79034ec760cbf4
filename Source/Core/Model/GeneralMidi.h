#pragma once

// The General MIDI sound names, shared by the instrument choice and the
// labels of automatic instruments so that both name a program alike.

#include <cstdint>
#include <string_view>

namespace sarnik
{

/** The name of a General MIDI program counted from 0 ("Acoustic Grand Piano"
    for 0, "Gunshot" for 127); empty outside 0..127. */
std::string_view generalMidiProgramName (std::int32_t program) noexcept;

} // namespace sarnik
