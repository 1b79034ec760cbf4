/*
 * Turns a stream of samples into a timbre vector and, for short sounds, a time-by-band image and
 * an envelope, and writes and reads these as comma-separated text. The accumulator's start must
 * come first: it builds the window and mel tables for the rate and gives the feed a callback to
 * analyseFrame. Samples then go through the feed, which yields one set of spectral values per
 * overlapping frame. soundFeatures finishes the feed, picks the frames loud enough to count and
 * reduces them to the outcome, or to a reason for failure.
 */
#include "Core/Analysis/Sound/SoundFeatures.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Analysis/Sound/MonoMix.h"
#include "Core/Analysis/Sound/RealFourier.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <type_traits>

namespace sarnik
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Coefficients 1 to 19 are kept. Coefficient 0, which would carry only the overall level, is never
// computed.
constexpr std::size_t cepstrumCount = 19;
// The image covers the first second after the onset, so a slot lasts 1/16 s.
constexpr std::size_t slotCount = 16;
// Frames analysed together; the mono samples held are N + 255 hops at most,
// and as many again for each batch still being analysed.
constexpr std::size_t batchFrames = ShareSize::featureFrames;
constexpr std::size_t maxBatchesInFlight = 6;

// The mel scale, where 1000 Hz comes to about 1000 mel; hzOf is its exact inverse, so the
// constants of the two must change together.
double melOf (double hz)
{
    return 2595.0 * std::log10 (1.0 + hz / 700.0);
}

double hzOf (double mel)
{
    return 700.0 * (std::pow (10.0, mel / 2595.0) - 1.0);
}

// Symmetric form: dividing by n - 1 puts zeros at both ends, so n = 5 gives 0, 0.5, 1, 0.5, 0. A
// single value stays 1, which avoids a division by zero.
std::vector<double> hannWindow (std::uint64_t n)
{
    std::vector<double> w ((std::size_t) n, 1.0);
    if (n > 1)
        for (std::uint64_t i = 0; i < n; ++i)
            w[(std::size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) (n - 1));
    return w;
}

// Decibels below the loudest frame: a thousandth of its energy is -30. Without energy the result
// is -300, under both thresholds used in soundFeatures, and the logarithm of zero is never taken.
double level (float energy, float maxEnergy)
{
    if (maxEnergy <= 0.0f || energy <= 0.0f)
        return -300.0;
    return 10.0 * std::log10 ((double) energy / (double) maxEnergy);
}

/** A float value as a number text that reads back to the same float: plain
    where that is exact, otherwise with an exponent (tiny values must not turn
    into 0). */
std::string numberText (float value)
{
    const auto widened = (double) value;
    if (auto plain = formatNumberText (widened, false))
        return *plain;
    if (auto withExponent = formatNumberText (widened, true))
        return *withExponent;
    return "0";
}

