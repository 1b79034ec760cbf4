/*
 * Compares the figures computed from real project files with SQL that works the same numbers out
 * independently from the same database. Fixtures are copied to a temporary folder, given chosen
 * file times, scanned and stored; a second connection then loads them into a DnaLibrary, from
 * which computeDnaFigures and computeDnaExtras work. File times must be set before storing, and
 * storing must be finished before loading. Two further tests need less: one builds a song in
 * memory to check its year under different time zones, the other checks how files sharing a folder
 * are grouped into songs.
 */
#include "App/MusicDna/DnaExtras.h"
#include "App/MusicDna/DnaSongs.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <ctime>

using namespace sarnik;

namespace
{
// In milliseconds, the unit of juce::Time and of the stored times.
constexpr juce::int64 day = 86400000;

std::vector<juce::File> fixtureFiles()
{
    std::vector<juce::File> files;
    for (const auto& file : juce::File (SARNIK_FIXTURES_DIR).findChildFiles (juce::File::findFiles, true))
        if (file.getFileName() != "README.md")
            files.push_back (file);
    // The position in this list decides the folder and the file time of a fixture, so the order
    // must not depend on how the file system lists the files.
    std::sort (files.begin(), files.end());
    return files;
}

std::vector<std::string> splitRows (const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    // Empty text gives no rows, while an empty value between or after bars is kept: "a|" gives "a"
    // and "". The <= lets the loop run once more when the text ends in a bar.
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
    // For an even count the middle two are averaged: {90, 100, 140, 150} gives (100 + 140) / 2 =
    // 120. An empty list gives 0, so two empty sides would agree; callers that need real data
    // check for it separately.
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
        // Missing fixtures are an error on the build server but only a skip elsewhere. Either way
        // googletest does not run the test body after SetUp.
        if (files.empty())
        {
            if (std::getenv ("CI") != nullptr)
                FAIL() << "fixtures missing";
            GTEST_SKIP() << "fixtures missing";
        }
        const auto root = library.temp.file ("music");
        // Months count from zero, so this is noon on 10 March 2019. Noon keeps a version on its
        // day when summer time moves the clock by an hour.
        const auto start = juce::Time (2019, 2, 10, 12, 0).toMilliseconds();
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            // A folder for each fixture keeps the fixtures apart as songs; the SQL below also
            // takes the folder as the song.
            const auto folder = root.getChildFile ("song" + juce::String ((int) i));
            folder.createDirectory();
            const auto copy = folder.getChildFile (files[i].getFileName());
            files[i].copyFileTo (copy);
            // The division comes before the multiplication by day, so versions lie whole days
            // apart. With 50 files, number 7 gets 7 * 1100 / 50 = 154 days. The offset stays below
            // 1100 days.
            const auto saved = start + (juce::int64) i * 1100 / (juce::int64) files.size() * day;
            // Set after the copy, so that copying can't replace it, and before store, which scans
            // the file.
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
        // Added 1200 days after the start, which is later than any version: the last possible one
        // is at 1099 + 10 days.
        library.exec ("INSERT INTO import_folders (path, added_at, last_read_at) VALUES ('" + root.getFullPathName() + "', " +
                      juce::String (start + 1200 * day) + ", 0)");
        // Opened only now, on the file that library has written, so the loader reads what was
        // really stored and not something left in memory.
        ASSERT_TRUE (reader.open (library.temp.file ("library.db"), SarnikDatabase::readerConnection)) << reader.lastError();
        ASSERT_EQ (loadDnaLibrary (reader, dna, {}), "");
    }

    void store (const juce::File& file)
    {
        // A file that can't be scanned or stored is passed over without a failure. Only stored
        // tells how many got through, so tests must check it before they trust a comparison.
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
        // Unknown values are left out instead of counting as 0, which would pull the median down.
        for (const auto& text : splitRows (library.column (valueSql + where)))
            if (text != "NULL" && ! text.empty())
                values.push_back (std::stod (text));
        return values;
    }

