// Reason songs through the whole import: what the project holds is what the
// writer put into the song, recordings inside the song are answered from the
// song and play as WAV files, damaged files fail with their text or import
// with their findings, and a second library read reads nothing again.

#include "Core/Readers/Reason/ReasonImport.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/ReasonContainer.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Support/ReasonSongWriter.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;
using namespace test::reason;

// Writes one described song to a temporary file, runs it through the project scan and compares
// tracks, clips, devices and findings with the description. The same song is then damaged, read
// from its older copy, played through sox and scanned twice as part of a library. Expected numbers
// depend on the values in the song builder, so a change there reaches most of the cases below.
// Left-out content must show up as a finding with its count, not vanish silently.
const char* const mixType = "X15 Main Mixer Mix Channel";
const char* const diskType = "X15 Main Mixer Disk Channel";

/** Two tracks kept (notes, and audio on a recording), a tempo and signature
    carrier, an automation-only track, and one clip of each kind that is
    left out. */
Song bandSong()
{
    Song song;
    Track bass;
    bass.device = 30;
    // Positions count 15360 to a beat, and note positions are relative to their clip. The note at
    // 20000 is switched off by its last field. In the second clip, itself muted, the note at 30720
    // starts exactly where the clip ends and so counts as hidden. The last two clips, a pattern
    // and one without notes, are the ones left out.
    bass.noteClips = {
        {0, 61440, "Intro", false, {{0, 7680, 60, 100, 0}, {15360, 7680, 64, 127, 0}, {20000, 10, 65, 50, 1}}},
        {61440, 30720, "", true, {{0, 3840, 67, 64, 0}, {30720, 10, 70, 10, 0}}},
        {0, 15360, "Pattern", false, {{0, 10, 60, 1, 0}}, 0, true},
        {0, 15360, "Empty", false, {}},
    };
    Track vocals;
    vocals.device = 40;
    // Recording 7 lies in stream 2 of the file and has 2 channels at 48000 Hz with 48000 frames,
    // exactly one second.
    vocals.recordings = {{7, 2, 120000, "Vocal Take", 2, 48000, 48000}};
    // The second clip refers to recording 9, which does not exist, so it must import without
    // sound.
    vocals.audioClips = {{61440, 30720, 0, 7, "", "Vocal Take"}, {0, 15360, 0, 9, "Lost", "Lost Take"}};
    Track carrier;
    // Tempo is stored in thousandths, 128000 for 128.
    carrier.tempoLane = {{0, 61440, {{0, 128000}}}};
    // The numerator sits in the low byte and the denominator in the next: (4 << 8) | 3 is 1027 and
    // means 3/4.
    carrier.signatureLane = {{0, 61440, {{0, (4u << 8) | 3u}}}};
    Track automation;
    // Shares the device of the bass track, yet must not become a second track of that name.
    automation.device = 30;
    automation.automation = {{0, 100, {{0, 5}}}};
    song.tracks = {bass, vocals, carrier, automation};
    song.devices = {{30, "Bass", "Subtractor", {{6, 734}, {7, 0}}},
                    {40, "Vocals", diskType, {}},
                    {41, "Channel 2", mixType, {{6, 1000}, {7, -100}}}};
    // The vocals sit on a disk channel without values of its own; these cables lead to channel 41,
    // which supplies volume and pan.
    song.cables = {{41, 4, 40, 0}, {41, 5, 40, 1}};
    return song;
}

std::string findingsOf (const Project& project)
{
    return project.importFindings;
}

