// The one read of a project's detail data against a stored project: all or
// nothing when a read fails midway, the errors of a project that is not there,
// the export read of a project the user removed, the note limit that refuses
// a clip without decoding it, the clip facts made from the arrangement rows,
// the arrangement clips by track and place however they were stored, and a
// sample's length from the durations its uses state.

#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Database/Queries/ProjectDetail/DetailReads.h"

#include "Core/Database/Queries/InterruptedStatement.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** The rich DAWproject stored in a fresh library. */
struct RichLibrary
{
    RichLibrary()
    {
        Project project;
        const auto error = readAndStore (library, writeRichDawproject (library.temp.folder), project, result);
        EXPECT_EQ (error, juce::String());
    }

    StoreLibrary library;
    ProjectWriter::Result result;
};

std::string describe (const KnownCount& value)
{
    return value.known ? std::to_string (value.value) : "? " + value.reason;
}

std::string describe (const KnownText& value)
{
    return value.known ? value.value : "? " + value.reason;
}

std::string describe (const std::vector<SoundingNote>& notes)
{
    std::string text;
    for (const auto& note : notes)
        text += std::to_string (note.time) + "/" + std::to_string (note.duration) + "/" + std::to_string (note.key) + "/"
                + (note.channel ? std::to_string (*note.channel) : "-") + "/" + note.vel.value_or ("-") + "/"
                + std::to_string (note.expressions.size()) + " ";
    return text;
}

/** Every field of a clip fact that a row or picture reads. */
std::string describe (const ClipFact& fact)
{
    return std::to_string (fact.id) + " | " + fact.name.value_or ("-") + " | " + fact.trackName.value_or ("-") + " | "
           + fact.trackDawId + " | " + fact.time.value_or ("-") + " | " + fact.timeUnit.value_or ("-") + " | "
           + describe (fact.usedTicks) + " | " + describe (fact.noteCount) + " | " + describe (fact.key) + " | "
           + std::to_string (fact.usedNotes.ok) + fact.usedNotes.reason + " " + describe (fact.usedNotes.items())
           + " | " + std::to_string (fact.usedExpressions.ok) + fact.usedExpressions.reason + " "
           + std::to_string (fact.usedExpressions.curves.size()) + " " + describe (fact.usedExpressions.items()) + " | "
           + describe (fact.fingerprint) + " | " + std::to_string (fact.duplicateCount) + " | "
           + std::to_string (fact.trackId) + " | " + std::to_string (fact.trackPosition) + " | "
           + fact.shownNotesReason + " " + std::to_string (fact.shownNotes != nullptr);
}

/** The clip facts of a detail load, made from its arrangement rows, equal those
    of one read of all outer clips, as the export read makes them. */
void expectFactsOfOneRead (SarnikDatabase& db, std::int64_t projectId, const ProjectDetailData& loaded,
                           std::int64_t limit, const std::string& name)
{
    ProjectDetailData single;
    ASSERT_EQ (readProjectCalcs (db, projectId, single), juce::String()) << name;
    ASSERT_EQ (readClipFacts (db, projectId, single, limit), juce::String()) << name;
    ASSERT_EQ (loaded.clipFacts.size(), single.clipFacts.size()) << name;
    for (std::size_t i = 0; i < single.clipFacts.size(); ++i)
        EXPECT_EQ (describe (loaded.clipFacts[i]), describe (single.clipFacts[i])) << name << " fact " << i;
}

const ClipFact* factNamed (const ProjectDetailData& data, const std::string& name)
{
    for (const auto& fact : data.clipFacts)
        if (fact.name == name)
            return &fact;
    return nullptr;
}
} // namespace

TEST (DetailLoad, aReadThatFailsMidwayLeavesTheDefaultRecordAndSaysWhy)
{
    RichLibrary rich;
    auto& db = rich.library.db;

    // A full load first, so the record the failed loads must clear is not empty.
    ProjectDetailData data;
    ASSERT_TRUE (loadProjectDetailData (db, rich.result.projectId, data, projectViewNoteLimit).wasOk());
    ASSERT_FALSE (data.tracks.empty());

    // A part of the SQL of reads early, in the middle and late in the load.
    for (const char* sqlPart : {"FROM project_calcs", "FROM markers", "FROM samples s LEFT JOIN contents",
                                "FROM scenes", "(SELECT COUNT(*) FROM scenes"})
    {
        InterruptedStatement interrupted (db.connection, sqlPart);
        const auto load = loadProjectDetailData (db, rich.result.projectId, data, projectViewNoteLimit);
        EXPECT_FALSE (load.wasOk()) << sqlPart;
        EXPECT_NE (load.getErrorMessage(), juce::String()) << sqlPart;
        EXPECT_EQ (data.path, "") << sqlPart;
        EXPECT_TRUE (data.tracks.empty() && data.arrangementClips.empty() && data.samples.empty()
                     && data.clipFacts.empty() && data.scenes.empty())
            << sqlPart;
    }

    // The connection is usable again after each failed read.
    ASSERT_TRUE (loadProjectDetailData (db, rich.result.projectId, data, projectViewNoteLimit).wasOk());
    EXPECT_EQ (data.tracks.size(), 5u);
}

