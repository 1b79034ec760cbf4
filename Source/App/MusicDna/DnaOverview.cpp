/*
 * Composes the texts, cards and sections of the whole overview from finished figures.
 * buildDnaOverview() sets the headline and notes and then adds the cards in sequence: trend cards
 * pass through makeDnaCard() and addDnaTrendCard(), which has buildDnaTrendSection() write the
 * section behind the card, while list cards come from their own builders. Cards refer to sections
 * by index, so sections must only be appended. The small functions turn trend and verdict codes
 * into words, and the translated templates carry placeholders in capitals, such as COUNT, that are
 * filled in afterwards.
 */
#include "App/MusicDna/DnaOverview.h"

#include "App/MusicDna/DnaExtraCards.h"
#include "App/MusicDna/DnaFilterTexts.h"
#include "App/MusicDna/DnaListCards.h"
#include "App/Shell/InterfaceNumbers.h"

#include <cmath>

namespace sarnik
{

juce::String dnaText (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

// So 2.5 becomes 2 and 3.5 becomes 4.
double dnaRound (double value)
{
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyint (value);
}

juce::String dnaCountText (std::int64_t count)
{
    return interfaceCountText (count);
}

// Gives at most the requested decimals and drops trailing zeros: with two, 3.50 becomes 3.5 and
// 4.00 becomes 4, before interfaceNumberOf() sets the final form. With none, halves go to the even
// neighbour, so 12.5 gives 12.
juce::String dnaNumberText (double value, int decimals)
{
    if (decimals <= 0)
    {
        const auto rounded = dnaRound (value);
        return juce::String ((juce::int64) (rounded == 0.0 ? 0.0 : rounded));
    }
    auto text = juce::String (value, decimals);
    // Without this test the zeros of a whole number would be trimmed as well, turning 120 into 12.
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        // Has to follow the zeros: "120.0" is first cut to "120." and loses its point here.
        text = text.trimCharactersAtEnd (".");
    }
    return interfaceNumberOf (text);
}

juce::String dnaBpmText (double value)
{
    return TRANS ("VALUE BPM").replace ("VALUE", dnaNumberText (value, 1));
}

juce::String dnaPercentText (double value)
{
    return TRANS ("VALUE %").replace ("VALUE", dnaNumberText (value, 0));
}

// The word is an untranslated key and at the same time the source text for the translation. A code
// outside 1 to 4 yields an empty string, meaning that there is no trend to show.
juce::String dnaTrendKey (std::int32_t trend)
{
    switch (trend)
    {
        case 1: return "Stable";
        case 2: return "Rising";
        case 3: return "Falling";
        case 4: return "Unclear";
        default: return {};
    }
}

juce::String dnaTrendWord (std::int32_t trend)
{
    const auto key = dnaTrendKey (trend);
    return key.isEmpty() ? juce::String() : juce::translate (key);
}

// Goes back from an untranslated key to its code by trying all four, then returns the word in the
// current language. An unknown or empty key gives an empty string.
juce::String dnaTrendWordOfKey (const juce::String& key)
{
    for (std::int32_t trend = 1; trend <= 4; ++trend)
        if (key == dnaTrendKey (trend))
            return dnaTrendWord (trend);
    return {};
}

// Rising and falling share state 2, so the state says that something changed but not in which
// direction; the trend word carries that.
DnaTrendState dnaTrendState (std::int32_t trend)
{
    switch (trend)
    {
        case 1: return 1;
        case 2:
        case 3: return 2;
        case 4: return 3;
        default: return 0;
    }
}

// FROM and TO stay in the text until buildDnaTrendSection() puts period labels there. Codes
// outside 1 to 3 are worded as untested.
juce::String dnaChangeText (std::int32_t verdict)
{
    switch (verdict)
    {
        case 1: return TRANS ("FROM against TO: too small to count as a change");
        case 2: return TRANS ("FROM against TO: could be chance");
        case 3: return TRANS ("FROM against TO: a change, not chance");
        default: return TRANS ("FROM against TO: too few songs to test");
    }
}

// FIRST and LAST stand for measured values here, not for years as in dnaPeriodLabel(). Only the
// sentences for codes 2 to 4 have them, and buildDnaTrendSection() fills them in.
juce::String dnaTrendSentence (std::int32_t trend)
{
    switch (trend)
    {
        case 1: return TRANS ("About the same in every period.");
        case 2: return TRANS ("Rises from FIRST to LAST.");
        case 3: return TRANS ("Falls from FIRST to LAST.");
        case 4: return TRANS ("Changes from FIRST to LAST, but this could be chance.");
        default: return TRANS ("Too few songs with a reliable year to compare periods.");
    }
}

// A period of a single year shows that year alone: 2018 to 2018 gives "2018", while 2018 to 2020
// names both ends.
juce::String dnaPeriodLabel (const DnaPeriod& period)
{
    if (period.firstYear == period.lastYear)
        return juce::String (period.firstYear);
    return TRANS ("FIRST to LAST").replace ("FIRST", juce::String (period.firstYear)).replace ("LAST", juce::String (period.lastYear));
}

juce::String dnaPeriodDashLabel (const DnaPeriod& period)
{
    if (period.firstYear == period.lastYear)
        return juce::String (period.firstYear);
    return juce::String (period.firstYear) + "-" + juce::String (period.lastYear);
}

// The caller formats valueText in advance even for an empty series; with a count of 0 it is
// ignored and the trend fields keep their defaults. A single song takes detailOfOne because its
// sentence differs in more than the number.
DnaCard makeDnaCard (const juce::String& title, const DnaSeries& series, const juce::String& valueText,
                     const juce::String& detailTemplate, const juce::String& detailOfOne)
{
    DnaCard card;
    card.title = title;
    if (series.count > 0)
    {
        card.value = valueText;
        card.detailLine = series.count == 1 ? detailOfOne : detailTemplate.replace ("COUNT", dnaCountText (series.count));
        card.trendWord = dnaTrendWord (series.trend);
        card.trendState = dnaTrendState (series.trend);
        card.trendKey = dnaTrendKey (series.trend);
    }
    else
    {
        card.value = "-";
        card.detailLine = TRANS ("No song has this value");
    }
    return card;
}

namespace
{
// Kind 1 gives the median, any other kind the share of values equal to exactly 1.0: the values 1,
// 0, 1, 1 give 0.75. An empty period has no figure, which also keeps the share from dividing by
// zero.
std::optional<double> dnaPeriodStat (std::int32_t kind, const std::vector<double>& values)
{
    if (values.empty())
        return std::nullopt;
    if (kind == 1)
        return median (values);
    return (double) std::count (values.begin(), values.end(), 1.0) / (double) values.size();
}

// Returns a pointer into the given vector, valid only while that vector is left unchanged, or null
// when no comparison has the verdict. With several matches the earliest wins.
const DnaComparison* firstWithVerdict (const std::vector<DnaComparison>& comparisons, std::int32_t verdict)
{
    for (const auto& c : comparisons)
        if (c.verdict == verdict)
            return &c;
    return nullptr;
}
} // namespace

// Turns one series into the texts and chart data behind a card. Values stay in the unit of the
// figures until they are multiplied by scale on output, so a share of 0.75 with a scale of 100 is
// shown as 75. Of the card only the title is read.
DnaTrendSection buildDnaTrendSection (const DnaCard& card, const DnaSeries& series, std::int32_t kind,
                                      const DnaFigures& figures, double scale, const DnaFormat& format,
                                      const juce::String& unit)
{
    DnaTrendSection section;
    section.title = card.title;
    section.unit = unit;
    section.percentScale = kind == 0;
    section.trendWord = dnaTrendWord (series.trend);
    section.trendState = dnaTrendState (series.trend);

    // Single points are added for medians only; behind a share, a song merely counts or does not
    // count.
    if (kind == 1)
        for (const auto& point : series.points)
            section.points.push_back ({point.year, point.value * scale, point.plausibleYear});

    // Periods and value lists belong together by position, and the loop ends with the shorter
    // list.
    for (std::size_t i = 0; i < figures.periods.size() && i < series.periodValues.size(); ++i)
    {
        const auto& period = figures.periods[i];
        const auto value = dnaPeriodStat (kind, series.periodValues[i]);
        DnaPeriodRow row;
        row.periodLabel = dnaPeriodLabel (period);
        row.countText = songsText ((std::int64_t) series.periodValues[i].size());
        row.valueText = value ? format (*value * scale) : juce::String ("-");
        section.periodRows.push_back (row);
        // A period without values keeps its row, with a dash, but gets no line, since there is no
        // value to place it at.
        if (value)
            section.periodLines.push_back ({period.firstYear, period.lastYear, *value * scale, format (*value * scale)});
    }

    section.intro = dnaTrendSentence (series.trend);
    // The sentence quotes two values, taken from a comparison that fits it: verdict 3 for rising
    // or falling, verdict 2 for unclear. When the unclear case has no verdict 2, a verdict 3
    // supplies the numbers, so that FIRST and LAST do not remain in the text.
    const DnaComparison* source = nullptr;
    if (series.trend == 2 || series.trend == 3)
        source = firstWithVerdict (series.comparisons, 3);
    else if (series.trend == 4)
    {
        source = firstWithVerdict (series.comparisons, 2);
        if (source == nullptr)
            source = firstWithVerdict (series.comparisons, 3);
    }
    if (source != nullptr)
        section.intro = section.intro.replace ("FIRST", format (source->firstValue * scale))
                            .replace ("LAST", format (source->secondValue * scale));

    // An index outside the periods gives an empty label instead of a read past the vector. The
    // sign is tested before the cast, which would turn -1 into a huge number.
    const auto periodAt = [&] (std::int64_t index)
    {
        return index >= 0 && (std::size_t) index < figures.periods.size() ? dnaPeriodLabel (figures.periods[(std::size_t) index])
                                                                          : juce::String();
    };
    // Each comparison gets a line, including those not chosen as the source of the intro.
    for (const auto& c : series.comparisons)
        section.testLines.add (dnaChangeText (c.verdict).replace ("FROM", periodAt (c.firstPeriod)).replace ("TO", periodAt (c.secondPeriod)));

    // The 15 is only wording; the verdicts arrive already decided, so the text has to follow if
    // that limit changes.
    section.explanation = TRANS ("A change only counts when a test says it is not chance and both periods have at least 15 songs.");
    if (figures.unsureCount == 1)
        section.undatedNote = TRANS ("1 song is not in this chart. Its year is not reliable. If you know it, you can set it.");
    else if (figures.unsureCount > 1)
        section.undatedNote = TRANS ("COUNT songs are not in this chart. Their year is not reliable. If you know it, you can set it.")
                                  .replace ("COUNT", dnaCountText (figures.unsureCount));
    return section;
}

// The returned reference points into overview.trendSections. Adding another trend card may move
// the elements and leave it dangling, so it must be used before the next call.
DnaTrendSection& addDnaTrendCard (DnaOverview& overview, DnaCard card, std::size_t group, const DnaSeries& series,
                                  std::int32_t kind, double scale, const DnaFormat& format, const juce::String& unit,
                                  const DnaFigures& figures)
{
    card.group = group;
    // The index is read before the append, and the section is built before the card is moved away,
    // since it still reads the card's title.
    card.trendSection = (std::int32_t) overview.trendSections.size();
    overview.trendSections.push_back (buildDnaTrendSection (card, series, kind, figures, scale, format, unit));
    overview.cards.push_back (std::move (card));
    return overview.trendSections.back();
}

DnaOverview buildDnaOverview (const DnaFigures& figures)
{
    DnaOverview overview;
    overview.headline = TRANS ("Your Music DNA");
    overview.intro = TRANS ("How you make music, read from your projects: tempo, keys, size and how often you come back to a "
                            "song. Each song counts once. The colored word shows whether something changed over the years. "
                            "Click a card for details.");
    overview.filterChoices = buildDnaFilterChoices (figures);
    overview.songCount = figures.songCount;

    const auto& filter = figures.filter;
    if (dnaFilterIsOn (filter))
        overview.filterLine = dnaFilteredSongsText (dnaFilterText (filter, overview.filterChoices, true, false, false),
                                                    figures.songCount);
    else
        overview.filterLine = dnaSongsFromProjectsText (figures.songCount, figures.projectCount);

    // The sentence speaks of a year filter, so one of the two year bounds has to be set; other
    // filters do not bring up this note.
    if ((filter.fromYear || filter.untilYear) && figures.yearlessDropped > 0)
        overview.yearFilterNote =
            figures.yearlessDropped == 1
                ? TRANS ("1 song has no reliable year and is not counted while a year filter is on.")
                : TRANS ("COUNT songs have no reliable year and are not counted while a year filter is on.")
                      .replace ("COUNT", dnaCountText (figures.yearlessDropped));
    if (figures.unsureCount == 1)
        overview.undatedNote = TRANS ("1 song has no reliable year. Set it to see how your music changed over time.");
    else if (figures.unsureCount > 1)
        overview.undatedNote = TRANS ("COUNT songs have no reliable year. Set them to see how your music changed over time.")
                                   .replace ("COUNT", dnaCountText (figures.unsureCount));
    if (figures.foreignCount > 0)
        overview.foreignNote = TRANS ("Songs that look like downloads, templates or tests: COUNT")
                                   .replace ("COUNT", dnaCountText (figures.foreignCount));

    // The order fixes the group numbers handed to the card functions: 0 for the sound, 1 for the
    // way of working.
    overview.groups.add (TRANS ("Your sound"));
    overview.groups.add (TRANS ("How you work"));

    const DnaFormat bpm = [] (double v) { return dnaBpmText (v); };
    const DnaFormat percent = [] (double v) { return dnaPercentText (v); };
    const DnaFormat oneDecimal = [] (double v) { return dnaNumberText (v, 1); };
    const DnaFormat twoDecimals = [] (double v) { return dnaNumberText (v, 2); };

    auto& tempo = addDnaTrendCard (overview,
                                   makeDnaCard (TRANS ("Tempo"), figures.tempo, dnaBpmText (figures.tempo.central),
                                                TRANS ("Median of COUNT songs"), TRANS ("Median of 1 song")),
                                   0, figures.tempo, 1, 1.0, bpm, TRANS ("BPM"), figures);
    // Completed before the next trend card is added, while the reference is still valid. The box
    // takes p5 and p95 as its ends but the text names the minimum and maximum, so a single extreme
    // song stretches only the text. LOW and MIN carry no unit, as in "98 to 128 BPM".
    if (const auto& d = figures.tempo.distribution; d.valid)
    {
        tempo.box = {d.p5, d.lowerQuartile, d.median, d.upperQuartile, d.p95};
        tempo.hasBox = true;
        tempo.rangeText = TRANS ("Half of your songs: LOW to HIGH. All songs: MIN to MAX")
                              .replace ("LOW", dnaNumberText (d.lowerQuartile, 0))
                              .replace ("HIGH", dnaBpmText (d.upperQuartile))
                              .replace ("MIN", dnaNumberText (d.min, 0))
                              .replace ("MAX", dnaBpmText (d.max));
    }
    // The share lies between 0 and 1. The headline multiplies it by 100 itself, the section does
    // so through scale, so 0.42 reads as 42 in both; the two factors must agree.
    addDnaTrendCard (overview,
                     makeDnaCard (TRANS ("Major or minor"), figures.minorShare,
                                  TRANS ("VALUE % minor").replace ("VALUE", dnaNumberText (figures.minorShare.central * 100.0, 0)),
                                  TRANS ("Of COUNT songs with a detected key"), TRANS ("Of 1 song with a detected key")),
                     0, figures.minorShare, 0, 100.0, percent, TRANS ("% minor"), figures);

    addDnaListCard (overview, dnaKeysCard (figures), 0);
    addDnaListCard (overview, dnaSignaturesCard (figures), 0);
    addDnaListCard (overview, dnaSoundsCard (figures), 0);
    for (const auto& figure : figures.goTo.figures)
        addDnaGoToCard (overview, figures, figure);

    addDnaTrendCard (overview,
                     makeDnaCard (TRANS ("Tracks per song"), figures.tracks, dnaNumberText (figures.tracks.central, 1),
                                  TRANS ("Median of COUNT songs"), TRANS ("Median of 1 song")),
                     1, figures.tracks, 1, 1.0, oneDecimal, TRANS ("tracks"), figures);
    addDnaTrendCard (overview,
                     makeDnaCard (TRANS ("Notes per beat"), figures.notesPerBeat, dnaNumberText (figures.notesPerBeat.central, 2),
                                  TRANS ("In note clips, median of COUNT songs"), TRANS ("In note clips, median of 1 song")),
                     1, figures.notesPerBeat, 1, 1.0, twoDecimals, TRANS ("notes per beat"), figures);

    addDnaListCard (overview, dnaVersionsCard (figures), 1);
    addDnaListCard (overview, dnaDawsCard (figures), 1);
    addDnaListCard (overview, dnaMonthsCard (figures), 1);

    // While a filter is on, the footer quotes shownProjectCount instead of the unfiltered project
    // count.
    overview.footer = TRANS ("Each song counts once, with its newest complete version. Songs: SONGS, projects: PROJECTS.")
                          .replace ("SONGS", dnaCountText (figures.songCount))
                          .replace ("PROJECTS", dnaCountText (dnaFilterIsOn (filter) ? figures.shownProjectCount
                                                                                     : figures.projectCount));
    // The trend sections all use these same periods, so the footer names them once for the whole
    // overview.
    if (figures.periods.empty())
        overview.footer += " " + TRANS ("Too few dated songs to compare periods.");
    else
    {
        juce::StringArray labels;
        for (const auto& period : figures.periods)
            labels.add (dnaPeriodDashLabel (period));
        overview.footer += " " + TRANS ("Compared periods: PERIODS").replace ("PERIODS", labels.joinIntoString (", "));
    }
    return overview;
}

} // namespace sarnik
