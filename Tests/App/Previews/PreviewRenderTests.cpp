/*
 * Checks the steps around a preview render: folding a rendered WAV to its loop length, measuring
 * its peak level, wording how the child ended and building the child's arguments. The sound tests
 * write a WAV from runs of constant value, pass it to the function under test and, for folds, read
 * it back and compare samples at chosen times. One sample rate is shared by writing and reading,
 * so a time in seconds leads to the same frame on both sides. The text tests are plain tables and
 * start no process. Files live in temporary folders made by the test that needs them, so the tests
 * can run in any order.
 */
#include "App/Previews/PreviewRender.h"

#include "Support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sarnik
{
namespace
{
constexpr double rate = 44100.0;
// Each 16-bit sample is off by up to half a step; a fold adds a few of them.
constexpr float step16 = 1.0f / 32768.0f;

/** Writes the channels (each a list of (seconds, value) runs) as a WAV. */
void writeWav (const juce::File& file, const std::vector<std::vector<std::pair<double, float>>>& channels,
               int bits = 16)
{
    int frames = 0;
    for (const auto& runs : channels)
    {
        double seconds = 0.0;
        for (const auto& run : runs)
            seconds += run.first;
        frames = std::max (frames, (int) std::llround (seconds * rate));
    }
    juce::AudioBuffer<float> buffer ((int) channels.size(), frames);
    // A new AudioBuffer holds undefined samples, so without this the part after a shorter
    // channel's last run would be noise instead of silence.
    buffer.clear();
    for (int channel = 0; channel < (int) channels.size(); ++channel)
    {
        int at = 0;
        for (const auto& [seconds, value] : channels[(size_t) channel])
        {
            const int count = (int) std::llround (seconds * rate);
            for (int i = 0; i < count; ++i)
                buffer.setSample (channel, at + i, value);
            at += count;
        }
    }
    // A FileOutputStream on an existing file continues at its end, so an old file has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels.size(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been made. Releasing any earlier would leak the
    // stream when no writer comes back, and not releasing would delete it twice. The header is
    // completed when the writer is destroyed at the end of the function.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, frames));
}

struct WavContent
{
    int bits = 0;
    int channels = 0;
    juce::AudioBuffer<float> samples;
};

// A file that cannot be read gives zero bits, zero channels and an empty buffer, so callers check
// the channels before they take samples. The true passed with the stream has it deleted even when
// no reader can be made.
WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return content;
    content.bits = (int) reader->bitsPerSample;
    content.channels = (int) reader->numChannels;
    content.samples.setSize (content.channels, (int) reader->lengthInSamples);
    reader->read (&content.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return content;
}

// Rounds to the nearest frame. The time has to lie before the end of the sound: 1.99 seconds is
// frame 87759 of the 88200 in a two-second file, while 2.0 would already be outside.
float at (const WavContent& wav, int channel, double seconds)
{
    return wav.samples.getSample (channel, (int) std::llround (seconds * rate));
}

TEST (PreviewLoopFold, FoldTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, float>> left;
        double loop;
        // (seconds, expected left value) after folding; the right channel holds half of it.
        std::vector<std::pair<double, float>> expected;
    };
    // Samples past the loop end are added at their position modulo the loop. With 2.5 s of 0.1 in
    // a 1 s loop, the first half second is covered three times and gives 0.3, the second half
    // twice and gives 0.2. In the overfull case the sums are 0.8 and 1.2, and dividing by 1.2
    // leaves 0.667 and 1.0. The times checked lie 0.01 s to either side of an edge where there is
    // one.
    const std::vector<Case> cases {
        { "2.5 s into 2 s: the last half second lands on the first",
          { { 2.0, 0.1f }, { 0.5, 0.2f } }, 2.0, { { 0.0, 0.3f }, { 0.49, 0.3f }, { 0.51, 0.1f }, { 1.99, 0.1f } } },
        { "1.5 s into 2 s: silence up to the loop end",
          { { 1.5, 0.25f } }, 2.0, { { 0.0, 0.25f }, { 1.49, 0.25f }, { 1.51, 0.0f }, { 1.99, 0.0f } } },
        { "2.5 s into 1 s: the tail wraps twice",
          { { 2.5, 0.1f } }, 1.0, { { 0.0, 0.3f }, { 0.49, 0.3f }, { 0.51, 0.2f }, { 0.99, 0.2f } } },
        { "overlapping tails past full scale: the loop is turned down to fit",
          { { 0.5, 0.2f }, { 0.5, 0.6f }, { 1.0, 0.6f } }, 1.0, { { 0.1, 0.8f / 1.2f }, { 0.75, 1.0f } } },
        { "2 s exactly into 2 s: unchanged",
          { { 2.0, 0.5f } }, 2.0, { { 0.0, 0.5f }, { 1.99, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        test::TempFolder temp;
        const auto file = temp.file ("render.wav");
        // Half the left value, so a mix-up of the channels shows. In the overfull case the right
        // channel's sums of 0.4 and 0.6 would fit by themselves, yet they must be turned down by
        // the same factor to keep the balance.
        std::vector<std::pair<double, float>> right;
        for (const auto& [seconds, value] : c.left)
            right.push_back ({ seconds, value / 2.0f });
        writeWav (file, { c.left, right });
        ASSERT_TRUE (foldPreviewLoop (file, c.loop)) << c.what;
        const auto wav = readWav (file);
        EXPECT_EQ (wav.bits, 16) << c.what;
        ASSERT_EQ (wav.channels, 2) << c.what;
        EXPECT_EQ (wav.samples.getNumSamples(), (int) std::llround (c.loop * rate)) << c.what;
        for (const auto& [seconds, value] : c.expected)
        {
            EXPECT_NEAR (at (wav, 0, seconds), value, 4 * step16) << c.what << " at " << seconds;
            EXPECT_NEAR (at (wav, 1, seconds), value / 2.0f, 4 * step16) << c.what << " right at " << seconds;
        }
        EXPECT_LE (wav.samples.getMagnitude (0, wav.samples.getNumSamples()), 1.0f) << c.what;
        EXPECT_FALSE (temp.file ("render.wav.fold").exists()) << c.what;
    }
}

TEST (PreviewLoopFold, UnusableLoopLengthsAndFilesFailAndLeaveTheFile)
{
    test::TempFolder temp;
    const auto file = temp.file ("render.wav");
    writeWav (file, { { { 2.5, 0.1f } } });
    const auto before = file.getSize();
    // The last two are positive and finite but still unusable: 1e-9 seconds rounds to zero frames,
    // and 1e12 seconds needs about 4.4e16 frames, far more than an int can count.
    for (const double loop : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 1e-9, 1e12 })
    {
        EXPECT_FALSE (foldPreviewLoop (file, loop)) << loop;
        EXPECT_EQ (file.getSize(), before) << loop;
    }
    const auto text = temp.file ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not a wav"));
    EXPECT_FALSE (foldPreviewLoop (text, 2.0));
    EXPECT_FALSE (foldPreviewLoop (temp.file ("missing.wav"), 2.0));
    // Just render.wav and text.wav remain: a failed fold leaves no extra file and does not create
    // the missing one.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (PreviewLoopFold, AHeaderClaimingMoreThanTheFileHoldsIsReadAsFarAsTheFileGoes)
{
    test::TempFolder temp;
    const auto file = temp.file ("claims.wav");
    writeWav (file, { { { 1.0, 0.5f } }, { { 1.0, 0.25f } } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    int dataChunk = -1;
    // The search begins after the 12 bytes of the RIFF header. The bound keeps the chunk's name
    // and the 4 bytes of its size inside the block, so the write below cannot run past the end.
    for (int i = 12; i + 8 <= size && dataChunk < 0; ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
            dataChunk = i;
    ASSERT_GT (dataChunk, 0);
    // About 2 GB, while one second of 16-bit stereo at this rate is 176400 bytes.
    const std::uint32_t claimed = 0x7ffffff0u;
    std::memcpy (data + dataChunk + 4, &claimed, 4);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto level = wavPeakLevel (file);
    ASSERT_TRUE (level.has_value());
    EXPECT_NEAR (*level, -6.02, 0.01);
    ASSERT_TRUE (foldPreviewLoop (file, 2.0));
    const auto wav = readWav (file);
    // One real second in a loop of two: the length follows the loop and not the header's claim,
    // and the second half is exact silence.
    EXPECT_EQ (wav.samples.getNumSamples(), 88200);
    EXPECT_NEAR (at (wav, 0, 0.5), 0.5f, 4 * step16);
    EXPECT_EQ (at (wav, 0, 1.5), 0.0f);
}

TEST (PreviewPeakLevel, PeakTable)
{
    // About 0.0000355, little more than one 16-bit step. Stored in 16 bits it would round to a
    // single step, near -90.3 dB, which is why its case is written with 32.
    const float quiet = (float) std::pow (10.0, -89.0 / 20.0);
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::pair<double, float>>> channels;
        int bits;
        double level;
    };
    // The level is that of the loudest sample, whatever its sign, in the first two channels, as 20
    // times the decimal logarithm: 0.5 gives -6.02 and 0.25 gives -12.04. Silence gives -120
    // instead of minus infinity.
    const std::vector<Case> cases {
        { "silence", { { { 1.0, 0.0f } }, { { 1.0, 0.0f } } }, 16, -120.0 },
        { "-89 dB", { { { 1.0, quiet } }, { { 1.0, 0.0f } } }, 32, -89.0 },
        { "half scale on the right, late", { { { 1.0, 0.0f } }, { { 0.9, 0.0f }, { 0.1, -0.5f } } }, 32, -6.0206 },
        { "mono", { { { 0.3, 0.25f } } }, 32, -12.0412 },
        { "a third channel is not read", { { { 1.0, 0.0f } }, { { 1.0, 0.0f } }, { { 1.0, 0.9f } } }, 16, -120.0 },
    };
    for (const auto& c : cases)
    {
        test::TempFolder temp;
        const auto file = temp.file ("peak.wav");
        writeWav (file, c.channels, c.bits);
        const auto level = wavPeakLevel (file);
        ASSERT_TRUE (level.has_value()) << c.what;
        EXPECT_NEAR (*level, c.level, 0.01) << c.what;
    }
    test::TempFolder temp;
    ASSERT_TRUE (temp.file ("text.wav").replaceWithText ("RIFF but no"));
    EXPECT_FALSE (wavPeakLevel (temp.file ("text.wav")).has_value());
    EXPECT_FALSE (wavPeakLevel (temp.file ("missing.wav")).has_value());
    writeWav (temp.file ("empty.wav"), { {}, {} });
    // A WAV without frames has no level at all, unlike a silent one, which has -120.
    EXPECT_FALSE (wavPeakLevel (temp.file ("empty.wav")).has_value());
}

TEST (PreviewRenderTexts, OutcomeMessageTable)
{
    struct Case
    {
        int outcome;
        int exitCode;
        juce::String message;
    };
    // The exit code changes the text only for outcome 2. Numbers that no other row covers, 99 and
    // -1 among them, get the general message.
    const std::vector<Case> cases {
        { 2, 1, "The plugin could not be loaded" },
        { 2, 3, "The plugin could not be loaded" },
        // A job ends with 0 only once its file is in place: the plugin ended it.
        { 2, 0, "The plugin quit before the sound was ready" },
        { 2, renderInvalidSoundExitCode, "The plugin's output was not valid sound" },
        { 2, renderEffectExitCode, "An effect makes no sound on its own" },
        { 3, 71, "The plugin crashed" },
        { 3, -1, "The plugin crashed" },
        { 4, -1, "The plugin stopped responding and was ended" },
        { 0, 0, "The preview could not be prepared" },
        { 1, -1, "The preview could not be prepared" },
        { 5, -1, "The preview could not be prepared" },
        { 99, 0, "The preview could not be prepared" },
        { -1, 0, "The preview could not be prepared" },
    };
    for (const auto& c : cases)
    {
        ChildRunResult run;
        // Cast from a plain number so that the table can also hold values for which there may be
        // no enumerator.
        run.outcome = (ChildRunOutcome) c.outcome;
        run.exitCode = c.exitCode;
        EXPECT_EQ (renderOutcomeMessage (run), c.message) << c.outcome << " " << c.exitCode;
    }
}

TEST (PreviewRenderTexts, PresetExtensionAndModeArgumentsTable)
{
    const juce::File program ("/opt/sarnik/Sarnik");
    const juce::File preset ("/cache/u.preset"), notes ("/cache/u.notes"), output ("/cache/u.wav");
    const juce::File progress ("/cache/u.progress");
    struct Case
    {
        const char* what;
        std::string format;
        bool defaultState;
        juce::File progress;
        double seconds;
        juce::StringArray expected;
        juce::String extension;
    };
    // A dash takes the preset's place in the default state. The seconds, with six decimals, and
    // the progress file are added together, for a whole track only. An audio unit is named by its
    // id where the others give the file's path, and an unknown format is treated as vst3.
    const std::vector<Case> cases {
        { "clap in default state", "clap", true, {}, 0.0,
          { "/opt/sarnik/Sarnik", "--clap-render", "/plugins/P", "-", "/cache/u.notes", "/cache/u.wav" }, ".clap-preset" },
        { "vst3 with preset", "vst3", false, {}, 0.0,
          { "/opt/sarnik/Sarnik", "--vst3-render", "/plugins/P", "/cache/u.preset", "/cache/u.notes", "/cache/u.wav" },
          ".vstpreset" },
        { "whole track", "vst3", false, progress, 600.0,
          { "/opt/sarnik/Sarnik", "--vst3-render", "/plugins/P", "/cache/u.preset", "/cache/u.notes", "/cache/u.wav",
            "600.000000", "/cache/u.progress" },
          ".vstpreset" },
        { "whole track, short", "clap", true, progress, 0.5,
          { "/opt/sarnik/Sarnik", "--clap-render", "/plugins/P", "-", "/cache/u.notes", "/cache/u.wav", "0.500000",
            "/cache/u.progress" },
          ".clap-preset" },
        { "audio unit", "au", false, {}, 0.0,
          { "/opt/sarnik/Sarnik", "--au-render", "au:0123", "/cache/u.preset", "/cache/u.notes", "/cache/u.wav" }, ".plist" },
        { "unknown format", "vst2", false, {}, 0.0,
          { "/opt/sarnik/Sarnik", "--vst3-render", "/plugins/P", "/cache/u.preset", "/cache/u.notes", "/cache/u.wav" },
          ".vstpreset" },
    };
    for (const auto& c : cases)
    {
        PreviewRequest request;
        // The file and the id are the same in all cases, so the format alone decides which of them
        // ends up in the arguments.
        request.pluginFile = juce::File ("/plugins/P");
        request.plugin.format = c.format;
        request.plugin.pluginId = "au:0123";
        request.defaultState = c.defaultState;
        EXPECT_EQ (renderModeArguments (request, program, preset, notes, output, c.progress, c.seconds), c.expected)
            << c.what;
        EXPECT_EQ (presetFileExtension (request.plugin), c.extension) << c.what;
    }
}
} // namespace
} // namespace sarnik
