#pragma once

// The insert effects of MPC channel strips and programs as the XML files name
// them ("Insert1" to "Insert4" with their "InsertEnable" siblings and the
// chain's "InsertsEnabled" switch), the insert chains of MPC 3 project data
// and the effects it holds on drum pads, and the device of one plugin
// description.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct JsonValue;
struct Mpc3ProjectData;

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

/** The inserts of one MPC 3 channel strip. */
struct MpcInsertChain
{
    /** The track whose program owns the strip; empty for the mixer input. */
    std::string trackName;
    /** The program's name, or the mixer input's. */
    std::string stripName;
    /** Absent for the mixer input. */
    std::optional<std::int64_t> programType;
    /** The inserts sit on a mixer channel named stripName rather than on the track. */
    bool onChannel = false;
    /** Never empty. */
    std::vector<MpcInsert> inserts;
};

std::vector<MpcInsert> readMpcInserts (const XmlNode& element);

MpcPluginDescription readMpcPluginDescription (const XmlNode& element);

/** One to ten digits up to 4294967295, without leading zeros. */
std::optional<std::string> normaliseUid (const std::string& text);

/** One element of the project data's "tracks": its pad effects counted, its program's chain appended. */
void readMpc3TrackInserts (const JsonValue& track, Mpc3ProjectData& project);

/** The mixer input's chain of the "data" object. */
void readMpc3InputInserts (const JsonValue& data, Mpc3ProjectData& project);

/** Appends the strip's chain when at least one insert of it can be read. */
void readMpc3InsertChain (const JsonValue* strip, const std::string& trackName, const std::string& stripName,
                          std::optional<std::int64_t> programType, bool onChannel, Mpc3ProjectData& project);

/** The positional form ("value0" ...) when it has "value0", else the named form. */
MpcPluginDescription readMpc3PluginDescription (const JsonValue& description);

/** A string value's text; empty for anything else. */
std::string jsonText (const JsonValue* value);

/** A whole number from 0 to 4294967295 as canonical decimal text. */
std::optional<std::string> jsonUid (const JsonValue* value);

/** `role` is "audioFX" for an insert, "instrument" for a plugin program's plugin. */
ProjectDevice makeMpcInsertDevice (const MpcPluginDescription& plugin, std::optional<std::int32_t> slot,
                                   std::optional<bool> enabled, const std::string& role);

std::string stripMpcPrefix (const std::string& text);

} // namespace sarnik
