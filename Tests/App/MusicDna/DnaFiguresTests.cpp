/*
 * Computes figures from small libraries built in memory and checks them number by number.
 * SongLibrary adds projects and songs, a DnaFilter picks some of them, and computeDnaFigures turns
 * the rest into counts, periods, series and medians; the footer test goes on to buildDnaOverview.
 * Since no database is involved, each expected value can be worked out from the lines that add the
 * songs.
 */
#include "App/MusicDna/DnaFigures.h"
#include "App/MusicDna/DnaOverview.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// The month counts from 0, as juce::Time counts it.
std::int64_t msOfLocal (int year, int month, int day, int hour = 12)
{
    // The last argument asks for local time, so the calendar day and month are those of the
    // machine running the tests.
    return juce::Time (year, month, day, hour, 0, 0, 0, true).toMilliseconds();
}

/** A library of one-version songs, one per project, in the order added. */
struct SongLibrary
{
    // The id is the position plus one, while versions and representative hold positions counted
    // from 0. The returned reference is good only until the next add or addVersion, which may move
    // the projects in memory.
    DnaProject& add (const std::string& path, const std::string& format, std::optional<std::int32_t> year,
                     std::int64_t modified = 0)
    {
        DnaProject p;
        p.id = (std::int64_t) library.projects.size() + 1;
        p.uid = "uid-" + std::to_string (p.id);
        p.path = path;
        p.sourceFormat = format;
        p.userYear = year;
        // Zero means the default date, 1 July 2020, so an undated project cannot be made here;
        // addVersion stores its date as given.
        p.sourceModified = modified != 0 ? modified : msOfLocal (2020, 6, 1);
        library.projects.push_back (p);
        DnaSong song;
        song.versions = {library.projects.size() - 1};
        song.representative = library.projects.size() - 1;
        song.name = fileStemOfPath (path);
        library.songs.push_back (song);
        return library.projects.back();
    }

    /** Adds a further version to the last song. */
    DnaProject& addVersion (std::int64_t modified)
    {
        // Needs a song added before. The copy takes over year, tempo and format as they are at
        // this moment, so set those first. The song's representative stays its first version.
        auto copy = library.projects.back();
        copy.id = (std::int64_t) library.projects.size() + 1;
        copy.uid = "uid-" + std::to_string (copy.id);
        copy.path += std::to_string (copy.id);
        copy.sourceModified = modified;
        library.projects.push_back (copy);
        library.songs.back().versions.push_back (library.projects.size() - 1);
        return library.projects.back();
    }

    // Tests write the import date, the summary and the sample references straight into it.
    DnaLibrary library;
};
} // namespace

TEST (DnaFigures, valueFunctionsReadKeysNotesAndTicks)
{
    // Minor gives 1 and major 0, so the mean over songs is the share in minor. The spelling is
    // case-sensitive, a text with both words counts as minor, and a key without a mode gives no
    // value instead of counting as major.
    const auto withKey = [] (std::optional<std::string> key)
    {
        DnaProject p;
        p.songKey = std::move (key);
        return minorShareValue (p);
    };
    EXPECT_EQ (withKey ("C minor"), std::optional<double> (1.0));
    EXPECT_EQ (withKey ("Eb major"), std::optional<double> (0.0));
    EXPECT_EQ (withKey ("A Minor"), std::nullopt);
    EXPECT_EQ (withKey ("minor major"), std::optional<double> (1.0));
    EXPECT_EQ (withKey ("C"), std::nullopt);
    EXPECT_EQ (withKey (std::nullopt), std::nullopt);

    const auto perBeat = [] (std::optional<std::int64_t> notes, std::optional<std::int64_t> ticks)
    {
        DnaProject p;
        p.noteCount = notes;
        p.usedTicks = ticks;
        return notesPerBeatValue (p);
    };
    // A beat has 960 ticks, so 30720 ticks are 32 beats, and 64 notes make 2 per beat. Zero ticks
    // give no value rather than a division by zero.
    EXPECT_EQ (perBeat (64, 30720), std::optional<double> (2.0));
    EXPECT_EQ (perBeat (64, 0), std::nullopt);
    EXPECT_EQ (perBeat (std::nullopt, 960), std::nullopt);
    EXPECT_EQ (perBeat (5, std::nullopt), std::nullopt);
}

