/*
 * Stores sixty crafted songs in a database file, computes the figures from it and compares them
 * with those a Python script reads from the same file. All songs must be stored before the reader
 * loads them. The script's lines are parsed into a map by figure name, which is then matched with
 * the computed series one comparison at a time. Fixed trends at the end check the result apart
 * from the script. Without the Python packages the test is skipped.
 */
#include "App/MusicDna/DnaFigures.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/DnaPython.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace sarnik;

namespace
{
// Sixty songs over three ranges of years, stored by the program's own writers:
// the tempo rises, the tracks stay, the share of minor keys changes too little
// to count, and too few songs have notes for the notes per beat to be tested.
juce::String writeCraftedLibrary (sarnik::test::StoreLibrary& library)
{
    using sarnik::test::note;
    using sarnik::test::notesClip;
    using sarnik::test::track;
    // Runs on across the ranges, so that every path, checksum and clip name differs.
    int id = 0;
    for (int range = 0; range < 3; ++range)
        for (int i = 0; i < 20; ++i)
        {
            ++id;
            Project project;
            project.path = "/music/song " + std::to_string (id) + ".rpp";
            project.sourceFormat = "reaper";
            project.sourceChecksum = "sum-" + std::to_string (id);
            project.sourceModified = 1600000000000 + id * 1000;
            project.sourceSize = 1000;
            // Within a range the tempo spreads over 13, and each range starts 9 higher. The first
            // covers 112 to 125 and the last 130 to 143, so neighbours overlap but the outer two
            // do not.
            project.tempo = std::to_string (112 + range * 9 + (i % 7) * 2 + (i % 3));
            project.timeSigNum = "4";
            project.timeSigDen = "4";
            // Gives 3 to 6 tracks, each number five times per range, so the ranges are identical
            // in this figure.
            for (int t = 0; t < 3 + i % 4; ++t)
            {
                auto lane = track ("t" + std::to_string (t));
                lane.contentType = t % 2 == 0 ? "notes" : "audio";
                project.tracks.push_back (lane);
            }
            // Only four songs per range get notes, 12 of the 60, with 4 to 7 notes each.
            if (i < 4)
            {
                std::vector<ContentNote> notes;
                for (int n = 0; n < 4 + i; ++n)
                    notes.push_back (note (std::to_string (n), "60"));
                project.clips.push_back (notesClip ("t0", "c" + std::to_string (id), "0", notes));
                project.clipAnalyses.resize (1);
                project.clipAnalyses[0].noteCount = KnownInteger::of ((std::int64_t) notes.size(), ValueOrigin::computed);
                project.clipAnalyses[0].usedTicks = KnownInteger::of (960 * 4, ValueOrigin::computed);
            }
            // Minor keys make up 9, 10 and 11 of 20 songs, which is 45, 50 and 55 percent.
            project.songKey = KnownText::of (i < 9 + range ? "A minor" : "C major", ValueOrigin::computed);
            ProjectWriter::Result result;
            if (auto error = library.store (project, result); error.isNotEmpty())
                return error;
            // The year is set by uid, so the uid is looked up by the path just stored.
            const auto uid = juce::String (library.column ("SELECT uid FROM projects WHERE path='" + juce::String (project.path) + "'"));
            // The ranges follow each other without a gap: 2014 to 2016, 2017 to 2019 and 2020 to
            // 2022.
            if (auto error = setProjectUserYear (library.db, uid, 2014 + range * 3 + i % 3, 1); error.isNotEmpty())
                return error;
        }
    return {};
}

struct ScriptFigure
{
    // Stays -1 when the script prints no line for a figure, which matches none of the trends 0, 1
    // and 2 expected at the end.
    int trend = -1;
    std::vector<std::vector<double>> comparisons; // j k first second p verdict
};
} // namespace

