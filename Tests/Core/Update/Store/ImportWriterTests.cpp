// The import writer: the rows of tracks, channels, scenes, the clip tree with
// use keys and ordinals, contents, analysis rows, sample references and
// missing samples, and the model faults that refuse a store.

#include "Core/Update/Store/ImportWriter.h"

#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Database/Queries/StudioQueries.h"
#include "Core/Database/Queries/TempoChangeReads.h"
#include "Core/Update/Store/StoreEncoding.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// GoogleTest builds a new fixture object for each TEST_F, so a test starts on a library that holds
// no rows from the tests before it. Within one test the library is shared, which is why loops over
// cases either roll back or count rows in between.
struct ImportWriterTest : ::testing::Test
{
    // Hands back the error text of the store and drops the result, for tests where the refusal is
    // what counts. The text is juce::String, so callers compare its beginning where SQLite or the
    // packer adds details of its own after the German prefix.
    juce::String storeFails (const Project& project)
    {
        ProjectWriter::Result result;
        return library.store (project, result);
    }

    StoreLibrary library;
};

// Each case breaks one reference or count in an otherwise storable project. The project is stored
// twice, once with the packets made by the writer and once with packets made beforehand, because a
// fault must end both paths with the same prefix and leave no project row.
TEST_F (ImportWriterTest, aModelWhoseReferencesDoNotResolveIsRefused)
{
    // The change is applied to a fresh small project of two tracks, t1 and t2, with one outer clip
    // each. The error is a prefix: the curve case ends after the colon because the packer's own
    // reason follows there.
    struct Case
    {
        const char* name;
        std::function<void (Project&)> change;
        const char* error;
    };
    // The order of rows matters for the first case: t1 is written before t2, so naming t2 as its
    // parent asks for a row id that does not exist yet. The opposite direction, t2 below t1, is
    // stored without complaint in the track test further down.
    const Case cases[] = {
        {"child before its parent", [] (Project& p) { p.tracks[0].parentId = "t2"; },
         "Elternspur noch nicht geschrieben: t2"},
        {"clip on an unknown track", [] (Project& p) { p.clips[1].track = "t9"; },
         "Clip verweist auf eine unbekannte Spur: t9"},
        {"scene clip without a scene",
         [] (Project& p)
         {
             // The scene is left unset here, while the next case names sc9, which the project does
             // not have. Both end in the same message, so a missing scene and an unresolvable one
             // are one fault to the writer.
             p.clips[1].placement = ClipPlacement::scene;
             p.clips[1].slot = "s1";
         },
         "Clip verweist auf eine unbekannte Szene"},
        {"scene clip with an unknown scene",
         [] (Project& p)
         {
             p.clips[1].placement = ClipPlacement::scene;
             p.clips[1].scene = "sc9";
             p.clips[1].slot = "s1";
         },
         "Clip verweist auf eine unbekannte Szene"},
        {"too few analysis rows", [] (Project& p) { p.clipAnalyses.resize (1); },
         "Zu wenige Analysezeilen: 1 fuer mehr aeussere Clips"},
        {"too many analysis rows", [] (Project& p) { p.clipAnalyses.resize (5); },
         "Zu viele Analysezeilen: 5 fuer 2 aeussere Clips"},
        {"missing sample of a clip that does not exist",
         [] (Project& p)
         {
             MissingSample missing;
             missing.fileName = "a.wav";
             missing.expectedPath = "/x/a.wav";
             // Clip indexes count from zero over the outer clips. With two clips, 1 is the last
             // valid index and 2 is one past the end, so the message has to name 2 and not the
             // valid entry before it.
             missing.clipIndexes = {1, 2};
             p.missingSamples.push_back (missing);
         },
         "Fehlendes Sample nennt einen Clip, den es nicht gibt: 2"},
        {"sounding expressions without as many sounding notes",
         [] (Project& p)
         {
             UsedExpressions used;
             // Two notes with expressions stand against one sounding note below. The two lists are
             // paired by position, so unequal lengths would give a note the expressions of
             // another.
             used.notes.resize (2);
             p.clipAnalyses[0].usedNotes =
                 ListOutcome<SoundingNote>::of (std::vector<SoundingNote> (1), ValueOrigin::computed);
             p.clipAnalyses[0].usedExpressions = KnownUsedExpressions::of (used, ValueOrigin::computed);
         },
         "Klingende Ausdruecke passen nicht zu den klingenden Noten"},
        {"curve point without a value",
         [] (Project& p)
         {
             ClipCurve curve;
             curve.expression = "pitchBend";
             // The middle field is the empty value. The curve is packed as a whole, so one point
             // that cannot be packed refuses the clip and with it the project.
             curve.points.push_back ({"0", "", std::nullopt});
             p.clips[0].curves.push_back (curve);
         },
         "Clip-Kurve nicht verpackbar: "},
    };

    for (const auto& c : cases)
    {
        // The project is built anew for every case, since the change before it would otherwise
        // still be in place and its error could come first.
        auto project = smallProject ("/a.dawproject");
        c.change (project);
        // The second call sits in the failure message, which GoogleTest evaluates only when the
        // expectation fails, so a passing case stores once here.
        EXPECT_TRUE (storeFails (project).startsWith (c.error)) << c.name << ": " << storeFails (project);
        // Zero projects after the refusal shows that the failed store left nothing behind, though
        // several of these faults come up after the project row could have been inserted.
        EXPECT_EQ (library.integer ("SELECT count(*) FROM projects"), 0) << c.name;
        // The same refusal when the packets were made before the store.
        const auto encoded = encodeStoreRows (project);
        // storeScannedProject runs inside a transaction the test opens itself. The rollback then
        // removes whatever was written before the fault, so the next case finds an empty library
        // again.
        ProjectWriter::Result result;
        EXPECT_TRUE (library.exec ("BEGIN IMMEDIATE"));
        const auto error = storeScannedProject (library.db, project, result, 0, &encoded);
        EXPECT_TRUE (library.exec ("ROLLBACK"));
        EXPECT_TRUE (error.startsWith (c.error)) << c.name << " encoded before: " << error;
    }
}

