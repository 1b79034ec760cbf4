// Every real project of the fixtures, and a DAWproject holding every part the
// library keeps, stored through the library road and read back: the project
// loader gives back the tracks, clips, notes, markers and tempo changes that
// were stored, field by field, and the detail model has as many clip, sample,
// scene and instrument rows as the library holds.

#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/PathRules.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** A flag as the library gives tracks back. */
OptionalText storedTrackFlag (const OptionalText& flag)
{
    // The text forms "true" and "false" turn into "1" and "0"; a missing flag and a flag of some
    // other text are both expected back as none.
    if (flag == "true")
        return std::string ("1");
    if (flag == "false")
        return std::string ("0");
    return std::nullopt;
}

/** The number a text stands for, as the library keeps it: stored as a real number, or not at all. */
void expectSameNumber (const OptionalText& stored, const OptionalText& loaded, const std::string& where)
{
    // Volumes and pans are compared as parsed numbers because their text may change on the way, as
    // "0.50" and "0.5" stand for one value. A missing text and one that is no number both count as
    // none, and the numbers must match exactly, without a tolerance.
    const auto expected = stored.has_value() ? parseNumberText (*stored) : std::nullopt;
    const auto actual = loaded.has_value() ? parseNumberText (*loaded) : std::nullopt;
    EXPECT_EQ (expected, actual) << where;
}

// The path the loader is expected to give for an audio content. The external "Samples/hit one.wav"
// of rich.dawproject becomes that file below the project's own folder, while the embedded
// "audio/loop.wav" keeps its text.
std::string resolvedPath (const ClipContent& content, const std::string& projectPath)
{
    const auto path = juce::String::fromUTF8 (content.filePath.c_str());
    // Only a relative external path is joined to the project's folder. The test for foreign
    // absolute paths is needed as well, since getChildFile would append a path that this system
    // does not see as absolute.
    if (content.external != "true" || platform::isAbsolutePath (path, platform::currentPathStyle())
        || platform::isForeignAbsolutePath (path, platform::currentPathStyle()))
        return content.filePath;
    return juce::File (juce::String::fromUTF8 (projectPath.c_str())).getParentDirectory().getChildFile (path)
        .getFullPathName().toStdString();
}

// Compares contents by position, so a changed order fails too. The ASSERT on each size stands
// before its loop because the loop indexes both lists; when it fails it leaves this function only,
// and the caller goes on with its next check.
void expectSameContents (const Clip& stored, const Clip& loaded, const std::string& projectPath, const std::string& where)
{
    ASSERT_EQ (stored.contents.size(), loaded.contents.size()) << where;
    for (std::size_t i = 0; i < stored.contents.size(); ++i)
    {
        const auto& a = stored.contents[i];
        const auto& b = loaded.contents[i];
        const auto at = where + " content " + std::to_string (i);
        EXPECT_EQ (a.kind, b.kind) << at;
        if (a.kind == ContentKind::audio)
        {
            EXPECT_EQ (resolvedPath (a, projectPath), b.filePath) << at;
            // The stored flag may be missing or hold another text, but the loaded one must be
            // spelled out: everything except "true" is expected as "false".
            EXPECT_EQ (std::string (a.external == "true" ? "true" : "false"), b.external) << at;
            EXPECT_EQ (a.audioDuration, b.audioDuration) << at;
            EXPECT_EQ (a.audioChannels, b.audioChannels) << at;
            EXPECT_EQ (a.audioSampleRate, b.audioSampleRate) << at;
            EXPECT_EQ (a.audioAlgorithm, b.audioAlgorithm) << at;
            EXPECT_EQ (a.warpTimeUnit, b.warpTimeUnit) << at;
            EXPECT_EQ (a.warpContentTimeUnit, b.warpContentTimeUnit) << at;
            ASSERT_EQ (a.warps.size(), b.warps.size()) << at;
            for (std::size_t w = 0; w < a.warps.size(); ++w)
            {
                EXPECT_EQ (a.warps[w].time, b.warps[w].time) << at;
                EXPECT_EQ (a.warps[w].contentTime, b.warps[w].contentTime) << at;
            }
        }
        else
        {
            // Each kind that is not audio is compared by its notes alone, so audio fields on such
            // a content go unchecked.
            ASSERT_EQ (a.notes.size(), b.notes.size()) << at;
            for (std::size_t n = 0; n < a.notes.size(); ++n)
            {
                const auto note = at + " note " + std::to_string (n);
                EXPECT_EQ (a.notes[n].time, b.notes[n].time) << note;
                EXPECT_EQ (a.notes[n].duration, b.notes[n].duration) << note;
                EXPECT_EQ (a.notes[n].key, b.notes[n].key) << note;
                // An empty velocity or channel text is stored as none.
                EXPECT_EQ (a.notes[n].vel.value_or (""), b.notes[n].vel.value_or ("")) << note;
                EXPECT_EQ (a.notes[n].channel.value_or (""), b.notes[n].channel.value_or ("")) << note;
            }
        }
    }
}

