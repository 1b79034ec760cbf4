// The FL Studio import through the import pipeline: the failures with their
// texts (the whole-file limit among them), a built project in the model with
// its source facts, creation date and devices, the second conversion when
// the sample folders find what the first missed, the FL Studio data folders
// of a laid-out tree, markers on tempo lines at the lines' exact seconds,
// empty patterns placed many times, and damaged files that never stop an import.

#include "Core/Readers/FlStudio/FlStudioImport.h"

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/FlStudio/FlRawWalk.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace sarnik
{
namespace
{
using namespace fltest;

// The payload is two doubles, 16 bytes in all, and only the first is varied. It counts days, with
// 25569 standing for the start of 1970, so 45000.5 is (45000.5 - 25569) * 86400 = 1678881600
// seconds.
Bytes creationTime (double days)
{
    Bytes out;
    putDouble (out, days);
    putDouble (out, 0.0);
    return out;
}

bool writeWave (const juce::File& file, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate)
{
    // The length in seconds is frames over rate, whatever the channel count: 88200 frames at 44100
    // last 2 seconds. The tests that check a duration rely on this.
    const auto bytes = test::pcmWave (frames, channels, rate);
    return file.replaceWithData (bytes.data(), bytes.size());
}

bool writeFile (const juce::File& file, const Bytes& bytes)
{
    // Paths such as Song/Beat.flp name a folder that a fresh temp folder does not have yet. An
    // existing file is replaced, which lets a loop over cases reuse one file name.
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

// Without an index no sample folders are searched, and without roots no placeholder in a sample
// path is replaced. A sample is then found only by its stored path or near the project.
ScanResult import (const juce::File& file, SampleFolderIndex* index = nullptr, const FlSampleRoots& roots = {})
{
    ScanResult result;
    importFlStudioProject (result, file, index, nullptr, {}, roots);
    return result;
}

/** A project of two samplers, a synth, an audio clip channel and an automation
    clip, two patterns, a playlist, markers and a mixer. */
FlpStream builtProject (const std::u16string& kick, const std::u16string& loop)
{
    FlpStream stream;
    // 0x9C holds the tempo in thousandths, so 125000 is read back as 125. The bytes 0x11 and 0x12
    // are the numerator and denominator of the song's metre.
    stream.version ("20.8.4.2576").dword (0x9C, 125000).byte (0x11, 4).byte (0x12, 4);
    stream.data (0xED, creationTime (45000.5));
    // 0x40 opens a channel and carries its number, and the events after it belong to that channel
    // until the next 0x40. 0x15 is its type, here 0 for a sampler, 2 for a synth and 4 for an
    // audio clip. 0xC4 is the sample path and 0x16 the mixer insert, which becomes fl_insert_1 for
    // the kick.
    stream.word (0x40, 0).byte (0x15, 0).text16 (0xC9, u"").text16 (0xCB, u"Kick").text16 (0xC4, kick).byte (0x16, 1);
    stream.word (0x40, 1).byte (0x15, 2).text16 (0xC9, u"3x Osc").text16 (0xCB, u"Bass").byte (0x16, 2);
    stream.word (0x40, 2).byte (0x15, 4).text16 (0xC9, u"").text16 (0xCB, u"Loop").text16 (0xC4, loop);
    // Pattern 1 has two notes on channel 0 and one on channel 1, and pattern 2 has one on channel
    // 1. With pattern 1 placed twice and pattern 2 once below, the arrangement holds 3 + 3 + 1 = 7
    // notes, and no pattern is left over to become a scene.
    stream.word (0x41, 1)
        .text16 (0xC1, u"Beat")
        .data (0xE0, noteList ({{0, 0x4000, 0, 48, 36, 100, 64},
                                {96, 0x4000, 0, 48, 36, 90, 64},
                                {0, 0x4000, 1, 192, 40, 110, 64}}));
    stream.word (0x41, 2).data (0xE0, noteList ({{0, 0x4000, 1, 96, 43, 100, 64}}));
    PlaylistItem first;
    first.index = 0x5001;
    PlaylistItem second;
    second.index = 0x5001;
    second.position = 384;
    PlaylistItem third;
    third.index = 0x5002;
    third.position = 768;
    PlaylistItem audio;
    // An index from 0x5000 on names a pattern, 0x5001 being pattern 1. A lower one names a
    // channel, so 2 places the audio clip channel itself.
    audio.index = 2;
    audio.length = 192;
    stream.data (0xE9, playlist ({first, second, third, audio}));
    // A marker is a position followed by its name, so the two events have to stay in this order.
    // At 96 ticks per beat, 384 puts Verse at beat 4.
    stream.dword (0x94, 0).text16 (0xCD, u"Intro").dword (0x94, 384).text16 (0xCD, u"Verse");
    for (int insert = 0; insert < 3; ++insert)
        stream.data (0xEC, {}).data (0xEB, insert == 0 ? Bytes{} : Bytes{1});
    return stream;
}

TEST (FlStudioImport, filesThatCannotBeReadFailWithTheirTexts)
{
    test::TempFolder temp;
    const auto missing = temp.file ("missing.flp");
    EXPECT_EQ (import (missing).error, "Datei nicht lesbar: " + missing.getFullPathName());

    const auto text = temp.file ("notes.flp");
    ASSERT_TRUE (text.replaceWithText ("these are my notes, not a project"));
    EXPECT_EQ (import (text).error, "FL-Studio-Datei nicht lesbar: kein FLhd am Anfang");
    // The importer stores its errors in German, and importErrorText turns them into the English
    // texts that are shown. The stored wording is therefore what the translation works from, and
    // both have to change together.
    EXPECT_EQ (importErrorText (import (text).error), "FL Studio file not readable: not an FL Studio project");

    FlpStream noVersion;
    noVersion.word (0x40, 0);
    ASSERT_TRUE (writeFile (temp.file ("old.flp"), noVersion.file()));
    EXPECT_EQ (import (temp.file ("old.flp")).error,
               "FL Studio nicht umwandelbar: die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen "
               "unbekannt");

    FlpStream timeless;
    timeless.version ("20.0");
    // The argument of file() is the number of ticks per quarter note in the header. The version is
    // valid here, so the zero is the only reason for the failure.
    ASSERT_TRUE (writeFile (temp.file ("timeless.flp"), timeless.file (0)));
    const auto failed = import (temp.file ("timeless.flp"));
    EXPECT_EQ (
        failed.error,
        "FL Studio nicht umwandelbar: der Dateikopf nennt 0 Ticks je Viertelnote; damit ist keine Zeit zu rechnen");
    // A failed import hands over an empty project: neither tracks nor a checksum may be left from
    // the part that was already done.
    EXPECT_TRUE (failed.project.tracks.empty());
    EXPECT_TRUE (failed.project.sourceChecksum.empty());

    // More parts than the element budget: refused with the budget's own text while the file is read.
    ASSERT_TRUE (writeFile (temp.file ("many.flp"), manyChannels (ImportBudget{}.elements + 1).file()));
    EXPECT_EQ (import (temp.file ("many.flp")).error,
               "Zu viele Elemente: mehr als " + juce::String ((juce::int64)ImportBudget{}.elements));

    // A file above the whole-file limit is refused before a byte of it is read.
    const auto huge = temp.file ("huge.flp");
    {
        const int fd = ::open (huge.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE (fd, 0);
        // Stretching the empty file sets its size one byte above the limit without writing that
        // much data, so the test stays quick. The stretched part reads as zeros.
        ASSERT_EQ (::ftruncate (fd, (off_t)wholeFileLimit + 1), 0);
        ::close (fd);
    }
    // The error names the size. Had the content been looked at first, the zeros would have failed
    // for the missing FLhd instead.
    const auto tooLarge = import (huge);
    EXPECT_EQ (tooLarge.error, "Datei zu gross: " + huge.getFullPathName());
    EXPECT_TRUE (tooLarge.project.tracks.empty());
}

TEST (FlStudioImport, aProjectEntersTheModelWithWhatOnlyTheFlFileTells)
{
    test::TempFolder temp;
    const auto stream = builtProject (u"C:\\Samples\\kick.wav", u"/nowhere/loop.wav");
    const auto bytes = stream.file();
    const auto file = temp.file ("Song/Beat.flp");
    ASSERT_TRUE (writeFile (file, bytes));
    // One hour after the creation time stored in the project. The file date limits which creation
    // dates are accepted, so leaving the time of the test run would make this check depend on the
    // clock.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (1678881600000LL + 3600000)));
    // The path stored for the kick does not exist here, so only a file of the same name beside the
    // project can satisfy it. The loop gets no such file and stays missing.
    ASSERT_TRUE (writeWave (temp.file ("Song/kick.wav"), 4410, 1, 44100));

    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "flstudio");
    // The checksum and size are those of the file's bytes as written, not of the converted
    // document.
    EXPECT_EQ (project.sourceChecksum, sha256Hex (bytes.data(), bytes.size()));
    EXPECT_EQ (project.sourceSize, (std::int64_t)bytes.size());
    EXPECT_EQ (project.path, file.getFullPathName().toStdString());
    EXPECT_EQ (project.tempo, "125");
    EXPECT_TRUE (project.tempoMapComplete);

    // Tracks, scenes and notes as the raw records count them.
    const auto raw = walkRawEvents (bytes.data());
    EXPECT_EQ ((int)project.tracks.size(), raw.channels);
    // A placed pattern is arrangement only: each note is held once per placement.
    EXPECT_EQ ((int)project.scenes.size(), raw.unplacedPatternsWithNotes());
    // Notes are summed over the contents of all clips, because a pattern placed twice is stored as
    // two clips that each hold its notes. The raw walk reaches the same total by adding a
    // pattern's count once per placement.
    long notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += (long)content.notes.size();
    EXPECT_EQ (notes, raw.unplacedNotes() + raw.placedNotes());
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[1].time, "4");
    EXPECT_EQ (project.markers[1].name, "Verse");
    EXPECT_EQ (project.tracks[2].contentType, "audio");
    EXPECT_EQ (project.tracks[0].destination, "fl_insert_1");

    EXPECT_TRUE (project.dateInFile.known);
    EXPECT_EQ (project.dateInFile.seconds, 1678881600);
    EXPECT_EQ (project.dateInFile.kind, DateInFile::createdKind);

    // The sampler's sample was found beside the project; the loop is missing.
    ASSERT_EQ (project.instrumentSamples.size(), 1u);
    EXPECT_EQ (project.instrumentSamples[0].path, toSlashPath (temp.file ("Song/kick.wav")));
    EXPECT_EQ (project.instrumentSamples[0].device, "fl_sampler");
    EXPECT_EQ (project.instrumentSamples[0].track, "fl_track_0");
    // The analyses are searched by path rather than by position, so the test does not depend on
    // their order. A known header duration shows that the wave file itself was opened and not just
    // located.
    bool headerRead = false;
    for (const auto& sample : project.sampleAnalyses)
        headerRead = headerRead || (sample.path == project.instrumentSamples[0].path && sample.headerDuration.known);
    EXPECT_TRUE (headerRead);

    ASSERT_EQ (project.missingSamples.size(), 1u);
    EXPECT_EQ (project.missingSamples[0].expectedPath, "/nowhere/loop.wav");
    // The findings are kept as one JSON text, so the test looks for the code with its key and
    // quotes. That way a match inside a detail text does not count.
    EXPECT_NE (project.importFindings.find ("\"code\":\"fl_audio_ohne_tonquelle\""), std::string::npos);

    ASSERT_EQ (project.devices.size(), 3u);
    EXPECT_EQ (project.devices[1].pluginId, "builtin:fl:3x Osc");

    // A file modified more than a day before its creation time has no creation date.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (1678881600000LL - 90000000LL)));
    EXPECT_EQ (import (file).project.dateInFile.reason, "Anlegedatum nach dem Dateidatum");
}

TEST (FlStudioImport, theSongsTextsBecomeTheProjectsFields)
{
    test::TempFolder temp;
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000);
    stream.text16 (0xC2, u"Night Drive").text16 (0xCF, u"Mara").text16 (0xCE, u"Synthwave");
    // 0xC2 comes twice with different titles, and the first one has to win. The expected title
    // below would be Later title if later events replaced earlier ones.
    stream.text16 (0xC3, u"Mixed at home").text16 (0xC2, u"Later title");
    stream.word (0x40, 0).byte (0x15, 0).text16 (0xC9, u"").text16 (0xCB, u"Kick");
    const auto file = temp.file ("Texts.flp");
    ASSERT_TRUE (writeFile (file, stream.file()));
    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (result.project.title, "Night Drive");
    EXPECT_EQ (result.project.artist, "Mara");
    EXPECT_EQ (result.project.genre, "Synthwave");
    EXPECT_EQ (result.project.comment, "Mixed at home");

    FlpStream untitled;
    // An empty title text is stored as no title, not as an empty string, so code reading the field
    // needs only one test for absence.
    untitled.version ("20.8.4.2576").text16 (0xC2, u"");
    ASSERT_TRUE (writeFile (file, untitled.file()));
    EXPECT_FALSE (import (file).project.title.has_value());
}

TEST (FlStudioImport, aMissingSampleStaysLinkedToItsAudioClipWhereANoteClipStartsWithIt)
{
    // Channel 0 plays notes and an audio clip of a missing file, both from beat 0 and beat 4.
    test::TempFolder temp;
    FlpStream stream;
    stream.version ("20.0.5.91").dword (0x9C, 120000);
    stream.word (0x40, 0).byte (0x15, 4).text16 (0xC9, u"").text16 (0xCB, u"Loop").text16 (0xC4, u"/nowhere/loop.wav");
    stream.word (0x41, 1).data (0xE0, noteList ({{0, 0x4000, 0, 96, 60, 100, 64}}));
    std::vector<PlaylistItem> items;
    // Both beats get a note clip and an audio clip on the same track at the same start. Track and
    // time alone therefore cannot tell which clip the missing file belongs to, and a link that
    // goes by them alone could land on the notes.
    for (const std::uint32_t position : {0u, 384u})
    {
        PlaylistItem pattern;
        pattern.index = 0x5001;
        pattern.position = position;
        PlaylistItem audio;
        audio.index = 0;
        audio.position = position;
        items.insert (items.end(), {pattern, audio});
    }
    stream.data (0xE9, playlist (items));
    const auto file = temp.file ("Song/Linked.flp");
    ASSERT_TRUE (writeFile (file, stream.file()));
    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_EQ (project.missingSamples.size(), 1u);
    const auto& uses = project.missingSamples[0].clipIndexes;
    // Two uses are expected, one for each placement of the audio clip. The size is asserted first
    // because the last check reads both entries.
    ASSERT_EQ (uses.size(), 2u);
    for (const auto index : uses)
    {
        ASSERT_LT (index, project.clips.size());
        const auto& clip = project.clips[(std::size_t)index];
        EXPECT_EQ (clip.track, "fl_track_0");
        // The time unit tells the two kinds apart: the content of an audio clip is measured in
        // seconds, that of a note clip is not.
        EXPECT_EQ (clip.contentTimeUnit, "seconds") << "a note clip took the link";
    }
    // Both links could point at one audio clip and still pass the loop. Different start times
    // prove that each placement has its own.
    EXPECT_NE (project.clips[(std::size_t)uses[0]].time, project.clips[(std::size_t)uses[1]].time);
}

TEST (FlStudioImport, whatTheSampleFoldersFindTheSecondConversionTakes)
{
    test::TempFolder temp;
    const auto library = temp.file ("Library");
    ASSERT_TRUE (library.getChildFile ("Drums/kick.wav").getParentDirectory().createDirectory());
    // The lengths differ on purpose for the checks below: the kick lasts 44100 / 44100 = 1 second
    // and the loop 88200 / 44100 = 2 seconds, so the audio duration of "2" can only come from the
    // loop's header.
    ASSERT_TRUE (writeWave (library.getChildFile ("Drums/kick.wav"), 44100, 2, 44100));
    ASSERT_TRUE (library.getChildFile ("Loops/loop.wav").getParentDirectory().createDirectory());
    ASSERT_TRUE (writeWave (library.getChildFile ("Loops/loop.wav"), 88200, 2, 44100));
    const auto file = temp.file ("Song/Beat.flp");
    // Neither stored folder exists and nothing lies beside the project, so the first conversion
    // finds neither file. The index can match only by what the paths end in, kick.wav and
    // loop.wav.
    ASSERT_TRUE (writeFile (file, builtProject (u"C:\\Gone\\kick.wav", u"D:\\Gone\\loop.wav").file()));

    SampleFolderIndex index (juce::StringArray (library.getFullPathName()), [] { return false; });
    const auto result = import (file, &index);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    const auto kick = toSlashPath (library.getChildFile ("Drums/kick.wav"));
    const auto loop = toSlashPath (library.getChildFile ("Loops/loop.wav"));
    ASSERT_EQ (project.instrumentSamples.size(), 1u);
    EXPECT_EQ (project.instrumentSamples[0].path, kick);

    const Clip* audioClip = nullptr;
    // Channel 2 is placed once in the built project, so one clip at most is expected on its track.
    // The pointer stays valid because the project is not changed afterwards.
    for (const auto& clip : project.clips)
        if (clip.track == "fl_track_2")
            audioClip = &clip;
    ASSERT_NE (audioClip, nullptr);

    ASSERT_EQ (audioClip->contents.size(), 1u);
    EXPECT_EQ (audioClip->contents[0].filePath, loop);
    EXPECT_EQ (audioClip->contents[0].audioDuration, "2");
    // Only the second conversion's findings reach the model: nothing is missing any more.
    EXPECT_EQ (project.importFindings.find ("fl_audio_ohne_tonquelle"), std::string::npos) << project.importFindings;
    EXPECT_TRUE (project.missingSamples.empty());
    EXPECT_EQ (project.locatedFiles.size(), 2u);
    for (const auto& sample : project.sampleAnalyses)
        EXPECT_TRUE (sample.headerDuration.known) << sample.path;
}

TEST (FlStudioImport, theCreationDateIsTakenOnlyWithinItsRange)
{
    const struct
    {
        const char* name;
        Bytes payload;
        bool withEvent;
        // The latest second that is accepted, and the limit itself still counts: the date
        // 1678881600 passes with this very value and fails with 1678881599. The function adds no
        // tolerance of its own.
        std::int64_t latest;
        // No value means that no date may come out, and the reason is compared instead. A date
        // before 1970 is valid and gives negative seconds: (1.25 - 25569) * 86400 = -2209053600.
        std::optional<std::int64_t> seconds;
        const char* reason;
    } cases[] = {
        {"noon", creationTime (45000.5), true, 1678881600, 1678881600, ""},
        {"after the file", creationTime (45000.5), true, 1678881599, std::nullopt, "Anlegedatum nach dem Dateidatum"},
        // A damaged date far beyond any file date is no date, not an overflow.
        {"huge", creationTime (1e300), true, std::numeric_limits<std::int64_t>::max() / 2, std::nullopt,
         "Anlegedatum nach dem Dateidatum"},
        {"zero", creationTime (0.0), true, 1678881600, std::nullopt, "Anlegedatum leer"},
        {"negative", creationTime (-3.0), true, 1678881600, std::nullopt, "Anlegedatum leer"},
        {"nan", creationTime (std::nan ("")), true, 1678881600, std::nullopt, "Anlegedatum leer"},
        {"infinite", creationTime (INFINITY), true, 1678881600, std::nullopt, "Anlegedatum leer"},
        {"half", Bytes (8, 0x40), true, 1678881600, std::nullopt, "Ereignis 0xED zu kurz"},
        {"before 1970", creationTime (1.25), true, 1678881600, (std::int64_t)std::llround ((1.25 - 25569.0) * 86400.0),
         ""},
        {"none", {}, false, 1678881600, std::nullopt, "kein Ereignis 0xED"},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.0");
        // A second, valid creation event always follows the one under test. Its 40000 days lie
        // within every limit in the table, so a reader that skipped a damaged first event would
        // report that date and fail the case.
        if (test.withEvent)
            stream.data (0xED, test.payload).data (0xED, creationTime (40000.0));
        const auto bytes = stream.file();
        const auto events = readFlpEventStream (bytes.data(), bytes.size());
        ASSERT_TRUE (events.events.has_value());
        const auto date = readFlpCreationDate (*events.events, bytes.data(), test.latest);
        EXPECT_EQ (date.known, test.seconds.has_value()) << test.name;
        if (test.seconds.has_value())
        {
            EXPECT_EQ (date.seconds, *test.seconds) << test.name;
            EXPECT_EQ (date.origin, 0);
        }
        else
        {
            EXPECT_EQ (date.reason, test.reason) << test.name;
        }
    }
}

TEST (FlStudioImport, theNewestFlStudioInstallationGivesTheDataFolders)
{
    test::TempFolder temp;
    const auto programs = temp.file ("Program Files");
    const auto programs32 = temp.file ("Program Files (x86)");
    // The assertions sit in a lambda that returns nothing, as GoogleTest requires of code with
    // fatal assertions. A failure there leaves only the lambda, not the test.
    const auto install = [] (const juce::File& folder, const char* name, bool withData)
    {
        const auto installation = folder.getChildFile ("Image-Line").getChildFile (name);
        ASSERT_TRUE (installation.createDirectory());
        if (withData)
        {
            ASSERT_TRUE (installation.getChildFile ("Data").createDirectory());
        }
    };
    EXPECT_TRUE (findFlStudioDataFolders ({programs, programs32}).empty());

    // An installation without a Data folder does not count, since the sample placeholders would
    // then lead nowhere.
    install (programs, "FL Studio 12", false);
    EXPECT_TRUE (findFlStudioDataFolders ({programs, programs32}).empty());

    // Two real installations compete with two decoys that carry higher numbers: a folder of
    // another name with 99 and a plain file with 98. Neither may win over FL Studio 21.
    install (programs, "FL Studio 20", true);
    install (programs, "FL Studio 21", true);
    install (programs, "Other 99", true);
    ASSERT_TRUE (programs.getChildFile ("Image-Line/FL Studio 98").replaceWithText ("a file, not a folder"));
    const auto two = findFlStudioDataFolders ({programs, programs32});
    const auto newest = programs.getChildFile ("Image-Line/FL Studio 21");
    EXPECT_EQ (two, (FlSampleRoots{{"%FLStudioData%", toSlashPath (newest.getChildFile ("Data"))},
                                   {"%FLStudioFactoryData%", toSlashPath (newest)}}));

    // The numbers have to be compared as numbers and over both program folders: as text, 2024
    // would sort before 21. The folder without a number must not win either.
    install (programs32, "FL Studio 2024", true);
    install (programs32, "FL Studio", true);
    EXPECT_EQ (findFlStudioDataFolders ({programs, programs32}).at ("%FLStudioFactoryData%"),
               toSlashPath (programs32.getChildFile ("Image-Line/FL Studio 2024")));

    // The data folders stand in for the placeholders of the sample paths.
    const auto roots = findFlStudioDataFolders ({programs, programs32});
    const auto data = programs32.getChildFile ("Image-Line/FL Studio 2024/Data");
    ASSERT_TRUE (data.getChildFile ("Patches/kick.wav").getParentDirectory().createDirectory());
    ASSERT_TRUE (writeWave (data.getChildFile ("Patches/kick.wav"), 10, 1, 44100));
    const auto file = temp.file ("Song/Beat.flp");
    ASSERT_TRUE (writeFile (file, builtProject (u"%FLStudioData%\\Patches\\kick.wav", u"").file()));
    // No sample index is passed, so the kick can be found only by putting the installation's Data
    // folder in place of the placeholder. The backslashes of the rest of the path have to become
    // separators as well.
    const auto result = import (file, nullptr, roots);
    ASSERT_EQ (result.error, juce::String());
    ASSERT_EQ (result.project.instrumentSamples.size(), 1u);
    EXPECT_EQ (result.project.instrumentSamples[0].path, toSlashPath (data.getChildFile ("Patches/kick.wav")));
}

TEST (FlStudioImport, theUserDataFolderStandsInForItsPlaceholder)
{
    test::TempFolder temp;
    const auto documents = temp.file ("Documents");
    const auto myDocuments = temp.file ("My Documents");
    EXPECT_TRUE (findFlStudioUserDataFolder ({documents, myDocuments}).empty());
    // An Image-Line folder alone is not enough; it needs the FL Studio folder inside. It also
    // stays in the first place searched, so the search has to go on to the second one instead of
    // stopping at the first Image-Line it meets.
    ASSERT_TRUE (documents.getChildFile ("Image-Line/Other").createDirectory());
    EXPECT_TRUE (findFlStudioUserDataFolder ({documents, myDocuments}).empty());

    const auto userData = myDocuments.getChildFile ("Image-Line/FL Studio");
    ASSERT_TRUE (userData.getChildFile ("Audio/Recorded").createDirectory());
    const auto roots = findFlStudioUserDataFolder ({documents, myDocuments});
    EXPECT_EQ (roots, (FlSampleRoots{{"%FLStudioUserData%", toSlashPath (userData)}}));

    // FL keeps recordings there and names them by the placeholder.
    ASSERT_TRUE (writeWave (userData.getChildFile ("Audio/Recorded/take.wav"), 10, 1, 44100));
    const auto file = temp.file ("Song/Beat.flp");
    ASSERT_TRUE (writeFile (file, builtProject (u"%FLStudioUserData%\\Audio\\Recorded\\take.wav", u"").file()));
    const auto result = import (file, nullptr, roots);
    ASSERT_EQ (result.error, juce::String());
    ASSERT_EQ (result.project.instrumentSamples.size(), 1u);
    EXPECT_EQ (result.project.instrumentSamples[0].path,
               toSlashPath (userData.getChildFile ("Audio/Recorded/take.wav")));
}

TEST (FlStudioImport, timeSignatureMarkersGiveTheProjectItsMetreChanges)
{
    test::TempFolder temp;
    FlpStream stream;
    stream.version ("20.0.5.91").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
    // The top byte 8 makes this a time-signature marker, and the lower three bytes hold the
    // position. At 96 ticks per beat 384 is beat 4, 768 beat 8 and 1536 beat 16. The bytes 0x21
    // and 0x22 are the new numerator and denominator.
    stream.dword (0x94, 0x08000000 | 384).byte (0x21, 3).byte (0x22, 4).text16 (0xCD, u"3/4");
    stream.dword (0x94, 768).text16 (0xCD, u"Chorus");
    stream.dword (0x94, 0x08000000 | 1536).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"4/4");
    const auto file = temp.file ("Metre.flp");
    ASSERT_TRUE (writeFile (file, stream.file()));
    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    // The time-signature markers give the metre, not markers.
    ASSERT_EQ (project.markers.size(), 1u);
    EXPECT_EQ (project.markers[0].name, "Chorus");
    EXPECT_EQ (project.markers[0].time, "8");
    EXPECT_TRUE (project.timeSigAutomated);
    std::vector<std::string> changes;
    // Tempo and metre changes share one list, so the rows are filtered by kind before they are
    // compared.
    for (const auto& row : project.tempoChanges)
        if (row.kind == "signature")
            changes.push_back (row.time.value_or ("?") + " " + std::to_string (row.numerator) + "/" +
                               std::to_string (row.denominator));
    EXPECT_EQ (changes, (std::vector<std::string>{"4 3/4", "16 4/4"}));
}

