/*
 * Checks what the library queries read from a hand-filled database, and how loadDnaLibrary joins
 * those results into songs and a summary. A test fills a DnaLibraryRows, passes its db to a query
 * together with an output argument, and compares the output. The queries return a text that is
 * empty on success, so the outputs are looked at after a comparison with "". Some queries also
 * take a cancel test, left empty except where cancelling is the point.
 */
#include "App/MusicDna/DnaSongs.h"
#include "Core/Database/SarnikDatabase.h"
#include "Support/DnaLibraryRows.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::DnaLibraryRows;
using sarnik::test::StoredProject;

namespace
{
// Points into the vector, so the result holds until projects changes. It is null for an id that
// was not read, which is how a missing row is checked.
const DnaProject* projectWithId (const std::vector<DnaProject>& projects, std::int64_t id)
{
    for (const auto& p : projects)
        if (p.id == id)
            return &p;
    return nullptr;
}

StoredProject project (std::int64_t id, const juce::String& path, const juce::String& format = "ableton")
{
    StoredProject p (id, path);
    p.format = format;
    return p;
}
} // namespace

TEST (DnaLibraryQueries, projectRowsSumTheirClipsAndReadTheirSignatures)
{
    // The same rows and expectations run with both id layouts, so the sums must not depend on how
    // the clip ids are spread.
    for (const bool farApart : {false, true})
    {
        SCOPED_TRACE (farApart ? "clip ids far apart" : "clip ids in a row");
        DnaLibraryRows rows;
        struct Case
        {
            std::int64_t id;
            std::optional<juce::String> numerator, denominator;
            std::string signature;
        };
        // Both texts must be whole numbers above zero. Leading zeros are dropped, "04" to 4 and
        // "007" to 7, while "0", "-3", "3.0", an empty text or a missing half leave the whole
        // signature empty.
        const std::vector<Case> signatures {
            {1, "3", "04", "3/4"}, {2, "0", "4", ""}, {3, "4", std::nullopt, ""}, {4, "-3", "4", ""},
            {5, "3.0", "4", ""},   {6, "007", "8", "7/8"}, {7, "", "4", ""},
        };
        for (const auto& c : signatures)
        {
            auto p = project (c.id, "/music/p" + juce::String (c.id) + ".als");
            p.timeSigNum = c.numerator;
            p.timeSigDen = c.denominator;
            // Project 1 has a number as tempo text; the others have a word, which must be read as
            // no tempo instead of 0.
            p.tempo = c.id == 1 ? std::optional<juce::String> ("128.5") : std::optional<juce::String> ("fast");
            rows.add (p);
        }
        // 1: no clips. 2: a clip with an unknown note count beside one with 10 notes over 960 ticks.
        // 3: a clip without notes and unknown ticks beside one with 4 notes over 1920 ticks.
        // Clip ids in a row, and ids far apart, as a library that lost most of its clips has them.
        const auto addClip = [&] (std::int64_t projectId, std::optional<std::int64_t> notes, std::optional<std::int64_t> ticks)
        {
            // Moves the last id on before each clip, so neighbouring clips lie more than a million
            // million ids apart.
            if (farApart)
                rows.lastClip += 1000000000000;
            rows.addClip (projectId, notes, ticks);
        };
        addClip (2, std::nullopt, 500);
        addClip (2, 10, 960);
        addClip (3, 0, std::nullopt);
        addClip (3, 4, 1920);
        rows.addTrack (3, "audio");
        rows.addTrack (3, "Automation");
        // 4: a note clip whose ticks are unknown.
        addClip (4, 5, std::nullopt);
        rows.add (project (8, "/music/removed.als"));
        rows.setUser (8, std::nullopt, false, 1000);
        rows.add (project (9, "/music/excluded.als"));
        rows.setUser (9, 2019, true);
        rows.setDateInFile (9, 1600000000);

        std::vector<DnaProject> projects;
        ASSERT_EQ (queryDnaProjects (rows.db, projects, {}), "");
        // Ids 1 to 9 were added and 8 is left out, which leaves 8. The excluded project 9 is still
        // returned, with its flag set.
        ASSERT_EQ (projects.size(), 8u);
        EXPECT_EQ (projectWithId (projects, 8), nullptr);

        for (const auto& c : signatures)
            EXPECT_EQ (projectWithId (projects, c.id)->timeSignature, c.signature) << c.id;

        const auto* first = projectWithId (projects, 1);
        // Without clips the totals are a known 0, unlike the empty values below, which mean
        // unknown.
        EXPECT_EQ (first->noteCount, std::optional<std::int64_t> (0));
        EXPECT_EQ (first->usedTicks, std::optional<std::int64_t> (0));
        EXPECT_EQ (first->tempo, std::optional<double> (128.5));
        EXPECT_EQ (first->trackCount, 0);
        EXPECT_EQ (first->uid, "uid-1");

        const auto* second = projectWithId (projects, 2);
        // One clip with an unknown note count makes the whole sum unknown; the 10 notes of the
        // other clip must not pass for a total.
        EXPECT_FALSE (second->noteCount.has_value());
        EXPECT_EQ (second->usedTicks, std::optional<std::int64_t> (960)); // the unknown clip is no note clip
        EXPECT_FALSE (second->tempo.has_value());

        const auto* third = projectWithId (projects, 3);
        EXPECT_EQ (third->noteCount, std::optional<std::int64_t> (4));
        // The clip with 0 notes is left out of the tick sum, so its unknown ticks do no harm.
        EXPECT_EQ (third->usedTicks, std::optional<std::int64_t> (1920));
        // The "Automation" track is not counted, or this would be 4.
        EXPECT_EQ (third->trackCount, 3); // two note tracks of the clips and the audio track

        // Here the clip does have notes, so its unknown ticks leave the total unknown.
        EXPECT_FALSE (projectWithId (projects, 4)->usedTicks.has_value());

        const auto* excluded = projectWithId (projects, 9);
        EXPECT_TRUE (excluded->dnaExcluded);
        EXPECT_EQ (excluded->userYear, std::optional<std::int32_t> (2019));
        EXPECT_EQ (excluded->dateInFile, std::optional<std::int64_t> (1600000000));
    }
}

