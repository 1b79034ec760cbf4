#pragma once

// An old Cubase song as the DAWproject-form document: the first arrangement's
// note tracks with their parts as clips, the parts of further arrangements as
// scenes, tempo and meter from the master track, the header or the tempo
// record, and what is not taken over counted by finding code.

#include "Core/Readers/Common/ConversionFindings.h"
#include "Core/Readers/CubaseSong/CubaseSong.h"

#include <optional>

namespace sarnik
{

struct TempoSummary
{
    double tempo = 0.0;
    bool hasTempo = false;
    bool tempoChanges = false;
    std::optional<std::int32_t> numerator;
    std::optional<std::int32_t> denominator;
    bool meterChanges = false;
};

TempoSummary summariseCubaseSongTempo (const CubaseSong& song);

/** Always gives a document. */
ConversionResult convertCubaseSong (const CubaseSong& song);

} // namespace sarnik
