// The filter studio's clip reads: the used notes of many clips at once,
// however many ids are asked for; one clip's used notes decoded; the clips
// that play a sample through their inner clips; the clips of one fingerprint
// with their projects' counts and bar numbers.

#include "Core/Database/Queries/ClipQueries.h"

#include "Core/Model/CalcVersions.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik::SarnikStudioQueries;

SoundingNote heard (std::int64_t time, std::int32_t key)
{
    SoundingNote n;
    n.time = time;
    n.duration = 480;
    n.key = key;
    return n;
}

/** A project of notes clips at these beats, each with used notes and the fingerprint. */
Project fingerprinted (const std::string& path, const std::vector<std::string>& times, const std::string& fingerprint,
                       const std::string& title)
{
    // Starts from the small project but replaces its tracks and clips, so the number of clips
    // equals the number of times given. The path and index make the clip names distinct across
    // projects.
    auto project = smallProject (path);
    project.title = title;
    project.tracks = {track ("t1")};
    // The bar numbers and the ticks per bar expected in the tests below rest on this 4/4
    // signature.
    project.timeSigNum = "4";
    project.timeSigDen = "4";
    project.clips.clear();
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        project.clips.push_back (notesClip ("t1", path + std::to_string (i), times[i], {note ("0", "60")}));
        project.clips.back().timeUnit = "beats";
    }
    // One analysis for each clip, so this has to follow the loop that adds the clips.
    project.clipAnalyses.resize (project.clips.size());
    for (auto& analysis : project.clipAnalyses)
    {
        analysis.usedNotes = ListOutcome<SoundingNote>::of ({heard (0, 60)}, ValueOrigin::computed);
        // As long as one 4/4 bar here, which the summary test reads back as 3840 ticks.
        analysis.usedTicks = KnownInteger::of (3840, ValueOrigin::computed);
        analysis.fingerprint = KnownText::of (fingerprint, ValueOrigin::computed);
        // Unknown with a reason rather than an empty list; the decoded result then has no
        // expressions value.
        analysis.usedExpressions = KnownUsedExpressions::unknown ("keine");
    }
    // Records these calculations at their current versions, so that the stored results count as
    // current. The summary test checks this through soundingCurrent and usedCurrent.
    for (const char* calc : {"fingerabdruck", "klingende-noten", "wie-benutzt"})
        project.calcs.push_back ({calc, currentCalcVersion (calc)});
    return project;
}

std::vector<std::int64_t> clipIds (StoreLibrary& library)
{
    std::vector<std::int64_t> ids;
    // column joins the values of its rows with "|", so the text is split again here. Sorting by id
    // gives the order in which the clips were stored.
    const auto text = library.column ("SELECT id FROM clips ORDER BY id");
    for (const auto& id : juce::StringArray::fromTokens (juce::String (text), "|", ""))
        ids.push_back (id.getLargeIntValue());
    return ids;
}
} // namespace

TEST (ClipQueries, theUsedNotesSummaryTakesAnyNumberOfIds)
{
    StoreLibrary library;
    library.store (fingerprinted ("/music/a.dawproject", {"0", "4"}, "f1", "A"));
    auto ids = clipIds (library);
    ASSERT_EQ (ids.size(), 2u);

    std::vector<UsedNotesRow> rows;
    // The unknown id in the middle gives no row and does not stop the one after it from being
    // read.
    ASSERT_EQ (queryClipUsedNotesSummary (library.db, {ids[0], 999999, ids[1]}, rows), "");
    EXPECT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].ticksPerBar, 3840);
    EXPECT_TRUE (rows[0].soundingCurrent && rows[0].usedCurrent);
    EXPECT_FALSE (rows[0].usedNotesPacket.empty());

    // Far more ids than one statement may hold parameters for.
    std::vector<std::int64_t> many (40000);
    // Filler ids from 1000000 to 1039999, far above those of the two stored clips.
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = 1000000 + (std::int64_t) i;
    // One real id sits in the middle and one at the very end, so a read that dropped a later part
    // of the list would miss one.
    many[20000] = ids[0];
    many.back() = ids[1];
    ASSERT_EQ (queryClipUsedNotesSummary (library.db, many, rows), "");
    // Collected into a set because the order of the rows does not matter here.
    std::set<std::int64_t> found;
    for (const auto& row : rows)
        found.insert (row.clipId);
    EXPECT_EQ (found, (std::set<std::int64_t> {ids[0], ids[1]}));

    // An empty list succeeds and clears the rows from the call before.
    ASSERT_EQ (queryClipUsedNotesSummary (library.db, {}, rows), "");
    EXPECT_TRUE (rows.empty());
}

