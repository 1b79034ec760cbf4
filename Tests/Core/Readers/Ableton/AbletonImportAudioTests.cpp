// The samples of a Live set through the whole import: audio clips whose file
// lies beside the set get their audio content and a confirmed sample row,
// clips of missing files are recorded as missing samples with their clip, and
// the samples of a Simpler become instrument samples with their resolved path.

#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include "Core/Readers/Ableton/AbletonAudioTestSets.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace sarnik
{
namespace
{
using test::AudioClipText;
using test::audioTrack;
using test::clipSlot;
using test::gzipBytes;
using test::liveSetText;
using test::sceneList;
using test::writeBytes;

// The main track shared by the sets of this file. Tempo is 120, and the code 201 stands for 4/4,
// since 201 % 99 + 1 = 4 and 1 << (201 / 99) = 4.
const std::string master =
    R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo>)"
    R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
    R"(</DeviceChain></MasterTrack>)";

// Writes the low bytes of a number, lowest first, as the fields of a wave file need them. 44100 is
// 0xAC44, so four bytes come out as 44 AC 00 00. At most four bytes may be asked for, as the value
// has 32 bits.
std::string le (std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += (char)((value >> (8 * i)) & 0xff);
    return out;
}

/** A 16-bit PCM wave file of silence. */
std::string waveBytes (std::uint32_t frames, std::uint32_t rate, std::uint32_t channels)
{
    // Two bytes per sample and channel. The file is 44 bytes longer than this, so 478 mono frames
    // make 956 + 44 = 1000 bytes; the RIFF size of 36 + data leaves out the first 8 bytes.
    const std::uint32_t data = frames * channels * 2;
    // The order of the fields is fixed by the format: chunk length 16, format 1 for PCM, channels,
    // rate, bytes per second, bytes per frame, bits per sample. Decoders work out the duration
    // from these, so they must agree with each other.
    return "RIFF" + le (36 + data, 4) + "WAVEfmt " + le (16, 4) + le (1, 2) + le (channels, 2) + le (rate, 4) +
           le (rate * channels * 2, 4) + le (channels * 2, 2) + le (16, 2) + "data" + le (data, 4) +
           std::string (data, '\0');
}

// Makes the text of an audio clip that is four beats long and unwarped unless told otherwise. The
// time must be the text of a whole number, since a fraction would be cut off when the end is
// worked out: "8" ends at "12".
std::string clipWith (const std::string& sample, const std::string& time, const std::string& extra = {},
                      const std::string& warped = "false")
{
    auto clip = AudioClipText();
    clip.time = time;
    clip.currentEnd = std::to_string (std::stoi (time) + 4);
    clip.sampleName = sample;
    clip.isWarped = warped;
    clip.extra = extra;
    return clip.text();
}

// A MIDI track whose Simpler plays one sample over the whole key range. Its only clip slot is
// empty, so the track adds an instrument sample but no clip.
std::string simplerTrack (const std::string& sample)
{
    return "<MidiTrack Id=\"2\"><TrackGroupId "
           "Value=\"-1\"/><DeviceChain><DeviceChain><Devices><OriginalSimpler><Player><MultiSampleMap><SampleParts>"
           "<MultiSamplePart><KeyRange><Min Value=\"0\"/><Max Value=\"127\"/></KeyRange>" +
           AudioClipText::sampleRefText (sample) +
           "</MultiSamplePart></SampleParts></MultiSampleMap></Player></OriginalSimpler></Devices></DeviceChain>"
           "<MainSequencer><ClipSlotList>" +
           clipSlot ("", "1") + "</ClipSlotList></MainSequencer></DeviceChain></MidiTrack>";
}

// Replaces the opening tag with one that has an Id and belongs to no group. Only the length of the
// plain tag is cut off, so the text must start with exactly that tag.
std::string withId (const std::string& track)
{
    return "<AudioTrack Id=\"1\"><TrackGroupId Value=\"-1\"/>" + track.substr (std::string ("<AudioTrack>").size());
}

TEST (AbletonImportAudio, SamplesBesideTheSetAreReadAndMissingOnesRecorded)
{
    test::TempFolder temp;
    const auto set = temp.file ("Song Project/Song.als");
    writeBytes (temp.file ("Song Project/Samples/Kick.wav"), waveBytes (44100, 44100, 2));
    writeBytes (temp.file ("Song Project/Samples/Pad.wav"), waveBytes (22050, 44100, 1));
    // Two markers, which tie second 1 to beat 2. They go only to the session clip, and the test
    // later counts them there.
    const std::string markers =
        R"(<WarpMarkers><WarpMarker SecTime="0" BeatTime="0"/><WarpMarker SecTime="1" BeatTime="2"/></WarpMarkers>)";
    // Kick.wav is used by an arrangement clip and by a warped session clip, Gone.wav is never
    // written to disk, and Pad.wav belongs to the Simpler. This gives found, missing and
    // instrument samples in one set.
    writeBytes (
        set, gzipBytes (liveSetText (sceneList (1) + "<Tracks>" +
                                     withId (audioTrack (clipWith ("Kick.wav", "0") + clipWith ("Gone.wav", "8"),
                                                         clipSlot (clipWith ("Kick.wav", "0", markers, "true"), "1"))) +
                                     simplerTrack ("Pad.wav") + "</Tracks>" + master)));

    ScanResult result;
    importAbletonSet (result, set, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;

    const auto kick = temp.file ("Song Project/Samples/Kick.wav").getFullPathName().toStdString();
    // The pointers refer to elements of project.clips. They stay valid because the project is not
    // changed after the import, and the address comparison further down depends on them.
    std::vector<const Clip*> arrangement;
    const Clip* session = nullptr;
    for (const auto& clip : project.clips)
    {
        if (clip.track != "als_track_0")
            continue;
        if (clip.placement == ClipPlacement::arrangement)
            arrangement.push_back (&clip);
        else if (clip.placement == ClipPlacement::scene)
            session = &clip;
    }
    // The sizes are asserted before the elements are used. The clips are expected in order of
    // their time, Kick.wav at 0 and Gone.wav at 8.
    ASSERT_EQ (arrangement.size(), 2u);
    ASSERT_EQ (arrangement[0]->contents.size(), 1u);
    const auto& audio = arrangement[0]->contents[0];
    EXPECT_EQ (audio.kind, ContentKind::audio);
    EXPECT_EQ (audio.filePath, kick);
    // 44100 frames at a rate of 44100 last 1 second. Both this and the channel count have to come
    // from the wave header written above.
    EXPECT_EQ (audio.audioDuration, std::optional<std::string> ("1"));
    EXPECT_EQ (audio.audioChannels, std::optional<std::string> ("2"));
    // The unwarped clip measures its content in seconds, while the warped session clip below
    // measures it in beats.
    EXPECT_EQ (arrangement[0]->contentTimeUnit, std::optional<std::string> ("seconds"));
    EXPECT_TRUE (arrangement[1]->contents.empty()) << "no file, no audio";

    ASSERT_NE (session, nullptr) << "the session clip reaches the model";
    ASSERT_EQ (session->contents.size(), 1u);
    EXPECT_EQ (session->contents[0].warps.size(), 2u);
    EXPECT_EQ (session->contentTimeUnit, std::optional<std::string> ("beats"));

    std::vector<std::string> states;
    // Keeps only the file name, since the temporary folder differs from run to run. For an empty
    // path the search gives npos, and npos + 1 wraps to 0, so the row ends in a blank after the
    // state.
    for (const auto& row : project.sampleRefs)
        states.push_back (row.state + " " + row.resolvedPath.substr (row.resolvedPath.find_last_of ('/') + 1));
    // Four references give three rows. Pad.wav is found, but with its 22050 frames it gets another
    // state than Kick.wav with 44100.
    EXPECT_EQ (states, (std::vector<std::string>{"gefunden_bestaetigt Kick.wav", "nicht_gefunden ",
                                                 "gefunden_weicht_ab Pad.wav"}))
        << "the session clip's row equals the first one";

    ASSERT_EQ (project.missingSamples.size(), 1u);
    const auto& missing = project.missingSamples[0];
    EXPECT_EQ (missing.fileName, "Gone.wav");
    // The path recorded for a missing sample lies beside the set on this machine, in the folder
    // where the other two samples were found.
    EXPECT_EQ (missing.expectedPath, temp.file ("Song Project/Samples/Gone.wav").getFullPathName().toStdString());
    ASSERT_EQ (missing.clipIndexes.size(), 1u);
    // Comparing addresses proves that the index leads to this very clip and not to another one
    // with equal contents.
    EXPECT_EQ (&project.clips[missing.clipIndexes[0]], arrangement[1]);

    ASSERT_EQ (project.instrumentSamples.size(), 1u);
    const auto& pad = project.instrumentSamples[0];
    EXPECT_EQ (pad.path, temp.file ("Song Project/Samples/Pad.wav").getFullPathName().toStdString());
    EXPECT_EQ (pad.device, "ableton_simpler");
    // The Simpler's track is the second in the set, hence als_track_1.
    EXPECT_EQ (pad.track, std::optional<std::string> ("als_track_1"));

    // The analysis is looked up by the path of the instrument sample, so both must be written the
    // same way.
    const auto analysis = std::find_if (project.sampleAnalyses.begin(), project.sampleAnalyses.end(),
                                        [&] (const SampleAnalysis& a) { return a.path == pad.path; });
    ASSERT_NE (analysis, project.sampleAnalyses.end());
    EXPECT_TRUE (analysis->headerDuration.known) << "the header read for the resolution answers the project";

    // The findings are one text, so the search relies on the exact form of the entry, without a
    // blank after the colon.
    EXPECT_NE (project.importFindings.find ("\"code\":\"sampleaufloesung\""), std::string::npos);
    EXPECT_NE (project.importFindings.find ("\"code\":\"sampleverweis\""), std::string::npos);
}

TEST (AbletonImportAudio, TheSetsOfAFolderShareItsListingAndALinkOutOfItIsNotListed)
{
    test::TempFolder temp, outside;
    // The samples live elsewhere and the project folder links to them, next
    // to a link to a big folder that no set names.
    writeBytes (outside.file ("Kick.wav"), waveBytes (44100, 44100, 2));
    writeBytes (outside.file ("Big/other.wav"), "x");
    const auto project = temp.file ("Song Project");
    project.createDirectory();
    // With an error code the call does not throw; a system that refuses to create the link is
    // reported by the assertion that follows.
    std::error_code error;
    std::filesystem::create_directory_symlink (outside.folder.getFullPathName().toStdString(),
                                               project.getChildFile ("Samples").getFullPathName().toStdString(), error);
    ASSERT_FALSE (error) << error.message();
    std::filesystem::create_directory_symlink (outside.file ("Big").getFullPathName().toStdString(),
                                               project.getChildFile ("Everything").getFullPathName().toStdString(), error);
    ASSERT_FALSE (error) << error.message();
    // Both sets get the same bytes, so they refer to the same sample and differ only in their file
    // name.
    const auto setText = gzipBytes (liveSetText (sceneList (1) + "<Tracks>" + withId (audioTrack (clipWith ("Kick.wav", "0"), clipSlot ("", "1")))
                                                 + "</Tracks>" + master));
    writeBytes (project.getChildFile ("A.als"), setText);
    writeBytes (project.getChildFile ("B.als"), setText);

    // The context lives outside the loop, because the listing can only be shared if both imports
    // are given the same one.
    ScanContext context;
    for (const auto* name : { "A.als", "B.als" })
    {
        ScanResult result;
        importAbletonSet (result, project.getChildFile (name), nullptr, nullptr, {}, &context);
        ASSERT_EQ (result.error, "") << name;
        ASSERT_FALSE (result.project.sampleRefs.empty()) << name;
        // The path is expected with the link in it, below the project folder, and not as the place
        // the link leads to.
        EXPECT_EQ (result.project.sampleRefs[0].resolvedPath,
                   project.getChildFile ("Samples/Kick.wav").getFullPathName().toStdString())
            << name << ": a sample the set names is found through the link all the same";
    }
    // Two imports, one listing. This is checked before the test asks for the folder's files
    // itself, so the number comes from the imports alone.
    EXPECT_EQ (context.listingsMade(), 1);
    for (const auto& file : context.folderFiles (project).files)
        EXPECT_EQ (file.path.find ("other.wav"), std::string::npos) << file.path;
}

TEST (AbletonImportAudio, HandChoicesNameMissingSamples)
{
    test::TempFolder temp;
    const auto set = temp.file ("Song Project/Song.als");
    const auto chosen = temp.file ("Elsewhere/Found.wav");
    writeBytes (chosen, waveBytes (44100, 44100, 2));
    writeBytes (set, gzipBytes (liveSetText (
                         "<Tracks>" + withId (audioTrack (clipWith ("Gone.wav", "0") + clipWith ("Lost.wav", "8"))) +
                         "</Tracks>" + master)));

    SampleChoice found;
    found.id = 4;
    // The choice is tied to the path and size that the reference in the set records, not to a file
    // on this machine. The chosen file may have another name and size.
    found.lookupPath = "/Users/me/Music/Set Project/Samples/Gone.wav";
    found.lookupSize = "1000";
    found.chosenPath = chosen.getFullPathName().toStdString();
    found.rule = "von_hand";
    // The copy keeps the recorded size and the rule. Its chosen file, Deleted.wav, is never
    // written, so this choice leads nowhere.
    auto gone = found;
    gone.id = 5;
    gone.lookupPath = "/Users/me/Music/Set Project/Samples/Lost.wav";
    gone.chosenPath = temp.file ("Elsewhere/Deleted.wav").getFullPathName().toStdString();
    const auto choices = buildSampleChoiceTable ({found, gone});

    ScanResult result;
    // No sample folder index is passed, so a file in Elsewhere can be reached only through the
    // choices.
    importAbletonSet (result, set, nullptr, &choices, {});
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;

    ASSERT_EQ (project.sampleRefs.size(), 2u);
    EXPECT_EQ (project.sampleRefs[0].state, "gefunden_bestaetigt");
    EXPECT_EQ (project.sampleRefs[0].resolvedPath, found.chosenPath);
    // The evidence names the choice first and then the header that was read: 44100 frames at rate
    // 44100 give a duration of 1.
    EXPECT_EQ (project.sampleRefs[0].evidence, "von Hand gewaehlt; Frames 44100; Rate 44100; Dauer 1");
    EXPECT_EQ (project.sampleRefs[1].state, "nicht_gefunden");

    ASSERT_EQ (project.clips.size(), 2u);
    ASSERT_EQ (project.clips[0].contents.size(), 1u);
    EXPECT_EQ (project.clips[0].contents[0].filePath, found.chosenPath);

    // The choice whose file is gone stays with the missing sample.
    ASSERT_EQ (project.missingSamples.size(), 1u);
    EXPECT_EQ (project.missingSamples[0].fileName, "Lost.wav");
    // Id 5 belongs to the second choice, so the missing sample keeps its link to that one and not
    // to the choice that worked.
    EXPECT_EQ (project.missingSamples[0].choiceId, std::optional<std::int64_t> (5));
    EXPECT_EQ (project.missingSamples[0].lookupPath, gone.lookupPath);
    EXPECT_EQ (project.missingSamples[0].lookupSize, "1000");
}

TEST (AbletonImportAudio, SampleFolderCandidatesKeepTheirState)
{
    test::TempFolder temp;
    const auto set = temp.file ("Song Project/Song.als");
    // The library lies outside the project folder and nothing is written beside the set, so only
    // the index can supply the file.
    const auto library = temp.file ("Library");
    // 1000 bytes, the size the reference recorded.
    writeBytes (library.getChildFile ("Drums/Gone.wav"), waveBytes (478, 44100, 1));
    writeBytes (set, gzipBytes (liveSetText ("<Tracks>" + withId (audioTrack (clipWith ("Gone.wav", "0"))) +
                                             "</Tracks>" + master)));

    SampleFolderIndex index (juce::StringArray (library.getFullPathName()), [] { return false; });
    ScanResult result;
    importAbletonSet (result, set, &index, nullptr, {});
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;

    ASSERT_EQ (project.sampleRefs.size(), 1u);
    const auto& row = project.sampleRefs[0];
    EXPECT_EQ (row.state, "kandidat");
    // The evidence is expected with forward slashes, so the folder's separators are brought into
    // that form first.
    const auto folder = library.getFullPathName().replaceCharacter ('\\', '/').toStdString();
    // Searching backwards from position 0 tests for a prefix. The duration is left out of the
    // comparison because 478 / 44100 has no short decimal form.
    EXPECT_EQ (
        row.evidence.rfind ("Sample-Ordner " + folder + ", Regel name_groesse; Frames 478; Rate 44100; Dauer ", 0), 0u)
        << row.evidence;
    // The proposed file is played all the same, and nothing is missing.
    ASSERT_EQ (project.clips.size(), 1u);
    ASSERT_EQ (project.clips[0].contents.size(), 1u);
    EXPECT_EQ (project.clips[0].contents[0].filePath, folder + "/Drums/Gone.wav");
    EXPECT_TRUE (project.missingSamples.empty());
}

TEST (AbletonImportAudio, EveryClipGetsTheHeaderOfItsOwnFile)
{
    // Ten readable files of ten lengths, one that is no audio, one missing; the
    // clips name them in turn, so every file is met by several clips.
    test::TempFolder temp;
    const auto set = temp.file ("Song Project/Song.als");
    constexpr int readable = 10;
    // File i lasts i + 1 seconds at 8000 frames each, with one channel for even and two for odd
    // numbers. S0 has 1 second in mono, S9 has 10 seconds in stereo, so a mixed-up header shows in
    // the length.
    for (int i = 0; i < readable; ++i)
        writeBytes (temp.file ("Song Project/Samples/S" + juce::String (i) + ".wav"),
                    waveBytes (8000u * (std::uint32_t) (i + 1), 8000, 1u + (std::uint32_t) (i % 2)));
    writeBytes (temp.file ("Song Project/Samples/S10.wav"), "no audio in here");
    std::string clips;
    constexpr int clipCount = 36;
    // 5 and 12 have no common factor, so twelve clips in a row meet each file once, in the order
    // 0, 5, 10, 3 and so on; 36 clips meet each three times. Starts 16 beats apart keep the
    // four-beat clips from overlapping.
    for (int c = 0; c < clipCount; ++c)
        clips += clipWith ("S" + std::to_string ((c * 5) % 12) + ".wav", std::to_string (c * 16));
    writeBytes (set, gzipBytes (liveSetText ("<Tracks>" + withId (audioTrack (clips)) + "</Tracks>" + master)));

    ScanResult result;
    importAbletonSet (result, set, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    ASSERT_EQ (project.clips.size(), (std::size_t)clipCount);
    for (int c = 0; c < clipCount; ++c)
    {
        // Must stay the same formula as in the loop that writes the clips. It also relies on the
        // model keeping the clips in their order of time.
        const int file = (c * 5) % 12;
        const auto& clip = project.clips[(std::size_t)c];
        if (file < readable)
        {
            ASSERT_EQ (clip.contents.size(), 1u) << "clip " << c;
            // Clip 1 uses S5.wav and so must show 6 seconds and 1 + 5 % 2 = 2 channels.
            EXPECT_EQ (clip.contents[0].audioDuration, std::optional<std::string> (std::to_string (file + 1)))
                << "clip " << c;
            EXPECT_EQ (clip.contents[0].audioChannels, std::optional<std::string> (std::to_string (1 + file % 2)))
                << "clip " << c;
        }
        else
        {
            // Files 10 and 11 end up here, the unreadable and the missing one. Neither may give
            // its clips audio content.
            EXPECT_TRUE (clip.contents.empty()) << "clip " << c;
        }
    }
    std::vector<std::string> rows;
    for (const auto& row : project.sampleRefs)
        rows.push_back (row.state + " " + row.resolvedPath.substr (row.resolvedPath.find_last_of ('/') + 1));
    // Sorting makes the comparison independent of the order in which the rows were recorded. The
    // expected list below is already in text order, which holds because the readable files have
    // single digits.
    std::sort (rows.begin(), rows.end());
    std::vector<std::string> expected;
    for (int i = 0; i < readable; ++i)
        expected.push_back ("gefunden_weicht_ab S" + std::to_string (i) + ".wav"); // the set records other lengths
    expected.push_back ("kopf_nicht_lesbar S10.wav");
    expected.push_back ("nicht_gefunden ");
    // Twelve rows for 36 clips: each file is recorded once, however many clips use it.
    EXPECT_EQ (rows, expected);
}

} // namespace
} // namespace sarnik
