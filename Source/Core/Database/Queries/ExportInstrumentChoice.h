#pragma once

// The instrument that an export gives the note tracks without one: a stock
// device of the target, an installed VST3 or CLAP plugin, or none (empty id).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{

struct ExportInstrumentChoice
{
    /** "clap" for a CLAP plugin, else the family of the list it came from ("vst3" or "au"). */
    std::string format;
    /** The plugin's identity or a stock identity; empty means no instrument. */
    std::string pluginId;
    std::string name;
    std::string vendor;
    /** The plugin is missing here; only the name is kept then. */
    bool notInstalled = false;
    /** The sound picked for it; shared between copies, null for the plugin's own default. */
    std::shared_ptr<const std::vector<std::uint8_t>> preset;
    std::string presetLabel;
};

} // namespace sarnik
