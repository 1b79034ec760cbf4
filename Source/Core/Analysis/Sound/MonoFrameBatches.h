#pragma once

// The feed that the sound features and the key from sound share: decoded
// blocks mixed to mono with the running sums over every sample, the mono
// samples cut into overlapping analysis frames, and those frames analysed in
// batches on the analysis threads while feeding goes on, a few batches in
// flight at most, their results kept in time order. Only the mono samples of
// the next batch and of the batches still in flight are held.

#include "Core/Platform/WorkerPool.h"
#include "Core/Analysis/Sound/MonoMix.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sarnik
{

/** Frame is the result of one analysis frame; squareFloatMean picks the kind
    of mono sum, as mixToMono has it. */
template <typename Frame, bool squareFloatMean>
class MonoFrameBatches
{
public:
    /** How the mono samples are cut and batched. A frameSize of 0 only
        counts the samples: nothing is held or analysed. */
    struct Geometry
    {
        std::size_t frameSize = 0;
        std::size_t hop = 0;
        /** Full frames that make a batch (fewer only when finishing). */
        std::size_t batchFrames = 1;
        /** Batches in flight at most; the oldest is waited for beyond. */
        std::size_t maxBatchesInFlight = 1;
    };

    /** One analysis frame of frameSize mono values; runs on several threads at once. */
    using Analysis = std::function<Frame (const float*)>;

    MonoFrameBatches() = default;
    /** Waits for the batches still being analysed. */
    ~MonoFrameBatches() { dropBatches(); }
    MonoFrameBatches (const MonoFrameBatches&) = delete;
    MonoFrameBatches& operator= (const MonoFrameBatches&) = delete;

    /** Waits for this one's batches first (their results are dropped), then
        takes the other's state; its batches in flight stay valid. */
    MonoFrameBatches& operator= (MonoFrameBatches&& other) noexcept
    {
        if (this != &other)
        {
            dropBatches();
            geometry = other.geometry;
            analysis = std::move (other.analysis);
            channelCount = other.channelCount;
            mixSums = other.mixSums;
            fed = other.fed;
            pending = std::move (other.pending);
            batches = std::move (other.batches);
            framesInFlight = other.framesInFlight;
            spare = std::move (other.spare);
            kept = std::move (other.kept);
            other.framesInFlight = 0;
        }
        return *this;
    }

    /** Waits for the batches still in flight and starts over, empty. */
    void start (const Geometry& newGeometry, std::int32_t channels, Analysis frameAnalysis)
    {
        *this = MonoFrameBatches();
        geometry = newGeometry;
        channelCount = channels < 1 ? 1 : channels;
        analysis = std::move (frameAnalysis);
    }

    /** Interleaved float samples, channels per frame. */
    void addFrames (const float* samples, std::uint64_t count)
    {
        const auto n = (std::size_t) count;
        float* mono = nullptr;
        if (analyses())
        {
            const auto at = pending.size();
            pending.resize (at + n);
            mono = pending.data() + at;
        }
        mixToMono<squareFloatMean> (samples, n, channelCount, mono, mixSums);
        fed += count;
        handOver (false);
    }

    /** The same frames already mixed: mono holds their means rounded to
        float, and sums the running sums over every frame fed so far, this
        block included, as mixToMono<squareFloatMean> keeps them. */
    void addMixed (const float* mono, std::uint64_t count, const MonoMixSums& sums)
    {
        if (analyses())
            pending.insert (pending.end(), mono, mono + (std::size_t) count);
        mixSums = sums;
        fed += count;
        handOver (false);
    }

    /** Hands every full frame still held to the analysis threads, however
        few, and waits until all results are kept. With analyseRest, the
        samples after the last full frame's hop, if any, are analysed as one
        more frame padded with zeros, on the calling thread. Nothing is held
        afterwards. */
    void finish (bool analyseRest)
    {
        handOver (true);
        while (! batches.empty())
            collectOldest();
        if (analyseRest && ! pending.empty())
        {
            std::vector<float> last (pending.begin(), pending.end());
            last.resize (geometry.frameSize, 0.0f);
            kept.push_back (analysis (last.data()));
        }
        pending.clear();
    }

    /** The results kept so far, in time order. */
    const std::vector<Frame>& frames() const noexcept { return kept; }

    /** Analysis frames so far: kept, in flight, or full and waiting for their batch. */
    std::uint64_t frameCount() const noexcept
    {
        const auto available = pending.size();
        const auto waiting =
            analyses() && available >= geometry.frameSize ? (available - geometry.frameSize) / geometry.hop + 1 : 0;
        return kept.size() + framesInFlight + waiting;
    }

    /** Waits for the batches still in flight and drops their results. An
        owner whose state the analysis reads calls it before that state goes. */
    void dropBatches() noexcept
    {
        for (const auto& batch : batches)
            WorkerPool::collect (batch->work.get());
        batches.clear();
        framesInFlight = 0;
    }

    const MonoMixSums& sums() const noexcept { return mixSums; }
    /** Interleaved frames fed so far. */
    std::uint64_t fedFrames() const noexcept { return fed; }
    std::int32_t channels() const noexcept { return channelCount; }

private:
    /** The frames of one batch and the mono samples they cover. */
    struct Batch
    {
        std::vector<float> samples;
        std::vector<Frame> results;
        std::shared_ptr<WorkerBatch> work;
    };

    bool analyses() const noexcept { return geometry.frameSize > 0; }

    /** Hands the full frames that pending holds to the analysis threads as
        a batch once there are enough; with all set, however few. */
    void handOver (bool all)
    {
        if (! analyses())
            return;
        const auto available = pending.size();
        if (available < geometry.frameSize)
            return;
        const auto count = (available - geometry.frameSize) / geometry.hop + 1;
        // Not one batch's worth yet: the frames wait for more.
        if (WorkerPool::shares (count, geometry.batchFrames) == 0 && ! all)
            return;

        // The batch takes the held samples whole; the next frames start after
        // its last hop, and only those samples are copied back.
        auto batch = std::make_unique<Batch>();
        const auto used = count * geometry.hop;
        std::vector<float> rest = std::move (spare);
        rest.assign (pending.begin() + (std::ptrdiff_t) used, pending.end());
        batch->samples = std::move (pending);
        pending = std::move (rest);
        spare = {};
        batch->results.resize (count);

        auto* b = batch.get();
        const auto step = geometry.hop;
        batches.push_back (std::move (batch));
        framesInFlight += count;
        // The body holds its own copy of the analysis, so that moving this
        // object leaves the batches in flight intact.
        b->work = WorkerPool::start (count, [b, step, frameAnalysis = analysis] (std::size_t i)
                                          { b->results[i] = frameAnalysis (b->samples.data() + i * step); });
        while (batches.size() > geometry.maxBatchesInFlight)
            collectOldest();
    }

    /** Waits for the oldest batch and keeps its results. */
    void collectOldest()
    {
        auto batch = std::move (batches.front());
        batches.pop_front();
        WorkerPool::collect (batch->work.get());
        framesInFlight -= batch->results.size();
        kept.insert (kept.end(), batch->results.begin(), batch->results.end());
        if (batch->samples.capacity() > spare.capacity())
            spare = std::move (batch->samples);
    }

    Geometry geometry;
    Analysis analysis;
    std::int32_t channelCount = 1;
    MonoMixSums mixSums;
    std::uint64_t fed = 0;
    /** Mono samples not yet handed to a batch. */
    std::vector<float> pending;
    std::deque<std::unique_ptr<Batch>> batches;
    std::uint64_t framesInFlight = 0;
    std::vector<float> spare;
    std::vector<Frame> kept;
};

} // namespace sarnik