TEST (DetailLoad, arrangementClipsComeByTrackAndPlaceWhateverOrderTheyWereStoredIn)
{
    // Two tracks of three clips, once listed in order and once from the last
    // clip of the second track back: the rows then arrive against the order
    // they are shown in.
    const auto project = [] (bool reversed)
    {
        Project made;
        made.path = reversed ? "/order/reversed.dawproject" : "/order/in-order.dawproject";
        made.sourceFormat = "dawproject";
        made.sourceChecksum = made.path;
        for (int t = 0; t < 2; ++t)
        {
            ProjectTrack track;
            track.id = "t" + std::to_string (t);
            track.name = "Track " + std::to_string (t);
            made.tracks.push_back (track);
        }
        for (int i = 0; i < 6; ++i)
        {
            const int n = reversed ? 5 - i : i;
            Clip clip;
            clip.track = "t" + std::to_string (n / 3);
            clip.name = "Clip " + std::to_string (n);
            clip.time = std::to_string ((n % 3) * 4);
            clip.duration = "4";
            clip.timeUnit = "beats";
            made.clips.push_back (clip);
        }
        return made;
    };

    StoreLibrary library;
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE (reversed ? "stored last to first" : "stored in order");
        const auto result = library.store (project (reversed));
        ProjectDetailData data;
        ASSERT_TRUE (loadProjectDetailData (library.db, result.projectId, data, projectViewNoteLimit).wasOk());
        std::vector<std::string> names;
        for (const auto& clip : data.arrangementClips)
            names.push_back (clip.name.value_or ("-"));
        // By track, then by their place in the track's list of clips.
        EXPECT_EQ (names, reversed ? (std::vector<std::string> {"Clip 2", "Clip 1", "Clip 0", "Clip 5", "Clip 4", "Clip 3"})
                                   : (std::vector<std::string> {"Clip 0", "Clip 1", "Clip 2", "Clip 3", "Clip 4", "Clip 5"}));
        EXPECT_EQ ((std::int64_t) data.arrangementClips.size(), data.tabCounts.arrangementClipCount);
    }
}

TEST (DetailLoad, aProjectThatIsNotThereIsNamedByItsIdOrUid)
{
    RichLibrary rich;
    auto& db = rich.library.db;
    ProjectDetailData data;

    const auto missing = loadProjectDetailData (db, rich.result.projectId + 100, data, projectViewNoteLimit);
    EXPECT_EQ (missing.getErrorMessage(), "Projekt nicht gefunden: " + juce::String (rich.result.projectId + 100));

    const auto uid = juce::String (rich.library.column ("SELECT uid FROM projects WHERE id = "
                                                        + juce::String (rich.result.projectId)));
    ASSERT_TRUE (loadProjectExportData (db, uid, data).wasOk());
    EXPECT_EQ (data.sourceFormat, "dawproject");
    EXPECT_FALSE (data.samples.empty());
    EXPECT_FALSE (data.clipFacts.empty());
    EXPECT_TRUE (data.tracks.empty()); // the export read leaves out what an export does not use

    // A project the user removed is no longer one to export.
    rich.library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + uid
                       + "', 1700000000000, 1700000000000)");
    const auto removed = loadProjectExportData (db, uid, data);
    EXPECT_EQ (removed.getErrorMessage(), "Project no longer in library: " + uid);
    EXPECT_TRUE (data.clipFacts.empty());
    EXPECT_EQ (loadProjectExportData (db, "no-such-uid", data).getErrorMessage(),
               "Project no longer in library: no-such-uid");
}

