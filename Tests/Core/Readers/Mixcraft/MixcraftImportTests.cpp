// Mixcraft projects through the scan's import: what the writer put in comes
// out in the model (tracks, clips, notes, tempo, metre, markers, mixer values,
// devices and findings); a damage table of cuts and raised length fields fails
// with the reader's texts where the block run breaks and imports with counted
// findings where a payload breaks; audio files are found by name and length
// beside the project, in another letter case, at the stored path, in the
// user's choices and in the sample folders; two fitting files are ambiguous;
// and a library read stores the projects once and reads nothing the second time.

#include "Core/Readers/Mixcraft/MixcraftImport.h"

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Support/MixcraftProjectBytes.h"

#include "Support/ImportFindings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
using test::MixcraftClipPlan;
using test::MixcraftLengthField;
using test::MixcraftMarkerPlan;
using test::MixcraftProjectPlan;
using test::MixcraftTrackPlan;
using test::TempFolder;
using test::findingCount;
using test::wavFile;
using test::writeText;

// Gives the first audio content of a clip, or null when the index is past the last clip or the
// clip holds no audio, so a test may ask without checking first. The pointer reaches into the
// project and is good only as long as that project lives and its clips are left alone.
const ClipContent* audioOf (const Project& project, std::size_t clip)
{
    if (clip >= project.clips.size())
        return nullptr;
    for (const auto& content : project.clips[clip].contents)
        if (content.kind == ContentKind::audio)
            return &content;
    return nullptr;
}

// Turns the lookup into one comparable string: "none" stands for a clip without audio content. An
// audio content with an empty path gives an empty string instead, so the two cases stay apart in a
// failure message.
std::string audioPath (const Project& project, std::size_t clip)
{
    const auto* content = audioOf (project, clip);
    return content == nullptr ? std::string ("none") : content->filePath;
}

// The shared song of four tests. Their counts hang on it: three clips, five devices, one note and
// one event that must be refused. Whoever adds a clip or device here has to raise the numbers in
// the damage test and the library test too.
MixcraftProjectPlan songPlan()
{
    MixcraftProjectPlan plan;
    // The marker at beat 0 carries the tempo 96 and the metre 6/8 that the project is expected to
    // have, and it is not expected among the model's markers. Only the two later ones come out as
    // such. The last name holds a two-byte UTF-8 letter, to show that names survive beyond ASCII.
    plan.markers = {{0, 96, 6, 8, true, true, "Start"}, {8, 96, 6, 8, false, false, "Verse"},
                    {24, 96, 6, 8, false, false, "Chorus \xC3\xA9"}};
    MixcraftTrackPlan keys;
    keys.name = "Keys";
    keys.volume = 0.5;
    keys.pan = -0.5;
    keys.instruments = {{"Piano", 1}};
    keys.effects = {{"EQ", 1}, {"Chorus", 0}};
    MixcraftClipPlan verse;
    verse.start = 8;
    verse.length = 16;
    // Each note is start, length, key, velocity and channel, with the start counted from the
    // clip's beginning. The third has velocity 200, above MIDI's limit of 127, so it must be
    // dropped and counted.
    verse.notes = {{0, 1, 60, 127, 0}, {1.5, 0.5, 67, 64, 9}, {2, 1, 61, 200, 0}};
    // 0xB0 is a MIDI control change, not a note. It has to show up as one finding instead of
    // vanishing silently.
    verse.events = {{0, 0xB0, 7, 100}};
    MixcraftClipPlan outro;
    outro.start = 32;
    outro.length = 4;
    outro.notes = {{0, 2, 48, 100, 1}};
    keys.clips = {verse, outro};
    MixcraftTrackPlan drums;
    drums.audio = true;
    drums.name = "Drums";
    MixcraftClipPlan loop;
    loop.audio = true;
    loop.start = 4;
    loop.length = 8;
    loop.playStart = 1;
    loop.audioMs = 1000;
    loop.audioTempo = 96;
    // The folder part is foreign to the test's temporary folder, so only the name kick.wav after
    // the last backslash can lead to the file beside the project.
    loop.path = "C:\\Users\\Me\\Loops\\kick.wav";
    drums.clips = {loop};
    // The order matters: it makes Keys track 0 with clips 0 and 1, and Drums track 1 with clip 2.
    // Drums must also stay last, because a later test removes the last track to get a project
    // without audio.
    plan.tracks = {keys, drums};
    plan.masterEffects = {{"Limiter", 1}};
    plan.busEffects = {{"Hall", 1}};
    return plan;
}