TEST (FlStudioImport, channelsKeepTheirSwitchVolumeAndPan)
{
    // Each channel as FL 20 writes it: type, names, its switch (0x00), its
    // mixer insert, then its levels (0xDB: pan, volume; 6400 is centre,
    // 12800 the loudest), one of them off.
    const struct
    {
        const char* name;
        std::uint8_t enabled;
        std::uint32_t pan;
        std::uint32_t volume;
        const char* storedPan;
        // Pan is linear, so 6400 / 12800 gives 0.5. Volume is not: 10000 / 12800 would be 0.78125,
        // but 0.5510105629859606 is stored. The ends stay at 0 and 1.
        const char* storedVolume;
        // The switch is kept apart from the level: the silent channel has volume 0 and is not
        // muted, while the one switched off keeps its volume and is muted.
        const char* muted;
    } channels[] = {
        {"Silent", 1, 6400, 0, "0.5", "0", "false"},
        {"Left", 1, 0, 10000, "0", "0.5510105629859606", "false"},
        {"Right", 1, 12800, 12800, "1", "1", "false"},
        {"Off", 0, 6400, 10000, "0.5", "0.5510105629859606", "true"},
    };
    // A channel keeps its number when others are deleted: the numbers then
    // start later or have gaps, and notes name the channel by it.
    const struct
    {
        const char* name;
        std::uint16_t first;
        // The channel numbers are first + c * step, so 4 and 2 give 4, 6, 8 and 10. The tracks are
        // still checked at positions 0 to 3, since they follow the order in the file and not the
        // numbers.
        std::uint16_t step;
        /** An automation clip that drives nothing follows: it has no link event. */
        bool unlinkedClip = false;
    } numberings[] = {{"numbered from 0", 0, 1}, {"after deleted channels", 4, 2}, {"beside an unlinked clip", 0, 1, true}};
    test::TempFolder temp;
    for (const auto& numbering : numberings)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
        for (std::uint16_t c = 0; c < std::size (channels); ++c)
        {
            const auto& channel = channels[c];
            // Two little-endian 32-bit values come first, pan and then volume. The rest of the 24
            // bytes is filled with zeros.
            Bytes levels;
            putLe (levels, channel.pan, 4);
            putLe (levels, channel.volume, 4);
            levels.resize (24, 0);
            stream.word (0x40, (std::uint16_t) (numbering.first + c * numbering.step)).byte (0x15, 0);
            stream.text16 (0xC9, u"").data (0xD4, Bytes (52, 0));
            stream.text16 (0xCB, std::u16string (channel.name, channel.name + std::strlen (channel.name)));
            stream.byte (0x00, channel.enabled).byte (0x16, 1).data (0xDB, levels).dword (0x91, 1);
        }
        // The clip takes number 4, the first one free after channels 0 to 3, so it does not clash
        // with them. It is of type 5 and has no 0xE3 event, and it must not disturb the levels of
        // the channels before it.
        if (numbering.unlinkedClip)
            stream.word (0x40, (std::uint16_t)std::size (channels)).byte (0x15, 5).text16 (0xCB, u"Filter sweep");
        stream.word (0x63, 0).text16 (0xF1, u"Arrangement").data (0xE9, {}).word (0x64, 0);
        for (int insert = 0; insert < 2; ++insert)
            stream.data (0xEC, Bytes (12, 0)).data (0xEB, insert == 0 ? Bytes{} : Bytes{1});
        const auto file = temp.file ("Levels.flp");
        ASSERT_TRUE (writeFile (file, stream.file()));
        const auto result = import (file);
        ASSERT_EQ (result.error, juce::String()) << numbering.name;
        const auto& tracks = result.project.tracks;
        // The unlinked automation clip still counts as a track, which makes five instead of four
        // in that numbering.
        ASSERT_EQ (tracks.size(), std::size (channels) + (numbering.unlinkedClip ? 1 : 0)) << numbering.name;
        for (std::size_t c = 0; c < std::size (channels); ++c)
        {
            const auto place = std::string (numbering.name) + ", " + channels[c].name;
            // A missing value is shown as NULL, which no case expects, so an absent level cannot
            // pass as a stored one and the failure message names it.
            EXPECT_EQ (tracks[c].pan.value_or ("NULL"), channels[c].storedPan) << place;
            EXPECT_EQ (tracks[c].volume.value_or ("NULL"), channels[c].storedVolume) << place;
            EXPECT_EQ (tracks[c].muted.value_or ("NULL"), channels[c].muted) << place;
            EXPECT_EQ (tracks[c].destination.value_or ("NULL"), "fl_insert_1") << place;
        }
    }
}

