/*
 * Checks the texts and numbers the music overview shows: cards, trend sections, filter choices and
 * song year rows. The tests fill a DnaFigures by hand, without a database, and pass it to
 * buildDnaOverview, to a single card function or to a filter function. Expected texts are in
 * English, so a test that switches the interface language has to switch it back before the next
 * one runs. Many values sit on an edge on purpose: halves, ties, counts of one, empty periods.
 */
#include "App/MusicDna/DnaFilterTexts.h"
#include "App/MusicDna/DnaListCards.h"
#include "App/Shell/GermanInterface.h"
#include "App/Shell/UiLanguage.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Points into the overview's cards, so the overview must outlive the result. A title that is not
// found gives null, which the callers use unchecked.
const DnaCard* cardTitled (const DnaOverview& overview, const juce::String& title)
{
    for (const auto& card : overview.cards)
        if (card.title == title)
            return &card;
    return nullptr;
}

// Figures without songs still carry two titled go-to entries, and the overview takes the titles of
// those two cards from here.
std::vector<DnaGoToFigure> emptyGoTo()
{
    DnaGoToFigure instruments, effects;
    instruments.title = "Go-to instruments";
    effects.title = "Go-to effects";
    return {instruments, effects};
}

std::vector<double> repeated (double value, std::size_t n)
{
    return std::vector<double> (n, value);
}
} // namespace

TEST (DnaOverview, numbersRoundHalvesToEvenAndDropTrailingZeros)
{
    // Halves go to the even neighbour: 98.5 gives 98 and 99.5 gives 100. 119.96 with one decimal
    // rounds to 120.0 and loses its zero. -0.4 must not become "-0".
    const std::vector<std::tuple<double, int, const char*>> cases {
        {120.0, 1, "120"},  {2.50, 2, "2.5"}, {100.0, 1, "100"}, {119.96, 1, "120"}, {120.5, 1, "120.5"},
        {98.5, 0, "98"},    {99.5, 0, "100"}, {42.5, 0, "42"},   {-0.4, 0, "0"},     {3.14159, 2, "3.14"},
    };
    for (const auto& [value, decimals, text] : cases)
        EXPECT_EQ (dnaNumberText (value, decimals), text) << value << " with " << decimals;
    EXPECT_EQ (dnaBpmText (119.96), "120 BPM");
    EXPECT_EQ (dnaPercentText (42.5), "42 %");
    {
        // The cards' numbers follow the interface language.
        test::GermanInterface german;
        // The decimal sign is a comma here. The block ends the German interface again, so the
        // labels below are back in English.
        EXPECT_EQ (dnaNumberText (107.66, 1), "107,7");
        EXPECT_EQ (dnaNumberText (1.53, 2), "1,53");
        EXPECT_EQ (dnaNumberText (98.5, 0), "98");
    }
    EXPECT_EQ (dnaPeriodLabel ({2015, 2018}), "2015 to 2018");
    EXPECT_EQ (dnaPeriodDashLabel ({2015, 2018}), "2015-2018");
    // A period of a single year shows that year once, not "2020-2020".
    EXPECT_EQ (dnaPeriodDashLabel ({2020, 2020}), "2020");
}

TEST (DnaOverview, trendCodesGiveWordsStatesKeysAndSentences)
{
    // Rising and falling share state 2, so the state alone does not give the direction. FIRST and
    // LAST are placeholders that the trend section fills with values. Codes without a meaning,
    // such as 7, read like 0.
    const std::vector<std::tuple<int, const char*, int, const char*>> cases {
        {1, "Stable", 1, "About the same in every period."},
        {2, "Rising", 2, "Rises from FIRST to LAST."},
        {3, "Falling", 2, "Falls from FIRST to LAST."},
        {4, "Unclear", 3, "Changes from FIRST to LAST, but this could be chance."},
        {0, "", 0, "Too few songs with a reliable year to compare periods."},
        {7, "", 0, "Too few songs with a reliable year to compare periods."},
    };
    for (const auto& [code, word, state, sentence] : cases)
    {
        EXPECT_EQ (dnaTrendWord (code), word);
        EXPECT_EQ (dnaTrendKey (code), word);
        EXPECT_EQ (dnaTrendState (code), state);
        EXPECT_EQ (dnaTrendSentence (code), sentence);
    }
}

