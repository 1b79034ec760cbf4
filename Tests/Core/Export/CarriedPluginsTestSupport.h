#pragma once

// Real projects with the plugins an export carries from their source files,
// and what of a plugin must survive a written project read back: its format,
// its identity and its settings, compared in the form each format's state
// has whatever file kind holds it (a VST3 state's class id and its two states, a
// VST2 plugin's chunk or parameters, the raw bytes otherwise).

#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Export/PluginStates/TransferPluginStates.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test
{

/** The fixture stored and loaded back, its timeline built and its plugins carried from the source file. */
inline std::optional<ExportTimeline> carriedTimeline (StoreLibrary& library, const char* folder, const char* name)
{
    const auto file = fixtureFile (folder, name);
    if (fixtureMissing (file))
        return std::nullopt;
    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    EXPECT_EQ (scan.error, "") << name;
    ProjectWriter::Result stored;
    EXPECT_EQ (library.store (scan.project, stored), "") << name;
    Project project;
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, project), "") << name;
    auto timeline = buildExportTimeline (project, project.tempoAutomated || project.timeSigAutomated, true, false, false);
    EXPECT_TRUE (transferPluginStates (project, timeline)) << name;
    return timeline;
}

inline std::string hexOf (const std::vector<std::uint8_t>& bytes)
{
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0).toStdString();
}

/** The parameter words of a VST2 program, or of every program of a regular bank, in order. */
inline std::vector<std::uint8_t> vst2Parameters (const std::vector<std::uint8_t>& state)
{
    const auto be32 = [&state] (std::size_t at)
    {
        return at + 4 <= state.size() ? (std::uint32_t) state[at] << 24 | (std::uint32_t) state[at + 1] << 16
                                            | (std::uint32_t) state[at + 2] << 8 | state[at + 3]
                                      : 0u;
    };
    const auto tagAt = [&state] (std::size_t at, const char* tag)
    { return at + 4 <= state.size() && std::equal (tag, tag + 4, state.begin() + (std::ptrdiff_t) at); };
    std::vector<std::uint8_t> words;
    const bool bank = tagAt (8, "FxBk");
    std::size_t at = bank ? 156 : 0;
    for (std::uint32_t p = 0, programs = bank ? be32 (24) : 1; p < programs && tagAt (at + 8, "FxCk"); ++p)
    {
        const std::size_t end = std::min (state.size(), at + 56 + 4 * (std::size_t) be32 (at + 24));
        if (at + 56 <= end)
            words.insert (words.end(), state.begin() + (std::ptrdiff_t) (at + 56), state.begin() + (std::ptrdiff_t) end);
        at = end;
    }
    return words;
}

/** Format, identity and settings of a carried plugin, as one comparable text. */
inline std::string pluginPayload (const PluginStateRecord& record)
{
    std::string payload = hexOf (record.state);
    if (record.format == "vst3")
    {
        Vst3State state;
        if (readVstPresetFile (record.state.data(), record.state.size(), state))
            payload = juce::String (state.classId).toUpperCase().toStdString() + " " + hexOf (state.componentState) + " "
                      + hexOf (state.controllerState);
    }
    else if (record.format == "vst2")
    {
        std::vector<std::uint8_t> chunk;
        if (readFxChunk (record.state.data(), record.state.size(), chunk))
            payload = "chunk " + hexOf (chunk);
        else
            payload = "params " + hexOf (vst2Parameters (record.state));
    }
    return record.format + " " + record.pluginId + " " + payload;
}

/** The payloads of the records, sorted. */
inline std::vector<std::string> pluginPayloads (const std::vector<const PluginStateRecord*>& records)
{
    std::vector<std::string> payloads;
    for (const auto* record : records)
        payloads.push_back (pluginPayload (*record));
    std::sort (payloads.begin(), payloads.end());
    return payloads;
}

/** The records a writer must carry: a plugin format's, with settings, on a track
    or a channel other than the master (both are written as tracks), and not
    refused by the transfer. */
inline std::vector<const PluginStateRecord*> carriedPlugins (const ExportTimeline& timeline)
{
    std::vector<std::string> written;
    for (const auto& track : timeline.tracks)
        written.push_back (track.id);
    for (const auto& channel : timeline.channels)
        if (channel.role != "master")
            written.push_back (channel.id);
    std::vector<const PluginStateRecord*> carried;
    for (const auto& record : timeline.pluginStates)
    {
        const bool pluginFormat = record.format == "vst2" || record.format == "vst3" || record.format == "au"
                                  || record.format == "clap";
        if (pluginFormat && record.omission.empty() && ! record.state.empty() && ! record.trackKey.empty()
            && std::find (written.begin(), written.end(), record.trackKey) != written.end())
            carried.push_back (&record);
    }
    return carried;
}

/** Plugins made here in each format's state form, on tracks "made_0", "made_1"...:
    a VST3 effect with component and controller states, a CLAP effect, a VST2
    bank with an opaque chunk and a VST2 parameter program. */
inline std::vector<PluginStateRecord> madePlugins()
{
    std::vector<PluginStateRecord> records (4);
    Vst3State vst3{"0123456789ABCDEF89ABCDEF01234567", {1, 2, 3, 250}, {9, 8}, true};
    EXPECT_TRUE (vst3.writeVstPreset (records[0].state));
    records[0].format = "vst3";
    records[0].pluginId = "vst3:" + vst3.classId;
    records[0].stateKind = "vstpreset";
    EXPECT_TRUE (writeClapPreset ("org.example.echo", {5, 6, 7}, records[1].state));
    records[1].format = "clap";
    records[1].pluginId = "clap:org.example.echo";
    records[1].stateKind = "clap-preset";
    EXPECT_TRUE (writeFxbChunk (1919247213, 3, 0, {0xca, 0xfe, 0xba, 0xbe, 0}, records[2].state));
    records[2].format = "vst2";
    records[2].pluginId = "vst2:1919247213";
    records[2].stateKind = "fxb";
    EXPECT_TRUE (writeFxpParams (1234, 1, "Init", {0x3f000000, 0x3f800000}, records[3].state));
    records[3].format = "vst2";
    records[3].pluginId = "vst2:1234";
    records[3].stateKind = "fxp";
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        records[i].trackKey = "made_" + std::to_string (i);
        records[i].name = "Made " + std::to_string (i);
        records[i].role = "audioFX";
    }
    return records;
}

/** The fixtures whose source files carry plugins with settings into an export. */
inline const std::vector<std::pair<const char*, const char*>>& fixturesWithPlugins()
{
    static const std::vector<std::pair<const char*, const char*>> fixtures{
        {"reaper", "test1.rpp"},
        {"ableton", "live9-patch-2-0point.als"},
        {"cubase", "Example Project (Cubase 14).cpr"},
        {"cubase", "Example Project (Cubase 8.5 64-bit).cpr"},
        {"dawproject", "test-complex.dawproject"},
        {"fl", "fl test.flp"},
    };
    return fixtures;
}

} // namespace sarnik::test
