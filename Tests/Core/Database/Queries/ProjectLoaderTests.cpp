// Reading a stored project back for export: the end of the arrangement, the
// scenes laid out behind it bar by bar with their markers, the flags and paths
// as the library keeps them, and the errors of a read that cannot finish.

#include "Core/Database/Queries/ProjectLoader.h"

#include "Core/Database/Queries/InterruptedStatement.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Values go in unparsed, so a case can pass a missing time, a duration like "x" or an unknown
// unit. The track is fixed to "t1", the one track projectWith creates, and the contents stay empty
// because projectWith adds them.
Clip timedClip (OptionalText time, OptionalText duration, OptionalText unit, ClipPlacement placement = ClipPlacement::arrangement)
{
    Clip clip;
    clip.placement = placement;
    clip.track = "t1";
    clip.time = std::move (time);
    clip.duration = std::move (duration);
    clip.timeUnit = std::move (unit);
    return clip;
}

/** A project of one track with these clips; scene clips go into scene sN by their slot. */
Project projectWith (std::vector<Clip> clips, OptionalText tempo = std::string ("120"), OptionalText num = std::string ("4"),
                     OptionalText den = std::string ("4"))
{
    auto project = smallProject ("/music/song.dawproject");
    project.tracks = {track ("t1")};
    project.tempo = std::move (tempo);
    project.timeSigNum = std::move (num);
    project.timeSigDen = std::move (den);
    // The clips that smallProject brings would shift the arrangement end and the indexes the tests
    // use.
    project.clips.clear();
    for (auto& clip : clips)
    {
        // Each clip gets one note, with an id taken from the number of clips already added: "n0",
        // "n1" and so on, so ids stay unique within the project.
        ClipContent notes;
        notes.id = "n" + std::to_string (project.clips.size());
        notes.notes.push_back (note ("0", "60"));
        clip.contents.push_back (notes);
        if (clip.placement == ClipPlacement::scene)
        {
            const auto scene = clip.scene.value_or ("s0");
            bool known = false;
            // A scene is added when its first clip names it, so scenes stand in order of first
            // appearance and several clips can share one.
            for (const auto& s : project.scenes)
                known = known || s.id == scene;
            if (! known)
                project.scenes.push_back ({scene, "Scene " + scene, std::nullopt, std::nullopt});
            // The slot is numbered by the clip's index, so two clips of one scene never share a
            // slot.
            clip.slot = "slot-" + std::to_string (project.clips.size());
        }
        project.clips.push_back (std::move (clip));
    }
    // One analysis per clip, matched by index; done after the loop, when the number of clips is
    // final.
    project.clipAnalyses.resize (project.clips.size());
    return project;
}

// Only the placement and the scene differ from timedClip. The unit defaults to beats, the unit the
// layout tests calculate in.
Clip sceneClip (const std::string& scene, OptionalText time, OptionalText duration, OptionalText unit = std::string ("beats"))
{
    auto clip = timedClip (std::move (time), std::move (duration), std::move (unit), ClipPlacement::scene);
    clip.scene = scene;
    return clip;
}

// Times in clip order, with "-" for a clip without a time, so one comparison checks both order and
// placement.
std::vector<std::string> timesOf (const Project& project)
{
    std::vector<std::string> times;
    for (const auto& clip : project.clips)
        times.push_back (clip.time.value_or ("-"));
    return times;
}

// Each marker becomes "time:name", for example "9:Scene a", in the order the project holds them.
std::vector<std::string> markersOf (const Project& project)
{
    std::vector<std::string> markers;
    for (const auto& marker : project.markers)
        markers.push_back (marker.time + ":" + marker.name.value_or ("-"));
    return markers;
}
} // namespace

// The end is the largest start plus duration over the usable clips. A clip that cannot be used is
// skipped, but one without a duration makes the whole end unknown.
TEST (ProjectLoader, theArrangementEndsWithItsLastClipInBeats)
{
    struct Case
    {
        const char* what;
        std::vector<Clip> clips;
        OptionalText tempo;
        bool automated;
        std::optional<double> end;
    };
    // In the beats case 4 + 4 = 8 beats 0 + 2 = 2, whatever the order. At tempo 120 a beat lasts
    // half a second, so a clip from second 2 to second 4 ends at beat 8. With no fixed tempo
    // seconds cannot be converted, and the end stays 0. An end of 0 means nothing usable was
    // found, while nullopt means the end is not known.
    const Case cases[] = {
        {"no clips", {}, std::string ("120"), false, 0.0},
        {"beats", {timedClip ("4", "4", "beats"), timedClip ("0", "2", "beats")}, std::string ("120"), false, 8.0},
        {"seconds at 120", {timedClip ("2", "2", "seconds")}, std::string ("120"), false, 8.0},
        {"seconds with an automated tempo count for nothing", {timedClip ("2", "2", "seconds")}, std::string ("120"), true, 0.0},
        {"seconds without a tempo", {timedClip ("2", "2", "seconds")}, std::nullopt, false, 0.0},
        {"a clip without duration", {timedClip ("0", "2", "beats"), timedClip ("1", std::nullopt, "beats")}, std::string ("120"), false, std::nullopt},
        {"a negative start or a bad unit is passed over", {timedClip ("-1", "9", "beats"), timedClip ("0", "9", "bars")}, std::string ("120"), false, 0.0},
        {"a duration that is not a number is passed over", {timedClip ("0", "x", "beats")}, std::string ("120"), false, 0.0},
    };
    for (const auto& c : cases)
    {
        auto project = projectWith (c.clips, c.tempo);
        // Set on the finished project because projectWith has no parameter for it.
        project.tempoAutomated = c.automated;
        EXPECT_EQ (arrangementEndBeats (project), c.end) << c.what;
    }
}

