/*
 * Builds a whole project model from the database within one transaction and lays its scenes out as
 * a stretch of arrangement behind the last clip. The project row is read first, then devices,
 * tracks, channels and instrument samples, all into the same `Project`. Clips go through one
 * loader twice: the arrangement clips first, because their end decides where the scene clips start
 * and whether they are loaded at all. Tempo changes and stored markers follow, and the layout then
 * adds the scene markers. The readers return an error text, empty on success, and the first error
 * ends the load.
 */
#include "Core/Database/Queries/ProjectLoader.h"

#include "Core/Analysis/Music/RetryWithoutDuration.h"
#include "Core/Packets/ExpressionPackets.h"
#include "Core/Packets/NotesPacket.h"
#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/Queries/TempoChangeReads.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/PathRules.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sarnik
{
namespace
{
using platform::currentPathStyle;

/** A sample path the project names relative to its own folder, made whole. */
std::string resolvedSamplePath (const std::string& path, const std::optional<std::string>& external,
                                const std::string& projectPath)
{
    const auto text = utf8Text (path);
    // Only a relative path marked external is completed. An absolute path of another platform's
    // style is left alone too, since joining it to the project folder would make a path that
    // exists nowhere.
    if (external != "true" || platform::isAbsolutePath (text, currentPathStyle())
        || platform::isForeignAbsolutePath (text, currentPathStyle()))
        return path;
    // For a project at /music/a/song.x, the path samples/kick.wav becomes
    // /music/a/samples/kick.wav.
    return juce::File (utf8Text (projectPath)).getParentDirectory().getChildFile (text).getFullPathName().toStdString();
}

juce::String readProjectRow (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows row (db, "SELECT path, title, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, "
                       "source_format, source_checksum, application_version, source_size, source_modified, "
                       "(SELECT COUNT(*) FROM project_devices d WHERE d.project_id = p.id), import_findings "
                       "FROM projects p WHERE p.id = ?1");
    row.bind (projectId);
    // No row means either a failed statement or an unknown id. The unknown id has to be reported
    // here, because the readers that follow would merely find no rows and return success.
    if (! row.next())
        return row.failed() ? row.error() : juce::String ("Projekt nicht gefunden");

    project.path = row.text (0);
    project.title = row.optionalText (1);
    project.tempo = row.optionalText (2);
    project.tempoAutomated = row.flag (3);
    project.timeSigNum = row.optionalText (4);
    project.timeSigDen = row.optionalText (5);
    project.timeSigAutomated = row.flag (6);
    project.sourceFormat = row.text (7);
    project.sourceChecksum = row.text (8);
    project.applicationVersion = row.optionalText (9);
    project.sourceSize = row.int64 (10);
    project.sourceModified = row.int64 (11);
    project.deviceCount = row.int32 (12);
    project.importFindings = row.text (13);
    return {};
}

// The LEFT JOIN keeps devices without a track; their `track` stays empty.
juce::String readDevices (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows rows (db, "SELECT t.daw_id, d.format, d.name, d.plugin_id, d.channel, d.slot FROM project_devices d "
                        "LEFT JOIN tracks t ON t.id = d.track_id WHERE d.project_id = ?1 ORDER BY d.position");
    rows.bind (projectId);
    while (rows.next())
    {
        ProjectDevice device;
        device.track = rows.optionalText (0);
        device.format = rows.text (1);
        device.name = rows.text (2);
        device.pluginId = rows.text (3);
        // Its place, so that an export can tell it from another device of its name.
        device.channel = rows.text (4);
        device.slot = rows.optionalInt32 (5);
        project.devices.push_back (std::move (device));
    }
    return rows.error();
}

// The self join turns the parent's row id into its `daw_id`, so that parent and child are linked
// by the ids the model uses. A track at the top has no `parentId`.
juce::String readTracks (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows rows (db, "SELECT t.daw_id, p.daw_id, t.name, t.muted, t.content_type, t.volume, t.pan, t.destination, t.color "
                        "FROM tracks t LEFT JOIN tracks p ON p.id = t.parent_track_id WHERE t.project_id = ?1 "
                        "ORDER BY t.position");
    rows.bind (projectId);
    while (rows.next())
    {
        ProjectTrack track;
        track.id = rows.text (0);
        track.parentId = rows.optionalText (1);
        track.name = rows.optionalText (2);
        track.muted = rows.optionalText (3);
        track.contentType = rows.optionalText (4);
        track.volume = rows.optionalText (5);
        track.pan = rows.optionalText (6);
        track.destination = rows.optionalText (7);
        track.color = rows.optionalText (8);
        project.tracks.push_back (std::move (track));
    }
    return rows.error();
}

juce::String readChannels (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows rows (db, "SELECT daw_id, name, role, color, muted, volume, pan, destination FROM channels "
                        "WHERE project_id = ?1 ORDER BY position");
    rows.bind (projectId);
    while (rows.next())
    {
        ProjectChannel channel;
        channel.id = rows.text (0);
        channel.name = rows.optionalText (1);
        channel.role = rows.optionalText (2);
        channel.color = rows.optionalText (3);
        // NULL leaves `muted` unset, which keeps "not stated" apart from "false".
        if (! rows.isNull (4))
            channel.muted = rows.flag (4) ? "true" : "false";
        channel.volume = rows.optionalText (5);
        channel.pan = rows.optionalText (6);
        channel.destination = rows.optionalText (7);
        project.channels.push_back (std::move (channel));
    }
    return rows.error();
}

juce::String readInstrumentSampleRows (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows rows (db, "SELECT s.path, s.external, p.path, t.daw_id, i.device, i.part, i.key_low, i.key_high "
                        "FROM instrument_samples i JOIN samples s ON s.id = i.sample_id "
                        "LEFT JOIN tracks t ON t.id = i.track_id JOIN projects p ON p.id = i.project_id "
                        "WHERE i.project_id = ?1 ORDER BY i.position");
    rows.bind (projectId);
    while (rows.next())
    {
        const auto path = rows.text (0);
        // Without a path there is nothing to refer to, so the row is skipped.
        if (path.empty())
            continue;
        const auto external = rows.optionalText (1);
        InstrumentSample sample;
        sample.path = resolvedSamplePath (path, external, rows.text (2));
        // Marked external in both cases. For a sample that was not external in the project,
        // `container` names the project file, so its unchanged path is to be read as one inside
        // that file.
        sample.external = std::string ("true");
        if (external != "true")
            sample.container = rows.text (2);
        sample.track = rows.optionalText (3);
        sample.device = rows.text (4);
        sample.part = rows.text (5);
        sample.keyLow = rows.optionalInt32 (6);
        sample.keyHigh = rows.optionalInt32 (7);
        project.instrumentSamples.push_back (std::move (sample));
    }
    return rows.error();
}

/** The used notes and used expressions of one outer clip row, from columns 18 to 21. */
ClipAnalysis useAnalysisOf (const QueryRows& row)
{
    ClipAnalysis analysis;
    // Without notes there is nothing the expressions could belong to, so their columns are not
    // looked at.
    if (row.isNull (18))
    {
        const auto reason = row.text (19);
        analysis.usedNotes = ListOutcome<SoundingNote>::failed (reason.empty() ? "keine Analyse" : reason);
        return analysis;
    }

    std::vector<SoundingNote> notes;
    // Damaged notes end the analysis of this clip but not the load of the project.
    if (const auto message = decodeSoundingNotes (row.blob (18), row.blobSize (18), notes); ! message.empty())
    {
        analysis.usedNotes = ListOutcome<SoundingNote>::failed ("sounding notes damaged: " + message);
        return analysis;
    }

    // Missing or damaged expressions leave the notes usable: only `usedExpressions` becomes
    // unknown, with its reason.
    if (row.isNull (20))
    {
        const auto reason = row.text (21);
        analysis.usedExpressions = KnownUsedExpressions::unknown (reason.empty() ? "not calculated" : reason);
    }
    else
    {
        UsedExpressions used;
        if (const auto message = decodeUsedExpressionsPacket (row.blob (20), row.blobSize (20), notes.size(), used);
            ! message.empty())
        {
            analysis.usedExpressions = KnownUsedExpressions::unknown ("MIDI curves damaged: " + message);
        }
        else
        {
            // Uses `notes`, as does the decoding above, so both must come before the list is moved
            // away below.
            mergeSoundingNoteFields (used.notes, notes);
            analysis.usedExpressions = KnownUsedExpressions::of (std::move (used), ValueOrigin::computed);
        }
    }
    // Set last, because this move empties `notes`.
    analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (notes), ValueOrigin::computed);
    return analysis;
}

/** The clips of one placement with their inner clips. Rows are read flat
    (a parent always has a smaller row id than its inner clips) and joined
    into trees from the highest id down, so no path is ever followed and no
    nesting depth costs stack. */
juce::String loadClips (SarnikDatabase& db, std::int64_t projectId, const char* placement, Project& project,
                        std::vector<LoadedSceneClip>* scenes)
{
    // One flat row before the trees are built. `parent` is an index into `loaded`, not a row id,
    // and is empty for an outer clip. The analysis and the scene fields are filled for outer clips
    // alone.
    struct Loaded
    {
        Clip clip;
        std::int64_t rowId = 0;
        std::optional<std::size_t> parent;
        bool outer = false;
        bool kept = true;
        ClipAnalysis analysis;
        std::int64_t scenePosition = 0;
        OptionalText sceneName;
    };
    std::vector<Loaded> loaded;
    // Leads from a row id to the index in `loaded`. `depth` runs in step with `loaded`, so the
    // same index gives the nesting level of that clip.
    std::unordered_map<std::int64_t, std::size_t> byRow;
    std::vector<int> depth;

    {
        // The order by id is needed, since an inner clip looks up its parent among the rows
        // already read. The inner clips of all placements come along, because the row of an inner
        // clip does not tell what its outer clip is; those of the other placement are dropped
        // below.
        QueryRows rows (db, "SELECT c.id, c.parent_clip_id, t.daw_id, c.placement, c.name, c.time, c.duration, "
                            "c.play_start, c.play_stop, c.loop_start, c.loop_end, c.time_unit, c.content_time_unit, "
                            "c.fade_time_unit, c.fade_in_time, c.fade_out_time, c.enable, c.unsupported, "
                            "ca.used_notes, ca.used_notes_reason, ca.used_expressions, ca.used_expressions_reason, "
                            "sc.position, sc.name, c.color FROM clips c JOIN tracks t ON t.id = c.track_id "
                            "LEFT JOIN clip_analysis ca ON ca.clip_id = c.id LEFT JOIN scenes sc ON sc.id = c.scene_id "
                            "WHERE c.project_id = ?1 AND c.placement IN (?2, 'inner') ORDER BY c.id");
        rows.bind (projectId).bindText (placement);
        while (rows.next())
        {
            Loaded entry;
            entry.rowId = rows.int64 (0);
            auto& clip = entry.clip;
            const auto kind = rows.text (3);
            clip.placement = kind == "inner" ? ClipPlacement::inner
                             : kind == "scene" ? ClipPlacement::scene
                                               : ClipPlacement::arrangement;
            clip.track = rows.text (2);
            // The order has to match columns 4 to 17 of the SELECT, from `c.name` to
            // `c.unsupported`. A field added in one place alone would shift all texts after it.
            OptionalText* texts[] = {&clip.name,      &clip.time,         &clip.duration,    &clip.playStart,
                                     &clip.playStop,  &clip.loopStart,    &clip.loopEnd,     &clip.timeUnit,
                                     &clip.contentTimeUnit, &clip.fadeTimeUnit, &clip.fadeInTime, &clip.fadeOutTime,
                                     &clip.enable,    &clip.unsupported};
            int column = 4;
            for (auto* text : texts)
                *text = rows.optionalText (column++);
            clip.color = rows.optionalText (24);

            int level = 0;
            // No parent id makes an outer clip, at level 0. For arrangement clips the scene
            // columns are normally NULL, and the values taken from them go unused because `scenes`
            // is null in that pass.
            if (rows.isNull (1))
            {
                entry.outer = true;
                entry.analysis = useAnalysisOf (rows);
                entry.scenePosition = rows.int64 (22);
                entry.sceneName = rows.optionalText (23);
            }
            else
            {
                const auto parent = byRow.find (rows.int64 (1));
                // The parent was not loaded, so this clip belongs to a tree of the other
                // placement. As it does not enter `byRow` either, its own inner clips drop out the
                // same way.
                if (parent == byRow.end())
                    continue;
                entry.parent = parent->second;
                level = depth[parent->second] + 1;
                // A level equal to `maxClipNesting` still passes; one more ends the whole load
                // with an error instead of cutting the tree off.
                if (level > maxClipNesting)
                    return "Clips zu tief verschachtelt: " + juce::String (entry.rowId);
            }
            // Taken before the `push_back`, when the size is the index the entry is about to get.
            byRow[entry.rowId] = loaded.size();
            depth.push_back (level);
            loaded.push_back (std::move (entry));
        }
        if (rows.failed())
            return rows.error();
    }

    {
        // Ordered by clip and position, so that appending keeps the stored order of the contents
        // within a clip.
        QueryRows rows (db, "SELECT co.id, co.clip_id, co.kind, co.notes_pack, co.audio_duration, co.audio_channels, "
                            "co.audio_sample_rate, co.audio_algorithm, s.path, s.external, p.path, co.warp_time_unit, "
                            "co.warp_content_time_unit FROM contents co LEFT JOIN samples s ON s.id = co.sample_id "
                            "JOIN clips c ON c.id = co.clip_id JOIN projects p ON p.id = c.project_id "
                            "WHERE c.project_id = ?1 AND c.placement IN (?2, 'inner') ORDER BY c.id, co.position");
        rows.bind (projectId).bindText (placement);
        while (rows.next())
        {
            const auto owner = byRow.find (rows.int64 (1));
            // Contents of clips that were left out above are skipped here.
            if (owner == byRow.end())
                continue;

            ClipContent content;
            if (rows.text (2) == "audio")
            {
                content.kind = ContentKind::audio;
                content.audioDuration = rows.optionalText (4);
                content.audioChannels = rows.optionalText (5);
                content.audioSampleRate = rows.optionalText (6);
                content.audioAlgorithm = rows.optionalText (7);
                content.warpTimeUnit = rows.optionalText (11);
                content.warpContentTimeUnit = rows.optionalText (12);
                const auto external = rows.optionalText (9);
                content.filePath = resolvedSamplePath (rows.text (8), external, rows.text (10));
                // Makes a plain yes or no of the stored text: NULL and anything other than "true"
                // become "false".
                content.external = std::string (external == "true" ? "true" : "false");
                if (auto error = readContentWarps (db, rows.int64 (0), content); error.isNotEmpty())
                    return error;
            }
            else
            {
                content.kind = ContentKind::notes;
                // A notes packet that does not decode leaves the content without notes.
                if (! decodeNotesPacket (rows.blob (3), rows.blobSize (3), content.notes).empty())
                    content.notes.clear();
            }
            // The contents must be attached while the clips still lie flat. Once the trees are
            // joined, an inner clip has moved out of its place in `loaded`.
            loaded[owner->second].clip.contents.push_back (std::move (content));
        }
        if (rows.failed())
            return rows.error();
    }

    // From the highest row id down: every inner clip already holds its own
    // inner clips (in reverse) when it moves into its parent.
    for (std::size_t i = loaded.size(); i-- > 0;)
    {
        auto& entry = loaded[i];
        // Walking down appends inner clips from the highest id to the lowest, and this restores
        // their order. Take 10 as the outer clip, 11 and 13 inside it and 12 inside 11: 13 moves
        // into 10, 12 into 11, then 11 with its 12 into 10. Clip 10 now holds 13, 11 and is turned
        // to 11, 13.
        std::reverse (entry.clip.innerClips.begin(), entry.clip.innerClips.end());
        if (entry.parent.has_value())
            loaded[*entry.parent].clip.innerClips.push_back (std::move (entry.clip));
    }

    for (auto& entry : loaded)
    {
        if (! entry.outer)
            continue;
        // The size before the `push_back` is the index this clip gets in `project.clips`, which
        // the layout later uses to find it.
        if (scenes != nullptr)
            scenes->push_back ({project.clips.size(), entry.scenePosition, entry.sceneName});
        // Clips and analyses are appended together, so one index fits both lists, across the
        // arrangement pass and the scene pass.
        project.clips.push_back (std::move (entry.clip));
        project.clipAnalyses.push_back (std::move (entry.analysis));
    }
    return {};
}

// The map counts as complete only if a row for this calculation has the current version; a row of
// another version is as good as none. The values are bound in the order of the numbers ?1 to ?3,
// not in the order they appear in the text.
juce::String readTempoMapFlag (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows row (db, "SELECT 1 FROM project_calcs WHERE project_id = ?1 AND calc_name = ?3 "
                       "AND calc_version = ?2");
    row.bind (projectId).bind (tempoCourseCalcVersion).bindText (tempoCourseCalcName);
    project.tempoMapComplete = row.next();
    return row.error();
}

// Must run before the scenes are laid out, so that the scene markers come behind the stored ones.
juce::String readMarkers (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows rows (db, "SELECT time, name FROM markers WHERE project_id = ?1 ORDER BY position");
    rows.bind (projectId);
    while (rows.next())
    {
        ProjectMarker marker;
        marker.time = rows.text (0);
        marker.name = rows.optionalText (1);
        project.markers.push_back (std::move (marker));
    }
    return rows.error();
}

// Asked when the end of the arrangement is unknown and the scene clips were not loaded. It records
// that there are some; one row is proof enough.
juce::String readScenesLeftOut (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows row (db, "SELECT 1 FROM clips WHERE project_id = ?1 AND placement = 'scene' AND parent_clip_id IS NULL "
                       "LIMIT 1");
    row.bind (projectId);
    project.scenesLeftOut = row.next();
    return row.error();
}

// A missing text and one that is not a number both give no value, so callers need a single check.
std::optional<double> numberOf (const OptionalText& text)
{
    return text.has_value() ? parseNumberText (*text) : std::nullopt;
}

/** The bar length in beats of the model's time signature, 0 when it has none. */
double barBeatsOf (const Project& project)
{
    const auto numerator = numberOf (project.timeSigNum);
    const auto denominator = numberOf (project.timeSigDen);
    // Counts in quarter notes: 4/4 gives 4 beats, 6/8 gives 3 and 7/8 gives 3.5. The test for
    // positive values also rules out a division by zero.
    if (numerator.has_value() && denominator.has_value() && *numerator > 0 && *denominator > 0)
        return *numerator * 4.0 / *denominator;
    return 0.0;
}

double roundUpToBar (double x, double bar)
{
    return bar > 0 ? std::ceil (x / bar - 1e-9) * bar : x;
}
} // namespace