TEST (ClipQueries, oneClipsUsedNotesAreDecodedWithTheirExpressions)
{
    StoreLibrary library;
    library.store (fingerprinted ("/music/a.dawproject", {"0"}, "f1", "A"));
    const auto id = clipIds (library).front();

    ClipUsedNotes result;
    ASSERT_EQ (loadClipUsedNotes (library.db, id, result), "");
    // decoded is a pair: the notes first, then the optional expressions.
    ASSERT_TRUE (result.decoded.has_value());
    EXPECT_EQ (result.decoded->first.size(), 1u);
    EXPECT_FALSE (result.decoded->second.has_value()) << "no expressions stored";
    EXPECT_EQ (result.trackName, "Track t1");

    // The result still holds the clip read above, so this also checks that a failed load resets
    // it.
    EXPECT_EQ (loadClipUsedNotes (library.db, id + 100, result), "Clip not found");
    EXPECT_FALSE (result.decoded.has_value());

    // The trigger is dropped first, so the raw UPDATE that damages the packet runs without it.
    library.exec ("DROP TRIGGER IF EXISTS clip_analysis_bu");
    library.exec ("UPDATE clip_analysis SET used_notes = X'00'");
    const auto error = loadClipUsedNotes (library.db, id, result);
    // Only the start of the message is compared, since the decoder's own detail follows it.
    EXPECT_TRUE (error.startsWith ("Used notes packet is unreadable: ")) << error;
    EXPECT_FALSE (result.decoded.has_value());
    // The stored byte is still handed out although it could not be decoded.
    EXPECT_EQ (result.usedNotesPacket.size(), 1u);
}

TEST (ClipQueries, clipsOfAFingerprintComeByTheirProjectsCountWithTheirBars)
{
    StoreLibrary library;
    library.store (fingerprinted ("/music/one.dawproject", {"0"}, "shared", "Zed"));
    library.store (fingerprinted ("/music/three.dawproject", {"16", "4", "0"}, "shared", "Alpha"));
    library.store (fingerprinted ("/music/other.dawproject", {"0"}, "other", "Beta"));
    // Gives Zed a known bar offset and clears the reason column beside it.
    library.exec ("UPDATE project_analysis SET bar_offset = 1, bar_offset_reason = NULL WHERE project_id = "
                  "(SELECT id FROM projects WHERE title = 'Zed')");

    std::vector<ClipPlaceRow> rows;
    // Clip id 0 asks for all clips of the fingerprint: three from Alpha and one from Zed. The
    // project with more of them comes first, although it was stored second.
    ASSERT_EQ (queryClipsWithFingerprint (library.db, "shared", 0, rows), "");
    ASSERT_EQ (rows.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rows[(std::size_t) i].title, "Alpha");
    // Beat 16 at 4 beats a bar is 16 / 4 + 1 = bar 5. It comes first although it is the latest in
    // time, as it was stored first.
    EXPECT_EQ (rows[0].barNumber, 5) << "beat 16 in 4/4";
    EXPECT_EQ (rows[3].title, "Zed");
    // Beat 0 is bar 1, and the offset of 1 moves it to bar 2.
    EXPECT_EQ (rows[3].barNumber, 2) << "bar 1 with a bar offset of 1";

    // One clip's place, its hits counting its project's clips of the fingerprint.
    ASSERT_EQ (queryClipsWithFingerprint (library.db, "shared", rows[1].clipId, rows), "");
    // A clip id narrows the four clips of the fingerprint down to that one.
    ASSERT_EQ (rows.size(), 1u);
}

TEST (ClipQueries, aSamplePlayedOnlyDeepInsideCountsForItsOuterClipOnce)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "/samples/kick.wav";
    audio.external = std::string ("true");
    Clip grandchild;
    grandchild.placement = ClipPlacement::inner;
    grandchild.contents = {audio};
    Clip child;
    child.placement = ClipPlacement::inner;
    // The same grandchild twice gives two hits below one outer clip; a join without grouping would
    // return two rows.
    child.innerClips = {grandchild, grandchild};
    project.clips[0].innerClips.push_back (child);
    library.store (project);

    // Both grandchildren play the same file, so a single sample key is expected. With several,
    // column would join them by "|" and the key would match nothing.
    const auto key = library.column ("SELECT sample_key FROM samples");
    std::vector<ClipPlaceRow> rows;
    ASSERT_EQ (queryClipsUsingSample (library.db, key, rows), "");
    ASSERT_EQ (rows.size(), 1u);
    // The row describes the outer clip, not the inner one that holds the audio.
    EXPECT_EQ (rows[0].placement, "arrangement");
}
