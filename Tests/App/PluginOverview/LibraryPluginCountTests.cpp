// The library plugin count over a library of every fixture project, stored as
// the library update stores them: each row's projects and tracks against counts
// written here in SQL over the stored devices, once without installed plugins
// and once with a plugin folder that holds one fixture plugin's file; and why an
// installed file could not be read, from the plugin tables into the row and the list.

#include "App/PluginOverview/LibraryPluginCount.h"

#include "App/PluginOverview/PluginListFormats.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PluginTableFacts.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Core/Plugins/PluginScan.h"
#include "Support/InstalledEntries.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Walks the fixture folder and its subfolders and takes each file that is not an ".md" text. The
// list is sorted because the order a folder walk returns depends on the file system, while the
// projects should be stored in the same order on each run.
std::vector<juce::File> everyFixtureProject()
{
    std::vector<juce::File> files;
    for (const auto& file : juce::File (SARNIK_FIXTURES_DIR).findChildFiles (juce::File::findFiles, true))
        if (file.getFileExtension() != ".md")
            files.push_back (file);
    std::sort (files.begin(), files.end());
    return files;
}

// Fills one library with the fixture projects while it is constructed. A fixture that readAndStore
// answers with an error text is passed over without failing the test; `stored` counts the others,
// so a test has to check that number itself.
struct FixtureLibrary
{
    StoreLibrary library;
    int stored = 0;

    FixtureLibrary()
    {
        for (const auto& file : everyFixtureProject())
        {
            Project project;
            ProjectWriter::Result result;
            if (readAndStore (library, file, project, result).isEmpty())
                ++stored;
        }
    }
};

/** Base key (without "#N") to its SQL-counted projects and tracks. */
std::map<std::string, std::pair<int, int>> sqlCounts (SarnikDatabase& db, const PluginOverviewModel& model)
{
    EXPECT_TRUE (db.exec ("CREATE TEMP TABLE row_keys (row_key TEXT, ident TEXT)"));
    for (const auto& row : model.rows)
    {
        // A row key is a run of idents, each closed by '|', with an optional "#N" behind the last
        // one. Cutting after the last '|' turns "x|y|#2" into "x|y|". A key without a '|' gives
        // npos + 1, which is 0, and so an empty base.
        const auto base = row.key.substr (0, row.key.rfind ('|') + 1);
        std::size_t start = 0;
        // Each pass takes the text between `start` and the next bar. For "x|y|" that is "x" with
        // the bar at 1, then "y" with the bar at 3; the search from 4 finds nothing and ends the
        // loop. One row can thus stand for several idents.
        for (auto bar = base.find ('|'); bar != std::string::npos; bar = base.find ('|', start))
        {
            QueryRows insert (db, "INSERT INTO row_keys VALUES (?1, ?2)");
            insert.bindText (base).bindText (base.substr (start, bar - start));
            insert.next();
            start = bar + 1;
        }
    }
    // A device goes by its plugin id, or by format, name key and vendor where the id is empty or
    // 'vst2:0'. This text must equal the idents in the row keys, or the join finds nothing.
    // Built-in devices, removed projects, source formats outside the list and projects without the
    // current device calculation are left out. Tracks are counted as project and track together;
    // the CASE yields NULL for a device without a track, which COUNT passes over.
    QueryRows query (db, R"(
WITH devices AS (
  SELECT d.project_id, d.track_id,
         CASE WHEN d.plugin_id <> '' AND d.plugin_id <> 'vst2:0' THEN d.plugin_id
              ELSE d.format || ':' || d.name_key || ':' || d.vendor END AS ident
  FROM project_devices d JOIN projects p ON p.id = d.project_id
  WHERE d.format <> 'builtin'
    AND NOT EXISTS (SELECT 1 FROM user_project_data u WHERE u.project_uid = p.uid AND u.removed_at IS NOT NULL)
    AND p.source_format IN ('dawproject', 'bitwig', 'ableton', 'reaper', 'studioone', 'logic', 'garageband',
                            'flstudio', 'cubase', 'nuendo', 'tracktion', 'renoise', 'mixcraft', 'maschine', 'sonar',
                            'audition', 'reason', 'protools')
    AND EXISTS (SELECT 1 FROM project_calcs c WHERE c.project_id = p.id AND c.calc_name = 'project-devices'
                AND c.calc_version = ?1))
SELECT k.row_key, COUNT(DISTINCT d.project_id),
       COUNT(DISTINCT CASE WHEN d.track_id IS NOT NULL THEN d.project_id || ':' || d.track_id END)
FROM (SELECT DISTINCT row_key, ident FROM row_keys) k JOIN devices d ON d.ident = k.ident GROUP BY k.row_key)");
    query.bind ((std::int64_t) projectDevicesCalcVersion());
    std::map<std::string, std::pair<int, int>> counts;
    while (query.next())
        counts[query.text (0)] = {query.int32 (1), query.int32 (2)};
    // An error would end the loop just as the last row does and leave a short map, so the error
    // text is checked afterwards.
    EXPECT_EQ (query.error(), "");
    // The first test comes here twice with the same database, and a table left behind would make
    // the second CREATE fail.
    EXPECT_TRUE (db.exec ("DROP TABLE row_keys"));
    return counts;
}