TEST (FlStudioImport, markersOfEveryKindAreTheSongsMarkersAndTimeSignatureMarkersItsMetre)
{
    // The top byte of a marker's position is its kind: 0 plain, 1 to 5, 9
    // and 10 an action, 8 a time signature; a time-signature marker stores its
    // denominator itself.
    const auto marker = [] (FlpStream& s, std::uint32_t kind, std::uint32_t ticks, const std::u16string& name)
    { s.dword (0x94, kind << 24 | ticks).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, name); };
    // The marker's name is put together from single digits, so both numbers have to stay below 10.
    // The helper before it writes 4/4 bytes for every kind, which means the kind alone may decide
    // whether a marker sets the metre.
    const auto metre = [] (FlpStream& s, std::uint32_t ticks, std::uint8_t numerator, std::uint8_t denominator)
    {
        s.dword (0x94, 0x08000000 | ticks).byte (0x21, numerator).byte (0x22, denominator);
        s.text16 (0xCD, std::u16string (u"") + (char16_t) (u'0' + numerator) + u"/" + (char16_t) (u'0' + denominator));
    };
    const struct
    {
        const char* name;
        std::function<void (FlpStream&)> build;
        std::vector<std::string> markers;
        // The expected rows of the metre as beat and signature, kept apart from the markers. A
        // time-signature marker must appear here and not in the other list.
        std::vector<std::string> metre;
        const char* finding;
    } cases[] = {
        {"one of each kind",
         [&] (FlpStream& s)
         {
             marker (s, 0, 0, u"Auto");
             marker (s, 1, 96, u"Begin");
             // Each kind lies at 96 times its number, so kind 5 is at beat 5. Without a name of
             // its own a known action supplies one, such as Loop for kind 4, while a named marker
             // keeps its name and gets the action in brackets. The unnamed kinds 6 and 7 have no
             // name and show as "?".
             const std::uint32_t actions[] = {2, 3, 4, 5, 6, 7};
             for (const auto kind : actions)
                 marker (s, kind, 96 * kind, u"");
             metre (s, 768, 3, 4);
             marker (s, 9, 864, u"");
             marker (s, 10, 960, u"Out");
             marker (s, 12, 1056, u"Other");
         },
         // Kinds not known stay plain markers under their own names.
         {"0 Auto", "1 Begin (Marker loop)", "2 Marker skip", "3 Marker pause", "4 Loop", "5 Start", "6 ?", "7 ?",
          "9 Punch in", "10 Out (Punch out)", "11 Other"},
         {"8 3/4"},
         R"({"code":"fl_markerart_unbekannt","detail":"Art 6: 1 Marker","count":1},)"
         R"({"code":"fl_markerart_unbekannt","detail":"Art 7: 1 Marker","count":1},)"
         R"({"code":"fl_markerart_unbekannt","detail":"Art 12: 1 Marker","count":1},)"
         R"({"code":"fl_markeraktion_im_namen","detail":"Marker loop: 1 Marker","count":1},)"
         R"({"code":"fl_markeraktion_im_namen","detail":"Marker skip: 1 Marker","count":1},)"},
        {"metres of other denominators in an arrangement",
         [&] (FlpStream& s)
         {
             // 0x63 opens an arrangement, and the markers up to 0x64 belong to it. The positions
             // 384, 1536 and 3072 are the beats 4, 16 and 32 of the expected metre, and names that
             // resemble bars or selections remain ordinary markers.
             s.word (0x63, 0).text16 (0xF1, u"Arrangement");
             metre (s, 384, 3, 2);
             marker (s, 0, 768, u"3rd bar");
             metre (s, 1536, 2, 8);
             marker (s, 0, 2304, u"Selection Ends");
             metre (s, 3072, 4, 4);
             s.word (0x64, 0);
         },
         {"8 3rd bar", "24 Selection Ends"},
         {"4 3/2", "16 2/8", "32 4/4"},
         ""},
        {"the song's before the arrangements, outside the pattern's",
         [&] (FlpStream& s)
         {
             // After 0x41 markers belong to the pattern, so the 7/8 is expected nowhere in the
             // result. The 0x40 ends the pattern, and the markers behind it are the song's. They
             // count although the arrangement that follows holds none.
             s.word (0x41, 1).data (0xE0, noteList ({{}}));
             metre (s, 384, 7, 8);
             s.word (0x40, 0).byte (0x15, 0).text16 (0xCB, u"Kick");
             marker (s, 0, 768, u"3rd bar");
             metre (s, 1536, 2, 8);
             s.word (0x63, 0).text16 (0xF1, u"Arrangement").word (0x64, 0);
         },
         {"8 3rd bar"},
         {"16 2/8"},
         ""},
    };
    test::TempFolder temp;
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
        test.build (stream);
        const auto file = temp.file ("Markers.flp");
        ASSERT_TRUE (writeFile (file, stream.file()));
        const auto result = import (file);
        ASSERT_EQ (result.error, juce::String()) << test.name;
        const auto& project = result.project;
        std::vector<std::string> markers;
        for (const auto& stored : project.markers)
            markers.push_back (stored.time + " " + stored.name.value_or ("?"));
        EXPECT_EQ (markers, test.markers) << test.name;
        std::vector<std::string> changes;
        for (const auto& row : project.tempoChanges)
            if (row.kind == "signature")
                changes.push_back (row.time.value_or ("?") + " " + std::to_string (row.numerator) + "/" +
                                   std::to_string (row.denominator));
        EXPECT_EQ (changes, test.metre) << test.name;
        // Each case has at least one time-signature marker that belongs to the song, so the flag
        // is expected in all of them.
        EXPECT_TRUE (project.timeSigAutomated) << test.name;
        EXPECT_NE (project.importFindings.find (test.finding), std::string::npos) << project.importFindings;
    }
}

