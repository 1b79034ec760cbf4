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

std::size_t noteCount (const Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}

/** Lead and Bass in the group Band, Drums beside it; patterns 0 (Intro), 1
    (Lead an alias of pattern 0) and 2 in the sequence 0, 1, 0, 2; lines per
    beat 4, 8 from line 8 of pattern 0, and 2 in pattern 2. */
std::string bandSongXml (const std::string& extraGlobal = "")
{
    const auto master = renoisePatternTrack ("", std::nullopt, "PatternMasterTrack");
    const auto group = renoisePatternTrack ("", std::nullopt, "PatternGroupTrack");
    const auto intro = renoisePattern (
        "16",
        { renoisePatternTrack (renoiseLine (0, { { "C-4", "00" } }) + renoiseLine (4, { { "OFF" } })
                               + renoiseLine (8, { { "E-4" } }, { { "ZL", "08" } })),
          renoisePatternTrack (renoiseLine (0, { { "C-3" } })), group,
          renoisePatternTrack (renoiseLine (0, { { "C-2" } }, { { "ZL", "04" } }) + renoiseLine (4, { { "C-2" } })
                               + renoiseLine (8, { { "C-2" } }) + renoiseLine (12, { { "C-2" } })),
          master },
        "Intro");
    const auto second = renoisePattern ("16", { renoisePatternTrack ("", 0.0), renoisePatternTrack (renoiseLine (0, { { "D-3" } })),
                                                group, renoisePatternTrack (renoiseLine (0, { { "C-2" } })), master });
    const auto third = renoisePattern (
        "8", { renoisePatternTrack (""), renoisePatternTrack (""), group,
               renoisePatternTrack (renoiseLine (0, { { "C-2" } }, { { "ZL", "02" } }) + renoiseLine (4, { { "C-2" } })),
               master });
    const auto drumsDevices = std::string ("<FilterDevices><Devices><SequencerTrackDevice><Volume><Value>0.5</Value></Volume>"
                                           "<PostVolume><Value>1</Value></PostVolume></SequencerTrackDevice>"
                                           "<AudioPluginDevice><PluginType>VST3</PluginType><PluginIdentifier>ABCD"
                                           "</PluginIdentifier><PluginDisplayName>VST3: Maker: Comp</PluginDisplayName>"
                                           "</AudioPluginDevice></Devices></FilterDevices>");
    return renoiseSongXml (
        54, renoiseGlobal ("4", "<SignatureNumerator>3</SignatureNumerator><SignatureDenominator>4</SignatureDenominator>"
                                    + extraGlobal)
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "Lead", 1, "<TrackRouting>-1</TrackRouting>"),
                                   renoiseTrack ("SequencerTrack", "Bass", 1), renoiseTrack ("SequencerGroupTrack", "Band", 0),
                                   renoiseTrack ("SequencerTrack", "Drums", 0, drumsDevices),
                                   renoiseTrack ("SequencerMasterTrack", "Master", 0) })
                + renoisePool ({ intro, second, third })
                + renoiseSequence ({ { "0", "Verse", {} }, { "1", "", {} }, { "0", "", {} }, { "2", "", {} } })
                + "<Instruments><Instrument><Name>Piano</Name><SampleGenerator><Samples><Sample><Name>C4</Name>"
                  "<Mapping><NoteStart>0</NoteStart><NoteEnd>119</NoteEnd></Mapping></Sample></Samples>"
                  "</SampleGenerator></Instrument></Instruments>");
}

const char* const pianoSample = "SampleData/Instrument00 (Piano)/Sample00 (C4).wav";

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
    ASSERT_TRUE (writeText (file, xrnsArchive (bandSongXml(), { { pianoSample, wavFile (4410, 1, 44100) } })));
    const auto result = importSong (file);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;

    EXPECT_EQ (project.sourceFormat, "renoise");
    ASSERT_EQ (project.tracks.size(), 4u);
    EXPECT_EQ (project.tracks[0].name, std::optional<std::string> ("Band"));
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

    std::size_t arrangementNotes = 0;
    for (const auto& clip : project.clips)
        if (clip.placement == ClipPlacement::arrangement)
        {
            EXPECT_EQ (clip.duration, std::optional<std::string> ("12"));
            for (const auto& content : clip.contents)
                arrangementNotes += content.notes.size();
        }
    EXPECT_EQ (arrangementNotes, 20u);

    ASSERT_EQ (project.instrumentSamples.size(), 1u);
    EXPECT_EQ (project.instrumentSamples[0].track, std::optional<std::string> ("renoise_track_0"));
    EXPECT_EQ (project.instrumentSamples[0].keyHigh, std::optional<std::int32_t> (119));
    ASSERT_EQ (project.sampleAnalyses.size(), 1u);
    EXPECT_TRUE (project.sampleAnalyses[0].headerDuration.known);
    EXPECT_DOUBLE_EQ (project.sampleAnalyses[0].headerDuration.value, 0.1);
    ASSERT_EQ (project.devices.size(), 1u);
    EXPECT_EQ (project.devices[0].name, "Comp");
    EXPECT_EQ (project.devices[0].slot, std::optional<std::int32_t> (1));

    const auto& findings = project.importFindings;
    EXPECT_NE (findings.find ("{\"code\":\"renoise_lpb_wechselt\",\"detail\":\"1\",\"count\":1}"), std::string::npos)
        << findings;
    EXPECT_NE (findings.find ("{\"code\":\"renoise_szene_notenende\",\"detail\":\"7\",\"count\":7}"), std::string::npos)
        << findings;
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
    ASSERT_NE (duplicate, std::string::npos) << findings;
    EXPECT_LT (scene, duplicate);
    EXPECT_LT (duplicate, newer);

    const auto noSong = temp.file ("Empty.xrns");
    ASSERT_TRUE (writeText (noSong, ZipWriter().add ("Other.xml", "<x/>").bytes()));
    EXPECT_EQ (importSong (noSong).error, "Renoise file not readable: not a Renoise song file");
    EXPECT_TRUE (importSong (temp.file ("Missing.xrns")).error.startsWith ("Datei nicht lesbar: "));
}

} // namespace
} // namespace sarnik