// Rows that differ only in "#N" are added up under their base key, since the SQL cannot tell them
// apart. The sums equal the distinct counts only if such rows share no project: two rows of one
// base that both counted project 5 would give 2 against 1. A base key for which the SQL finds no
// device is absent from its map, which fails the comparison too.
void expectRowsMatchSql (SarnikDatabase& db, const PluginOverviewModel& model)
{
    std::map<std::string, std::pair<int, int>> summed;
    for (const auto& row : model.rows)
    {
        auto& sum = summed[row.key.substr (0, row.key.rfind ('|') + 1)];
        sum.first += row.projects;
        sum.second += row.tracks;
    }
    EXPECT_EQ (summed, sqlCounts (db, model));
}
} // namespace

TEST (LibraryPluginCount, everyFixtureRowCountsWhatTheStoredDevicesSay)
{
    FixtureLibrary fixtures;
    // Ends the test early if hardly any fixture could be stored, because the comparisons below
    // would then prove little.
    ASSERT_GT (fixtures.stored, 10);
    auto& db = fixtures.library.db;

    const auto unscanned = countLibraryPlugins (db, nullptr);
    ASSERT_EQ (unscanned.error, "");
    ASSERT_FALSE (unscanned.model.rows.empty());
    expectRowsMatchSql (db, unscanned.model);
    for (const auto& row : unscanned.model.rows)
        EXPECT_EQ (row.installState, 0) << row.key;
    EXPECT_EQ (unscanned.model.projectCount, (int) unscanned.summary.perProject.size());

    // One VST2 effect of the REAPER project, put into a plugin folder of the test.
    const auto named = std::find_if (unscanned.model.rows.begin(), unscanned.model.rows.end(),
                                     [] (const PluginOverviewRow& row) { return row.formats == std::vector<juce::String> {"VST2"}; });
    // `named` is dereferenced from here on. It points into the rows of `unscanned`, which
    // therefore has to stay alive and unchanged until the end of the test.
    ASSERT_NE (named, unscanned.model.rows.end());
    const auto folder = fixtures.library.temp.file ("plugins");
    ASSERT_TRUE (folder.createDirectory());
    // The file holds nothing but the word "plugin", so only its name and extension can tie it to
    // the row.
    ASSERT_TRUE (folder.getChildFile (named->name + ".dll").replaceWithText ("plugin"));
    const auto installed = scanInstalledPlugins ({folder.getFullPathName().toStdString()});
    ASSERT_EQ (installed.entries.size(), 1u);

    const auto scanned = countLibraryPlugins (db, &installed);
    ASSERT_EQ (scanned.error, "");
    // Knowing the installed plugins must not change what is counted, so the same SQL comparison
    // has to hold again.
    expectRowsMatchSql (db, scanned.model);
    int installedRows = 0;
    for (const auto& row : scanned.model.rows)
        if (row.installState == 1)
        {
            ++installedRows;
            EXPECT_EQ (row.name, named->name);
            EXPECT_EQ (row.installedFiles.size(), 1u);
        }
    EXPECT_EQ (installedRows, 1);
}

// The installed entry shares only the plugin id with what the song says; name and vendor differ.
// The row must then carry "Test Sine" and not the song's "SineSynth", so the installed plugin's
// name wins once the ids meet.
TEST (LibraryPluginCount, aPluginMatchedByItsIdIsThatPluginWithItsFileDateAndName)
{
    // The project keeps its own texts for the plugin; only the id is the installed plugin's.
    StoreLibrary library;
    const auto song = writeClapInstrumentSong (library.temp.file ("Song.dawproject"), "org.sarnik.test.sine",
                                               "SineSynth", "Sarnik");
    Project project;
    ProjectWriter::Result result;
    ASSERT_EQ (readAndStore (library, song, project, result), "");
    const auto plugin = library.temp.file ("plugins/SineSynth.clap");
    ASSERT_TRUE (plugin.getParentDirectory().createDirectory() && plugin.replaceWithText ("module"));
    // The list is put together by hand instead of by scanInstalledPlugins, so `scanned` has to be
    // set here as well.
    InstalledPluginList installed;
    installed.scanned = true;
    installed.entries = {installedEntry ("clap", "clap:org.sarnik.test.sine", "Test Sine", "Sarnik Tests",
                                         plugin.getFullPathName().toStdString(), 1)};

    const auto counted = countLibraryPlugins (library.db, &installed);
    ASSERT_EQ (counted.error, "");
    ASSERT_EQ (counted.model.rows.size(), 1u);
    const auto& row = counted.model.rows[0];
    EXPECT_EQ (row.installState, 1);
    EXPECT_EQ (row.installedFiles, std::vector<std::string> {plugin.getFullPathName().toStdString()});
    EXPECT_TRUE (row.installedTimeKnown);
    EXPECT_EQ (row.name, "Test Sine");
}

