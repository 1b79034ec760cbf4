#pragma once

// One plugin of an export as REAPER keeps it inside a track's FX chain: the
// header line that names it, and its state in REAPER's binary layout (a pin
// header, then the VST2 chunk or parameters, the VST3 component and
// controller, the Audio Unit property list), written as base64 lines. The
// REAPER reader of plugin states reads the same layouts back.

#include "Core/Export/PluginStateRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct ReaperPluginChunk
{
    /** "<VST ...", "<AU ..." or "<CLAP ...", without a line end. */
    std::string header;
    std::vector<std::uint8_t> stateBytes;
    /** The lines between header and closing line, each ending in a line feed. */
    std::string stateText;
    /** Empty on success; else why the plugin cannot be written. */
    std::string error;
};

/** The chunk of a record; false with the error set when it cannot be written. The
    record is never changed. */
bool reaperPluginChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk);

bool reaperVst2Chunk (const PluginStateRecord& record, ReaperPluginChunk& chunk);
bool reaperVst3Chunk (const PluginStateRecord& record, ReaperPluginChunk& chunk);
bool reaperAuChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk);
/** Sets its own error on false. */
bool reaperClapChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk);
/** Only REAPER's own ReaSynth. */
bool reaperStockChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk);

/** The number REAPER writes before a VST3 class id: the VST2 id that a class id of the form "VST" and
    four letters holds, else the class id's first 32 bits; 0 for a class id that is not hexadecimal. */
std::uint32_t reaperVst3Uid (std::string_view classId);

/** The text between quotes REAPER reads back whole: double quotes, else single, else
    backquotes (its own backquotes turned into single quotes); line breaks become blanks. */
std::string reaperQuote (std::string_view text);

/** Standard base64 with padding, 96 bytes (128 characters) per line, each line ending in
    a line feed; empty for no bytes. */
std::string base64Encode (const std::vector<std::uint8_t>& bytes);

/** REAPER's parameter state of a VST2 parameter program ("fxp") of that id. */
void reaperVst2ParameterState (std::uint32_t vst2Id, const std::vector<std::uint8_t>& program,
                               std::vector<std::uint8_t>& out);

} // namespace sarnik