// A note without a key breaks the content hash before any packet is written. Encoding ahead of the
// store meets the same fault outside the database, and must carry it along so that the store
// reports it word for word.
TEST_F (ImportWriterTest, notesThatCannotBePackedEndTheStoreWithTheSameTextWhenPackedBefore)
{
    auto project = smallProject ("/a.dawproject");
    project.clips[1].contents[0].notes[0].key.clear();
    const auto inline_ = storeFails (project);
    EXPECT_TRUE (inline_.startsWith ("Inhaltshash nicht zu rechnen: note 0: key is empty")) << inline_;

    const auto encoded = encodeStoreRows (project);
    // The fault must not make the encoding count as foreign. If fits returned false, the store
    // would compute everything itself and the comparison below would test the same path twice.
    ASSERT_TRUE (encoded.fits (project));
    ProjectWriter::Result result;
    EXPECT_TRUE (library.exec ("BEGIN IMMEDIATE"));
    EXPECT_EQ (storeScannedProject (library.db, project, result, 0, &encoded), inline_);
    EXPECT_TRUE (library.exec ("ROLLBACK"));
}

// Tracks and channels read their flags by different rules, and numbers that do not parse become
// NULL instead of refusing the project. The values are chosen so that both the accepted and the
// dropped form of a text appear.
TEST_F (ImportWriterTest, tracksChannelsAndScenesKeepTheirOrderFlagsAndNumbers)
{
    auto project = smallProject ("/a.dawproject");
    // A track takes "true" but not "1": t1 ends up with a NULL mute and t2, set to "true" below,
    // with 1. For the channels further down "1" does count, and "off" gives NULL.
    project.tracks[0].muted = "1";
    project.tracks[0].volume = "0.75";
    // Not a number, so the column stays NULL, while the volume "0.75" is kept. The loaded flag is
    // stored as its text and not turned into 0 or 1.
    project.tracks[0].pan = "loud";
    project.tracks[0].loaded = "true";
    project.tracks[1].parentId = "t1";
    project.tracks[1].muted = "true";
    ProjectChannel master;
    master.id = "m";
    master.muted = "1";
    master.volume = "1.5";
    ProjectChannel fx;
    fx.id = "fx";
    fx.muted = "off";
    project.channels = {master, fx};
    project.scenes = {{"sc1", std::string ("Intro"), std::nullopt, std::nullopt}};

    library.store (project);

    EXPECT_EQ (library.column ("SELECT daw_id || ':' || position || ':' || ifnull(muted, 'NULL') || ':' || "
                               "ifnull(volume, 'NULL') || ':' || ifnull(pan, 'NULL') || ':' || ifnull(loaded, 'NULL') "
                               "FROM tracks ORDER BY position"),
               "t1:0:NULL:0.75:NULL:true|t2:1:1:NULL:NULL:NULL")
        << "a track flag is only true or false";
    // The model names a parent by its DAW id, the table by row id. The join back to t1 proves that
    // the id was translated and points at the right row.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM tracks c JOIN tracks p ON c.parent_track_id = p.id "
                                "WHERE c.daw_id = 't2' AND p.daw_id = 't1'"),
               1);
    EXPECT_EQ (library.column ("SELECT daw_id || ':' || ifnull(muted, 'NULL') || ':' || ifnull(volume, 'NULL') "
                               "FROM channels ORDER BY position"),
               "m:1:1.5|fx:NULL:NULL");
    EXPECT_EQ (library.column ("SELECT daw_id || ':' || name FROM scenes"), "sc1:Intro");
}

// A use key names what a clip plays, the ordinal tells apart clips with the same key, and the
// arrangement index counts the outer arrangement clips of one track. The project mixes every
// source a key can come from: notes id, audio id, hash, inner clip and slot.
TEST_F (ImportWriterTest, outerClipsGetTheirUseKeysOrdinalsAndArrangementIndexes)
{
    auto project = smallProject ("/a.dawproject");
    project.scenes = {{"sc1", std::nullopt, std::nullopt, std::nullopt}};
    project.clips.clear();
    // Three clips of one notes content id: one key, ordinals 1 to 3.
    for (const auto* time : {"0", "4", "8"})
        project.clips.push_back (notesClip ("t1", "shared", time, {note ("0", "60")}));
    // Audio content id, and no content ids at all (the key falls back to the hash).
    auto audio = audioClip ("t2", "/s/a.wav", std::string ("true"), "0");
    // The audio id gives the key "audio:a1". This clip is the first on t2, so its arrangement
    // index is 0 although three clips on t1 come before it: the index starts again for each track.
    audio.contents[0].id = "a1";
    project.clips.push_back (std::move (audio));
    project.clips.push_back (notesClip ("t2", "", "4", {note ("0", "50")}));
    // The daw id of a content inside an inner clip counts for its outer clip.
    auto outer = notesClip ("t1", "", "12", {});
    // The outer clip has no content id of its own, so the search goes down into the inner clip and
    // finds "deep". The inner clip gets neither key, ordinal nor index, since it is reached
    // through its parent.
    outer.innerClips.push_back (notesClip ("", "deep", "0", {note ("0", "70")}));
    outer.innerClips.back().placement = ClipPlacement::inner;
    project.clips.push_back (std::move (outer));
    // The content id n7 does not show up in the result: for a scene clip the slot decides the key,
    // giving "slot:slot-1". It has no place on the timeline, hence the reset time and the NULL
    // arrangement index.
    auto sceneClip = notesClip ("t2", "n7", "0", {});
    sceneClip.placement = ClipPlacement::scene;
    sceneClip.scene = "sc1";
    sceneClip.slot = "slot-1";
    sceneClip.time.reset();
    project.clips.push_back (std::move (sceneClip));
    project.clipAnalyses.resize (project.clips.size());

    const auto result = library.store (project);
    // Inner clips count too: three shared clips, the audio clip, the hashed clip, the outer clip
    // with its inner one, and the scene clip make 8.
    EXPECT_EQ (result.clipsWritten, 8);

    // column joins several rows with a bar, so a length of exactly 64 also shows that a single
    // clip fell back to its hash. The hash is read from the library and put into the expected
    // text, as its value is not what this test is about.
    const auto hash = library.column ("SELECT content_hash FROM clips WHERE use_key_raw LIKE 'hash:%'");
    EXPECT_EQ (hash.size(), 64u);
    EXPECT_EQ (library.column ("SELECT placement || ':' || ifnull(use_key_raw, '-') || ':' || ifnull(use_ordinal, "
                               "'-') || ':' || ifnull(arrangement_index, '-') FROM clips ORDER BY id"),
               "arrangement:notes:shared:1:0|arrangement:notes:shared:2:1|arrangement:notes:shared:3:2|"
               "arrangement:audio:a1:1:0|arrangement:hash:t2:" +
                   hash + ":1:1|arrangement:notes:deep:1:3|inner:-:-:-|scene:slot:slot-1:1:-");
    // An inner clip is written with the track of its parent, although the model leaves its track
    // empty.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clips c JOIN clips p ON c.parent_clip_id = p.id "
                                "WHERE c.placement = 'inner' AND c.track_id = p.track_id"),
               1);
}