    // The reader is declared after the library, so it is destroyed first, before the object whose
    // temporary folder holds its database file.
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
    // With too few projects the comparisons below would hold for nearly empty results.
    ASSERT_GT (stored, 5);
    for (const juce::String daw : {"", "ableton"})
    {
        SCOPED_TRACE (daw.toStdString());
        DnaFilter filter;
        // Starts with AND, so every query it is added to needs a WHERE, if only "WHERE 1". The
        // representatives query finds the folder by trimming from the right every character that
        // is not a slash: "/m/a/x.als" becomes "/m/a/". The newest project of that folder then
        // stands for the song.
        juce::String where = " AND p.id IN (" + representatives + ")";
        if (daw.isNotEmpty())
        {
            filter.daws = {daw.toStdString()};
            where << " AND p.source_format = '" << daw << "'";
        }
        const auto f = computeDnaFigures (dna, filter);
        EXPECT_EQ (f.songCount, library.integer ("SELECT COUNT(*) FROM projects p WHERE 1" + where));
        // Deliberately without the filter text: the project count covers the whole library even
        // when the figures are limited to one workstation.
        EXPECT_EQ (f.projectCount, library.integer ("SELECT COUNT(*) FROM projects"));

        std::map<std::string, std::int64_t> daws;
        for (const auto& d : f.daws)
            daws[d.name] = d.count;
        const auto dawRows = splitRows (library.column ("SELECT p.source_format || '=' || COUNT(*) FROM projects p WHERE 1" + where
                                                        + " GROUP BY p.source_format ORDER BY p.source_format"));
        // Must come before the loop, because looking up a missing name with [] adds it to the map.
        // A row such as "ableton=7" is split at the equals sign.
        EXPECT_EQ (daws.size(), dawRows.size());
        for (const auto& row : dawRows)
            EXPECT_EQ (daws[row.substr (0, row.find ('='))], std::stoll (row.substr (row.find ('=') + 1))) << row;

        // Songs without a key have no entry, so the sum over the keys is the number of songs whose
        // key is known, not the song count.
        std::int64_t keyed = 0;
        for (const auto& k : f.keys)
            keyed += k.count;
        EXPECT_EQ (keyed, library.integer ("SELECT COUNT(*) FROM projects p JOIN project_analysis a ON a.project_id = p.id "
                                           "WHERE a.song_key IS NOT NULL" + where));
        // Songs with an automated time signature are left out, as are those without a valid one.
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
        // Notes per beat: the notes of the clips over the used ticks of the clips with notes, unknown when any is NULL.
        // SQLite hands its reals over as text of 15 digits.
        EXPECT_NEAR (f.notesPerBeat.central,
                          medianOf (perSong ("SELECT CASE WHEN (SELECT COUNT(*) FROM clips c JOIN clip_analysis a ON a.clip_id = c.id "
                                             "WHERE c.project_id = p.id AND (a.note_count IS NULL OR (a.note_count > 0 AND "
                                             "a.used_ticks IS NULL))) > 0 THEN NULL ELSE (SELECT CASE WHEN SUM(a.used_ticks) > 0 "
                                             "THEN SUM(a.note_count) / (SUM(a.used_ticks) / 960.0) END FROM clips c JOIN "
                                             "clip_analysis a ON a.clip_id = c.id WHERE c.project_id = p.id AND a.note_count > 0) END "
                                             "FROM projects p WHERE 1",
                                             where)),
                     1e-12);
        // Makes sure the comparison above had songs behind it, since two empty medians are both 0.
        // With 960 ticks to a beat, 8 notes over 1920 used ticks are 8 / 2 = 4 notes per beat.
        EXPECT_GT (f.notesPerBeat.count, 0);

        // Sample files by the songs that use them, from the stored keys.
        std::map<std::string, std::set<std::string>> songsOfPath;
        // substr counts from 1, so position 5 drops the "ext:" prefix. The first equals sign ends
        // the project id; later ones belong to the path.
        for (const auto& row : splitRows (library.column ("SELECT p.id || '=' || substr(s.sample_key, 5) FROM samples s JOIN projects p "
                                                          "ON p.id = s.project_id WHERE s.sample_key LIKE 'ext:%'" + where)))
        {
            const auto path = row.substr (row.find ('=') + 1);
            // Only absolute paths count: a leading slash, a network path with two backslashes, or
            // a drive letter with a colon. A relative path could mean different files in different
            // projects.
            if (path.rfind ("/", 0) == 0 || path.rfind ("\\\\", 0) == 0 || (path.size() > 2 && path[1] == ':'))
                songsOfPath[path].insert (row.substr (0, row.find ('=')));
        }
        // The counts are negated so that a plain ascending sort puts the most used file first and
        // equal counts in path order: {-3, "/a"}, {-3, "/b"}, {-1, "/c"}. The figures must break
        // ties the same way, because the lists are compared position by position.
        std::vector<std::pair<std::int64_t, std::string>> ranked;
        for (const auto& [path, ids] : songsOfPath)
            ranked.emplace_back (-(std::int64_t) ids.size(), path);
        std::sort (ranked.begin(), ranked.end());
        ASSERT_EQ (f.topSamples.size(), std::min<std::size_t> (10, ranked.size()));
        for (std::size_t i = 0; i < f.topSamples.size(); ++i)
        {
            EXPECT_EQ (f.topSamples[i].count, -ranked[i].first);
            // The figure carries a shorter name than the key, so only the end of the path is
            // compared.
            EXPECT_TRUE (ranked[i].second.ends_with (f.topSamples[i].name)) << ranked[i].second;
        }

        // These expectations describe the whole library, so they are checked only in the pass
        // without a filter.
        if (daw.isEmpty())
        {
            // Every project counts here, older versions included, not just the newest of a song.
            // SQLite gives the months as 1 to 12 in local time, hence the - 1 for the index.
            std::array<std::int64_t, 12> months {};
            for (const auto& m : splitRows (library.column ("SELECT CAST(strftime('%m', source_modified / 1000, 'unixepoch', "
                                                            "'localtime') AS INTEGER) FROM projects WHERE source_modified > 0")))
                ++months[(std::size_t) std::stoi (m) - 1];
            if (f.hasWorkMonths)
            {
                EXPECT_EQ (f.workMonths, months);
            }
            // The twin copies made in SetUp are the only song with two versions, so the median gap
            // is their ten days.
            EXPECT_EQ (f.multiVersionSongs, 1);
            EXPECT_DOUBLE_EQ (f.medianVersionDays, 10.0);
            EXPECT_EQ (f.modifiedCount, library.integer ("SELECT COUNT(*) FROM projects WHERE source_modified > 0"));
            // The months are offered from 20 dated projects on; below that their content is not
            // checked.
            EXPECT_EQ (f.hasWorkMonths, f.modifiedCount >= 20);
        }
    }
}