TEST (FlStudioImport, aPatternsTimeSignatureMarkersLeaveASongIn44WithoutMetreChanges)
{
    // FL 20 keeps a pattern's markers after its 0x41, before the arrangements.
    test::TempFolder temp;
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
    stream.word (0x40, 0).byte (0x15, 0).text16 (0xC9, u"").word (0x41, 1).data (0xE0, noteList ({{}}));
    stream.dword (0x94, 0x08000000 | 384).byte (0x21, 3).byte (0x22, 4).text16 (0xCD, u"3/4");
    stream.dword (0x94, 0x08000000 | 768).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"4/4");
    // Two arrangements follow and neither holds a marker. The pattern's 3/4 and 4/4 must not fill
    // that gap, so the song keeps the plain 4 from its own metre event.
    stream.word (0x63, 0).text16 (0xF1, u"Arrangement").word (0x63, 1).text16 (0xF1, u"Other").word (0x64, 1);
    const auto file = temp.file ("Pattern markers.flp");
    ASSERT_TRUE (writeFile (file, stream.file()));
    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    EXPECT_TRUE (result.project.markers.empty());
    EXPECT_FALSE (result.project.timeSigAutomated);
    EXPECT_EQ (result.project.timeSigNum, "4");
}

TEST (FlStudioImport, aPlacedTempoClipMarksTheTempoAsAutomated)
{
    // The target that contrasts with the tempo: a clip linked to it is just as much an automation
    // clip on the playlist, but it must leave the tempo alone.
    const Bytes insertVolume{192, 31, 0x40, 0x20};
    const struct
    {
        const char* name;
        Bytes target;
        bool placed;
        bool automated;
        // Whether the tempo map counts as complete. It fails only where a placed clip drives the
        // tempo with a course that cannot be read; a clip that is not placed has no effect and
        // leaves the map complete.
        bool trusted;
    } cases[] = {
        // Its points are not in the file: the tempo changes, but not known how.
        {"a placed tempo clip", tempoTarget, true, true, false},
        {"a tempo clip left off the playlist", tempoTarget, false, false, true},
        {"a placed clip of an insert's volume", insertVolume, true, false, true},
    };
    test::TempFolder temp;
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.0.5.91").dword (0x9C, 120000);
        stream.word (0x40, 0).byte (0x15, 0).text16 (0xCB, u"Kick");
        stream.word (0x40, 1).byte (0x15, 5).text16 (0xCB, u"Tempo").data (0xE3, automationLink (1, test.target));
        PlaylistItem clip;
        // Index 1 is the tempo channel and 0 the kick. The playlist holds one item in either case,
        // so the cases differ in what is placed and not in whether anything is.
        clip.index = test.placed ? 1 : 0;
        clip.startOffset = 0.0f;
        clip.endOffset = 4.0f;
        stream.data (0xE9, playlist ({clip}));
        const auto file = temp.file ("Tempo.flp");
        ASSERT_TRUE (writeFile (file, stream.file()));
        const auto result = import (file);
        ASSERT_EQ (result.error, juce::String()) << test.name;
        const auto& project = result.project;
        EXPECT_EQ (project.tempo, "120") << test.name;
        EXPECT_EQ (project.tempoAutomated, test.automated) << test.name;
        EXPECT_EQ (project.tempoMapComplete, test.trusted) << test.name;
        // Besides the flag, the project lists the tempo automation among what was not captured.
        // Both must agree, so a course that was lost is never reported in one place only.
        const bool noted = std::any_of (project.notCaptured.begin(), project.notCaptured.end(),
                                        [] (const NotCapturedRow& row) { return row.hint == "Tempo-Automation"; });
        EXPECT_EQ (noted, test.automated) << test.name;
    }
}