// clipUseKey does not check the slot and returns the bare prefix. The refusal comes from a CHECK
// in the schema, so the message is the writer's general one for a row that was not written.
TEST_F (ImportWriterTest, aSceneClipWithoutSlotGetsTheEmptySlotKeyWhichTheSchemaRefuses)
{
    auto project = smallProject ("/a.dawproject");
    project.scenes = {{"sc1", std::nullopt, std::nullopt, std::nullopt}};
    project.clips[1].placement = ClipPlacement::scene;
    project.clips[1].scene = "sc1";
    EXPECT_EQ (clipUseKey (project.clips[1], "h"), "slot:");
    EXPECT_TRUE (storeFails (project).startsWith ("Zeile nicht geschrieben: CHECK constraint failed"));
}

// Two audio clips play the same file and the two clips of the small project hold notes, which
// makes four contents but one sample row. Sharing is by path, so the second content has to find
// the sample the first one created.
TEST_F (ImportWriterTest, contentsStoreNotesPacketsAndOneSampleRowPerAudioFile)
{
    auto project = smallProject ("/a.dawproject");
    auto first = audioClip ("t2", "/s/loop.wav", std::string ("true"), "0");
    first.contents[0].audioDuration = "2.5";
    first.contents[0].warps = {{"0", "0"}, {"4", "2.5"}};
    project.clips.push_back (std::move (first));
    project.clips.push_back (audioClip ("t2", "/s/loop.wav", std::string ("true"), "8"));
    // One rel on one note is enough to give the whole content an expressions packet. The second
    // notes content has none, which is the 0 in "1:0:NULL" below.
    project.clips[0].contents[0].notes[0].rel = "0.5";
    project.clipAnalyses.resize (project.clips.size());

    const auto result = library.store (project);
    EXPECT_EQ (result.contentsWritten, 4);
    // The count must be right before the rows are trusted: a sample reported as new twice would be
    // taken for two files by whoever reads the result.
    ASSERT_EQ (result.newSamples.size(), 1u);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM samples"), 1);
    EXPECT_EQ (library.integer ("SELECT count(DISTINCT sample_id) FROM contents WHERE kind = 'audio'"), 1);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM contents WHERE kind = 'audio' AND sample_id = "
                                "(SELECT id FROM samples)"),
               2);
    EXPECT_EQ (library.column ("SELECT note_count_raw || ':' || (expressions_pack IS NOT NULL) || ':' || "
                               "ifnull(sample_id, 'NULL') FROM contents WHERE kind = 'notes' ORDER BY id"),
               "2:1:NULL|1:0:NULL")
        << "a notes content without rel or expressions stores no expressions packet";
    EXPECT_EQ (library.column ("SELECT time || '>' || content_time FROM content_warps ORDER BY position"), "0>0|4>2.5");
}

/** The project's rows as the writer stores them in a library of their own, the writer
    set up by `setUp` and the library looked at by `look` before it goes. */
std::string rowsStoredBy (const Project& project, const std::function<void (ImportWriter&)>& setUp,
                          const std::function<void (StoreLibrary&)>& look = {})
{
    // A library of its own per call, so row ids start from the same point each time and two runs
    // can be compared as plain text.
    StoreLibrary library;
    ProjectWriter::Result result;
    EXPECT_TRUE (library.exec ("BEGIN IMMEDIATE"));
    ImportWriter writer (library.db, project, result);
    // The import time and uid are fixed because they land in the rows. With values taken from the
    // clock or drawn at random, two equal projects would never give equal text.
    writer.importedAt = 1700000000000;
    writer.uid = "uid-1";
    setUp (writer);
    // The project row goes first: writeProjectModel writes rows that refer to it. Both calls
    // return an empty text on success, and they share one transaction with the BEGIN above.
    EXPECT_EQ (insertProjectRow (writer), juce::String());
    EXPECT_EQ (writeProjectModel (writer), juce::String());
    EXPECT_TRUE (library.exec ("COMMIT"));
    if (look)
        look (library);
    return library.everyRow();
}

/** The project's rows as the writer stores them with the given group size. */
std::string rowsStoredInGroupsOf (const Project& project, int perStatement)
{
    // The callback checks the counts inside the run, since two libraries that both lost the same
    // rows would still compare equal. The clip points are those of three clips: 130, 64 and 3,
    // together 197.
    return rowsStoredBy (
        project, [perStatement] (ImportWriter& writer) { writer.pointRowsPerStatement = perStatement; },
        [] (StoreLibrary& library)
        {
            EXPECT_EQ (library.integer ("SELECT count(*) FROM project_tempo_changes"), 150);
            EXPECT_EQ (library.integer ("SELECT count(*) FROM clip_points"), 130 + 64 + 3);
            EXPECT_EQ (library.integer ("SELECT count(*) FROM content_warps"), 70);
        });
}

