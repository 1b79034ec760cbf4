#pragma once

// What every source format's plugin-state reader shares: starting a record
// from a device of the re-read project, and accepting or refusing a blob as
// that device's state in one of the standard preset forms. A taker never
// throws and changes the record only when it accepts; a refusal gives one of
// the fixed reasons below, which the caller keeps as the record's omission.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

namespace pluginStateReason
{
inline constexpr const char* notOnSingleTrack = "Plugin is not on a single track";
inline constexpr const char* missing = "Plugin settings are missing";
inline constexpr const char* mismatch = "Plugin settings do not match the plugin";
inline constexpr const char* tooLarge = "Plugin settings exceed the size limit";
inline constexpr const char* unknownIdentity = "Plugin role or identifier is unknown";
inline constexpr const char* formatUnsupported = "Plugin format is not supported";
inline constexpr const char* invalidIdentifier = "Plugin identifier is invalid";
} // namespace pluginStateReason

/** One plugin's settings may take at most this many bytes... */
inline constexpr std::size_t maxPluginStateBytes = 33554432;
/** ...and the settings of one project together at most this many. */
inline constexpr std::size_t maxProjectStateBytes = 268435456;

/** Per track key, the next position of a device without a slot; one map per project. */
using PluginPositionCounters = std::map<std::string, std::int32_t>;

/** A record with the device's name, vendor, format, role and on state, placed on its
    track (its slot, else the track's next position; the counter grows either way).
    A device without a track key gets the "not on a single track" omission instead. */
PluginStateRecord pluginStateFromDevice (const ProjectDevice& device, PluginPositionCounters& counters);

/** A VST2 parameter program ("fxp") or an opaque-chunk program or bank ("fxb") of
    this unique id. */
bool takeVst2State (const std::vector<std::uint8_t>& state, std::uint32_t vst2Id, PluginStateRecord& record,
                    std::string& reason);

/** A whole ".vstpreset" whose class id equals the device's 32-digit one, letter case aside;
    the record's id carries the upper-case form. */
bool takeVstPresetState (const std::vector<std::uint8_t>& state, std::string_view deviceClassId,
                         PluginStateRecord& record, std::string& reason);

/** An Audio Unit preset as an XML property list, or a binary one (stored converted to XML),
    of a known instrument or effect type; the role follows the type. */
bool takeAuPresetState (const std::vector<std::uint8_t>& state, PluginStateRecord& record, std::string& reason);

/** True when the device id "au:TYPE:SUBT:MANU" names the same Audio Unit as the
    record id "au:" + 32-digit class id. */
bool parseAuPluginId (std::string_view deviceId, std::string_view recordId);

/** The prepared record with the taken record's format, state kind, id, role and state. */
PluginStateRecord appendPluginState (PluginStateRecord prepared, const PluginStateRecord& taken);

/** True when the bytes are an XML property list (a standard DOCTYPE allowed) whose root
    dictionary holds "type", "subtype" and "manufacturer" once each, with exactly these
    values as plain decimal integers. */
bool readAuPresetIdentity (const std::vector<std::uint8_t>& bytes, std::uint32_t type, std::uint32_t subtype,
                           std::uint32_t manufacturer);

/** Standard base64 (blanks and line ends skipped, padding optional); false and an
    empty output for any other character, a misplaced pad, or output beyond the limit. */
bool decodeBase64Limited (std::string_view text, std::vector<std::uint8_t>& out, std::size_t limit);

/** Every character through the C library's upper-case mapping. */
std::string upperCaseText (std::string_view text);

/** Only the letters a to f turned upper case, as hex identities are compared. */
std::string upperCaseHexLetters (std::string_view text);

} // namespace sarnik
