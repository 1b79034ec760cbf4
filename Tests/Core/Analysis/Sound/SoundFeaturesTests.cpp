/*
 * Checks that the sound analysis gives the right numbers and the same numbers each time, from the
 * Fourier transform and the mono mix up to the stored texts. The input comes from formulas and
 * seeded generators, so a rerun sees the same samples. The feature tests follow one path: start an
 * accumulator with a rate and a channel count, add interleaved frames in blocks, then let
 * soundFeatures turn what was gathered into an outcome. A refused sound comes back with ok false
 * and a reason in words. How the frames are cut into blocks must not show in a result, so several
 * tests compare bits or whole texts and allow no tolerance.
 */
#include "Core/Analysis/Sound/SoundFeatures.h"

#include "Core/Analysis/Sound/MonoMix.h"
#include "Core/Analysis/Sound/RealFourier.h"

#include "Core/Analysis/Sound/SoundSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstring>
#include <limits>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The rate only goes to start; nothing is resampled, so a test may claim a rate other than the one
// the samples were made with. The channel count must match the interleaving, because feed divides
// the sample count by it to get frames.
SoundFeaturesOutcome featuresOf (const std::vector<float>& samples, double rate = 44100.0, int channels = 1)
{
    SoundFeatureAccumulator accumulator;
    accumulator.start (rate, channels);
    feed (accumulator, samples, channels);
    return soundFeatures (accumulator);
}

// Used on commas to count the values in a text: n values have n - 1 commas, so 41 commas mean 42
// values.
std::size_t countOf (const std::string& text, char c)
{
    return (std::size_t) std::count (text.begin(), text.end(), c);
}

// The comma depends on the text so far being non-empty, not on the index. An empty piece in the
// middle therefore leaves two commas in a row, but an empty first piece vanishes without a trace.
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
    // The sine falls between two bins (0.7 * 16 / 2 pi is about 1.8) and the ramp adds an offset,
    // so the energy spreads over the bins and an error in one of them is not hidden by zeros.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = (float) std::sin (0.7 * (double) i) + 0.25f * (float) i;
    const auto bins = realSpectrum (values.data(), values.size());
    // Real input of n values needs only n / 2 + 1 bins, here 16 / 2 + 1 = 9; the rest would be
    // their complex conjugates.
    ASSERT_EQ (bins.size(), 9u);
    for (std::size_t j = 0; j < bins.size(); ++j)
    {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            // The direct sum over exp (-2 pi i * i * j / 16). The minus sign matters for the
            // imaginary part only: with the opposite sign the real parts would still match and the
            // imaginary ones would be mirrored.
            re += values[i] * std::cos (-2.0 * sarnik::test::pi * (double) (i * j) / 16.0);
            im += values[i] * std::sin (-2.0 * sarnik::test::pi * (double) (i * j) / 16.0);
        }
        EXPECT_NEAR (bins[j].real(), re, 1e-4);
        EXPECT_NEAR (bins[j].imag(), im, 1e-4);
    }
    // Lengths the transform does not take give an empty result: 12 is not a power of two, and 1 is
    // too short. The buffer holds 16 values, so both calls stay inside it.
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
        // j follows i with its bits reversed by adding one from the top bit down: leading ones are
        // cleared, then the next zero is set. For n = 8, i = 1, 2, 3, 4 give j = 4, 2, 6, 1.
        for (std::size_t i = 1, j = 0; i < n; ++i)
        {
            std::size_t bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j |= bit;
            // Swaps each pair once. With n = 8, 1 and 4 change places at i = 1; without the test
            // they would change back at i = 4.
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
                    // Both parts of the product are taken before b is overwritten, and b is
                    // written before a because it still needs the old a. a and b are references
                    // into x, so another order would feed new values into the same butterfly.
                    const double tRe = wRe * b.real() - wIm * b.imag();
                    const double tIm = wRe * b.imag() + wIm * b.real();
                    b = {a.real() - tRe, a.imag() - tIm};
                    a = {a.real() + tRe, a.imag() + tIm};
                    // The old wRe is still needed for wIm on the next line, hence the temporary.
                    // Repeated multiplication gathers rounding errors that a fresh cos and sin per
                    // step would not have, and the expected floats include those errors.
                    const double nextRe = wRe * stepRe - wIm * stepIm;
                    wIm = wRe * stepIm + wIm * stepRe;
                    wRe = nextRe;
                }
            }
        }
        std::vector<std::complex<float>> bins (n / 2 + 1);
        // Rounding to float comes last; all the steps before it run in double.
        for (std::size_t j = 0; j <= n / 2; ++j)
            bins[j] = {(float) x[j].real(), (float) x[j].imag()};
        return bins;
    };

    for (const std::size_t n : {2, 4, 8, 16, 32, 64, 128, 2048, 16384, 65536})
    {
        // The duration n / 44100 s times the rate is rounded back to n samples, which the next
        // line confirms. Seeding with n gives each size its own noise.
        const auto values = whiteNoise ((double) n / 44100.0, 44100.0, 1, (unsigned) n);
        ASSERT_EQ (values.size(), n);
        const auto tuned = realSpectrum (values.data(), n);
        const auto expected = plain (values);
        ASSERT_EQ (tuned.size(), expected.size());
        for (std::size_t j = 0; j < tuned.size(); ++j)
        {
            // Exact equality, with no tolerance. ASSERT stops at the first differing bin, which
            // the message names, where EXPECT could report thousands for the largest size.
            ASSERT_EQ (tuned[j].real(), expected[j].real()) << n << " " << j;
            ASSERT_EQ (tuned[j].imag(), expected[j].imag()) << n << " " << j;
        }
    }
}

