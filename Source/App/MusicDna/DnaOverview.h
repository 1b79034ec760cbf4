#pragma once

// Every text the Music DNA tab, its saved page and the description request show
// for one set of figures: the headline and notes, two groups of cards with their
// values, detail lines and trend words, and the section behind each card (a
// trend chart with its period rows and test lines, or a list of bars). Nothing
// is computed here that the figures do not hold; this chooses and formats words.

#include "App/MusicDna/DnaFigures.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace sarnik
{

/** 0 none, 1 stable, 2 change, 3 unclear: the colour of a trend word. */
using DnaTrendState = std::int32_t;

struct DnaCard
{
    juce::String title, value, detailLine;
    juce::String trendWord;
    DnaTrendState trendState = 0;
    /** The untranslated trend word, the same in every language. */
    juce::String trendKey;
    bool namesSamples = false;
    bool inDescription = true;
    std::size_t group = 0;
    std::int32_t trendSection = -1;
    std::int32_t listSection = -1;
};

struct DnaPeriodLine
{
    std::int32_t firstYear = 0, lastYear = 0;
    double value = 0.0;
    juce::String label;
};

struct DnaPeriodRow
{
    juce::String periodLabel, countText, valueText;
};

struct DnaTrendSection
{
    juce::String title, intro, trendWord;
    DnaTrendState trendState = 0;
    juce::String unit;
    bool percentScale = false;
    std::vector<DnaPoint> points;
    std::vector<DnaPeriodLine> periodLines;
    std::vector<DnaPeriodRow> periodRows;
    juce::StringArray testLines;
    juce::String explanation;
    /** 5th percentile, lower quartile, median, upper quartile, 95th percentile. */
    std::array<double, 5> box {};
    bool hasBox = false;
    juce::String rangeText;
    juce::String undatedNote;
};

struct DnaListRow
{
    juce::String label, valueText;
    double value = 0.0;
    juce::String dawKey;
    bool highlight = false;
};

struct DnaPeriodColumn
{
    juce::String periodLabel;
    std::vector<DnaListRow> segments;
};

struct DnaPluginItem
{
    juce::String name, countText;
    double count = 0.0;
    std::vector<double> perPeriod;
};

struct DnaPluginGroup
{
    juce::String name;
    std::vector<DnaPluginItem> items;
};

struct DnaListSection
{
    juce::String title, intro, note;
    std::vector<DnaListRow> rows;
    std::vector<DnaPeriodColumn> periodColumns;
    std::vector<DnaPluginGroup> pluginGroups;
    juce::StringArray periodLabels;
};

struct DnaDawChoice
{
    juce::String dawKey;
    std::int32_t count = 0;
    bool selected = false;
};

struct DnaFolderChoice
{
    juce::String path, label;
    std::int32_t count = 0;
    bool selected = false;
};

struct DnaYearChoice
{
    std::int32_t year = 0;
    std::int32_t count = 0;
};

struct DnaPeriodChoice
{
    std::int32_t firstYear = 0, lastYear = 0;
    juce::String label;
    bool current = false;
};

struct DnaFilterChoices
{
    std::vector<DnaDawChoice> dawChoices;
    std::vector<DnaFolderChoice> folderChoices;
    std::vector<DnaYearChoice> yearChoices;
    std::vector<DnaPeriodChoice> periodChoices;
    std::optional<std::int32_t> fromYear, untilYear;
    bool favoritesOnly = false;
    bool filterOn = false;
};

struct DnaOverview
{
    juce::String headline, intro, filterLine;
    /** The songs the filter line counts. */
    std::int64_t songCount = 0;
    juce::String yearFilterNote, undatedNote, foreignNote;
    juce::String footer;
    juce::StringArray groups;
    DnaFilterChoices filterChoices;
    std::vector<DnaCard> cards;
    std::vector<DnaTrendSection> trendSections;
    std::vector<DnaListSection> listSections;
};

using DnaFormat = std::function<juce::String (double)>;

DnaOverview buildDnaOverview (const DnaFigures& figures);

DnaCard makeDnaCard (const juce::String& title, const DnaSeries& series, const juce::String& valueText,
                     const juce::String& detailTemplate, const juce::String& detailOfOne);
DnaTrendSection& addDnaTrendCard (DnaOverview& overview, DnaCard card, std::size_t group, const DnaSeries& series,
                                  std::int32_t kind, double scale, const DnaFormat& format, const juce::String& unit,
                                  const DnaFigures& figures);
DnaTrendSection buildDnaTrendSection (const DnaCard& card, const DnaSeries& series, std::int32_t kind,
                                      const DnaFigures& figures, double scale, const DnaFormat& format,
                                      const juce::String& unit);

/** Nearest whole number, halves to the even neighbour. */
double dnaRound (double value);
/** A count with the interface language's thousands separators. */
juce::String dnaCountText (std::int64_t count);
juce::String dnaNumberText (double value, int decimals);
juce::String dnaBpmText (double value);
juce::String dnaPercentText (double value);

juce::String dnaTrendWord (std::int32_t trend);
DnaTrendState dnaTrendState (std::int32_t trend);
juce::String dnaTrendKey (std::int32_t trend);
/** The trend the description request sends for a card whose figure was not tested. */
inline constexpr const char* untestedTrendKey = "not tested";
/** The trend word of a sent trend key, as the page shows it: translated, and none for a
    figure that was not tested (the page shows no word for it either). */
juce::String dnaTrendWordOfKey (const juce::String& key);
juce::String dnaChangeText (std::int32_t verdict);
juce::String dnaTrendSentence (std::int32_t trend);
juce::String dnaPeriodLabel (const DnaPeriod& period);
juce::String dnaPeriodDashLabel (const DnaPeriod& period);

/** UTF-8 bytes of the figures as framework text. */
juce::String dnaText (const std::string& utf8);

} // namespace sarnik