TEST (MixcraftImport, aProjectComesOutAsTheWriterPutItIn)
{
    TempFolder folder;
    // 44100 frames at 44100 Hz last 1000 ms, exactly the length the plan stores for the loop. The
    // file must agree with that length, or it would not be accepted as the loop's sound.
    ASSERT_TRUE (writeText (folder.file ("P/kick.wav"), wavFile (44100, 2, 44100)));
    const auto file = folder.file ("P/Song.mx9");
    ASSERT_TRUE (writeText (file, test::mixcraftBytes (songPlan())));
    // Without a sample folder index and a choice table, the audio can only come from the project's
    // own folder or the stored path.
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "mixcraft");
    EXPECT_EQ (project.path, file.getFullPathName().toStdString());
    EXPECT_EQ (project.applicationName, OptionalText ("Mixcraft"));
    EXPECT_EQ (project.tempo, OptionalText ("96"));
    EXPECT_EQ (project.timeSigNum, OptionalText ("6"));
    EXPECT_EQ (project.timeSigDen, OptionalText ("8"));

    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].id, "mixcraft_track_0");
    EXPECT_EQ (project.tracks[0].name, OptionalText ("Keys"));
    EXPECT_EQ (project.tracks[0].contentType, OptionalText ("notes"));
    EXPECT_EQ (project.tracks[0].volume, OptionalText ("0.5"));
    // The written pan runs from -1 to 1 and the model's from 0 to 1, so -0.5 becomes (-0.5 + 1) /
    // 2 = 0.25.
    EXPECT_EQ (project.tracks[0].pan, OptionalText ("0.25"));
    EXPECT_EQ (project.tracks[1].name, OptionalText ("Drums"));
    EXPECT_EQ (project.tracks[1].contentType, OptionalText ("audio"));

    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[0].time, "8");
    EXPECT_EQ (project.markers[0].name, OptionalText ("Verse"));
    EXPECT_EQ (project.markers[1].time, "24");
    EXPECT_EQ (project.markers[1].name, OptionalText ("Chorus \xC3\xA9"));

    ASSERT_EQ (project.clips.size(), 3u);
    const auto& first = project.clips[0];
    EXPECT_EQ (first.track, "mixcraft_track_0");
    EXPECT_EQ (first.time, OptionalText ("8"));
    EXPECT_EQ (first.duration, OptionalText ("16"));
    ASSERT_EQ (first.contents.size(), 1u);
    const auto& notes = first.contents[0].notes;
    // Two of the three written notes remain; the one with velocity 200 is gone. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].time, "0");
    EXPECT_EQ (notes[0].duration, "1");
    EXPECT_EQ (notes[0].key, "60");
    // Velocity is scaled to a fraction of 127, so the full 127 reads as 1.
    EXPECT_EQ (notes[0].vel, OptionalText ("1"));
    // Note times stay relative to the clip: the clip starts at beat 8, yet the note is at 1.5 and
    // not at 9.5.
    EXPECT_EQ (notes[1].time, "1.5");
    EXPECT_EQ (notes[1].duration, "0.5");
    EXPECT_EQ (notes[1].key, "67");
    EXPECT_EQ (notes[1].channel, OptionalText ("9"));
    EXPECT_EQ (project.clips[1].time, OptionalText ("32"));
    ASSERT_EQ (project.clips[1].contents.size(), 1u);
    // The checked access throws on an empty list, which the test framework reports as a failure,
    // where plain indexing would be undefined.
    EXPECT_EQ (project.clips[1].contents[0].notes.at (0).duration, "2");

    const auto& loop = project.clips[2];
    EXPECT_EQ (loop.track, "mixcraft_track_1");
    EXPECT_EQ (loop.time, OptionalText ("4"));
    EXPECT_EQ (loop.duration, OptionalText ("8"));
    EXPECT_EQ (loop.playStart, OptionalText ("1"));
    // One second of audio at 96 beats per minute is 1.6 beats of loop.
    EXPECT_EQ (loop.loopEnd, OptionalText ("1.6"));
    const auto* audio = audioOf (project, 2);
    ASSERT_NE (audio, nullptr);
    // The model names the file that was found, not the Windows path stored in the project.
    EXPECT_EQ (audio->filePath, folder.file ("P/kick.wav").getFullPathName().toStdString());
    EXPECT_EQ (audio->audioChannels, OptionalText ("2"));
    EXPECT_EQ (audio->audioSampleRate, OptionalText ("44100"));
    // The second warp point ties beat 1.6 to second 1 of the audio, the same pairing of length and
    // tempo that gives the loop end.
    ASSERT_EQ (audio->warps.size(), 2u);
    EXPECT_EQ (audio->warps[1].time, "1.6");
    EXPECT_EQ (audio->warps[1].contentTime, "1");
    EXPECT_TRUE (project.missingSamples.empty());

    ASSERT_EQ (project.devices.size(), 5u);
    // Name, track id and channel, in the order expected from the import: the track's instrument,
    // its effects, then the master and the bus. A track's device has a track id and an empty
    // channel; the other two have a channel and no track, which value_or turns into an empty
    // string.
    const std::vector<std::tuple<std::string, std::string, std::string>> devices {
        {"Piano", "mixcraft_track_0", ""}, {"EQ", "mixcraft_track_0", ""}, {"Chorus", "mixcraft_track_0", ""},
        {"Limiter", "", "Master"}, {"Hall", "", "Reverb Bus"}};
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        EXPECT_EQ (project.devices[i].name, std::get<0> (devices[i])) << i;
        EXPECT_EQ (project.devices[i].track.value_or (""), std::get<1> (devices[i])) << i;
        EXPECT_EQ (project.devices[i].channel, std::get<2> (devices[i])) << i;
    }
    // Chorus was written with 0 as its second value, so it must come in switched off instead of
    // being left out.
    EXPECT_EQ (project.devices[2].enabled, std::optional<bool> (false));

    EXPECT_EQ (findingCount (project, "mixcraft_noten_ungueltig"), 1);
    EXPECT_EQ (findingCount (project, "mixcraft_ereignis_nicht_gelesen"), 1);
    EXPECT_EQ (findingCount (project, "mixcraft_markerliste_unbekannt"), 0);
    EXPECT_EQ (findingCount (project, "mixcraft_audio_ohne_tonquelle"), 0);
    EXPECT_EQ (findingCount (project, "mixcraft_fassung_ungeprueft"), 0);
}

