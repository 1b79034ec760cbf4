// ACID projects through the scan's import: what the writer put in comes out
// in the model (tracks, clips, notes, tempo, metre, mixer values, buses,
// devices and findings); .acd-zip archives give their one project and their
// audio members; audio files are found beside the project, also in another
// letter case, two fitting files are ambiguous, and a library read stores the
// projects once and reads nothing the second time.

#include "Core/Readers/Acid/AcidImport.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Support/AcidProjectBytes.h"

#include "Support/ImportFindings.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::AcidProjectPlan;
using test::AcidTrackPlan;
using test::TempFolder;
using test::findingCount;
using test::contentPath;
using test::wavFile;
using test::writeText;

// Copies the written project into a string by its range, not as a C string, so zero bytes inside
// the binary data survive. The result can go to writeText as a file or to ZipWriter as a member.
std::string bytesOf (const AcidProjectPlan& plan)
{
    const auto written = test::writeAcidProject (plan);
    return std::string (written.bytes.begin(), written.bytes.end());
}

// The note project shared by several tests, so its counts are fixed elsewhere too: the archive
// test expects its 3 tracks, and the library test counts its 2 clips among 3. The metre test takes
// a copy and replaces only the metre.
AcidProjectPlan songPlan()
{
    AcidProjectPlan plan;
    // The tempo is stored as microseconds per quarter note: 60000000 / 523560 gives 114.6 beats
    // per minute, the text the import must show.
    plan.tempo = 523560;
    plan.numerator = 3;
    plan.denominator = 4;
    AcidTrackPlan bass;
    bass.name = "Bass";
    bass.media = { { 4, "Bass Riff", {} } };
    // Positions and lengths are in ticks, 24576 to a quarter note. The two events therefore start
    // at beats 4 and 16 and last 8 beats, and both play the same riff.
    bass.events = { { 4 * 24576, 8 * 24576, 0, 0, false, 0, {} }, { 16 * 24576, 8 * 24576, 0, 0, false, 0, {} } };
    bass.volume = 0.5f;
    // Pan runs from -1 to 1 here and from 0 to 1 in the model, so -0.5 becomes (-0.5 + 1) / 2 =
    // 0.25. The bus pan of 0.5 below becomes 0.75 in the same way.
    bass.pan = -0.5f;
    // Has to match the number of the bus entry below. Both ends then meet in the id acid_bus_2, as
    // the destination of the track and as the id of the channel.
    bass.bus = 2;
    // The number after the name decides the enabled state: the 1 at Delay must come out as enabled
    // false.
    bass.effects = { { "EQ (VST3)", 0 }, { "Delay", 1 } };
    AcidTrackPlan drums;
    drums.name = "Drums";
    drums.muted = true;
    AcidTrackPlan empty;
    empty.name = "Empty";
    plan.tracks = { bass, drums, empty };
    // The pool entry is tied to the track's media by the name "Bass Riff". A note holds start,
    // key, velocity, length and status byte: start 36864 is beat 1.5, length 12288 is half a beat,
    // and the low half of 0x92 is channel 2. Key 200 lies above the MIDI limit of 127, and 0xB0 is
    // a controller, so both must end up as findings and not as notes.
    plan.pool = { { "Bass Riff",
                    { { 0, 36, 127, 24576, 0x90 }, { 36864, 43, 100, 12288, 0x92 }, { 0, 200, 100, 10, 0x90 } },
                    { { 0, 1, 2, 3, 0xB0 } }, 32 } };
    plan.buses = { { 2, "Reverb", 0.25, 0.5f } };
    plan.instruments = { { "Synth", "Bass", true } };
    return plan;
}