TEST (DnaLibraryQueries, samplePathsAreAbsoluteOnlyWithARootDriveOrShare)
{
    // A drive letter needs a slash after it: "C:kick.wav" is relative to the drive's current
    // folder. A digit is no drive letter.
    const std::vector<std::pair<std::string, bool>> paths {
        {"/Users/me/kick.wav", true},  {"C:\\Samples\\Kick 01.wav", true}, {"d:/loops/a.wav", true},
        {"\\\\server\\share\\b.wav", true}, {"Samples/kick.wav", false},   {"C:", false},
        {"C:kick.wav", false},          {"1:\\x.wav", false},               {"", false},
    };
    for (const auto& [path, absolute] : paths)
        EXPECT_EQ (isAbsoluteSamplePath (path), absolute) << path;

    DnaLibraryRows rows;
    rows.add (project (1, "/music/a.als"));
    rows.add (project (2, "/music/b.als"));
    rows.addSample (1, "/s/b.wav");
    rows.addSample (1, "/s/a.wav");
    rows.addSample (1, "rel/c.wav");
    // The repeated reference counts again, which gives the relativeCount of 2 below.
    rows.addSample (1, "rel/c.wav");
    // With false as last argument the sample appears neither among the paths nor in the count.
    rows.addSample (1, "/s/embedded.wav", false);
    std::unordered_map<std::int64_t, DnaSampleRefs> refs;
    ASSERT_EQ (querySampleRefs (rows.db, {1, 2}, refs, {}), "");
    // Project 2 has no samples and still gets an entry. The size has to be compared before the
    // subscripts, because operator[] would add a missing entry itself.
    ASSERT_EQ (refs.size(), 2u);
    EXPECT_EQ (refs[1].absolutePaths, (std::vector<std::string> {"/s/a.wav", "/s/b.wav"}));
    EXPECT_EQ (refs[1].relativeCount, 2);
    EXPECT_TRUE (refs[2].absolutePaths.empty());
    EXPECT_EQ (refs[2].relativeCount, 0);
}