TEST (DnaOverview, emptyFiguresGiveDashesAndNoPeriods)
{
    DnaFigures figures;
    figures.goTo.figures = emptyGoTo();
    const auto overview = buildDnaOverview (figures);
    EXPECT_EQ (overview.groups, juce::StringArray ({"Your sound", "How you work"}));
    ASSERT_EQ (overview.cards.size(), 12u);
    // The order is part of what is checked: the first seven cards belong to "Your sound", the
    // other five to "How you work".
    const char* const order[] = {"Tempo",           "Major or minor",  "Most common keys", "Time signatures",
                                 "Signature sounds", "Go-to instruments", "Go-to effects",   "Tracks per song",
                                 "Notes per beat",   "Versions per song", "DAWs over the years", "When you work"};
    for (std::size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ (overview.cards[i].title, order[i]);
        EXPECT_EQ (overview.cards[i].group, i < 7 ? 0u : 1u) << order[i];
    }
    for (const auto& section : overview.trendSections)
    {
        EXPECT_EQ (section.intro, "Too few songs with a reliable year to compare periods.");
        EXPECT_TRUE (section.periodRows.empty());
        EXPECT_TRUE (section.testLines.isEmpty());
    }
    const auto* tempo = cardTitled (overview, "Tempo");
    EXPECT_EQ (tempo->value, "-");
    EXPECT_EQ (tempo->detailLine, "No song has this value");
    EXPECT_TRUE (tempo->trendWord.isEmpty());
    EXPECT_EQ (tempo->trendSection, 0);
    // This card falls back to 1 where the tempo card shows a dash.
    EXPECT_EQ (cardTitled (overview, "Versions per song")->value, "1");
    EXPECT_EQ (cardTitled (overview, "When you work")->detailLine, "Too few saved projects");
    EXPECT_FALSE (cardTitled (overview, "Go-to effects")->inDescription);
    EXPECT_TRUE (cardTitled (overview, "Signature sounds")->namesSamples);
    EXPECT_EQ (overview.filterLine, "All projects: 0 songs from 0 projects.");
    EXPECT_TRUE (overview.footer.endsWith ("Songs: 0, projects: 0. Too few dated songs to compare periods."));
}