TEST (DnaTimeZone, aVersionSavedOnNewYearsEveChangesYearWithTheZone)
{
    // Copied into a string, because setenv may invalidate the pointer getenv returned. hadZone
    // tells an unset variable from an empty one, so the end of the test can restore either.
    const auto previous = std::getenv ("TZ") != nullptr ? std::string (std::getenv ("TZ")) : std::string();
    const bool hadZone = std::getenv ("TZ") != nullptr;
    const juce::int64 lateOnTheLastDay = juce::Time::fromISO8601 ("2020-12-31T23:30:00Z").toMilliseconds();

    DnaLibrary library;
    DnaProject p;
    p.path = "/m/a.rpp";
    p.sourceFormat = "reaper";
    p.sourceModified = lateOnTheLastDay;
    // The other version is three days older and falls in 2020 in both zones, so a result of 2021
    // can only come from the later save.
    library.projects = {p, p};
    library.projects[1].sourceModified = lateOnTheLastDay - 3 * day;
    DnaSong song;
    song.versions = {0, 1};
    const auto firstImport = std::optional<juce::int64> (juce::Time::fromISO8601 ("2024-01-01T00:00:00Z").toMilliseconds());

    // Kiritimati is 14 hours ahead of UTC, so 23:30 on 31 December is already 13:30 on 1 January
    // there.
    const std::vector<std::pair<const char*, int>> zones {{"UTC", 2020}, {"Pacific/Kiritimati", 2021}};
    for (const auto& [zone, year] : zones)
    {
        ::setenv ("TZ", zone, 1);
        ::tzset();
        // An EXPECT and not an ASSERT: a failure must not leave the test before the zone is put
        // back for the tests that follow in this process.
        EXPECT_EQ (songYear (song, library, firstImport), (DnaSongYear {year, 2})) << zone;
    }
    if (hadZone)
        ::setenv ("TZ", previous.c_str(), 1);
    else
        ::unsetenv ("TZ");
    ::tzset();
}