TEST (DnaFigures, aFilterThatLeavesNoSongGivesEmptyFigures)
{
    SongLibrary songs;
    songs.add ("/m/a.rpp", "reaper", 2020).tempo = 120.0;
    DnaFilter filter;
    filter.daws = {"bitwig"};
    const auto figures = computeDnaFigures (songs.library, filter);
    // The project count covers the whole library, even when the filter leaves no song.
    EXPECT_EQ (figures.projectCount, 1);
    EXPECT_EQ (figures.songCount, 0);
    EXPECT_TRUE (figures.periods.empty());
    for (const auto* series : {&figures.tempo, &figures.minorShare, &figures.tracks, &figures.notesPerBeat})
    {
        EXPECT_EQ (series->count, 0);
        EXPECT_EQ (series->central, 0.0);
        EXPECT_TRUE (series->comparisons.empty());
        EXPECT_EQ (series->trend, 0);
        EXPECT_FALSE (series->distribution.valid);
    }
    EXPECT_FALSE (figures.hasWorkMonths);
    EXPECT_TRUE (figures.songRows.empty());
    // The go-to figures stay in place and show a dash, so the cards built from them need no
    // special case.
    EXPECT_EQ (figures.goTo.figures.size(), 2u);
    EXPECT_EQ (figures.goTo.figures[0].value, "-");
}

TEST (DnaFigures, theFooterCountsTheSongsAndProjectsTheFilterShows)
{
    SongLibrary songs;
    songs.add ("/m/a.rpp", "reaper", 2020);
    songs.addVersion (msOfLocal (2020, 7, 1));
    songs.add ("/m/b.rpp", "reaper", 2021);
    for (const auto* name : {"/m/c.als", "/m/d.als", "/m/e.als"})
        songs.add (name, "ableton", 2022);
    // The first song has two versions, so "reaper" gives two songs but three projects. Unlike
    // projectCount above, the footer counts only projects that pass the filter.
    const struct
    {
        std::set<std::string> daws;
        const char* counts;
    } cases[] = {
        {{}, "Songs: 5, projects: 6."},
        {{"reaper"}, "Songs: 2, projects: 3."},
        {{"ableton"}, "Songs: 3, projects: 3."},
        {{"bitwig"}, "Songs: 0, projects: 0."},
    };
    for (const auto& c : cases)
    {
        DnaFilter filter;
        filter.daws = c.daws;
        const auto overview = buildDnaOverview (computeDnaFigures (songs.library, filter));
        EXPECT_TRUE (overview.footer.contains (c.counts)) << overview.footer;
    }
}