TEST (DnaLibraryQueries, importFoldersGiveTheFirstImportDate)
{
    DnaLibraryRows rows;
    // Both outputs start with leftovers, so the empty table must clear them and not just leave
    // them alone.
    std::optional<std::int64_t> date = 5;
    std::vector<std::string> folders {"stale"};
    ASSERT_EQ (firstImportDate (rows.db, date), "");
    ASSERT_EQ (queryImportFolders (rows.db, folders), "");
    EXPECT_FALSE (date.has_value());
    EXPECT_TRUE (folders.empty());

    // The later folder goes in first, so results in order of insertion would give 300 and "/b"
    // first.
    rows.addImportFolder ("/b", 300);
    rows.addImportFolder ("/a", 200);
    ASSERT_EQ (firstImportDate (rows.db, date), "");
    ASSERT_EQ (queryImportFolders (rows.db, folders), "");
    EXPECT_EQ (date, std::optional<std::int64_t> (200));
    EXPECT_EQ (folders, (std::vector<std::string> {"/a", "/b"}));
}

TEST (DnaLibraryQueries, aFailingReadEndsTheTransactionWithItsText)
{
    DnaLibraryRows rows;
    EXPECT_EQ (runReadTransaction (rows.db, [] { return juce::String ("broken"); }), "broken");
    // The transaction is closed again: a new one can begin.
    EXPECT_EQ (runReadTransaction (rows.db, [] { return juce::String(); }), "");
    // Without its table the statement fails, and the query must return a text instead of an empty
    // list that looks like success.
    rows.sql ("DROP TABLE project_devices");
    std::vector<DnaDeviceRow> devices;
    EXPECT_NE (queryDnaDevices (rows.db, devices, {}), "");

    // A true cancel test stops the device rows at once, with no error.
    DnaLibraryRows other;
    other.add (project (1, "/music/a.als"));
    other.addDevice (1, "instrument", "Serum");
    // A cancelled read returns the same empty text as a complete one, so a caller has to ask its
    // own cancel test to tell them apart.
    EXPECT_EQ (queryDnaDevices (other.db, devices, [] { return true; }), "");
    EXPECT_TRUE (devices.empty());
}

TEST (DnaLibraryBuild, excludedProjectsLeaveAndEveryRepresentativeHasSampleRefs)
{
    DnaLibraryRows rows;
    rows.add (project (1, "/music/Song A/a.als"));
    rows.add (project (2, "/music/Song A/a 2.als"));
    rows.add (project (3, "/music/b.rpp", "reaper"));
    rows.add (project (4, "/music/c.rpp", "reaper"));
    rows.setUser (4, std::nullopt, true);
    rows.addDevice (3, "instrument", "Serum");
    // This noteFX row is not loaded, so one device remains below.
    rows.addDevice (3, "noteFX", "Arp");
    rows.addImportFolder ("/music", 1000);

    DnaLibrary library;
    ASSERT_EQ (loadDnaLibrary (rows.db, library, {}), "");
    EXPECT_EQ (library.projects.size(), 3u);
    EXPECT_EQ (library.excludedCount, 1);
    ASSERT_EQ (library.songs.size(), 2u); // the Ableton folder is one song
    EXPECT_EQ (library.songs[0].name, "Song A");
    EXPECT_EQ (library.songs[0].versions.size(), 2u);
    // One entry for each song's representative, not for each of the 3 projects, and present
    // although no samples were added.
    EXPECT_EQ (library.sampleRefs.size(), 2u);
    ASSERT_EQ (library.devices.size(), 1u);
    EXPECT_EQ (library.devices[0].sourceFormat, "reaper");
    EXPECT_EQ (library.firstImportDate, std::optional<std::int64_t> (1000));
    EXPECT_EQ (library.summary.projectFolders, (std::vector<std::string> {"/music"}));
    // Folders and DAWs are counted in songs: three projects remain, but two of them are versions
    // of one song.
    EXPECT_EQ (library.summary.folderSongs, (std::vector<DnaNamedCount> {{"/music", 2}}));
    EXPECT_EQ (library.summary.dawSongs, (std::vector<DnaNamedCount> {{"ableton", 1}, {"reaper", 1}}));

    DnaLibrary empty;
    DnaLibraryRows none;
    ASSERT_EQ (loadDnaLibrary (none.db, empty, {}), "");
    EXPECT_TRUE (empty.songs.empty());
    EXPECT_TRUE (empty.summary.periods.empty());
    EXPECT_TRUE (empty.summary.dawSongs.empty());
}