TEST (FlStudioImport, aTempoCourseStartsAtBeatZeroAndIsKnownBesideAClipThatDrivesNothing)
{
    // The knob says 156.19; the one tempo clip starts a little after the
    // song's start at 106.49 and ramps to 130; another automation clip has
    // no link at all.
    test::TempFolder temp;
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 156190).byte (0x11, 4).byte (0x12, 4);
    stream.word (0x40, 0).byte (0x15, 5).text16 (0xC9, u"").text16 (0xCB, u"Tempo");
    // Automation values from 0 to 1 cover 60 to 180 BPM, so a tempo is stored as (bpm - 60) / 120:
    // 106.49 becomes about 0.387 and 130 about 0.583. The first number of each pair is the beats
    // since the previous point.
    stream.data (0xEA, automationData ({{0.0, (106.49 - 60.0) / 120.0}, {4.0, (130.0 - 60.0) / 120.0}}));
    stream.data (0xE3, automationLink (0, tempoTarget));
    stream.word (0x40, 1).byte (0x15, 5).text16 (0xC9, u"").text16 (0xCB, u"Unlinked");
    PlaylistItem clip;
    clip.index = 0;
    // 89 of 96 ticks, a little under one beat. Before the clip starts neither the knob's 156.19
    // nor a gap may show: the clip's first value has to hold from beat 0.
    clip.position = 89;
    clip.length = 96 * 8;
    stream.data (0xE9, playlist ({clip}));
    const auto file = temp.file ("Late tempo clip.flp");
    ASSERT_TRUE (writeFile (file, stream.file()));
    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    EXPECT_EQ (project.tempo, "156.19");
    EXPECT_TRUE (project.tempoAutomated);
    // What the reader knows, an export knows: the course is complete.
    EXPECT_TRUE (project.tempoMapComplete);
    // The size is asserted first because the checks below read two rows. The jump at beat 0 sets
    // 106.49, and the ramp starts from the same value, so the tempo does not move until the line
    // begins.
    ASSERT_GE (project.tempoChanges.size(), 2u);
    EXPECT_EQ (project.tempoChanges[0].time, "0");
    EXPECT_EQ (project.tempoChanges[0].tempo, "106.49");
    EXPECT_EQ (project.tempoChanges[0].form, "jump");
    EXPECT_EQ (project.tempoChanges[1].tempo, "106.49");
    EXPECT_EQ (project.tempoChanges[1].form, "ramp");
}

