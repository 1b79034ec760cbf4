#pragma once

// Plugin states of Bitwig Studio projects: the object stream names each
// track's devices, and the zip archive after it holds one file per plugin
// state under "plugin-states/". Built-in devices and plugins nested inside
// other devices get records that say why they cannot be carried.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Readers/Bitwig/BitwigFile.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** One record per device of the tracks' chains, nested plugins before the device
    that holds them; empty when the stream, its archive or its top group is missing. */
std::vector<PluginStateRecord> bitwigPluginStates (const std::uint8_t* bytes, std::size_t length);

/** The tracks and groups below a group in order, each group before its members. */
void collectBitwigTracks (const BwObjectTable& table, const BwObject* group, std::set<const BwObject*>& visited,
                          std::vector<const BwObject*>& tracks);

/** Appends the records of one track's device chain; the total counts the state bytes
    taken in the whole project. */
void readBitwigPluginState (const BwObjectTable& table, const BwObject* track, const std::string& trackKey,
                            const std::uint8_t* archiveBytes, std::size_t archiveLength, const ZipArchive& archive,
                            std::uint64_t& total, std::vector<PluginStateRecord>& records);

/** Reports every plugin reached from the device through its fields (depth first). */
void scanNestedBitwigDevices (const BwObjectTable& table, const BwObject* object, std::set<const BwObject*>& visited,
                              const std::string& trackKey, std::int32_t position,
                              std::vector<PluginStateRecord>& records);

/** Appends a "nested" record for a plugin device, or for a plugin description met
    outside its device's description field. */
void reportNestedBitwigDevice (const BwObjectTable& table, const BwObject* object, bool looseDescription,
                               const std::string& trackKey, std::int32_t position,
                               std::vector<PluginStateRecord>& records);

/** True when the state file's head fits the record's format and id. */
bool checkBitwigStateFile (const PluginStateRecord& record, const std::vector<std::uint8_t>& bytes);

} // namespace sarnik