/** The clip and everything below it; the time is compared by the caller for scene clips. */
void expectSameClip (const Clip& stored, const Clip& loaded, const std::string& outerTrack,
                     const std::string& projectPath, bool compareTime, const std::string& where)
{
    // Only inner or not inner is compared, because a scene clip comes back with the arrangement's
    // placement. The caller checks that placement for outer clips.
    EXPECT_EQ (stored.placement == ClipPlacement::inner, loaded.placement == ClipPlacement::inner) << where;
    // Inner clips are expected to carry the track of their outermost clip, whatever track they
    // were stored with; the recursion below hands the same id down to every depth.
    EXPECT_EQ (outerTrack, loaded.track) << where;
    if (compareTime)
    {
        EXPECT_EQ (stored.time, loaded.time) << where;
    }
    // One loop over member pointers covers the plain text fields. A failure there shows the clip
    // and both values but not which field it was, so a new field belongs in this list and is
    // searched for by its value.
    const OptionalText Clip::*texts[] = {&Clip::name,      &Clip::duration,       &Clip::playStart,   &Clip::playStop,
                                         &Clip::loopStart, &Clip::loopEnd,        &Clip::timeUnit,    &Clip::contentTimeUnit,
                                         &Clip::fadeTimeUnit, &Clip::fadeInTime,  &Clip::fadeOutTime, &Clip::enable,
                                         &Clip::unsupported};
    for (const auto text : texts)
        EXPECT_EQ (stored.*text, loaded.*text) << where;
    expectSameContents (stored, loaded, projectPath, where);

    ASSERT_EQ (stored.innerClips.size(), loaded.innerClips.size()) << where;
    // Inner times are compared even below a scene clip whose own time is not, since laying a scene
    // out may move only the outer clip. The place text grows with the depth: "clip 1/1/0" is the
    // first clip inside the second clip inside the second outer clip.
    for (std::size_t i = 0; i < stored.innerClips.size(); ++i)
        expectSameClip (stored.innerClips[i], loaded.innerClips[i], outerTrack, projectPath, true,
                        where + "/" + std::to_string (i));
}