TEST (ReasonImport, theBandSongImportsWithWhatTheWriterPutIn)
{
    TempFolder temp;
    const auto file = temp.file ("Band.reason");
    const auto song = bandSong();
    const auto bytes = songFile (song);
    // A failed write stops here, so that it is not mistaken for an import error.
    ASSERT_TRUE (writeBytes (file, std::string (bytes.begin(), bytes.end())));
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_TRUE (result.notice.isEmpty());
    const auto& project = result.project;

    EXPECT_EQ (project.sourceFormat, "reason");
    EXPECT_EQ (project.applicationName, std::optional<std::string> ("Reason"));
    EXPECT_EQ (project.applicationVersion, std::optional<std::string> (song.programVersion));
    // The lane's tempo wins; without a lane the value would come from the song information.
    EXPECT_EQ (project.tempo, std::optional<std::string> ("128"));
    EXPECT_EQ (project.timeSigNum, std::optional<std::string> ("3"));
    EXPECT_EQ (project.timeSigDen, std::optional<std::string> ("4"));

    // The carrier and the automation track give no track of their own, but the carrier's tempo and
    // signature still reach the project.
    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].id, "reason_track_0");
    EXPECT_EQ (project.tracks[0].name, std::optional<std::string> ("Bass"));
    EXPECT_EQ (project.tracks[0].contentType, std::optional<std::string> ("notes"));
    EXPECT_EQ (project.tracks[0].volume, std::optional<std::string> ("1"));
    EXPECT_EQ (project.tracks[0].pan, std::optional<std::string> ("0.5"));
    EXPECT_EQ (project.tracks[1].id, "reason_track_1");
    EXPECT_EQ (project.tracks[1].name, std::optional<std::string> ("Vocals"));
    EXPECT_EQ (project.tracks[1].contentType, std::optional<std::string> ("audio"));
    EXPECT_EQ (project.tracks[1].volume, std::optional<std::string> ("2.528784"));
    EXPECT_EQ (project.tracks[1].pan, std::optional<std::string> ("0"));

    // Two note clips and both audio clips; the pattern and the empty clip are left out.
    ASSERT_EQ (project.clips.size(), 4u);
    const auto& intro = project.clips[0];
    EXPECT_EQ (intro.track, "reason_track_0");
    EXPECT_EQ (intro.name, std::optional<std::string> ("Intro"));
    // 61440 / 15360 is 4 beats.
    EXPECT_EQ (intro.duration, std::optional<std::string> ("4"));
    ASSERT_EQ (intro.contents.size(), 1u);
    const auto& notes = intro.contents[0].notes;
    // Checked before the loop, because the written list has a third note, the one switched off. It
    // stands last, so the same index fits both lists.
    ASSERT_EQ (notes.size(), 2u);
    const auto& written = song.tracks[0].noteClips[0].notes;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].time, formatPlainAttributeNumber (written[i].position / 15360.0));
        EXPECT_EQ (notes[i].key, std::to_string (written[i].key));
    }
    // Velocity is scaled by its maximum, so the written 127 becomes 1.
    EXPECT_EQ (notes[1].vel, std::optional<std::string> ("1"));
    EXPECT_EQ (project.clips[1].time, std::optional<std::string> ("4"));
    // The muted clip is kept and marked as disabled, unlike the pattern and empty clips.
    EXPECT_EQ (project.clips[1].enable, std::optional<std::string> ("false"));
    EXPECT_EQ (project.clips[1].contents.at (0).notes.size(), 1u);

    // Clips keep the order they were written in: the vocal clip at beat 4 comes before the lost
    // one at beat 0.
    const auto& vocal = project.clips[2];
    EXPECT_EQ (vocal.track, "reason_track_1");
    ASSERT_EQ (vocal.contents.size(), 1u);
    EXPECT_EQ (vocal.contents[0].kind, ContentKind::audio);
    // The path is made from the stream number, two digits wide, and the recording's name. The
    // media access further down finds the recording by the same path.
    EXPECT_EQ (vocal.contents[0].filePath, "audio/02 Vocal Take.wav");
    EXPECT_EQ (vocal.contents[0].external, std::optional<std::string> ("false"));
    EXPECT_EQ (vocal.contents[0].warps.size(), 2u);
    // The clip without its recording keeps its place and name but has no content.
    EXPECT_TRUE (project.clips[3].contents.empty());
    EXPECT_EQ (project.clips[3].name, std::optional<std::string> ("Lost"));

    // The recording's header comes from the song's own table.
    ASSERT_EQ (project.sampleAnalyses.size(), 1u);
    EXPECT_EQ (project.sampleAnalyses[0].path, "audio/02 Vocal Take.wav");
    EXPECT_EQ (project.sampleAnalyses[0].headerChannels.value, 2);
    EXPECT_EQ (project.sampleAnalyses[0].headerSampleRate.value, 48000);
    // 48000 frames at 48000 Hz.
    EXPECT_DOUBLE_EQ (project.sampleAnalyses[0].headerDuration.value, 1.0);

    const auto findings = findingsOf (project);
    // Each line answers to one item in the song builder, in order: the clip without a recording,
    // the note switched off, the note at the clip's end, the empty clip, the pattern and the
    // automation clip.
    for (const auto* expected : {
             R"({"code":"reason_audio_eingebettet","detail":"Lost Take","count":1})",
             R"({"code":"reason_note_aus","detail":"1 Noten","count":1})",
             R"({"code":"reason_noten_verdeckt","detail":"1 Noten","count":1})",
             R"({"code":"reason_clips_ohne_noten","detail":"1 Clips","count":1})",
             R"({"code":"reason_musterclips","detail":"1 Clips","count":1})",
             R"({"code":"reason_bahnen_nicht_gelesen","detail":"1 Clips","count":1})",
         })
        EXPECT_NE (findings.find (expected), std::string::npos) << expected << "\n" << findings;
    // Searched by code alone, so a finding with any detail would fail here.
    for (const auto* absent : {"reason_tempo_unklar", "reason_taktart_unklar", "reason_aelterer_stand",
                               "reason_formatfassung_unbekannt", "reason_spurname_unbekannt", "reason_clips_unlesbar"})
        EXPECT_EQ (findings.find (absent), std::string::npos) << absent;

    // The disk and mix channels carry the vocals' values but are not listed as devices.
    ASSERT_EQ (project.devices.size(), 1u);
    EXPECT_EQ (project.devices[0].name, "Subtractor");
    EXPECT_EQ (project.devices[0].pluginId, "builtin:reason:Subtractor");
    EXPECT_EQ (project.devices[0].track, std::optional<std::string> ("reason_track_0"));
}

