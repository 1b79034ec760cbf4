/*
 * Checks how an audio file or project entry becomes a wave summary of at most 1024 columns, along
 * with the optional sound features and key that come from the same decode. Most tests write a
 * small WAV, run it through the fixture and compare messages, columns and cache files. Failing
 * formats and streams stand in for broken media, because a verdict about the file must be told
 * apart from a read that may succeed later. The last test recomputes the results with plain loops
 * and expects exact equality.
 */
#include "Core/Analysis/Sound/WaveSummary.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Analysis/Sound/WaveCache.h"

#include "Core/Media/AudioBytes.h"
#include "Core/Media/AudioFileFixtures.h"
#include "Core/Analysis/Sound/SoundSignals.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
/** A 32-bit float WAV, so that the samples read back exactly. */
void writeWav (const juce::File& file, const std::vector<float>& interleaved, int channels, double rate)
{
    // Four bytes for each sample, copied as they lie in memory; the samples of all channels are
    // already interleaved.
    std::string data (interleaved.size() * sizeof (float), '\0');
    std::memcpy (data.data(), interleaved.data(), data.size());
    // Format tag 3 means IEEE float in a WAV header. The rate is cut to a whole number there, so a
    // fractional rate would not read back the same.
    const auto bytes = riffFile (riffChunk ("fmt ", fmtBody (3, (std::uint32_t) channels, (std::uint32_t) rate, 32)) +
                                 riffChunk ("data", data));
    file.getParentDirectory().createDirectory();
    // A failed ASSERT leaves only this helper; the calling test goes on and then fails on the
    // missing file.
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// A plain file is its own project file, and its full path serves as both the entry path and, after
// "ext:", the cache key. Two files at different paths therefore never share a cache entry.
WaveSource plainSource (const juce::File& file)
{
    WaveSource source;
    source.projectFile = file;
    source.id = "1";
    source.cacheKey = "ext:" + file.getFullPathName().toStdString();
    source.entryPath = file.getFullPathName().toStdString();
    source.plainFile = true;
    return source;
}

// The last argument makes the stream keep its own copy of the bytes, so a temporary string may be
// passed in.
SampleStream memoryMedia (const std::string& bytes)
{
    SampleStream media;
    media.stream = std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true);
    return media;
}

/** A reader of silence whose reads fail from a frame on; its streams begin "FAIL". */
class FailingFormat : public juce::AudioFormat
{
public:
    FailingFormat() : juce::AudioFormat ("Failing test file", ".fail") {}

    juce::Array<int> getPossibleSampleRates() override { return {44100}; }
    juce::Array<int> getPossibleBitDepths() override { return {32}; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }

    // The first 12 bytes are the tag and then the failing frame as a 64-bit integer. On a match
    // the reader takes over the stream and deletes it at its own end; otherwise the stream is
    // deleted here only if the caller asked for that.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        char head[12]{};
        if (in->read (head, 12) == 12 && std::memcmp (head, "FAIL", 4) == 0)
        {
            juce::int64 failAt = 0;
            std::memcpy (&failAt, head + 4, 8);
            return new Reader (in, failAt);
        }
        if (deleteStreamIfOpeningFails)
            delete in;
        return nullptr;
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    // The length is a fixed claim of 200000 frames and has nothing to do with the 212 bytes that
    // failingStream supplies.
    struct Reader : juce::AudioFormatReader
    {
        Reader (juce::InputStream* in, juce::int64 failFrom)
            : juce::AudioFormatReader (in, "Failing test file"), failAt (failFrom)
        {
            sampleRate = 44100.0;
            numChannels = 1;
            lengthInSamples = 200000;
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* dest, int channels, int offset, juce::int64 start, int count) override
        {
            // Only the start of the block is compared. With failAt at 70000 a block that starts at
            // 69000 still succeeds even if it runs past the mark, and the next one at or beyond
            // 70000 fails.
            if (start >= failAt)
                return false;
            // Callers may pass null for channels they do not want. Zero bytes are silence both as
            // integers and as floats, so the fill suits the float flag set above.
            for (int c = 0; c < channels; ++c)
                if (dest[c] != nullptr)
                    std::memset (dest[c] + offset, 0, (size_t) count * sizeof (int));
            return true;
        }

        juce::int64 failAt;
    };
};

std::string failingStream (juce::int64 failAt)
{
    std::string bytes = "FAIL";
    // The number goes in as raw memory, in the machine's own byte order, and createReaderFor
    // copies it back the same way.
    bytes.append (reinterpret_cast<const char*> (&failAt), 8);
    return bytes + std::string (200, '\0');
}

