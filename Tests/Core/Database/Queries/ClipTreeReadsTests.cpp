// A stored clip read back with everything below it, depth first and without
// recursion; nesting beyond the limit and damaged packets end the read with
// their messages; and the tempo changes in stored order, whose failed steps
// never read as success.

#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/TempoChangeReads.h"

#include "Core/Database/Queries/InterruptedStatement.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Builds from the inside out and returns the outermost of the levels. Only the innermost clip has
// notes. The time tells the levels apart: nested (3) gives a clip at "2" around one at "1" around
// one at "0". A level of 1 or less gives just the innermost clip.
Clip nested (int levels)
{
    Clip inner;
    inner.placement = ClipPlacement::inner;
    inner.time = "0";
    ClipContent notes;
    notes.notes.push_back (note ("0", "60"));
    inner.contents.push_back (notes);
    for (int i = 1; i < levels; ++i)
    {
        Clip outer;
        outer.placement = ClipPlacement::inner;
        outer.time = std::to_string (i);
        // inner is moved from here and gets a new value on the next line, so it is not read in
        // between.
        outer.innerClips.push_back (std::move (inner));
        inner = std::move (outer);
    }
    return inner;
}

std::int64_t firstClipId (StoreLibrary& library, const char* placement)
{
    return library.integer ("SELECT min(id) FROM clips WHERE placement = '" + juce::String (placement) + "'");
}

/** Adds inner clips below the clip, one in the other, as a damaged or crafted library could hold them. */
void chainBelow (StoreLibrary& library, std::int64_t clipId, int levels)
{
    // The new rows take project and track from the clip they hang on, so that they belong to the
    // same project.
    const auto project = library.integer ("SELECT project_id FROM clips WHERE id = " + juce::String (clipId));
    const auto trackId = library.integer ("SELECT track_id FROM clips WHERE id = " + juce::String (clipId));
    auto parent = clipId;
    for (int i = 0; i < levels; ++i)
    {
        // Written straight into the table instead of through library.store, so the depth is not
        // bound by what a stored project may hold.
        library.exec ("INSERT INTO clips (project_id, parent_clip_id, track_id, placement) VALUES (" + juce::String (project)
                      + ", " + juce::String (parent) + ", " + juce::String (trackId) + ", 'inner')");
        // Read directly after the insert, before another one can change it. The new row becomes
        // the parent of the next, which makes a chain rather than siblings.
        parent = library.db.lastInsertRowId();
    }
}

int depthOf (const Clip& clip)
{
    // Follows the first inner clip of each level in a loop, so siblings are not looked at and a
    // deep chain uses no stack. A clip without inner clips has depth 0.
    int depth = 0;
    for (const auto* current = &clip; ! current->innerClips.empty(); current = &current->innerClips.front())
        ++depth;
    return depth;
}
} // namespace

TEST (ClipTreeReads, aClipComesBackWithItsPartsAndItsInnerClipsInOrder)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    auto& clip = project.clips[0];
    clip.name = "Outer";
    clip.points = {{"0", "0.5", std::string ("linear"), std::nullopt}};
    ClipCurve curve;
    curve.expression = "channelController";
    curve.controller = "7";
    curve.points = {{"0", "0.1", std::nullopt}, {"1", "0.9", std::nullopt}};
    clip.curves.push_back (curve);
    // Set on the first note alone, so the read has to keep a value and a missing one apart within
    // the same content.
    clip.contents[0].notes[0].rel = "0.25";
    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "/samples/kick.wav";
    audio.external = std::string ("true");
    // Warps go on the second content only; the checks below expect 2 there and 0 on the first.
    audio.warps = {{"0", "0"}, {"4", "2"}};
    clip.contents.push_back (audio);
    clip.innerClips.push_back (nested (3));
    // A sibling after the deep branch, with no time and no contents. It must come back beside the
    // nested clip, not somewhere inside it.
    Clip second;
    second.placement = ClipPlacement::inner;
    second.name = "Second";
    clip.innerClips.push_back (second);
    library.store (project);

    Clip read;
    ASSERT_EQ (readClipWithChildren (library.db, firstClipId (library, "arrangement"), read), "");
    EXPECT_EQ (read.placement, ClipPlacement::arrangement);
    // The track comes back as the key the project used, not as a row id.
    EXPECT_EQ (read.track, "t1");
    EXPECT_EQ (read.scene, std::nullopt);
    EXPECT_EQ (read.name, "Outer");
    ASSERT_EQ (read.points.size(), 1u);
    EXPECT_EQ (read.points[0].interpolation, "linear");
    ASSERT_EQ (read.curves.size(), 1u);
    EXPECT_EQ (read.curves[0].points.size(), 2u);
    ASSERT_EQ (read.contents.size(), 2u);
    EXPECT_EQ (read.contents[0].notes[0].rel, "0.25");
    EXPECT_EQ (read.contents[0].notes[1].rel, std::nullopt);
    EXPECT_EQ (read.contents[1].filePath, "/samples/kick.wav");
    EXPECT_EQ (read.contents[1].warps.size(), 2u);
    EXPECT_EQ (read.contents[0].warps.size(), 0u);
    ASSERT_EQ (read.innerClips.size(), 2u);
    EXPECT_EQ (read.innerClips[0].placement, ClipPlacement::inner);
    EXPECT_EQ (read.innerClips[0].time, "2") << "the grandchildren sit in the child";
    // nested (3) is three clips in a row, so two levels lie below its outermost one.
    EXPECT_EQ (depthOf (read.innerClips[0]), 2);
    EXPECT_EQ (read.innerClips[1].name, "Second");

    // read is still filled from the successful call, which is what makes the reset check after it
    // meaningful.
    EXPECT_EQ (readClipWithChildren (library.db, 4242, read), "Kein Clip mit der Kennung 4242");
    EXPECT_EQ (read.name, std::nullopt) << "the record is reset";
}

