// MorningDAW conversion and import: the song chosen, tracks with their ids,
// content types, mixer values and clips, the findings in their order, devices,
// the audio files found at the candidate places and put into the document,
// and hand-built projects of each song kind through the library update with
// the counts the test wrote.

#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/FlStudio/FlNodeText.h"
#include "Core/Readers/MorningDaw/MorningDawImport.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using fltest::nodeText;

// Takes the songs as a comma-separated list of objects. A text that is refused fails the
// expectation and yields an empty project, so the caller does not read an empty optional.
MorningDawProject projectOf (const std::string& songs, int version = 4, int active = 0)
{
    const auto text = R"({"format":"mdproject","version":)" + std::to_string (version) + R"(,"active_song":)"
                      + std::to_string (active) + R"(,"songs":[)" + songs + "]}";
    auto parsed = parseMorningDawProject (text.data(), text.size());
    EXPECT_TRUE (parsed.project.has_value());
    return parsed.project ? *parsed.project : MorningDawProject();
}

// Times are in rows, four to a beat, and become beats in the document. Both tracks have an audio
// clip and track 1 also has pattern notes; the two assets share one path, the markers stand out of
// order, and track_inst gives the instrument to slot 2.
const std::string audioSong = R"({"lpb":4,"bpm":128,"track_mix":[{"name":"Drums","pan":-1,"gain":0.5,"solo":1},{"name":"Keys","pan":0,"mute":0}],
    "audio_assets":[{"path":"Audio/take1.wav"},{"path":"Audio/take1.wav"}],
    "audio_clips":[{"t":0,"a":0,"start":8,"len":8,"off":0.5,"rate":1,"semis":0,"gain":0.5,"mute":true,"rev":false,"inv":false,"name":"Hit"},
                   {"t":1,"a":1,"start":0,"len":4,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false}],
    "patterns":[{"rows":16,"cells":[{"t":1,"r":8,"note":62,"tm":[[0,0,256,127],[0,0,2560,64]]}]}],"order":[0],
    "markers":[{"start":16,"name":"B"},{"start":0}],
    "track_dsp":[[{"name":"Verb","kind":2}]],"master_dsp":[{"name":"Lim","kind":5}],"instruments":[{"name":"Piano","kind":9}],"track_inst":[0,0,1]})";

TEST (MorningDawConversion, oneSongBecomesTheDocumentWithItsFindings)
{
    // The active song 0 has no notes or clips, so the conversion goes on to the next one,
    // audioSong. The third song has a note as well and is left over, and the version is 5 instead
    // of the default 4; both show up in the findings.
    const auto project = projectOf (R"({"lpb":4},)" + audioSong + R"(,{"lpb":4,"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"note":60,"tm":[[0,0,256,1]]}]}],"order":[0]})",
                                    5, 0);
    const auto conversion = convertMorningDawProject (project);
    ASSERT_TRUE (conversion.document.has_value());
    const auto& document = *conversion.document;
    // Pan moves from the range -1 to 1 into 0 to 1, so -1 gives 0 and 0 gives 0.5. A member the
    // mixer entry lacks leaves no element: Drums has no Mute, Keys no Volume.
    EXPECT_EQ (nodeText (*findChild (document, "Structure")),
               "Structure[Track(id=md_track_0,contentType=audio,name=Drums)[Channel[Pan(unit=normalized,value=0) "
               "Volume(unit=linear,value=0.5)]] Track(id=md_track_1,contentType=notes audio,name=Keys)[Channel[Mute(value=false) "
               "Pan(unit=normalized,value=0.5)]]]");
    // Rows are divided by four, so the clip at row 8 with length 8 gets time 2 and duration 2,
    // while its offset of 0.5 stays in seconds. The longer note lasts 2560/256 = 10 rows or 2.5
    // beats, so the notes clip ends at 4.5. Velocity is divided by 127: 64 gives 0.5039. Markers
    // come out sorted by time.
    EXPECT_EQ (nodeText (*findChild (document, "Arrangement")),
               "Arrangement[Lanes[Clips(track=md_track_0)[Clip(time=2,duration=2,contentTimeUnit=seconds,playStart=0.5,enable=false,name=Hit)] "
               "Clips(track=md_track_1)[Clip(time=0,duration=4.5)[Notes[Note(time=2,duration=0.25,channel=0,key=60,vel=1) "
               "Note(time=2,duration=2.5,channel=0,key=60,vel=0.5039370078740157)]] "
               "Clip(time=0,duration=1,contentTimeUnit=seconds,playStart=0)]] Markers[Marker(time=0) Marker(time=4,name=B)]]");
    EXPECT_EQ (nodeText (*findChild (document, "Transport")), "Transport[Tempo(unit=bpm,value=128)]");
    std::vector<std::string> codes;
    for (const auto& finding : conversion.findings)
        codes.push_back (finding.code);
    // The order is compared too, and the codes stand alphabetically, so a moved finding fails the
    // test as much as a missing one.
    EXPECT_EQ (codes, (std::vector<std::string> { "md_audio_abspielwerte_offen", "md_solo_nicht_uebernommen", "md_taktart_unbekannt",
                                                   "md_version_unbekannt", "md_weitere_lieder" }));
    // Two assets of one path and factory are one reference with two uses.
    ASSERT_EQ (conversion.audioRefs.size(), 1u);
    EXPECT_EQ (conversion.audioRefs[0].uses.size(), 2u);
    // The instrument of slot 2, which has no track, is left out.
    ASSERT_EQ (conversion.devices.size(), 2u);
    EXPECT_EQ (conversion.devices[0].track, "md_track_0");
    EXPECT_EQ (conversion.devices[0].slot, 0);
    // A device on the master chain carries a channel name and an empty track, where a device on a
    // track carries the track's id.
    EXPECT_EQ (conversion.devices[1].channel, "Master");
    EXPECT_FALSE (conversion.devices[1].track.has_value());

    // Neither song has notes or clips, so no document is made.
    EXPECT_FALSE (convertMorningDawProject (projectOf (R"({"lpb":4},{})")).document.has_value());
}

