// Where an instrument plugin is used: project counts per export instrument
// entry, and the projects and tracks that hold one instrument with their note
// counts and whether the device can be told apart on its track.

#include "Core/Database/Queries/Instruments/InstrumentProjectQueries.h"

#include "Core/Database/Queries/InterruptedStatement.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Stores projects whose devices differ in one respect at a time, then checks what the instrument
// queries count and list for a chosen plugin. The helpers build the devices, wrap them in a
// project, name the plugin to look for and mark a stored project as removed. Each test owns its
// StoreLibrary, so ids and counts never carry over between tests. Failures are provoked by an
// InterruptedStatement that picks its victim by a piece of SQL text, which ties those tests to the
// wording of the queries.
ProjectDevice instrument (const char* format, const char* id, const char* name, const char* vendor, const char* track,
                          std::optional<std::int32_t> slot = std::nullopt)
{
    ProjectDevice d;
    d.track = std::string (track);
    d.format = format;
    d.pluginId = id;
    d.name = name;
    d.vendor = vendor;
    d.role = std::string ("instrument");
    d.slot = slot;
    return d;
}

// The path also serves as the second argument of smallProject, which ends up as the source
// checksum, so projects at different paths differ in both.
Project projectAt (const std::string& path, std::vector<ProjectDevice> devices, const char* format = "dawproject")
{
    auto project = smallProject (path, path);
    project.sourceFormat = format;
    project.devices = std::move (devices);
    return project;
}

// Name and vendor may be left out where the plugin id alone is enough to find the device.
ExportInstrumentChoice choice (const char* format, const char* id, const char* name = "", const char* vendor = "")
{
    return {format, id, name, vendor};
}

// Removal is a row in user_project_data keyed by uid; the project and its devices stay in their
// tables, so a query has to look there to skip them.
void removeProject (StoreLibrary& library, const juce::String& uid)
{
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + uid + "', 5, 5)");
}
} // namespace