// Without lanes the tempo comes from the song information, again in thousandths: 99500 gives 99.5.
// A tempo of 0 gives none. A denominator of 3 or a numerator of 0 drops the signature as a whole,
// so the valid 4 above the 3 is not shown either. An unknown format id is only reported, and the
// song still imports.
TEST (ReasonImport, theSongInformationGivesTempoAndSignatureWithoutLanes)
{
    const struct
    {
        std::uint32_t tempo;
        std::uint8_t numerator, denominator;
        std::string format;
        std::optional<std::string> shownTempo;
        std::optional<std::string> shownNumerator;
        std::vector<std::string> findings;
    } cases[]{
        {120000, 4, 4, "RS1300", "120", "4", {}},
        {99500, 7, 8, "RF1300", "99.5", "7", {}},
        {0, 4, 3, "RS1250", std::nullopt, std::nullopt, {"reason_tempo_unklar", "reason_taktart_unklar"}},
        {120000,
         0,
         4,
         "RS1200",
         "120",
         std::nullopt,
         {"reason_taktart_unklar", R"({"code":"reason_formatfassung_unbekannt","detail":"RS1200"})"}},
    };
    for (const auto& c : cases)
    {
        Song song;
        song.tempo = c.tempo;
        song.numerator = c.numerator;
        song.denominator = c.denominator;
        song.formatId = c.format;
        Track track;
        // A single note is enough for the track to be kept, which the finding about its missing
        // name needs.
        track.noteClips = {{0, 15360, "", false, {{0, 10, 60, 100, 0}}}};
        song.tracks = {track};
        TempFolder temp;
        const auto file = temp.file ("Song.reason");
        const auto bytes = songFile (song);
        ASSERT_TRUE (writeBytes (file, std::string (bytes.begin(), bytes.end())));
        const auto result = scanProjectFile (file, nullptr, nullptr, {});
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_EQ (result.project.tempo, c.shownTempo) << c.tempo;
        EXPECT_EQ (result.project.timeSigNum, c.shownNumerator) << c.tempo;
        for (const auto& finding : c.findings)
            EXPECT_NE (result.project.importFindings.find (finding), std::string::npos) << finding;
        // The track has no device: it keeps no name and says so.
        EXPECT_NE (result.project.importFindings.find (
                       R"({"code":"reason_spurname_unbekannt","detail":"1 Spuren","count":1})"),
                   std::string::npos);
    }
}

TEST (ReasonImport, aDamagedNewerCopyImportsTheOlderOne)
{
    const auto song = bandSong();
    const auto stream = songStream (song);
    // The same body and version as the intact stream, written without its hash, so the hash is the
    // only reason to turn to the older copy.
    const auto broken = songStream (songBody (song), {{"PROGRAMVERSION", song.programVersion}}, false);
    // The recording stream is listed in the newer copy only.
    const auto bytes = x15File ({1, {{1, stream}}}, {2, {{1, broken}, {2, recordingStream (2, 48000, 48000)}}});
    TempFolder temp;
    const auto file = temp.file ("Band.reason");
    ASSERT_TRUE (writeBytes (file, std::string (bytes.begin(), bytes.end())));
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& findings = result.project.importFindings;
    EXPECT_NE (findings.find (R"({"code":"reason_aelterer_stand","detail":""})"), std::string::npos) << findings;
    // The older copy has no recordings, so both audio clips come without sound.
    EXPECT_NE (findings.find (R"({"code":"reason_audio_eingebettet","detail":"Lost Take; Vocal Take","count":2})"),
               std::string::npos)
        << findings;
    // Clips that lost their sound stay in the project, so the count equals that of the undamaged
    // import.
    EXPECT_EQ (result.project.clips.size(), 4u);
}