// Tempo changes, clip points and warps are written in groups; the library
// must hold the rows (ids, order, NULLs, texts) that writing them one by one
// gives, whether a table's rows fill whole groups, end in a tail or make
// less than one group.
TEST_F (ImportWriterTest, pointRowsWrittenInGroupsAreTheRowsWrittenOneByOne)
{
    // The counts are picked against the group sizes below. The 70 warps make ten full groups of 7
    // but one group of 64 and a tail of 6, and 150 tempo changes make two groups of 64 and a tail
    // of 22.
    auto project = smallProject ("/a.dawproject");
    for (int i = 0; i < 150; ++i)
    {
        TempoChangeRow change;
        change.time = std::to_string (i * 0.25);
        change.origin = i % 3 == 0 ? "ableton" : "dawproject";
        // Every fifth change is a time signature, 30 of the 150. Those rows carry no tempo and no
        // form while the others carry no numerator, so a statement that binds a value one row too
        // far shows up as a wrong NULL.
        if (i % 5 == 4)
        {
            change.kind = "signature";
            change.numerator = 3 + i % 4;
            change.denominator = 4;
        }
        else
        {
            change.kind = "tempo";
            change.tempo = std::to_string (120 + i % 17) + ".5";
            change.form = i % 2 == 0 ? "ramp" : "jump";
        }
        project.tempoChanges.push_back (change);
    }
    // Gaps in the optional fields follow steps of three and seven, so their pattern repeats after
    // 21 points and falls differently within each group. A field bound to its neighbour's row
    // would change the stored text.
    const auto points = [] (int count)
    {
        std::vector<ClipPoint> result;
        for (int i = 0; i < count; ++i)
            result.push_back ({std::to_string (i), i % 4 == 0 ? std::string ("-0.5") : std::to_string (i % 128),
                               i % 3 == 0 ? OptionalText() : OptionalText ("linear"),
                               i % 7 == 0 ? OptionalText ("normalized") : OptionalText()});
        return result;
    };
    project.clips[0].points = points (130);
    project.clips[1].points = points (64);
    auto audio = audioClip ("t2", "/s/loop.wav", std::string ("true"), "8");
    audio.points = points (3);
    for (int i = 0; i < 70; ++i)
        audio.contents[0].warps.push_back ({std::to_string (i), std::to_string (i * 0.5)});
    project.clips.push_back (std::move (audio));
    project.clipAnalyses.resize (project.clips.size());

    // One row per statement is the reference. The comparison uses EXPECT_TRUE so that a failure
    // names the group size and does not print two whole libraries.
    const auto oneByOne = rowsStoredInGroupsOf (project, 1);
    for (const int perStatement : {7, 64, defaultPointRowsPerStatement})
        EXPECT_TRUE (rowsStoredInGroupsOf (project, perStatement) == oneByOne) << perStatement << " per statement";
}

// Markers, labels and analysis rows go out through statements of several sizes, and a slip where
// one size ends and the next begins would lose, repeat or swap rows. Expected texts are built next
// to the model, so order and content are checked together.
TEST_F (ImportWriterTest, markersLabelsAndAnalysisRowsWrittenInGroupsKeepEveryRowInItsOrder)
{
    // Groups of sixteen, then of four, then single rows: each count meets another mix of them.
    for (const int count : {1, 4, 5, 16, 21, 39})
    {
        SCOPED_TRACE (count);
        // Row counts are read from the whole table, so each count needs its own library in place
        // of the fixture's.
        StoreLibrary fresh;
        auto project = smallProject ("/a.dawproject");
        // Outer clips beyond the first two, each with an analysis row of its own.
        std::string noteCounts = "nicht gerechnet|nicht gerechnet", features = "nicht gerechnet|nicht gerechnet";
        // For 39, the markers split into two sixteens, one four and three single rows. The
        // analysis rows are two more, 41, because the small project's clips keep theirs, and split
        // into two sixteens, two fours and one.
        for (int i = 0; i < count; ++i)
        {
            project.clips.push_back (notesClip ("t1", "m" + std::to_string (i), std::to_string (4 + i), {note ("0", "60")}));
            auto& analysis = project.clipAnalyses.emplace_back();
            analysis.noteCount = KnownInteger::of (100 + i, ValueOrigin::computed);
            // The values carry the clip's number, so a row written to the wrong clip is seen. For
            // i = 13 the expected text is "13,-1/0.5/1", the last part being 13 modulo 12.
            analysis.similarity = KnownClipFeatures::of ({{static_cast<signed char> (i), -1}, {0.5f}, {static_cast<signed char> (i % 12)}}, ValueOrigin::computed);
            noteCounts += "|" + std::to_string (100 + i);
            features += "|" + std::to_string (i) + ",-1/0.5/" + std::to_string (i % 12);
        }
        std::string markers, clipLabels;
        std::vector<RoleLabel> labels;
        for (int i = 0; i < count; ++i)
        {
            // The optional color and comment come and go at different steps. Marker 0 gives
            // "0:0.5:Teil 0:#ff0000:Notiz 0", marker 1 gives "1:1.5:Teil 1:-:-", and marker 3 has
            // a comment but no color.
            const auto n = std::to_string (i);
            project.markers.push_back ({n + ".5", "Teil " + n, i % 2 == 0 ? OptionalText ("#ff0000") : OptionalText(),
                                        i % 3 == 0 ? OptionalText ("Notiz " + n) : OptionalText()});
            markers += (i > 0 ? "|" : "") + n + ":" + n + ".5:Teil " + n + (i % 2 == 0 ? ":#ff0000" : ":-")
                       + (i % 3 == 0 ? ":Notiz " + n : ":-");
            labels.push_back ({"rolle " + n, i % 2 == 0 ? "notes" : "clip_name"});
        }
        // The labels belong to the second clip, the one on t2. The added clips are on t1, so the
        // query below can pick the labelled clip by its track.
        project.clipAnalyses[1].labels = ListOutcome<RoleLabel>::of (labels, ValueOrigin::computed);
        for (const auto& label : labels)
            clipLabels += (clipLabels.empty() ? "" : "|") + label.label + ":" + label.source;

        fresh.store (project);

        EXPECT_EQ (fresh.column ("SELECT position || ':' || time || ':' || name || ':' || ifnull(color, '-') || ':' "
                                 "|| ifnull(comment, '-') FROM markers ORDER BY id"),
                   markers);
        EXPECT_EQ (fresh.column ("SELECT count(DISTINCT id) = count(*) AND min(position) = 0 FROM markers"), "1");
        // Labels are sorted by the number after "rolle ", which starts at the seventh character.
        // Sorting the text itself would put 10 before 2 and not match the order in which the
        // expected text was built.
        EXPECT_EQ (fresh.column ("SELECT l.label || ':' || l.source FROM clip_labels l JOIN clips c ON c.id = l.clip_id "
                                 "JOIN tracks t ON t.id = c.track_id WHERE t.daw_id = 't2' "
                                 "ORDER BY CAST (substr (l.label, 7) AS INTEGER)"),
                   clipLabels);
        EXPECT_EQ (fresh.column ("SELECT count(*) FROM clip_labels"), std::to_string (count));
        EXPECT_EQ (fresh.column ("SELECT ifnull(a.note_count, a.note_count_reason) FROM clip_analysis a "
                                 "JOIN clips c ON c.id = a.clip_id ORDER BY c.id"),
                   noteCounts);
        EXPECT_EQ (fresh.column ("SELECT ifnull(melody || '/' || rhythm || '/' || chord, similarity_reason) FROM "
                                 "clip_similarity_features ORDER BY clip_id"),
                   features);
    }
}