TEST (MixcraftImport, failuresNameTheirStep)
{
    TempFolder folder;
    ASSERT_TRUE (writeText (folder.file ("junk.mx9"), std::string (100, 'x')));
    auto result = scanProjectFile (folder.file ("junk.mx9"), nullptr, nullptr, {});
    EXPECT_EQ (result.error, juce::String ("Mixcraft-Datei nicht lesbar: kein Mixcraft-Projekt"));
    EXPECT_EQ (classifyScanError (result.error), "reader");
    EXPECT_TRUE (result.project.tracks.empty());

    auto bytes = test::mixcraftBytes (songPlan());
    // One stray byte at the end, with the low byte of the RIFF size raised to cover it. The outer
    // size check therefore passes, and the failure has to come from the block run, where a single
    // byte is too short to be a block header.
    bytes.push_back ('\0');
    bytes[4] += 1;
    ASSERT_TRUE (writeText (folder.file ("cut.mx10"), bytes));
    result = scanProjectFile (folder.file ("cut.mx10"), nullptr, nullptr, {});
    EXPECT_EQ (result.error, juce::String ("Mixcraft-Datei nicht lesbar: corrupt Mixcraft block tree"));
}

/** The file's bytes with the RIFF size made to fit again. */
std::string fitted (std::vector<std::uint8_t> bytes)
{
    // The size at offset 4 counts what follows the first 8 bytes. The vector is a copy, so the
    // caller's bytes keep their old size. Input shorter than 8 bytes would make the subtraction
    // wrap.
    test::mixcraftwriter::putU32 (bytes, 4, (std::uint32_t) (bytes.size() - 8));
    return std::string (bytes.begin(), bytes.end());
}