// Gives the latest end of the clips in beats, 0 when no clip counts, and no value when the end
// cannot be told. Clips without a usable start, unit or positive length are passed over.
std::optional<double> arrangementEndBeats (const Project& project)
{
    const auto tempo = numberOf (project.tempo);
    double end = 0.0;
    for (const auto& clip : project.clips)
    {
        const auto time = numberOf (clip.time);
        if (! time.has_value() || *time < 0 || ! clip.timeUnit.has_value())
            continue;
        const bool seconds = *clip.timeUnit == "seconds";
        if (! seconds && *clip.timeUnit != "beats")
            continue;
        // Seconds become beats through a single factor, which takes a fixed, positive tempo.
        // Without one the clip is passed over.
        if (seconds && (project.tempoAutomated || ! tempo.has_value() || ! (*tempo > 0)))
            continue;
        // A clip with no duration at all could reach any distance, so the whole end is unknown. A
        // duration that is there but unreadable or not positive merely drops the clip.
        if (! clip.duration.has_value())
            return std::nullopt;
        const auto duration = parseNumberText (*clip.duration);
        if (! duration.has_value() || ! (*duration > 0))
            continue;
        auto clipEnd = *time + *duration;
        // At tempo 120, a clip from second 10 with a length of 5 ends at 15 * 120 / 60 = 30 beats.
        if (seconds)
            clipEnd *= *tempo / 60.0;
        // Two finite numbers can still overflow when added or scaled, and an infinite end is no
        // place to start scenes from.
        if (! std::isfinite (clipEnd))
            return std::nullopt;
        end = std::max (end, clipEnd);
    }
    return end;
}