TEST (MonoMix, SharedPassGivesBothKinds)
{
    // The pass that serves both analyses must give each the mono samples and
    // the running sums of its own kind of pass, bit for bit, over blocks of
    // any size; a sample that is not finite marks the sums in both.
    const auto noise = whiteNoise (0.5, 44100.0, 1, 3);
    const struct
    {
        const char* name;
        int channels;
        // Put into one sample of otherwise ordinary noise. The finite values are hard cases for
        // float arithmetic: negative zero, a value near the float maximum of about 3.4e38 and a
        // subnormal one.
        float special;
    } cases[] = {
        {"mono", 1, 0.25f},
        {"stereo", 2, -0.0f},
        {"three channels", 3, 3.0e38f},
        {"six channels", 6, 1.0e-40f},
        {"stereo with a NaN", 2, std::numeric_limits<float>::quiet_NaN()},
        {"mono with infinity", 1, std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases)
    {
        // Keeps whole frames only. Half a second is 22050 values, which 1, 2, 3 and 6 divide
        // evenly; a case with 4 channels would lose the last 2 values.
        const auto whole = noise.size() - noise.size() % (std::size_t) c.channels;
        std::vector<float> samples (noise.begin(), noise.begin() + (std::ptrdiff_t) whole);
        samples[samples.size() / 3] = c.special;
        const auto frames = samples.size() / (std::size_t) c.channels;

        MonoMixSums rounded, exact;
        std::vector<float> monoRounded (frames), monoExact (frames);
        // The two separate passes are the references: the true variant for shared.of (true), the
        // false one for shared.of (false). Their mono samples must agree with each other too,
        // since the shared pass writes only one set.
        mixToMono<true> (samples.data(), frames, c.channels, monoRounded.data(), rounded);
        mixToMono<false> (samples.data(), frames, c.channels, monoExact.data(), exact);

        // The shared pass reads the channels one after the other, a few values apart.
        const auto stride = frames + 5;
        // Frame f of channel ch lies at ch * stride + f. The 5 zeros after each channel make the
        // stride differ from the frame count, so code that mixes the two up reads wrong samples.
        std::vector<float> byChannel ((std::size_t) c.channels * stride, 0.0f);
        for (std::size_t f = 0; f < frames; ++f)
            for (std::size_t ch = 0; ch < (std::size_t) c.channels; ++ch)
                byChannel[ch * stride + f] = samples[f * (std::size_t) c.channels + ch];

        // One object for the whole loop below, because it carries the running sums from block to
        // block.
        SharedMonoMixSums shared;
        std::vector<float> mono (frames);
        const std::size_t pieces[] = {1, 777, 4096, 3};
        for (std::size_t at = 0, k = 0; at < frames; ++k)
        {
            // The sizes repeat and the last block is cut to what is left. For 22050 frames, four
            // rounds of 4877 leave 2542, which go in as 1, 777 and 1764.
            const auto n = std::min (pieces[k % 4], frames - at);
            // Moving the base pointer by at moves the start of every channel alike, so the stride
            // stays that of the whole buffer and not the block size n.
            mixToMonoForBoth (byChannel.data() + at, stride, n, c.channels, mono.data() + at, shared);
            at += n;
        }

        for (std::size_t f = 0; f < frames; ++f)
        {
            // Compares bytes because == would take -0 for +0 and would reject a NaN even when both
            // sides hold the same bits.
            ASSERT_EQ (std::memcmp (&mono[f], &monoRounded[f], sizeof (float)), 0) << c.name << " frame " << f;
            ASSERT_EQ (std::memcmp (&mono[f], &monoExact[f], sizeof (float)), 0) << c.name << " frame " << f;
        }
        for (const bool squareFloatMean : {true, false})
        {
            const auto& expected = squareFloatMean ? rounded : exact;
            const auto got = shared.of (squareFloatMean);
            EXPECT_EQ (got.invalid, expected.invalid) << c.name;
            EXPECT_EQ (std::memcmp (&got.squares, &expected.squares, sizeof (double)), 0) << c.name;
            EXPECT_EQ (std::memcmp (&got.monoSquares, &expected.monoSquares, sizeof (double)), 0)
                << c.name << (squareFloatMean ? " rounded" : " exact");
        }
        // Only the NaN and the infinity may set the mark; 3.0e38 is large but finite and must
        // leave it clear.
        EXPECT_EQ (shared.invalid, ! std::isfinite (c.special)) << c.name;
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
    // White noise has equal energy at all frequencies up to half the rate, 22050 Hz, so its centre
    // lies near the middle, 11025 Hz.
    EXPECT_NEAR (noise.timbre[38], 11025.0f, 800.0f);
    EXPECT_GT (noise.timbre[40], 0.3f);
    EXPECT_GT (noise.timbre[41], 15000.0f);
    // One second of sound: an image of the first second and an envelope.
    ASSERT_EQ (noise.image.size(), 640u);
    ASSERT_EQ (noise.envelope.size(), 5u);
    // Image values are relative to the loudest one, which is 0, and end at a floor of -60.
    EXPECT_EQ (*std::max_element (noise.image.begin(), noise.image.end()), 0.0f);
    EXPECT_GE (*std::min_element (noise.image.begin(), noise.image.end()), -60.0f);
    // The noise is at full level from its first sample. The expected value is log10 (0.001) = -3,
    // a finite number, where the logarithm of zero would be minus infinity.
    EXPECT_NEAR (noise.envelope[0], std::log10 (0.001), 1e-6);

    const auto quiet = featuresOf (silence (1.0));
    EXPECT_FALSE (quiet.ok);
    EXPECT_EQ (quiet.reason, "silent");
    EXPECT_EQ (quiet.extra, 0);
    // A refused sound carries plain zeros, so no half-computed values reach a caller that
    // overlooks ok.
    EXPECT_TRUE (std::all_of (quiet.timbre.begin(), quiet.timbre.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (quiet.image.empty());
}

TEST (SoundFeatures, Refusals)
{
    // Channels that are exact opposites cancel; the same sound in one channel does not.
    auto stereo = tones ({300.0}, 0.5, 44100.0, 2);
    // Odd indexes are the second channel. Each frame then averages to exactly 0 although both
    // channels are loud, and the reason must tell this apart from silence.
    for (std::size_t i = 1; i < stereo.size(); i += 2)
        stereo[i] = -stereo[i - 1];
    EXPECT_EQ (featuresOf (stereo, 44100.0, 2).reason, "channels cancel");
    for (std::size_t i = 1; i < stereo.size(); i += 2)
        stereo[i] = 0.0f;
    EXPECT_TRUE (featuresOf (stereo, 44100.0, 2).ok);

    auto withNan = tones ({300.0}, 0.5);
    withNan[1000] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (featuresOf (withNan).reason, "invalid samples");
    // Two faults at once, a NaN and a rate below the limit: the samples are reported before the
    // rate.
    EXPECT_EQ (featuresOf (withNan, 8000.0).reason, "invalid samples");

    const auto tone = tones ({300.0}, 0.2, 32000.0);
    EXPECT_EQ (featuresOf (tone, 31999.0).reason, "sample rate too low");
    EXPECT_EQ (featuresOf (tone, 192001.0).reason, "sample rate too high");
    // Both limits are themselves accepted. At 192000 Hz the 6400 samples are fewer than one frame
    // of 8192, so this case also relies on the padding of short sounds.
    EXPECT_TRUE (featuresOf (tone, 32000.0).ok);
    EXPECT_TRUE (featuresOf (tone, 192000.0).ok);
}

TEST (SoundFeatures, FrameSizesByRate)
{
    // The neighbours 96000 and 96001 pin the step: 96000 still belongs to the smaller frame size,
    // and anything above it gets 8192.
    const struct
    {
        double rate;
        std::size_t frameSize;
    } cases[] = {{48000.0, 2048}, {96000.0, 4096}, {96001.0, 8192}, {192000.0, 8192}};
    for (const auto& c : cases)
    {
        const std::vector<float> samples (c.frameSize, 0.1f);
        SoundFeatureAccumulator accumulator;
        accumulator.start (c.rate, 1);
        // One sample short of a frame must count nothing, and the single sample added next must
        // complete it. This also shows that samples left over from one call are kept for the next.
        accumulator.addFrames (samples.data(), c.frameSize - 1);
        EXPECT_EQ (accumulator.analysisFrameCount(), 0u) << c.rate;
        accumulator.addFrames (samples.data(), 1);
        EXPECT_EQ (accumulator.analysisFrameCount(), 1u) << c.rate;
    }
}

TEST (SoundFeatures, ShortSoundGivesOnePaddedFrame)
{
    // 100 samples, far less than one analysis frame, so the frame count from whole frames alone
    // would be 0.
    const auto outcome = featuresOf (tones ({1000.0}, 100.0 / 44100.0, 44100.0, 1, 0.8));
    ASSERT_TRUE (outcome.ok) << outcome.reason;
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
    EXPECT_FLOAT_EQ (exactly.envelope[2], 2.0f);
    // 644 commas are 645 values: the 640 of the image followed by the 5 of the envelope.
    EXPECT_EQ (countOf (imageFeaturesText (exactly.image, exactly.envelope), ','), 644u);

    const auto longer = soundOfFrames (126);
    ASSERT_TRUE (longer.ok);
    EXPECT_TRUE (longer.image.empty());
    // No image is written as an empty text, while the timbre text below still has all its 42
    // values.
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
    // Compared with == and not with a tolerance, so the text must carry enough digits to give back
    // the very same float, down to the smallest subnormal.
    for (std::size_t i = 0; i < timbreSize; ++i)
        EXPECT_EQ ((*parsed)[i], timbre[i]) << i;
    EXPECT_EQ (text.find (' '), std::string::npos);

    std::vector<float> image, envelope;
    ASSERT_TRUE (parseImageFeatures (imageFeaturesText (outcome.image, outcome.envelope), image, envelope));
    EXPECT_EQ (image, outcome.image);
    EXPECT_EQ (envelope, outcome.envelope);

    // An empty text is valid here and means no image. The vectors still hold the values parsed
    // above, so the checks below show that they get cleared.
    EXPECT_TRUE (parseImageFeatures ("", image, envelope));
    EXPECT_TRUE (image.empty());
    EXPECT_TRUE (envelope.empty());
}

TEST (SoundFeatures, TextsThatDoNotParse)
{
    std::vector<std::string> pieces (42, "1");
    EXPECT_TRUE (parseTimbreFeatures (joined (pieces)).has_value());
    // Accepted spellings: a negative zero, a leading plus and a capital exponent. They stay in
    // pieces, so the bad texts below differ from a good one only by the fault under test.
    pieces[5] = "-0";
    pieces[6] = "+2.5";
    pieces[7] = "1E-3";
    EXPECT_TRUE (parseTimbreFeatures (joined (pieces)).has_value());

    // Wrong counts and stray commas: nothing at all, too few values, an empty last value, an empty
    // first value, and 43 values.
    const std::string bad[] = {
        "", "1,2", joined (pieces) + ",", "," + joined (pieces), joined (pieces) + ",1",
    };
    for (const auto& text : bad)
        EXPECT_FALSE (parseTimbreFeatures (text).has_value()) << text;

    // Each of these spoils one value of an otherwise good text. 1e39 is a proper number but beyond
    // the float range, and must be refused, not turned into infinity.
    for (const auto* piece : {"1e39", "INF", "NaN", " 1", "1 ", "0x10", ""})
    {
        auto copy = pieces;
        // At index 3 an empty piece leaves two commas in a row, so the count stays 42 and the
        // empty value itself is what must be refused.
        copy[3] = piece;
        EXPECT_FALSE (parseTimbreFeatures (joined (copy)).has_value()) << piece;
    }

    std::vector<std::string> imagePieces (645, "-60");
    // Filled beforehand so that the sizes checked below prove the old contents are replaced:
    // appending would give 641 and 6.
    std::vector<float> image{1.0f}, envelope{2.0f};
    EXPECT_TRUE (parseImageFeatures (joined (imagePieces), image, envelope));
    EXPECT_EQ (image.size(), 640u);
    EXPECT_EQ (envelope.size(), 5u);
    imagePieces.pop_back();
    // A text one value short must fail and leave the caller's image as it was.
    std::vector<float> keptImage{1.0f};
    EXPECT_FALSE (parseImageFeatures (joined (imagePieces), keptImage, envelope));
    EXPECT_EQ (keptImage, std::vector<float>{1.0f});
}

TEST (SoundFeatures, WholeResultsStayTheSame)
{
    // Whole results, pinned as the texts they are stored as: any change in the
    // order of a sum, in the transform or in the batching shows here. Each sound
    // is fed in decoder blocks and in uneven ones (single frames, sizes that cut
    // frames and hops).
    const struct
    {
        const char* name;
        std::vector<float> samples;
        double rate;
        // The rate and channel count must repeat those the sound was made with; a mismatch would
        // not be caught here but would change the results.
        int channels;
        const char* timbre;
        // Fingerprint of the image text. The three sounds longer than two seconds have no image,
        // so they share the number fingerprint starts from; only the struck sound, at 1.5 s, pins
        // real image values.
        std::uint64_t image;
    } cases[] = {
        {"long stereo", evolvingSound (12.0), 44100.0, 2,
         "8.743332862854004,25.5030517578125,11.081442832946777,0.6941612362861633,-11.909024238586426,-19."
         "34492301940918,-23.87725257873535,-22.930185317993164,-19.3953800201416,-13.423593521118164,-7."
         "633040428161621,-2.2814011573791504,1.0046617984771729,2.6313929557800293,2.6271438598632812,1."
         "9757037162780762,1.0458391904830933,0.8968924880027771,1.0991485118865967,6.482750415802002,5."
         "245820045471191,7.500887870788574,10.846745491027832,12.59433364868164,11.812840461730957,8.557510375976562,"
         "4.806418418884277,6.383430480957031,11.125405311584473,14.266953468322754,15.105671882629395,13."
         "437243461608887,9.971162796020508,5.963650703430176,3.215726375579834,3.068690776824951,3.271937608718872,2."
         "8119800090789795,519.94189453125,1209.8592529296875,0.007893591187894344,463.4755554199219",
         14695981039346656037ull},
        {"mono at 48 kHz", evolvingSound (5.0, 48000.0, 1, 3), 48000.0, 1,
         "7.1889801025390625,24.745929718017578,11.62976360321045,2.966658592224121,-8.256634712219238,-15."
         "127312660217285,-19.868600845336914,-19.805091857910156,-17.512882232666016,-12.85531997680664,-8."
         "321752548217773,-3.8948962688446045,-1.177344560623169,0.4583224058151245,0.8555992245674133,0."
         "9031340479850769,0.501295804977417,0.2328483909368515,0.12986716628074646,6.16074275970459,5.692534923553467,"
         "8.089512825012207,11.307439804077148,13.086029052734375,12.243255615234375,9.350236892700195,5."
         "7297468185424805,6.586658477783203,10.663898468017578,14.043109893798828,15.125675201416016,13."
         "580339431762695,10.419803619384766,6.755609035491943,4.088805198669434,3.138493061065674,3.025480270385742,2."
         "557368278503418,647.5574951171875,1777.8148193359375,0.01427641324698925,460.6022033691406",
         14695981039346656037ull},
        {"stereo at 96 kHz", evolvingSound (3.0, 96000.0, 2, 4), 96000.0, 2,
         "13.709428787231445,29.9506893157959,14.755620956420898,3.514249324798584,-10.610820770263672,-18."
         "847105026245117,-24.969345092773438,-25.581331253051758,-22.871837615966797,-17.391132354736328,-11."
         "447732925415039,-5.540456295013428,-1.1558631658554077,1.3862924575805664,2.513514995574951,2."
         "831422805786133,2.2440948486328125,1.15056312084198,0.1183566004037857,6.677314758300781,6.1009087562561035,"
         "8.593960762023926,10.971235275268555,11.88898754119873,10.561721801757812,6.615169048309326,3."
         "787214517593384,7.324250221252441,12.169779777526855,14.864106178283691,14.950055122375488,12."
         "388654708862305,8.3178129196167,4.100266933441162,1.670636534690857,2.8796439170837402,3.250676393508911,2."
         "262723445892334,678.5567016601562,2668.621337890625,0.007622412405908108,461.69354248046875",
         14695981039346656037ull},
        {"struck", struckSound (1.5), 44100.0, 2,
         "46.44108963012695,20.254304885864258,-15.258848190307617,-41.03317642211914,-49.463165283203125,-38."
         "56169891357422,-15.676614761352539,9.3632173538208,26.99799346923828,31.852176666259766,24.392419815063477,9."
         "561971664428711,-6.242643356323242,-17.106433868408203,-20.09308433532715,-15.365303039550781,-6."
         "119294166564941,3.705779552459717,10.420924186706543,21.009170532226562,7.474689960479736,3.0886693000793457,"
         "10.009790420532227,11.170416831970215,8.12897777557373,2.9654462337493896,1.5754176378250122,3."
         "602043390274048,3.8844683170318604,2.988180160522461,1.478320837020874,0.987379252910614,1.419768214225769,1."
         "6102800369262695,1.2974827289581299,0.8721257448196411,0.5278682112693787,0.7340721487998962,668."
         "9403686523438,79.8561019897461,0.0005258055753074586,667.529296875",
         9359288746114280852ull},
    };
    for (const auto& c : cases)
        for (const bool uneven : {false, true})
        {
            SoundFeatureAccumulator accumulator;
            accumulator.start (c.rate, c.channels);
            if (uneven)
                feedUnevenly (accumulator, c.samples, c.channels, {1, 777, 65536, 4095, 30001, 2});
            else
                feed (accumulator, c.samples, c.channels);
            const auto outcome = soundFeatures (accumulator);
            ASSERT_TRUE (outcome.ok) << c.name << ": " << outcome.reason;
            // The input is pinned along with the analysis: a change to a seed or formula in
            // SoundSignals.h changes these texts too. So may another standard library, since the
            // algorithm of uniform_real_distribution is left to the implementation.
            EXPECT_EQ (timbreFeaturesText (outcome.timbre), c.timbre) << c.name << (uneven ? " uneven" : "");
            EXPECT_EQ (fingerprint (imageFeaturesText (outcome.image, outcome.envelope)), c.image)
                << c.name << (uneven ? " uneven" : "");
        }
}

TEST (SoundFeatures, RestartOrDropWhileBatchesAreAnalysed)
{
    // Ten seconds hand many batches to the analysis threads before the end;
    // an accumulator started again, or dropped, while they run must neither
    // crash nor let them leak into the next sound.
    const auto sound = evolvingSound (10.0);
    // The reference comes from an accumulator that has seen no other sound.
    const auto fresh = featuresOf (sound, 44100.0, 2);
    ASSERT_TRUE (fresh.ok) << fresh.reason;

    SoundFeatureAccumulator reused;
    reused.start (44100.0, 2);
    feed (reused, whiteNoise (6.0, 44100.0, 2), 2);
    // Starts again without asking for the noise's result, so its batches may still be running.
    // Anything of theirs that reached the new sums would change the timbre text compared below.
    reused.start (44100.0, 2);
    feed (reused, sound, 2);
    const auto again = soundFeatures (reused);
    EXPECT_EQ (timbreFeaturesText (again.timbre), timbreFeaturesText (fresh.timbre));

    {
        // The inner scope destroys the accumulator at its closing brace, with no call to
        // soundFeatures that would first collect the work.
        SoundFeatureAccumulator dropped;
        dropped.start (44100.0, 2);
        feed (dropped, sound, 2);
        // Shows that there was plenty of work to drop. With frames of 2048 and a hop of 512, the
        // 441000 sample frames would make (441000 - 2048) / 512 + 1 = 858 analysis frames, rounded
        // down.
        EXPECT_GT (dropped.analysisFrameCount(), 800u);
    }
}