/** A stream over bytes whose reads fail (as a disk or a locked file does) from an offset on. */
class BrokenStream : public juce::InputStream
{
public:
    BrokenStream (std::string data, juce::int64 failFrom) : bytes (std::move (data)), failAt (failFrom) {}

    juce::int64 getTotalLength() override { return (juce::int64) bytes.size(); }
    bool isExhausted() override { return position >= (juce::int64) bytes.size(); }
    juce::int64 getPosition() override { return position; }
    // Seeking succeeds even past the failing offset, so that the error shows up in read alone.
    bool setPosition (juce::int64 p) override
    {
        position = juce::jlimit<juce::int64> (0, (juce::int64) bytes.size(), p);
        return true;
    }
    int read (void* dest, int n) override
    {
        // The whole requested range counts, not just the bytes before the mark. With failAt at
        // 1000 and the position at 900, a request for 100 bytes passes, while one for 200 returns
        // -1 and leaves the position where it was.
        if (position + n > failAt)
            return -1;
        // Near the end the read is cut to what is left, and at the end it returns 0 rather than an
        // error.
        const auto count = (int) std::min<juce::int64> (n, (juce::int64) bytes.size() - position);
        std::memcpy (dest, bytes.data() + position, (size_t) count);
        position += count;
        return count;
    }

private:
    std::string bytes;
    juce::int64 failAt;
    juce::int64 position = 0;
};

// The order of the members matters: cache is initialised from temp, so temp must be declared
// before it.
struct SummaryFixture : ::testing::Test
{
    SummaryFixture() : formats (makeSampleFormatManager()) {}

    WaveSummary summarise (const WaveSource& source, SoundFeaturesOutcome* features = nullptr,
                           ListOutcome<Key>* key = nullptr, const std::function<void()>& started = {},
                           const StopFunction& stop = {})
    {
        // The null pointer is the project archive, so this helper suits plain files; tests of
        // project entries call readWaveSummary themselves. The stop and started callbacks change
        // places between the two parameter lists.
        return readWaveSummary (source, nullptr, cache, *formats, stop, started, features, key);
    }

    TempFolder temp;
    juce::File cache = temp.file ("wavecache");
    std::unique_ptr<juce::AudioFormatManager> formats;
};
} // namespace

TEST_F (SummaryFixture, ShortMonoFileHasOneColumnPerFrame)
{
    std::vector<float> samples (100);
    // Steps of 1/64 from -0.78125 to 0.765625 are exact in a float, which is what allows the peaks
    // to be compared with EXPECT_EQ.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) ((int) i - 50) / 64.0f;
    samples[10] = 0.0f;
    const auto file = temp.file ("short.wav");
    writeWav (file, samples, 1, 48000.0);

    const auto summary = summarise (plainSource (file));
    ASSERT_TRUE (summary.isValid()) << summary.message;
    EXPECT_EQ (summary.frames, 100);
    EXPECT_EQ (summary.sampleRate, 48000.0);
    ASSERT_EQ (summary.peaks.size(), 100u);
    ASSERT_EQ (summary.bands.size(), 100u);
    // With fewer than 1024 frames a column holds a single sample, which is then both its minimum
    // and its maximum. The bands are shares of the energy and add up to 1.
    for (std::size_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ (summary.peaks[i].min, samples[i]);
        EXPECT_EQ (summary.peaks[i].max, samples[i]);
        EXPECT_NEAR (summary.bands[i].low + summary.bands[i].mid + summary.bands[i].high, 1.0f, 1e-5f);
    }

    // The first column alone: one step of both filters from rest.
    const double x = samples[0];
    // From rest, a one-pole filter moves from 0 to x times its coefficient. At 48000 Hz the
    // coefficients are about 0.032 for 250 Hz and 0.230 for 2000 Hz. The sample value cancels out
    // of the shares, which leaves about 0.002 for low and 0.936 for high.
    const double y250 = x * (1.0 - std::exp (-2.0 * sarnik::test::pi * 250.0 / 48000.0));
    const double y2000 = x * (1.0 - std::exp (-2.0 * sarnik::test::pi * 2000.0 / 48000.0));
    const double energy = y250 * y250 + (y2000 - y250) * (y2000 - y250) + (x - y2000) * (x - y2000);
    EXPECT_FLOAT_EQ (summary.bands[0].low, (float) (y250 * y250 / energy));
    EXPECT_FLOAT_EQ (summary.bands[0].high, (float) ((x - y2000) * (x - y2000) / energy));

    const auto records = peakRecordsOf (summary);
    ASSERT_EQ (records.size(), 100u);
    // A record joins the peak and the bands of the same column, so index 3 must agree with both
    // lists.
    EXPECT_EQ (records[3].max, summary.peaks[3].max);
    EXPECT_EQ (records[3].mid, summary.bands[3].mid);
}

