#pragma once

// DAWproject archives with plugin devices and real preset bytes, for the
// plugin-state tests: the document text, device elements and the preset files
// built by the program's own preset writers.

#include "Core/Plugins/PresetFiles.h"
#include "Support/ZipWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test::states
{
inline const std::string vst3Id = "0123456789ABCDEF0123456789ABCDEF";
inline const std::string otherVst3Id = "FEDCBA9876543210FEDCBA9876543210";
inline const std::string clapId = "org.sarnik.test-synth";

inline std::vector<std::uint8_t> vstPreset (const std::string& classId, std::vector<std::uint8_t> component = {1, 2, 3})
{
    Vst3State state;
    state.classId = classId;
    state.componentState = std::move (component);
    std::vector<std::uint8_t> bytes;
    state.writeVstPreset (bytes);
    return bytes;
}

inline std::vector<std::uint8_t> clapPreset (const std::string& id, std::vector<std::uint8_t> state = {7, 8, 9})
{
    std::vector<std::uint8_t> bytes;
    writeClapPreset (id, state, bytes);
    return bytes;
}

/** A ".clap-preset" head naming the id with nothing after it. */
inline std::vector<std::uint8_t> clapHeadOnly (const std::string& id)
{
    auto bytes = clapPreset (id, {1});
    bytes.pop_back();
    return bytes;
}

/** A VST2 program head: "CcnK", the size, "FxCk", the version and the unique id, big-endian. */
inline std::vector<std::uint8_t> fxProgram (std::uint32_t uniqueId)
{
    std::vector<std::uint8_t> bytes{'C', 'c', 'n', 'K', 0, 0, 0, 16, 'F', 'x', 'C', 'k', 0, 0, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back ((std::uint8_t) (uniqueId >> shift));
    bytes.resize (28, 0);
    return bytes;
}

/** A device element; `state` is the State element's attributes, none when empty. */
inline std::string device (const std::string& element, const std::string& id, const std::string& state,
                           const std::string& role = "instrument", const std::string& inner = {})
{
    std::string text = "<" + element + " deviceID=\"" + id + "\" deviceName=\"" + element + " device\" deviceRole=\"" +
                       role + "\">" + inner;
    if (!state.empty())
        text += "<State " + state + "/>";
    return text + "</" + element + ">";
}

inline std::string statePath (const std::string& path)
{
    return "path=\"" + path + "\"";
}

inline std::string track (const std::string& id, const std::string& devices, const std::string& nested = {})
{
    const auto idAttribute = id.empty() ? std::string() : " id=\"" + id + "\"";
    return "<Track" + idAttribute + " contentType=\"notes\" name=\"Track " + id + "\"><Channel id=\"ch_" + id +
           "\" role=\"regular\"><Devices>" + devices + "</Devices></Channel>" + nested + "</Track>";
}

inline std::string projectXml (const std::string& tracks, const std::string& application = "Sarnik Tests")
{
    return "<Project version=\"1.0\"><Application name=\"" + application + "\" version=\"1.0\"/><Structure>" + tracks +
           "</Structure></Project>";
}

struct ArchiveEntry
{
    ArchiveEntry (std::string entryName, std::vector<std::uint8_t> content, std::optional<std::uint32_t> declared = {})
        : name (std::move (entryName)), bytes (std::move (content)), declaredSize (declared)
    {
    }

    std::string name;
    std::vector<std::uint8_t> bytes;
    /** Replaces the uncompressed size that the headers declare. */
    std::optional<std::uint32_t> declaredSize;
};

inline std::string dawprojectArchive (const std::string& xml, const std::vector<ArchiveEntry>& entries = {})
{
    ZipWriter zip;
    zip.add ("project.xml", xml);
    for (const auto& entry : entries)
        zip.add (entry.name, std::string_view ((const char*)entry.bytes.data(), entry.bytes.size()), false,
                 entry.declaredSize);
    return zip.bytes();
}
} // namespace sarnik::test::states