TEST (ReasonImport, refusedSongsNameTheirReason)
{
    TempFolder temp;
    const std::string oldHead = "Propellerheads Reason Song File and then the enciphered song";
    ASSERT_TRUE (writeBytes (temp.file ("Old.rns"), oldHead));
    ASSERT_TRUE (writeBytes (temp.file ("Demo.reason"), oldHead));
    // Both file endings lead to the Reason reader, and the old head decides the refusal. The
    // parser's short message follows a fixed prefix.
    for (const auto* name : {"Old.rns", "Demo.reason"})
        EXPECT_EQ (scanProjectFile (temp.file (name), nullptr, nullptr, {}).error, "Reason file not readable: locked")
            << name;

    ScanResult missing;
    // Calls the importer directly with a path where no file was written; the failure to read comes
    // back as an error text in the result.
    importReasonSong (missing, temp.file ("Gone.reason"), nullptr, nullptr, {});
    EXPECT_TRUE (missing.error.startsWith ("Datei nicht lesbar: ")) << missing.error;
}

TEST (ReasonImport, aDamagedFileFailsWithItsTextOrImportsWithItsFindings)
{
    Layout layout;
    // The writer also fills in where its blocks and stream lengths lie, so the damage below can be
    // aimed without fixed offsets.
    const auto bytes = songFile (bandSong(), &layout);
    TempFolder temp;
    const auto file = temp.file ("Damaged.reason");
    // Overwrites the same file on each call. A failed write can only be recorded, since a fatal
    // ASSERT does not compile in a lambda that returns a value.
    const auto importBytes = [&] (const Bytes& data)
    {
        EXPECT_TRUE (writeBytes (file, std::string (data.begin(), data.end())));
        return scanProjectFile (file, nullptr, nullptr, {});
    };

    // Every cut at a block boundary, or a byte past it, loses the newer directory.
    std::vector<std::size_t> cuts{0, 1, 8, 51, 52};
    for (const auto start : layout.blockStarts)
    {
        cuts.push_back (start);
        cuts.push_back (start + 1);
    }
    for (const auto cut : cuts)
    {
        const auto result = importBytes (Bytes (bytes.begin(), bytes.begin() + std::ptrdiff_t (cut)));
        // Below 52 bytes the container is not recognised at all; from 52 on it is, but its song
        // cannot be reached.
        const auto expected =
            cut < 52 ? "Reason file not readable: not a Reason song" : "Reason file not readable: song part damaged";
        EXPECT_EQ (result.error, expected) << cut;
    }

    // A stream length raised by one: the songs still read (their last block
    // holds the byte), the recording no longer has whole frames.
    ASSERT_EQ (layout.lengthFields.size(), 3u);
    for (std::size_t i = 0; i < layout.lengthFields.size(); ++i)
    {
        auto raised = bytes;
        // Adds one to an eight-byte big-endian number, starting at its last byte. A byte that
        // wraps from FF to 00 carries into the one before it, so 00 FF becomes 01 00.
        auto at = layout.lengthFields[i] + 7;
        while (++raised[at] == 0)
            --at;
        const auto result = importBytes (raised);
        ASSERT_TRUE (result.error.isEmpty()) << i << ": " << result.error;
        // The third length belongs to the recording. Its frames are 8 bytes, two channels of 4, so
        // one byte more no longer divides evenly and the vocal clip joins the lost one in the
        // finding.
        const bool recording = i == 2;
        EXPECT_EQ (result.project.importFindings.find (R"("detail":"Lost Take; Vocal Take","count":2)") !=
                       std::string::npos,
                   recording)
            << i << result.project.importFindings;
    }

    // Every byte of the newer song's stream block turned over, a few at a time: never a crash.
    const auto songBlock = layout.blockStarts[1];
    // Starts from the intact bytes on each pass and inverts a single byte, every seventh one,
    // which makes 286 imports. The file must reach at least 2000 bytes past the block's start.
    for (std::size_t at = songBlock; at < songBlock + 2000; at += 7)
    {
        auto flipped = bytes;
        flipped[at] ^= 0xFF;
        const auto result = importBytes (flipped);
        // A flipped byte may go unnoticed, be refused by the reader or spoil the converted
        // project; only these three outcomes are accepted.
        EXPECT_TRUE (result.error.isEmpty() || result.error.startsWith ("Reason file not readable: ") ||
                     result.error.startsWith ("Umgewandeltes Projekt nicht lesbar: "))
            << at << ": " << result.error;
    }
}

