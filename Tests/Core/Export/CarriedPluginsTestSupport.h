#pragma once

// Real projects with the plugins an export carries from their source files,
// and what of a plugin must survive a written project read back: its format,
// its identity and its settings, compared in the form each format's state
// has whatever file kind holds it (a VST3 state's class id and two parts, a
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
        else if (record.state.size() >= 56)
            payload = "params " + hexOf (std::vector<std::uint8_t> (record.state.begin() + 56, record.state.end()));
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
