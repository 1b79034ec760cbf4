#include "App/MusicDna/DnaFigures.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace sarnik;

namespace
{
constexpr juce::int64 day = 86400000;

std::vector<juce::File> fixtureFiles()
{
    std::vector<juce::File> files;
    for (const auto& file : juce::File (SARNIK_FIXTURES_DIR).findChildFiles (juce::File::findFiles, true))
        if (file.getFileName() != "README.md")
            files.push_back (file);
    std::sort (files.begin(), files.end());
    return files;
}

std::vector<std::string> splitRows (const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (! text.empty() && start <= text.size())
    {
        const auto bar = text.find ('|', start);
        rows.push_back (text.substr (start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return rows;
}

double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    if (v.empty())
        return 0.0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

/** Stores every fixture in a folder of its own with file times over three years, and a
    second copy of one set ten days after the first. */
class RealFixtures : public ::testing::Test
{
public:
    void SetUp() override
    {
        const auto files = fixtureFiles();
        if (files.empty())
        {
            if (std::getenv ("CI") != nullptr)
                FAIL() << "fixtures missing";
            GTEST_SKIP() << "fixtures missing";
        }
        const auto root = library.temp.file ("music");
        const auto start = juce::Time (2019, 2, 10, 12, 0).toMilliseconds();
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            const auto folder = root.getChildFile ("song" + juce::String ((int) i));
            folder.createDirectory();
            const auto copy = folder.getChildFile (files[i].getFileName());
            files[i].copyFileTo (copy);
            const auto saved = start + (juce::int64) i * 1100 / (juce::int64) files.size() * day;
            copy.setLastModificationTime (juce::Time (saved));
            store (copy);
            if (files[i].getFileName() == "example-120.als")
            {
                // A second copy of one set, ten days later: one song of two versions.
                const auto later = folder.getChildFile ("example-120 copy.als");
                files[i].copyFileTo (later);
                later.setLastModificationTime (juce::Time (saved + 10 * day));
                store (later);
            }
        }
        library.exec ("INSERT INTO import_folders (path, added_at, last_read_at) VALUES ('" + root.getFullPathName() + "', " +
                      juce::String (start + 1200 * day) + ", 0)");
        ASSERT_TRUE (reader.open (library.temp.file ("library.db"), SarnikDatabase::readerConnection)) << reader.lastError();
        ASSERT_EQ (loadDnaLibrary (reader, dna, {}), "");
    }

    void store (const juce::File& file)
    {
        auto scan = scanProjectFile (file, nullptr, nullptr, {});
        if (scan.error.isNotEmpty())
            return; // the broken fixtures are not stored
        Project project;
        project.assign (std::move (scan.project));
        ProjectWriter::Result result;
        if (library.store (project, result).isEmpty())
            ++stored;
    }

    /** One number per song from SQL: the value of the newest project of each song folder. */
    std::vector<double> perSong (const juce::String& valueSql, const juce::String& where = {})
    {
        std::vector<double> values;
        for (const auto& text : splitRows (library.column (valueSql + where)))
            if (text != "NULL" && ! text.empty())
                values.push_back (std::stod (text));
        return values;
    }

    sarnik::test::StoreLibrary library;
    SarnikDatabase reader;
    DnaLibrary dna;
    int stored = 0;
};

// The newest project of every folder stands for its song (the twins: equal content, newest wins).
const juce::String representatives = "SELECT p.id FROM projects p WHERE p.source_modified = (SELECT MAX(q.source_modified) "
                                     "FROM projects q WHERE rtrim(q.path, replace(q.path, '/', '')) = "
                                     "rtrim(p.path, replace(p.path, '/', '')))";
} // namespace

TEST_F (RealFixtures, countsAndMediansEqualSqlOverTheSameFile)
{
    ASSERT_GT (stored, 5);
    for (const juce::String daw : {"", "ableton"})
    {
        SCOPED_TRACE (daw.toStdString());
        DnaFilter filter;
        juce::String where = " AND p.id IN (" + representatives + ")";
        if (daw.isNotEmpty())
        {
            filter.daws = {daw.toStdString()};
            where << " AND p.source_format = '" << daw << "'";
        }
        const auto f = computeDnaFigures (dna, filter);
        EXPECT_EQ (f.songCount, library.integer ("SELECT COUNT(*) FROM projects p WHERE 1" + where));
        EXPECT_EQ (f.projectCount, library.integer ("SELECT COUNT(*) FROM projects"));

        std::map<std::string, std::int64_t> daws;
        for (const auto& d : f.daws)
            daws[d.name] = d.count;
        const auto dawRows = splitRows (library.column ("SELECT p.source_format || '=' || COUNT(*) FROM projects p WHERE 1" + where
                                                        + " GROUP BY p.source_format ORDER BY p.source_format"));
        EXPECT_EQ (daws.size(), dawRows.size());
        for (const auto& row : dawRows)
            EXPECT_EQ (daws[row.substr (0, row.find ('='))], std::stoll (row.substr (row.find ('=') + 1))) << row;

        std::int64_t keyed = 0;
        for (const auto& k : f.keys)
            keyed += k.count;
        EXPECT_EQ (keyed, library.integer ("SELECT COUNT(*) FROM projects p JOIN project_analysis a ON a.project_id = p.id "
                                           "WHERE a.song_key IS NOT NULL" + where));
        std::int64_t signed_ = 0;
        for (const auto& s : f.signatures)
            signed_ += s.count;
        EXPECT_EQ (signed_, library.integer ("SELECT COUNT(*) FROM projects p WHERE p.time_sig_automated = 0 AND "
                                             "p.time_sig_num > 0 AND p.time_sig_den > 0" + where));

        EXPECT_DOUBLE_EQ (f.tempo.central, medianOf (perSong ("SELECT p.tempo FROM projects p WHERE p.tempo IS NOT NULL", where)));
        EXPECT_DOUBLE_EQ (f.tracks.central,
                          medianOf (perSong ("SELECT (SELECT COUNT(*) FROM tracks t WHERE t.project_id = p.id AND "
                                             "(t.content_type LIKE '%notes%' OR t.content_type LIKE '%audio%')) FROM projects p WHERE 1",
                                             where)));
        if (daw.isEmpty())
        {
            EXPECT_EQ (f.multiVersionSongs, 1);
            EXPECT_DOUBLE_EQ (f.medianVersionDays, 10.0);
            EXPECT_EQ (f.modifiedCount, library.integer ("SELECT COUNT(*) FROM projects WHERE source_modified > 0"));
            EXPECT_EQ (f.hasWorkMonths, f.modifiedCount >= 20);
        }
    }
}

TEST (DnaTimeZone, aVersionSavedOnNewYearsEveChangesYearWithTheZone)
{
    const auto previous = std::getenv ("TZ") != nullptr ? std::string (std::getenv ("TZ")) : std::string();
    const bool hadZone = std::getenv ("TZ") != nullptr;
    const juce::int64 lateOnTheLastDay = juce::Time::fromISO8601 ("2020-12-31T23:30:00Z").toMilliseconds();

    DnaLibrary library;
    DnaProject p;
    p.path = "/m/a.rpp";
    p.sourceFormat = "reaper";
    p.sourceModified = lateOnTheLastDay;
    library.projects = {p, p};
    library.projects[1].sourceModified = lateOnTheLastDay - 3 * day;
    DnaSong song;
    song.versions = {0, 1};
    const auto firstImport = std::optional<juce::int64> (juce::Time::fromISO8601 ("2024-01-01T00:00:00Z").toMilliseconds());

    const std::vector<std::pair<const char*, int>> zones {{"UTC", 2020}, {"Pacific/Kiritimati", 2021}};
    for (const auto& [zone, year] : zones)
    {
        ::setenv ("TZ", zone, 1);
        ::tzset();
        EXPECT_EQ (songYear (song, library, firstImport), (DnaSongYear {year, 2})) << zone;
    }
    if (hadZone)
        ::setenv ("TZ", previous.c_str(), 1);
    else
        ::unsetenv ("TZ");
    ::tzset();
}