// Puts the scenes one after another from the first bar line at or after `startBeats`. With bars of
// 4 and a start of 17, the first scene begins at 20; if it is 6 beats long it takes up 8, and the
// next begins at 28. `scenes` must hold valid indices into `project.clips`.
void layOutScenesAfterArrangement (Project& project, const std::vector<LoadedSceneClip>& scenes, double startBeats)
{
    auto ordered = scenes;
    // Stable, so that the clips of one scene stay in the order they were loaded in.
    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const auto& a, const auto& b) { return a.scenePosition < b.scenePosition; });

    const double bar = barBeatsOf (project);
    double x = roundUpToBar (startBeats, bar);

    for (std::size_t first = 0; first < ordered.size();)
    {
        // `first` up to but not including `last` is one scene: the run of clips with the same
        // scene position.
        auto last = first;
        while (last < ordered.size() && ordered[last].scenePosition == ordered[first].scenePosition)
            ++last;

        const auto start = formatNumberPlain (x);
        double length = 0.0;
        bool hasLength = false;
        for (auto i = first; i < last; ++i)
        {
            const auto index = ordered[i].clipIndex;
            auto& clip = project.clips[index];
            const auto time = numberOf (clip.time);
            std::optional<std::string> placed;
            // A clip keeps its distance from the start of its scene: time 2 in a scene at 20
            // becomes 22. Clips in another unit, without a time or with a negative one get no
            // place.
            if (start.has_value() && time.has_value() && *time >= 0 && clip.timeUnit == "beats")
                placed = formatNumberPlain (*time + x);

            clip.placement = ClipPlacement::arrangement;
            if (! placed.has_value())
            {
                // The clip stays in the model, now without a time, and adds nothing to the length
                // of the scene.
                clip.time.reset();
                continue;
            }
            clip.time = *placed;
            // Called once the new time is set. The duration is read after it, and through the
            // index, so that a change made by the call is counted.
            if (retryClipWithoutDuration (project, index, bar))
                project.sceneLengthsFromNotes = true;
            const auto duration = numberOf (project.clips[index].duration);
            if (duration.has_value() && *duration > 0)
            {
                // Measured from the start of the scene, hence with the old time and not the placed
                // one: time 2 and duration 3 give a length of 5.
                length = std::max (length, *time + *duration);
                hasLength = true;
            }
        }

        // A scene in which no placed clip has a length gets no marker and takes no room, so the
        // next one begins at the same `x`.
        if (start.has_value() && hasLength)
        {
            ProjectMarker marker;
            marker.time = *start;
            marker.name = ordered[first].sceneName;
            project.markers.push_back (std::move (marker));
            // Moves on by whole bars, which keeps the next start on a bar line.
            x += roundUpToBar (length, bar);
        }
        first = last;
    }
}

