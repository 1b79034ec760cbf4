// The export timeline of real project files, read and stored as the library
// update does and loaded back: each arrangement clip's notes land at the bar
// where the file places the clip, on the clip's own track.

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/TrackExport.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Export/ExportTimelineTestSupport.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** The fixture read and stored; its project id, or -1 when it is not there. */
std::int64_t storeFixture (StoreLibrary& library, const char* folder, const char* name)
{
    const auto file = fixtureFile (folder, name);
    if (fixtureMissing (file))
        return -1;
    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    EXPECT_EQ (scan.error, "");
    ProjectWriter::Result result;
    EXPECT_EQ (library.store (scan.project, result), "");
    return result.projectId;
}

TEST (ExportTimelineFixture, NotesOfAStoredDawprojectLandAtTheirBarsOnTheirTracks)
{
    StoreLibrary library;
    const auto projectId = storeFixture (library, "dawproject", "test-complex.dawproject");
    if (projectId < 0)
        GTEST_SKIP() << "fixture missing";

    // The file gives no time signature, so the track export's 4/4 is used.
    struct Expected
    {
        const char* trackId;
        const char* trackName;
        const char* clip;
        double bar; // counted from 1
        std::vector<std::int32_t> keys;
    };
    const std::vector<Expected> expected {
        {"id12", "Track 1", "Clip 0", 1, {36, 36, 36, 36, 36, 36, 36, 36}},
        {"id20", "Track 2", "Clip 1", 3, {36, 48, 36, 48, 36, 48, 36, 48}},
        {"id27", "Track 3", "Clip 2", 5, {36, 48, 60, 36, 48, 60, 36, 48}},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.trackName);
        ExportTimeline timeline;
        std::size_t index = 0;
        juce::String error;
        ASSERT_TRUE (prepareTrackExport (library.db, projectId, e.trackId, timeline, index, error, {}, false)) << error;
        EXPECT_EQ (timeline.tempo, 120.0);
        EXPECT_EQ (timeline.numerator, 4);
        const auto& track = timeline.tracks[index];
        EXPECT_EQ (track.name, e.trackName);
        ASSERT_FALSE (track.midiSections.empty());
        const auto& section = track.midiSections[0];
        EXPECT_EQ (section.name, e.clip);
        EXPECT_DOUBLE_EQ (section.start, (e.bar - 1) * 4);
        EXPECT_DOUBLE_EQ (section.end, (e.bar - 1) * 4 + 4);

        std::vector<std::int32_t> keys;
        for (std::size_t i = 0; i < track.notes.size(); ++i)
        {
            const auto& note = track.notes[i];
            if (note.section != 0)
                continue;
            keys.push_back (note.key);
            // Eighth notes from the clip's first beat on.
            EXPECT_DOUBLE_EQ (note.start, (e.bar - 1) * 4 + 0.5 * (double) i);
            EXPECT_DOUBLE_EQ (note.length, 0.5);
            EXPECT_EQ (note.velocity, 102);
        }
        EXPECT_EQ (keys, e.keys);
    }

    // Built straight from the stored model the missing metre refuses the
    // project; given one, the alias clips that only point at other clips'
    // notes are named among the omissions.
    Project project;
    ASSERT_EQ (loadProjectFromDatabase (library.db, projectId, project), "");
    EXPECT_EQ (reasonsOf (buildExportTimeline (project, true, true, true, false)),
               (std::vector<std::string> {"Tempo or time signature is missing, invalid or changes"}));
    project.timeSigNum = "4";
    project.timeSigDen = "4";
    const auto timeline = buildExportTimeline (project, true, true, true, false);
    ASSERT_TRUE (timeline.ok);
    std::vector<std::string> omitted;
    for (const auto& omission : timeline.omissions)
        omitted.push_back (omission.item);
    EXPECT_EQ (omitted, (std::vector<std::string> {"Alias Clip 0", "Alias Clip 1", "Alias Clip 2"}));
    ASSERT_EQ (timeline.markers.size(), 2u);
    EXPECT_EQ (timeline.markers[1].name, "Chorus");
    EXPECT_EQ (timeline.markers[1].position, 24.0);
}

} // namespace