TEST (DnaOverview, trendSectionsShowPeriodsValuesAndTests)
{
    DnaFigures figures;
    figures.songCount = 41;
    figures.projectCount = 50;
    figures.unsureCount = 1;
    // The middle period is one year long and gets no tempo values, which tests the single-year
    // label and the gap in the chart together.
    figures.periods = {{2015, 2016}, {2017, 2017}, {2018, 2020}};
    figures.tempo.count = 41;
    figures.tempo.central = 119.96;
    figures.tempo.trend = 2;
    figures.tempo.periodValues = {repeated (100, 20), {}, {130.0}};
    // Each entry starts with the indexes of two periods, and the next two numbers agree with their
    // value counts in periodValues: 20, 0 and 1.
    figures.tempo.comparisons = {{0, 1, 20, 0, 0, 0, 1, 0}, {0, 2, 20, 1, 0, 0, 1, 0}, {1, 2, 0, 1, 0, 0, 1, 0}};
    // Only this comparison gets a verdict; the other two read as too few songs. The wording
    // follows the verdict and does not look at the counts again, since the second period has no
    // values here.
    figures.tempo.comparisons[0].verdict = 3;
    figures.tempo.comparisons[0].firstValue = 100;
    figures.tempo.comparisons[0].secondValue = 130;
    figures.tempo.points = {{2015, 100, false}, {2019, 130, true}};
    figures.tempo.distribution = describeDistribution ({70, 98.5, 100, 110, 128, 174});
    figures.minorShare.count = 40;
    // 17 of 40 is 42.5 %, which rounds to the even 42 on the card.
    figures.minorShare.central = 17.0 / 40.0;
    figures.minorShare.periodValues = {repeated (1.0, 3), repeated (0.0, 1), {}};
    figures.minorShare.points = {{2015, 1.0, false}};
    figures.goTo.figures = emptyGoTo();

    const auto overview = buildDnaOverview (figures);
    const auto& tempo = overview.trendSections.at (0);
    EXPECT_EQ (cardTitled (overview, "Tempo")->value, "120 BPM");
    EXPECT_EQ (cardTitled (overview, "Tempo")->detailLine, "Median of 41 songs");
    EXPECT_EQ (cardTitled (overview, "Tempo")->trendKey, "Rising");
    EXPECT_EQ (tempo.intro, "Rises from 100 BPM to 130 BPM.");
    ASSERT_EQ (tempo.periodRows.size(), 3u);
    EXPECT_EQ (tempo.periodRows[1].valueText, "-");
    EXPECT_EQ (tempo.periodRows[2].countText, "1 song");
    EXPECT_EQ (tempo.periodRows[0].periodLabel, "2015 to 2016");
    ASSERT_EQ (tempo.periodLines.size(), 2u); // none for the period without a value
    EXPECT_EQ (tempo.periodLines[1].firstYear, 2018);
    EXPECT_EQ (tempo.testLines, juce::StringArray ({"2015 to 2016 against 2017: a change, not chance",
                                                    "2015 to 2016 against 2018 to 2020: too few songs to test",
                                                    "2017 against 2018 to 2020: too few songs to test"}));
    EXPECT_EQ (tempo.points.size(), 2u);
    EXPECT_TRUE (tempo.hasBox);
    // The box edges are 98.5 and 128, the middle values of the lower and upper three. 98.5 is
    // shown as 98 because halves go to the even number.
    EXPECT_EQ (tempo.rangeText, "Half of your songs: 98 to 128 BPM. All songs: 70 to 174 BPM");
    EXPECT_EQ (tempo.undatedNote, "1 song is not in this chart. Its year is not reliable. If you know it, you can set it.");
    EXPECT_EQ (overview.undatedNote, "1 song has no reliable year. Set it to see how your music changed over time.");

    const auto& minor = overview.trendSections.at (1);
    EXPECT_EQ (cardTitled (overview, "Major or minor")->value, "42 % minor");
    // The figures do hold a point, but a share has just 0 or 1 per song, and this section passes
    // none on.
    EXPECT_TRUE (minor.points.empty());
    EXPECT_TRUE (minor.percentScale);
    ASSERT_EQ (minor.periodLines.size(), 2u);
    // Shares are stored from 0 to 1 and scaled for the chart, so the 1.0 of the first period
    // becomes 100.
    EXPECT_EQ (minor.periodLines[0].value, 100.0);
    EXPECT_EQ (minor.periodLines[0].label, "100 %");
    EXPECT_TRUE (overview.footer.endsWith ("Compared periods: 2015-2016, 2017, 2018-2020"));
}

