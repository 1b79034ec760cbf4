#pragma once

// The four cards "More about your songs" of the description request, each a
// summary of one extra figure over all songs of the filter.

#include "App/MusicDna/DnaExtras.h"

#include <juce_core/juce_core.h>

#include <map>

namespace sarnik
{

struct DnaExtraCardRow
{
    juce::String label, count;
};

struct DnaExtraCard
{
    juce::String title, value, detailLine;
    std::vector<DnaExtraCardRow> rows;
};

std::vector<DnaExtraCard> buildExtraCards (const std::vector<DnaSongExtras>& extras);
DnaExtraCard arrangementLengthCard (const std::vector<DnaSongExtras>& extras);
DnaExtraCard songStructureCard (const std::vector<DnaSongExtras>& extras);
DnaExtraCard instrumentTypesCard (const std::vector<DnaSongExtras>& extras);
DnaExtraCard trackTypesCard (const std::vector<DnaSongExtras>& extras);

/** "1 song" or "COUNT songs". */
juce::String songsText (std::int64_t count);
std::vector<std::pair<std::string, std::int64_t>> countsByFrequency (const std::map<std::string, std::int64_t>& counts);

} // namespace sarnik