TEST_F (SummaryFixture, ColumnsAndSilentBands)
{
    auto samples = tones ({100.0}, 1.0, 44100.0, 2);
    // The samples are interleaved, so 22050 frames take up 22050 * 2 values.
    for (std::size_t i = 0; i < 22050 * 2; ++i)
        samples[i] = 0.0f; // first half silent
    const auto file = temp.file ("half.wav");
    writeWav (file, samples, 2, 44100.0);

    const auto summary = summarise (plainSource (file));
    ASSERT_TRUE (summary.isValid());
    ASSERT_EQ (summary.peaks.size(), 1024u);
    // Silence has no energy to divide by, so the whole share goes to the middle band by
    // convention.
    EXPECT_EQ (summary.bands[0].mid, 1.0f);
    EXPECT_EQ (summary.bands[0].low, 0.0f);
    EXPECT_EQ (summary.peaks[0].max, 0.0f);
    // A 100 Hz tone lies in the low band.
    EXPECT_GT (summary.bands[1000].low, 0.8f);
    float loudest = 0.0f;
    // Column 512 starts at frame 512 * 44100 / 1024 = 22050, just where the tone sets in. A column
    // spans about 43 frames and one period of 100 Hz takes 441, so most columns miss the crest and
    // only the maximum over all of them is checked.
    for (std::size_t c = 512; c < 1024; ++c)
        loudest = std::max (loudest, summary.peaks[c].max);
    EXPECT_NEAR (loudest, 0.3f, 0.001f);
}

TEST_F (SummaryFixture, CacheServesUntilAnAnalysisIsWanted)
{
    const auto file = temp.file ("tone.wav");
    writeWav (file, tones ({440.0}, 5.0), 1, 44100.0);
    const auto source = plainSource (file);

    int decodes = 0;
    // The started callback runs when a decode begins and not when the cache answers, so this count
    // tells the two paths apart.
    const auto counted = [&] { ++decodes; };
    const auto fresh = summarise (source, nullptr, nullptr, counted);
    ASSERT_TRUE (fresh.isValid());
    EXPECT_FALSE (fresh.cacheWriteFailed);
    EXPECT_TRUE (waveCachePath (cache, source.cacheKey).existsAsFile());

    const auto cached = summarise (source, nullptr, nullptr, counted);
    EXPECT_EQ (decodes, 1);
    ASSERT_EQ (cached.peaks.size(), fresh.peaks.size());
    for (std::size_t i = 0; i < fresh.peaks.size(); ++i)
    {
        EXPECT_NEAR (cached.peaks[i].max, fresh.peaks[i].max, 0.5f / 127.0f + 1e-6f);
        EXPECT_NEAR (cached.bands[i].low, fresh.bands[i].low, 0.5f / 255.0f + 1e-6f);
    }

    // With a target the cache is not read, but the new summary is written.
    WaveSummary fake = fresh;
    for (auto& p : fake.peaks)
        p = {-0.01f, 0.01f};
    ASSERT_TRUE (writeWaveCache (cache, source.cacheKey, file, fake, replaceWaveCacheFile));
    ListOutcome<Key> key;
    SoundFeaturesOutcome features;
    const auto analysed = summarise (source, &features, &key, counted);
    EXPECT_EQ (decodes, 2);
    EXPECT_NEAR (analysed.peaks[500].max, 0.3f, 0.01f);
    EXPECT_TRUE (features.ok) << features.reason;
    EXPECT_TRUE (key.ok) << key.reason;
    // A single tone of 440 Hz is an A, which belongs to C major and D major but not to C sharp
    // major between them. The first 16 characters cover just these two names.
    EXPECT_EQ (encodeKeyFits (key.items).substr (0, 16), "C major, D major");
    const auto rewritten = readWaveCache (cache, source.cacheKey, file);
    ASSERT_TRUE (rewritten.has_value());
    // The true peak here shows that the planted file was overwritten, although it had been valid.
    EXPECT_NEAR (rewritten->peaks[500].max, 0.3f, 0.01f);

    // A damaged cache file is decoded again and replaced.
    waveCachePath (cache, source.cacheKey).replaceWithText ("SRNW garbage");
    // The audio file itself is unchanged, so only the content of the cache file can force this
    // third decode.
    const auto rebuilt = summarise (source, nullptr, nullptr, counted);
    EXPECT_EQ (decodes, 3);
    EXPECT_TRUE (rebuilt.isValid());
    EXPECT_TRUE (readWaveCache (cache, source.cacheKey, file).has_value());
}