TEST (DnaOverview, listCardsWordTheirFirstEntries)
{
    DnaFigures f;
    f.keys = {{"A minor", 14}, {"C major", 9}, {"D minor", 7}, {"E major", 1}};
    f.signatures = {{"4/4", 30}, {"3/4", 5}, {"6/8", 2}};
    f.changingSignatureCount = 3;
    f.noSignatureCount = 2;
    f.topSamples = {{"Kick.wav", 1}};
    f.relativeSampleCount = 4;
    f.multiVersionSongs = 3;
    f.medianVersions = 2.5;
    f.medianVersionDays = 10.5;
    f.hasWorkMonths = true;
    // February and April both have 5, which sets up the tie checked below.
    f.workMonths = {1, 5, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0};

    const auto keys = dnaKeysCard (f);
    EXPECT_EQ (keys.card.value, "A minor");
    // The line stops after three keys, while the intro counts all four: 14 + 9 + 7 + 1 = 31.
    EXPECT_EQ (keys.card.detailLine, "A minor 14, C major 9, D minor 7");
    EXPECT_TRUE (keys.section.rows[0].highlight);
    EXPECT_FALSE (keys.section.rows[1].highlight);
    EXPECT_EQ (keys.section.intro, "The keys of your songs, most common first. 31 songs have a detected key.");

    const auto signatures = dnaSignaturesCard (f);
    // Songs with a changing signature are part of the whole, those without one are not: 30 of 30 +
    // 5 + 2 + 3 = 40 songs.
    EXPECT_EQ (signatures.card.value, "4/4 in 75 %");
    EXPECT_EQ (signatures.card.detailLine, "3/4: 5, 6/8: 2, Changes during the song: 3");
    EXPECT_EQ (signatures.section.note, "2 songs name no time signature and are not counted.");

    DnaFigures five;
    five.signatures = {{"4/4", 30}, {"3/4", 5}, {"6/8", 2}, {"5/4", 2}, {"7/8", 1}};
    EXPECT_EQ (dnaSignaturesCard (five).section.rows.back().label, "Other");
    // The first three signatures keep their own rows, and the rest are added up: 5/4 with 2 and
    // 7/8 with 1 make 3.
    EXPECT_EQ (dnaSignaturesCard (five).section.rows.back().value, 3.0);
    DnaFigures changing;
    changing.changingSignatureCount = 2;
    // When no song has a fixed signature, the changing ones take the place of the top entry: 2 of
    // 2 songs.
    EXPECT_EQ (dnaSignaturesCard (changing).card.value, "Changes during the song in 100 %");
    EXPECT_EQ (dnaSignaturesCard (changing).card.detailLine, "Of 2 songs with a time signature");

    EXPECT_EQ (dnaSoundsCard (f).card.detailLine, "in 1 song");
    EXPECT_EQ (dnaSoundsCard (f).section.note, "4 sample references have no full path and are not counted.");
    EXPECT_EQ (dnaVersionsCard (f).card.value, "2.5");
    // The median of 10.5 days rounds to the even 10.
    EXPECT_EQ (dnaVersionsCard (f).card.detailLine,
               "Among 3 songs with several versions: median 10 days from first to last version");
    EXPECT_EQ (dnaMonthsCard (f).card.value, "February"); // ties go to the earlier month

    DnaFigures bunched;
    bunched.modifiedBunched = true;
    // hasWorkMonths is false here as well, and the text about copied dates takes the place of the
    // one about too few projects.
    EXPECT_EQ (dnaMonthsCard (bunched).card.detailLine, "File dates look copied, not saved");

    DnaFigures daws;
    daws.daws = {{"ableton", 5}, {"bitwig", 4}};
    daws.periods = {{2015, 2016}, {2017, 2020}};
    // Each period lists its own most used DAW first. The newest period has another leader than the
    // one before it, and the detail line names both.
    daws.dawsByPeriod = {{{"bitwig", 3}, {"ableton", 1}}, {{"ableton", 4}, {"bitwig", 1}}};
    const auto dawCard = dnaDawsCard (daws);
    EXPECT_EQ (dawCard.card.value, "Ableton Live");
    EXPECT_EQ (dawCard.card.detailLine, "Most used in 2017-2020, in 2015-2016 it was Bitwig Studio");
    EXPECT_EQ (dawCard.section.periodColumns.size(), 2u);

    DnaOverview overview;
    DnaGoToFigure top {"Go-to effects", "Pro-Q 3", 3, 4, {"Valhalla", "Delay (Ableton Live)"}, {{"Third-party plugins", {{"Pro-Q 3", 3, {}}}}}};
    addDnaGoToCard (overview, f, top);
    // The share is topCount out of readable songs, 3 of 4. The escaped bytes are a middle dot in
    // UTF-8, which is why the text goes through fromUTF8.
    EXPECT_EQ (overview.cards[0].detailLine, juce::String::fromUTF8 ("in 75 % of readable songs \xc2\xb7 Then Valhalla, Delay (Ableton Live)"));
    DnaGoToFigure lonely {"Go-to instruments", "Serum", 3, 4, {}, {}};
    addDnaGoToCard (overview, f, lonely);
    EXPECT_EQ (overview.cards[1].value, "Serum");
    // Without runners-up and groups the detail line says that no song has a value, although the
    // card still shows the name.
    EXPECT_EQ (overview.cards[1].detailLine, "No song has this value");
    // The index counts the sections added so far to this overview: the first go-to card took 0.
    EXPECT_EQ (overview.cards[1].listSection, 1);
}

