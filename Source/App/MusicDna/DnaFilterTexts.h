#pragma once

// The Music DNA filter in words, the choices the filter panel offers, the line
// and chips above the description request, and one row per filtered song with
// its year for the dialog that sets years by hand.

#include "App/MusicDna/DnaOverview.h"

namespace sarnik
{

struct DnaFilterSummary
{
    juce::String text;
    juce::StringArray chips;
};

struct DnaSongYearRow
{
    juce::String name, fileYearText, folderName, sourceFormat, firstUid;
    juce::StringArray versionUids;
    juce::String yearText;
    std::int32_t yearKind = 3;
};

bool dnaFilterIsOn (const DnaFilter& filter);

juce::StringArray dnaFilterWords (const DnaFilter& filter, const DnaFilterChoices& choices, bool choiceLabels,
                                  bool folderSummary, bool capitalised);
juce::String dnaFilterText (const DnaFilter& filter, const DnaFilterChoices& choices, bool choiceLabels,
                            bool folderSummary, bool capitalised);

/** "All projects: SONGS songs from PROJECTS projects.", in the singular where a count is one. */
juce::String dnaSongsFromProjectsText (std::int64_t songs, std::int64_t projects);
/** "Filter: FILTER. SONGS songs.", or "... 1 song." */
juce::String dnaFilteredSongsText (const juce::String& filterText, std::int64_t songs);

DnaFilterChoices buildDnaFilterChoices (const DnaFigures& figures);
DnaFilterSummary buildDnaFilterSummary (const DnaFigures& figures);
std::vector<DnaSongYearRow> buildDnaSongYearRows (const DnaFigures& figures);

} // namespace sarnik
