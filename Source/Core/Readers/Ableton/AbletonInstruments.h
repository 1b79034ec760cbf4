#pragma once

// The samples that Live's sample instruments play on MIDI tracks: every sample
// part of a Simpler or Sampler, alone or inside drum and instrument racks,
// with its sample reference, the track, the device kind, the part name and
// the key range. Nothing is added to the document; the import resolves the
// references later like those of audio clips.

#include "Core/Model/Project.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** What the device walk hands down into racks. */
struct InstrumentContext
{
    /** The key of the enclosing drum pad, once one gave it. */
    std::optional<std::int32_t> drumKey;
    /** The name of the enclosing drum pad. */
    std::string branchName;
    std::string trackId;
};

/** The two lists being built, at the same positions, and the sliced samples. */
struct InstrumentAccumulator
{
    std::vector<PendingAudioClip> references;
    std::vector<InstrumentSample> entries;
    std::int64_t slicingCount = 0;
};

/** Replaces the conversion's instrument reference and sample lists with those
    of the set's MIDI tracks; a finding when sliced samples have no keys. */
void convertAbletonInstruments (const XmlNode& root, std::string_view setPath, AbletonConversion& conversion);

/** Walks the devices of one device list (null walks nothing), into racks. */
void collectInstrumentSamples (const XmlNode* devices, const InstrumentContext& context, std::string_view setPath,
                               InstrumentAccumulator& accumulator);

/** The sample parts of one Simpler ("OriginalSimpler") or Sampler ("MultiSampler"). */
void convertSampleDevice (const XmlNode& device, const InstrumentContext& context, std::string_view setPath,
                          InstrumentAccumulator& accumulator);

} // namespace sarnik