TEST (MixcraftImport, damagedFilesFailWithTheReadersTextsOrImportWithFindings)
{
    // The writer also reports where its blocks end and where each length field sits, so the damage
    // below follows the layout without fixed offsets.
    const auto written = test::writeMixcraftProject (songPlan());
    const auto& good = written.bytes;
    const juce::String corrupt ("Mixcraft-Datei nicht lesbar: corrupt Mixcraft block tree");
    const juce::String notProject ("Mixcraft-Datei nicht lesbar: kein Mixcraft-Projekt");
    TempFolder folder;
    const auto file = folder.file ("P/Damaged.mx8");
    // Writes the bytes over the same file and imports it. No kick.wav lies beside it, so the loop
    // comes in without its sound but still counts as a clip. The write is checked with EXPECT
    // because ASSERT returns without a value and would not compile in a lambda that returns a
    // result.
    const auto import = [&] (const std::string& bytes)
    {
        EXPECT_TRUE (writeText (file, bytes));
        return scanProjectFile (file, nullptr, nullptr, {});
    };

    // Cuts: at a block boundary the rest is a sound, shorter project; one byte
    // past it, or anywhere inside a list, the run is broken. Without the RIFF
    // size made to fit, no cut is a project at all.
    std::size_t lastClips = 0;
    // The boundaries have to rise, since the clip count may only grow from one cut to the next.
    for (const auto at : written.boundaries)
    {
        const std::vector<std::uint8_t> head (good.begin(), good.begin() + (std::ptrdiff_t) at);
        const auto cut = import (fitted (head));
        ASSERT_EQ (cut.error, juce::String()) << "cut at " << at;
        EXPECT_GE (cut.project.clips.size(), lastClips) << at;
        lastClips = cut.project.clips.size();
        // The last boundary is the whole file: there is no next byte to append, and the unfitted
        // bytes would simply be the good project.
        if (at == good.size())
            continue;
        EXPECT_EQ (import (std::string (head.begin(), head.end())).error, notProject) << at;
        auto past = head;
        past.push_back (good[at]);
        EXPECT_EQ (import (fitted (past)).error, corrupt) << "one past " << at;
    }
    // Shows that the cuts really went through to the last clip; with no boundaries at all the loop
    // would pass without testing anything.
    EXPECT_EQ (lastClips, 3u);
    for (const auto at : written.innerBoundaries)
        if (std::find (written.boundaries.begin(), written.boundaries.end(), at) == written.boundaries.end())
        {
            // An inner boundary that is also an outer one was skipped above, as a cut there is
            // legal. The inner braces build a byte vector from the iterator pair.
            EXPECT_EQ (import (fitted ({good.begin(), good.begin() + (std::ptrdiff_t) at})).error, corrupt) << at;
        }

    // Every length field raised by one.
    for (const auto& field : written.lengthFields)
    {
        // Each round damages a fresh copy, so only one field is wrong at a time. The file's length
        // does not change, hence the RIFF size still fits unless it is the damaged field itself.
        auto bytes = good;
        test::mixcraftwriter::putU32 (bytes, field.at, field.value + 1);
        const auto result = import (std::string (bytes.begin(), bytes.end()));
        const auto what = "field at " + std::to_string (field.at) + " of " + std::to_string (field.value);
        switch (field.kind)
        {
            // Raised by one, the size promises a byte more than the file has, so the file is
            // turned away before its blocks are looked at.
            case MixcraftLengthField::riff:
                EXPECT_EQ (result.error, notProject) << what;
                break;
            case MixcraftLengthField::block:
                // An odd length raised by one takes in its pad byte and keeps the run.
                if (field.value % 2 == 1)
                {
                    EXPECT_EQ (result.error, juce::String()) << what;
                    EXPECT_EQ (result.project.clips.size(), 3u) << what;
                }
                else
                    EXPECT_EQ (result.error, corrupt) << what;
                break;
            // The outer run is still whole here, so the import goes on. Only the clip with the
            // broken inner run is lost and counted, leaving two of three.
            case MixcraftLengthField::clipInner:
                ASSERT_EQ (result.error, juce::String()) << what;
                if (field.value % 2 == 1)
                    EXPECT_EQ (result.project.clips.size(), 3u) << what;
                else
                {
                    EXPECT_EQ (result.project.clips.size(), 2u) << what;
                    EXPECT_EQ (findingCount (result.project, "mixcraft_clip_blockbaum_kaputt"), 1) << what;
                }
                break;
            // How many devices go missing depends on which list the field belongs to, so only a
            // loss is required. The clips must not suffer from it.
            case MixcraftLengthField::device:
                ASSERT_EQ (result.error, juce::String()) << what;
                EXPECT_LT (result.project.devices.size(), 5u) << what;
                EXPECT_EQ (result.project.clips.size(), 3u) << what;
                break;
            // A wrong count makes the whole marker list unusable, and the tempo goes with it. That
            // is more than a lost marker: the clips depend on the tempo, and the findings account
            // for the plan's two note clips and its one audio clip.
            case MixcraftLengthField::markerCount:
                ASSERT_EQ (result.error, juce::String()) << what;
                EXPECT_EQ (findingCount (result.project, "mixcraft_markerliste_unbekannt"), 1) << what;
                EXPECT_FALSE (result.project.tempo) << what;
                // Without a tempo no clip can be placed.
                EXPECT_TRUE (result.project.clips.empty()) << what;
                EXPECT_EQ (findingCount (result.project, "mixcraft_schleife_ungeprueft"), 2) << what;
                EXPECT_EQ (findingCount (result.project, "mixcraft_audio_laenge_unbekannt"), 1) << what;
                break;
        }
    }
}