TEST (DnaFigures, yearsDecideTheFilterThePeriodsAndThePoints)
{
    SongLibrary songs;
    // The tempos of the two groups do not overlap, 100 to 114 against 140 to 154, so the
    // comparison between the periods has a clear result.
    for (int i = 0; i < 15; ++i)
        songs.add ("/m/early/e" + std::to_string (i) + ".rpp", "reaper", 2015).tempo = 100.0 + i;
    for (int i = 0; i < 15; ++i)
        songs.add ("/m/late/l" + std::to_string (i) + ".rpp", "reaper", 2021).tempo = 140.0 + i;
    // No reliable year: one version, no hand year, no first import.
    songs.add ("/m/late/undated.rpp", "reaper", std::nullopt).tempo = 90.0;
    // A plausible year: two versions older than the first import.
    songs.library.firstImportDate = msOfLocal (2023, 1, 1);
    songs.add ("/m/late/old.rpp", "bitwig", std::nullopt, msOfLocal (2021, 3, 1)).tempo = 150.0;
    songs.addVersion (msOfLocal (2021, 3, 5));

    // Has to come after the last song and the import date, as the summary is made from both and
    // would otherwise miss the plausible year.
    songs.library.summary = summarizeDnaLibrary (songs.library.songs, songs.library, songs.library.firstImportDate, {});
    const auto all = computeDnaFigures (songs.library, {});
    EXPECT_EQ (all.songCount, 32);
    EXPECT_EQ (all.datedCount, 30);
    EXPECT_EQ (all.plausibleCount, 1);
    EXPECT_EQ (all.unsureCount, 1);
    EXPECT_EQ (all.periods, (std::vector<DnaPeriod> {{2015, 2015}, {2021, 2021}}));
    EXPECT_EQ (all.tempo.count, 32); // the undated song counts here
    // The 30 dated songs and the plausible one have a year to be drawn at; the undated one has
    // none. For the same reason the second period holds 15 + 1 values.
    EXPECT_EQ (all.tempo.points.size(), 31u);
    ASSERT_EQ (all.tempo.periodValues.size(), 2u);
    EXPECT_EQ (all.tempo.periodValues[1].size(), 16u);
    EXPECT_TRUE (all.tempo.points.back().plausibleYear);
    ASSERT_EQ (all.tempo.comparisons.size(), 1u);
    EXPECT_EQ (all.tempo.comparisons[0].verdict, 3);
    EXPECT_EQ (all.tempo.trend, 2);
    EXPECT_EQ (all.minorShare.count, 0);
    EXPECT_EQ (all.tracks.count, 32);
    // Only songs with several versions enter the median; the 31 songs with a single one would pull
    // it down to 1. The days are 1 to 5 April.
    EXPECT_EQ (all.medianVersions, 2.0);
    EXPECT_EQ (all.medianVersionDays, 4.0);

    DnaFilter bounded;
    bounded.fromYear = 2016;
    const auto late = computeDnaFigures (songs.library, bounded);
    // From 2016 on there remain the 15 late songs and the plausible one from 2021. The undated
    // song cannot be placed, so it is dropped and counted in yearlessDropped.
    EXPECT_EQ (late.songCount, 16);
    EXPECT_EQ (late.yearlessDropped, 1);
    EXPECT_TRUE (late.periods.empty());
    // The year list ignores the bounds but follows the DAW choice.
    EXPECT_EQ (late.years, all.years);
    bounded.daws = {"bitwig"};
    const auto bitwig = computeDnaFigures (songs.library, bounded);
    EXPECT_EQ (bitwig.songCount, 1);
    ASSERT_EQ (bitwig.years.size(), 2u);
    // 2015 stays in the list with 0 songs, although the only "bitwig" song is from 2021.
    EXPECT_EQ (bitwig.years[0], (DnaYearCount {2015, 0}));
}

TEST (DnaFigures, undatedVersionsStayOutOfTheSpan)
{
    SongLibrary songs;
    songs.add ("/m/a.rpp", "reaper", 2020, msOfLocal (2020, 1, 1));
    songs.addVersion (msOfLocal (2020, 1, 11)); // ten days later
    songs.add ("/m/b.rpp", "reaper", 2020, msOfLocal (2020, 1, 1));
    songs.addVersion (0); // undated: no span for this song
    songs.add ("/m/c.rpp", "reaper", 2020, msOfLocal (2020, 1, 1));
    songs.addVersion (msOfLocal (2020, 1, 21));
    // A negative date is as good as none, but the other two versions still give this song its 20
    // days. The song before has only one dated version left and so gives no span.
    songs.addVersion (-5);
    const auto figures = computeDnaFigures (songs.library, {});
    EXPECT_EQ (figures.multiVersionSongs, 3);
    EXPECT_EQ (figures.medianVersions, 2.0);
    EXPECT_EQ (figures.medianVersionDays, 15.0); // 10 and 20 days
    // The songs have 2, 2 and 3 versions, and all of them fall into the second bucket.
    EXPECT_EQ (figures.versionBuckets, (std::array<std::int64_t, 4> {0, 3, 0, 0}));
}

