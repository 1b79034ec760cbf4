#pragma once

// The plugin-state readers of Digital Performer, FL Studio, Logic, LUNA,
// Maschine, MorningDAW, Reason, SONAR, Renoise, Studio One and Tracktion
// projects, for the plugin-state fuzz target. `form` chooses the reader; the
// input is wrapped so that mutations pass the formats' first checks. Every
// record must keep the size rule, and a record without an omission holds a
// state of the kind it names.

#include "Core/Export/PluginStates/DpPluginStates.h"
#include "Core/Export/PluginStates/FlPluginStates.h"
#include "Core/Export/PluginStates/LogicPluginStates.h"
#include "Core/Export/PluginStates/LunaPluginStates.h"
#include "Core/Export/PluginStates/MaschinePluginStates.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Export/PluginStates/ReasonPluginStates.h"
#include "Core/Export/PluginStates/RenoisePluginStates.h"
#include "Core/Export/PluginStates/TracktionPluginStates.h"
#include "Core/Formats/ZipArchive.h"
#include "FlWrap.h"
#include "FuzzSupport.h"
#include "SonarWrap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik::fuzz
{

/** The number of forms runMorePluginStateUnits takes (values from 0). */
inline constexpr std::uint8_t morePluginStateForms = 11;

inline void checkPluginStateRecords (const std::vector<PluginStateRecord>& records)
{
    std::size_t total = 0;
    for (const auto& record : records)
    {
        if (!record.omission.empty())
            continue;
        if (record.state.size() > maxPluginStateBytes || record.stateKind.empty() != record.state.empty())
            std::abort();
        total += record.state.size();
    }
    if (total > maxProjectStateBytes)
        std::abort();
}

/** Each device format once, for the readers that take a device with a state. */
inline ProjectDevice fuzzDevice (std::uint8_t choice)
{
    static const char* const formats[][2] = {{"vst2", "vst2:1234"},
                                             {"vst3", "vst3:0123456789ABCDEF0123456789ABCDEF"},
                                             {"au", "au:aufx:dely:Appl"},
                                             {"clap", "clap:com.maker.synth"},
                                             {"builtin", "builtin:x"}};
    ProjectDevice device;
    device.format = formats[choice % 5][0];
    device.pluginId = formats[choice % 5][1];
    device.track = "t";
    device.name = "Plug";
    return device;
}

inline void runMorePluginStateUnits (std::uint8_t form, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    switch (form % morePluginStateForms)
    {
    case 0:
    {
        // Digital Performer's signature with the version-12 layout.
        bytes = {0x08, 0xDE, 'M', 'o', 'l', 'b', 'T', 'a', 'r', 'n'};
        bytes.insert (bytes.end(), data, data + size);
        checkPluginStateRecords (dpPluginStates (bytes.data(), bytes.size()));
        break;
    }
    case 1:
    {
        bytes = flFileBytes (data, size);
        checkPluginStateRecords (flPluginStates (bytes.data(), bytes.size()));
        break;
    }
    case 2:
        checkPluginStateRecords (logicPluginStatesFromProjectData (std::span<const std::uint8_t> (data, size)));
        break;
    case 3:
    {
        // One effect of each format with the input as its chunk.
        LunaSession session;
        session.tracks.push_back ({"t", "Track", "", 1, 0});
        for (const auto* id : {"com.acme.au.aumu_pian", "com.acme.vst3.0123456789ABCDEF0123456789ABCDEF",
                               "com.universal_audio_inc.vst.ABCD"})
        {
            LunaEffect effect;
            effect.trackUid = "t";
            effect.pluginId = id;
            effect.pluginName = "Plug";
            effect.type = 70;
            effect.chunk.assign (data, data + size);
            session.effects.push_back (std::move (effect));
        }
        checkPluginStateRecords (lunaEffectStates (session));
        break;
    }
    case 4:
        checkPluginStateRecords (maschinePluginStates (data, size));
        break;
    case 5:
        checkPluginStateRecords (morningDawPluginStates (data, size));
        break;
    case 6:
        checkPluginStateRecords (reasonPluginStates (data, size));
        break;
    case 7:
    {
        bytes = wrapSonarBody (data, size);
        checkPluginStateRecords (sonarPluginStates (bytes.data(), bytes.size()));
        break;
    }
    case 8:
    {
        const auto archive = storedZip ({{"Song.xml", std::string_view ((const char*)data, size)}});
        checkPluginStateRecords (renoisePluginStates (archive.data(), archive.size()));
        break;
    }
    case 9:
    {
        // The input as the one preset file of a device of each format.
        const auto archive = storedZip ({{"Presets/state.preset", std::string_view ((const char*)data, size)}});
        std::vector<ProjectDevice> devices;
        std::vector<std::string> paths;
        for (std::uint8_t choice = 0; choice < 5; ++choice)
        {
            devices.push_back (fuzzDevice (choice));
            paths.push_back ("Presets/state.preset");
        }
        checkPluginStateRecords (studioOnePluginStates (archive.data(), archive.size(), devices, paths));
        break;
    }
    default:
        checkPluginStateRecords (tracktionPluginStates (data, size));
        break;
    }
}

} // namespace sarnik::fuzz
