/*
 * Renders clips ahead of playback into one ring per track and mixes those rings into output
 * blocks. A start or restart stores its settings and raises requestGeneration; step, called by the
 * thread or by fillAhead, adopts the request and then renders one chunk at a time through
 * renderChunk. Progress is shared through atomics: mixInto moves readPosition, which frees room,
 * and step moves each ring's written mark once the frames are complete. Clips and ring buffers
 * have no lock, so the thread is stopped before they are replaced or resized.
 */
#include "Audio/ArrangementAudioMix.h"

#include "Audio/ResampledRead.h"
#include "Audio/StretchRenderer.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Platform/WorkerPool.h"

#include <cmath>

namespace sarnik
{
namespace
{
/** Frames rendered per step once the ring is full: each step wakes the worker pool for the
    stretchers, and at 256 frames those wake-ups cost more than the pool saved. */
constexpr int chunkFrames = 4096;

/** Calls body (slot, offset, count) for the one or two runs of ring slots that hold the frames
    [from, from + count) of the timeline, so that no frame pays for a division. */
template <typename Body>
void forRingRuns (std::int64_t from, int count, int ringFrames, Body&& body)
{
    for (int done = 0; done < count;)
    {
        // With a ring of 96000 frames, from 95000 and count 4096 give slot 95000 with a run of
        // 1000, then slot 0 with a run of 3096. The second modulo keeps the slot of a negative
        // frame in range.
        const auto slot = (int) (((from + done) % ringFrames + ringFrames) % ringFrames);
        const int run = std::min (count - done, ringFrames - slot);
        body ((std::size_t) slot, done, run);
        done += run;
    }
}
} // namespace

// Defined here because the header only forward-declares StretchRenderer, and unique_ptr needs the
// full type to delete one.
ArrangementAudioMix::ClipReader::ClipReader() = default;
ArrangementAudioMix::ClipReader::~ClipReader() = default;

ArrangementAudioMix::ArrangementAudioMix (bool sync)
    : juce::Thread ("ArrangementAudioMix"), synchronous (sync), formats (sarnik::makeSampleFormatManager())
{
}

ArrangementAudioMix::~ArrangementAudioMix()
{
    stopThreadAndWait();
    dropReaders();
}

bool ArrangementAudioMix::shouldStop() const
{
    return ! synchronous && threadShouldExit();
}

void ArrangementAudioMix::stopThreadAndWait()
{
    if (synchronous)
        return;
    signalThreadShouldExit();
    // Every loop of the thread looks at the exit flag, so this returns within one chunk.
    waitForThreadToExit (-1);
}

void ArrangementAudioMix::dropReaders()
{
    for (auto& r : readers)
        r.reset();
    activeStretchers = 0;
}

// Builds one ring per distinct track index; clipRing gives each clip's ring, so clips on tracks 3,
// 5 and 3 yield 0, 1, 0. No lock guards the rings, so mixInto must not run meanwhile. The thread
// stays stopped until the next start.
void ArrangementAudioMix::setClips (std::vector<MixClip> list)
{
    stopThreadAndWait();
    dropReaders();
    clips = std::move (list);
    readers.clear();
    readers.resize (clips.size());
    rings.clear();
    clipRing.clear();
    for (const auto& clip : clips)
    {
        std::size_t found = rings.size();
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (rings[i]->trackIndex == clip.trackIndex)
                found = i;
        if (found == rings.size())
        {
            auto ring = std::make_unique<TrackRing>();
            ring->trackIndex = clip.trackIndex;
            ring->left.assign ((std::size_t) std::max (ringFrames, 0), 0.0f);
            ring->right.assign ((std::size_t) std::max (ringFrames, 0), 0.0f);
            rings.push_back (std::move (ring));
        }
        clipRing.push_back (found);
    }
}

void ArrangementAudioMix::setLoopLength (double seconds)
{
    // Zero means no loop. The seconds are kept beside the frames because configure has to work the
    // frames out again for each new rate.
    if (! std::isfinite (seconds) || seconds <= 0)
        seconds = 0;
    loopSeconds = seconds;
    const double rate = sampleRate.load();
    loopFrames = rate > 0 ? (std::int64_t) std::floor (seconds * rate + 0.5) : 0;
}

void ArrangementAudioMix::configure (double rate, double startSeconds, bool startIfStopped)
{
    if (! std::isfinite (rate) || rate <= 0 || ! std::isfinite (startSeconds))
    {
        if (startIfStopped && ! synchronous && ! isThreadRunning())
            startThread();
        return;
    }
    // Stored before the generation is raised, so a running thread that sees the new request also
    // sees its start frame.
    sampleRate = rate;
    const double loop = loopSeconds.load();
    loopFrames = loop > 0 ? (std::int64_t) std::floor (loop * rate + 0.5) : 0;
    startFrame = (std::int64_t) std::floor (std::max (startSeconds, 0.0) * rate + 0.5);
    const auto g = requestGeneration.fetch_add (1);
    // Two seconds, 88200 frames at 44100 Hz. A new size means new buffers, which the thread must
    // not be writing to; at the same size it runs on and takes up the request in its next step.
    const int newRing = (int) std::ceil (2.0 * rate);
    if (newRing != ringFrames)
    {
        if (! synchronous && isThreadRunning())
            stopThreadAndWait();
        ringFrames = newRing;
        for (auto& ring : rings)
        {
            ring->left.assign ((std::size_t) ringFrames, 0.0f);
            ring->right.assign ((std::size_t) ringFrames, 0.0f);
        }
    }
    // requestGeneration is now g + 1, so storing g leaves the two unequal: isPrimed answers false
    // and mixInto adds nothing until step has reset the positions.
    appliedGeneration = g;
    if (! synchronous && ! isThreadRunning())
        startThread();
}

void ArrangementAudioMix::start (double rate, double startSeconds)
{
    configure (rate, startSeconds, true);
}

void ArrangementAudioMix::restart (double rate, double startSeconds)
{
    configure (rate, startSeconds, false);
}

void ArrangementAudioMix::stop()
{
    stopThreadAndWait();
    dropReaders();
}

bool ArrangementAudioMix::isPrimed() const noexcept
{
    // While a request is pending, the written marks still belong to an earlier start. After that
    // each ring must hold ringFrames past the start frame; with no rings the answer is true at
    // once.
    if (requestGeneration.load() != appliedGeneration.load())
        return false;
    const auto s = startFrame.load();
    for (const auto& ring : rings)
        if (ring->written.load() - s < ringFrames)
            return false;
    return true;
}

void ArrangementAudioMix::mixInto (juce::AudioBuffer<float>& buffer, int n, std::int64_t p) noexcept
{
    const int outputs = std::min (2, buffer.getNumChannels());
    const bool pending = requestGeneration.load() != appliedGeneration.load();
    for (auto& ringPtr : rings)
    {
        auto& ring = *ringPtr;
        const float target = ring.gain.load();
        // A ring that does not yet hold the whole block is left out, and its gain jumps to the
        // target so that it does not come back with an old ramp.
        if (pending || ring.written.load() - p < n || ringFrames <= 0)
        {
            ring.appliedGain = target;
            continue;
        }
        const int count = std::min (n, ringFrames);
        const float prev = ring.appliedGain;
        float blockPeak = 0.0f;
        float* out[2] = { outputs > 0 ? buffer.getWritePointer (0) : nullptr,
                          outputs > 1 ? buffer.getWritePointer (1) : nullptr };
        forRingRuns (p, count, ringFrames,
                     [&] (std::size_t slot, int offset, int run)
                     {
                         const float* left = ring.left.data() + slot;
                         const float* right = ring.right.data() + slot;
                         for (int k = 0; k < run; ++k)
                         {
                             const int i = offset + k;
                             const float l = left[k], r = right[k];
                             blockPeak = std::max (blockPeak, std::max (std::abs (l), std::abs (r)));
                             // The ramp avoids a jump at the block edge. From 1 to 0 over 4 frames
                             // the factors are 1, 0.75, 0.5 and 0.25, and the next block begins at
                             // 0. The peak is taken before this gain.
                             const float g = prev + (float) i * (target - prev) / (float) n;
                             if (out[0] != nullptr)
                                 out[0][i] += g * l;
                             if (out[1] != nullptr)
                                 out[1][i] += g * r;
                         }
                     });
        // takeTrackPeak may clear the peak at the same moment. A failed exchange reloads seen, so
        // the loop only ever raises the stored value.
        float seen = ring.peak.load();
        while (blockPeak > seen && ! ring.peak.compare_exchange_weak (seen, blockPeak))
        {
        }
        ring.appliedGain = target;
    }
    // Moved last, as it tells step that the slots before p + n may be overwritten.
    readPosition = p + n;
}

std::int64_t ArrangementAudioMix::framesAhead() const noexcept
{
    const auto p = readPosition.load();
    std::int64_t least = ringFrames;
    for (const auto& ring : rings)
        least = std::min (least, ring->written.load() - p);
    return least;
}

void ArrangementAudioMix::setTrackGain (std::int32_t trackIndex, float gain) noexcept
{
    gain = juce::jlimit (0.0f, 1.0f, gain);
    for (auto& ring : rings)
        if (ring->trackIndex == trackIndex)
            ring->gain = gain;
}

float ArrangementAudioMix::takeTrackPeak (std::int32_t trackIndex) noexcept
{
    for (auto& ring : rings)
        if (ring->trackIndex == trackIndex)
            return ring->peak.exchange (0.0f);
    return 0.0f;
}

void ArrangementAudioMix::fillAhead()
{
    while (step())
    {
    }
}

void ArrangementAudioMix::run()
{
    while (! threadShouldExit())
        if (! step())
            wait (2);
}

bool ArrangementAudioMix::step()
{
    // Takes up a request by moving the positions to its start frame and dropping the readers. The
    // number read here is the one stored at the end, so a newer request that arrives meanwhile
    // still differs and is taken up by the next step.
    const auto request = requestGeneration.load();
    if (request != appliedGeneration.load())
    {
        const auto s = startFrame.load();
        readPosition = s;
        writePosition = s;
        for (auto& ring : rings)
        {
            ring->written = s;
            ring->peak = 0.0f;
        }
        dropReaders();
        readers.clear();
        readers.resize (clips.size());
        loopPass = 0;
        ringFilled = false;
        appliedGeneration = request;
    }
    if (ringFrames <= 0)
        return false;
    const auto r = readPosition.load();
    // If the callback has read past the written frames, rendering resumes at its position rather
    // than filling frames already gone by.
    const auto w = std::max (writePosition.load(), r);
    const auto room = ringFrames - (w - r);
    // A quarter of the ring at most, so that a short ring still takes whole chunks.
    const int chunk = std::min (chunkFrames, std::max (1, ringFrames / 4));
    // Filled once, the ring is topped up a whole chunk at a time: the chunks then fall on the
    // same frames live and offline, whenever the callback took its blocks.
    if (room <= 0 || (ringFilled && room < chunk))
        return false;
    const auto loop = loopFrames.load();
    // w counts straight on through the loops, while local is the frame within one. With a loop of
    // 96000 frames, w 200000 is pass 2, local 8000.
    const std::int64_t pass = loop > 0 ? w / loop : 0;
    const std::int64_t local = loop > 0 ? w % loop : w;
    // A new pass plays the clips from their starts again, so readers and their ended marks go.
    // Failed ones stay, or each pass would try the clip again and count it once more.
    if (pass != loopPass)
    {
        loopPass = pass;
        for (auto& reader : readers)
            if (reader != nullptr && ! reader->failed)
                reader.reset();
        activeStretchers = 0;
        for (auto& reader : readers)
            if (reader != nullptr && reader->stretcher != nullptr)
                ++activeStretchers;
    }
    int n = (int) std::min<std::int64_t> (chunk, room);
    // Cuts the chunk at the loop end, so it never covers two passes: at local 94208 of 96000 it
    // takes 1792 frames.
    if (loop > 0 && loop - local < n)
        n = (int) (loop - local);
    renderChunk (w, local, n);
    // The marks move only after the whole chunk is added, so mixInto does not take half-mixed
    // frames.
    for (auto& ring : rings)
        ring->written = w + n;
    writePosition = w + n;
    // Without a loop at 48 kHz, the first fill of 96000 frames takes 23 chunks of 4096 and one of
    // 1792, which equals the room and sets the flag. From then on a chunk waits until 4096 frames
    // are free.
    ringFilled = ringFilled || n == room;
    return true;
}

void ArrangementAudioMix::failClip (ClipReader& r, bool countUnreadable)
{
    // renderChunk skips a failed clip until a new request makes new readers. The stretcher and its
    // count go together, which frees the place for another clip.
    r.failed = true;
    r.reader.reset();
    if (r.stretcher != nullptr)
    {
        r.stretcher.reset();
        --activeStretchers;
    }
    if (countUnreadable)
        ++unreadableCount;
}

bool ArrangementAudioMix::openClip (std::size_t index)
{
    auto& r = *readers[index];
    const auto& clip = clips[index];
    if (! clip.open)
    {
        failClip (r, true);
        return false;
    }
    auto media = clip.open();
    if (media.stream != nullptr)
        r.reader.reset (formats->createReaderFor (std::move (media.stream)));
    if (r.reader == nullptr || r.reader->lengthInSamples <= 0 || r.reader->numChannels < 1
        || ! std::isfinite (r.reader->sampleRate) || r.reader->sampleRate <= 0)
    {
        failClip (r, true);
        return false;
    }
    return true;
}

bool ArrangementAudioMix::skipTo (ClipReader& r, std::int64_t target)
{
    // Decodes and discards up to target in blocks, with a look at the stop flag between them: 0 to
    // 150000 takes 65536, 65536 and 18928 frames. A target past the file's end only moves the
    // position. False means a stop, which leaves the clip usable, or a failed read, which has
    // already failed the clip.
    const auto end = std::min<std::int64_t> (target, r.reader->lengthInSamples);
    while (r.readPosition < end)
    {
        if (shouldStop())
            return false;
        const int n = (int) std::min<std::int64_t> (65536, end - r.readPosition);
        r.scratch.setSize (2, n, false, false, true);
        if (! r.reader->read (&r.scratch, 0, n, r.readPosition, true, true))
        {
            failClip (r, true);
            return false;
        }
        r.readPosition += n;
    }
    if (r.readPosition < target)
        r.readPosition = target;
    return true;
}

bool ArrangementAudioMix::readForStretcher (ClipReader& r, int m)
{
    r.scratch.setSize (2, std::max (m, 1), false, false, true);
    r.scratch.clear();
    // The stretcher gets exactly m frames, with silence before the file's start and after its end.
    // With readPosition -100 and m 512, 100 frames stay silent and up to 412 are read from frame
    // 0. The position moves on by m even past the end.
    const auto lead = (int) std::min<std::int64_t> (std::max<std::int64_t> (0, -r.readPosition), m);
    const auto length = r.reader->lengthInSamples;
    if (lead < m && r.readPosition + lead < length)
    {
        const auto from = r.readPosition + lead;
        const int n = (int) std::min<std::int64_t> (m - lead, length - from);
        if (! r.reader->read (&r.scratch, lead, n, from, true, true))
        {
            failClip (r, true);
            return false;
        }
    }
    r.readPosition += m;
    return true;
}

void ArrangementAudioMix::renderChunk (std::int64_t w, std::int64_t f, int n)
{
    for (auto& ring : rings)
        forRingRuns (w, n, ringFrames,
                     [&] (std::size_t slot, int, int run)
                     {
                         juce::FloatVectorOperations::clear (ring->left.data() + slot, run);
                         juce::FloatVectorOperations::clear (ring->right.data() + slot, run);
                     });
    const double rate = sampleRate.load();
    const double t0 = (double) f / rate, t1 = (double) (f + n) / rate;
    pendingStretches.clear();
    renderedClips.clear();
    for (std::size_t index = 0; index < clips.size(); ++index)
    {
        if (shouldStop())
            break;
        const auto& clip = clips[index];
        if (! (t0 < clip.end && t1 > clip.start && clip.start < clip.end && clip.sourceStart < clip.sourceEnd))
            continue;
        if (readers[index] == nullptr)
            readers[index] = std::make_unique<ClipReader>();
        auto& r = *readers[index];
        if (r.failed || r.ended)
            continue;
        if (r.reader == nullptr && ! openClip (index))
            continue;
        // Source seconds per timeline second: 6 s of source over 4 s gives 1.5. The check above
        // rules out a zero divisor. Within 0.005 of 1, or with repitch, the clip is resampled at
        // this speed instead of stretched.
        const double speed = (clip.sourceEnd - clip.sourceStart) / (clip.end - clip.start);
        const bool stretched = ! clip.repitch && std::abs (speed - 1.0) > 0.005;
        // u is the first frame of the chunk inside the clip, and count is at least 1. At 48 kHz a
        // clip starting at 1 s, in the chunk from f 45056, gives u 2944 and, if it goes on past
        // the chunk, count 1152. The 1e-9 stops a rounding error from pushing a whole number up to
        // the next frame.
        const int u = juce::jlimit (0, n - 1, (int) std::ceil (rate * std::max (clip.start, t0) - (double) f - 1e-9));
        const int v = (int) std::ceil (rate * std::min (clip.end, t1) - (double) f - 1e-9);
        const int last = v >= u + 1 ? std::min (n, v) : u + 1;
        const int count = last - u;
        const double tStart = (double) (f + u) / rate;
        auto& temporary = r.rendered;
        temporary.setSize (2, count, false, false, true);
        temporary.clear();
        const double R = r.reader->sampleRate;
        bool ok = true;
        if (stretched)
        {
            if (r.stretcher == nullptr)
            {
                // Over the limit the clip is failed and stays silent until the next request; it
                // has its own counter, apart from the unreadable clips.
                if (activeStretchers >= maxStretchers)
                {
                    failClip (r, false);
                    ++stretchLimitCount;
                    continue;
                }
                const auto c = (std::int64_t) std::floor (((tStart - clip.start) * speed + clip.sourceStart) * R);
                r.stretcher = std::make_unique<StretchRenderer> (R, rate, speed);
                ++activeStretchers;
                // Priming begins primeLead frames before the wanted source frame. That can be
                // negative, which readForStretcher fills with silence. A file read only forward
                // starts at 0 and is decoded up to p.
                const auto p = c - r.stretcher->primeLead();
                r.readPosition = clip.sequentialRead && p >= 0 ? 0 : p;
                if (! skipTo (r, p))
                {
                    // After a failed read failClip has already dropped the stretcher, and the
                    // check keeps it from being counted off twice. After a stop it is still here.
                    if (r.stretcher != nullptr)
                    {
                        r.stretcher.reset();
                        --activeStretchers;
                    }
                    continue;
                }
                if (! readForStretcher (r, r.stretcher->primeInputFrames()))
                    continue;
                r.stretcher->prime (r.scratch);
            }
            const int m = r.stretcher->inputFramesFor (count);
            if (! readForStretcher (r, std::max (m, 0)))
                continue;
            pendingStretches.push_back ({ index, std::max (m, 0), count, false });
        }
        else
        {
            // Source frames per output frame: 44100 Hz material at 48 kHz and speed 1 gives
            // 0.91875. A step of 16 would need 65536 source frames for a chunk of 4096, so that
            // clip is refused as unreadable.
            const double stepRatio = R * speed / rate;
            if (! std::isfinite (stepRatio) || stepRatio <= 0 || n * stepRatio > 65532)
            {
                failClip (r, true);
                continue;
            }
            double pos = ((tStart - clip.start) * speed + clip.sourceStart) * R;
            if (stepRatio != 1.0)
                pos += 2.0;
            const auto P = (std::int64_t) std::floor (pos);
            // The read position is set from the timeline for the clip's first chunk. Later chunks
            // go on from the frames consumed rather than from a newly rounded P.
            if (! r.positioned)
            {
                r.readPosition = clip.sequentialRead ? 0 : P;
                r.positioned = true;
            }
            if (clip.sequentialRead && ! skipTo (r, P))
                continue;
            int consumed = 0;
            ok = readClipBlockResampled (*r.reader, r.interpolators, r.scratch, r.readPosition, stepRatio, count,
                                         temporary, consumed);
            if (! ok)
            {
                failClip (r, true);
                continue;
            }
            r.readPosition += consumed;
        }
        renderedClips.push_back ({ index, u, count });
        if (t1 >= clip.end)
        {
            r.ended = true;
            r.reader.reset();
            if (r.stretcher != nullptr)
            {
                // Counted free now, as later clips of this chunk may take its place; deleted once it has run.
                --activeStretchers;
                if (! pendingStretches.empty() && pendingStretches.back().clip == index)
                    pendingStretches.back().retire = true;
                else
                    r.stretcher.reset();
            }
        }
    }
    runStretches();
    // Adding in clip order, after the pool is done, keeps the floating-point sums the same however
    // the jobs were shared out.
    for (const auto& done : renderedClips)
    {
        const auto& clip = clips[done.clip];
        const auto& temporary = readers[done.clip]->rendered;
        auto& ring = *rings[clipRing[done.clip]];
        const auto fadeAt = [&] (int i)
        {
            // At 48 kHz the frame at the clip's start gets 0, the one 120 frames on gets 0.5, and
            // full level comes after 240 frames, or 5 ms. The end mirrors this.
            const double t = (double) (f + done.from + i) / rate;
            return juce::jlimit (0.0, 1.0, std::min ((clip.end - t) / 0.005, (t - clip.start) / 0.005));
        };
        forRingRuns (w + done.from, done.count, ringFrames,
                     [&] (std::size_t slot, int offset, int run)
                     {
                         const auto* l = temporary.getReadPointer (0, offset);
                         const auto* rr = temporary.getReadPointer (1, offset);
                         float* left = ring.left.data() + slot;
                         float* right = ring.right.data() + slot;
                         // The fade is the lower of two ramps: at full level at both ends of
                         // the run, it is at full level all through.
                         if (fadeAt (offset) >= 1.0 && fadeAt (offset + run - 1) >= 1.0)
                         {
                             juce::FloatVectorOperations::add (left, l, run);
                             juce::FloatVectorOperations::add (right, rr, run);
                             return;
                         }
                         for (int k = 0; k < run; ++k)
                         {
                             const auto fade = (float) fadeAt (offset + k);
                             left[k] += fade * l[k];
                             right[k] += fade * rr[k];
                         }
                     });
    }
}

void ArrangementAudioMix::runStretches()
{
    // The pool hands its results back through its own atomics; this count hands the stretched
    // frames and the retired stretchers back in this code too, where the thread checker sees it.
    std::atomic<std::size_t> stretched { 0 };
    // A job uses only its own clip's reader, and a clip has at most one job per chunk, so jobs can
    // run in any order. activeStretchers is a plain int and is left alone here; renderChunk has
    // already counted the retired ones off.
    const auto stretchOne = [this, &stretched] (std::size_t i)
    {
        const auto& job = pendingStretches[i];
        auto& r = *readers[job.clip];
        r.stretcher->process (r.scratch, job.inputFrames, r.rendered, job.outputFrames);
        if (job.retire)
            r.stretcher.reset();
        stretched.fetch_add (1, std::memory_order_acq_rel);
    };
    // Sixteen stretchers need most of a core; on one thread of a busy machine the live mix
    // falls behind the device. The caller works on its own share too, so busy helpers only
    // slow this down to one thread, never stall it.
    sarnik::WorkerPool::forEachShare (pendingStretches.size(), sarnik::ShareSize::stretchedClips,
                                      [&] (std::size_t first, std::size_t end)
                                      {
                                          for (auto i = first; i < end; ++i)
                                              stretchOne (i);
                                      });
    [[maybe_unused]] const auto all = stretched.load (std::memory_order_acquire);
    jassert (all == pendingStretches.size());
}

} // namespace sarnik