TEST (DnaFigures, workMonthsNeedTwentyDatesThatAreNotBunched)
{
    struct Case
    {
        const char* what;
        int spread, bunched;
        bool months, isBunched;
    };
    // Either rule alone withholds the months: fewer than twenty dates, or more than half of them
    // close together. Exactly half, 10 of 20, is still accepted.
    const std::vector<Case> cases {
        {"19 dates", 19, 0, false, false},
        {"11 of 20 within six days", 9, 11, false, true},
        {"10 of 20 within a week", 10, 10, true, false},
    };
    for (const auto& c : cases)
    {
        SongLibrary songs;
        // Each date moves on by a month and a day, so no two of them lie within a week of each
        // other.
        for (int i = 0; i < c.spread; ++i)
            songs.add ("/m/s" + std::to_string (i) + ".rpp", "reaper", 2020, msOfLocal (2019, i % 12, 1 + i));
        // Spreads the dates evenly from 1 August over exactly six days. The cast keeps the product
        // out of int range trouble, since 10 * 6 * 86400000 is over five billion, and max avoids a
        // zero divisor for a single date.
        for (int i = 0; i < c.bunched; ++i)
            songs.add ("/m/b" + std::to_string (i) + ".rpp", "reaper", 2020,
                       msOfLocal (2021, 7, 1) + (std::int64_t) i * 6 * 86400000 / std::max (1, c.bunched - 1));
        const auto figures = computeDnaFigures (songs.library, {});
        EXPECT_EQ (figures.hasWorkMonths, c.months) << c.what;
        EXPECT_EQ (figures.modifiedBunched, c.isBunched) << c.what;
        std::int64_t total = 0;
        for (auto m : figures.workMonths)
            total += m;
        // Either every date is counted in some month or the months stay all zero.
        EXPECT_EQ (total, c.months ? c.spread + c.bunched : 0) << c.what;
        if (c.months)
        {
            // Months are added up across years: the ten dates of August 2021 and the one of August
            // 2019 give 11.
            EXPECT_EQ (figures.workMonths[7], 10 + (c.spread > 7 ? 1 : 0)) << c.what; // August
        }
    }
    // Seven days are 604800000 ms, so the last date is one millisecond too far from the first and
    // all four cannot share a week.
    std::vector<std::int64_t> dates {0, 604799999, 604800000, 604800001};
    EXPECT_EQ (mostDatesWithinWeek (dates), 3);
}

TEST (DnaFigures, countsRankSignaturesSamplesAndDaws)
{
    SongLibrary songs;
    for (int i = 0; i < 12; ++i)
    {
        // The reference is used only within this round, before the next add can move the projects.
        auto& p = songs.add ("/m/s" + std::to_string (i) + ".rpp", i < 6 ? "reaper" : "renoise", 2020);
        // Gives five songs 4/4, three 3/4 and four an empty signature.
        p.timeSignature = i < 5 ? "4/4" : i < 8 ? "3/4" : "";
        p.timeSignatureAutomated = i == 11;
        p.songKey = i < 4 ? std::optional<std::string> ("A minor") : i < 8 ? std::optional<std::string> ("C major") : std::nullopt;
        DnaSampleRefs refs;
        // Path k is used by the songs 0 to 11 - k: the twelve paths get 12, 11, ..., 1 songs.
        for (int k = 0; k < 12 - i; ++k)
            refs.absolutePaths.push_back ("C:\\Samples\\Kick " + std::string (k < 10 ? "0" : "") + std::to_string (k) + ".wav");
        std::sort (refs.absolutePaths.begin(), refs.absolutePaths.end());
        refs.relativeCount = 1;
        songs.library.sampleRefs[p.id] = refs;
    }
    const auto figures = computeDnaFigures (songs.library, {});
    EXPECT_EQ (figures.signatures, (std::vector<DnaNamedCount> {{"4/4", 5}, {"3/4", 3}}));
    // Four songs have an empty signature, but song 11 is marked as automated and counts as
    // changing instead, which leaves 3.
    EXPECT_EQ (figures.noSignatureCount, 3);
    EXPECT_EQ (figures.changingSignatureCount, 1);
    // Equal counts are ordered by name, and the four songs without a key are not listed.
    EXPECT_EQ (figures.keys, (std::vector<DnaNamedCount> {{"A minor", 4}, {"C major", 4}}));
    // Twelve paths are in use, but the list ends at ten, with counts from 12 down to 3. Entries
    // show the file name without its folder.
    ASSERT_EQ (figures.topSamples.size(), 10u);
    EXPECT_EQ (figures.topSamples[0], (DnaNamedCount {"Kick 00.wav", 12}));
    EXPECT_EQ (figures.topSamples[9], (DnaNamedCount {"Kick 09.wav", 3}));
    EXPECT_EQ (figures.relativeSampleCount, 12);
    EXPECT_EQ (figures.daws, (std::vector<DnaNamedCount> {{"reaper", 6}, {"renoise", 6}}));
    EXPECT_TRUE (figures.dawsByPeriod.empty());
    EXPECT_EQ (countsByName ({{"b", 2}, {"a", 1}, {"c", 2}}), (std::vector<DnaNamedCount> {{"b", 2}, {"c", 2}, {"a", 1}}));
}