/** What the shell command writes to its standard output; sox's warnings go to the error stream. */
std::string shellOutput (const juce::String& command)
{
    juce::ChildProcess process;
    // A shell that does not start gives the same empty text as a command without output, which the
    // check for soxi takes as not installed.
    if (!process.start (juce::StringArray{"/bin/sh", "-c", command}, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    // Trimming removes the line break at the end, so the text compares equal to a plain number.
    return output.trim().toStdString();
}

TEST (ReasonImport, aRecordingPlaysAsAWavFileThatSoxReads)
{
    if (shellOutput ("which soxi").empty())
        GTEST_SKIP() << "sox is not installed";
    const auto song = bandSong();
    const auto bytes = songFile (song);
    TempFolder temp;
    const auto file = temp.file ("Band.reason");
    ASSERT_TRUE (writeBytes (file, std::string (bytes.begin(), bytes.end())));

    // Asks for stream 2, the number the song builder gave the recording.
    const auto wav = extractEmbeddedAudio (bytes.data(), bytes.size(), 2);
    ASSERT_TRUE (wav.has_value());
    const auto wavFile = temp.file ("take.wav");
    ASSERT_TRUE (writeBytes (wavFile, std::string (wav->begin(), wav->end())));
    const auto& take = song.tracks[1].recordings[0];
    // The header is the plain 16-byte form, of which sox only warns.
    const auto path = wavFile.getFullPathName();
    EXPECT_EQ (shellOutput ("soxi -s " + path), std::to_string (take.frames));
    EXPECT_EQ (shellOutput ("soxi -c " + path), std::to_string (take.channels));
    EXPECT_EQ (shellOutput ("soxi -r " + path), std::to_string (take.rate));
    EXPECT_EQ (shellOutput ("soxi -b " + path), "32");

    // sox decodes the same samples the stream holds.
    const auto raw = temp.file ("take.raw");
    // Only text comes back from the shell, so the "ok" stands for sox's exit status. The raw
    // output is forced to 32-bit little-endian floats to allow a byte-for-byte comparison.
    ASSERT_EQ (
        shellOutput ("sox " + path + " -t raw -e floating-point -b 32 -L " + raw.getFullPathName() + " && echo ok"),
        "ok");
    juce::MemoryBlock decoded;
    ASSERT_TRUE (raw.loadFileAsData (decoded));
    const auto stream = recordingStream (take.channels, take.rate, take.frames);
    // The stream has 1024 bytes ahead of its samples. What remains is 48000 frames of two 4-byte
    // samples, 384000 bytes, and the sizes must agree before the memory is compared.
    ASSERT_EQ (decoded.getSize(), stream.size() - 1024);
    EXPECT_EQ (std::memcmp (decoded.getData(), stream.data() + 1024, decoded.getSize()), 0);

    // The project's media access opens the same image from the song.
    auto media = openProjectMedia (file, "audio/02 Vocal Take.wav", false);
    ASSERT_NE (media.stream, nullptr) << media.error;
    juce::MemoryBlock opened;
    media.stream->readIntoMemoryBlock (opened);
    EXPECT_EQ (opened.getSize(), wav->size());
    EXPECT_EQ (std::memcmp (opened.getData(), wav->data(), wav->size()), 0);
    // Stream 3 is not in the song, so the path is answered with an error text instead of a stream.
    EXPECT_EQ (openProjectMedia (file, "audio/03 Other.wav", false).error, "the archive does not contain this entry");
}

TEST (ReasonImport, aSecondLibraryReadReadsNothingAgain)
{
    TempFolder music;
    const auto bytes = songFile (bandSong());
    ASSERT_TRUE (writeBytes (music.file ("Songs/Band.reason"), std::string (bytes.begin(), bytes.end())));
    // The head alone is enough to be found as a song and then refused as locked, which gives the
    // library one failure beside one success.
    ASSERT_TRUE (writeBytes (music.file ("Songs/Old.rns"), "Propellerheads Reason Song File"));
    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 1) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 1);
    // The two tracks of the band song; the refused file adds none.
    EXPECT_EQ (first.tracksTotal, 2);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'reason'"), 1);

    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    // Added together, because what matters is that both files are accounted for without a new
    // read, whichever of the two counts the refused song falls under.
    EXPECT_EQ (second.unchanged + second.failed, 2);
}

} // namespace
} // namespace sarnik
