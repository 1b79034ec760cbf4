#pragma once

// The Music DNA cards that are lists, not figures compared over the years:
// keys, time signatures, signature sounds, versions per song, DAWs over the
// years, working months and the go-to instruments and effects, each with the
// list section behind it. The lists come counted and ordered from the figures.

#include "App/MusicDna/DnaOverview.h"

namespace sarnik
{

struct DnaListCard
{
    DnaCard card;
    DnaListSection section;
};

DnaListCard dnaKeysCard (const DnaFigures& figures);
DnaListCard dnaSignaturesCard (const DnaFigures& figures);
DnaListCard dnaSoundsCard (const DnaFigures& figures);
DnaListCard dnaVersionsCard (const DnaFigures& figures);
DnaListCard dnaDawsCard (const DnaFigures& figures);
DnaListCard dnaMonthsCard (const DnaFigures& figures);

/** Appends the section, then the card, pointing at it. */
void addDnaListCard (DnaOverview& overview, DnaListCard listCard, std::size_t group);
void addDnaGoToCard (DnaOverview& overview, const DnaFigures& figures, const DnaGoToFigure& figure);

juce::String dnaMonthName (int month);
DnaListRow dnaListRowOfCount (const juce::String& label, std::int64_t count);
DnaListRow dnaDawRow (const std::string& dawKey, std::int64_t count);

} // namespace sarnik