/** The project's rows as the writer stores them, with its packets made before the store or by it. */
std::string rowsStored (const Project& project, const StoreEncoding* encoded)
{
    // A null encoding makes the writer build its packets during the store. Both variants run
    // through the same helper, so the source of the packets is the one difference between the two
    // texts.
    return rowsStoredBy (project, [encoded] (ImportWriter& writer) { writer.encoded = encoded; });
}

/** A REAPER project of two tracks with a MIDI item each, its notes drawn from the seed. */
std::string midiProject (int seed)
{
    // The text is complete enough for the reader to find tracks, items and notes, and depends on
    // nothing but the seed, so a run can be repeated exactly.
    std::string text = "<REAPER_PROJECT 0.1 \"7.51/win64\" 1763108963\n  TEMPO 97 4 4 0\n"
                       "  MARKER 1 0 \"Intro\" 0\n";
    for (int t = 0; t < 2; ++t)
    {
        text += "  <TRACK\n    NAME \"Lead " + std::to_string (t) + "\"\n";
        text += "    <ITEM\n      POSITION 0\n      LENGTH 8\n      NAME \"Idea\"\n      <SOURCE MIDI\n"
                "        HASDATA 1 960 QN\n";
        for (int n = 0; n < 12; ++n)
        {
            // The remainder keeps the pitch between 40 and 79. Seed 1 on the first track starts at
            // 40 + 7 = 47, written as 2f, and goes on with 52, written as 34.
            const int pitch = 40 + (seed * 7 + n * 5 + t * 3) % 40;
            char line[64];
            // The number after E is the distance in ticks from the event before: the first note
            // starts at once, later ones 240 ticks after the last note off. With 960 ticks to a
            // quarter, notes begin every 480 ticks and the last ends at 5520. Both lines take at
            // most 46 characters, which fits the buffer with its end mark.
            std::snprintf (line, sizeof line, "        E %d 90 %02x %02x\n        E 240 80 %02x 00\n",
                           n == 0 ? 0 : 240, pitch, 50 + n * 3, pitch);
            text += line;
        }
        text += "      >\n    >\n  >\n";
    }
    return text + ">\n";
}

// The scan makes the packets, feature texts, content hashes and set keys before
// it queues the store: the library must hold the bytes the writer makes itself,
// for read projects with notes and analysis rows, and for fixtures of other
// shapes (audio, inner clips).
TEST (StoreEncoding, packetsMadeBeforeTheStoreAreTheBytesTheStoreMakes)
{
    // The generated files are written below this folder, so it has to stay in scope until the last
    // scan has read them.
    TempFolder temp;
    std::vector<juce::File> files;
    for (const int seed : {1, 2})
    {
        files.push_back (temp.file ("song " + std::to_string (seed) + ".rpp"));
        const auto text = midiProject (seed);
        ASSERT_TRUE (files.back().replaceWithData (text.data(), text.size()));
    }
    for (const auto* path : {"reaper/test1.rpp", "dawproject/note-regions.dawproject", "ableton/example-120.als"})
    {
        const juce::String name (path);
        // The list writes folder and file name as one path; fixtureFile wants them apart, so the
        // path is split at its first slash. Fixtures that are missing are left out and do not fail
        // the test.
        const auto file = fixtureFile (name.upToFirstOccurrenceOf ("/", false, false).toRawUTF8(),
                                       name.fromFirstOccurrenceOf ("/", false, false).toRawUTF8());
        if (! fixtureMissing (file))
            files.push_back (file);
    }

    // These totals guard against an empty comparison: a reader that found no notes or labels would
    // let both ways of storing agree on nothing.
    std::size_t analyses = 0;
    std::size_t notesContents = 0;
    std::size_t labelled = 0;
    std::size_t calcSets = 0;
    for (const auto& file : files)
    {
        const auto read = scanProjectFile (file, nullptr, nullptr, {});
        ASSERT_TRUE (read.error.isEmpty()) << file.getFileName() << ": " << read.error;
        const auto encoded = encodeStoreRows (read.project);
        ASSERT_TRUE (encoded.fits (read.project)) << file.getFileName();
        analyses += encoded.analyses.size();
        notesContents += encoded.notesContents.size();
        // An empty key stands for a clip without a label set, so only filled keys are counted.
        for (const auto& set : encoded.setKeys.clipLabels)
            labelled += set.key.empty() ? 0 : 1;
        calcSets += encoded.setKeys.calcs.key.empty() ? 0 : 1;
        EXPECT_TRUE (rowsStored (read.project, &encoded) == rowsStored (read.project, nullptr)) << file.getFileName();
    }
    // The bounds can be met without any fixture: two generated projects with two items each give
    // four analysis rows and four notes contents, and one set of calculations per project gives
    // two.
    EXPECT_GE (analyses, 4u);
    EXPECT_GE (notesContents, 4u);
    EXPECT_GE (labelled, 1u);
    EXPECT_GE (calcSets, 2u);
}

