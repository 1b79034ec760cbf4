// The picker's project and track rows, and what a track's preview shows:
// its own first bars with their label, or the demo phrase.

#include "App/ExportSound/TrackSoundRows.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The reason is filled in only for a track that cannot be matched, so a matched row is expected to
// have an empty note.
PreviewItem item (std::int64_t trackId, std::int64_t notes, bool matchable, bool sessionOnly = false)
{
    PreviewItem result;
    result.trackId = trackId;
    result.trackName = "Track " + std::to_string (trackId);
    result.noteCount = notes;
    result.matchable = matchable;
    result.notesOnlyOutsideArrangement = sessionOnly;
    if (!matchable)
        result.reason = "Cannot be matched to the file";
    return result;
}

/** Quarter notes of key 60 every beat for the given number of beats. */
std::vector<ContentNote> beatNotes (int beats, const std::string& key = "60")
{
    std::vector<ContentNote> notes;
    for (int b = 0; b < beats; ++b)
    {
        // The beat number is the note's start, so 3 beats give notes at 0, 1 and 2.
        notes.push_back (note (std::to_string (b), key));
        notes.back().vel = "0.8";
    }
    return notes;
}
} // namespace

TEST (SoundProjectRows, subtitlesCountTheTracksAndKindsFollowTheMatchAndNotes)
{
    PreviewProject one;
    one.projectId = 4;
    one.displayName = "Solo";
    one.sourceFormat = "ableton";
    one.tempoUnknown = true;
    one.items = { item (10, 3, true, true) };
    PreviewProject three;
    three.projectId = 5;
    three.displayName = "Band";
    three.sourceFormat = "reaper";
    // One track without notes, one with the count -1 and one that has notes but no match: the
    // three ways to miss a preview of its own notes.
    three.items = { item (20, 0, true), item (21, -1, true), item (22, 7, false) };

    const auto rows = buildSoundProjectRows ({ one, three });
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].subtitle, "Ableton Live, 1 track with this plugin");
    // The track that cannot be matched is counted too.
    EXPECT_EQ (rows[1].subtitle, "REAPER, 3 tracks with this plugin");
    EXPECT_TRUE (rows[0].tempoMapMissing);
    EXPECT_EQ (rows[1].sourceFormat, "reaper");
    EXPECT_TRUE (rows[1].hasTracks);

    ASSERT_EQ (rows[1].tracks.size(), 3u);
    // Three notes give kind 1, none gives 2 and -1 gives 0. Seven notes without a match also give
    // 0, so the match goes before the count. The cases hold references into rows, which therefore
    // must not change while they are in use.
    const struct
    {
        const SoundTrackRow& row;
        std::int32_t kind;
        bool matched;
        const char* note;
    } cases[] = {
        { rows[0].tracks[0], 1, true, "" },
        { rows[1].tracks[0], 2, true, "" },
        { rows[1].tracks[1], 0, true, "" },
        { rows[1].tracks[2], 0, false, "Cannot be matched to the file" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.row.previewKind, c.kind) << c.row.trackId;
        EXPECT_EQ (c.row.matched, c.matched) << c.row.trackId;
        EXPECT_EQ (c.row.matchNote, c.note) << c.row.trackId;
        // The rows are built from the projects alone, without a list of installed plugins, so no
        // track is offered for listening yet.
        EXPECT_FALSE (c.row.listenable);
    }
    EXPECT_TRUE (rows[0].tracks[0].sessionNote.startsWith ("This track is only in the session view."));
    EXPECT_TRUE (rows[1].tracks[0].sessionNote.isEmpty());
}

TEST (TrackPreviews, labelTheOwnNotesByTheEightBarWindowOrStandInWithTheDemo)
{
    // Eight bars of 4/4 are 32 beats: 16 seconds at tempo 120, but 48 at tempo 40, which is
    // shortened. Twelve beats at 40 last 18 seconds and fit whole, so they need no label. Key 130
    // lies above the highest MIDI key, 127, so those notes cannot be played and the demo stands
    // in, as it does without notes.
    const struct
    {
        const char* tempo;
        int beats;
        const char* key;
        std::int32_t kind;
        const char* label;
    } cases[] = {
        { "120", 48, "60", 1, "First 8 bars" },
        { "40", 48, "60", 1, "Shortened" },
        { "40", 12, "60", 1, "" },
        { "120", 0, "60", 2, "Demo notes" },
        { "45", 0, "60", 2, "Demo notes, Shortened" },
        { "", 0, "60", 2, "Demo notes" },
        { "120", 8, "130", 2, "Demo notes" },
    };
    for (const auto& c : cases)
    {
        StoreLibrary library;
        auto project = smallProject ("/music/a.dawproject");
        project.tempo = c.tempo;
        project.timeSigNum = "4";
        project.timeSigDen = "4";
        // The clips that smallProject brings would add notes of their own, so only those of the
        // case are left.
        project.clips.clear();
        if (c.beats > 0)
        {
            project.clips.push_back (notesClip ("t1", "n1", "0", beatNotes (c.beats, c.key)));
            project.clips.back().duration = std::to_string (c.beats);
        }
        // Keeps one analysis for each clip after the clips were replaced, also when there are
        // none.
        project.clipAnalyses.resize (project.clips.size());
        library.store (project);

        PreviewProject use;
        use.projectId = library.integer ("SELECT id FROM projects");
        // The second track cannot be matched and must give no preview, which is why one result is
        // expected for two items. In the key 130 case the first item still claims 8 notes, so the
        // kind has to come from the notes read in the library.
        use.items = { item (library.integer ("SELECT id FROM tracks WHERE daw_id='t1'"), c.beats, true),
                      item (library.integer ("SELECT id FROM tracks WHERE daw_id='t2'"), 1, false) };
        const auto previews = prepareTrackPreviews (library.temp.file ("library.db"), use);
        ASSERT_EQ (previews.size(), 1u) << c.tempo << " " << c.beats;
        EXPECT_EQ (previews[0].trackId, use.items[0].trackId);
        EXPECT_EQ (previews[0].kind, c.kind) << c.tempo << " " << c.beats << " " << c.key;
        EXPECT_EQ (previews[0].label, c.label) << c.tempo << " " << c.beats << " " << c.key;
        EXPECT_FALSE (previews[0].notePicture.empty());

        // A project that is not in the library, and a missing library, give nothing.
        auto missing = use;
        // The library holds a single project, so an id 50 higher belongs to none.
        missing.projectId += 50;
        EXPECT_TRUE (prepareTrackPreviews (library.temp.file ("library.db"), missing).empty());
        EXPECT_TRUE (prepareTrackPreviews (library.temp.file ("none.db"), use).empty());
    }
}