TEST (InstrumentProjectQueries, countsDistinctUsableProjectsPerEntry)
{
    StoreLibrary library;
    // The same plugin on two tracks checks that projects are counted, not devices.
    library.store (projectAt ("/m/a.dawproject", {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1"),
                                                  instrument ("vst3", "vst3:AA", "Synth", "Maker", "t2"),
                                                  instrument ("clap", "", "Free", "Maker", "t1")}));
    library.store (projectAt ("/m/b.rpp", {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1")}, "reaper"));
    library.store (projectAt ("/m/c.logicx", {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1"),
                                              instrument ("clap", "", "Free", "Maker", "t1")}, "logic"));
    library.store (projectAt ("/m/d.band", {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1")}, "garageband"));
    // The project has to be stored first, since the uid for the removal comes from the result of
    // store.
    removeProject (library, library.store (projectAt ("/m/e.dawproject", {instrument ("vst3", "vst3:AA", "S", "M", "t1"),
                                                                          instrument ("clap", "", "Free", "Maker", "t1")})).uid);
    auto unavailable = projectAt ("/m/g.dawproject", {instrument ("clap", "", "Free", "Maker", "t1")});
    unavailable.available = false;
    library.store (unavailable);
    auto onChannel = projectAt ("/m/h.dawproject", {instrument ("vst3", "vst3:CC", "Loose", "Maker", "t1")});
    // The instrument helper always sets a track, so it is cleared here before the device moves to
    // a channel.
    onChannel.devices[0].track.reset();
    onChannel.devices[0].channel = "master";
    library.store (onChannel);

    // "Free" by "Maker" is stored as clap in a, c, e and g, but c is a logic project, e is removed
    // and g is unavailable, which leaves a count of 1. The entry with id "clap:none" matches no
    // stored id and still gets that 1 through name and vendor. A count of 0 means the entry was
    // looked up and not found, while -1 marks a format that isn't counted, even when its id exists
    // under another format.
    const struct
    {
        ExportInstrumentChoice entry;
        std::int32_t count;
    } cases[] = {
        {choice ("vst3", "vst3:AA", "Other name", "Other"), 2}, // two tracks of a count once, b; never c, d, e
        {choice ("clap", "", "Free", "Maker"), 1},
        {choice ("clap", "", "Free", "maker"), 0},              // the vendor is compared exactly
        {choice ("vst3", "", "Free", "Maker"), 0},              // the format belongs to the key
        {choice ("clap", "clap:none", "Free", "Maker"), 1},     // name and vendor count beside the id
        {choice ("vst3", "vst3:CC", "Loose", "Maker"), 0},      // not on a track
        {choice ("au", "vst3:AA", "Synth", "Maker"), -1},
        {choice ("stock", "stock:reaper:reasynth", "ReaSynth", "Cockos"), -1},
    };
    // Entries keep the order of the cases, because the counts are matched to them by index.
    std::vector<ExportInstrumentChoice> entries;
    for (const auto& c : cases)
        entries.push_back (c.entry);
    std::vector<std::int32_t> counts;
    ASSERT_EQ (countInstrumentProjects (library.db, entries, counts), "");
    ASSERT_EQ (counts.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (counts[i], cases[i].count) << entries[i].format << " " << entries[i].pluginId << " " << entries[i].vendor;
}

TEST (InstrumentProjectQueries, aFailedCountLeavesEveryEntryUncounted)
{
    StoreLibrary library;
    library.store (projectAt ("/m/a.dawproject", {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1")}));
    // The starting 7 makes it visible that a failed call overwrites old counts instead of leaving
    // them.
    std::vector<std::int32_t> counts {7};
    {
        // The text must occur in the SQL of the count. If the query is reworded, nothing gets
        // interrupted, the call succeeds and the expectation below fails. The inner block takes
        // the handler off the connection again as soon as the call is done.
        InterruptedStatement interrupt (library.db.connection, "DISTINCT d.plugin_id");
        EXPECT_NE (countInstrumentProjects (library.db, {choice ("vst3", "vst3:AA")}, counts), "");
    }
    // One entry was asked for, so exactly one -1 comes back.
    EXPECT_EQ (counts, std::vector<std::int32_t> {-1});
}

TEST (InstrumentProjectQueries, tracksAreListedWithWhetherTheirDeviceCanBeToldApart)
{
    StoreLibrary library;
    // Each track is one case of telling devices apart: t1 has the plugin in slots 0 and 1, t2 has
    // it twice in slot 2, and t3 has it twice with no slot. The other plugin on t4 must stay out
    // of the list.
    auto project = projectAt ("/m/song.dawproject",
                              {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1", 0),
                               instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1", 1),
                               instrument ("vst3", "vst3:AA", "Synth", "Maker", "t2", 2),
                               instrument ("vst3", "vst3:AA", "Synth", "Maker", "t2", 2),
                               instrument ("vst3", "vst3:AA", "Synth", "Maker", "t3"),
                               instrument ("vst3", "vst3:AA", "Synth", "Maker", "t3"),
                               instrument ("vst3", "vst3:BB", "Bass", "Maker", "t4")});
    // smallProject already brings t1 and t2, so t3 lands at index 2, which is the track that loses
    // its name below.
    project.tracks.push_back (track ("t3"));
    project.tracks.push_back (track ("t4"));
    project.tracks[2].name.reset();
    library.store (project);
    library.store (projectAt ("/m/other.dawproject", {instrument ("vst3", "vst3:BB", "Bass", "Maker", "t1")}));

    std::vector<PreviewProject> projects;
    ASSERT_EQ (projectsUsingInstrument (projects, library.db, choice ("vst3", "vst3:AA", "Synth", "Maker")), "");
    ASSERT_EQ (projects.size(), 1u);
    EXPECT_EQ (projects[0].displayName, "Song");
    // The count covers all devices of the project, "Bass" included, whereas the items hold just
    // the six uses of the chosen plugin.
    EXPECT_EQ (projects[0].deviceCount, 7);
    EXPECT_EQ (projects[0].sourceChecksum, "/m/song.dawproject");

    // Rows are expected in track order. The unnamed third track shows as "Track 3", its place
    // counted from one.
    const struct
    {
        const char* name;
        std::optional<std::int32_t> slot;
        bool matchable;
    } rows[] = {
        {"Track t1", 0, true}, {"Track t1", 1, true},   // two slots of one track
        {"Track t2", 2, false}, {"Track t2", 2, false}, // twice in one slot
        {"Track 3", {}, false}, {"Track 3", {}, false}, // twice without slots; no name
    };
    // An ASSERT, because the loop below indexes items by the length of rows.
    ASSERT_EQ (projects[0].items.size(), std::size (rows));
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& item = projects[0].items[i];
        EXPECT_EQ (item.trackName, rows[i].name) << i;
        EXPECT_EQ (item.slot, rows[i].slot) << i;
        EXPECT_EQ (item.matchable, rows[i].matchable) << i;
        EXPECT_EQ (item.reason, rows[i].matchable ? "" : "Cannot be matched to the file") << i;
        EXPECT_EQ (item.instrument.pluginId, "vst3:AA");
    }
    EXPECT_EQ (projects[0].items[0].noteCount, 2);
    // The key is the track's id from the project, not the name shown to the user.
    EXPECT_EQ (projects[0].items[0].trackKey, "t1");

    // Limited to one project, and a format that is not listed runs nothing.
    const auto otherId = std::stoll (library.column ("SELECT id FROM projects WHERE path = '/m/other.dawproject'"));
    // "vst3:BB" is also used on t4 of the first project, so without the project id two projects
    // would match.
    ASSERT_EQ (projectsUsingInstrument (projects, library.db, choice ("vst3", "vst3:BB"), otherId), "");
    ASSERT_EQ (projects.size(), 1u);
    EXPECT_EQ (projects[0].projectId, otherId);
    EXPECT_EQ (projects[0].items.size(), 1u);
    // projects still holds the result of the previous call. An unlisted format is no error, but it
    // has to empty the list.
    ASSERT_EQ (projectsUsingInstrument (projects, library.db, choice ("au", "vst3:AA")), "");
    EXPECT_TRUE (projects.empty());
}

TEST (InstrumentProjectQueries, notesOfInnerClipsCountForTheirTopClip)
{
    StoreLibrary library;
    // The plugin id is empty, so both devices are found by name and vendor.
    auto project = projectAt ("/m/song.dawproject", {instrument ("vst3", "", "Synth", "Maker", "t1"),
                                                     instrument ("vst3", "", "Synth", "Maker", "t2")});
    // t1: its clip holds no notes itself, only in a clip two levels down.
    project.clips[0].contents.clear();
    // The nested clips are built from the inside out: each level is copied into its parent, so it
    // has to be complete before it is assigned.
    Clip grandchild;
    grandchild.placement = ClipPlacement::inner;
    ClipContent notes;
    notes.kind = ContentKind::notes;
    notes.notes = {note ("0", "60"), note ("1", "62"), note ("2", "64")};
    grandchild.contents = {notes};
    Clip child;
    child.placement = ClipPlacement::inner;
    child.innerClips = {grandchild};
    project.clips[0].innerClips = {child};
    // t2: its notes sit only in a clip of a scene.
    project.scenes.push_back ({"s1", "Scene", std::nullopt, std::nullopt});
    // The clip on t2 moves from the arrangement into scene "s1", which is the id of the scene
    // added above.
    project.clips[1].placement = ClipPlacement::scene;
    project.clips[1].scene = "s1";
    project.clips[1].slot = "slot-1";
    library.store (project);

    std::vector<PreviewProject> projects;
    ASSERT_EQ (projectsUsingInstrument (projects, library.db, choice ("vst3", "", "Synth", "Maker")), "");
    ASSERT_EQ (projects.size(), 1u);
    ASSERT_EQ (projects[0].items.size(), 2u);
    // The three notes two levels down are added up for the clip at the top. That clip lies in the
    // arrangement, so the flag stays false even though the notes themselves belong to an inner
    // clip.
    EXPECT_EQ (projects[0].items[0].noteCount, 3);
    EXPECT_FALSE (projects[0].items[0].notesOnlyOutsideArrangement);
    EXPECT_EQ (projects[0].items[1].noteCount, 1);
    // The single note on t2 is still counted, but the flag tells that none of the track's notes
    // lie in the arrangement.
    EXPECT_TRUE (projects[0].items[1].notesOnlyOutsideArrangement);
}

TEST (InstrumentProjectQueries, projectNamesAndTheTempoFlagComeFromTheLibrary)
{
    StoreLibrary library;
    auto named = projectAt ("/m/named.dawproject", {instrument ("clap", "clap:x", "X", "", "t1")});
    const auto namedUid = library.store (named).uid;
    // This row sets a display name and no removed_at, so the project stays listed and "Mine" takes
    // the place of its title.
    library.exec ("INSERT INTO user_project_data (project_uid, display_name, updated_at) VALUES ('" + namedUid + "', 'Mine', 5)");
    // With the title cleared, the name falls back to the file name. Only the last extension is
    // cut, so ".v2" stays, and the folder "deep" doesn't appear.
    auto untitled = projectAt ("/m/deep/Untitled Song.v2.dawproject", {instrument ("clap", "clap:x", "X", "", "t1")});
    untitled.title.reset();
    untitled.tempoAutomated = true;
    library.store (untitled);
    // This project uses the same plugin but must not be listed, since two results are expected.
    // Its source format "logic" decides that, not the .als ending of its path.
    library.store (projectAt ("/m/x.als", {instrument ("clap", "clap:x", "X", "", "t1")}, "logic"));

    std::vector<PreviewProject> projects;
    ASSERT_EQ (projectsUsingInstrument (projects, library.db, choice ("clap", "clap:x")), "");
    ASSERT_EQ (projects.size(), 2u);
    EXPECT_EQ (projects[0].displayName, "Mine");
    EXPECT_FALSE (projects[0].tempoUnknown);
    EXPECT_EQ (projects[1].displayName, "Untitled Song.v2");
    EXPECT_TRUE (projects[1].tempoUnknown) << "tempo automation without a tempo calculation";
}

TEST (InstrumentProjectQueries, aCurrentTempoCourseIsKnownInRowsAndInOnePackedRow)
{
    StoreLibrary library;
    // The same test data in two sizes: 3 changes stay as single rows, while 2000 are stored as one
    // pack.
    for (const int changes : {3, 2000})
    {
        auto project = projectAt ("/m/" + std::to_string (changes) + ".als", {instrument ("clap", "clap:x", "X", "", "t1")},
                                  "ableton");
        // Automation alone would make the tempo unknown; the complete map together with its
        // changes is what makes it known here.
        project.tempoAutomated = true;
        project.tempoMapComplete = true;
        for (int i = 0; i < changes; ++i)
        {
            TempoChangeRow row;
            row.time = std::to_string (i);
            row.kind = "tempo";
            // Tempos run from 100 to 139 and then start over, so change 41 has tempo 101.
            row.tempo = std::to_string (100 + i % 40);
            row.form = "ramp";
            row.origin = "ableton";
            project.tempoChanges.push_back (row);
        }
        library.store (project);
    }
    // Exactly one pack proves that both ways of storing are covered by the two projects below.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM project_tempo_packs"), 1);

    std::vector<PreviewProject> projects;
    ASSERT_EQ (projectsUsingInstrument (projects, library.db, choice ("clap", "clap:x")), "");
    ASSERT_EQ (projects.size(), 2u);
    EXPECT_FALSE (projects[0].tempoUnknown);
    EXPECT_FALSE (projects[1].tempoUnknown) << "the packed course";
}

TEST (InstrumentProjectQueries, aFailedStepKeepsTheRowsReadBefore)
{
    StoreLibrary library;
    library.store (projectAt ("/m/a.dawproject", {instrument ("vst3", "vst3:AA", "Synth", "Maker", "t1")}));
    // Three empty projects are put in beforehand, so an empty list afterwards shows that the
    // failed call dropped them.
    std::vector<PreviewProject> projects (3);
    // Declared after library, so it is destroyed first and takes its handler off while the
    // connection still exists. It also has to come after the store, so that only the query runs
    // under it.
    InterruptedStatement interrupt (library.db.connection, "WITH matching");
    EXPECT_NE (projectsUsingInstrument (projects, library.db, choice ("vst3", "vst3:AA")), "");
    EXPECT_TRUE (projects.empty());
}
