#pragma once

// States in the standard preset forms for the plugin-state reader tests: a
// VST2 bank around a chunk, an Audio Unit preset of three codes, a .vstpreset
// of a class id, and the devices they belong to.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::test
{

using Bytes = std::vector<std::uint8_t>;

// Not bytesOf: the audio header tests' bytesOf takes a string too, and a second inline function
// of one name and parameters is the same function to the linker, whatever it returns.
inline Bytes bytesOfText (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

inline std::uint32_t fourCc (const char* code)
{
    return ((std::uint32_t) (unsigned char)code[0] << 24) | ((std::uint32_t) (unsigned char)code[1] << 16) |
           ((std::uint32_t) (unsigned char)code[2] << 8) | (std::uint32_t) (unsigned char)code[3];
}

/** An XML Audio Unit preset naming the three codes. */
inline std::string auPresetText (const char* type, const char* subtype, const char* manufacturer)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>manufacturer</key><integer>" +
           std::to_string (fourCc (manufacturer)) +
           "</integer>"
           "<key>subtype</key><integer>" +
           std::to_string (fourCc (subtype)) +
           "</integer>"
           "<key>type</key><integer>" +
           std::to_string (fourCc (type)) +
           "</integer>"
           "<key>name</key><string>Warm</string></dict></plist>";
}

/** A one-program bank around the chunk. */
inline Bytes fxbBank (std::uint32_t vst2Id, const Bytes& chunk, std::uint32_t program = 0)
{
    Bytes bank;
    writeFxbChunk (vst2Id, 1, program, chunk, bank);
    return bank;
}

inline Bytes vstPreset (const std::string& classId, const Bytes& component, const Bytes& controller = {})
{
    Vst3State state;
    state.classId = classId;
    state.componentState = component;
    state.controllerState = controller;
    state.hasControllerState = !controller.empty();
    Bytes bytes;
    state.writeVstPreset (bytes);
    return bytes;
}

inline ProjectDevice pluginDevice (std::string format, std::string pluginId, std::string track = "t1",
                                   std::string name = "Plug")
{
    ProjectDevice device;
    device.format = std::move (format);
    device.pluginId = std::move (pluginId);
    device.track = std::move (track);
    device.name = std::move (name);
    return device;
}

/** A record as a unit starts it for a device on track "t1". */
inline PluginStateRecord startedRecord()
{
    PluginStateRecord record;
    record.trackKey = "t1";
    return record;
}

inline constexpr const char* classIdA = "0123456789ABCDEF0123456789ABCDEF";

} // namespace sarnik::test
