#pragma once

// Plugin states of REAPER projects: every plugin block of the tracks' FX
// chains holds its state as base64 lines in REAPER's own binary layouts (a
// pin header, then the VST3 component and controller, the VST2 chunk or
// parameters, or the Audio Unit's property list; CLAP keeps its state in a
// STATE block). Each becomes the standard preset form of its plugin kind.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Readers/Reaper/ReaperText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One record per plugin block of the tracks' FX chains and the master's, in file
    order; empty when the bytes are no REAPER project or not 1 byte to 256 MiB. */
std::vector<PluginStateRecord> reaperPluginStates (const std::uint8_t* bytes, std::size_t length);

/** Appends one record per plugin block of the chain; the total counts the state
    bytes taken in the whole project. */
void readReaperPluginState (const ReaperNode& chain, const std::string& trackKey, bool master, std::uint64_t& total,
                            std::vector<PluginStateRecord>& records);

/** The bytes of the node's base64 lines, each line decoded by itself; false for a
    malformed line, no bytes or more than 32 MiB. */
bool decodeReaperStateLines (const ReaperNode& node, std::vector<std::uint8_t>& out);

/** The plugin's name of a block's first token, without the kind word and the maker: the name the
    REAPER reader gives the plugin's device (splitReaperPluginName). */
std::string reaperFxName (const ReaperNode& block);

/** The maker in the last parentheses of a block's first token (REAPER's note of the channels
    passed over); empty when it names none. */
std::string reaperFxVendor (const ReaperNode& block);

/** The 32 upper-case hex digits between the braces of the one token that holds them. */
std::optional<std::string> reaperVst3ClassId (const ReaperNode& block);

/** The ".clap-preset" of a CLAP block: the id's head and the STATE block's bytes. */
bool reaperClapState (const ReaperNode& block, const std::string& clapId, std::vector<std::uint8_t>& preset);

bool readReaperVst3Chunk (const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& component,
                          std::vector<std::uint8_t>& controller);
bool readReaperVst2Chunk (const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& chunk,
                          std::uint32_t& currentProgram);
/** The parameter values as their 32-bit float patterns: finite, and within 0 to 1
    unless the plugin keeps them in ranges of its own (REAPER's own plugins do). */
bool readReaperVst2Parameters (const std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>& values,
                               bool ownRanges);
bool readReaperAuChunk (const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& plist);

/** "au:" + the class id of the property list's type, subtype and manufacturer. */
std::optional<std::string> readReaperAuIdentity (std::string_view plist);

} // namespace sarnik