// Most Live sets give every note one release velocity. The packets of the
// contents and of the sounding notes keep a rel the note before has already
// given once, and the project loaded for an export gives every note its rel.
TEST (StoreEncoding, aReleaseVelocityTheNotesShareIsStoredOnceAndEveryNoteReadsItBack)
{
    const auto file = fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (fixtureMissing (file))
        GTEST_SKIP();
    const auto read = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    StoreLibrary library;
    library.store (read.project);

    // Only contents with an expressions packet are summed, as the others add no bytes to the size
    // measured below. More than a thousand notes are required so that the two bytes per note
    // outweigh the fixed part of a packet.
    const auto notes = library.integer ("SELECT sum(note_count_raw) FROM contents WHERE expressions_pack IS NOT NULL");
    const auto packets = library.integer ("SELECT count(expressions_pack) FROM contents");
    ASSERT_GT (notes, 1000);
    // A repeated rel and the expression count are two bytes; a packet's frame and first rel fit in 64.
    EXPECT_LE (library.integer ("SELECT sum(length(expressions_pack)) FROM contents"), 2 * notes + 64 * packets);

    std::map<std::string, int> modelRels, loadedRels;
    // A std::function is used because the lambda calls itself for inner clips and needs a name it
    // can capture. It counts how often each rel text occurs, with "-" for a note without one,
    // under a prefix that keeps these counts apart from the sounding notes.
    std::function<void (const Clip&, std::map<std::string, int>&)> contentRels =
        [&contentRels] (const Clip& clip, std::map<std::string, int>& rels)
    {
        for (const auto& content : clip.contents)
            for (const auto& note : content.notes)
                ++rels["notes " + note.rel.value_or ("-")];
        for (const auto& inner : clip.innerClips)
            contentRels (inner, rels);
    };
    // Analyses whose expressions are unknown are passed over, since they have no packet. The
    // returned number of notes is what the size limit is worked out from.
    const auto soundingRels = [] (const Project& project, std::map<std::string, int>& rels)
    {
        juce::int64 sounding = 0;
        for (const auto& analysis : project.clipAnalyses)
            if (analysis.usedExpressions.known)
                for (const auto& note : analysis.usedExpressions.value.notes)
                {
                    ++rels["sounding " + note.rel.value_or ("-")];
                    ++sounding;
                }
        return sounding;
    };
    for (const auto& clip : read.project.clips)
        contentRels (clip, modelRels);
    const auto soundingNotes = soundingRels (read.project, modelRels);
    ASSERT_GT (soundingNotes, 1000);
    // count of a column leaves out NULL, so this is the number of packets and not of analysis
    // rows. One packet of 1,000 notes may take 2,064 bytes by this limit.
    const auto analysed = library.integer ("SELECT count(used_expressions) FROM clip_analysis");
    EXPECT_LE (library.integer ("SELECT sum(length(used_expressions)) FROM clip_analysis"),
               2 * soundingNotes + 64 * analysed);

    // The project view reads a clip's tree with its notes; the export loads the project.
    const auto projectId = library.integer ("SELECT id FROM projects");
    // Inner clips are left out here because readClipWithChildren brings them along and contentRels
    // walks down into them. Listing them as well would count their notes twice.
    const auto outerIds = juce::StringArray::fromTokens (
        juce::String (library.column ("SELECT id FROM clips WHERE placement <> 'inner' ORDER BY id")), "|", "");
    for (const auto& id : outerIds)
    {
        Clip clip;
        ASSERT_EQ (readClipWithChildren (library.db, id.getLargeIntValue(), clip), "") << id;
        contentRels (clip, loadedRels);
    }
    // The loaded project supplies the sounding notes, the clip trees read above supply the
    // contents. Together they must fill the same map as the model did before the store, so a lost
    // or altered rel changes a count.
    Project loaded;
    ASSERT_EQ (loadProjectFromDatabase (library.db, projectId, loaded), "");
    soundingRels (loaded, loadedRels);
    EXPECT_EQ (loadedRels, modelRels);
}

// A course of 1,024 changes or more is one packed row; one its packet refuses
// goes to the rows, where the table takes it or refuses it as it always did.
TEST (StoreEncoding, aDenseTempoCourseIsOnePackedRowUnlessItsPacketRefusesIt)
{
    // Builds a course of the wanted length and lets the caller alter the change in the middle,
    // where a fault lies inside the packet and not at its edge. An empty function leaves the
    // course as it is.
    const auto course = [] (int count, const std::function<void (TempoChangeRow&)>& change = {})
    {
        auto project = smallProject ("/a.als");
        project.clipAnalyses.resize (project.clips.size());
        for (int i = 0; i < count; ++i)
        {
            TempoChangeRow row;
            // Two neighbouring changes share one time, the ramp first and the jump after it, so
            // their order has to survive. The long fraction is compared as text later, and passing
            // it through a double would cut its digits.
            row.time = std::to_string (i / 2) + ".0700661317848817883";
            row.kind = "tempo";
            row.tempo = std::to_string (60 + i % 121) + ".25";
            row.form = i % 2 == 0 ? "ramp" : "jump";
            row.origin = "ableton";
            project.tempoChanges.push_back (row);
        }
        if (change)
            change (project.tempoChanges[(std::size_t) count / 2]);
        return project;
    };
    // rows and packs are the counts expected in the two tables. They exclude each other: a course
    // is stored either row by row or as one packet, and the last case expects neither because the
    // project is refused.
    struct Case
    {
        const char* what;
        int changes;
        std::function<void (TempoChangeRow&)> change;
        juce::int64 rows, packs;
        const char* error;
    };
    // 1,023 and 1,024 sit on both sides of the limit. In the third case one long text sends the
    // whole course of 2,000 to the rows, and in the fourth the fallback ends at the CHECK of the
    // table.
    const std::vector<Case> cases {
        { "1,023 changes", 1023, {}, 1023, 0, "" },
        { "1,024 changes", 1024, {}, 0, 1, "" },
        { "a tempo text of 300 bytes", 2000, [] (TempoChangeRow& r) { r.tempo = std::string (300, '1'); }, 2000, 0, "" },
        { "a tempo without its form", 2000, [] (TempoChangeRow& r) { r.form.reset(); }, 0, 0,
          "Zeile nicht geschrieben: CHECK constraint failed" },
    };
    for (const auto& given : cases)
    {
        SCOPED_TRACE (given.what);
        struct
        {
            Project project;
            juce::int64 rows, packs;
            const char* error;
        } c { course (given.changes, given.change), given.rows, given.packs, given.error };
        StoreLibrary library;
        ProjectWriter::Result result;
        const auto error = library.store (c.project, result);
        EXPECT_TRUE (error.startsWith (c.error)) << error;
        if (error.isEmpty())
        {
            EXPECT_EQ (library.integer ("SELECT count(*) FROM project_tempo_changes"), c.rows);
            EXPECT_EQ (library.integer ("SELECT count(*) FROM project_tempo_packs"), c.packs);
            std::vector<TempoChangeRow> back;
            // The reader gives back the same list whichever table holds the course, so callers
            // need not know how it was stored. The length is asserted first because the loop
            // indexes both lists by the same number.
            ASSERT_EQ (readTempoChanges (library.db, result.projectId, back), juce::String());
            ASSERT_EQ (back.size(), c.project.tempoChanges.size());
            for (std::size_t i = 0; i < back.size(); ++i)
                ASSERT_TRUE (back[i].time == c.project.tempoChanges[i].time && back[i].tempo == c.project.tempoChanges[i].tempo
                             && back[i].form == c.project.tempoChanges[i].form && back[i].kind == c.project.tempoChanges[i].kind
                             && back[i].origin == c.project.tempoChanges[i].origin)
                    << i;
            // The packet the scan makes before the store is the one the store makes.
            const auto encoded = encodeStoreRows (c.project);
            // This holds for courses on both sides of the limit, including the one whose packet is
            // refused: the encoding made beforehand must lead the store to the same choice of
            // table.
            EXPECT_TRUE (rowsStored (c.project, &encoded) == rowsStored (c.project, nullptr));
        }
    }
}

