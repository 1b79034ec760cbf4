#pragma once

// The plugins an FL Studio project names in its event stream: the generator
// of each channel (an empty name is FL's own sampler) and the effect in each
// mixer slot. A plugin hosted through "Fruity Wrapper" is identified by the
// readable texts of its data block: its path, name, format, maker and, for
// CLAP plugins, its id; when no text tells, by the wrapper's own records (its
// kind, name and id). FL Studio's own plugins become "builtin" devices.

#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace sarnik
{

/** One run of at least three printable bytes in a data block. */
struct FlWrapperText
{
    std::size_t offset = 0;
    std::string text;
};

/** The devices of the channels and mixer slots, in event order; with a list
    given, the index of the event 0xC9 of each device is appended to it. */
std::vector<ProjectDevice> flChannelDevices (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                                             std::vector<std::size_t>* eventIndexes = nullptr);

/** The device of the plugin named by the event 0xC9 at that index; the
    insert names are by insert place, the master's first. */
ProjectDevice flWrapperPluginIdentity (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                                       std::size_t nameEvent, const std::string& internalName, std::int32_t channel,
                                       std::int32_t insert, std::int32_t slot,
                                       const std::vector<std::string>& insertNames, bool mixerEffect);

std::vector<FlWrapperText> flWrapperTexts (const std::uint8_t* data, std::size_t size);
std::string cleanFlWrapperText (std::string text);
std::string flWrapperPluginPath (const std::vector<FlWrapperText>& texts);
std::string flWrapperPluginName (const std::vector<FlWrapperText>& texts, const std::string& path);
std::string flWrapperFormat (const std::vector<FlWrapperText>& texts, const std::string& path);
std::string flWrapperVendor (const std::vector<FlWrapperText>& texts);

/** The maker a wrapper's data block names: after a 4-byte version it is a
    list of records (a 32-bit id, a 64-bit size, that many bytes), and record
    56 holds the maker's name. Empty when the block is not such a list or has
    no maker. */
std::string flWrapperRecordVendor (const std::uint8_t* data, std::size_t size);

/** The wrapper's records by id; a later record of an id replaces an earlier one. */
using FlPluginRecords = std::map<std::uint32_t, std::span<const std::uint8_t>>;

/** Splits a plugin-data payload (4 bytes not read, then id, 64-bit length and
    bytes, all little-endian) that the records fill exactly. */
bool readFlPluginRecords (std::span<const std::uint8_t> payload, FlPluginRecords& records);

/** The plugin format of the wrapper's kind (record 50): "vst2", "vst3", "au",
    "clap"; null for a kind the wrapper does not host. */
const char* flWrapperKindFormat (std::uint32_t kind);

/** The class id text of a 16-byte GUID as FL stores it (three little-endian
    numbers, then eight bytes). */
std::string flVst3ClassId (std::span<const std::uint8_t> guid);

/** The text of an event, 8-bit or UTF-16 as the file's version writes it;
    empty when it cannot be read or lies outside the bytes. */
std::string flEventText (const FlpEvents& events, const FlpEvent& event, const std::uint8_t* bytes, std::size_t length);

} // namespace sarnik