// The smallest project with sound: one audio clip whose stored path and length in milliseconds the
// caller picks. Tempo and markers stay at the plan's defaults.
MixcraftProjectPlan audioPlan (const std::string& path, double lengthMs)
{
    MixcraftProjectPlan plan;
    MixcraftTrackPlan track;
    track.audio = true;
    track.name = "Loops";
    MixcraftClipPlan clip;
    clip.audio = true;
    clip.start = 2;
    clip.length = 4;
    clip.path = path;
    clip.audioMs = lengthMs;
    track.clips = {clip};
    plan.tracks = {track};
    return plan;
}

TEST (MixcraftImport, audioIsFoundByNameAndLengthBesideTheProject)
{
    const auto second = wavFile (44100, 1, 44100);
    // An empty found means the clip must stay without sound, and then finding must be set, since
    // it is what gets counted. Where a file is expected, finding stays null and is not read.
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string found;
        const char* finding;
    };
    // The lengths show the tolerance against the stored 1000 ms: 44012 frames are 998 ms and still
    // fit, 44211 are 1002.5 ms and do not. In the pair with one fitting file, 100 frames last
    // about 2 ms, so the length alone settles which is meant.
    const Case cases[] = {
        {"beside", {{"P/kick.wav", second}}, "P/kick.wav", nullptr},
        {"in a folder below", {{"P/Takes/kick.wav", second}}, "P/Takes/kick.wav", nullptr},
        {"another letter case", {{"P/KICK.WAV", second}}, "P/KICK.WAV", nullptr},
        {"998 ms", {{"P/kick.wav", wavFile (44012, 1, 44100)}}, "P/kick.wav", nullptr},
        {"1002.5 ms", {{"P/kick.wav", wavFile (44211, 1, 44100)}}, "", "mixcraft_audio_ohne_tonquelle"},
        {"two fitting", {{"P/A/kick.wav", second}, {"P/B/kick.wav", second}}, "", "mixcraft_audio_mehrdeutig"},
        {"one fitting of two", {{"P/A/kick.wav", second}, {"P/B/kick.wav", wavFile (100, 1, 44100)}}, "P/A/kick.wav",
         nullptr},
        {"no header", {{"P/kick.wav", "not audio"}}, "", "mixcraft_audio_ohne_tonquelle"},
        {"none", {}, "", "mixcraft_audio_ohne_tonquelle"},
    };
    for (const auto& c : cases)
    {
        // A new folder for each case, so that files of an earlier case cannot be found or make a
        // later one ambiguous.
        TempFolder folder;
        for (const auto& [name, bytes] : c.files)
            ASSERT_TRUE (writeText (folder.file (name), bytes));
        ASSERT_TRUE (writeText (folder.file ("P/Song.mx9"), test::mixcraftBytes (audioPlan ("D:\\x\\kick.wav", 1000))));
        const auto result = scanProjectFile (folder.file ("P/Song.mx9"), nullptr, nullptr, {});
        ASSERT_EQ (result.error, juce::String()) << c.what;
        const auto& project = result.project;
        ASSERT_EQ (project.clips.size(), 1u) << c.what;
        EXPECT_EQ (project.clips[0].duration, OptionalText ("4")) << c.what;
        if (c.found.empty())
        {
            EXPECT_EQ (audioPath (project, 0), "none") << c.what;
            EXPECT_EQ (findingCount (project, c.finding), 1) << c.what << project.importFindings;
            ASSERT_EQ (project.missingSamples.size(), 1u) << c.what;
            // The expected place is beside the project under the bare file name, not the stored
            // path on D:, and this holds for the ambiguous case as well.
            EXPECT_EQ (project.missingSamples[0].expectedPath,
                       folder.file ("P/kick.wav").getFullPathName().toStdString())
                << c.what;
            continue;
        }
        EXPECT_EQ (audioPath (project, 0), folder.file (c.found).getFullPathName().toStdString()) << c.what;
        EXPECT_TRUE (project.missingSamples.empty()) << c.what;
        // Searches for the common beginning of the names, so any finding about audio would fail
        // the case, not just one particular kind.
        EXPECT_EQ (project.importFindings.find ("mixcraft_audio"), std::string::npos) << c.what;
    }
}