// Replaces whatever `project` held. After an error it may be partly filled and should not be used.
// Returns an empty text on success.
juce::String loadProjectFromDatabase (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    project = Project();
    juce::String error;

    // One transaction around all readers, so that the clips, contents and tracks they gather come
    // from the same state of the database.
    const bool ok = db.transaction ([&]
    {
        // Keeps the text for the return below and tells whether to go on. The chains of || stop at
        // the first failure, so no later step overwrites its text.
        auto step = [&] (juce::String text)
        {
            error = std::move (text);
            return error.isEmpty();
        };

        if (! step (readProjectRow (db, projectId, project)) || ! step (readDevices (db, projectId, project))
            || ! step (readTracks (db, projectId, project)) || ! step (readChannels (db, projectId, project))
            || ! step (readInstrumentSampleRows (db, projectId, project))
            || ! step (loadClips (db, projectId, "arrangement", project, nullptr)))
            return false;

        // Has to be settled now: the scene clips are appended to the same list, after which it no
        // longer tells whether there was an arrangement.
        const bool withoutArrangement = project.clips.empty();
        const auto end = withoutArrangement ? std::optional<double> (0.0) : arrangementEndBeats (project);

        std::vector<LoadedSceneClip> scenes;
        // With an unknown end the scene clips are not loaded at all, since there is no place to
        // put them.
        if (end.has_value() && ! step (loadClips (db, projectId, "scene", project, &scenes)))
            return false;

        if (! step (readTempoChanges (db, projectId, project.tempoChanges))
            || ! step (readTempoMapFlag (db, projectId, project)) || ! step (readMarkers (db, projectId, project)))
            return false;

        if (! end.has_value())
            return step (readScenesLeftOut (db, projectId, project));

        layOutScenesAfterArrangement (project, scenes, *end);
        // At most one of the two flags is set, telling whether the scenes stand alone or behind an
        // arrangement.
        if (withoutArrangement)
            project.scenesWithoutArrangement = ! scenes.empty();
        else
            project.scenesAfterArrangement = ! scenes.empty();
        return true;
    });

    if (ok)
        return {};
    // The transaction can also fail with no step having reported an error; the database's own
    // message is given then.
    return error.isNotEmpty() ? error : db.lastError();
}

// Reads just the three fields that name the source and leaves the rest of `project` untouched.
// False stands for both an unknown id and a failed statement.
bool loadProjectSource (SarnikDatabase& db, std::int64_t projectId, Project& project)
{
    QueryRows row (db, "SELECT path, source_format, source_checksum FROM projects WHERE id = ?1");
    row.bind (projectId);
    if (! row.next())
        return false;
    project.path = row.text (0);
    project.sourceFormat = row.text (1);
    project.sourceChecksum = row.text (2);
    return ! row.failed();
}

} // namespace sarnik