TEST (DnaCraftedLibrary, figuresEqualAnIndependentReadingOfTheSameFile)
{
    if (! sarnik::test::havePythonStatistics())
        GTEST_SKIP() << "python3 with scipy, statsmodels and numpy missing";

    sarnik::test::StoreLibrary rows;
    ASSERT_EQ (writeCraftedLibrary (rows), "");
    const auto file = rows.temp.file ("library.db");

    SarnikDatabase reader;
    ASSERT_TRUE (reader.open (file, SarnikDatabase::readerConnection)) << reader.lastError();
    DnaLibrary library;
    ASSERT_EQ (loadDnaLibrary (reader, library, {}), "");
    ASSERT_EQ (library.songs.size(), 60u);
    const auto figures = computeDnaFigures (library, {});

    const auto output = sarnik::test::runWithInput (sarnik::test::scriptCommand ("dna-figures-check") + " '"
                                                        + file.getFullPathName().toStdString() + "'",
                                                    "");
    ASSERT_FALSE (output.empty());
    std::istringstream lines (output);
    std::string line, periodsLine;
    std::map<std::string, ScriptFigure> script;
    std::string current;
    // A "figure" line sets current, and the comparison lines after it are added to that figure, so
    // the order of the output matters.
    while (std::getline (lines, line))
    {
        if (line.rfind ("periods", 0) == 0)
            periodsLine = line;
        else if (line.rfind ("figure", 0) == 0)
        {
            std::istringstream words (line);
            std::string w;
            // The first and third words are labels and are thrown away; the second is the name and
            // the fourth the trend.
            words >> w >> current >> w;
            words >> script[current].trend;
        }
        else
        {
            std::istringstream words (line);
            std::vector<double> c (6);
            std::string label;
            // The two period numbers stand side by side, while each later number has a label
            // before it that is skipped.
            words >> c[0] >> c[1] >> label >> c[2] >> label >> c[3] >> label >> c[4] >> label >> c[5];
            script[current].comparisons.push_back (c);
        }
    }

    juce::StringArray periods;
    for (const auto& p : figures.periods)
        periods.add (juce::String (p.firstYear) + "-" + juce::String (p.lastYear));
    EXPECT_EQ ("periods " + periods.joinIntoString (" ").toStdString(), periodsLine);
    ASSERT_EQ (figures.periods.size(), 3u);

    const std::vector<std::pair<std::string, const DnaSeries*>> series {
        {"tempo", &figures.tempo}, {"minor", &figures.minorShare}, {"tracks", &figures.tracks}, {"per_beat", &figures.notesPerBeat}};
    for (const auto& [name, s] : series)
    {
        SCOPED_TRACE (name);
        const auto& expected = script[name];
        EXPECT_EQ (s->trend, expected.trend);
        // This must stop the test on a mismatch, because the loop indexes both lists by the same
        // i.
        ASSERT_EQ (s->comparisons.size(), expected.comparisons.size());
        for (std::size_t i = 0; i < s->comparisons.size(); ++i)
        {
            const auto& c = s->comparisons[i];
            const auto& e = expected.comparisons[i];
            EXPECT_EQ (c.firstPeriod, (std::int64_t) e[0]);
            EXPECT_EQ (c.secondPeriod, (std::int64_t) e[1]);
            EXPECT_DOUBLE_EQ (c.firstValue, e[2]);
            EXPECT_DOUBLE_EQ (c.secondValue, e[3]);
            // The two sides reach the p-value by different code, so it gets a small tolerance. A
            // p-value is at most 1, which makes the bound 1e-12.
            EXPECT_NEAR (c.pValue, e[4], 1e-12 * std::max (1.0, e[4]));
            EXPECT_EQ (c.verdict, (int) e[5]);
        }
    }
    // The library was made so: rising, too small, stable, not tested.
    EXPECT_EQ (figures.tempo.trend, 2);
    EXPECT_EQ (figures.minorShare.trend, 1);
    EXPECT_EQ (figures.tracks.trend, 1);
    EXPECT_EQ (figures.notesPerBeat.trend, 0);
}