TEST (DnaOverview, theKeysCardShowsKeysInTheInterfaceLanguage)
{
    struct German
    {
        German() { applyUiLanguage ("de", "en"); }
        // Puts English back even when an ASSERT leaves the test early; otherwise later tests in
        // the same process would compare English texts with German ones.
        ~German() { applyUiLanguage ("en", "en"); }
    } german;
    DnaFigures f;
    f.keys = {{"F# minor", 4}, {"C major", 2}};
    // German writes minor keys in lower case and names the sharp with a syllable, so F# becomes
    // "fis". The mark for minor must therefore not depend on the translated text.
    const auto keys = dnaKeysCard (f);
    EXPECT_EQ (keys.card.value, "fis-Moll");
    EXPECT_EQ (keys.card.detailLine, "fis-Moll 4, C-Dur 2");
    ASSERT_EQ (keys.section.rows.size(), 2u);
    EXPECT_EQ (keys.section.rows[1].label, "C-Dur");
    EXPECT_TRUE (keys.section.rows[0].highlight) << "minor keys stay marked in every language";
    EXPECT_FALSE (keys.section.rows[1].highlight);
}

TEST (DnaFilterTexts, filtersAreWordedAndChoicesLabelled)
{
    DnaFigures figures;
    figures.songCount = 12;
    figures.projectCount = 30;
    figures.libraryDaws = {{"ableton", 10}, {"bitwig", 5}};
    // Two folders end in the same name, so their labels take the parent folder along, with a slash
    // in place of the backslash. "Beats" is unique and stays short.
    figures.importFolders = {"D:\\Music\\Live", "E:\\Old\\Live", "/home/me/Beats"};
    figures.folderSongCounts = {{"D:\\Music\\Live", 4}, {"E:\\Old\\Live", 2}, {"/home/me/Beats", 6}};
    figures.libraryPeriods = {{2015, 2018}, {2019, 2022}};
    // The first folder is no longer among the import folders, yet it is part of the filter.
    figures.filter.folders = {"/gone/Away", "D:\\Music\\Live"};
    figures.filter.fromYear = 2019;
    figures.filter.untilYear = 2022;

    const auto choices = buildDnaFilterChoices (figures);
    // Three import folders and the one that only the filter knows. That one comes last, selected
    // and without a label, so it can still be seen and switched off.
    ASSERT_EQ (choices.folderChoices.size(), 4u);
    EXPECT_EQ (choices.folderChoices[0].label, "Music/Live");
    EXPECT_EQ (choices.folderChoices[1].label, "Old/Live");
    EXPECT_EQ (choices.folderChoices[2].label, "Beats");
    EXPECT_EQ (choices.folderChoices[0].count, 4);
    EXPECT_TRUE (choices.folderChoices[0].selected);
    EXPECT_EQ (choices.folderChoices[3].path, "/gone/Away");
    EXPECT_TRUE (choices.folderChoices[3].label.isEmpty());
    EXPECT_TRUE (choices.folderChoices[3].selected);
    EXPECT_FALSE (choices.periodChoices[0].current);
    // A period is current when both its years match the filter's, here 2019 and 2022.
    EXPECT_TRUE (choices.periodChoices[1].current);
    EXPECT_TRUE (choices.filterOn);

    // Equal years collapse into one, and an open end is worded with "from" or "until".
    const std::vector<std::tuple<std::optional<int>, std::optional<int>, const char*>> years {
        {2019, 2019, "2019"}, {2016, 2019, "2016-2019"}, {std::nullopt, 2020, "until 2020"}, {2020, std::nullopt, "from 2020"}};
    for (const auto& [from, until, text] : years)
    {
        DnaFilter filter;
        filter.fromYear = from;
        filter.untilYear = until;
        EXPECT_EQ (dnaFilterText (filter, {}, false, false, false), text);
    }

    DnaFilter seven;
    for (int i = 0; i < 7; ++i)
        seven.folders.insert ("/f/folder" + std::to_string (i));
    seven.favoritesOnly = true;
    seven.daws = {"bitwig"};
    // With these flags the folders shrink to a count, leaving three words. With the flags turned
    // round, the next check gets each folder by name: 1 DAW, 7 folders and the favorites make 9.
    EXPECT_EQ (dnaFilterWords (seven, {}, false, true, true), juce::StringArray ({"Bitwig Studio", "7 folders", "Favorites only"}));
    EXPECT_EQ (dnaFilterWords (seven, {}, true, false, false).size(), 9);

    const auto summary = buildDnaFilterSummary (figures);
    // The 15 comes from the DAW counts of the whole library, 10 + 5, while the 12 is the filtered
    // song count.
    EXPECT_EQ (summary.text, "Only the songs of your filter: 12 of 15 songs");
    // Chips use the bare folder name, whereas the filter line below adds the parent to tell the
    // two "Live" folders apart.
    EXPECT_EQ (summary.chips, juce::StringArray ({"Away", "Live", "2019-2022"}));
    const auto overview = buildDnaOverview (figures);
    EXPECT_EQ (overview.filterLine, "Filter: Away, Music/Live, 2019-2022. 12 songs.");
}