TEST (MorningDawImport, audioCandidatesAndFolderNames)
{
    const auto candidates = [] (const char* path, const char* folder)
    {
        return morningDawAudioCandidates ({ path, {}, {} }, folder);
    };
    // The first candidate is the path as written, with forward slashes and put under the project
    // folder when relative; the second is the project folder with the path's last folder and name.
    // Equal candidates are both kept, as the next case shows. A bare name, or one directly under a
    // drive, gives a single candidate.
    EXPECT_EQ (candidates ("C:\\Samples\\Drums\\kick.wav", "D:/Music"),
               (std::vector<std::string> { "C:/Samples/Drums/kick.wav", "D:/Music/Drums/kick.wav" }));
    EXPECT_EQ (candidates ("Audio/take1.wav", "/p"), (std::vector<std::string> { "/p/Audio/take1.wav", "/p/Audio/take1.wav" }));
    EXPECT_EQ (candidates ("kick.wav", "/p"), (std::vector<std::string> { "/p/kick.wav" }));
    EXPECT_EQ (candidates ("C:/kick.wav", "/p"), (std::vector<std::string> { "C:/kick.wav" }));
    EXPECT_TRUE (candidates ("", "/p").empty());
    // Both a folder and a name are needed: the first path has nothing before its slash, the second
    // nothing after it.
    EXPECT_FALSE (lastFolderAndName ("/kick.wav").has_value());
    EXPECT_FALSE (lastFolderAndName ("a/").has_value());
    EXPECT_EQ (lastFolderAndName ("a/b/c.wav"), std::make_pair (std::string ("b"), std::string ("c.wav")));
}

// Needs a suite name other than MorningDawImport, since GoogleTest does not allow TEST and TEST_F
// under one name.
class MorningDawImportTest : public test::ScanLibraryTest
{
};