// An encoding of another project (here: one clip fewer) would shift every
// packet after it; the store leaves it aside and makes its own.
TEST_F (ImportWriterTest, anEncodingThatDoesNotFitTheProjectIsNotUsed)
{
    auto project = smallProject ("/a.dawproject");
    project.clipAnalyses.resize (project.clips.size());
    auto other = smallProject ("/a.dawproject");
    other.clips.pop_back();
    other.clipAnalyses.pop_back();
    const auto encoded = encodeStoreRows (other);
    // fits is what protects the store from pairing packets with the wrong clips, as they are
    // matched by position. Here the encoding covers one clip and the project has two.
    EXPECT_FALSE (encoded.fits (project));

    ProjectWriter::Result result;
    EXPECT_TRUE (library.exec ("BEGIN IMMEDIATE"));
    EXPECT_EQ (storeScannedProject (library.db, project, result, 0, &encoded), juce::String());
    EXPECT_TRUE (library.exec ("COMMIT"));
    // The expected number comes from an encoding of the right project. With the foreign one in
    // use, the second clip would have no packet and no hash, and both counts would fall short.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM contents WHERE notes_pack IS NOT NULL"),
               (juce::int64) encodeStoreRows (project).notesContents.size());
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clips WHERE content_hash IS NOT NULL"),
               (juce::int64) project.clips.size());
}

// The kind is forced to a value outside notes and audio. What matters is the sample column of such
// a row, which has to be NULL and not an id left over from an earlier content.
TEST_F (ImportWriterTest, aContentThatIsNeitherNotesNorAudioNamesNoSample)
{
    // A check of the schema would refuse the kind before the sample could be
    // seen; this trigger runs before the checks and reports what was bound.
    library.exec ("CREATE TEMP TRIGGER seen_sample BEFORE INSERT ON main.contents WHEN new.kind = 'unknown' BEGIN "
                  "SELECT CASE WHEN new.sample_id IS NULL THEN RAISE(ABORT, 'sample_id NULL') "
                  "ELSE RAISE(ABORT, 'sample_id set') END; END");
    auto project = smallProject ("/a.dawproject");
    // The writer binds the text 'unknown' for this value, which is what the trigger waits for. The
    // abort text comes back behind the writer's own prefix.
    project.clips[1].contents[0].kind = static_cast<ContentKind> (2);
    EXPECT_EQ (storeFails (project), "Zeile nicht geschrieben: sample_id NULL");
}

// One analysis is filled almost completely and the other almost not at all, so a row paired with
// the wrong clip would swap the two. Values that are not known are stored as a reason in a column
// beside them.
TEST_F (ImportWriterTest, analysisRowsPairWithOuterClipsInWritingOrder)
{
    auto project = smallProject ("/a.dawproject");
    auto& analysis = project.clipAnalyses[1];
    analysis.noteCount = KnownInteger::of (1, ValueOrigin::computed);
    analysis.pitchLow = KnownInt32::of (36, ValueOrigin::computed);
    analysis.pitchHigh = KnownInt32::of (36, ValueOrigin::computed);
    analysis.key = KnownText::of ("C major", ValueOrigin::computed);
    analysis.usedTicks = KnownInteger::of (3840, ValueOrigin::computed);
    analysis.usedNotes = ListOutcome<SoundingNote>::of (std::vector<SoundingNote> (1), ValueOrigin::computed);
    analysis.similarity = KnownClipFeatures::of ({{2, -1}, {0.5f, 0.25f}, {5}}, ValueOrigin::computed);
    analysis.labels = ListOutcome<RoleLabel>::of ({{"bass", "track_name"}}, ValueOrigin::computed);
    // The lowest pitch is known and the highest is not. The two share one reason column, so the
    // range counts as unknown and shows the reason given for the missing half.
    project.clipAnalyses[0].pitchLow = KnownInt32::of (60, ValueOrigin::computed);
    project.clipAnalyses[0].pitchHigh = KnownInt32::unknown ("kein hoechster Ton");

    library.store (project);

    // Each part shows the value or, where it is NULL, the reason. Clip 1 reads 1 note, range
    // 36-36, key, ticks and a packet of notes, while its expressions were never set and keep
    // "nicht gerechnet".
    EXPECT_EQ (library.column ("SELECT ifnull(a.note_count, a.note_count_reason) || ':' || "
                               "ifnull(a.pitch_low || '-' || a.pitch_high, a.pitch_reason) || ':' || "
                               "ifnull(a.key, a.key_reason) || ':' || ifnull(a.used_ticks, a.used_reason) || ':' || "
                               "(a.used_notes IS NOT NULL) || ':' || ifnull(a.used_expressions_reason, '-') "
                               "FROM clip_analysis a JOIN clips c ON c.id = a.clip_id ORDER BY c.id"),
               "nicht gerechnet:kein hoechster Ton:nicht gerechnet:nicht gerechnet:0:nicht gerechnet|"
               "1:36-36:C major:3840:1:nicht gerechnet");
    EXPECT_EQ (library.column ("SELECT ifnull(melody || '/' || rhythm || '/' || chord, similarity_reason) FROM "
                               "clip_similarity_features ORDER BY clip_id"),
               "nicht gerechnet|2,-1/0.5,0.25/5");
    // The label's clip is compared by track, which ties it to the second clip, the one on t2, and
    // not merely to any clip.
    EXPECT_EQ (library.column ("SELECT l.label || ':' || l.source || ':' || c.track_id FROM clip_labels l JOIN "
                               "clips c ON c.id = l.clip_id"),
               "bass:track_name:" + library.column ("SELECT id FROM tracks WHERE daw_id = 't2'"));
}

// An empty list means that no analysis was made and is allowed. This differs from a list that is
// too short, which the refusal test expects to fail.
TEST_F (ImportWriterTest, aProjectWithoutAnalysisRowsStoresItsClipsWithoutThem)
{
    auto project = smallProject ("/a.dawproject");
    project.clipAnalyses.clear();
    const auto result = library.store (project);
    EXPECT_EQ (result.clipsWritten, 2);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clip_analysis"), 0);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clip_similarity_features"), 0);
}