// Takes the project as it was handed to the writer and the one the loader built from the library.
// Most texts must come back unchanged; the exceptions are spelled out where they are compared.
void expectSameModel (const Project& stored, const Project& loaded, const std::string& name)
{
    EXPECT_EQ (stored.path, loaded.path) << name;
    EXPECT_EQ (stored.title, loaded.title) << name;
    EXPECT_EQ (stored.tempo, loaded.tempo) << name;
    EXPECT_EQ (stored.tempoAutomated, loaded.tempoAutomated) << name;
    EXPECT_EQ (stored.timeSigNum, loaded.timeSigNum) << name;
    EXPECT_EQ (stored.timeSigDen, loaded.timeSigDen) << name;
    EXPECT_EQ (stored.sourceFormat, loaded.sourceFormat) << name;
    EXPECT_EQ (stored.sourceChecksum, loaded.sourceChecksum) << name;
    // The loaded project is checked for its number of devices only, not for the devices
    // themselves.
    EXPECT_EQ ((std::int32_t) stored.devices.size(), loaded.deviceCount) << name;

    ASSERT_EQ (stored.tracks.size(), loaded.tracks.size()) << name;
    for (std::size_t i = 0; i < stored.tracks.size(); ++i)
    {
        const auto& a = stored.tracks[i];
        const auto& b = loaded.tracks[i];
        const auto where = name + " track " + a.id;
        EXPECT_EQ (a.id, b.id) << where;
        // An empty parent id means the same as none, so it must come back as none.
        EXPECT_EQ (a.parentId.has_value() && ! a.parentId->empty() ? a.parentId : std::nullopt, b.parentId) << where;
        EXPECT_EQ (a.name, b.name) << where;
        EXPECT_EQ (a.contentType, b.contentType) << where;
        EXPECT_EQ (a.destination, b.destination) << where;
        EXPECT_EQ (storedTrackFlag (a.muted), b.muted) << where;
        expectSameNumber (a.volume, b.volume, where);
        expectSameNumber (a.pan, b.pan, where);
    }

    // The arrangement clips come first, then (when the arrangement's end is
    // known) the scene clips laid out behind it.
    std::vector<const Clip*> arrangement, scenes;
    // The pointers refer into the stored project and keep its order within each group, which is
    // what lets both groups be matched with the loaded clips by index.
    for (const auto& clip : stored.clips)
        (clip.placement == ClipPlacement::scene ? scenes : arrangement).push_back (&clip);
    // Whether the scenes were laid out is read from the loaded count. With 7 arrangement and 4
    // scene clips, 11 loaded clips mean they were and 7 mean they were not; another count fails
    // the next check. In the second case scenesLeftOut must be set, and without scene clips it
    // must not be.
    const bool sceneClipsLoaded = ! stored.clips.empty() && loaded.clips.size() == arrangement.size() + scenes.size();
    ASSERT_EQ (loaded.clips.size(), arrangement.size() + (sceneClipsLoaded ? scenes.size() : 0)) << name;
    EXPECT_EQ (loaded.scenesLeftOut, ! scenes.empty() && ! sceneClipsLoaded) << name;
    ASSERT_EQ (loaded.clipAnalyses.size(), loaded.clips.size()) << name;

    for (std::size_t i = 0; i < arrangement.size(); ++i)
    {
        EXPECT_EQ (loaded.clips[i].placement, ClipPlacement::arrangement) << name;
        expectSameClip (*arrangement[i], loaded.clips[i], arrangement[i]->track, stored.path, true,
                        name + " clip " + std::to_string (i));
    }
    // With no known end the bound falls to 0, so a placed scene clip then only has to start at 0
    // or later.
    const auto end = arrangementEndBeats (stored).value_or (0.0);
    // The flag in the loop condition keeps the index from running past the loaded clips when the
    // scenes were left out.
    for (std::size_t i = 0; sceneClipsLoaded && i < scenes.size(); ++i)
    {
        const auto& laidOut = loaded.clips[arrangement.size() + i];
        const auto where = name + " scene clip " + std::to_string (i);
        EXPECT_EQ (laidOut.placement, ClipPlacement::arrangement) << where;
        expectSameClip (*scenes[i], laidOut, scenes[i]->track, stored.path, false, where);
        // Behind the arrangement, or without a place when it had none in its scene.
        if (laidOut.time.has_value())
        {
            // A time that is no number becomes -1 and so fails against an end of 0 or more instead
            // of passing unnoticed.
            EXPECT_GE (parseNumberText (*laidOut.time).value_or (-1), end) << where;
        }
    }

    // The loaded project may hold more markers than were stored. The stored ones must come first
    // and in their order; those after them are not checked.
    ASSERT_GE (loaded.markers.size(), stored.markers.size()) << name;
    for (std::size_t i = 0; i < stored.markers.size(); ++i)
    {
        EXPECT_EQ (stored.markers[i].time, loaded.markers[i].time) << name;
        EXPECT_EQ (stored.markers[i].name, loaded.markers[i].name) << name;
    }

    ASSERT_EQ (stored.tempoChanges.size(), loaded.tempoChanges.size()) << name;
    for (std::size_t i = 0; i < stored.tempoChanges.size(); ++i)
    {
        const auto& a = stored.tempoChanges[i];
        const auto& b = loaded.tempoChanges[i];
        EXPECT_EQ (a.time, b.time) << name;
        EXPECT_EQ (a.kind, b.kind) << name;
        EXPECT_EQ (a.tempo, b.tempo) << name;
        EXPECT_EQ (a.form, b.form) << name;
        EXPECT_EQ (a.numerator, b.numerator) << name;
        EXPECT_EQ (a.denominator, b.denominator) << name;
        EXPECT_EQ (a.origin, b.origin) << name;
    }
}

