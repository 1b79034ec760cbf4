// Logic Pro and GarageBand packages through the whole import: a package made
// of the objects the reader takes comes back with its tracks, regions, notes,
// audio, mixer values, tempo, metre, markers and plugin devices; broken
// packages fail with the workstation's own prefix.

#include "Core/Readers/Logic/LogicImport.h"

#include "Core/Readers/Common/ScanHarness.h"
#include "Support/LogicProjectBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;
using namespace test::logic;

// Lays out an AuFl payload: the name's length at byte 8, the name in 16-bit units from byte 10,
// and the format fields counted from w, 20 bytes behind the name. "EVAW kick.wav" has 13
// characters, so the name ends at byte 36, w is 56 and the payload comes to 96 bytes.
Bytes audioFileRecord (const std::string& name, std::uint32_t frames, std::uint32_t rate, std::uint16_t channels)
{
    Bytes payload (10, 0);
    put16 (payload, 8, (std::uint32_t) name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        put16 (payload, 10 + 2 * i, (std::uint8_t) name[i]);
    // A name holding the container code must not move the fields.
    const auto w = payload.size() + 20;
    putText (payload, w, "EVAW");
    put32 (payload, w + 12, frames);
    put32 (payload, w + 20, rate);
    put16 (payload, w + 24, channels);
    put16 (payload, w + 26, 16);
    payload.resize (w + 40, 0);
    return payload;
}

// Here the name is stored one byte per character from byte 76, with its length at 74, unlike the
// 16-bit units of the file record. The 40 zero bytes appended at the end keep the name from being
// the last thing in the payload.
Bytes audioRegionRecord (const std::string& name, std::uint32_t offset, std::uint32_t count)
{
    Bytes payload (76, 0);
    put32 (payload, 6, offset);
    put32 (payload, 22, count);
    put16 (payload, 74, (std::uint32_t) name.size());
    putText (payload, 76, name);
    payload.resize (payload.size() + 40, 0);
    return payload;
}

// One song shared by the tests that need a whole package. Its objects refer to each other by
// number: a region event names a track object (88 or 92) and what it plays (sequence 288 or audio
// object 4), a track object names its strip counting from one, and the plugin slot meets its strip
// through the shared 500. A number changed in one entry has to change in its partners too.
std::vector<Block> bandBlocks()
{
    Bytes signature (48, 0);
    // The import test expects 3/4 from these bytes: byte 12 carries the numerator itself, while
    // the 2 in byte 11 comes back as the denominator 4, as an exponent of two would.
    signature[11] = 2;
    signature[12] = 3;
    signature[15] = 0x80;
    // Positions count 960 ticks to a beat, so the region at 3840 starts on beat 4 and its sequence
    // of 7680 ticks lasts 8 beats. The later of the two notes is listed first, so the order in the
    // file is not the order in time.
    return {
        { "Envi", 0, 88, trackObjectPayload ("Keys", 1) },
        { "Envi", 0, 92, trackObjectPayload ("EVAW Drums", 2) },
        { "AuCO", 0, 0, stripPayload (0x29, 0, 64, 90u * 16777216u, 0, 0, 1, 0), 0, 500 },
        { "AuCO", 0, 0, stripPayload (0xAB, 2, 32, 0, 0, 0, 1, 1), 0, 501 },
        { "AuCU", 0, 0, slotPayload ("Vital", "Tyte", "aumu", "Vita", 0, 0), 0, 500 },
        { "EvSq", 3, 0, events ({ tempoEvent (0, 120), tempoEvent (7680, 90) }) },
        { "EvSq", 1, 0, signature },
        { "EvSq", 0, 4, events ({ regionEvent (32, 3840, 88, 288), regionEvent (36, 0, 92, 4, true) }) },
        { "MSeq", 0, 288, sequencePayload ("Intro", 7680) },
        { "EvSq", 0, 288, events ({ noteEvent (960, 64, 127, 480), noteEvent (0, 60, 100, 960, 30) }) },
        { "AuRg", 0, 4, audioRegionRecord ("kick", 4410, 44100) },
        { "AuFl", 0, 4, audioFileRecord ("EVAW kick.wav", 88200, 44100, 1) },
        { "EvSq", 22, 4, markerEvent (38400 + 1920, 4) },
        { "TxSq", 32, 4, textPayload (20, "Start") },
        { "Trak", 0, 4, rowPayload (88, 0), 0 },
        { "Trak", 0, 4, rowPayload (92, 0), 1 },
    };
}

// Stores the song under Alternatives/000. The older layout, with projectData directly in the
// package, is written by hand in the test that covers it. Callers assert on the result, because an
// import after a failed write would test an empty package.
bool writePackage (const juce::File& package, const Bytes& projectData)
{
    return writeBytes (package.getChildFile ("Alternatives/000/ProjectData"),
                       std::string (projectData.begin(), projectData.end()));
}

TEST (LogicImport, aPackageComesBackWithWhatItHolds)
{
    TempFolder temp;
    const auto package = temp.file ("Band.logicx");
    ASSERT_TRUE (writePackage (package, fileOf (bandBlocks())));
    // The file has the name, frame count and rate given in the AuFl record. The region takes 44100
    // frames from frame 4410 on and so ends at frame 48510, inside the 88200 frames of the file.
    ASSERT_TRUE (writeText (package.getChildFile ("Media/Audio Files/EVAW kick.wav"), wavFile (88200, 1, 44100)));

    ScanResult result;
    importLogicProject (result, package, nullptr, nullptr, {});
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "logic");
    EXPECT_EQ (project.applicationName, std::optional<std::string> ("Logic Pro"));
    // The tempo reported is the one at the start. The second tempo event, 90 at tick 7680, shows
    // up here as the automated flag.
    EXPECT_EQ (project.tempo, std::optional<std::string> ("120"));
    EXPECT_TRUE (project.tempoAutomated);
    EXPECT_EQ (project.timeSigNum, std::optional<std::string> ("3"));
    EXPECT_EQ (project.timeSigDen, std::optional<std::string> ("4"));

    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].id, "logic_track_88");
    EXPECT_EQ (project.tracks[0].name, std::optional<std::string> ("Keys"));
    EXPECT_EQ (project.tracks[0].contentType, std::optional<std::string> ("notes"));
    // The strip's fader value of 90 times 2^24 is unity gain, and its pan byte 64 is the centre.
    // The second track's pan byte 32 gives 0.25.
    EXPECT_EQ (project.tracks[0].volume, std::optional<std::string> ("1"));
    EXPECT_EQ (project.tracks[0].pan, std::optional<std::string> ("0.5"));
    EXPECT_EQ (project.tracks[1].name, std::optional<std::string> ("EVAW Drums"));
    EXPECT_EQ (project.tracks[1].contentType, std::optional<std::string> ("audio"));
    EXPECT_EQ (project.tracks[1].pan, std::optional<std::string> ("0.25"));

    ASSERT_EQ (project.clips.size(), 2u);
    // The clips are told apart by their track, so the test does not depend on their order. If both
    // landed on one track, one pointer would stay null and the assertions below would stop the
    // test before it is used.
    const Clip* midi = nullptr;
    const Clip* audio = nullptr;
    for (const auto& clip : project.clips)
        (clip.track == "logic_track_88" ? midi : audio) = &clip;
    ASSERT_NE (midi, nullptr);
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (midi->time, std::optional<std::string> ("4"));
    EXPECT_EQ (midi->duration, std::optional<std::string> ("8"));
    EXPECT_EQ (midi->name, std::optional<std::string> ("Intro"));
    ASSERT_EQ (midi->contents.size(), 1u);
    const auto& notes = midi->contents[0].notes;
    ASSERT_EQ (notes.size(), 2u);
    // Sorted because the order of the notes is not part of what is checked; the loop below ties
    // each start time to its key instead. Key 64 was written at tick 960, which is beat 1.
    std::vector<std::string> keys { notes[0].key, notes[1].key };
    std::sort (keys.begin(), keys.end());
    EXPECT_EQ (keys, (std::vector<std::string> { "60", "64" }));
    for (const auto& note : notes)
        EXPECT_EQ (note.time, note.key == "60" ? "0" : "1");

    EXPECT_EQ (audio->time, std::optional<std::string> ("0"));
    // The region's length is given in frames: 44100 frames at 44100 Hz last one second, which is
    // two beats at 120. The change to tempo 90 comes later, at beat 8.
    EXPECT_EQ (audio->duration, std::optional<std::string> ("2"));
    EXPECT_EQ (audio->name, std::optional<std::string> ("kick"));
    EXPECT_EQ (audio->enable, std::optional<std::string> ("false"));
    ASSERT_EQ (audio->contents.size(), 1u);
    EXPECT_EQ (audio->contents[0].kind, ContentKind::audio);
    EXPECT_TRUE (juce::String (audio->contents[0].filePath).endsWith ("Media/Audio Files/EVAW kick.wav"))
        << audio->contents[0].filePath;

    ASSERT_EQ (project.markers.size(), 1u);
    // The song's time starts at tick 38400 for markers, so the event at 38400 + 1920 stands 1920
    // ticks in, on beat 2.
    EXPECT_EQ (project.markers[0].time, "2");
    EXPECT_EQ (project.markers[0].name, std::optional<std::string> ("Start"));

    ASSERT_EQ (project.devices.size(), 1u);
    // The identity lists type, subtype and manufacturer in that order, while the slot helper takes
    // the manufacturer first.
    EXPECT_EQ (project.devices[0].pluginId, "au:aumu:Vita:Tyte");
    EXPECT_EQ (project.devices[0].track, std::optional<std::string> ("logic_track_88"));
    EXPECT_TRUE (project.missingSamples.empty());
}