TEST (ClipTreeReads, deepNestingIsReadWithoutRecursionUpToItsLimit)
{
    StoreLibrary library;
    library.store (smallProject ("/music/a.dawproject"));
    // The lowest and the highest id give two different arrangement clips, one for each side of the
    // limit.
    const auto first = firstClipId (library, "arrangement");
    const auto second = library.integer ("SELECT max(id) FROM clips WHERE placement = 'arrangement'");
    // Exactly the limit must still be read, and one level more must fail. This pins the boundary
    // itself.
    chainBelow (library, first, maxClipNesting);
    chainBelow (library, second, maxClipNesting + 1);

    Clip read;
    ASSERT_EQ (readClipWithChildren (library.db, first, read), "");
    EXPECT_EQ (depthOf (read), maxClipNesting);
    // The message names the outer clip that was asked for, not the inner one where the limit was
    // passed.
    EXPECT_EQ (readClipWithChildren (library.db, second, read), "Clips zu tief verschachtelt: " + juce::String (second));
}

TEST (ClipTreeReads, aDamagedPacketEndsTheReadWithItsMessage)
{
    struct Case
    {
        const char* column;
        const char* table;
        const char* message;
    };
    // Each case damages one kind of packet and expects the message that belongs to it, so a
    // failure can be traced to the right column.
    const Case cases[] = {
        {"notes_pack", "contents", "Notenpaket nicht lesbar: "},
        {"expressions_pack", "contents", "Notenausdruecke nicht lesbar: "},
        {"points_pack", "clip_curves", "Clip-Kurve nicht lesbar: "},
    };
    for (const auto& c : cases)
    {
        // A fresh library for each case, so that damage from one does not reach the next.
        StoreLibrary library;
        auto project = smallProject ("/music/a.dawproject");
        // The UPDATE below changes only packets that exist, so the clip gets a note value and a
        // curve to give it something to damage.
        project.clips[0].contents[0].notes[0].rel = "0.5";
        ClipCurve curve;
        curve.expression = "pitchBend";
        curve.points = {{"0", "0.5", std::nullopt}};
        project.clips[0].curves.push_back (curve);
        library.store (project);
        // The table's update trigger is removed first, so the raw write runs without it.
        library.exec ("DROP TRIGGER IF EXISTS " + juce::String (c.table) + "_bu");
        // NULL columns are left alone: they stand for no packet, and the test is about one that is
        // there but unreadable.
        library.exec ("UPDATE " + juce::String (c.table) + " SET " + c.column + " = X'535250' WHERE " + c.column + " IS NOT NULL");

        Clip read;
        const auto error = readClipWithChildren (library.db, firstClipId (library, "arrangement"), read);
        // Compares the prefix alone, because the cause reported by the decoder follows it.
        EXPECT_TRUE (error.startsWith (c.message)) << c.column << ": " << error;
    }
}

