// A Renoise song with groups, an alias, several lines-per-beat values and a
// sequence that plays a pattern twice, through the whole import: what the
// project holds is what the test wrote into the song.

#include "Core/Readers/Renoise/RenoiseImport.h"

#include "Core/Readers/Common/ScanHarness.h"
#include "RenoiseTestSongs.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;

// Adds up the notes of every clip whatever its placement, so a pattern that has both a scene clip
// and arrangement clips counts once for each.
std::size_t noteCount (const Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}


// The import reports through the result it is given: a failure leaves its text in the error and
// does not throw here, so each test looks at the error before it trusts the project.
ScanResult importSong (const juce::File& file)
{
    ScanResult result;
    importRenoiseSong (result, file, nullptr, nullptr, {});
    return result;
}

TEST (RenoiseImport, TheBandSongImportsWithItsCounts)
{
    TempFolder temp;
    const auto file = temp.file ("Band.xrns");
    // The archive carries the song and one sample, whose 4410 frames at 44100 per second give the
    // 0.1 seconds expected below.
    ASSERT_TRUE (writeText (file, xrnsArchive (bandSongXml(), { { bandPianoSample, wavFile (4410, 1, 44100) } })));
    const auto result = importSong (file);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;

    EXPECT_EQ (project.sourceFormat, "renoise");
    ASSERT_EQ (project.tracks.size(), 4u);
    EXPECT_EQ (project.tracks[0].name, std::optional<std::string> ("Band"));
    // Parent and destination name the same group: the track sits inside it and also sends its
    // sound there.
    EXPECT_EQ (project.tracks[1].parentId, std::optional<std::string> ("renoise_group_2"));
    EXPECT_EQ (project.tracks[1].destination, std::optional<std::string> ("renoise_group_2"));
    EXPECT_EQ (project.tracks[3].volume, std::optional<std::string> ("0.5"));
    EXPECT_EQ (project.scenes.size(), 3u);
    EXPECT_EQ (project.clips.size(), 10u);
    EXPECT_EQ (noteCount (project), 33u);
    ASSERT_EQ (project.markers.size(), 1u);
    EXPECT_EQ (project.markers[0].name, std::optional<std::string> ("Verse"));
    EXPECT_EQ (project.tempo, std::optional<std::string> ("120"));
    EXPECT_EQ (project.timeSigNum, std::optional<std::string> ("3"));

    // The arrangement is counted apart from the total. With 20 of the 33 notes here, 13 belong to
    // the clips placed elsewhere, so a mix-up of the two placements shows even when the sum is
    // right.
    std::size_t arrangementNotes = 0;
    for (const auto& clip : project.clips)
        if (clip.placement == ClipPlacement::arrangement)
        {
            // Every arrangement clip has the same length, 12, however many notes it holds.
            EXPECT_EQ (clip.duration, std::optional<std::string> ("12"));
            for (const auto& content : clip.contents)
                arrangementNotes += content.notes.size();
        }
    EXPECT_EQ (arrangementNotes, 20u);

    ASSERT_EQ (project.instrumentSamples.size(), 1u);
    EXPECT_EQ (project.instrumentSamples[0].track, std::optional<std::string> ("renoise_track_0"));
    // 119 is the top of Renoise's note range, ten octaves of 12 notes counted from 0.
    EXPECT_EQ (project.instrumentSamples[0].keyHigh, std::optional<std::int32_t> (119));
    ASSERT_EQ (project.sampleAnalyses.size(), 1u);
    EXPECT_TRUE (project.sampleAnalyses[0].headerDuration.known);
    EXPECT_DOUBLE_EQ (project.sampleAnalyses[0].headerDuration.value, 0.1);
    ASSERT_EQ (project.devices.size(), 1u);
    EXPECT_EQ (project.devices[0].name, "Comp");
    EXPECT_EQ (project.devices[0].slot, std::optional<std::int32_t> (1));

    const auto& findings = project.importFindings;
    // The findings are one JSON text, searched for the whole object. Detail is a string and count
    // a number, so both the values and their form are pinned down.
    EXPECT_NE (findings.find ("{\"code\":\"renoise_lpb_wechselt\",\"detail\":\"1\",\"count\":1}"), std::string::npos)
        << findings;
    EXPECT_NE (findings.find ("{\"code\":\"renoise_szene_notenende\",\"detail\":\"7\",\"count\":7}"), std::string::npos)
        << findings;
}

