#pragma once

// The last description received, kept in dna_summary.json under the key of the
// filter it describes and the language it was written in, and the send preview:
// the rows of what would go out, the number of cards and a plain-text form.

#include "App/MusicDna/DnaDescription.h"

namespace sarnik
{

inline constexpr const char* dnaSummaryFileName = "dna_summary.json";

struct CachedDnaSummary
{
    juce::String filterKey, language, mode;
    juce::int64 written = 0;
    DnaDescription description;
};

struct DnaSendRow
{
    juce::String label, value, trend;
};

juce::String dnaFilterKey (const DnaFilter& filter);

bool writeDnaSummaryCache (const juce::File& file, const CachedDnaSummary& summary);
std::optional<CachedDnaSummary> readDnaSummaryCache (const juce::File& file);
std::optional<CachedDnaSummary> cachedDnaSummaryFor (const juce::File& file, const DnaFilter& filter,
                                                     const juce::String& languageCode);

std::vector<DnaSendRow> dnaSendTableRows (const juce::var& page, std::int64_t allNameCount);
int dnaPageCardCount (const juce::var& page);
juce::String dnaPageAsText (const juce::var& value);

} // namespace sarnik
