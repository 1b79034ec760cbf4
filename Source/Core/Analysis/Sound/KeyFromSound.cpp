/*
 * Estimates which musical keys a stream of audio fits, or gives a reason for refusing it. start
 * fixes the frame size and window for the sample rate, then the feed cuts the added blocks into
 * half-overlapping frames and runs analyseFrame on them in worker threads. keyFromSound collects
 * those results, averages the pitch classes of the loud, tonal frames and ranks the 24 keys
 * against that average. The workers read the window, frame size and rate through the accumulator,
 * so these stay fixed while batches are running. The remaining functions convert a key list to
 * text and back, or to a bit mask.
 */
#include "Core/Analysis/Sound/KeyFromSound.h"

#include "Core/Analysis/Music/NameWords.h"
#include "Core/Analysis/Sound/MonoMix.h"
#include "Core/Analysis/Sound/RealFourier.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <type_traits>

namespace sarnik
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double outsideLimit = 0.15;
constexpr double lowestTone = 55.0;
constexpr double highestTone = 2000.0;
// Frames analysed together; the mono samples held are N + 31 half frames at
// most, and as many again for each batch still being analysed.
constexpr std::size_t batchFrames = ShareSize::keyFrames;
constexpr std::size_t maxBatchesInFlight = 4;
} // namespace

SoundKeyAccumulator::~SoundKeyAccumulator()
{
    feed.dropBatches();
}

void SoundKeyAccumulator::start (double rate, std::int32_t channelCount)
{
    // The assignment below replaces the members in declaration order, window before feed, so
    // running batches must end first or they would read a window being replaced.
    feed.dropBatches();
    *this = SoundKeyAccumulator();
    sampleRate = rate;
    rateUsable = rate >= 32000.0 && rate <= 192000.0;
    if (! rateUsable)
    {
        // An empty geometry still gathers the sums, so keyFromSound can report invalid samples
        // ahead of the unusable rate.
        feed.start ({}, channelCount, {});
        return;
    }

    // Doubling the frame with the rate keeps bins at most 2.93 Hz wide (48000 / 16384), finer than
    // the 3.3 Hz semitone step at 55 Hz.
    frameSize = rate <= 48000.0 ? 16384 : (rate <= 96000.0 ? 32768 : 65536);
    window.resize ((std::size_t) frameSize);
    for (std::uint64_t i = 0; i < frameSize; ++i)
        window[(std::size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) (frameSize - 1));
    feed.start ({(std::size_t) frameSize, (std::size_t) frameSize / 2, batchFrames, maxBatchesInFlight},
                channelCount, [this] (const float* values) { return analyseFrame (values); });
}

void SoundKeyAccumulator::addFrames (const float* samples, std::uint64_t count)
{
    feed.addFrames (samples, count);
}

void SoundKeyAccumulator::addMixed (const float* mono, std::uint64_t count, const MonoMixSums& sums)
{
    feed.addMixed (mono, count, sums);
}

