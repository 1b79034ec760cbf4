#pragma once

// The samples of a Renoise song's sampler instruments: every sample paired
// with its "SampleData/" entry of the song file, with the note tracks that play
// its instrument and its key range.

#include "Core/Model/Project.h"
#include "Core/Readers/Renoise/RenoiseNotes.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** Per instrument number, the sorted distinct ids of the note tracks that name it. */
using RenoiseInstrumentTracks = std::vector<std::vector<std::string>>;

std::vector<InstrumentSample> renoiseSampleFiles (const RenoiseSong& song, const RenoiseInstrumentTracks& tracks,
                                                  RenoiseFindingCounts& findings);

std::vector<const XmlNode*> sampleElements (const XmlNode& instrument, std::int32_t docVersion);

/** (instrument, sample) from "SampleData/Instrument05 (Bass)/Sample02 (Low).flac". */
std::optional<std::pair<std::int32_t, std::int32_t>> sampleEntryNumbers (const std::string& entryName);

std::optional<std::int32_t> numberAfterPrefix (const std::string& text, const std::string& prefix);

/** The range as the song states it; -1 marks a missing bound. */
std::optional<std::pair<std::int32_t, std::int32_t>> sampleKeyRange (const XmlNode& instrument, const XmlNode& sample,
                                                                    std::int32_t docVersion, std::int32_t sampleNumber);

} // namespace sarnik