/** The rows the detail model must hold, counted in the library itself. */
void expectRowsOfStore (StoreLibrary& library, std::int64_t projectId, const ProjectDetails& details,
                        const std::string& name)
{
    const auto id = juce::String (projectId);
    const auto count = [&] (const juce::String& sql) { return library.integer (sql); };

    const auto samples = count ("SELECT count(*) FROM samples WHERE project_id = " + id);
    // A missing sample counts only when no sample of the project has its expected path, so a path
    // in both tables gives one row. With 3 samples and 2 missing ones, one of them also among the
    // samples, 4 rows are expected.
    const auto unresolved = count ("SELECT count(*) FROM missing_samples x WHERE x.project_id = " + id
                                   + " AND NOT EXISTS (SELECT 1 FROM samples s WHERE s.project_id = x.project_id AND "
                                     "s.path = x.expected_path)");
    EXPECT_EQ ((std::int64_t) details.sampleRows.size(), samples + unresolved) << name;

    // One clip row per outer clip with notes and a note count that is not 0,
    // clips of one fingerprint counted once when fingerprints are recorded.
    const auto noteClips = "FROM clips c LEFT JOIN clip_analysis a ON a.clip_id = c.id WHERE c.project_id = " + id
                           + " AND c.placement <> 'inner' AND (a.note_count IS NULL OR a.note_count > 0) AND EXISTS "
                             "(WITH RECURSIVE below (id) AS (SELECT c.id UNION ALL SELECT i.id FROM clips i JOIN below "
                             "b ON i.parent_clip_id = b.id) SELECT 1 FROM below b JOIN contents t ON t.clip_id = b.id "
                             "AND t.kind = 'notes')";
    const bool fingerprinted = count ("SELECT count(*) FROM project_calcs WHERE calc_name = 'fingerabdruck' AND "
                                      "calc_version = 1 AND project_id = " + id) == 1;
    // COUNT(DISTINCT) skips NULL, so clips without a fingerprint are added one by one. Five clips
    // with the fingerprints A, A, B, none and none give 2 + 2 = 4 rows; without recorded
    // fingerprints all 5 count.
    const auto clipRows = fingerprinted ? count ("SELECT count(DISTINCT a.fingerprint) " + noteClips)
                                              + count ("SELECT count(*) " + noteClips + " AND a.fingerprint IS NULL")
                                        : count ("SELECT count(*) " + noteClips);
    // The query follows parent_clip_id down to every depth, so a clip such as "Wrapped" of the
    // rich project, whose notes lie only in its inner clips, still counts, and counts once.
    EXPECT_EQ ((std::int64_t) details.clipRows.size(), clipRows) << name;

    // Captions are held against the scene rows, not against scenes with clips, so an empty scene
    // needs its caption too.
    EXPECT_EQ ((std::int64_t) details.sessionGrid.sceneCaptions.size(),
               count ("SELECT count(*) FROM scenes WHERE project_id = " + id)) << name;
    EXPECT_EQ ((std::int64_t) details.sessionGrid.cells.size(),
               count ("SELECT count(*) FROM clips WHERE placement = 'scene' AND project_id = " + id)) << name;

    // One row is expected for each pair of track and device; uses without a track are grouped
    // under 0.
    EXPECT_EQ ((std::int64_t) details.instrumentRows.size(),
               count ("SELECT count(*) FROM (SELECT DISTINCT COALESCE(track_id, 0), device FROM instrument_samples "
                      "WHERE project_id = " + id + ")")) << name;
    // The grouped rows may join several uses of a sample, but their use counts must add up to the
    // number of stored uses, so that none is dropped or counted twice.
    std::int64_t instrumentUses = 0;
    for (const auto& instrument : details.instrumentRows)
        for (const auto& row : instrument.samples)
            instrumentUses += row.useCount;
    EXPECT_EQ (instrumentUses, count ("SELECT count(*) FROM instrument_samples WHERE project_id = " + id)) << name;

    // Every arrangement clip is placed or listed with its reason.
    EXPECT_EQ ((std::int64_t) (details.arrangement.placements.size() + details.arrangement.unplaced.size()),
               count ("SELECT count(*) FROM clips WHERE placement = 'arrangement' AND project_id = " + id)) << name;
    EXPECT_EQ (details.arrangement.lanes.size(), details.laneTrackIds.size()) << name;
}
} // namespace