/** Seconds of a tempo line over beats from a to b, by its exact integral. */
double rampSeconds (double length, double from, double to)
{
    // Seconds are the integral of 60 / tempo over the beats, which for a straight line gives the
    // logarithm. Four beats from 120 to 150 take 60 * 4 * ln(1.25) / 30, about 1.785 seconds.
    // Equal tempos would divide zero by zero and need the plain formula. Both tempos must be above
    // zero.
    return from == to ? 60.0 * length / from : 60.0 * length * std::log (to / from) / (to - from);
}

TEST (FlStudioImport, markersOnTempoLinesLieAtTheSecondsOfTheLinesExactIntegral)
{
    // 120 up to 150 over 4 beats, down to 90 over 4, up to 180 over 8, then held;
    // the clip starts half a beat in, with odd values and lengths FL writes.
    test::TempFolder temp;
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000);
    stream.word (0x40, 0).byte (0x15, 5).text16 (0xC9, u"").text16 (0xCB, u"Tempo");
    // The values stand for 120, 150, 90, 180, 96 and 133.2 BPM, as 60 + 120 * value. The distances
    // add up to the beats 0, 4, 8, 16, 19 and 20.75.
    stream.data (0xEA, automationData ({{0.0, 0.5}, {4.0, 0.75}, {4.0, 0.25}, {8.0, 1.0}, {3.0, 0.3}, {1.75, 0.61}}));
    stream.data (0xE3, automationLink (0, tempoTarget));
    PlaylistItem clip;
    clip.index = 0;
    // 24 beats reach past the last point at 20.75, so the marker at beat 22 lies where the tempo
    // is simply held at 133.2.
    clip.length = 96 * 24;
    stream.data (0xE9, playlist ({clip}));
    const struct
    {
        std::uint32_t ticks;
        // Summed piece by piece up to the marker. Inside a line the tempo reached there is
        // interpolated first: beat 10 is 2 of 8 beats on the way from 90 to 180, which gives
        // 112.5. A map that steps through the lines instead of integrating them would drift from
        // these sums.
        double seconds;
    } markers[] = {
        {96 * 2, rampSeconds (2, 120, 135)},
        {96 * 4, rampSeconds (4, 120, 150)},
        {96 * 10, rampSeconds (4, 120, 150) + rampSeconds (4, 150, 90) + rampSeconds (2, 90, 112.5)},
        {96 * 16, rampSeconds (4, 120, 150) + rampSeconds (4, 150, 90) + rampSeconds (8, 90, 180)},
        {96 * 19 + 48, rampSeconds (4, 120, 150) + rampSeconds (4, 150, 90) + rampSeconds (8, 90, 180) +
                           rampSeconds (3, 180, 96) + rampSeconds (0.5, 96, 96 + (133.2 - 96) * 0.5 / 1.75)},
        {96 * 22, rampSeconds (4, 120, 150) + rampSeconds (4, 150, 90) + rampSeconds (8, 90, 180) +
                      rampSeconds (3, 180, 96) + rampSeconds (1.75, 96, 133.2) + rampSeconds (1.25, 133.2, 133.2)},
    };
    for (const auto& marker : markers)
        stream.dword (0x94, marker.ticks).text16 (0xCD, u"M");
    const auto file = temp.file ("Tempo lines.flp");
    ASSERT_TRUE (writeFile (file, stream.file()));
    const auto result = import (file);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_TRUE (project.tempoMapComplete);
    ASSERT_TRUE (project.tempo.has_value());
    const auto map = buildTempoMap (std::stod (*project.tempo), project.tempoChanges);
    ASSERT_TRUE (map.isValid());
    ASSERT_EQ (project.markers.size(), std::size (markers));
    // The list of markers is compared by position, which works because they were written in
    // ascending order. The tolerance of half a millisecond leaves room for rounded beats and
    // tempos but not for a line taken as a step.
    for (std::size_t i = 0; i < project.markers.size(); ++i)
        EXPECT_NEAR (map.secondsAt (std::stod (project.markers[i].time)), markers[i].seconds, 0.0005)
            << project.markers[i].time;
}

