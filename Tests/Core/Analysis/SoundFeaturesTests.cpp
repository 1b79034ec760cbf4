/*
 * Checks a Fourier transform of real samples, the sound features drawn from synthetic signals, and
 * the comma-separated text form of those features. Samples go into an accumulator that is started
 * with a rate and a channel count, then fed in blocks, then turned into an outcome: either a
 * reason for refusal, or a timbre with, for short sounds, an image and an envelope. The tests read
 * these vectors by fixed positions, so the order of the values is pinned along with their size.
 */
#include "Core/Analysis/SoundFeatures.h"

#include "Core/Analysis/RealFourier.h"

#include "SoundSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <limits>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The rate is only what the accumulator is told and need not be the one the samples were made at,
// which lets a test move one tone across the rate limits. The channel count must match the
// interleaving of the samples.
SoundFeaturesOutcome featuresOf (const std::vector<float>& samples, double rate = 44100.0, int channels = 1)
{
    SoundFeatureAccumulator accumulator;
    accumulator.start (rate, channels);
    feed (accumulator, samples, channels);
    return soundFeatures (accumulator);
}

std::size_t countOf (const std::string& text, char c)
{
    return (std::size_t) std::count (text.begin(), text.end(), c);
}

// A comma goes in only once there is text before it, so the first piece must not be empty; the
// empty piece tried further down sits at index 3 and keeps both its commas.
std::string joined (const std::vector<std::string>& pieces)
{
    std::string text;
    for (const auto& p : pieces)
        text += (text.empty() ? "" : ",") + p;
    return text;
}
} // namespace

TEST (RealSpectrum, MatchesTheDefinition)
{
    std::vector<float> values (16);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = (float) std::sin (0.7 * (double) i) + 0.25f * (float) i;
    const auto bins = realSpectrum (values.data(), values.size());
    // Sixteen real values give 16 / 2 + 1 = 9 bins; for real input the other seven are the
    // conjugates of bins 7 to 1 and carry nothing new.
    ASSERT_EQ (bins.size(), 9u);
    for (std::size_t j = 0; j < bins.size(); ++j)
    {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            re += values[i] * std::cos (-2.0 * sarnik::test::pi * (double) (i * j) / 16.0);
            im += values[i] * std::sin (-2.0 * sarnik::test::pi * (double) (i * j) / 16.0);
        }
        EXPECT_NEAR (bins[j].real(), re, 1e-4);
        EXPECT_NEAR (bins[j].imag(), im, 1e-4);
    }
    // A length of 12, which is no power of two, and a length of 1 are refused with an empty
    // result.
    EXPECT_TRUE (realSpectrum (values.data(), 12).empty());
    EXPECT_TRUE (realSpectrum (values.data(), 1).empty());
}

