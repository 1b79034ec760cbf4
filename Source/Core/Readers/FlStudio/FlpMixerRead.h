#pragma once

// The second walk of the FL project reader: each channel's switch, pan, volume and
// mixer insert, the mixer inserts with their names, routes (0xEB) and levels
// (the 12-byte parameter records of the first 0xE1), and which channel and
// insert levels automation changes, so that the mixer import writes no fixed
// value for them. It adds no findings and never fails.

#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One 12-byte record of event 0xE1. */
struct FlpMixerParam
{
    /** 192 volume, 193 pan. */
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
    std::int32_t value = 0;
};

/** The parameter an automation clip named after an insert moves. */
struct FlpInsertParameter
{
    std::int32_t insert = 0;
    bool volume = false;
};

/** Fills the channels' levels and inserts, the inserts, the automated
    channels and automationLinksIncomplete. Channels are counted in the order
    of their 0x40 events, as the project reader counts them. */
void readFlpChannelAndMixerData (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                                 FlpProject& project);

/** The name of each mixer insert by its place, the master first: the text of
    the last 0xCC before the insert's 0xEC since the previous one, or empty. */
std::vector<std::string> flpInsertNames (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length);

/** The whole 12-byte records of a payload. */
std::vector<FlpMixerParam> readFlpMixerParams (const std::uint8_t* payload, std::size_t size);

/** "Insert N - Volume" and "Insert N - Panning" (N below 1000, and more text
    may follow); none for any other name. */
std::optional<FlpInsertParameter> automationInsertFromName (const std::string& name);

/** With 101 inserts or more, where every insert 1 to 99 routes to each of 100
    to 103 (the routes FL Studio sets by default), those four leave the routes
    of every insert but the master. */
void dropDefaultInsertRoutes (std::vector<FlpInsert>& inserts);

} // namespace sarnik