TEST (LibraryPluginCount, anInstalledFileThatAnsweredNothingSaysWhyInItsRowAndTheList)
{
    struct German
    {
        // Puts English back however the test is left, even by an exception while German is set, so
        // that later tests in the same process do not see German texts.
        ~German() { applyUiLanguage ("en", "en"); }
    } english;
    struct Case
    {
        const char* format;
        const char* name;
        // Empty for a plugin that did answer; the VST3 branch below then stores a vendor instead
        // of a failure.
        const char* reason;
        const char* german;
    };
    // The reasons as the plugin jobs give them and the tables keep them.
    const Case cases[] {
        {"vst3", "NoLibrary", "the file could not be loaded as a library", "die Datei ließ sich nicht als Bibliothek laden"},
        {"vst3", "NoFactory", "the file has no GetPluginFactory", "die Datei hat kein GetPluginFactory"},
        {"vst3", "NullFactory", "the plugin offers no plugin factory", "das Plugin bietet keine Plugin-Factory"},
        {"clap", "Hanging", "no answer within 15 s", "keine Antwort innerhalb von 15 s"},
        {"clap", "Chatty", "wrote without end: Hello again", "schrieb ohne Ende: Hello again"},
        {"vst3", "Answered", "", ""},
    };
    for (const auto& c : cases)
    {
        // A new library for each case keeps the model at exactly one row.
        StoreLibrary library;
        const bool vst3 = std::string (c.format) == "vst3";
        const auto song = library.temp.file ("Song.dawproject");
        if (vst3)
            writeVst3InstrumentSong (song, "ABCDEF0123456789ABCDEF0123456789", c.name, "Sarnik Tests");
        else
            writeClapInstrumentSong (song, "org.sarnik.test.missing", c.name, "Sarnik Tests");
        Project project;
        ProjectWriter::Result result;
        ASSERT_EQ (readAndStore (library, song, project, result), "") << c.name;

        const auto folder = library.temp.file ("plugins");
        const auto data = library.temp.file ("data");
        juce::File plugin;
        if (vst3)
        {
            plugin = folder.getChildFile (juce::String (c.name) + ".vst3");
            // A VST3 plugin is a folder here, with the binary inside it. Creating the binary's
            // parent folder creates the plugin folder and `folder` along the way.
            const auto binary = plugin.getChildFile ("Contents/x86_64-linux/" + juce::String (c.name) + ".so");
            ASSERT_TRUE (binary.getParentDirectory().createDirectory() && binary.replaceWithText ("module"));
            Vst3VendorReader vendors (data.getChildFile ("vst3_vendors.tsv"));
            if (*c.reason != 0)
                vendors.storeFailure (plugin, c.reason);
            else
                vendors.storeVendor (plugin, "Sarnik Tests", "?");
            // fillDeclaredKindsFromTables gets only the data folder, so the table has to be on
            // disk before it runs.
            vendors.save();
        }
        else
        {
            plugin = folder.getChildFile (juce::String (c.name) + ".clap");
            ASSERT_TRUE (folder.createDirectory() && plugin.replaceWithText ("module"));
            ClapDescriptorReader descriptors (data.getChildFile ("clap_descriptors.tsv"));
            // The stamp is taken after the module is written, so that it describes the file the
            // scan will find.
            descriptors.storeFailure (plugin, fileStamp (plugin), c.reason);
            descriptors.save();
        }
        // The scan finds the files, the tables then add the stored reasons to its entries, and
        // only after that may the count copy them into the row.
        auto installed = scanInstalledPlugins ({folder.getFullPathName().toStdString()});
        fillDeclaredKindsFromTables (installed, data);

        const auto counted = countLibraryPlugins (library.db, &installed);
        ASSERT_EQ (counted.error, "") << c.name;
        ASSERT_EQ (counted.model.rows.size(), 1u) << c.name;
        const auto& row = counted.model.rows[0];
        // A plugin whose file could not be read still counts as installed; the reason stands
        // beside that state and does not replace it.
        EXPECT_EQ (row.installState, 1) << c.name;
        EXPECT_EQ (row.installedFailure, c.reason) << c.name;
        EXPECT_EQ (pluginListCells (row, true).back(), c.reason) << c.name;
        EXPECT_EQ (pluginListCells (row, false).back(), c.reason) << c.name;
        // The row is not counted again after the switch, so the German words must come from
        // building the cells and not from the row, which keeps the English reason.
        applyUiLanguage ("de", "en");
        EXPECT_EQ (pluginListCells (row, false).back(), juce::String::fromUTF8 (c.german)) << c.name;
        EXPECT_EQ (pluginListCells (row, true).back(), c.reason) << c.name << ": the table keeps the English words";
        applyUiLanguage ("en", "en");
    }
}