TEST_F (SummaryFixture, FileChangedOrStopped)
{
    const auto file = temp.file ("tone.wav");
    writeWav (file, tones ({440.0}, 1.0), 1, 44100.0);
    const auto source = plainSource (file);

    ListOutcome<Key> key;
    SoundFeaturesOutcome features;
    // The callback appends to the file once the decode has begun, so the file no longer matches
    // the state in which it was opened. The summary and both analyses are then given up with one
    // reason, and nothing may reach the cache.
    const auto changed = summarise (source, &features, &key, [&] { file.appendText ("tail"); });
    EXPECT_EQ (changed.message, "the file changed while it was being read");
    EXPECT_EQ (key.reason, "the file changed while it was being read");
    EXPECT_EQ (features.reason, "the file changed while it was being read");
    EXPECT_TRUE (changed.peaks.empty());
    EXPECT_FALSE (waveCachePath (cache, source.cacheKey).exists());

    // The same key and features objects are passed again, so their reasons must be overwritten and
    // not kept from the call before.
    const auto stopped = summarise (source, &features, &key, {}, [] { return true; });
    EXPECT_EQ (stopped.message, "reading was interrupted");
    EXPECT_EQ (key.reason, "reading was interrupted");
    EXPECT_EQ (features.reason, "reading was interrupted");
}

TEST_F (SummaryFixture, MediaThatCannotBeOpened)
{
    ListOutcome<Key> key;
    SoundFeaturesOutcome features;
    auto summary = summarise (plainSource (temp.file ("missing.wav")), &features, &key);
    EXPECT_EQ (summary.message, "the file is not where the project says");
    EXPECT_EQ (key.reason, "the file is not where the project says");
    // A missing file is a settled answer and not a read failure, unlike a file that exists but
    // cannot be opened.
    EXPECT_FALSE (isReadFailureText (summary.message));

    WaveSource entry;
    // This source is not marked as a plain file, so the project file is looked for first and its
    // absence is reported instead of that of the entry.
    entry.projectFile = temp.file ("gone.als");
    entry.entryPath = "Samples/a.wav";
    summary = summarise (entry, &features, &key);
    EXPECT_EQ (summary.message, "the project file is gone");
    EXPECT_EQ (features.reason, "the project file is gone");

    const auto text = temp.file ("notes.txt");
    text.replaceWithText ("this is no audio at all, just some words in a file");
    summary = summarise (plainSource (text), &features, &key);
    EXPECT_EQ (summary.message, "this audio format cannot be read");
    EXPECT_EQ (key.reason, "this audio format cannot be read");
}