TEST (LogicImport, brokenPackagesFailWithTheWorkstationsPrefix)
{
    TempFolder temp;
    // Dropping the last byte is enough to make the file unreadable. The message names byte 16 and
    // not the place of the cut, so it does not depend on how long the song is.
    auto cut = fileOf (bandBlocks());
    cut.pop_back();
    const auto logic = temp.file ("Cut.logicx");
    ASSERT_TRUE (writePackage (logic, cut));
    ScanResult result;
    importLogicProject (result, logic, nullptr, nullptr, {});
    EXPECT_EQ (result.error, "Logic-Datei nicht lesbar: byte 16: file is cut off");

    // This folder is empty, so nothing inside it could tell the workstation; the GarageBand prefix
    // can come from the ending of the name alone.
    const auto band = temp.file ("Empty.band");
    ASSERT_TRUE (band.createDirectory());
    // The same result object is used again, so the second failure has to replace the first message
    // and not add to it.
    importLogicProject (result, band, nullptr, nullptr, {});
    EXPECT_EQ (result.error, "GarageBand-Datei nicht lesbar: ProjectData is missing");
    EXPECT_TRUE (result.project.tracks.empty());
}

// The package is written without its Media folder. The import still succeeds and keeps both clips,
// and the lost file appears as a finding in the project's JSON text, which is searched as a
// string.
TEST (LogicImport, aMissingAudioFileIsReportedAndTheRegionKept)
{
    TempFolder temp;
    const auto package = temp.file ("Lost.logicx");
    ASSERT_TRUE (writePackage (package, fileOf (bandBlocks())));
    ScanResult result;
    importLogicProject (result, package, nullptr, nullptr, {});
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.clips.size(), 2u);
    EXPECT_NE (result.project.importFindings.find (R"({"code":"logic_audiodatei_fehlt","detail":"1","count":1})"),
               std::string::npos)
        << result.project.importFindings;
}
TEST (LogicImport, theOldProjectDataCarriesTheSongInAKeyedArchive)
{
    TempFolder temp;
    const auto song = fileOf (bandBlocks());
    const auto encoded = juce::Base64::toBase64 (song.data(), song.size());
    // A short data element stands before the song, so the reader cannot simply take the first one
    // it meets.
    std::string archive = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>$archiver</key><string>NSKeyedArchiver</string><key>$objects</key><array>"
                          "<data>AAAA</data><data>\n";
    // The Base64 text is broken into lines of 68 characters, so the line breaks have to be skipped
    // when decoding. The last substring may reach past the end, where JUCE returns what is left.
    for (int at = 0; at < encoded.length(); at += 68)
        archive += encoded.substring (at, at + 68).toStdString() + "\n";
    archive += "</data></array></dict></plist>";
    const auto old = temp.file ("Old.logicx");
    ASSERT_TRUE (writeBytes (old.getChildFile ("projectData"), archive));
    ScanResult result;
    importLogicProject (result, old, nullptr, nullptr, {});
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.tracks.size(), 2u);

    const auto plain = temp.file ("Plain.band");
    // Two ways for the old form to fail: a property list that does not name the archiver, and an
    // archive whose data elements hold no song. Each has its own message behind the workstation's
    // prefix.
    ASSERT_TRUE (writeBytes (plain.getChildFile ("projectData"), "<plist><dict></dict></plist>"));
    importLogicProject (result, plain, nullptr, nullptr, {});
    EXPECT_EQ (result.error, "GarageBand-Datei nicht lesbar: projectData: not an NSKeyedArchiver");
    const auto empty = temp.file ("Empty.logicx");
    ASSERT_TRUE (writeBytes (empty.getChildFile ("projectData"), "<string>NSKeyedArchiver</string><data>AAAA</data>"));
    importLogicProject (result, empty, nullptr, nullptr, {});
    EXPECT_EQ (result.error, "Logic-Datei nicht lesbar: projectData: song block is missing");
}

TEST (LogicImport, theLibraryReadsAPackageOnceAndLeavesItAsItWas)
{
    TempFolder music;
    const auto package = music.file ("Songs/Band.logicx");
    ASSERT_TRUE (writePackage (package, fileOf (bandBlocks())));
    ASSERT_TRUE (writeText (package.getChildFile ("Media/Audio Files/EVAW kick.wav"), wavFile (88200, 1, 44100)));
    test::ageFiles (music.folder);
    const auto data = package.getChildFile ("Alternatives/000/ProjectData");
    juce::MemoryBlock before;
    // The bytes are kept from before the first scan, so the comparison at the end covers both
    // scans.
    ASSERT_TRUE (data.loadFileAsData (before));
    ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.found, 1);
    EXPECT_EQ (first.read, 1) << ScanHarness::messages (first);
    EXPECT_EQ (first.tracksTotal, 2);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'logic'"), 1);

    // The second scan uses the same harness and therefore the same database. The package has to be
    // recognised as unchanged and not read again.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 1);
    juce::MemoryBlock after;
    ASSERT_TRUE (data.loadFileAsData (after));
    EXPECT_EQ (before, after);
}
} // namespace
} // namespace sarnik