TEST (FlStudioImport, emptyPatternsPlacedOnManyTracksAreLeftOutEachTimeWithANote)
{
    // Ten channels; four patterns placed 40 times over ten playlist tracks.
    const struct
    {
        const char* name;
        // Separates a pattern with a note event of zero length from one that has no note event at
        // all. Both count as empty and must lead to the same finding.
        bool emptyNoteList;
        bool firstHasANote;
        std::size_t clips;
        const char* finding;
    } cases[] = {
        {"patterns without a note list", false, false, 0, "Muster ohne Noten: 40 Eintraege"},
        {"patterns with an empty note list", true, false, 0, "Muster ohne Noten: 40 Eintraege"},
        {"one pattern with a note", false, true, 10, "Muster ohne Noten: 30 Eintraege"},
    };
    test::TempFolder temp;
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
        for (std::uint16_t c = 0; c < 10; ++c)
            stream.word (0x40, c).byte (0x15, 2).text16 (0xC9, u"3x Osc").text16 (0xCB, u"Synth").byte (0x16, (std::uint8_t) c);
        for (std::uint16_t p = 1; p <= 4; ++p)
        {
            stream.word (0x41, p).text16 (0xC1, u"Pattern");
            if (test.emptyNoteList)
                stream.data (0xE0, {});
            if (test.firstHasANote && p == 1)
                stream.data (0xE0, noteList ({{0, 0x4000, 0, 48, 60, 100, 64}}));
        }
        std::vector<PlaylistItem> items;
        // The 40 items go through the four patterns in turn, so each is placed 10 times. They lie
        // at four positions, i / 10 bars in, on ten different tracks. If pattern 1 has a note, its
        // 10 placements become clips and the other 30 are reported.
        for (int i = 0; i < 40; ++i)
        {
            PlaylistItem item;
            item.index = (std::uint16_t) (0x5001 + i % 4);
            item.position = (std::uint32_t) (i / 10) * 384;
            item.length = 192;
            item.trackFromBottom = 499 - i % 10;
            items.push_back (item);
        }
        stream.data (0xE9, playlist (items));
        const auto file = temp.file ("Empty patterns.flp");
        ASSERT_TRUE (writeFile (file, stream.file()));
        const auto result = import (file);
        ASSERT_EQ (result.error, juce::String()) << test.name;
        const auto& project = result.project;
        EXPECT_EQ (project.tracks.size(), 10u) << test.name;
        // No pattern becomes a scene in any case: the empty ones have no notes, and the one with a
        // note is already placed on the playlist.
        EXPECT_TRUE (project.scenes.empty()) << test.name;
        ASSERT_EQ (project.clips.size(), test.clips) << test.name;
        // A clip made is one placement with its notes and its placed length.
        for (const auto& clip : project.clips)
        {
            // The clip takes the length of its playlist item, 192 ticks or 2 beats, and not the
            // end of its note at 48 ticks.
            EXPECT_EQ (clip.duration, "2") << test.name;
            ASSERT_EQ (clip.contents.size(), 1u) << test.name;
            EXPECT_EQ (clip.contents[0].notes.size(), 1u) << test.name;
        }
        EXPECT_NE (project.importFindings.find (test.finding), std::string::npos) << test.name << ": " << project.importFindings;
    }
}