TEST (TempoChangeReads, changesComeInStoredOrderAndAFailedStepIsAnError)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    TempoChangeRow jump;
    jump.time = "8";
    jump.kind = "tempo";
    jump.tempo = "140";
    jump.form = "jump";
    jump.origin = "dawproject";
    TempoChangeRow signature;
    signature.time = "0";
    signature.kind = "signature";
    signature.numerator = 3;
    signature.denominator = 4;
    signature.origin = "dawproject";
    // The change at time 8 is stored before the one at time 0, so sorting by time would swap the
    // two rows.
    project.tempoChanges = {jump, signature};
    const auto stored = library.store (project);

    // Starts with three blank rows. Two afterwards means that the read replaces the contents
    // instead of appending to them.
    std::vector<TempoChangeRow> rows (3);
    ASSERT_EQ (readTempoChanges (library.db, stored.projectId, rows), "");
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].time, "8") << "stored order, not time order";
    // A tempo change has no signature, and its numerator reads as 0, while a missing tempo on the
    // signature row reads as no value.
    EXPECT_EQ (rows[0].numerator, 0);
    EXPECT_EQ (rows[1].numerator, 3);
    EXPECT_EQ (rows[1].tempo, std::nullopt);

    // Makes the read of this table fail while it is running. A loop that simply stops when there
    // is no further row would take that for the end and report success, so the error text is
    // checked.
    InterruptedStatement busy (library.db.connection, "FROM project_tempo_changes");
    EXPECT_EQ (readTempoChanges (library.db, stored.projectId, rows), "interrupted");
}

TEST (TempoChangeReads, changesComePositionOrderedWhereTheTableHoldsThemOutOfOrderOrInterleaved)
{
    // The stored rows are laid out anew in the table: read in one pass by rowid,
    // they must still come in position order and only the project's own.
    struct Case
    {
        const char* name;
        const char* layout;
    };
    // Project A is laid out as positions 3, 2, 1, 0, then as 0 and 1, 2, 3 with B's rows between
    // them, then as 0, 2, 1, 3. In the last one the first and last rows are in place, so a check
    // of the ends alone would not notice. B's own rows stay in order throughout.
    const Case cases[] = {
        {"reversed", "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?A ORDER BY position DESC;"
                     "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?B ORDER BY position;"},
        {"interleaved", "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?A AND position = 0;"
                        "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?B ORDER BY position;"
                        "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?A AND position > 0 "
                        "ORDER BY position;"},
        {"swapped in the middle",
         "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?A ORDER BY CASE position "
         "WHEN 1 THEN 2 WHEN 2 THEN 1 ELSE position END;"
         "INSERT INTO project_tempo_changes SELECT * FROM kept WHERE project_id = ?B ORDER BY position;"},
    };
    for (const auto& c : cases)
    {
        StoreLibrary library;
        std::int64_t ids[2] = {};
        for (int p = 0; p < 2; ++p)
        {
            auto project = smallProject (p == 0 ? "/music/a.dawproject" : "/music/b.dawproject");
            for (int k = 0; k < 4; ++k)
            {
                TempoChangeRow row;
                // Project 0 gets the times 0 to 3 and project 1 gets 100 to 103, so a time shows
                // both the position and the project a row came from.
                row.time = std::to_string (p * 100 + k);
                row.kind = "tempo";
                row.tempo = "120";
                row.form = "jump";
                row.origin = "dawproject";
                project.tempoChanges.push_back (row);
            }
            ids[p] = library.store (project).projectId;
        }
        // ?A and ?B are plain text markers, replaced here by the two project ids before the SQL
        // runs.
        const auto layout = juce::String (c.layout)
                                .replace ("?A", juce::String (ids[0]))
                                .replace ("?B", juce::String (ids[1]));
        // Copies the rows aside, empties the table and fills it again in the layout's order. The
        // temporary table lives on this library's connection, so the next case can create its own.
        ASSERT_TRUE (library.exec ("CREATE TEMP TABLE kept AS SELECT * FROM project_tempo_changes;"
                                   "DELETE FROM project_tempo_changes;"
                                   + layout))
            << c.name;

        // Both projects are read, since a wrong handling of the interleaved rows could lose or add
        // rows on either side.
        for (int p = 0; p < 2; ++p)
        {
            std::vector<TempoChangeRow> rows;
            ASSERT_EQ (readTempoChanges (library.db, ids[p], rows), "") << c.name;
            std::vector<std::string> times;
            for (const auto& row : rows)
                times.push_back (row.time.value_or ("none"));
            // The expected list is written out in position order, whatever the layout: 0 to 3 for
            // the first project, 100 to 103 for the second.
            const auto base = p * 100;
            EXPECT_EQ (times, (std::vector<std::string> {std::to_string (base), std::to_string (base + 1),
                                                         std::to_string (base + 2), std::to_string (base + 3)}))
                << c.name << ", project " << p;
        }
    }
}