TEST_F (RealFixtures, extrasEqualSqlOverClipsMarkersLabelsAndTracks)
{
    const auto f = computeDnaFigures (dna, {});
    std::vector<DnaSongExtras> extras;
    ASSERT_EQ (computeDnaExtras (reader, f.songRows, extras, {}), "");
    // extras[i] belongs to songRows[i], and the loop relies on it, so the sizes have to match
    // before anything is indexed.
    ASSERT_EQ (extras.size(), f.songRows.size());
    int withMarkers = 0;
    for (std::size_t i = 0; i < extras.size(); ++i)
    {
        const auto id = juce::String (f.songRows[i].projectId);
        SCOPED_TRACE (id.toStdString());
        const bool marked = library.integer ("SELECT COUNT(*) FROM markers WHERE project_id = " + id) > 0;
        EXPECT_EQ (extras[i].hasMarkers, marked);
        withMarkers += marked ? 1 : 0;
        std::set<std::string> labels;
        for (const auto& l : splitRows (library.column ("SELECT DISTINCT l.label FROM clip_labels l JOIN clips c ON c.id = l.clip_id "
                                                        "WHERE c.project_id = " + id)))
            labels.insert (l);
        EXPECT_EQ (extras[i].instrumentTypes, labels);
        // A track with both notes and audio counts as neither kind, and so does one whose content
        // type names tracks.
        EXPECT_EQ (extras[i].noteTracks, library.integer ("SELECT COUNT(*) FROM tracks WHERE project_id = " + id +
                                                          " AND instr(content_type, 'notes') > 0 AND instr(content_type, 'audio') = 0"
                                                          " AND instr(content_type, 'tracks') = 0"));
        EXPECT_EQ (extras[i].audioTracks, library.integer ("SELECT COUNT(*) FROM tracks WHERE project_id = " + id +
                                                           " AND instr(content_type, 'audio') > 0 AND instr(content_type, 'notes') = 0"
                                                           " AND instr(content_type, 'tracks') = 0"));
        // Clips whose end can't be worked out in beats. IS NOT also catches a time unit of NULL,
        // which <> would let through. One such clip is enough to leave the song without a length.
        const auto unsure = library.integer ("SELECT COUNT(*) FROM clips WHERE placement = 'arrangement' AND project_id = " + id +
                                             " AND (time_unit IS NOT 'beats' OR CAST(duration AS REAL) < 0 OR time IS NULL OR duration IS NULL)");
        const auto clips = library.integer ("SELECT COUNT(*) FROM clips WHERE placement = 'arrangement' AND project_id = " + id);
        const auto& signature = f.songRows[i].timeSignature;
        // A length is compared only for 4/4 songs, where a bar is four beats: an end at beat 64
        // gives 16 bars. Without clips, or with an unsure one, there must be no length. Songs in
        // another or no signature whose clips are all sure are not checked here.
        if (clips > 0 && unsure == 0 && signature == "4/4")
        {
            const auto end = std::stod (library.column ("SELECT MAX(CAST(time AS REAL) + CAST(duration AS REAL)) FROM clips WHERE "
                                                        "placement = 'arrangement' AND project_id = " + id));
            ASSERT_TRUE (extras[i].arrangementBars.has_value());
            EXPECT_NEAR (*extras[i].arrangementBars, end / 4.0, 1e-9);
        }
        else if (clips == 0 || unsure > 0)
        {
            EXPECT_FALSE (extras[i].arrangementBars.has_value());
        }
    }
    // At least one song must have markers, or the marker comparison would only have seen false on
    // both sides.
    EXPECT_GT (withMarkers, 0);
}