TEST (AcidImport, aProjectComesOutAsTheWriterPutItIn)
{
    TempFolder folder;
    const auto file = folder.file ("Song.acd");
    ASSERT_TRUE (writeText (file, bytesOf (songPlan())));
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "acid");
    EXPECT_EQ (project.applicationName, OptionalText ("ACID"));
    EXPECT_EQ (project.applicationVersion, OptionalText ("11"));
    EXPECT_EQ (project.tempo, OptionalText ("114.6"));
    EXPECT_EQ (project.timeSigNum, OptionalText ("3"));
    EXPECT_EQ (project.timeSigDen, OptionalText ("4"));

    // An ASSERT and not an EXPECT, because the lines below index into the vector and a shorter one
    // would be read out of bounds. The other size checks before an index serve the same purpose.
    ASSERT_EQ (project.tracks.size(), 3u);
    EXPECT_EQ (project.tracks[0].id, "acid_track_0");
    EXPECT_EQ (project.tracks[0].name, OptionalText ("Bass"));
    EXPECT_EQ (project.tracks[0].contentType, OptionalText ("notes"));
    EXPECT_EQ (project.tracks[0].volume, OptionalText ("0.5"));
    EXPECT_EQ (project.tracks[0].pan, OptionalText ("0.25"));
    EXPECT_EQ (project.tracks[0].destination, OptionalText ("acid_bus_2"));
    EXPECT_EQ (project.tracks[1].name, OptionalText ("Drums"));
    EXPECT_EQ (project.tracks[1].muted, OptionalText ("true"));
    // A track without media and events has nothing to derive a content type from, so the field
    // stays unset instead of getting a default.
    EXPECT_FALSE (project.tracks[2].contentType);
    ASSERT_EQ (project.channels.size(), 1u);
    EXPECT_EQ (project.channels[0].id, "acid_bus_2");
    EXPECT_EQ (project.channels[0].name, OptionalText ("Reverb"));
    EXPECT_EQ (project.channels[0].role, OptionalText ("submix"));
    EXPECT_EQ (project.channels[0].volume, OptionalText ("0.25"));
    EXPECT_EQ (project.channels[0].pan, OptionalText ("0.75"));

    ASSERT_EQ (project.clips.size(), 2u);
    EXPECT_EQ (project.clips[0].time, OptionalText ("4"));
    EXPECT_EQ (project.clips[0].duration, OptionalText ("8"));
    EXPECT_EQ (project.clips[1].time, OptionalText ("16"));
    // Both clips must carry the full riff, with note times counted from the start of the clip: the
    // second note is at 1.5 in the clip at beat 16 too, not at 17.5.
    for (const auto& clip : project.clips)
    {
        ASSERT_EQ (clip.contents.size(), 1u);
        const auto& notes = clip.contents[0].notes;
        // Two of the three pool notes remain, since the one with key 200 is dropped.
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0].key, "36");
        EXPECT_EQ (notes[0].duration, "1");
        // Velocity is scaled to the range 0 to 1, so the highest MIDI value 127 gives exactly 1.
        EXPECT_EQ (notes[0].vel, OptionalText ("1"));
        EXPECT_EQ (notes[1].time, "1.5");
        EXPECT_EQ (notes[1].duration, "0.5");
        EXPECT_EQ (notes[1].key, "43");
        EXPECT_EQ (notes[1].channel, OptionalText ("2"));
    }

    // The order matters for the checks by index: first the track's two effects in chain order,
    // then the instrument, which names its target through the channel and not through a track id.
    ASSERT_EQ (project.devices.size(), 3u);
    EXPECT_EQ (project.devices[0].name, "EQ (VST3)");
    EXPECT_EQ (project.devices[0].track, std::optional<std::string> ("acid_track_0"));
    EXPECT_EQ (project.devices[1].enabled, std::optional<bool> (false));
    EXPECT_EQ (project.devices[2].name, "Synth");
    EXPECT_EQ (project.devices[2].channel, "Bass");
    EXPECT_EQ (project.devices[2].format, "vst3");

    // Each clip counts the key of 200 and the controller of its data again.
    EXPECT_EQ (findingCount (project, "acid_noten_unlesbar"), 2);
    EXPECT_EQ (findingCount (project, "acid_ereignisse_nicht_gelesen"), 2);
    EXPECT_EQ (findingCount (project, "acid_version_unbekannt"), 0);
    EXPECT_EQ (findingCount (project, "acid_tempo_unbekannt"), 0);
}