TEST_F (MorningDawImportTest, projectsOfEachSongKindEnterTheLibraryWithTheirCounts)
{
    // Pattern order, studio patterns, and audio only; the audio file lies in
    // the folder the reference names, moved beside the project.
    const std::string order = R"({"format":"mdproject","version":4,"songs":[{"title":"Order","author":"Me","lpb":4,"bpm":100,
        "patterns":[{"rows":8,"cells":[{"t":0,"r":0,"note":62,"tm":[[0,0,256,100],[0,128,256,90]]},{"t":1,"r":4,"note":50,"tm":[[0,0,512,80]]}]}],
        "order":[0,0,0]}]})";
    const std::string studio = R"({"format":"mdproject","version":4,"songs":[{"lpb":4,"track_ids":[3],
        "studio_patterns":[{"id":7,"rows":4,"track_ids":[3],"cells":[{"t":0,"r":0,"note":60,"tm":[[0,0,256,100]]},{"t":0,"r":2,"note":64,"tm":[[0,0,256,100]]}]}],
        "arr_clips":[{"t":0,"start":0,"len":8,"pattern_id":7},{"t":0,"start":16,"len":4,"pattern_id":7}]}]})";
    const std::string audio = R"({"format":"mdproject","version":4,"songs":[{"lpb":4,"audio_assets":[{"path":"C:\\Old\\Takes\\take.wav"}],
        "audio_clips":[{"t":0,"a":0,"start":0,"len":16,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false}]}]})";
    ASSERT_TRUE (music.file ("order.mdproject").replaceWithText (order));
    // create also makes the missing folder Studio, which must exist before the text is written.
    ASSERT_TRUE (music.file ("Studio/studio.mdproject").create().wasOk());
    ASSERT_TRUE (music.file ("Studio/studio.mdproject").replaceWithText (studio));
    ASSERT_TRUE (music.file ("Takes").createDirectory());
    ASSERT_TRUE (music.file ("audio.mdproject").replaceWithText (audio));
    const auto wave = test::pcmWave (22050, 1, 44100);
    ASSERT_TRUE (test::writeBytes (music.file ("Takes/take.wav"), wave.data(), wave.size()));
    test::ageFiles (music.folder);

    const auto progress = read (music.folder);
    EXPECT_EQ (progress.read, 3);
    EXPECT_EQ (progress.failed, 0);

    const auto first = projectId ("order.mdproject");
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (one ("SELECT source_format FROM projects WHERE id = " + first), "morningdaw");
    EXPECT_EQ (one ("SELECT title FROM projects WHERE id = " + first), "Order");
    EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + first), "2");
    // Three plays of three notes make 9. coalesce turns the null that sum gives without rows into
    // 0.
    EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + first), "9");
    const auto second = projectId ("studio.mdproject");
    EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE project_id = " + second), "2");
    // The clip of 8 rows plays the 4-row pattern twice and the clip of 4 rows once: three plays of
    // two notes.
    EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + second), "6");
    const auto third = projectId ("audio.mdproject");
    EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE project_id = " + third), "1");

    ScanResult direct;
    importMorningDawProject (direct, music.file ("audio.mdproject"), nullptr, nullptr, {});
    ASSERT_EQ (direct.error, juce::String());
    ASSERT_EQ (direct.project.clips.size(), 1u);
    ASSERT_EQ (direct.project.clips[0].contents.size(), 1u);
    // The stored path lies under C:\Old, but its last folder and name also exist beside the
    // project, so the second candidate is the one that ends up in the clip.
    EXPECT_EQ (direct.project.clips[0].contents[0].filePath, music.file ("Takes/take.wav").getFullPathName().toStdString());

    // The files have not changed since the first scan, so no project is read again.
    EXPECT_EQ (read (music.folder).read, 0);
}

TEST (MorningDawImport, filesThatCannotBeConvertedFailWithTheirTexts)
{
    test::TempFolder folder;
    const auto import = [&folder] (const std::string& text)
    {
        const auto file = folder.file ("x.mdproject");
        EXPECT_TRUE (file.replaceWithText (text));
        ScanResult result;
        importMorningDawProject (result, file, nullptr, nullptr, {});
        return result.error.toStdString();
    };
    // Reading and converting fail with different openings: this text stops at the header, while
    // the next one parses but holds nothing to convert.
    EXPECT_EQ (import (R"({"format":"other","version":4})"), "MorningDAW file not readable: Not a MorningDAW project");
    EXPECT_EQ (import (R"({"format":"mdproject","version":4,"songs":[{"bpm":120}]})"),
               "MorningDAW cannot be converted: the project has no readable notes or audio clips");
    EXPECT_EQ (import (R"({"format":"mdproject","version":4,"songs":[{"lpb":4,"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"note":60,"tm":[[0,0,256,1]]}]}],"order":[0]}]})"),
               "");
    // importErrorText is given the same raw errors as checked above, so a change to one of those
    // texts must be made here too. The first comes back reworded, the second unchanged.
    EXPECT_EQ (importErrorText ("MorningDAW file not readable: Not a MorningDAW project"),
               "MorningDAW file not readable: not a MorningDAW project");
    EXPECT_EQ (importErrorText ("MorningDAW cannot be converted: the project has no readable notes or audio clips"),
               "MorningDAW cannot be converted: the project has no readable notes or audio clips");
}

} // namespace
} // namespace sarnik