namespace
{
/** Stores a copy of a fixture under the name; false when the fixture is missing or not read. */
bool storeCopy (sarnik::test::StoreLibrary& library, const juce::File& fixture, const juce::File& copy, juce::int64 modified)
{
    // The order matters: the folder has to exist before the copy, and any failed step ends the
    // call before anything is stored.
    if (! fixture.existsAsFile() || ! copy.getParentDirectory().createDirectory() || ! fixture.copyFileTo (copy))
        return false;
    copy.setLastModificationTime (juce::Time (modified));
    auto scan = scanProjectFile (copy, nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        return false;
    Project project;
    project.assign (std::move (scan.project));
    ProjectWriter::Result result;
    return library.store (project, result).isEmpty();
}
} // namespace

/** The fixtures sorted into folders by their workstation, as a user who keeps files by type does:
    every file there is a song of its own, named after its file; a renamed copy elsewhere is the
    same song. */
TEST (DnaSharedFolders, projectsOfOneFolderWhoseNamesDifferAreSongsOfTheirOwn)
{
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    if (! fixtures.isDirectory())
    {
        if (std::getenv ("CI") != nullptr)
            FAIL() << "fixtures missing";
        GTEST_SKIP() << "fixtures missing";
    }
    sarnik::test::StoreLibrary library;
    const auto root = library.temp.file ("music");
    const auto start = juce::Time (2021, 3, 1, 12, 0).toMilliseconds();
    // Kept out of the loop below, because it is stored twice under names of its own to form the
    // renamed pair.
    const auto live8 = fixtures.getChildFile ("ableton/live8-patch-markers-auto.als");
    // Plain names that share no word, each a file of its own kind's folder.
    const char* names[] = {"Verse", "Bridge", "Outro", "Intro", "Hook", "Break", "Drop", "Chorus", "Coda", "Solo", "Fill", "Groove"};
    std::map<std::string, std::string> stored; // name to its folder
    int n = 0;
    for (const auto& [folder, pattern] : std::vector<std::pair<const char*, const char*>> {{"cubase", "*.cpr"}, {"ableton", "*.als"}})
        for (const auto& file : fixtures.getChildFile (folder).findChildFiles (juce::File::findFiles, false, pattern))
        {
            // At most one file for each name. The listing is not sorted, so which file gets which
            // name may vary; the checks go by name and do not depend on it.
            if (file == live8 || n >= (int) std::size (names))
                continue;
            const juce::String name (names[n]);
            // The extension without its dot names the folder, so the second file could become
            // "als/Bridge.als".
            const auto copy = root.getChildFile (file.getFileExtension().substring (1)).getChildFile (name + file.getFileExtension());
            if (storeCopy (library, file, copy, start + (juce::int64) n * day))
                stored[name.toStdString()] = copy.getParentDirectory().getFileName().toStdString();
            // Counts up even when a file was not stored, so a name is not used twice and the file
            // times stay a day apart.
            ++n;
        }
    // One set in that folder too, and a renamed copy of it elsewhere.
    ASSERT_TRUE (storeCopy (library, live8, root.getChildFile ("als/Riffs.als"), start + 40 * day));
    // The same content a day later, under another name and in another folder, so neither of those
    // can be what joins the two.
    ASSERT_TRUE (storeCopy (library, live8, root.getChildFile ("elsewhere/Riffs renamed.als"), start + 41 * day));
    ASSERT_GE (stored.size(), 5u);

    SarnikDatabase reader;
    ASSERT_TRUE (reader.open (library.temp.file ("library.db"), SarnikDatabase::readerConnection)) << reader.lastError();
    DnaLibrary dna;
    ASSERT_EQ (loadDnaLibrary (reader, dna, {}), "");
    // Song name to the file stems of its versions. Songs of the same name would be merged here,
    // which shows up below as a list with more than one entry.
    std::map<std::string, std::vector<std::string>> songs;
    for (const auto& song : dna.songs)
        for (const auto index : song.versions)
            songs[song.name].push_back (fileStemOfPath (dna.projects[index].path));
    // Lists all songs found, so that a failed check below shows the whole grouping and not just
    // one name.
    juce::String listed;
    for (const auto& [name, versions] : songs)
    {
        listed << name << ":";
        for (const auto& version : versions)
            listed << " " << version;
        listed << "\n";
    }
    SCOPED_TRACE (listed.toStdString());

    for (const auto& [name, folder] : stored)
    {
        // Exactly one version, and the song is named after its file. A missing song yields an
        // empty list and fails as well.
        EXPECT_EQ (songs[name], std::vector<std::string> {name}) << name << " in " << folder;
    }
    // A song with the name of a shared folder would mean that its files had been taken as versions
    // of one song.
    EXPECT_EQ (songs.count ("cpr"), 0u);
    EXPECT_EQ (songs.count ("als"), 0u);
    // Searched by version and not by song name, since the test does not say which of the two names
    // the song takes.
    const auto riffs = std::find_if (songs.begin(), songs.end(), [] (const auto& s)
                                     { return std::find (s.second.begin(), s.second.end(), "Riffs") != s.second.end(); });
    ASSERT_NE (riffs, songs.end());
    std::set<std::string> copies (riffs->second.begin(), riffs->second.end());
    EXPECT_EQ (copies, (std::set<std::string> {"Riffs", "Riffs renamed"})) << "the renamed copy is the same song";
    // One song for each stored name, plus one for the renamed pair: 12 names would give 13 songs.
    EXPECT_EQ (dna.songs.size(), stored.size() + 1);
}