// Stores one arrangement clip and four scenes, two of them unusable for the layout, and checks the
// times and markers that loading calculates.
TEST (ProjectLoader, scenesAreLaidOutBarByBarBehindTheArrangementEachWithAMarker)
{
    StoreLibrary library;
    // 3/4, an arrangement that ends at beat 7: the first scene starts at beat 9;
    // its longest clip ends at beat 5, which rounds up to 6 and moves the next scene to 15.
    auto project = projectWith ({timedClip ("3", "4", "beats"), sceneClip ("a", "0", "5"), sceneClip ("a", "1", "2"),
                                 sceneClip ("b", "0", "1"), sceneClip ("c", "0", "x"), sceneClip ("d", "0", "1", "seconds")},
                                std::string ("120"), std::string ("3"), std::string ("4"));
    const auto stored = library.store (project);

    Project loaded;
    ASSERT_EQ (loadProjectFromDatabase (library.db, stored.projectId, loaded), "");
    // A bar has 3 beats. Scene a starts at 9, so its clips land at 9 + 0 and 9 + 1. Scene b starts
    // at 15 and its one beat fills a bar, which moves the start to 18. Scene c's clip is placed
    // there, although its duration is unreadable. Scene d's clip, timed in seconds, ends up
    // without a time.
    EXPECT_EQ (timesOf (loaded), (std::vector<std::string> {"3", "9", "10", "15", "18", "-"}));
    for (const auto& clip : loaded.clips)
        EXPECT_EQ (clip.placement, ClipPlacement::arrangement);
    // Scene c has no length and scene d no time in beats: neither adds a marker or moves on.
    EXPECT_EQ (markersOf (loaded), (std::vector<std::string> {"9:Scene a", "15:Scene b"}));
    EXPECT_TRUE (loaded.scenesAfterArrangement);
    EXPECT_FALSE (loaded.scenesWithoutArrangement || loaded.scenesLeftOut);
    // The scene clips now are arrangement clips, so no scene remains in the loaded project.
    EXPECT_TRUE (loaded.scenes.empty());
}

// Two cases where no layout happens: without an arrangement the scene clips keep their own times,
// and with an arrangement of unknown end they are left out.
TEST (ProjectLoader, sceneClipsWaitForAnArrangementWithAKnownEnd)
{
    StoreLibrary library;
    const auto withoutArrangement = library.store (projectWith ({sceneClip ("a", "0", "4")}));
    Project loaded;
    ASSERT_EQ (loadProjectFromDatabase (library.db, withoutArrangement.projectId, loaded), "");
    EXPECT_EQ (timesOf (loaded), (std::vector<std::string> {"0"}));
    EXPECT_TRUE (loaded.scenesWithoutArrangement);

    // The arrangement clip has no duration, so there is no beat behind which the scene could
    // start.
    auto open = projectWith ({timedClip ("0", std::nullopt, "beats"), sceneClip ("a", "0", "4")});
    // projectWith gives every project the same path; a second one keeps this project apart from
    // the first in the library.
    open.path = "/music/open.dawproject";
    const auto unknownEnd = library.store (open);
    ASSERT_EQ (loadProjectFromDatabase (library.db, unknownEnd.projectId, loaded), "");
    // Only the arrangement clip is left. The flag below tells the caller that scenes were dropped.
    EXPECT_EQ (loaded.clips.size(), 1u);
    EXPECT_TRUE (loaded.scenesLeftOut);
    EXPECT_FALSE (loaded.scenesAfterArrangement);
}

