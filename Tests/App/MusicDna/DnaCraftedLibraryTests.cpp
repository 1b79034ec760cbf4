#include "App/MusicDna/DnaFigures.h"
#include "Core/Database/SarnikDatabase.h"
#include "Support/DnaLibraryRows.h"
#include "Support/DnaPython.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace sarnik;

namespace
{
// Sixty songs over three ranges of years: the tempo rises, the tracks stay, the
// share of minor keys changes too little to count, and too few songs have notes
// for the notes per beat to be tested.
void writeCraftedLibrary (sarnik::test::DnaLibraryRows& rows)
{
    int id = 0;
    for (int range = 0; range < 3; ++range)
        for (int i = 0; i < 20; ++i)
        {
            ++id;
            sarnik::test::StoredProject p (id, "/music/song" + juce::String (id) + ".rpp");
            p.format = "reaper";
            p.tempo = juce::String (112 + range * 9 + (i % 7) * 2 + (i % 3));
            p.songKey = (i < 9 + range) ? juce::String ("A minor") : juce::String ("C major");
            rows.add (p);
            rows.setUser (id, 2014 + range * 3 + i % 3);
            for (int t = 0; t < 3 + i % 4; ++t)
                rows.addTrack (id, t % 2 == 0 ? "notes" : "audio");
            if (i < 4)
                rows.addClip (id, 32 + i * 8, 960 * 16);
        }
}

struct ScriptFigure
{
    int trend = -1;
    std::vector<std::vector<double>> comparisons; // j k first second p verdict
};
} // namespace

TEST (DnaCraftedLibrary, figuresEqualAnIndependentReadingOfTheSameFile)
{
    if (! sarnik::test::havePythonStatistics())
        GTEST_SKIP() << "python3 with scipy, statsmodels and numpy missing";

    sarnik::test::DnaLibraryRows rows;
    writeCraftedLibrary (rows);

    SarnikDatabase reader;
    ASSERT_TRUE (reader.open (rows.file(), SarnikDatabase::readerConnection)) << reader.lastError();
    DnaLibrary library;
    ASSERT_EQ (loadDnaLibrary (reader, library, {}), "");
    ASSERT_EQ (library.songs.size(), 60u);
    const auto figures = computeDnaFigures (library, {});

    const auto output = sarnik::test::runWithInput (sarnik::test::scriptCommand ("dna-figures-check") + " '"
                                                        + rows.file().getFullPathName().toStdString() + "'",
                                                    "");
    ASSERT_FALSE (output.empty());
    std::istringstream lines (output);
    std::string line, periodsLine;
    std::map<std::string, ScriptFigure> script;
    std::string current;
    while (std::getline (lines, line))
    {
        if (line.rfind ("periods", 0) == 0)
            periodsLine = line;
        else if (line.rfind ("figure", 0) == 0)
        {
            std::istringstream words (line);
            std::string w;
            words >> w >> current >> w;
            words >> script[current].trend;
        }
        else
        {
            std::istringstream words (line);
            std::vector<double> c (6);
            std::string label;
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
        ASSERT_EQ (s->comparisons.size(), expected.comparisons.size());
        for (std::size_t i = 0; i < s->comparisons.size(); ++i)
        {
            const auto& c = s->comparisons[i];
            const auto& e = expected.comparisons[i];
            EXPECT_EQ (c.firstPeriod, (std::int64_t) e[0]);
            EXPECT_EQ (c.secondPeriod, (std::int64_t) e[1]);
            EXPECT_DOUBLE_EQ (c.firstValue, e[2]);
            EXPECT_DOUBLE_EQ (c.secondValue, e[3]);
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