TEST (RealSpectrum, SameNumbersAsThePlainAlgorithm)
{
    // The transform as the plain algorithm states it: complex doubles, the
    // bit-reversal permutation, and per block a twiddle that starts at 1 and is
    // multiplied by exp(-2 pi i / L) after each butterfly. The tuned version
    // must give the very same floats.
    const auto plain = [] (const std::vector<float>& values)
    {
        const auto n = values.size();
        std::vector<std::complex<double>> x (n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = {(double) values[i], 0.0};
        // Here j runs through the indices with their bits reversed: the inner loop clears the
        // leading ones from the top, and the next zero becomes one. For n = 8, j goes 4, 2, 6, 1,
        // 5, 3, 7 while i goes 1 to 7.
        for (std::size_t i = 1, j = 0; i < n; ++i)
        {
            std::size_t bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j |= bit;
            // Each pair is met twice, as 1 and 4 then 4 and 1; swapping only when i is the smaller
            // keeps the second visit from undoing the first.
            if (i < j)
                std::swap (x[i], x[j]);
        }
        for (std::size_t length = 2; length <= n; length <<= 1)
        {
            const double angle = -2.0 * sarnik::test::pi / (double) length;
            const double stepRe = std::cos (angle), stepIm = std::sin (angle);
            for (std::size_t start = 0; start < n; start += length)
            {
                double wRe = 1.0, wIm = 0.0;
                for (std::size_t k = 0; k < length / 2; ++k)
                {
                    auto& a = x[start + k];
                    auto& b = x[start + k + length / 2];
                    const double tRe = wRe * b.real() - wIm * b.imag();
                    const double tIm = wRe * b.imag() + wIm * b.real();
                    // The lower half is written first because it needs the old value of a, which
                    // the next line overwrites.
                    b = {a.real() - tRe, a.imag() - tIm};
                    a = {a.real() + tRe, a.imag() + tIm};
                    // The new real part waits in a local, since the imaginary part still needs the
                    // old one.
                    const double nextRe = wRe * stepRe - wIm * stepIm;
                    wIm = wRe * stepIm + wIm * stepRe;
                    wRe = nextRe;
                }
            }
        }
        std::vector<std::complex<float>> bins (n / 2 + 1);
        for (std::size_t j = 0; j <= n / 2; ++j)
            bins[j] = {(float) x[j].real(), (float) x[j].imag()};
        return bins;
    };

    for (const std::size_t n : {2, 4, 8, 64, 2048, 16384})
    {
        // The duration n / 44100 times the rate rounds back to n samples, and n is also the seed,
        // so every size gets its own noise.
        const auto values = whiteNoise ((double) n / 44100.0, 44100.0, 1, (unsigned) n);
        ASSERT_EQ (values.size(), n);
        const auto tuned = realSpectrum (values.data(), n);
        const auto expected = plain (values);
        ASSERT_EQ (tuned.size(), expected.size());
        for (std::size_t j = 0; j < tuned.size(); ++j)
        {
            // Equality is exact, without a tolerance, so even a changed order of the
            // floating-point operations may show here. The first mismatch ends the test, which
            // spares up to 8193 bins of output.
            ASSERT_EQ (tuned[j].real(), expected[j].real()) << n << " " << j;
            ASSERT_EQ (tuned[j].imag(), expected[j].imag()) << n << " " << j;
        }
    }
}

TEST (SoundFeatures, SineNoiseAndSilence)
{
    const auto sine = featuresOf (tones ({440.0}, 5.0));
    ASSERT_TRUE (sine.ok) << sine.reason;
    EXPECT_EQ (sine.extra, 1);
    EXPECT_EQ (sine.reason, "");
    // A pure tone: the centroid near 440 Hz, the spectrum far from flat.
    EXPECT_NEAR (sine.timbre[38], 440.0f, 30.0f);
    EXPECT_LT (sine.timbre[40], 0.01f);
    EXPECT_LT (sine.timbre[41], 600.0f);
    // Five seconds of steady sound: no image.
    EXPECT_TRUE (sine.image.empty());
    EXPECT_TRUE (sine.envelope.empty());

    const auto noise = featuresOf (whiteNoise (1.0));
    ASSERT_TRUE (noise.ok) << noise.reason;
    // White noise spreads its energy evenly from 0 to 22050 Hz, so its centroid lies in the
    // middle, at 11025 Hz.
    EXPECT_NEAR (noise.timbre[38], 11025.0f, 800.0f);
    EXPECT_GT (noise.timbre[40], 0.3f);
    EXPECT_GT (noise.timbre[41], 15000.0f);
    // One second of sound: an image of the first second and an envelope.
    ASSERT_EQ (noise.image.size(), 640u);
    ASSERT_EQ (noise.envelope.size(), 5u);
    // Image values are relative to the loudest one, which becomes 0, and none falls below -60.
    EXPECT_EQ (*std::max_element (noise.image.begin(), noise.image.end()), 0.0f);
    EXPECT_GE (*std::min_element (noise.image.begin(), noise.image.end()), -60.0f);
    EXPECT_NEAR (noise.envelope[0], std::log10 (0.001), 1e-6);

    const auto quiet = featuresOf (silence (1.0));
    EXPECT_FALSE (quiet.ok);
    EXPECT_EQ (quiet.reason, "silent");
    EXPECT_EQ (quiet.extra, 0);
    EXPECT_TRUE (std::all_of (quiet.timbre.begin(), quiet.timbre.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (quiet.image.empty());
}

TEST (SoundFeatures, Refusals)
{
    // Channels that are exact opposites cancel; the same sound in one channel does not.
    auto stereo = tones ({300.0}, 0.5, 44100.0, 2);
    // Both channels start out equal, so negating the left sample into the odd positions makes each
    // frame sum to zero although neither channel is silent.
    for (std::size_t i = 1; i < stereo.size(); i += 2)
        stereo[i] = -stereo[i - 1];
    EXPECT_EQ (featuresOf (stereo, 44100.0, 2).reason, "channels cancel");
    for (std::size_t i = 1; i < stereo.size(); i += 2)
        stereo[i] = 0.0f;
    EXPECT_TRUE (featuresOf (stereo, 44100.0, 2).ok);

    auto withNan = tones ({300.0}, 0.5);
    withNan[1000] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (featuresOf (withNan).reason, "invalid samples");
    // A rate of 8000 is refused too, but the bad sample is the reason that gets reported.
    EXPECT_EQ (featuresOf (withNan, 8000.0).reason, "invalid samples");

    const auto tone = tones ({300.0}, 0.2, 32000.0);
    // The same 6400 samples are used four times, so only the stated rate decides; both limits,
    // 32000 and 192000, are themselves accepted.
    EXPECT_EQ (featuresOf (tone, 31999.0).reason, "sample rate too low");
    EXPECT_EQ (featuresOf (tone, 192001.0).reason, "sample rate too high");
    EXPECT_TRUE (featuresOf (tone, 32000.0).ok);
    EXPECT_TRUE (featuresOf (tone, 192000.0).ok);
}

TEST (SoundFeatures, FrameSizesByRate)
{
    const struct
    {
        double rate;
        std::size_t frameSize;
    } cases[] = {{48000.0, 2048}, {96000.0, 4096}, {96001.0, 8192}, {192000.0, 8192}};
    // The step up comes just above a limit: 96000 Hz still has frames of 4096 samples, while 96001
    // Hz already has 8192.
    for (const auto& c : cases)
    {
        const std::vector<float> samples (c.frameSize, 0.1f);
        SoundFeatureAccumulator accumulator;
        accumulator.start (c.rate, 1);
        // One sample short of a frame yields nothing, and a single further sample completes it, so
        // samples must be carried over from one call to the next.
        accumulator.addFrames (samples.data(), c.frameSize - 1);
        EXPECT_EQ (accumulator.analysisFrameCount(), 0u) << c.rate;
        accumulator.addFrames (samples.data(), 1);
        EXPECT_EQ (accumulator.analysisFrameCount(), 1u) << c.rate;
    }
}

TEST (SoundFeatures, ShortSoundGivesOnePaddedFrame)
{
    const auto outcome = featuresOf (tones ({1000.0}, 100.0 / 44100.0, 44100.0, 1, 0.8));
    ASSERT_TRUE (outcome.ok) << outcome.reason;
    // The image is 16 slots of 40 values each, slot after slot.
    ASSERT_EQ (outcome.image.size(), 640u);
    // Slot 0 holds the frame; slots 1 to 15 are empty.
    EXPECT_EQ (*std::max_element (outcome.image.begin(), outcome.image.begin() + 40), 0.0f);
    EXPECT_TRUE (std::all_of (outcome.image.begin() + 40, outcome.image.end(), [] (float v) { return v == -60.0f; }));
    // One frame: no deviation of the cepstrum, no decay, no energy after the peak.
    EXPECT_EQ (outcome.timbre[19], 0.0f);
    EXPECT_EQ (outcome.envelope[2], 0.0f);
    EXPECT_EQ (outcome.envelope[4], 0.0f);
}

TEST (SoundFeatures, ImageOnlyUpToTwoSecondsOfSound)
{
    // At 32,000 Hz (hop 512) the last active frame 125 frames after the onset
    // spans exactly 2.0 s; one frame more spans 2.016 s and has no image.
    const auto soundOfFrames = [] (int lastActive)
    {
        auto samples = tones ({500.0}, 3.0, 32000.0, 1, 0.5);
        // Sound to just past the start of the frame after the last active one,
        // which then holds only a few samples under its rising window.
        for (std::size_t i = (std::size_t) (lastActive + 1) * 512 + 32; i < samples.size(); ++i)
            samples[i] = 0.0f;
        return featuresOf (samples, 32000.0);
    };
    const auto exactly = soundOfFrames (125);
    ASSERT_TRUE (exactly.ok);
    ASSERT_EQ (exactly.envelope.size(), 5u);
    // 125 hops of 512 samples at 32,000 Hz are 64000 / 32000 = 2.0 s.
    EXPECT_FLOAT_EQ (exactly.envelope[2], 2.0f);
    // 644 commas part 645 values, the 640 of the image followed by the 5 of the envelope.
    EXPECT_EQ (countOf (imageFeaturesText (exactly.image, exactly.envelope), ','), 644u);

    const auto longer = soundOfFrames (126);
    ASSERT_TRUE (longer.ok);
    EXPECT_TRUE (longer.image.empty());
    EXPECT_EQ (imageFeaturesText (longer.image, longer.envelope), "");
    EXPECT_EQ (countOf (timbreFeaturesText (longer.timbre), ','), 41u);
}

TEST (SoundFeatures, TextsReadBackExactly)
{
    const auto outcome = featuresOf (whiteNoise (0.5));
    ASSERT_TRUE (outcome.ok);
    auto timbre = outcome.timbre;
    // Values below 1e-6 and of 1e21 and above have no plain form; they must not come back as 0.
    timbre[0] = 3e-7f;
    timbre[1] = -1.5e-12f;
    timbre[2] = 2.5e30f;
    timbre[3] = std::numeric_limits<float>::denorm_min();
    const auto text = timbreFeaturesText (timbre);
    const auto parsed = parseTimbreFeatures (text);
    ASSERT_TRUE (parsed.has_value()) << text;
    for (std::size_t i = 0; i < timbreSize; ++i)
        EXPECT_EQ ((*parsed)[i], timbre[i]) << i;
    EXPECT_EQ (text.find (' '), std::string::npos);

    std::vector<float> image, envelope;
    ASSERT_TRUE (parseImageFeatures (imageFeaturesText (outcome.image, outcome.envelope), image, envelope));
    EXPECT_EQ (image, outcome.image);
    EXPECT_EQ (envelope, outcome.envelope);

    // The empty text is what a sound without an image is written as, so it parses, and it must
    // clear what the vectors held from the call before.
    EXPECT_TRUE (parseImageFeatures ("", image, envelope));
    EXPECT_TRUE (image.empty());
    EXPECT_TRUE (envelope.empty());
}

TEST (SoundFeatures, TextsThatDoNotParse)
{
    std::vector<std::string> pieces (42, "1");
    EXPECT_TRUE (parseTimbreFeatures (joined (pieces)).has_value());
    // These spellings stay in the pieces for the checks below, which must therefore fail for the
    // added fault alone.
    pieces[5] = "-0";
    pieces[6] = "+2.5";
    pieces[7] = "1E-3";
    EXPECT_TRUE (parseTimbreFeatures (joined (pieces)).has_value());

    // A comma at either end counts as a 43rd, empty piece.
    const std::string bad[] = {
        "", "1,2", joined (pieces) + ",", "," + joined (pieces), joined (pieces) + ",1",
    };
    for (const auto& text : bad)
        EXPECT_FALSE (parseTimbreFeatures (text).has_value()) << text;

    // 1e39 is beyond the largest float, about 3.4e38. The C library's strtof would take the words,
    // the leading blank and the hexadecimal form, so the parser has to be stricter than that.
    for (const auto* piece : {"1e39", "INF", "NaN", " 1", "1 ", "0x10", ""})
    {
        auto copy = pieces;
        copy[3] = piece;
        EXPECT_FALSE (parseTimbreFeatures (joined (copy)).has_value()) << piece;
    }

    std::vector<std::string> imagePieces (645, "-60");
    // Both vectors start with one value, so the sizes below also show that parsing replaces the
    // content and does not append to it.
    std::vector<float> image{1.0f}, envelope{2.0f};
    EXPECT_TRUE (parseImageFeatures (joined (imagePieces), image, envelope));
    EXPECT_EQ (image.size(), 640u);
    EXPECT_EQ (envelope.size(), 5u);
    imagePieces.pop_back();
    std::vector<float> keptImage{1.0f};
    EXPECT_FALSE (parseImageFeatures (joined (imagePieces), keptImage, envelope));
    // With 644 pieces the parse fails and leaves the caller's image as it was.
    EXPECT_EQ (keptImage, std::vector<float>{1.0f});
}
