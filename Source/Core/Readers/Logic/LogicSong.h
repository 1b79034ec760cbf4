#pragma once

// The song record of a Logic Pro or GarageBand ProjectData file: the blocks the
// conversion needs, filed by their keys, and the plugin devices of its slots.
// Built by parseLogicProjectData from the whole file; a plain value.

#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct LogicSequence
{
    /** The sequence object's payload; empty when only the event list was found. */
    LogicBytes header;
    std::vector<LogicBytes> events;
};

/** One row of a track list. */
struct LogicSongRow
{
    std::uint32_t rowIndex = 0;
    std::uint32_t objectRef = 0;
    std::uint32_t depth = 0;
};

/** Where a device's plugin slot lay. */
struct LogicDeviceSource
{
    std::uint64_t fileOffset = 0;
    std::uint32_t refId = 0;
};

struct LogicSong
{
    std::uint16_t headerVersion = 0;
    /** By (groupId, objectId). */
    std::map<std::pair<std::uint32_t, std::uint32_t>, LogicSequence> sequences;
    /** Track objects by objectId. */
    std::map<std::uint32_t, LogicBytes> trackObjects;
    /** Channel strips by their number, from 0. */
    std::map<std::uint32_t, LogicBytes> strips;
    std::map<std::uint32_t, std::uint32_t> stripRefIds;
    /** Text objects of group 32 by objectId. */
    std::map<std::uint32_t, LogicBytes> textObjects;
    /** Audio regions and audio file references by objectId. */
    std::map<std::uint32_t, LogicBytes> audioRegions;
    std::map<std::uint32_t, LogicBytes> audioFiles;
    std::vector<LogicSongRow> trackRows;
    std::vector<ProjectDevice> devices;
    std::vector<LogicDeviceSource> deviceSources;
    std::vector<ImportFinding> findings;
};

struct LogicSongResult
{
    LogicSong song;
    /** Empty when the file was read. */
    std::string error;
};

LogicSongResult parseLogicProjectData (std::span<const std::uint8_t> bytes);

} // namespace sarnik