KeyFrame SoundKeyAccumulator::analyseFrame (const float* values) const
{
    const auto n = (std::size_t) frameSize;
    // One buffer per thread lets frames run in parallel without sharing or allocating each time;
    // the size is set on every call because other sounds may use another frame size.
    thread_local std::vector<float> frameBuffer;
    frameBuffer.resize (n);
    KeyFrame frame;
    float* y = frameBuffer.data();
    for (std::size_t i = 0; i < n; ++i)
        y[i] = (float) (window[i] * (double) values[i]);

    thread_local std::vector<std::complex<float>> bins;
    thread_local std::vector<double> magnitude;
    realSpectrum (y, n, bins);
    const auto half = n / 2;
    magnitude.resize (half + 1);
    // The energy sums the samples in order, two per bin, in a local: each
    // addition waits only for the one before, and the roots fill the wait.
    double energy = 0.0;
    const auto magnitudeOf = [] (std::complex<float> bin)
    {
        // Float parts squared are exact in double: one rounding each for the sum and the root.
        const double re = bin.real();
        const double im = bin.imag();
        return std::sqrt (re * re + im * im);
    };
    for (std::size_t j = 0; j < half; ++j)
    {
        energy += (double) y[2 * j] * (double) y[2 * j];
        energy += (double) y[2 * j + 1] * (double) y[2 * j + 1];
        magnitude[j] = magnitudeOf (bins[j]);
    }
    magnitude[half] = magnitudeOf (bins[half]);
    frame.energy = energy;

    const double binWidth = sampleRate / (double) n;
    const auto lo = (std::size_t) std::ceil (lowestTone / binWidth);
    // The margin of 3 keeps magnitude[k + 3] inside the array, as the lower bound of 3 in the peak
    // loop does for magnitude[k - 3].
    const auto hi = std::min<std::size_t> (half - 3, (std::size_t) std::floor (highestTone / binWidth));

    double bandEnergy = 0.0, peakMagnitude = 0.0;
    for (std::size_t j = lo; j <= hi; ++j)
    {
        bandEnergy += magnitude[j] * magnitude[j];
        peakMagnitude = std::max (peakMagnitude, magnitude[j]);
    }

    double tonalEnergy = 0.0;
    if (peakMagnitude > 0.0)
    {
        for (std::size_t k = std::max<std::size_t> (lo, 3); k <= hi; ++k)
        {
            const double m = magnitude[k];
            // A peak beats its left neighbour strictly but may equal its right one, so two equal
            // top bins count once. The bins three away must be at most a quarter as high, which
            // passes the narrow lobe of a steady tone and rejects broad humps.
            if (! (m > magnitude[k - 1] && m >= magnitude[k + 1] && m >= 0.01 * peakMagnitude &&
                   m >= 4.0 * magnitude[k - 3] && m >= 4.0 * magnitude[k + 3]))
                continue;

            const double a = std::log (magnitude[k - 1] + 1e-30);
            const double b = std::log (m);
            const double c = std::log (magnitude[k + 1] + 1e-30);
            const double d = a - 2.0 * b + c;
            // A parabola through the three log magnitudes places the peak between bins, leaning to
            // the higher neighbour. With a = -1, b = 0, c = -0.5, d is -1.5 and the offset +0.17
            // bin. The 1e-30 above keeps the logarithm finite for a zero bin.
            const double offset = d < 0.0 ? 0.5 * (a - c) / d : 0.0;
            const double amplitude = std::exp (b - 0.25 * (a - c) * offset);
            const double f = ((double) k + offset) * binWidth;
            // Interpolation can push an edge bin out of the band: at 44100 Hz bin 743 lies at
            // 1999.9 Hz, and half a bin more gives 2001.2 Hz.
            if (f < lowestTone || f > highestTone)
                continue;

            tonalEnergy += magnitude[k - 1] * magnitude[k - 1] + m * m + magnitude[k + 1] * magnitude[k + 1];
            // Semitones are counted with 440 Hz as 69, so A gives 69 % 12 = 9 and C gives 0.
            const auto note = (long) std::round (12.0 * std::log2 (f / 440.0) + 69.0);
            const auto pitchClass = (std::size_t) (((note % 12) + 12) % 12);
            // Higher tones weigh less, which holds back overtones: the divisor is 1 at 55 Hz, 2 at
            // 110 Hz and 4 at 440 Hz.
            frame.chroma[pitchClass] += amplitude / (std::log2 (f / lowestTone) + 1.0);
        }
    }

    frame.tonal = bandEnergy > 0.0 && tonalEnergy / bandEnergy >= 0.05;
    double chromaSum = 0.0;
    for (const auto v : frame.chroma)
        chromaSum += v;
    // Scaling to a sum of 1 gives loud and soft frames the same say in the profile.
    if (chromaSum > 0.0)
        for (auto& v : frame.chroma)
            v /= chromaSum;

    return frame;
}

