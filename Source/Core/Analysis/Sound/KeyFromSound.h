#pragma once

// The major and minor keys that a sample's sound fits: clear tones are found in
// long analysis frames, turned into the sample's pitch-class profile, and every
// key whose scale leaves at most 15 % of that profile outside is kept, best
// first. A streaming pass like the sound features: the wave summary feeds the
// decoded blocks and finishes with the sample's name, which only serves the
// drum test (a drum sound has no key).
//
// The key list is stored as the key texts joined by ", "; the empty text is
// the known empty list.

#include "Core/Platform/WorkerPool.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Model/ListOutcome.h"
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

/** One analysis frame of the key from sound. */
struct KeyFrame
{
    /** Sum of the squared windowed samples. */
    double energy = 0.0;
    bool tonal = false;
    /** Pitch classes C ... B, summing to 1 when any tone was found, else all 0. */
    std::array<double, 12> chroma{};
};

/** One key and the share of the profile outside its scale. */
struct KeyCandidate
{
    std::int32_t tonic = 0;
    bool minor = false;
    double outside = 0.0;
};

/** The running state of the key analysis of one sound: start once, feed the
    decoded blocks in time order, finish with keyFromSound. Only the mono
    samples of the next batch of analysis frames and of the few batches still
    being analysed are held; a batch is analysed on the analysis threads while
    feeding goes on, its frames kept in order. No partial frame is ever
    analysed. */
class SoundKeyAccumulator
{
public:
    SoundKeyAccumulator() = default;
    /** Waits for the batches still being analysed. */
    ~SoundKeyAccumulator();
    SoundKeyAccumulator (const SoundKeyAccumulator&) = delete;
    SoundKeyAccumulator& operator= (const SoundKeyAccumulator&) = delete;

    /** Resets the sums; the rate must lie in 32000 ... 192000 Hz for any analysis. */
    void start (double sampleRate, std::int32_t channels);

    /** Interleaved float samples, channels per frame. */
    void addFrames (const float* samples, std::uint64_t frameCount);

    /** The same frames already mixed: mono holds their means rounded to float
        (as addFrames makes them), and sums the running sums over every frame
        fed so far, this block included, as mixToMono<false> keeps them. */
    void addMixed (const float* mono, std::uint64_t frameCount, const MonoMixSums& sums);

private:
    friend ListOutcome<Key> keyFromSound (SoundKeyAccumulator& accumulator, std::string_view name);

    /** One analysis frame of N mono values; safe to run on several threads at once. */
    KeyFrame analyseFrame (const float* values) const;

    SoundKeyAccumulator& operator= (SoundKeyAccumulator&&) = default;

    double sampleRate = 0.0;
    std::uint64_t frameSize = 0;
    bool rateUsable = false;
    std::vector<double> window;
    /** Last, so that it goes first: its batches read the members above. */
    MonoFrameBatches<KeyFrame, false> feed;
};

/** The keys the sound fits, best first (possibly none), or a refusal:
    "invalid samples", "sample rate", "silent", "channels cancel", "drums",
    "too short", "no clear tones". A whole word of the name that is a drum word
    refuses the sound; the caller names the sample by its file name, or by its
    path inside the project, never by folders above its sample folder. */
ListOutcome<Key> keyFromSound (SoundKeyAccumulator& accumulator, std::string_view name);

/** The key texts joined by ", "; the empty list gives the empty text. */
std::string encodeKeyFits (const std::vector<Key>& keys);

/** The keys of such a text (a trailing ", " is ignored); none when any piece
    is not a key text. The empty text is the empty list. */
std::optional<std::vector<Key>> parseKeyNames (std::string_view text);

/** Bit 12 * minor + tonic set for every key (C major bit 0, B minor bit 23). */
std::uint64_t keyFitsMask (const std::vector<Key>& keys);

} // namespace sarnik