TEST_F (SummaryFixture, CoreAudioAndWindowsMediaFilesAreFormatsThatCannotBeRead)
{
    // A CAF head with its description chunk, and the ASF header object of a WMA file.
    const std::string caf = std::string ("caff\x00\x01\x00\x00" "desc", 12) + std::string (8, '\0') + std::string (32, '\x01');
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    const std::string wma ("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    for (const auto& [name, bytes] : { std::pair { "loop.caf", caf }, std::pair { "loop.wma", wma + std::string (200, '\0') } })
    {
        SCOPED_TRACE (name);
        const auto file = temp.file (name);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        ListOutcome<Key> key;
        // Only the key is asked for here; the null features pointer must be accepted.
        const auto summary = summarise (plainSource (file), nullptr, &key);
        EXPECT_EQ (summary.message, "this audio format cannot be read");
        EXPECT_EQ (key.reason, "this audio format cannot be read");
    }
}

TEST_F (SummaryFixture, FileHeldByAnotherProgramIsARetry)
{
    // Root cannot open another process's memory file in this sandbox: it
    // exists, but opening it fails, as a file that another program holds does.
    const juce::File held ("/proc/1/mem");
    // Where this path does not exist, or where the process has the right to open it, the condition
    // cannot be produced and the test is skipped rather than failed.
    if (! held.existsAsFile() || juce::FileInputStream (held).openedOk())
        GTEST_SKIP() << "no file here that exists but cannot be opened";
    ListOutcome<Key> key;
    const auto summary = summarise (plainSource (held), nullptr, &key);
    EXPECT_EQ (summary.message, "the file could not be opened");
    EXPECT_EQ (key.reason, "the file could not be opened");
    EXPECT_TRUE (isReadFailureText (summary.message));
}

TEST_F (SummaryFixture, ReadFailures)
{
    juce::AudioFormatManager failing;
    // The manager takes ownership of the format object. No other format is registered, so the
    // stream can only be opened by this one.
    failing.registerFormat (new FailingFormat(), true);
    ListOutcome<Key> key;
    SoundFeaturesOutcome features;
    const StopFunction never = [] { return false; };

    // A decode error in the first block is a verdict about the format.
    auto summary = decodeWaveSummary (memoryMedia (failingStream (0)), failing, never, {}, &features, &key, "x");
    // The summary and the analyses give different reasons here: the picture was not finished,
    // while for the key and the features a format that fails at once counts as unreadable.
    EXPECT_EQ (summary.message, "the file could not be read to the end");
    EXPECT_EQ (key.reason, "this audio format cannot be read");
    EXPECT_EQ (features.reason, "this audio format cannot be read");

    // Frame 70000 of 200000 lies beyond the first block, so some audio did decode and the key now
    // reports an interrupted read instead of a bad format.
    summary = decodeWaveSummary (memoryMedia (failingStream (70000)), failing, never, {}, &features, &key, "x");
    EXPECT_EQ (summary.message, "the file could not be read to the end");
    EXPECT_EQ (key.reason, "the file could not be read to the end");

    // An I/O error is a read that may pass next time, even in the first block
    // (the audio readers fill such a read with silence and call it a success).
    const auto file = temp.file ("long.wav");
    writeWav (file, tones ({440.0}, 3.0), 1, 44100.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const std::string wav (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // Three seconds of mono float take 529200 bytes, so offset 1000 falls early in the first block
    // and 400000 well into the data. Both must give the same retry text.
    for (const juce::int64 failAt : {(juce::int64) 1000, (juce::int64) 400000})
    {
        SampleStream media;
        media.stream = std::make_unique<BrokenStream> (wav, failAt);
        summary = decodeWaveSummary (std::move (media), *formats, never, {}, &features, &key, "x");
        EXPECT_EQ (summary.message, "the file could not be read to the end") << failAt;
        EXPECT_EQ (key.reason, "the file could not be read to the end") << failAt;
        EXPECT_TRUE (isReadFailureText (summary.message));
    }
}

TEST_F (SummaryFixture, NothingIsSizedByTheHeadersClaim)
{
    // A WAV whose data chunk claims 4 GiB but holds 4,000 bytes.
    const auto body = fmtBody (1, 2, 44100, 16);
    // RIFF sizes are plain 32-bit numbers that a reader cannot rely on. At 4 bytes a frame the
    // claim would be over a thousand million frames.
    std::string wav = "RIFF" + le32 (0xFFFFFFF0u) + "WAVE" + riffChunk ("fmt ", body) + "data" + le32 (0xFFFFFFF0u);
    for (int i = 0; i < 1000; ++i)
        wav += le16 ((std::uint16_t) (i * 30)) + le16 ((std::uint16_t) (i * 30));
    ListOutcome<Key> key;
    auto summary = decodeWaveSummary (
        memoryMedia (wav), *formats, [] { return false; }, {}, nullptr, &key, "x");
    ASSERT_TRUE (summary.isValid()) << summary.message;
    // The upper bound treats the whole string, header included, as frames of 4 bytes. It leaves
    // room for a few frames beyond the 1000 written but not for the claimed length.
    EXPECT_LE (summary.frames, (std::int64_t) wav.size() / 4);
    EXPECT_GE (summary.frames, 1000);

    // An allocation that fails is a refusal with a reason.
    setDecodeMemoryLimitForTests (100000);
    const auto file = temp.file ("tone.wav");
    writeWav (file, tones ({440.0}, 2.0), 1, 44100.0);
    SoundFeaturesOutcome features;
    summary = summarise (plainSource (file), &features, &key);
    // The limit stays in force after the call, so it is lifted at once; otherwise later decodes
    // would be refused too.
    setDecodeMemoryLimitForTests (0);
    EXPECT_EQ (summary.message, "there is not enough memory to draw this file");
    EXPECT_EQ (features.reason, "there is not enough memory to draw this file");
    // Lack of memory is not listed as a read failure, so it does not count as a read to be tried
    // again.
    EXPECT_FALSE (isReadFailureText (summary.message));
}

TEST_F (SummaryFixture, DrumWordsFromTheWholePathInWholeWords)
{
    // A plain file is named by its whole path, so a folder called "Drums"
    // refuses its key; only whole words count, so "Custom Samples" and a user
    // called Tomek do not.
    const struct
    {
        const char* path;
        bool keyed;
    } cases[] = {
        {"Tomek/Custom Samples/warm pad.wav", true},
        {"Tomek/Samples/Drums/warm pad.wav", false},
        {"Loops/Kick Layers/warm pad.wav", false},
        {"Loops/Kickstarter/warm pad.wav", true},
    };
    ListOutcome<Key> key;
    for (const auto& c : cases)
    {
        const auto file = temp.file (c.path);
        writeWav (file, tones ({440.0}, 5.0), 1, 44100.0);
        const auto source = plainSource (file);
        // The name includes the path of the temporary folder itself, so a drum word in that path
        // would refuse the key in the cases that expect one.
        EXPECT_EQ (keyNameOf (source), file.getFullPathName().toStdString()) << c.path;
        ASSERT_TRUE (summarise (source, nullptr, &key).isValid()) << c.path;
        // The summary is valid in all four cases; a drum word takes away the key and not the
        // picture.
        EXPECT_EQ (key.ok, c.keyed) << c.path << ": " << key.reason;
        if (! c.keyed)
        {
            EXPECT_EQ (key.reason, "drums") << c.path;
        }
    }
    WaveSource written;
    written.plainFile = true;
    // The path is only text here and no such file is needed. Backslashes must become slashes so
    // that the folders can be told apart on any platform.
    written.entryPath = "C:\\Loops\\Drums\\pad.wav";
    EXPECT_EQ (keyNameOf (written), "C:/Loops/Drums/pad.wav");
    const auto file = temp.file ("Tomek/Custom Samples/warm pad.wav");

    // Inside a project the path below the project's folder counts.
    juce::ZipFile::Builder builder;
    // The same audio goes in under two names, so a different result for the key can only come from
    // the path.
    builder.addFile (file, 0, "Samples/Drums/warm pad.wav");
    builder.addFile (file, 0, "Samples/Imported/warm pad.wav");
    const auto project = temp.file ("song.dawproject");
    {
        // The stream lives in its own block so that it is flushed and closed before the archive is
        // opened for reading.
        juce::FileOutputStream out (project);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    const auto archive = ProjectArchive::open (project);
    // Both spellings of the separator must lead to the same name, and the folder of the project
    // file is not part of it.
    for (const auto* entry : {"Samples\\Drums\\warm pad.wav", "Samples/Drums/warm pad.wav"})
    {
        WaveSource inProject;
        inProject.projectFile = project;
        inProject.entryPath = entry;
        inProject.cacheKey = std::string ("arc:") + entry;
        EXPECT_EQ (keyNameOf (inProject), "Samples/Drums/warm pad.wav");
    }
    WaveSource drums;
    drums.projectFile = project;
    drums.entryPath = "Samples/Drums/warm pad.wav";
    drums.cacheKey = "arc:drums";
    ASSERT_TRUE (readWaveSummary (drums, archive, cache, *formats, {}, {}, nullptr, &key).isValid());
    EXPECT_EQ (key.reason, "drums");

    // The cache key still belongs to the first entry, which does no harm because a call that wants
    // a key does not read the cache.
    drums.entryPath = "Samples/Imported/warm pad.wav";
    ASSERT_TRUE (readWaveSummary (drums, archive, cache, *formats, {}, {}, nullptr, &key).isValid());
    EXPECT_TRUE (key.ok);

    drums.entryPath = "Samples/missing.wav";
    EXPECT_EQ (readWaveSummary (drums, archive, cache, *formats, {}, {}, nullptr, &key).message,
               "the archive does not contain this entry");
}

TEST_F (SummaryFixture, EveryCodingDecodes)
{
    // The two MP3 files are not held to an exact length, since MP3 works in fixed frames and its
    // encoder adds padding at the ends.
    const struct
    {
        const char* name;
        bool exactLength;
    } files[] = {{"pcm24.wav", true},  {"float32.wav", true}, {"extensible.wav", true}, {"aiff.aiff", true},
                 {"aifc.aifc", true},  {"mulaw.wav", true},   {"msadpcm.wav", true},    {"flac.flac", true},
                 {"vorbis.ogg", true}, {"xing.mp3", false},   {"noxing.mp3", false},    {"trailing.wav", true}};
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        SARNIK_AUDIO_FIXTURE (file, f.name);
        SoundFeaturesOutcome features;
        const auto summary = summarise (plainSource (file), &features);
        ASSERT_TRUE (summary.isValid()) << summary.message;
        EXPECT_EQ (summary.sampleRate, 44100.0);
        if (f.exactLength)
        {
            EXPECT_EQ (summary.frames, fixtureSourceFrames);
        }
        // The peak is taken over all columns and compared loosely, because the lossy codings do
        // not return the exact sample values.
        float loudest = 0.0f;
        for (const auto& p : summary.peaks)
            loudest = std::max (loudest, p.max);
        EXPECT_NEAR (loudest, 0.7f, 0.08f); // sox makes its sine at about -3 dB
        EXPECT_TRUE (features.ok) << features.reason;
        EXPECT_NEAR (features.timbre[38], 440.0f, 60.0f);
    }
}

TEST (WaveSummaryParts, RefusedAifc)
{
    // The four letters are the compression type that AIFC adds to the COMM chunk. The two zero
    // bytes after it are an empty compression name: a length of 0 and a pad byte.
    const auto comm = [] (const char* type)
    { return iffChunk ("COMM", commBody (1, 10, 16, 8000) + type + std::string (2, '\0')); };
    const auto check = [] (const std::string& bytes)
    {
        // The stream refers to the caller's bytes without copying them, which is fine because it
        // ends inside this call.
        juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
        stream.setPosition (0);
        const bool refused = isRefusedAifc (stream);
        // The check must put the stream back where it was, since a reader opened afterwards starts
        // from the current position.
        EXPECT_EQ (stream.getPosition(), 0);
        return refused;
    };
    EXPECT_TRUE (check (formFile (comm ("able"), "AIFC")));
    EXPECT_FALSE (check (formFile (comm ("sowt"), "AIFC")));
    // A plain AIFF form has no compression type, so the same letters after its COMM fields mean
    // nothing.
    EXPECT_FALSE (check (formFile (comm ("able"), "AIFF")));
    // Chunks ahead of COMM are stepped over by their size.
    EXPECT_TRUE (check (formFile (iffChunk ("FVER", be32 (0)) + comm ("able"), "AIFC")));
    // A COMM chunk beyond the first 4,096 bytes is not seen.
    EXPECT_FALSE (check (formFile (iffChunk ("ANNO", std::string (5000, 'a')) + comm ("able"), "AIFC")));
    // The claimed size has its top bit set and would be negative as a signed 32-bit number. The
    // search must end there and not step backwards or find the COMM chunk behind it.
    EXPECT_FALSE (check (formFile ("ANNO" + be32 (0x80000000u) + comm ("able"), "AIFC")));
}

TEST (WaveSummaryParts, DecodedFloatBytesAndReadFailureTexts)
{
    EXPECT_EQ (decodedFloatBytes (0, 44100.0, 48000.0, 2), std::optional<std::uint64_t> (0));
    // One second at 44100 Hz becomes 48000 frames, times 2 channels and 4 bytes each: 384000. No
    // frames is a valid 0, while a bad rate or no channels gives no value.
    EXPECT_EQ (decodedFloatBytes (44100, 44100.0, 48000.0, 2), std::optional<std::uint64_t> (384000));
    EXPECT_EQ (decodedFloatBytes (44100, 44100.0, 48000.0, 0), std::nullopt);
    EXPECT_EQ (decodedFloatBytes (10, 0.0, 48000.0, 1), std::nullopt);
    EXPECT_EQ (decodedFloatBytes (10, 44100.0, -1.0, 1), std::nullopt);
    EXPECT_EQ (decodedFloatBytes (10, std::numeric_limits<double>::infinity(), 48000.0, 1), std::nullopt);
    EXPECT_EQ (decodedFloatBytes (10, std::nan (""), 48000.0, 1), std::nullopt);
    // The greatest 64-bit count, multiplied by a rate ratio of 1e10, cannot fit in 64 bits and
    // must be reported as no value rather than wrap.
    EXPECT_EQ (decodedFloatBytes (~0ull, 1.0, 1e10, 2), std::nullopt);

    for (const auto* text : {"reading was interrupted", "the file could not be read to the end",
                             "the file changed while it was being read", "the file could not be opened"})
        EXPECT_TRUE (isReadFailureText (text)) << text;
    // The whole text has to match: a single full stop at the end is enough to make it a different
    // message.
    for (const auto* text : {"this audio format cannot be read", "the file could not be read to the end.", "",
                             "the file is not where the project says"})
        EXPECT_FALSE (isReadFailureText (text)) << text;

    SoundFeaturesOutcome features;
    // The flag starts as true to show that it is cleared, and the null key shows that either
    // target may be left out.
    features.ok = true;
    failHandOffs (&features, nullptr, "why");
    EXPECT_FALSE (features.ok);
    EXPECT_EQ (features.reason, "why");
}

TEST_F (SummaryFixture, DecodeGivesWhatThePlainPassesGive)
{
    // The decode runs the summary and both analyses side by side; the results
    // must be exactly those of plain passes over the same samples: the columns
    // of a straight loop, and the accumulators fed the samples directly.
    const struct
    {
        const char* name;
        std::vector<float> samples;
        double rate;
        int channels;
    } cases[] = {
        {"long stereo", evolvingSound (9.0), 44100.0, 2},
        {"struck mono", struckSound (1.2, 48000.0, 1), 48000.0, 1},
        {"three channels", evolvingSound (2.5, 44100.0, 3, 2), 44100.0, 3},
        // Long enough that the storage of consumed blocks is used again many times.
        {"long stereo in many blocks", evolvingSound (30.0, 44100.0, 2, 5), 44100.0, 2},
    };
    for (const auto& c : cases)
    {
        // The name of a case becomes part of the file path, and so of the text that is searched
        // for drum words; the spaces are replaced to give a simple file name.
        const auto file = temp.file (juce::String (c.name).replace (" ", "-") + ".wav");
        writeWav (file, c.samples, c.channels, c.rate);
        SoundFeaturesOutcome features;
        ListOutcome<Key> key;
        const auto summary = summarise (plainSource (file), &features, &key);
        ASSERT_TRUE (summary.isValid()) << c.name << ": " << summary.message;

        const auto frames = (std::int64_t) (c.samples.size() / (std::size_t) c.channels);
        ASSERT_EQ (summary.frames, frames) << c.name;
        ASSERT_EQ (summary.peaks.size(), 1024u) << c.name;
        const double a250 = 1.0 - std::exp (-2.0 * sarnik::test::pi * 250.0 / c.rate);
        const double a2000 = 1.0 - std::exp (-2.0 * sarnik::test::pi * 2000.0 / c.rate);
        // The filter states live outside the column loop because the filters run on through the
        // whole file. Starting them afresh for each column would alter the bands at each boundary.
        double y250 = 0.0, y2000 = 0.0;
        for (std::int64_t column = 0; column < 1024; ++column)
        {
            // Integer division gives ranges that meet without gap or overlap. With 57600 frames,
            // column 1 covers 56 to 111 and column 3 covers 168 to 224, so widths differ by one
            // frame. With at least 1024 frames no column is empty, which the first sample read
            // below relies on.
            const auto begin = column * frames / 1024;
            const auto end = (column + 1) * frames / 1024;
            float lowest = c.samples[(std::size_t) (begin * c.channels)], highest = lowest;
            double low = 0.0, mid = 0.0, high = 0.0;
            for (auto f = begin; f < end; ++f)
            {
                double sum = 0.0;
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    const float s = c.samples[(std::size_t) (f * c.channels + ch)];
                    lowest = std::min (lowest, s);
                    highest = std::max (highest, s);
                    sum += s;
                }
                // The peaks look at each channel by itself, but the bands come from the mean of
                // the channels. Opposite signals can therefore show tall peaks and yet no energy
                // in the bands.
                const double x = sum / (double) c.channels;
                y250 += (x - y250) * a250;
                y2000 += (x - y2000) * a2000;
                low += y250 * y250;
                mid += (y2000 - y250) * (y2000 - y250);
                high += (x - y2000) * (x - y2000);
            }
            const double energy = low + mid + high;
            const auto& peak = summary.peaks[(std::size_t) column];
            const auto& bands = summary.bands[(std::size_t) column];
            ASSERT_EQ (peak.min, lowest) << c.name << " column " << column;
            ASSERT_EQ (peak.max, highest) << c.name << " column " << column;
            // At or below an energy of 1e-9 a column counts as silent and gets 0, 1 and 0. The
            // sums stay in double and are cast once at the end; rounding at another point could
            // break the exact comparison.
            ASSERT_EQ (bands.low, energy <= 1e-9 ? 0.0f : (float) (low / energy)) << c.name << " column " << column;
            ASSERT_EQ (bands.mid, energy <= 1e-9 ? 1.0f : (float) (mid / energy)) << c.name << " column " << column;
            ASSERT_EQ (bands.high, energy <= 1e-9 ? 0.0f : (float) (high / energy)) << c.name << " column " << column;
        }

        SoundFeatureAccumulator featureAccumulator;
        // An accumulator has to know the rate and the channel count before it is fed. Each
        // analysis gets an accumulator of its own and a full pass over the samples.
        featureAccumulator.start (c.rate, c.channels);
        feed (featureAccumulator, c.samples, c.channels);
        const auto expectedFeatures = soundFeatures (featureAccumulator);
        EXPECT_EQ (features.ok, expectedFeatures.ok) << c.name;
        EXPECT_EQ (features.reason, expectedFeatures.reason) << c.name;
        EXPECT_EQ (timbreFeaturesText (features.timbre), timbreFeaturesText (expectedFeatures.timbre)) << c.name;
        EXPECT_EQ (features.image, expectedFeatures.image) << c.name;
        EXPECT_EQ (features.envelope, expectedFeatures.envelope) << c.name;

        SoundKeyAccumulator keyAccumulator;
        keyAccumulator.start (c.rate, c.channels);
        feed (keyAccumulator, c.samples, c.channels);
        // The name must be built as in the real path, because it can refuse the key whatever the
        // samples hold.
        const auto expectedKey = keyFromSound (keyAccumulator, keyNameOf (plainSource (file)));
        EXPECT_EQ (key.ok, expectedKey.ok) << c.name;
        EXPECT_EQ (key.reason, expectedKey.reason) << c.name;
        // Comparing the encoded text covers the fits and their order in one step.
        EXPECT_EQ (encodeKeyFits (key.items), encodeKeyFits (expectedKey.items)) << c.name;
    }
}