TEST (MixcraftImport, theStoredPathChoicesAndSampleFoldersComeAfterTheProjectFolder)
{
    TempFolder folder;
    // Lies outside the folders A, B and C that hold the projects, so a search beside a project
    // cannot reach it.
    const auto elsewhere = folder.file ("Elsewhere/kick.wav");
    ASSERT_TRUE (writeText (elsewhere, wavFile (44100, 1, 44100)));
    const auto stored = elsewhere.getFullPathName().toStdString();

    // A native absolute path that matches.
    ASSERT_TRUE (writeText (folder.file ("A/Song.mx8"), test::mixcraftBytes (audioPlan (stored, 1000))));
    auto result = scanProjectFile (folder.file ("A/Song.mx8"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (audioPath (result.project, 0), stored);

    // The same path whose length does not match, and the sample folders find one that does.
    ASSERT_TRUE (writeText (folder.file ("Samples/Drums/kick.wav"), wavFile (88200, 1, 44100)));
    ASSERT_TRUE (writeText (folder.file ("B/Song.mx8"), test::mixcraftBytes (audioPlan (stored, 2000))));
    SampleFolderIndex index (juce::StringArray (folder.file ("Samples").getFullPathName()), [] { return false; });
    result = scanProjectFile (folder.file ("B/Song.mx8"), &index, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (audioPath (result.project, 0), folder.file ("Samples/Drums/kick.wav").getFullPathName().toStdString());
    EXPECT_EQ (result.project.locatedFiles.size(), 1u);

    // A path of another system is not tried, and without sample folders the clip has no sound.
    ASSERT_TRUE (writeText (folder.file ("C/Song.mx8"), test::mixcraftBytes (audioPlan ("E:\\Drums\\kick.wav", 1000))));
    result = scanProjectFile (folder.file ("C/Song.mx8"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (audioPath (result.project, 0), "none");
    EXPECT_EQ (findingCount (result.project, "mixcraft_audio_ohne_tonquelle"), 1);

    // A choice is taken whatever its length, and counted when it differs.
    const auto chosen = folder.file ("Chosen/other.wav");
    // 44541 frames are 1010 ms, 10 ms off the stored length, and the name differs as well. Neither
    // the search by name nor the length check would accept this file, so only the choice can bring
    // it in.
    ASSERT_TRUE (writeText (chosen, wavFile (44541, 1, 44100)));
    // The row carries the same id that is handed to the scan and the same stored path as the clip
    // in C/Song.mx8. That project is unchanged since the scan that found nothing, so the table
    // makes the difference.
    const auto table = buildSampleChoiceTable (
        {{7, "uid-c", "E:\\Drums\\kick.wav", "", chosen.getFullPathName().toStdString(), "von_hand", 0}});
    result = scanProjectFile (folder.file ("C/Song.mx8"), nullptr, &table, "uid-c");
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (audioPath (result.project, 0), chosen.getFullPathName().toStdString());
    EXPECT_EQ (findingCount (result.project, "mixcraft_audio_wahl_laenge_abweichend"), 1);
    // The loop keeps the stored length: 1000 ms gives 2 beats, whereas the chosen file's 1010 ms
    // would give 2.02.
    EXPECT_EQ (result.project.clips[0].loopEnd, OptionalText ("2"));
    EXPECT_EQ (result.project.chosenFiles.size(), 1u);
}

TEST (MixcraftImport, twoClipsOfOneFileShareItsHeaderAndProjectsWithoutAudioReadNoFolder)
{
    TempFolder folder;
    auto plan = audioPlan ("kick.wav", 500);
    // A copy of the first clip, moved to beat 8, so both name the same file with the same length.
    // 22050 frames are the 500 ms they ask for.
    auto again = plan.tracks[0].clips[0];
    again.start = 8;
    plan.tracks[0].clips.push_back (again);
    ASSERT_TRUE (writeText (folder.file ("P/kick.wav"), wavFile (22050, 1, 44100)));
    ASSERT_TRUE (writeText (folder.file ("P/Song.mx9"), test::mixcraftBytes (plan)));
    ScanContext context;
    ScanResult result;
    // Calls the importer directly to hand in a context that the test can ask afterwards how many
    // folder listings were made.
    importMixcraftProject (result, folder.file ("P/Song.mx9"), nullptr, nullptr, {}, &context);
    ASSERT_EQ (result.error, juce::String());
    ASSERT_EQ (result.project.clips.size(), 2u);
    EXPECT_EQ (audioPath (result.project, 1), folder.file ("P/kick.wav").getFullPathName().toStdString());
    // Two clips, but one analysis and one listing: the second clip must reuse what the first one
    // brought in.
    EXPECT_EQ (result.project.sampleAnalyses.size(), 1u);
    EXPECT_EQ (context.listingsMade(), 1);

    auto plain = songPlan();
    // Takes away Drums, the plan's only audio track. The same context is used again, so a listing
    // of folder Q would raise the count to 2.
    plain.tracks.pop_back();
    ASSERT_TRUE (writeText (folder.file ("Q/Keys.mx9"), test::mixcraftBytes (plain)));
    importMixcraftProject (result, folder.file ("Q/Keys.mx9"), nullptr, nullptr, {}, &context);
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (context.listingsMade(), 1);
}

TEST (MixcraftImport, aLibraryReadStoresTheProjectsAndASecondReadReadsNothing)
{
    TempFolder music;
    ASSERT_TRUE (writeText (music.file ("X/kick.wav"), wavFile (44100, 1, 44100)));
    ASSERT_TRUE (writeText (music.file ("X/Beat.mx10"), test::mixcraftBytes (audioPlan ("kick.wav", 1000))));
    ASSERT_TRUE (writeText (music.file ("Y/Song.mx9"), test::mixcraftBytes (songPlan())));
    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    // Three files lie in the folders, but only the two projects count as found.
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 2) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'mixcraft'"), 2);
    // One clip from Beat and three from Song. No kick.wav lies beside Song, which must not make
    // its read fail.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM clips"), 4);
    // The same harness reads again with nothing changed in between, so both projects must be
    // recognised from the first read.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
}
} // namespace
} // namespace sarnik
