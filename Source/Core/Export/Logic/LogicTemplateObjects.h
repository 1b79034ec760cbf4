#pragma once

// The working form of the Logic writer's steps: every ProjectData block as one
// byte list (header and payload), searched by tag, object key and link
// identifier; the track objects and channel strips of a template, the track
// limits counted in it, and the volume and pan written into the strips.

#include "Core/Export/Logic/LogicExportRecords.h"
#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct LogicFlatBlock
{
    /** Stored order ("ivnE"). */
    std::string tag;
    /** The 36 header bytes, then the payload. */
    LogicBytes bytes;
};

using LogicFlatBlocks = std::vector<LogicFlatBlock>;

/** The number at flat bytes 8 to 11. */
std::uint32_t objectKey (const LogicFlatBlock& block);

LogicFlatBlocks flattenLogicBlocks (const LogicTemplateBlocks& blocks);
/** Replaces every block by the flat ones; file header and error stay. */
void restoreLogicBlocks (LogicTemplateBlocks& blocks, const LogicFlatBlocks& flat);

bool isFreeAudioChannelStrip (const LogicFlatBlock& block);
bool isFreeInstrumentChannelStrip (const LogicFlatBlock& block);

/** The track object at the position links to an audio channel strip. */
bool isLogicAudioChannelStrip (const LogicFlatBlocks& flat, std::size_t position);
/** The track object at the position links to an instrument channel strip. */
bool isLogicInstrumentChannelStrip (const LogicFlatBlocks& flat, std::size_t position);

/** (key, position) of every audio track object, by key, then position. */
std::vector<std::pair<std::uint32_t, std::size_t>> listLogicAudioChannelStrips (const LogicFlatBlocks& flat);

/** Block indices of the strips of the instrument or the audio tracks, in track order. */
std::vector<std::size_t> listLogicChannelStrips (const LogicTemplateBlocks& blocks, bool instrument);

std::int32_t logicAudioTrackCapacity (const LogicTemplateBlocks& blocks);
std::int32_t logicInstrumentTrackCapacity (const LogicTemplateBlocks& blocks);

struct LogicTrackMix
{
    bool isInstrument = false;
    std::int32_t trackNumber = 0;
    std::optional<double> volume;
    std::optional<double> pan;
};

/** The mixes whose volume was limited to the fader top. */
std::vector<LogicTrackMix> applyLogicTrackMix (LogicTemplateBlocks& base, const std::vector<LogicTrackMix>& mixes);

void writeLogicTrackMix (LogicTemplateBlocks& base, const LogicExportPlan& plan, LogicExportResult& result);

} // namespace sarnik