ListOutcome<Key> keyFromSound (SoundKeyAccumulator& a, std::string_view name)
{
    // Batches may still be running, and frames() holds only collected results, so this comes
    // before any reading.
    a.feed.finish (false);
    const auto& sums = a.feed.sums();
    const auto fed = a.feed.fedFrames();
    // Tested first because a NaN sum would make the level comparisons below false and slip
    // through.
    if (sums.invalid)
        return ListOutcome<Key>::failed ("invalid samples");
    if (! a.rateUsable)
        return ListOutcome<Key>::failed ("sample rate");
    if (fed == 0 || std::sqrt (sums.squares / ((double) fed * (double) a.feed.channels())) < 1e-6)
        return ListOutcome<Key>::failed ("silent");
    // Opposite channels, such as 0.5 and -0.5, pass the level test above yet mix to zero, leaving
    // nothing to analyse.
    if (std::sqrt (sums.monoSquares / (double) fed) < 1e-6)
        return ListOutcome<Key>::failed ("channels cancel");
    if (hasDrumWord ({std::string (name)}))
        return ListOutcome<Key>::failed ("drums");
    const auto& keyFrames = a.feed.frames();
    if (keyFrames.empty())
        return ListOutcome<Key>::failed ("too short");

    double maxEnergy = 0.0;
    for (const auto& f : keyFrames)
        maxEnergy = std::max (maxEnergy, f.energy);

    // Loud means within 60 dB of the loudest frame. The zero test comes first, so an all-silent
    // sound never divides by a zero maximum.
    const auto isLoud = [maxEnergy] (const KeyFrame& f)
    { return f.energy > 0.0 && 10.0 * std::log10 (f.energy / maxEnergy) > -60.0; };

    std::optional<std::size_t> first, last;
    for (std::size_t k = 0; k < keyFrames.size(); ++k)
        if (isLoud (keyFrames[k]))
        {
            if (! first.has_value())
                first = k;
            last = k;
        }
    if (! first.has_value())
        return ListOutcome<Key>::failed ("silent");

    const double n = (double) a.frameSize;
    // The span runs from the start of the first loud frame to the end of the last, quiet gaps
    // included. At 44100 Hz a hop is 0.186 s and a frame 0.372 s, so last - first must be at least
    // 20.
    if ((n / 2.0) / a.sampleRate * (double) (*last - *first) + n / a.sampleRate < 4.0)
        return ListOutcome<Key>::failed ("too short");

    std::array<double, 12> profile{};
    std::size_t tonalFrames = 0;
    for (const auto& f : keyFrames)
        if (isLoud (f) && f.tonal)
        {
            for (std::size_t p = 0; p < 12; ++p)
                profile[p] += f.chroma[p];
            ++tonalFrames;
        }
    if (tonalFrames < 16)
        return ListOutcome<Key>::failed ("no clear tones");
    // A tonal frame has at least one tone, so its chroma sums to 1 and so does this average;
    // outside is therefore a true share.
    for (auto& v : profile)
        v /= (double) tonalFrames;

    std::vector<KeyCandidate> candidates;
    for (const bool minor : {false, true})
        for (std::int32_t tonic = 0; tonic < 12; ++tonic)
        {
            double outside = 0.0;
            for (int p = 0; p < 12; ++p)
                if (! isPitchInKey (p, tonic, minor))
                    outside += profile[(std::size_t) p];
            // With 0.9 of the profile on C, E and G and 0.1 on F sharp, G major leaves 0 and C
            // major 0.1: both stay, G major ahead.
            if (outside <= outsideLimit)
                candidates.push_back ({tonic, minor, outside});
        }

    // Candidates stand major before minor and by tonic; a stable sort keeps that among equals.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const KeyCandidate& x, const KeyCandidate& y) { return x.outside < y.outside; });

    std::vector<Key> keys;
    for (const auto& c : candidates)
        keys.push_back ({c.tonic, c.minor});
    return ListOutcome<Key>::of (std::move (keys), (std::int32_t) 1);
}

std::string encodeKeyFits (const std::vector<Key>& keys)
{
    std::string text;
    for (const auto& key : keys)
    {
        if (! text.empty())
            text += ", ";
        text += keyName (key);
    }
    return text;
}

std::optional<std::vector<Key>> parseKeyNames (std::string_view text)
{
    std::vector<Key> keys;
    if (text.empty())
        return keys;

    std::size_t start = 0;
    for (;;)
    {
        const auto separator = text.find (", ", start);
        const auto piece =
            text.substr (start, separator == std::string_view::npos ? std::string_view::npos : separator - start);
        const auto key = parseKeyName (piece);
        if (! key.has_value())
            return std::nullopt;
        keys.push_back (*key);
        if (separator == std::string_view::npos)
            return keys;
        start = separator + 2;
        // A trailing separator leaves start at the end of the text; returning here avoids parsing
        // an empty piece and refusing the whole list.
        if (start == text.size())
            return keys;
    }
}

std::uint64_t keyFitsMask (const std::vector<Key>& keys)
{
    std::uint64_t mask = 0;
    // A minor (tonic 9) sets bit 21. The range test stops a tonic of 12 in major from landing on
    // bit 12, which is C minor. Order and duplicates are lost.
    for (const auto& key : keys)
        if (key.tonic >= 0 && key.tonic < 12)
            mask |= std::uint64_t (1) << (12 * (key.minor ? 1 : 0) + key.tonic);
    return mask;
}

} // namespace sarnik
