#pragma once

// The outer form of the plugin preset files that carry a plugin's state into
// an export: a VST3 ".vstpreset" (a 48-byte head, the chunks, and the chunk
// list at the end) and the head of a ".clap-preset" (the magic "clap", the id
// length big-endian, the id; the state runs to the end). Only the form is
// checked; the state bytes are never interpreted. Plus the little-endian
// appenders the binary writers share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct Vst3State
{
    /** 32 hexadecimal digits as the file holds them (case kept). */
    std::string classId;
    std::vector<std::uint8_t> componentState;
    std::vector<std::uint8_t> controllerState;
    bool hasControllerState = false;

    /** Replaces the output with a whole ".vstpreset" of this state ("Comp", and
        "Cont" when the controller is present); false for a class id that is not 32
        hexadecimal digits or controller bytes without the flag. */
    bool writeVstPreset (std::vector<std::uint8_t>& out) const;
};

/** True and the state when the bytes are a whole ".vstpreset"; false on any
    deviation, and then the output is left as it was. */
bool readVstPresetFile (const std::uint8_t* bytes, std::size_t length, Vst3State& state);

/** True, the plugin id and the offset of the state (8 + id length) when the
    bytes begin with a ".clap-preset" head; the state may be empty. */
bool readClapPresetHeader (const std::uint8_t* bytes, std::size_t length, std::string& pluginId,
                           std::size_t& stateOffset);

/** Replaces the output with "clap", the id length big-endian, the id and the
    state; false for an empty or oversized id or an empty state. */
bool writeClapPreset (const std::string& pluginId, const std::vector<std::uint8_t>& state,
                      std::vector<std::uint8_t>& out);

/** Appends the value as four bytes, least significant first. */
void appendU32LE (std::vector<std::uint8_t>& out, std::uint32_t value);

/** Appends the value as eight bytes, least significant first. */
void appendU64LE (std::vector<std::uint8_t>& out, std::uint64_t value);

} // namespace sarnik