// Passes each number to the sink in order and stops at the first bad piece or when the sink
// returns false. Empty pieces fail, so an empty text, "1,,2" and "1," are all refused. The sink
// may already have taken values by then, so a caller must discard them on false.
template <typename Sink> bool parseNumbers (std::string_view text, Sink&& sink)
{
    std::size_t start = 0;
    for (;;)
    {
        const auto comma = text.find (',', start);
        const auto piece =
            text.substr (start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (piece.empty())
            return false;
        const auto value = parseNumberText (piece);
        if (! value.has_value())
            return false;
        const auto narrowed = (float) *value;
        // Tested after narrowing, because a finite double such as 1e39 is too large for a float
        // and becomes infinite.
        if (! std::isfinite (narrowed))
            return false;
        if (! sink (narrowed))
            return false;
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}
} // namespace

SoundFeaturesOutcome SoundFeaturesOutcome::failed (std::string reason)
{
    SoundFeaturesOutcome outcome;
    outcome.reason = std::move (reason);
    return outcome;
}

bool SoundFeatureRecord::operator== (const SoundFeatureRecord& other) const
{
    for (std::size_t i = 0; i < timbreSize; ++i)
        if (! (timbre[i] == other.timbre[i]))
            return false;
    return image == other.image && envelope == other.envelope;
}

SoundFeatureAccumulator::~SoundFeatureAccumulator()
{
    // The frame callback captures this and reads the window and mel tables, so batches are dropped
    // while those members still exist.
    feed.dropBatches();
}

void SoundFeatureAccumulator::start (double rate, std::int32_t channelCount)
{
    // Batches of an earlier run go first, since the assignment below replaces the tables their
    // callback reads.
    feed.dropBatches();
    *this = SoundFeatureAccumulator();
    sampleRate = rate;
    rateUsable = rate >= 32000.0 && rate <= 192000.0;
    if (! rateUsable)
    {
        // The feed is started even for a rate that can't be analysed, with an empty layout and no
        // callback, because soundFeatures still asks it for its sums before giving a reason.
        feed.start ({}, channelCount, {});
        return;
    }

    // Frames grow with the rate to keep their duration similar: 2048 at 48000, 4096 at 96000 and
    // 8192 at 192000 all last about 43 ms. The size must stay a power of two, or realSpectrum
    // returns no bins and analyseFrame would index an empty vector.
    frameSize = rate <= 48000.0 ? 2048 : (rate <= 96000.0 ? 4096 : 8192);
    hop = frameSize / 4;
    window = hannWindow (frameSize);

    // The band edges are evenly spaced in mel between 30 and 15000 Hz. The upper end stays below
    // half of the lowest accepted rate, 16000 Hz. The divisor 41 is the number of gaps between the
    // points and has to remain melBandCount + 1.
    const double lowMel = melOf (30.0);
    const double highMel = melOf (15000.0);
    std::uint64_t points[melBandCount + 2];
    for (std::size_t i = 0; i < melBandCount + 2; ++i)
    {
        const double hz = hzOf (lowMel + (double) i * (highMel - lowMel) / 41.0);
        const double bin = std::floor (hz * (double) frameSize / rate);
        points[i] = (std::uint64_t) std::clamp (bin, 0.0, (double) (frameSize / 2));
    }

    melBank.resize (melBandCount);
    for (std::size_t j = 0; j < melBandCount; ++j)
    {
        // Three neighbouring points make one triangle, and the next band starts at this one's
        // centre, so adjacent bands overlap. When all three fall on one bin the filter gets no
        // weights and its band stays 0.
        const auto lo = points[j];
        const auto centre = points[j + 1];
        const auto hi = points[j + 2];
        auto& filter = melBank[j];
        if (lo >= hi)
        {
            filter.firstBin = centre;
            continue;
        }
        filter.firstBin = lo;
        for (auto b = lo; b <= hi; ++b)
        {
            // Rises from 0 at lo to 1 at centre and falls back to 0 at hi: points 10, 14 and 16
            // give 0, 0.25, 0.5, 0.75, 1, 0.5, 0. The equality tests keep a side of zero width
            // from dividing by zero.
            float weight = 0.0f;
            if (b <= centre)
                weight = centre == lo ? 0.0f : (float) ((double) (b - lo) / (double) (centre - lo));
            else
                weight = hi == centre ? 0.0f : (float) ((double) (hi - b) / (double) (hi - centre));
            filter.weights.push_back (weight);
        }
    }

    // The same weights by bin, bands in order within a bin.
    const auto bins = (std::size_t) (frameSize / 2 + 1);
    // Each bin's entry count is stored one place further on, so the running sum below turns counts
    // into starts. Bin j then owns entries melStarts[j] up to, not including, melStarts[j + 1],
    // and the last element is the total.
    melStarts.assign (bins + 1, 0);
    for (const auto& filter : melBank)
        for (std::size_t k = 0; k < filter.weights.size(); ++k)
            ++melStarts[(std::size_t) filter.firstBin + k + 1];
    for (std::size_t j = 0; j < bins; ++j)
        melStarts[j + 1] += melStarts[j];
    melEntries.resize (melStarts[bins]);
    // A copy serves as the write position of each bin, since melStarts itself must stay intact for
    // analyseFrame.
    auto next = melStarts;
    for (std::size_t band = 0; band < melBandCount; ++band)
        for (std::size_t k = 0; k < melBank[band].weights.size(); ++k)
            melEntries[next[(std::size_t) melBank[band].firstBin + k]++] = {(std::uint32_t) band,
                                                                            melBank[band].weights[k]};

    // The callback holds this object's address, so the accumulator must stay where it is for as
    // long as the feed can call it.
    feed.start ({(std::size_t) frameSize, (std::size_t) hop, batchFrames, maxBatchesInFlight}, channelCount,
                [this] (const float* values) { return analyseFrame (values); });
}

void SoundFeatureAccumulator::addFrames (const float* samples, std::uint64_t count)
{
    feed.addFrames (samples, count);
}

void SoundFeatureAccumulator::addMixed (const float* mono, std::uint64_t count, const MonoMixSums& sums)
{
    feed.addMixed (mono, count, sums);
}

std::uint64_t SoundFeatureAccumulator::analysisFrameCount() const noexcept
{
    return feed.frameCount();
}

// Reads frameSize values and changes no member; its scratch buffers belong to the thread, so
// several threads can analyse frames of one accumulator at once. All it needs was set by start.
SoundFeatureAccumulator::FrameValues SoundFeatureAccumulator::analyseFrame (const float* values) const
{
    const auto n = (std::size_t) frameSize;
    thread_local std::vector<float> frameBuffer;
    frameBuffer.resize (n);
    float* y = frameBuffer.data();
    for (std::size_t i = 0; i < n; ++i)
        y[i] = (float) (window[i] * (double) values[i]);

    thread_local std::vector<std::complex<float>> bins;
    thread_local std::vector<double> power;
    realSpectrum (y, n, bins);
    const auto half = n / 2;
    power.resize (half + 1);
    for (std::size_t j = 0; j <= half; ++j)
    {
        const double re = bins[j].real();
        const double im = bins[j].imag();
        power[j] = re * re + im * im;
    }

    // Every sum runs in its own order (the energy over the samples, the rest
    // and each mel band over the bins), but they share one pass, so their
    // additions overlap instead of waiting for each other.
    const double binWidth = sampleRate / (double) n;
    double energy = 0.0, total = 0.0, weighted = 0.0, logSum = 0.0;
    double mel[melBandCount]{};
    const auto addMel = [&] (std::size_t j)
    {
        for (auto e = melStarts[j]; e < melStarts[j + 1]; ++e)
            mel[melEntries[e].band] += (double) melEntries[e].weight * power[j];
    };
    // Bin 0 counts only for the mel bands; the total, centroid, flatness and rolloff leave out
    // this constant part of the signal.
    addMel (0);
    for (std::size_t j = 1; j <= half; ++j)
    {
        // Two samples per bin cover the whole frame: j = 1 takes y[0] and y[1], j = n/2 takes the
        // last two.
        energy += (double) y[2 * j - 2] * (double) y[2 * j - 2];
        energy += (double) y[2 * j - 1] * (double) y[2 * j - 1];
        total += power[j];
        weighted += (double) j * binWidth * power[j];
        // The small addend keeps the logarithm finite for a bin without power.
        logSum += std::log (power[j] + 1e-12);
        addMel (j);
    }

    double centroid = 0.0, spread = 0.0, rolloff = 0.0;
    if (total > 0.0)
    {
        centroid = weighted / total;
        const double target = 0.85 * total;
        double deviation = 0.0, cumulative = 0.0;
        bool rolloffFound = false;
        // A second pass is needed because the spread depends on the finished centroid and the
        // rolloff on the finished total. The rolloff is the first bin where the running sum
        // reaches 85 percent: powers 5, 3, 2 have target 8.5 and sums 5, 8, 10, so the third bin
        // is taken.
        for (std::size_t j = 1; j <= half; ++j)
        {
            const double d = (double) j * binWidth - centroid;
            deviation += d * d * power[j];
            if (! rolloffFound)
            {
                cumulative += power[j];
                if (cumulative >= target)
                {
                    rolloff = (double) j * binWidth;
                    rolloffFound = true;
                }
            }
        }
        spread = std::sqrt (deviation / total);
    }
    const double meanPower = total / (double) half;
    // Geometric mean over arithmetic mean: about 1 for equal powers, near 0 for a single peak.
    // Powers 1 and 4 give 2 / 2.5 = 0.8.
    const double flatness = meanPower > 0.0 ? std::exp (logSum / (double) half) / meanPower : 0.0;

    FrameValues frame;
    for (std::size_t b = 0; b < melBandCount; ++b)
        frame.mel[b] = (float) mel[b];
    frame.energy = (float) energy;
    frame.centroid = (float) centroid;
    frame.spread = (float) spread;
    frame.flatness = (float) flatness;
    frame.rolloff = (float) rolloff;
    return frame;
}

// The checks run from the input to the result, and the first that fails decides the reason. The
// accumulator is not const because the feed has to be finished before its frames are read.
SoundFeaturesOutcome soundFeatures (SoundFeatureAccumulator& a)
{
    const auto& mixSums = a.feed.sums();
    const auto fed = a.feed.fedFrames();
    const auto sampleCount = fed * (std::uint64_t) a.feed.channels();
    if (mixSums.invalid)
        return SoundFeaturesOutcome::failed ("invalid samples");
    if (a.sampleRate < 32000.0)
        return SoundFeaturesOutcome::failed ("sample rate too low");
    if (a.sampleRate > 192000.0)
        return SoundFeaturesOutcome::failed ("sample rate too high");
    // Comparisons with NaN are false, so a NaN rate passes both range tests above and is caught
    // here.
    if (! a.rateUsable)
        return SoundFeaturesOutcome::failed ("sample rate too low");
    if (sampleCount == 0 || std::sqrt (mixSums.squares / (double) sampleCount) < 1e-6)
        return SoundFeaturesOutcome::failed ("silent");
    // Channels can be loud and still sum to nothing: 0.5 on the left against -0.5 on the right
    // passes the test above but leaves a mono level of 0.
    if (fed == 0 || std::sqrt (mixSums.monoSquares / (double) fed) < 1e-6)
        return SoundFeaturesOutcome::failed ("channels cancel");

    // The samples after the last full frame make one more, padded with zeros.
    a.feed.finish (true);
    const auto& values = a.feed.frames();
    const auto frames = values.size();
    if (frames == 0)
        return SoundFeaturesOutcome::failed ("silent");

    const auto byEnergy = [] (const auto& x, const auto& y) { return x.energy < y.energy; };
    const float maxEnergy = std::max_element (values.begin(), values.end(), byEnergy)->energy;
    std::vector<std::size_t> active;
    std::optional<std::size_t> firstLoud;
    for (std::size_t k = 0; k < frames; ++k)
    {
        // Frames within 60 dB of the loudest count for the timbre; the first within 30 dB marks
        // the onset. A loud frame is also active, so firstLoud never lies after lastActive. The
        // loudest frame is at 0 dB, so both are found unless no frame has energy.
        const double l = level (values[k].energy, maxEnergy);
        if (l > -60.0)
            active.push_back (k);
        if (l > -30.0 && ! firstLoud.has_value())
            firstLoud = k;
    }
    if (! firstLoud.has_value() || active.empty())
        return SoundFeaturesOutcome::failed ("silent");
    const auto lastActive = active.back();

    float maxMel = 0.0f;
    bool anyMel = false;
    for (const auto k : active)
        for (const auto e : values[k].mel)
            if (! anyMel || e > maxMel)
            {
                maxMel = e;
                anyMel = true;
            }
    // The floor follows the loudest band, so a change of gain adds the same constant to every
    // logarithm. The cosines of each kept coefficient sum to zero over the bands, which cancels
    // that constant and leaves the cepstrum independent of volume, apart from rounding.
    const double logFloor = maxMel > 0.0f ? (double) maxMel * 1e-10 : 1e-12;

    // Cosine table of the cepstrum: cos((b + 0.5) * pi / 40 * i), by band.
    double cosines[melBandCount][cepstrumCount];
    for (std::size_t i = 1; i <= cepstrumCount; ++i)
        for (std::size_t b = 0; b < melBandCount; ++b)
            cosines[b][i - 1] = std::cos (((double) b + 0.5) * pi / (double) melBandCount * (double) i);

    // Each frame's cepstrum stands alone, so shares of frames go to the
    // analysis threads. Every coefficient sums over the bands in order; the
    // 19 sums advance side by side.
    std::vector<std::array<float, cepstrumCount>> cepstra (active.size());
    // Each share writes only its own rows of cepstra, so the threads need no lock.
    const auto cepstrumOf = [&] (std::size_t first, std::size_t end)
    {
        for (auto f = first; f < end; ++f)
        {
            double c[cepstrumCount]{};
            for (std::size_t b = 0; b < melBandCount; ++b)
            {
                const double l = std::log ((double) values[active[f]].mel[b] + logFloor);
                for (std::size_t i = 0; i < cepstrumCount; ++i)
                    c[i] += cosines[b][i] * l;
            }
            for (std::size_t i = 0; i < cepstrumCount; ++i)
                cepstra[f][i] = (float) c[i];
        }
    };
    // The means below read all of cepstra, so every share has to be complete when this returns.
    WorkerPool::forEachShare (active.size(), ShareSize::cepstrumFrames, cepstrumOf);

    SoundFeaturesOutcome outcome;
    const auto count = (double) active.size();
    for (std::size_t i = 0; i < cepstrumCount; ++i)
    {
        double sum = 0.0;
        for (const auto& c : cepstra)
            sum += c[i];
        // The timbre holds the 19 means first, then the 19 standard deviations, then four spectral
        // means from index 38. Deviations divide by the count itself, so a single active frame
        // gives 0.
        const double mean = sum / count;
        double squares = 0.0;
        for (const auto& c : cepstra)
            squares += ((double) c[i] - mean) * ((double) c[i] - mean);
        outcome.timbre[i] = (float) mean;
        outcome.timbre[cepstrumCount + i] = (float) std::sqrt (squares / count);
    }
    using FrameValues = SoundFeatureAccumulator::FrameValues;
    // The order here fixes the meaning of timbre entries 38 to 41, so swapping two would make
    // vectors incomparable with stored ones.
    constexpr float FrameValues::*spectral[4] = {&FrameValues::centroid, &FrameValues::spread,
                                                 &FrameValues::flatness, &FrameValues::rolloff};
    for (std::size_t s = 0; s < 4; ++s)
    {
        double sum = 0.0;
        for (const auto k : active)
            sum += values[k].*spectral[s];
        outcome.timbre[2 * cepstrumCount + s] = (float) (sum / count);
    }

    const double hop = (double) a.hop;
    const double onset = hop * (double) *firstLoud / a.sampleRate;
    const double span = hop * (double) lastActive / a.sampleRate - onset;
    // Longer sounds keep an empty image and envelope. Times are those of frame starts: with a hop
    // of 512 at 48000, 2 s is 187.5 hops, so the last active frame may lie up to 187 after the
    // onset.
    if (span <= 2.0)
    {
        double sums[slotCount][melBandCount]{};
        std::uint64_t slotFrames[slotCount]{};
        for (auto k = *firstLoud; k <= lastActive; ++k)
        {
            const double t = hop * (double) k / a.sampleRate - onset;
            if (t < 0.0 || t >= 1.0)
                continue;
            // A frame 0.1 s after the onset gives 1.6 and goes to slot 1. Quiet frames between
            // onset and last active frame are counted too, unlike in the timbre.
            const auto slot = std::min<std::size_t> ((std::size_t) std::floor (16.0 * t), slotCount - 1);
            for (std::size_t b = 0; b < melBandCount; ++b)
                sums[slot][b] += values[k].mel[b];
            ++slotFrames[slot];
        }

        double averages[slotCount][melBandCount]{};
        double loudest = 0.0;
        for (std::size_t s = 0; s < slotCount; ++s)
            if (slotFrames[s] > 0)
                for (std::size_t b = 0; b < melBandCount; ++b)
                {
                    averages[s][b] = sums[s][b] / (double) slotFrames[s];
                    loudest = std::max (loudest, averages[s][b]);
                }

        // Slots without frames and bands without power keep -60, which is also the lower limit.
        // Other cells are relative to the loudest average, so a tenth of it becomes -10.
        outcome.image.assign (imageSize, -60.0f);
        for (std::size_t s = 0; s < slotCount; ++s)
            for (std::size_t b = 0; b < melBandCount; ++b)
                if (slotFrames[s] > 0 && loudest > 0.0 && averages[s][b] > 0.0)
                    outcome.image[s * melBandCount + b] =
                        (float) std::max (-60.0, 10.0 * std::log10 (averages[s][b] / loudest));

        auto peak = *firstLoud;
        // The strict comparison keeps the earliest of equally loud frames as the peak.
        for (auto k = *firstLoud; k <= lastActive; ++k)
            if (values[k].energy > values[peak].energy)
                peak = k;

        // The decay ends at the first frame 20 dB below the peak, a hundredth of its energy, or at
        // the last active frame if none falls that far.
        auto decayEnd = lastActive;
        for (auto m = peak + 1; m <= lastActive; ++m)
        {
            const float ePeak = values[peak].energy;
            const float e = values[m].energy;
            if (ePeak <= 0.0f || e <= 0.0f || 10.0 * std::log10 ((double) e / (double) ePeak) <= -20.0)
            {
                decayEnd = m;
                break;
            }
        }

        double total = 0.0, weightedTime = 0.0, afterPeak = 0.0;
        for (auto k = *firstLoud; k <= lastActive; ++k)
        {
            const double e = values[k].energy;
            total += e;
            weightedTime += (hop * (double) k / a.sampleRate - onset) * e;
            if (k > peak)
                afterPeak += e;
        }
        const double centroid = total > 0.0 ? weightedTime / total : 0.0;
        const double afterShare = total > 0.0 ? afterPeak / total : 0.0;

        // The offset keeps the logarithm finite: an onset at 0 gives -3. The order is onset,
        // energy-weighted mean time, span, decay time and share of energy after the peak.
        outcome.envelope = {(float) std::log10 (onset + 0.001), (float) centroid, (float) span,
                            (float) ((double) (decayEnd - peak) * hop / a.sampleRate), (float) afterShare};
    }

    outcome.ok = true;
    outcome.extra = 1;
    return outcome;
}

std::string timbreFeaturesText (const TimbreVector& timbre)
{
    std::string text;
    text.reserve (timbreSize * 12);
    for (std::size_t i = 0; i < timbreSize; ++i)
    {
        if (i > 0)
            text += ',';
        text += numberText (timbre[i]);
    }
    return text;
}

std::string imageFeaturesText (const std::vector<float>& image, const std::vector<float>& envelope)
{
    // An empty text stands for a sound without an image, and parseImageFeatures reads it back as
    // two empty vectors.
    if (image.empty())
        return {};
    std::string text;
    text.reserve ((image.size() + envelope.size()) * 12);
    bool first = true;
    for (const auto* values : {&image, &envelope})
        for (const auto v : *values)
        {
            if (! first)
                text += ',';
            first = false;
            text += numberText (v);
        }
    return text;
}

std::optional<TimbreVector> parseTimbreFeatures (std::string_view text)
{
    TimbreVector timbre{};
    std::size_t count = 0;
    const bool ok = parseNumbers (text,
                                  [&] (float v)
                                  {
                                      // Refuses a surplus number before it is written past the end
                                      // of the array; too few are caught by the count below.
                                      if (count >= timbreSize)
                                          return false;
                                      timbre[count++] = v;
                                      return true;
                                  });
    if (! ok || count != timbreSize)
        return std::nullopt;
    return timbre;
}

bool parseImageFeatures (std::string_view text, std::vector<float>& image, std::vector<float>& envelope)
{
    if (text.empty())
    {
        image.clear();
        envelope.clear();
        return true;
    }
    // Values are gathered here first, so image and envelope stay untouched when the text is
    // refused.
    std::vector<float> values;
    values.reserve (imageSize + envelopeSize);
    const bool ok = parseNumbers (text,
                                  [&] (float v)
                                  {
                                      if (values.size() >= imageSize + envelopeSize)
                                          return false;
                                      values.push_back (v);
                                      return true;
                                  });
    if (! ok || values.size() != imageSize + envelopeSize)
        return false;
    // The list has no marker between the two parts; the split relies on imageFeaturesText writing
    // the image first.
    image.assign (values.begin(), values.begin() + imageSize);
    envelope.assign (values.begin() + imageSize, values.end());
    return true;
}

} // namespace sarnik