// All files go into one library, so the later projects are read with the earlier ones beside them;
// a query that forgot its project id would show up as a wrong count.
TEST (ProjectReadBack, everyStoredProjectComesBackAsItWasStoredAndFillsItsDetailRows)
{
    StoreLibrary library;
    int stored = 0;
    for (const auto& file : storedProjectFiles (library.temp.folder))
    {
        const auto name = file.getFileName().toStdString();
        Project project;
        ProjectWriter::Result result;
        const auto error = readAndStore (library, file, project, result);
        // The size decides which outcome is demanded: a tiny file must give an error, and each
        // other file must be stored without one.
        if (file.getSize() < 16)
        {
            // The broken sets of the fixtures are refused by their reader.
            EXPECT_NE (error, juce::String()) << name;
            continue;
        }
        ASSERT_EQ (error, juce::String()) << name;
        ++stored;

        Project loaded;
        ASSERT_EQ (loadProjectFromDatabase (library.db, result.projectId, loaded), juce::String()) << name;
        expectSameModel (project, loaded, name);

        ProjectDetailData data;
        const auto load = loadProjectDetailData (library.db, result.projectId, data, projectViewNoteLimit);
        ASSERT_TRUE (load.wasOk()) << name << ": " << load.getErrorMessage();
        ProjectDetails details;
        details.build (data);
        expectRowsOfStore (library, result.projectId, details, name);
    }
    // Without this floor the test would pass on the one project written here if the fixture
    // folders were empty.
    EXPECT_GE (stored, 11);
}