TEST (FlStudioImport, damagedFilesFailWithATextOrGiveAProjectButNeverStopTheImport)
{
    test::TempFolder temp;
    const auto stream = builtProject (u"C:\\kick.wav", u"/nowhere/loop.wav");
    const auto full = stream.file();
    const auto offsets = stream.eventOffsets();
    const auto file = temp.file ("Cut.flp");
    // An empty error means that a project came out. Any other text must start with one of the
    // importer's own three openings, for an unreadable file, a failed conversion or a converted
    // project that cannot be read.
    const auto knownPrefix = [] (const juce::String& error)
    {
        return error.isEmpty() || error.startsWith ("FL-Studio-Datei nicht lesbar: ") ||
               error.startsWith ("FL Studio nicht umwandelbar: ") ||
               error.startsWith ("Umgewandeltes Projekt nicht lesbar: ");
    };

    // Cut at every event boundary, with the data chunk ending there.
    for (std::size_t i = 0; i <= offsets.size(); ++i)
    {
        // The loop runs one step past the offsets, so its last round takes the complete file. With
        // i at 0 no event is left at all, and from 1 on the version event is there.
        const auto end = i < offsets.size() ? offsets[i] : full.size();
        auto bytes = Bytes (full.begin(), full.begin() + (std::ptrdiff_t)end);
        // The event data starts at byte 22, and its length stands in bytes 18 to 21, lowest byte
        // first. It is rewritten to fit the cut, so these files are short but consistent, and only
        // the absent events are tested.
        const auto length = end - 22;
        for (int b = 0; b < 4; ++b)
            bytes[18 + (std::size_t)b] = (std::uint8_t) ((length >> (8 * b)) & 0xFF);
        ASSERT_TRUE (writeFile (file, bytes));
        const auto result = import (file);
        EXPECT_TRUE (knownPrefix (result.error)) << i << ": " << result.error;
        // Only a cut before the version fails; every later one gives a project.
        EXPECT_EQ (result.error.isEmpty(), i > 0) << i << ": " << result.error;
    }

    // Cut inside events with the stated length kept, and bytes of every payload changed at random.
    std::mt19937 random (7);
    for (int round = 0; round < 300; ++round)
    {
        // Each round starts from the intact file, so damage does not pile up. The generator has a
        // fixed seed, so a failing round comes back with the same number.
        auto bytes = full;
        // Every third round shortens the file to between 22 bytes and one less than its full size,
        // so the stated length then points past the end. The other rounds overwrite up to eight
        // bytes from 22 on, which can hit event ids and sizes as well as contents. The header
        // stays whole in both.
        if (round % 3 == 0)
            bytes.resize (22 + random() % (bytes.size() - 22));
        else
            for (int flips = 0; flips < 8; ++flips)
                bytes[22 + random() % (bytes.size() - 22)] = (std::uint8_t)random();
        ASSERT_TRUE (writeFile (file, bytes));
        const auto result = import (file);
        EXPECT_TRUE (knownPrefix (result.error)) << round << ": " << result.error;
    }
}

} // namespace
} // namespace sarnik
