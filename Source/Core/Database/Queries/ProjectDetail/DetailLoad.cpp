/*
 * Loads the stored detail of one project, by id for the project view or by uid for an export. Both
 * entry points hand a chain of read steps to runLoad, which runs them on a working record; the
 * steps for header, calculations, markers and tab counts stand here too. Later steps use what
 * earlier ones put into that record, such as the source format, the tempo, the counts and the
 * clips, so their order matters. A step answers with an error text, and the first one that is not
 * empty ends the chain and becomes the failed result.
 */
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"

#include "Core/Database/Queries/ProjectDetail/DetailReads.h"
#include "Core/Model/CalcVersions.h"

#include <functional>

namespace sarnik
{
namespace
{
/** Runs the steps in one read transaction on a fresh record and moves it into
    the caller's only when every step and the commit succeeded. */
juce::Result runLoad (SarnikDatabase& db, ProjectDetailData& data,
                      const std::function<juce::String (ProjectDetailData&)>& steps)
{
    // Cleared before the first read, so a record reused for a second project cannot keep rows of
    // the first when the load fails.
    data = ProjectDetailData();
    ProjectDetailData working;
    juce::String error;

    // The text stays outside the lambda because the transaction only learns true or false from it;
    // false tells it that a step failed.
    const bool ok = db.transaction ([&]
    {
        error = steps (working);
        return error.isEmpty();
    });

    if (ok)
    {
        data = std::move (working);
        return juce::Result::ok();
    }
    // Not ok with an empty text means that no step complained and the transaction itself failed,
    // for example at the commit. Then the connection's last error is the reason, and the fixed
    // text stands in when it has none, so a failure never carries an empty message.
    if (error.isEmpty())
        error = db.lastError().isNotEmpty() ? db.lastError() : juce::String ("Lesetransaktion abgebrochen");
    return juce::Result::fail (error);
}
} // namespace

bool calcRecorded (const std::vector<ProjectCalc>& calcs, const std::string& name)
{
    // Version 0 stands for a name without a current version. It is refused before the search, so a
    // stored row that also says 0 cannot match.
    const auto version = currentCalcVersion (name);
    if (version == 0)
        return false;
    // The versions must be equal: with a current version of 3, a row stored at 2 counts as not
    // recorded, and so does one at 4.
    for (const auto& calc : calcs)
        if (calc.name == name && calc.version == version)
            return true;
    return false;
}

juce::String readProjectHeader (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    // The LEFT JOIN keeps a project that has no analysis row; its key, key reason and bar offset
    // then arrive as NULL. With an inner join such a project would be reported as not found.
    QueryRows row (db, "SELECT p.path, p.title, p.tempo, p.tempo_automated, p.time_sig_num, p.time_sig_den, "
                       "p.time_sig_automated, p.source_format, p.import_findings, pa.song_key, pa.song_key_reason, "
                       "p.application_name, p.application_version, pa.bar_offset FROM projects p "
                       "LEFT JOIN project_analysis pa ON pa.project_id = p.id WHERE p.id = ?1");
    row.bind (projectId);
    if (! row.next())
        return row.failed() ? row.error() : "Projekt nicht gefunden: " + juce::String (projectId);

    data.path = row.text (0);
    data.title = row.optionalText (1);
    data.tempo = row.optionalText (2);
    data.tempoAutomated = row.flag (3);
    data.timeSigNumerator = row.optionalText (4);
    data.timeSigDenominator = row.optionalText (5);
    data.timeSigAutomated = row.flag (6);
    data.sourceFormat = row.text (7);
    data.importFindings = row.text (8);
    // When both the key and its reason are NULL, neither branch runs and the song key keeps its
    // default, unknown with notComputedReason.
    if (! row.isNull (9))
        data.songKey = KnownText::of (row.text (9), ValueOrigin::computed);
    else if (! row.isNull (10))
        data.songKey = KnownText::unknown (row.text (10));
    data.applicationName = row.text (11);
    data.applicationVersion = row.text (12);
    data.barOffset = row.optionalInt32 (13);

    // The one expected row is already copied. This step runs the statement on to its end, so that
    // an error there is still returned.
    row.next();
    return row.error();
}

juce::String readProjectCalcs (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    QueryRows rows (db, "SELECT calc_name, calc_version FROM project_calcs WHERE project_id = ?1 ORDER BY calc_name");
    rows.bind (projectId);
    while (rows.next())
        data.calcs.push_back ({rows.text (0), rows.int32 (1)});
    return rows.error();
}

juce::String readProjectMarkers (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    QueryRows rows (db, "SELECT position, time, name, color, comment FROM markers WHERE project_id = ?1 "
                        "ORDER BY position");
    rows.bind (projectId);
    while (rows.next())
        data.markers.push_back (
            {rows.int64 (0), rows.text (1), rows.optionalText (2), rows.optionalText (3), rows.optionalText (4)});
    return rows.error();
}

juce::String readTabCounts (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    // The last two counts reuse ?1, so four binds serve six counts. With three missing samples,
    // one of them expected at the path of a listed sample, the fifth count is 3 and the sixth is
    // 2.
    QueryRows row (db, "SELECT (SELECT COUNT(*) FROM clips WHERE project_id = ?1 AND placement = 'arrangement'), "
                       "(SELECT COUNT(*) FROM scenes WHERE project_id = ?2), "
                       "(SELECT COUNT(*) FROM samples WHERE project_id = ?3), "
                       "(SELECT COUNT(*) FROM clips WHERE project_id = ?4 AND placement = 'scene'), "
                       "(SELECT COUNT(*) FROM missing_samples WHERE project_id = ?1), "
                       "(SELECT COUNT(*) FROM missing_samples x WHERE x.project_id = ?1 AND NOT EXISTS "
                       "(SELECT 1 FROM samples s WHERE s.project_id = ?1 AND s.path = x.expected_path))");
    row.bind (projectId).bind (projectId).bind (projectId).bind (projectId);
    // A SELECT of plain counts gives one row even for a project without any content, all zeros, so
    // a missing row is treated as an error and not as an empty project.
    if (! row.next())
        return row.failed() ? row.error() : juce::String ("Reiterzahlen fehlen");

    auto& counts = data.tabCounts;
    counts.arrangementClipCount = row.int64 (0);
    counts.sceneCount = row.int64 (1);
    counts.sampleCount = row.int64 (2);
    counts.sceneClipCount = row.int64 (3);
    counts.missingSampleCount = row.int64 (4);
    counts.unresolvedMissingCount = row.int64 (5);

    row.next();
    return row.error();
}

juce::Result loadProjectDetailData (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                                    std::int64_t maxPlayNotes)
{
    return runLoad (db, data, [&] (ProjectDetailData& working) -> juce::String
    {
        // The tab counts first: the clip read sizes its records by them.
        using Read = juce::String (*) (SarnikDatabase&, std::int64_t, ProjectDetailData&);
        // The header must come before the samples, whose length depends on the source format, and
        // before the play ranges, which need the tempo.
        for (Read read : {readProjectHeader, readProjectCalcs, readProjectMarkers, readProjectTracks, readTabCounts})
            if (auto error = read (db, projectId, working); error.isNotEmpty())
                return error;

        // Carries the facts made from the arrangement clip rows over to readClipFacts, which is
        // why the clips are read first.
        std::vector<ClipFact> arrangementFacts;
        if (auto error = readArrangementClips (db, projectId, working, maxPlayNotes, arrangementFacts);
            error.isNotEmpty())
            return error;
        if (auto error = readProjectSamples (db, projectId, working); error.isNotEmpty())
            return error;
        if (auto error = readClipFacts (db, projectId, working, maxPlayNotes, &arrangementFacts); error.isNotEmpty())
            return error;
        // Runs on the finished list of facts, so clips folded into another as duplicates cost no
        // read of their own. A refusal is kept in the fact and does not fail the load.
        for (auto& fact : working.clipFacts)
            fact.playbackNotes = clipSoundingNotes (db, fact.id, fact.usedNotes, maxPlayNotes);

        if (auto error = readScenesAndSceneClips (db, projectId, working, maxPlayNotes); error.isNotEmpty())
            return error;
        if (auto error = readDetailDevices (db, projectId, working); error.isNotEmpty())
            return error;
        // Comes last because it walks the arrangement and scene clips read above and relies on
        // their sample ids.
        return fillClipPlayRanges (db, working);
    });
}

juce::Result loadProjectExportData (SarnikDatabase& db, const juce::String& projectUid, ProjectDetailData& data)
{
    return runLoad (db, data, [&] (ProjectDetailData& working) -> juce::String
    {
        std::int64_t projectId = 0;
        {
            // The LEFT JOIN lets a project without a user row pass as well, since its removed_at
            // is NULL then. A removed project gives no row and ends in the message below. The
            // lookup runs inside the transaction, so the id and the reads after it see the same
            // state.
            QueryRows find (db, "SELECT p.id FROM projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                                "WHERE p.uid = ?1 AND u.removed_at IS NULL");
            find.bindText (projectUid.toStdString());
            if (! find.next())
                return find.failed() ? find.error() : "Project no longer in library: " + projectUid;
            projectId = find.int64 (0);
        }

        using Read = juce::String (*) (SarnikDatabase&, std::int64_t, ProjectDetailData&);
        for (Read read : {readProjectHeader, readProjectCalcs, readProjectSamples})
            if (auto error = read (db, projectId, working); error.isNotEmpty())
                return error;
        // Without arrangement facts this reads the arrangement and scene clips itself, so no tab
        // counts are needed before it. The largest 64-bit number as the limit means that no clip
        // is refused for its number of notes.
        return readClipFacts (db, projectId, working, std::numeric_limits<std::int64_t>::max());
    });
}

} // namespace sarnik