TEST (DetailLoad, aClipWithMoreNotesThanTheLimitIsRefusedAndTheSceneClipsStillRead)
{
    RichLibrary rich;
    ProjectDetailData data;

    // "Chords" holds four notes. The scene clip "Riff" (two notes) is read
    // whatever the limit: the limit bounds only the notes of clip facts and
    // the notes read for playing.
    struct Case
    {
        std::int64_t limit;
        bool chordsRead;
    };
    for (const auto& c : {Case {projectViewNoteLimit, true}, Case {4, true}, Case {3, false}, Case {0, false}})
    {
        ASSERT_TRUE (loadProjectDetailData (rich.library.db, rich.result.projectId, data, c.limit).wasOk());
        expectFactsOfOneRead (rich.library.db, rich.result.projectId, data, c.limit, std::to_string (c.limit));
        const auto* chords = factNamed (data, "Chords");
        ASSERT_NE (chords, nullptr);
        EXPECT_EQ (chords->usedNotes.ok, c.chordsRead) << c.limit;
        if (c.chordsRead)
            EXPECT_EQ (chords->usedNotes.notes->size(), 4u) << c.limit;
        else
            EXPECT_EQ (chords->usedNotes.reason, "zu viele Noten fuer ein Bild dieser Groesse") << c.limit;
        // Clips whose notes were read for their pictures are not read again for playing.
        EXPECT_EQ (chords->playbackNotes.reason, notLoadedReason) << c.limit;

        bool riffSeen = false;
        for (const auto& clip : data.sceneClips)
            if (clip.clipName == std::string ("Riff"))
            {
                riffSeen = true;
                EXPECT_TRUE (clip.usedNotes.ok) << c.limit;
            }
        EXPECT_TRUE (riffSeen);
    }
}

TEST (DetailLoad, theClipFactsOfEveryStoredProjectEqualOneReadOfAllItsOuterClips)
{
    StoreLibrary library;
    for (const auto& file : storedProjectFiles (library.temp.folder))
    {
        Project project;
        ProjectWriter::Result result;
        if (readAndStore (library, file, project, result).isNotEmpty())
            continue; // the broken sets of the fixtures
        ProjectDetailData data;
        ASSERT_TRUE (loadProjectDetailData (library.db, result.projectId, data, projectViewNoteLimit).wasOk());
        expectFactsOfOneRead (library.db, result.projectId, data, projectViewNoteLimit,
                              file.getFileName().toStdString());
    }
}

TEST (DetailLoad, aSampleIsAsLongAsTheDurationAllItsUsesAgreeOn)
{
    using Durations = std::vector<OptionalText>;
    struct Case
    {
        const char* name;
        Durations durations;
        std::optional<double> header;
        std::optional<std::int32_t> origin;
        bool known;
        double seconds;
        const char* reason;
    };
    const Case cases[] = {
        {"one use", {std::string ("2.5")}, std::nullopt, 0, true, 2.5, ""},
        {"uses agree", {std::string ("2"), std::string ("2.0")}, 9.0, 1, true, 2.0, ""},
        {"no use, header", {}, 3.25, 1, true, 3.25, ""},
        {"no use, no header", {}, std::nullopt, 1, false, 0, "no audio content for this sample"},
        {"a use without", {std::string ("2"), std::nullopt}, 9.0, 1, false, 0, "one use has no duration"},
        {"not a number", {std::string ("two")}, std::nullopt, 1, false, 0, "a duration is not a finite number"},
        {"not finite", {std::string ("inf")}, std::nullopt, 1, false, 0, "a duration is not a finite number"},
        {"negative", {std::string ("-1")}, std::nullopt, 1, false, 0, "a duration is negative"},
        {"disagree", {std::string ("2"), std::string ("3")}, std::nullopt, 1, false, 0,
         "the uses have different durations"},
        {"unknown format", {std::string ("2")}, std::nullopt, std::nullopt, false, 0, "unknown project format"},
    };
    for (const auto& c : cases)
    {
        DetailSample sample;
        sampleLengthFromUses (sample, c.durations, c.header, c.origin);
        EXPECT_EQ (sample.length.known, c.known) << c.name;
        if (c.known)
            EXPECT_DOUBLE_EQ (sample.length.value, c.seconds) << c.name;
        else
            EXPECT_EQ (sample.length.reason, c.reason) << c.name;
    }

    // Stated durations are the file's own in DAWproject, computed by the readers of other formats.
    EXPECT_EQ (durationOrigin ("dawproject"), 0);
    EXPECT_EQ (durationOrigin ("ableton"), 1);
    EXPECT_EQ (durationOrigin ("reaper"), 1);
    EXPECT_EQ (durationOrigin ("something new"), std::nullopt);
}