TEST (DnaOverview, aCountOfOneReadsInTheSingular)
{
    // Varies the two numbers of the sentence independently, since songs and days each choose their
    // own singular.
    const auto versions = [] (std::int64_t songs, double days)
    {
        DnaFigures f;
        f.multiVersionSongs = songs;
        f.medianVersions = 2.0;
        f.medianVersionDays = days;
        return dnaVersionsCard (f).card.detailLine;
    };
    DnaFigures one;
    one.keys = {{"A minor", 1}};
    one.signatures = {{"4/4", 1}};
    one.noSignatureCount = 1;
    one.topSamples = {{"Kick.wav", 2}};
    one.relativeSampleCount = 1;

    // The texts are computed while the table is built, so each row holds a finished result beside
    // its expected wording. The day's form follows the rounded number: 1.2 days read as "1 day",
    // and 0 takes the plural.
    const struct
    {
        juce::String shown;
        const char* expected;
    } cases[] = {
        {versions (1, 1.0), "Among 1 song with several versions: median 1 day from first to last version"},
        {versions (1, 4.0), "Among 1 song with several versions: median 4 days from first to last version"},
        {versions (3, 1.2), "Among 3 songs with several versions: median 1 day from first to last version"},
        {versions (3, 0.0), "Among 3 songs with several versions: median 0 days from first to last version"},
        {dnaKeysCard (one).section.intro, "The keys of your songs, most common first. 1 song has a detected key."},
        {dnaSignaturesCard (one).section.intro, "The time signature of each song. 1 song has one."},
        {dnaSignaturesCard (one).section.note, "1 song names no time signature and is not counted."},
        {dnaSoundsCard (one).card.detailLine, "in 2 songs"},
        {dnaSoundsCard (one).section.note, "1 sample reference has no full path and is not counted."},
        {dnaSongsFromProjectsText (1, 1), "All projects: 1 song from 1 project."},
        {dnaSongsFromProjectsText (1, 4), "All projects: 1 song from 4 projects."},
        {dnaSongsFromProjectsText (5, 1), "All projects: 5 songs from 1 project."},
        {dnaSongsFromProjectsText (5, 8), "All projects: 5 songs from 8 projects."},
        {dnaSongsFromProjectsText (0, 0), "All projects: 0 songs from 0 projects."},
        {dnaFilteredSongsText ("Beats", 1), "Filter: Beats. 1 song."},
        {dnaFilteredSongsText ("Beats", 2), "Filter: Beats. 2 songs."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.shown, c.expected);
}

TEST (DnaFilterTexts, songYearRowsShowOnlyReliableYears)
{
    DnaFigures figures;
    // The inner pair is a year and its kind, and the last number is the year of the file. The
    // three songs cover a reliable year, an unreliable one and a kind outside the known range.
    figures.songs = {{"Dated", "Beats", "ableton", {"u1", "u2"}, {2019, 0}, 2021},
                     {"Undated", "Beats", "bitwig", {"u3"}, {2020, 3}, 0},
                     {"Odd", "", "reaper", {}, {2018, 9}, 2018}};
    const auto rows = buildDnaSongYearRows (figures);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].yearText, "2019");
    EXPECT_EQ (rows[0].fileYearText, "2021");
    EXPECT_EQ (rows[0].firstUid, "u1");
    EXPECT_EQ (rows[0].versionUids.size(), 2);
    // Kind 3 hides the year although 2020 is stored.
    EXPECT_TRUE (rows[1].yearText.isEmpty());
    // A file year of 0 stands for none and must not appear as "0".
    EXPECT_TRUE (rows[1].fileYearText.isEmpty());
    EXPECT_EQ (rows[1].yearKind, 3);
    // The unknown kind 9 is turned into 3, so a row does not pass it on.
    EXPECT_EQ (rows[2].yearKind, 3);
    // A song without uids gives an empty text; the first one must not be read from an empty list.
    EXPECT_TRUE (rows[2].firstUid.isEmpty());
}