TEST (AcidImport, metresTheDocumentCannotHoldAreCounted)
{
    struct Case
    {
        std::uint16_t numerator, denominator;
        bool kept;
    };
    // A denominator has to be a power of two, which rules out 3, and 128 is already too large
    // while 64 and 1 are still kept. A numerator of 0 is refused although its denominator is fine;
    // 255 passes.
    const Case cases[] = { { 7, 3, false }, { 255, 64, true }, { 5, 1, true }, { 4, 128, false }, { 0, 4, false } };
    TempFolder folder;
    for (const auto& c : cases)
    {
        auto plan = songPlan();
        plan.numerator = c.numerator;
        plan.denominator = c.denominator;
        ASSERT_TRUE (writeText (folder.file ("M.acd"), bytesOf (plan)));
        const auto result = scanProjectFile (folder.file ("M.acd"), nullptr, nullptr, {});
        ASSERT_EQ (result.error, juce::String()) << c.numerator << "/" << c.denominator;
        // The metre is either in the model or counted once as a finding, so it can't vanish
        // silently. The empty error above shows that a refused metre doesn't fail the import.
        EXPECT_EQ (result.project.timeSigDen.has_value(), c.kept) << c.numerator << "/" << c.denominator;
        EXPECT_EQ (findingCount (result.project, "acid_taktart_unbekannt"), c.kept ? 0 : 1);
    }
}

TEST (AcidImport, archivesGiveTheirOneProjectOrFailWithTheirText)
{
    TempFolder folder;
    const auto project = test::writeAcidProject (songPlan());
    const std::string projectBytes (project.bytes.begin(), project.bytes.end());
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // Member names are matched by their ending in any letter case and also in subfolders, so
    // Sub/SONG.ACD counts while a.acd-zip and a.acd.bak don't. Two .acd members fail even if only
    // one of them is a real project. The extension of the outer file decides how it is opened: a
    // zip named .acd is read as a plain project and refused.
    const Case cases[] = {
        { "One.ACD-ZIP", test::writeAcidZip (songPlan(), "Sub/SONG.ACD", { { "kick.wav", wavFile (10, 1, 44100) } }), "" },
        { "Two.acd-zip", test::ZipWriter().add ("a.acd", projectBytes).add ("b.acd", "not a project").bytes(),
          "ACID file not readable: more than one .acd file in the .acd-zip" },
        { "None.acd-zip", test::ZipWriter().add ("a.acd-zip", projectBytes).add ("a.acd.bak", projectBytes).bytes(),
          "ACID file not readable: .acd-zip without an .acd file" },
        { "Bad.acd-zip", test::ZipWriter().add ("a.acd", "not a project").bytes(),
          "ACID file not readable: not an ACID project" },
        { "Zipped.acd", test::ZipWriter().add ("a.acd", projectBytes).bytes(), "ACID file not readable: not an ACID project" },
        { "Junk.acd", std::string (100, 'x'), "ACID file not readable: not an ACID project" },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.file (c.name);
        ASSERT_TRUE (writeText (file, c.bytes));
        const auto result = scanProjectFile (file, nullptr, nullptr, {});
        EXPECT_EQ (result.error.toStdString(), c.error) << c.name;
        if (! c.error.empty())
        {
            EXPECT_EQ (classifyScanError (result.error), "reader") << c.name;
            EXPECT_TRUE (result.project.tracks.empty()) << c.name;
            continue;
        }
        EXPECT_EQ (result.project.tracks.size(), 3u) << c.name;
        // Path and checksum belong to the archive as it lies on disk, not to the project member
        // inside it.
        EXPECT_EQ (result.project.path, file.getFullPathName().toStdString());
        EXPECT_EQ (result.project.sourceChecksum, sha256Hex (c.bytes.data(), c.bytes.size()));
    }

    // A listing that fails carries the archive's own text.
    ASSERT_TRUE (writeText (folder.file ("Broken.acd-zip"), "PK\x03\x04 not a zip"));
    const auto broken = scanProjectFile (folder.file ("Broken.acd-zip"), nullptr, nullptr, {});
    EXPECT_TRUE (broken.error.startsWith ("ACID file not readable: ")) << broken.error;
    // Only a text longer than the prefix is asked for, so the wording of the archive error may
    // change but must not be empty.
    EXPECT_GT (broken.error.length(), juce::String ("ACID file not readable: ").length());
}