// Checks the forms that come back from the library, which differ from the stored ones for flags,
// relative paths and packed samples.
TEST (ProjectLoader, flagsAndPathsComeBackAsTheLibraryKeepsThem)
{
    StoreLibrary library;
    auto project = projectWith ({timedClip ("0", "4", "beats")});
    project.tracks[0].muted = "true";
    ProjectChannel channel;
    channel.id = "master";
    channel.muted = "1";
    project.channels.push_back (channel);

    ClipContent relative;
    relative.kind = ContentKind::audio;
    relative.filePath = "Samples/kick.wav";
    relative.external = std::string ("true");
    ClipContent embedded;
    embedded.kind = ContentKind::audio;
    embedded.filePath = "audio/loop.wav";
    embedded.external = std::string ("false");
    // Replaces the note content from projectWith, so index 0 is the external file and index 1 the
    // embedded one.
    project.clips[0].contents = {relative, embedded};

    InstrumentSample instrument;
    instrument.path = "Samples/pad.wav";
    instrument.external = std::string ("true");
    instrument.track = "t1";
    instrument.device = "ableton_simpler";
    // The copy shares track and device with the first sample, so only path and external flag can
    // explain a different result.
    InstrumentSample packed = instrument;
    packed.path = "audio/pad.wav";
    packed.external = std::string ("false");
    project.instrumentSamples = {instrument, packed};
    const auto stored = library.store (project);

    Project loaded;
    ASSERT_EQ (loadProjectFromDatabase (library.db, stored.projectId, loaded), "");
    // Flags are normalized by kind: a track's "true" comes back as "1", a channel's "1" as "true".
    // Code that compares these texts must expect both spellings.
    EXPECT_EQ (loaded.tracks[0].muted, "1");
    EXPECT_EQ (loaded.channels[0].muted, "true");
    ASSERT_EQ (loaded.clips[0].contents.size(), 2u);
    // A relative external path is resolved against the project's folder, /music. The embedded path
    // below stays as it is, since it names an entry inside the project file.
    EXPECT_EQ (loaded.clips[0].contents[0].filePath, "/music/Samples/kick.wav");
    EXPECT_EQ (loaded.clips[0].contents[1].filePath, "audio/loop.wav");
    EXPECT_EQ (loaded.clips[0].contents[1].external, "false");
    ASSERT_EQ (loaded.instrumentSamples.size(), 2u);
    EXPECT_EQ (loaded.instrumentSamples[0].path, "/music/Samples/pad.wav");
    EXPECT_EQ (loaded.instrumentSamples[0].container, std::nullopt);
    // A packed instrument sample comes back with external "true" and the project file as its
    // container, unlike embedded clip audio, which keeps "false". The container tells it from a
    // loose file, which has none.
    EXPECT_EQ (loaded.instrumentSamples[1].external, "true");
    EXPECT_EQ (loaded.instrumentSamples[1].container, "/music/song.dawproject");
}

// Damage to one packet must not fail the load: the clip stays, and its analysis carries the
// reason.
TEST (ProjectLoader, aDamagedUsedNotesPacketLeavesTheClipWithItsReason)
{
    StoreLibrary library;
    auto project = projectWith ({timedClip ("0", "4", "beats")});
    SoundingNote heard;
    heard.duration = 960;
    heard.key = 60;
    project.clipAnalyses[0].usedNotes = ListOutcome<SoundingNote>::of ({heard}, ValueOrigin::computed);
    const auto stored = library.store (project);
    // The trigger has to go before the UPDATE, so that it cannot act on the direct change to the
    // table.
    library.exec ("DROP TRIGGER IF EXISTS clip_analysis_bu");
    // A single zero byte takes the place of the packet that the store wrote.
    library.exec ("UPDATE clip_analysis SET used_notes = X'00'");

    Project loaded;
    ASSERT_EQ (loadProjectFromDatabase (library.db, stored.projectId, loaded), "");
    ASSERT_EQ (loaded.clipAnalyses.size(), 1u);
    EXPECT_FALSE (loaded.clipAnalyses[0].usedNotes.ok);
    // rfind with start position 0 tests for a prefix only, so the detail after the colon may vary.
    EXPECT_EQ (loaded.clipAnalyses[0].usedNotes.reason.rfind ("sounding notes damaged: ", 0), 0u);
    // The expressions were never calculated for this clip, so they report that, not the damage to
    // the notes.
    EXPECT_EQ (loaded.clipAnalyses[0].usedExpressions.reason, "nicht gerechnet");
}

// A missing row and a failed read must give different errors, or a busy database would look like a
// deleted project.
TEST (ProjectLoader, aProjectRowThatCannotBeReadIsNotReportedAsMissing)
{
    StoreLibrary library;
    const auto stored = library.store (projectWith ({timedClip ("0", "4", "beats")}));
    Project loaded;
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId + 100, loaded), "Projekt nicht gefunden");
    {
        // Interrupts the read of the project row itself, where an unreadable row could be mistaken
        // for no row. The block ends the interruption before the next load.
        InterruptedStatement busy (library.db.connection, "FROM projects p WHERE p.id = ?1");
        EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, loaded), "interrupted");
    }
    {
        // A later read, after the project row was found, must pass its error on as well.
        InterruptedStatement busy (library.db.connection, "FROM project_tempo_changes");
        EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, loaded), "interrupted");
    }
    // The same project loads without error once nothing interrupts, so the failures left no
    // lasting state behind.
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, loaded), "");
}