// Model rows name samples by path and clips by index; the tables need row ids. The test follows
// both translations back to the rows they should reach.
TEST_F (ImportWriterTest, sampleReferencesAndMissingSamplesLinkToTheirRows)
{
    auto project = smallProject ("/a.dawproject");
    project.clips.push_back (audioClip ("t2", "/s/found.wav", std::string ("true"), "4"));
    project.clipAnalyses.resize (project.clips.size());

    SampleRefRow found;
    found.state = "gefunden_bestaetigt";
    found.resolvedPath = "/s/found.wav";
    found.evidence = "Groesse stimmt";
    found.projectRoot = "/";
    // The copy keeps the same resolved path on purpose. Its sample link must still be NULL, which
    // shows that the state decides and not whether a sample with that path exists.
    SampleRefRow lost = found;
    lost.state = "nicht_gefunden";
    lost.resolvedPath = "/s/found.wav";
    project.sampleRefs = {found, lost};

    MissingSample labelled;
    labelled.fileName = "gone.wav";
    labelled.expectedPath = "/s/gone.wav";
    // Index 2 is the audio clip added above. It is the second clip on t2, so it appears below as
    // "1@t2", while index 0 is the first clip on t1.
    labelled.clipIndexes = {0, 2};
    labelled.lookupPath = "gone.wav";
    labelled.lookupSize = "100";
    // The scope "project" is replaced by the uid of the stored project, as the query below shows.
    // Without lookup data the scope is "-" and the path and size are NULL.
    labelled.lookupScope = "project";
    labelled.folderMatches = 3;
    MissingSample unlabelled;
    unlabelled.fileName = "other.wav";
    unlabelled.expectedPath = "/s/other.wav";
    unlabelled.choiceId = 9;
    project.missingSamples = {labelled, unlabelled};

    const auto result = library.store (project);

    EXPECT_EQ (library.column ("SELECT state || ':' || ifnull(sample_id = (SELECT id FROM samples), 'NULL') FROM "
                               "sample_refs ORDER BY id"),
               "gefunden_bestaetigt:1|nicht_gefunden:NULL");
    EXPECT_EQ (library.column ("SELECT ifnull(lookup_path, 'NULL') || ':' || ifnull(lookup_size, 'NULL') || ':' || "
                               "lookup_scope || ':' || ifnull(folder_matches, 'NULL') || ':' || "
                               "ifnull(choice_id, 'NULL') FROM missing_samples ORDER BY id"),
               "gone.wav:100:" + result.uid.toStdString() + ":3:NULL|NULL:NULL:-:NULL:9");
    EXPECT_EQ (library.column ("SELECT c.arrangement_index || '@' || t.daw_id FROM missing_sample_uses u JOIN clips c "
                               "ON c.id = u.clip_id JOIN tracks t ON t.id = c.track_id ORDER BY c.id"),
               "0@t1|1@t2");
}

} // namespace

// Label sets are stored once and shared between clips and between projects. Order within a clip's
// list must not matter, and deleting one owner must not take the set from another.
TEST_F (ImportWriterTest, clipsWithTheSameLabelsShareOneStoredSetAndShowThemSorted)
{
    using namespace sarnik::SarnikStudioQueries;
    using Labels = std::vector<RoleLabel>;
    using Tags = std::vector<StudioTypeTag>;
    // The third label contains an at sign, a comma and a colon, so any key or joined text built
    // from labels has to keep such characters apart from its own separators.
    const Labels bass = {{"bass", "track_name"}, {"bass", "clip_name"}, {"a@1,1:b", "notes"}};
    struct Case
    {
        const char* path;
        std::vector<std::optional<Labels>> clips; // none: the labels could not be computed
    };
    // Three clips list the same three labels in different orders and a fourth has "drums". The
    // remaining two have a failed list and an empty one, and neither of them gets a set.
    const Case cases[] = {
        {"/a.dawproject", {bass, Labels {bass[2], bass[0], bass[1]}, Labels {{"drums", "notes"}}}},
        {"/b.dawproject", {Labels {bass[1], bass[2], bass[0]}, std::nullopt, Labels {}}},
    };
    for (const auto& c : cases)
    {
        auto project = smallProject (c.path, c.path);
        project.clips.push_back (notesClip ("t1", "n3", "8", {note ("0", "48")}));
        project.clipAnalyses.resize (project.clips.size());
        for (std::size_t i = 0; i < c.clips.size(); ++i)
            project.clipAnalyses[i].labels = c.clips[i].has_value()
                                                 ? ListOutcome<RoleLabel>::of (*c.clips[i], ValueOrigin::computed)
                                                 : ListOutcome<RoleLabel>::failed ("nicht gerechnet");
        library.store (project);
    }
    // Two sets exist, one with three entries and one with one, which makes 4. The links are also
    // 4: three clips of the first project and one of the second.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM label_sets"), 2);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM label_set_entries"), 4);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clip_label_sets"), 4);

    const Tags sorted = {{"a@1,1:b", "notes"}, {"bass", "clip_name"}, {"bass", "track_name"}};
    // Reads through the studio query, so the test sees what a user of the library would get. A
    // failed list and an empty one look the same here: both come back with no labels.
    const auto studioLabels = [this]
    {
        std::vector<StudioClipRow> clips;
        std::vector<ProjectCalcList> calcs;
        EXPECT_EQ (queryStudioClips (library.db, clips, calcs), "");
        std::vector<Tags> labels;
        for (const auto& clip : clips)
            labels.emplace_back (clip.labels->begin(), clip.labels->end());
        return labels;
    };
    EXPECT_EQ (studioLabels(), (std::vector<Tags> {sorted, sorted, {{"drums", "notes"}}, sorted, {}, {}}));

    // The set the first project shared stays with the second.
    ASSERT_TRUE (library.exec ("DELETE FROM projects WHERE path = '/a.dawproject'"));
    EXPECT_EQ (studioLabels(), (std::vector<Tags> {sorted, {}, {}}));

    // A clip holds each label and source once.
    auto twice = smallProject ("/c.dawproject", "sum-c");
    // The same label and source twice breaks the UNIQUE rule and refuses the whole project. The
    // count of 1 afterwards is the second project from above, still in place.
    twice.clipAnalyses[0].labels = ListOutcome<RoleLabel>::of ({bass[0], bass[1], bass[0]}, ValueOrigin::computed);
    ProjectWriter::Result result;
    const auto error = library.store (twice, result);
    EXPECT_TRUE (error.contains ("UNIQUE constraint failed")) << error;
    EXPECT_EQ (library.integer ("SELECT count(*) FROM projects"), 1);
}