// One track with one audio clip that points to the given reference. The offset of 5000000 counts
// in steps of 100 nanoseconds, so the clip starts 0.5 seconds into the audio, while its length of
// 2 * 24576 ticks stays 2 beats.
AcidProjectPlan audioPlan (const std::string& reference)
{
    AcidProjectPlan plan;
    AcidTrackPlan track;
    track.name = "Drums";
    track.media = { { 2, reference, {} } };
    track.events = { { 4 * 24576, 2 * 24576, 5000000, 0, false, 0, {} } };
    plan.tracks = { track };
    return plan;
}

TEST (AcidImport, audioIsFoundAsTheStoredPathSays)
{
    const auto wave = wavFile (44100, 2, 44100);
    struct Case
    {
        const char* what;
        std::string reference;
        std::vector<std::pair<std::string, std::string>> files;
        std::string found;
        const char* finding;
        std::size_t missing;
    };
    // Only the file name and the project's own folder count once the stored path leads nowhere;
    // subfolders are not searched. Among names that differ in letter case, readable headers
    // decide: one gives a hit, two are ambiguous. A sample is listed as missing for an ambiguous
    // or absent file, but not when the file is there and merely can't be used, as with kick.mid or
    // the broken header.
    const Case cases[] = {
        { "beside, its own folder gone", "C:\\Loops\\kick.wav", { { "P/kick.wav", wave } }, "P/kick.wav", nullptr, 0 },
        { "relative", "Loops/kick.wav", { { "P/kick.wav", wave } }, "P/kick.wav", nullptr, 0 },
        { "in another case", "Loops/kick.wav", { { "P/KICK.WAV", wave } }, "P/KICK.WAV", nullptr, 0 },
        { "two cases that both read", "KICK.wav", { { "P/Kick.wav", wave }, { "P/kick.WAV", wave } }, "",
          "acid_audio_mehrdeutig", 1 },
        { "two cases, one readable", "KICK.wav", { { "P/Kick.wav", wave }, { "P/kick.WAV", "text" } }, "P/Kick.wav",
          nullptr, 0 },
        { "only below the folder", "kick.wav", { { "P/Sub/kick.wav", wave } }, "", "acid_audio_ohne_tonquelle", 1 },
        { "none", "kick.wav", {}, "", "acid_audio_ohne_tonquelle", 1 },
        { "no audio extension", "kick.mid", { { "P/kick.mid", wave } }, "", "acid_audio_ohne_tonquelle", 0 },
        { "an unreadable header", "kick.wav", { { "P/kick.wav", "not a wave" } }, "", "acid_audio_ohne_tonquelle", 0 },
    };
    for (const auto& c : cases)
    {
        // A new folder for every case, as a kick.wav left from an earlier row would otherwise be
        // found by the next one.
        TempFolder folder;
        for (const auto& [name, bytes] : c.files)
            ASSERT_TRUE (writeText (folder.file (name), bytes));
        ASSERT_TRUE (writeText (folder.file ("P/Song.acd"), bytesOf (audioPlan (c.reference))));
        const auto result = scanProjectFile (folder.file ("P/Song.acd"), nullptr, nullptr, {});
        ASSERT_EQ (result.error, juce::String()) << c.what;
        const auto& project = result.project;
        ASSERT_EQ (project.clips.size(), 1u) << c.what;
        EXPECT_EQ (project.clips[0].duration, OptionalText ("2")) << c.what;
        EXPECT_EQ (project.clips[0].playStart, OptionalText ("0.5")) << c.what;
        EXPECT_EQ (project.missingSamples.size(), c.missing) << c.what;
        // Rows without a hit must name a finding, because it is read only in this branch; rows
        // with a hit leave it null.
        if (c.found.empty())
        {
            EXPECT_EQ (contentPath (project, 0), "none") << c.what;
            EXPECT_EQ (findingCount (project, c.finding), 1) << c.what << project.importFindings;
            continue;
        }
        EXPECT_EQ (contentPath (project, 0), folder.file (c.found).getFullPathName().toStdString()) << c.what;
        EXPECT_EQ (project.clips[0].contents[0].audioDuration, OptionalText ("1")) << c.what;
        EXPECT_EQ (project.clips[0].contentTimeUnit, OptionalText ("seconds")) << c.what;
        // Searches for the common start of both audio findings, so neither the ambiguous nor the
        // missing one may appear.
        EXPECT_EQ (project.importFindings.find ("acid_audio"), std::string::npos) << c.what;
    }

    // An absolute path of this system is taken as it stands.
    TempFolder folder;
    // Library lies next to P and not inside it, so a search beside the project could not find this
    // file; only the absolute path leads there.
    ASSERT_TRUE (writeText (folder.file ("Library/snare.wav"), wavFile (22050, 1, 44100)));
    const auto absolute = folder.file ("Library/snare.wav").getFullPathName().toStdString();
    ASSERT_TRUE (writeText (folder.file ("P/Song.acd"), bytesOf (audioPlan (absolute))));
    const auto result = scanProjectFile (folder.file ("P/Song.acd"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (contentPath (result.project, 0), absolute);
    EXPECT_EQ (result.project.clips[0].contents[0].audioDuration, OptionalText ("0.5"));
}

TEST (AcidImport, anArchiveMemberIsServedBeforeAFileOnDisk)
{
    TempFolder folder;
    // The file on disk and the member differ in length and channels, 1 second mono against 0.5
    // seconds stereo, so the values checked below show which of the two was served.
    ASSERT_TRUE (writeText (folder.file ("P/kick.wav"), wavFile (44100, 1, 44100)));
    ASSERT_TRUE (writeText (folder.file ("P/Song.acd-zip"),
                            test::writeAcidZip (audioPlan ("D:\\Samples\\kick.wav"), "Song.acd",
                                                { { "kick.wav", wavFile (22050, 2, 44100) } })));
    const auto result = scanProjectFile (folder.file ("P/Song.acd-zip"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String()) << result.error;
    const auto& project = result.project;
    ASSERT_EQ (project.clips.size(), 1u);
    ASSERT_EQ (project.clips[0].contents.size(), 1u);
    const auto& content = project.clips[0].contents[0];
    EXPECT_EQ (content.filePath, "kick.wav");
    EXPECT_NE (content.external, OptionalText ("true"));
    EXPECT_EQ (content.audioDuration, OptionalText ("0.5"));
    EXPECT_EQ (content.audioChannels, OptionalText ("2"));
    EXPECT_TRUE (project.missingSamples.empty());
}

TEST (AcidImport, aLibraryReadStoresTheProjectsAndASecondReadReadsNothing)
{
    TempFolder music;
    ASSERT_TRUE (writeText (music.file ("X/kick.wav"), wavFile (44100, 1, 44100)));
    ASSERT_TRUE (writeText (music.file ("X/Beat.acd"), bytesOf (audioPlan ("Loops\\kick.wav"))));
    ASSERT_TRUE (writeText (music.file ("Y/Song.acd-zip"), test::writeAcidZip (songPlan(), "Song.acd")));
    test::ageFiles (music.folder);
    // The same harness serves both reads, since the second can only recognise the projects through
    // what the first one stored.
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 2) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'acid'"), 2);
    // One clip from the audio project plus two from the song in the archive.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM clips"), 3);
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
}
} // namespace
} // namespace sarnik