// Writes each clip of the detail model to a MIDI file, reads that file with JUCE and compares its
// events with the clip's notes, its length and the project's tempo.
TEST (ProjectReadBack, everyMidiClipOfTheRealSetsReadsBackFromItsMidiFile)
{
    StoreLibrary library;
    int clips = 0;
    const juce::File sets (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton"));
    for (const auto& file : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
    {
        Project project;
        ProjectWriter::Result result;
        // Sets that cannot be read are skipped here without a failure; the total at the end
        // catches too many of them.
        if (file.getSize() < 16 || readAndStore (library, file, project, result).isNotEmpty())
            continue;
        ProjectDetailData data;
        ASSERT_TRUE (loadProjectDetailData (library.db, result.projectId, data, projectViewNoteLimit).wasOk());
        ProjectDetails details;
        details.build (data);
        const auto tempo = data.tempo.has_value() ? parseNumberText (*data.tempo) : std::nullopt;

        for (const auto& entry : details.clipNotes)
        {
            // Choosing between an existing list and a temporary one yields a copy, and the
            // reference keeps that copy alive to the end of the loop body.
            const auto& notes = entry.notes != nullptr ? *entry.notes : std::vector<SoundingNote>();
            if (entry.length <= 0)
                continue;
            // The expressions start as unknown and are replaced only when the model has sounding
            // notes for the clip.
            auto expressions = KnownUsedExpressions::unknown ("keine");
            if (const auto used = details.soundingNotesOf (entry.clipId))
                expressions = KnownUsedExpressions::of ({used->items(), used->curves}, ValueOrigin::computed);
            const auto written = writeClipMidiFile (library.temp.file ("clips"), details.clipName (entry.clipId),
                                                    entry.clipId, notes, entry.length, tempo, {}, expressions);
            const auto where = file.getFileName().toStdString() + " clip " + std::to_string (entry.clipId);
            ASSERT_EQ (written.error, juce::String()) << where;
            ++clips;

            juce::MidiFile midi;
            juce::FileInputStream in (written.file);
            // With false JUCE does not add missing note-offs by itself; otherwise a file lacking
            // them would look complete.
            ASSERT_TRUE (midi.readFrom (in, false)) << where;
            // The events below are compared tick for tick without scaling, so the file's
            // resolution has to be this one.
            EXPECT_EQ (midi.getTimeFormat(), 960) << where;
            ASSERT_EQ (midi.getNumTracks(), 1) << where;

            // Each entry is tick, channel, key and velocity, with -1 as the velocity of a note's
            // end. A multiset ignores the order of events at one tick but still counts equal notes
            // separately.
            std::multiset<std::tuple<int, int, int, int>> expected, actual;
            for (const auto& note : notes)
            {
                // Notes that start at or behind the clip's end, or last less than one tick, must
                // not appear in the file.
                if (note.time >= entry.length || note.duration < 1)
                    continue;
                const auto velocity = velocityFromText (note.vel);
                // Channels count from 0 in the model and from 1 in JUCE, so a missing channel is
                // expected as 1. An unknown velocity is expected as 64.
                expected.insert ({(int) note.time, note.channel.value_or (0) + 1, note.key,
                                  velocity.known ? velocity.value : 64});
                // A note's end is cut at the clip's end: in a clip of 3840 ticks, a note at 3600
                // lasting 480 ends at 3840 instead of 4080.
                expected.insert ({(int) std::min (note.time + note.duration, entry.length), note.channel.value_or (0) + 1,
                                  note.key, -1});
            }
            std::optional<double> tempoSeen;
            for (const auto* holder : *midi.getTrack (0))
            {
                const auto& m = holder->message;
                // A note-on of velocity 0 is not a start here; the next branch takes it as a
                // note's end, as MIDI defines it.
                if (m.isNoteOn())
                    actual.insert ({(int) m.getTimeStamp(), m.getChannel(), m.getNoteNumber(), m.getVelocity()});
                else if (m.isNoteOff (true))
                    actual.insert ({(int) m.getTimeStamp(), m.getChannel(), m.getNoteNumber(), -1});
                else if (m.isTempoMetaEvent())
                    tempoSeen = 60.0 / m.getTempoSecondsPerQuarterNote();
                else if (m.isEndOfTrackMetaEvent())
                {
                    // The track must last as long as the clip even when its last note ends
                    // earlier, or the silence at the end would be lost.
                    EXPECT_EQ ((std::int64_t) m.getTimeStamp(), entry.length) << where;
                }
            }
            EXPECT_EQ (expected, actual) << where;
            // A tempo event is expected exactly when the project has a tempo above 0.
            ASSERT_EQ (tempoSeen.has_value(), tempo.has_value() && *tempo > 0) << where;
            if (tempoSeen.has_value())
            {
                // A MIDI file keeps the tempo as whole microseconds per quarter note, so it is
                // rounded: 126 becomes 476190 microseconds and reads back as about 126.0001.
                EXPECT_NEAR (*tempoSeen, *tempo, 1e-3) << where;
            }
        }
    }
    // The 42 MIDI clips of the Live 8 set and the 39 of the Live 9 set; their
    // audio clips are no MIDI clips, samples missing or not.
    EXPECT_GE (clips, 81);
}
