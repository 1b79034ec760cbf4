#pragma once

// One plugin or workstation device of a project, in the order the reader found
// them; its index in the project's list is its position. A plain value that
// owns its texts.

#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

struct ProjectDevice
{
    /** Id of the track that holds the device; absent for devices of free channels. */
    std::optional<std::string> track;
    /** Name of the free mixer channel that holds the device; empty whenever
        `track` is present. */
    std::string channel;
    /** Place in its chain, from 0. */
    std::optional<std::int32_t> slot;
    /** "vst2", "vst3", "au", "clap", "builtin" or "unknown". */
    std::string format = "unknown";
    /** "instrument", "audioFX" or "noteFX". */
    std::optional<std::string> role;
    std::optional<bool> enabled;
    std::string name;
    /** The plugin identity text; empty when unknown. */
    std::string pluginId;
    std::string vendor;
    /** The plugin's file name or path as the project stores it. */
    std::string fileName;
    /** The rack, chain or group device that holds this one; empty when the
        device sits directly in a chain. */
    std::string container;
};

} // namespace sarnik
