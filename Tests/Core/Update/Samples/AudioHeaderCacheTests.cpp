// The audio headers of one project read: each asked path is opened once and
// its outcome kept, and the final step answers from what was asked; entries
// of an open archive are read like files; a sample rate that gives no finite
// duration is refused.

#include "Core/Media/AudioHeaderReader.h"

#include "Core/Model/Project.h"
#include "Support/IrregularFiles.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::TempFolder;

namespace
{
// Puts all four values into one text, so a single comparison covers the whole header:
// "wav|100|2|48000" is 100 frames in 2 channels at 48000.
std::string describe (const AudioHeader& header)
{
    return header.container + "|" + std::to_string (header.frames) + "|" + std::to_string (header.channels) + "|"
           + std::to_string (header.sampleRate);
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Returns false when the file cannot be written; callers assert on it so that a test does not go
// on with a missing input.
bool write (const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace

// lookupOrReadAudioHeader fills the cache, and answeredAudioHeader later replies from it without
// opening anything. The lookup therefore has to come first for each path. Failures are kept like
// successes.
TEST (AudioHeaderCache, eachPathIsReadOnceAndAnsweredFromTheCache)
{
    TempFolder temp;
    const auto wav = temp.file ("a.wav");
    ASSERT_TRUE (write (wav, sarnik::test::pcmWave (100, 2, 48000)));
    ASSERT_TRUE (write (temp.file ("text.wav"), "not audio at all"));
    // A folder counts as a missing file, even with an audio file's name.
    ASSERT_TRUE (temp.file ("Folder.wav").createDirectory());
    // Declared after temp, so it is destroyed before the folder it lies in.
    const sarnik::test::IrregularFiles irregular (temp.file ("irregular"));

    AudioHeaderCache cache;
    const auto first = lookupOrReadAudioHeader (pathOf (wav), cache);
    EXPECT_TRUE (first.fileExists);
    ASSERT_TRUE (first.header.has_value());
    EXPECT_EQ (describe (*first.header), "wav|100|2|48000");

    // The file changes, the cached outcome does not: it is not opened again.
    ASSERT_TRUE (write (wav, "garbage now"));
    // A second read would meet the garbage and give no header, so the old values prove that the
    // answer came from the cache.
    const auto again = lookupOrReadAudioHeader (pathOf (wav), cache);
    ASSERT_TRUE (again.header.has_value());
    EXPECT_EQ (describe (*again.header), "wav|100|2|48000");

    struct Case
    {
        std::string path;
        bool exists;
        std::string answer;
    };
    // A path that leads to no regular file answers "Datei fehlt". Only text.wav exists and still
    // has no header, so its answer names the format problem instead.
    const Case cases[] = {
        { "Samples/kick.wav", false, "Datei fehlt" },
        { "~/kick.wav", false, "Datei fehlt" },
        { pathOf (temp.file ("Folder.wav")), false, "Datei fehlt" },
        { pathOf (temp.file ("missing.wav")), false, "Datei fehlt" },
        { pathOf (temp.file ("text.wav")), true, "Audio: weder RIFF/WAVE noch FORM/AIFF(AIFC)" },
        // A device, a FIFO or a link to a device is never a sample, whatever its name.
        { pathOf (irregular.fifo), false, "Datei fehlt" },
        { pathOf (irregular.device), false, "Datei fehlt" },
        { pathOf (irregular.deviceLink), false, "Datei fehlt" },
    };
    for (const auto& c : cases)
    {
        const auto lookup = lookupOrReadAudioHeader (c.path, cache);
        EXPECT_EQ (lookup.fileExists, c.exists) << c.path;
        EXPECT_FALSE (lookup.header.has_value()) << c.path;
        AudioHeader header;
        // A marker to show that a failed answer leaves the caller's header as it was.
        header.container = "untouched";
        EXPECT_EQ (answeredAudioHeader (cache, c.path, header), c.answer) << c.path;
        EXPECT_EQ (header.container, "untouched") << c.path;
    }
    // The eight cases and the wave file; asking for the wave twice added no second entry.
    EXPECT_EQ (cache.size(), 9u);

    AudioHeader header;
    EXPECT_EQ (answeredAudioHeader (cache, pathOf (wav), header), "");
    EXPECT_EQ (describe (header), "wav|100|2|48000");
    header.container = "untouched";
    // A path that was not looked up before is an error that names it, not a late read.
    EXPECT_EQ (answeredAudioHeader (cache, "never/asked.wav", header), "nicht gefragt: never/asked.wav");
    EXPECT_EQ (header.container, "untouched");

    // The two steps together fill the project's facts.
    Project project;
    project.sampleAnalyses.push_back ({});
    project.sampleAnalyses.back().path = pathOf (wav);
    project.sampleAnalyses.push_back ({});
    project.sampleAnalyses.back().path = "Samples/kick.wav";
    // The callback's text decides: empty means the header was filled, anything else becomes the
    // reason of the unknown facts. The wave file holds garbage by now, so the 48000 below can come
    // only from the cache.
    project.readSampleHeaders ([&cache] (const std::string& path, AudioHeader& h)
                               { return answeredAudioHeader (cache, path, h); });
    EXPECT_TRUE (project.sampleAnalyses[0].headerChannels.known);
    EXPECT_EQ (project.sampleAnalyses[0].headerSampleRate.value, 48000);
    EXPECT_FALSE (project.sampleAnalyses[1].headerDuration.known);
    EXPECT_EQ (project.sampleAnalyses[1].headerDuration.reason, "Datei fehlt");
}

// Entries go through the same header parsing as files. short.wav holds just the first 30 bytes of
// the wave but declares the full size, so reading it must fail instead of returning a partial
// header.
TEST (AudioHeaderCache, archiveEntriesAreReadLikeFiles)
{
    TempFolder temp;
    const auto file = temp.file ("song.dawproject");
    const auto wave = sarnik::test::pcmWave (10, 1, 22050);
    ASSERT_TRUE (write (file, sarnik::test::ZipWriter()
                                  .add ("audio/a.wav", wave)
                                  .add ("audio/stored.wav", wave, true)
                                  .add ("audio/short.wav", wave.substr (0, 30), false, (std::uint32_t) wave.size())
                                  .bytes()));
    // An archive that cannot be opened reports it through error(), so this is checked before any
    // entry is read.
    auto archive = ProjectArchive::open (file);
    ASSERT_EQ (archive->error(), "");

    for (const auto* name : { "audio/a.wav", "audio/stored.wav" })
    {
        AudioHeader header;
        EXPECT_EQ (readAudioHeaderFromEntry (*archive, name, header), "") << name;
        EXPECT_EQ (describe (header), "wav|10|1|22050") << name;
    }
    // Shared by both failing calls, so the empty container at the end shows that neither of them
    // filled it.
    AudioHeader header;
    EXPECT_EQ (readAudioHeaderFromEntry (*archive, "audio/short.wav", header), "Eintrag nicht lesbar: audio/short.wav");
    EXPECT_EQ (readAudioHeaderFromEntry (*archive, "audio/none.wav", header), "the archive does not contain this entry");
    EXPECT_EQ (header.container, "");
}

// The size passed is the wanted total length of the buffer, not an amount to add, and the return
// value says whether the buffer grew.
TEST (AudioHeaderCache, prefixesGrowInPiecesAndStopAtTheEnd)
{
    const std::string bytes (3000000, 'x');
    // With false the stream does not copy the data, so bytes has to outlive it.
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    std::vector<std::uint8_t> buffer;
    EXPECT_TRUE (readStreamPrefix (stream, buffer, 100));
    EXPECT_EQ (buffer.size(), 100u);
    // The buffer already holds 100 bytes, so asking for 50 reads nothing and cuts nothing off.
    EXPECT_FALSE (readStreamPrefix (stream, buffer, 50));
    EXPECT_TRUE (readStreamPrefix (stream, buffer, 2500000));
    EXPECT_EQ (buffer.size(), 2500000u);
    // More is asked than the stream has: the buffer still grows from 2500000 to 3000000, hence
    // true. The same request at the end adds nothing and gives false.
    EXPECT_TRUE (readStreamPrefix (stream, buffer, 5000000));
    EXPECT_EQ (buffer.size(), 3000000u);
    EXPECT_FALSE (readStreamPrefix (stream, buffer, 5000000));
    EXPECT_EQ (buffer.size(), 3000000u);
}

// The duration is frames divided by sample rate, so a rate of 0 has no finite result and a
// negative one no meaningful one. Such a header loses all three facts, not just the duration.
TEST (AudioHeaderCache, aRateWithoutAFiniteDurationGivesThreeUnknownFacts)
{
    Project project;
    for (const auto* path : { "zero.wav", "negative.wav", "one.wav" })
    {
        project.sampleAnalyses.push_back ({});
        project.sampleAnalyses.back().path = path;
    }
    project.readSampleHeaders (
        [] (const std::string& path, AudioHeader& header) -> std::string
        {
            // The callback reports success for each path, so the refusal has to come from
            // readSampleHeaders itself. A rate of 1 is the smallest whole number accepted and
            // gives 44100 / 1 = 44100 seconds.
            header.frames = 44100;
            header.channels = 2;
            header.sampleRate = path == "zero.wav" ? 0 : path == "negative.wav" ? -44100 : 1;
            return {};
        });

    const std::pair<int, std::string> refused[] = { { 0, "Abtastrate ungueltig: 0" },
                                                    { 1, "Abtastrate ungueltig: -44100" } };
    for (const auto& [index, reason] : refused)
    {
        const auto& sample = project.sampleAnalyses[(size_t) index];
        EXPECT_FALSE (sample.headerDuration.known) << reason;
        EXPECT_FALSE (sample.headerChannels.known) << reason;
        EXPECT_FALSE (sample.headerSampleRate.known) << reason;
        EXPECT_EQ (sample.headerDuration.reason, reason);
        EXPECT_EQ (sample.headerSampleRate.reason, reason);
        // An unknown duration keeps the value 0.0, so no infinite or negative number is left in
        // the project.
        EXPECT_EQ (sample.headerDuration.value, 0.0);
    }
    EXPECT_TRUE (project.sampleAnalyses[2].headerDuration.known);
    EXPECT_DOUBLE_EQ (project.sampleAnalyses[2].headerDuration.value, 44100.0);
}