// Tempo and lines per beat come from different tracks here, the ZT commands from the master track
// and ZL from the sequencer track, and the import has to merge them to place each change.
TEST (RenoiseImport, TempoCommandsBecomeTheTempoChangesAlongTheSequence)
{
    // 120 bpm; pattern 0 sets 140 (8C) on line 8 of the master track, pattern
    // 1 sets 120 (78) on line 0, at 8 lines per beat from line 0. The
    // sequence 0, 1, 0 plays them at 0, 4 and 6 beats.
    const auto master = [] (const std::string& lines)
    { return renoisePatternTrack (lines, std::nullopt, "PatternMasterTrack"); };
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })),
                                                         master (renoiseLine (8, {}, { { "ZT", "8C" } })) }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "OFF" } }, { { "ZL", "08" } })),
                                                         master (renoiseLine (0, {}, { { "ZT", "78" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} }, { "0", "", {} } }));
    TempFolder temp;
    const auto file = temp.file ("Tempo.xrns");
    ASSERT_TRUE (writeText (file, xrnsArchive (xml)));
    const auto result = importSong (file);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    // All rows go into one string, so a missing, extra or misplaced change shows in a single
    // comparison. An absent field prints as a question mark instead of passing unnoticed.
    std::string changes;
    for (const auto& row : result.project.tempoChanges)
        changes += row.kind.value_or ("?") + "@" + row.time.value_or ("?") + "=" + row.tempo.value_or ("?") + "/"
                   + row.form.value_or ("?") + " ";
    EXPECT_EQ (changes, "tempo@0=120/jump tempo@2=140/jump tempo@4=120/jump tempo@7=140/jump ");
}

TEST (RenoiseImport, TheSongsNameAndArtistBecomeTheProjectsTitleAndArtist)
{
    struct Case
    {
        std::string global;
        std::string title;
        std::string artist;
    };
    // The first case needs the XML entity decoded. The second shows that an empty name leaves the
    // artist alone, and the third that both elements may be absent.
    const Case cases[] = {
        { "<SongName>Night &amp; Day</SongName><Artist>Someone</Artist>", "Night & Day", "Someone" },
        { "<SongName></SongName><Artist>Someone</Artist>", "", "Someone" },
        { "", "", "" },
    };
    TempFolder temp;
    for (const auto& c : cases)
    {
        // The body passed in has global data and a track but no patterns and no sequence, and the
        // import still has to succeed.
        const auto xml = renoiseSongXml (54, renoiseGlobal ("4", c.global) + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") }));
        const auto file = temp.file ("Named.xrns");
        ASSERT_TRUE (writeText (file, xrnsArchive (xml)));
        const auto result = importSong (file);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        // An unset title and an empty one count as equal here; the test does not fix which of the
        // two the import uses.
        EXPECT_EQ (result.project.title.value_or (""), c.title) << c.global;
        EXPECT_EQ (result.project.artist.value_or (""), c.artist) << c.global;
    }
}

TEST (RenoiseImport, ParseFindingsFollowTheConvertersAndFailuresHaveTheirTexts)
{
    TempFolder temp;
    // A duplicated line and a newer version.
    auto xml = oneTrackSong (renoiseLine (0, { { "C-4" } }) + renoiseLine (2, { { "D-4" } }) + renoiseLine (2, { { "E-4" } }),
                             68);
    const auto file = temp.file ("Newer.xrns");
    ASSERT_TRUE (writeText (file, xrnsArchive (xml)));
    const auto result = importSong (file);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& findings = result.project.importFindings;
    const auto scene = findings.find ("renoise_szene_notenende");
    const auto duplicate = findings.find ("renoise_zeile_doppelt");
    const auto newer = findings.find ("renoise_neuere_fassung");
    // This has to come first: a finding that is not there has the position npos, the largest
    // value, and the next comparison would then pass for the wrong reason.
    ASSERT_NE (duplicate, std::string::npos) << findings;
    // The order in the text is the order of reporting: what the converters found, then the
    // parser's findings with the dropped lines ahead of the version.
    EXPECT_LT (scene, duplicate);
    EXPECT_LT (duplicate, newer);

    const auto noSong = temp.file ("Empty.xrns");
    // A readable zip without a Song.xml fails in the parser, whose own text appears after the
    // import's prefix.
    ASSERT_TRUE (writeText (noSong, ZipWriter().add ("Other.xml", "<x/>").bytes()));
    EXPECT_EQ (importSong (noSong).error, "Renoise file not readable: not a Renoise song file");
    // A file that cannot be opened fails before any parsing and has a different prefix. Only the
    // start is compared, which leaves the rest of the message open.
    EXPECT_TRUE (importSong (temp.file ("Missing.xrns")).error.startsWith ("Datei nicht lesbar: "));
}

} // namespace
} // namespace sarnik
