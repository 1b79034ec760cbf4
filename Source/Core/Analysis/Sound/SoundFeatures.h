#pragma once

// The sound features of a sample, computed in one streaming pass over its
// decoded samples: a timbre of 42 numbers (cepstral means and deviations and
// four spectral means) for every sample, and for short sounds (at most 2 s of
// audible sound) an image of the first second in 16 slots x 40 mel bands with
// a five-number loudness envelope. They are what the search for samples that
// sound alike compares, and they are stored as comma-separated number texts.
//
// The accumulator belongs to the thread that decodes; the text routines are
// pure functions.

#include "Core/Platform/WorkerPool.h"
#include "Core/Analysis/Sound/MonoFrameBatches.h"
#include "Core/Analysis/Sound/MonoMix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

constexpr std::size_t timbreSize = 42;
constexpr std::size_t imageSize = 640;
constexpr std::size_t envelopeSize = 5;
constexpr std::size_t melBandCount = 40;

using TimbreVector = std::array<float, timbreSize>;

/** The features of one sound, or the reason why there are none. */
struct SoundFeaturesOutcome
{
    bool ok = false;
    /** All 0 when not ok. */
    TimbreVector timbre{};
    /** Empty, or 640 values: 16 slots of 40 mel bands, dB against the loudest cell (-60 to 0). */
    std::vector<float> image;
    /** Empty, or 5 values; present exactly when image is. */
    std::vector<float> envelope;
    /** 1 when ok, 0 otherwise. */
    std::int32_t extra = 0;
    /** Empty when ok. */
    std::string reason;

    /** Not ok, every value 0, no image or envelope, extra 0 and the reason. */
    static SoundFeaturesOutcome failed (std::string reason);
};

/** The features as they are stored, read back and compared. */
struct SoundFeatureRecord
{
    TimbreVector timbre{};
    std::vector<float> image;
    std::vector<float> envelope;

    /** Every timbre value compares equal (a NaN never does) and image and
        envelope are equal element by element. */
    bool operator== (const SoundFeatureRecord& other) const;
};

/** The running state of the feature analysis of one sound: start once, feed
    the decoded blocks in time order, finish with soundFeatures. Only the mono
    samples of the next batch of analysis frames and of the few batches still
    being analysed are held, never the whole sound; a batch is analysed on the
    analysis threads while feeding goes on, its frames kept in order. */
class SoundFeatureAccumulator
{
public:
    SoundFeatureAccumulator() = default;
    /** Waits for the batches still being analysed. */
    ~SoundFeatureAccumulator();
    SoundFeatureAccumulator (const SoundFeatureAccumulator&) = delete;
    SoundFeatureAccumulator& operator= (const SoundFeatureAccumulator&) = delete;

    /** Resets the sums; the rate must lie in 32000 ... 192000 Hz for any
        analysis, otherwise samples are only counted and soundFeatures refuses. */
    void start (double sampleRate, std::int32_t channels);

    /** Interleaved float samples, channels per frame. */
    void addFrames (const float* samples, std::uint64_t frameCount);

    /** The same frames already mixed: mono holds their means rounded to float
        (as addFrames makes them), and sums the running sums over every frame
        fed so far, this block included, as mixToMono<true> keeps them. */
    void addMixed (const float* mono, std::uint64_t frameCount, const MonoMixSums& sums);

    /** Analysis frames so far: analysed, or full and waiting for their batch. */
    std::uint64_t analysisFrameCount() const noexcept;

private:
    friend SoundFeaturesOutcome soundFeatures (SoundFeatureAccumulator& accumulator);

    struct MelFilter
    {
        std::uint64_t firstBin = 0;
        std::vector<float> weights;
    };

    struct FrameValues
    {
        float energy = 0.0f, centroid = 0.0f, spread = 0.0f, flatness = 0.0f, rolloff = 0.0f;
        std::array<float, melBandCount> mel{};
    };

    /** One analysis frame of N mono values; safe to run on several threads at once. */
    FrameValues analyseFrame (const float* values) const;

    SoundFeatureAccumulator& operator= (SoundFeatureAccumulator&&) = default;

    double sampleRate = 0.0;
    std::uint64_t frameSize = 0;
    std::uint64_t hop = 0;
    bool rateUsable = false;
    std::vector<MelFilter> melBank;
    /** The mel weights by bin: bin j's entries are [melStarts[j], melStarts[j + 1]). */
    struct MelEntry
    {
        std::uint32_t band = 0;
        float weight = 0.0f;
    };
    std::vector<std::size_t> melStarts;
    std::vector<MelEntry> melEntries;
    std::vector<double> window;
    /** Last, so that it goes first: its batches read the members above. */
    MonoFrameBatches<FrameValues, true> feed;
};

/** Finishes the analysis: the features, or a refusal ("invalid samples",
    "sample rate too low", "sample rate too high", "silent", "channels cancel"). */
SoundFeaturesOutcome soundFeatures (SoundFeatureAccumulator& accumulator);

/** The 42 timbre values joined by commas. */
std::string timbreFeaturesText (const TimbreVector& timbre);

/** The 640 image values and the 5 envelope values joined by commas; the empty
    text when there is no image. */
std::string imageFeaturesText (const std::vector<float>& image, const std::vector<float>& envelope);

/** Exactly 42 numbers; none for any other text (the empty one included). */
std::optional<TimbreVector> parseTimbreFeatures (std::string_view text);

/** Exactly 645 numbers into image and envelope, or the empty text for no
    image (both empty); false for any other text, leaving both untouched. */
bool parseImageFeatures (std::string_view text, std::vector<float>& image, std::vector<float>& envelope);

} // namespace sarnik
