// The notes of a track read from a stored project: the first note clip of the
// track with the notes of its inner clips, its length and unit, and the
// project's tempo and time signature.

#include "Core/Database/Queries/TrackNoteReads.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

TEST (TrackNoteClips, choosesTheFirstNoteClipOfTheTrackAndReadsItsInnerNotes)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    project.tempo = "90";
    project.timeSigNum = "3";
    project.timeSigDen = "4";
    // t1: a container at 0 whose notes lie in an inner clip, then the plain clip at 0 with a higher index.
    Clip container;
    container.placement = ClipPlacement::arrangement;
    container.track = "t1";
    container.time = "0";
    container.duration = "32";
    container.loopStart = "4";
    container.loopEnd = "12";
    container.timeUnit = "seconds";
    Clip inner = notesClip ("", "", "2", {note ("0.5", "70"), note ("1", "71")});
    inner.placement = ClipPlacement::inner;
    container.innerClips.push_back (inner);
    project.clips.insert (project.clips.begin(), container);
    project.clips[1].time = "0";
    project.clipAnalyses.resize (project.clips.size());
    library.store (project);

    const auto projectId = library.integer ("SELECT id FROM projects");
    const auto t1 = library.integer ("SELECT id FROM tracks WHERE daw_id='t1'");
    const auto t2 = library.integer ("SELECT id FROM tracks WHERE daw_id='t2'");
    const auto plain = library.integer ("SELECT c.id FROM clips c JOIN contents o ON o.clip_id=c.id "
                                        "JOIN tracks t ON t.id=c.track_id WHERE t.daw_id='t1' AND c.placement<>'inner'");
    ASSERT_GT (projectId, 0);

    std::vector<TextNote> notes;
    std::optional<double> length;
    std::string unit;
    ASSERT_TRUE (loadTrackNoteClips (library.db, projectId, {t1, 0}, notes, &length, &unit));
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].key, "70");
    EXPECT_EQ (notes[0].time, "0.5"); // stored texts, no offset of the inner clip
    EXPECT_EQ (length, std::optional<double> (8.0));
    EXPECT_EQ (unit, "seconds");

    notes.clear();
    ASSERT_TRUE (loadTrackNoteClips (library.db, projectId, {t1, plain}, notes, &length, &unit));
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].key, "60");
    EXPECT_EQ (length, std::optional<double> (4.0));
    EXPECT_EQ (unit, "beats");

    // A clip of another track, and a project that does not exist: no row, no notes, no failure.
    notes.clear();
    EXPECT_TRUE (loadTrackNoteClips (library.db, projectId, {t2, plain}, notes, &length));
    EXPECT_TRUE (loadTrackNoteClips (library.db, projectId + 7, {t1, 0}, notes));
    EXPECT_TRUE (notes.empty());

    std::string tempo, numerator, denominator;
    ASSERT_TRUE (loadProjectTempoAndMeter (library.db, projectId, tempo, numerator, denominator));
    EXPECT_EQ (tempo + " " + numerator + "/" + denominator, "90 3/4");
    EXPECT_FALSE (loadProjectTempoAndMeter (library.db, projectId + 7, tempo, numerator, denominator));
}
