#pragma once

// The insert effects of MPC channel strips and programs as the XML files name
// them ("Insert1" to "Insert4" with their "InsertEnable" siblings and the
// chain's "InsertsEnabled" switch), and the device of one plugin description.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct MpcPluginDescription
{
    std::string name;
    std::string formatName;
    std::string manufacturer;
    std::string fileOrIdentifier;
    /** Canonical decimal text of 0 to 4294967295. */
    std::optional<std::string> uid;
};

struct MpcInsert
{
    /** 0..3. */
    std::optional<std::int32_t> slot;
    MpcPluginDescription plugin;
    /** Absent when not stated or when the whole chain is switched off. */
    std::optional<bool> enabled;
};

std::vector<MpcInsert> readMpcInserts (const XmlNode& element);

MpcPluginDescription readMpcPluginDescription (const XmlNode& element);

/** One to ten digits up to 4294967295, without leading zeros. */
std::optional<std::string> normaliseUid (const std::string& text);

/** `role` is "audioFX" for an insert, "instrument" for a plugin program's plugin. */
ProjectDevice makeMpcInsertDevice (const MpcPluginDescription& plugin, std::optional<std::int32_t> slot,
                                   std::optional<bool> enabled, const std::string& role);

std::string stripMpcPrefix (const std::string& text);

} // namespace sarnik
