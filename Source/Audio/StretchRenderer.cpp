#include "Audio/StretchRenderer.h"

#include <rubberband/RubberBandStretcher.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace sarnik
{
namespace
{
constexpr int feedChunk = 1024;
/** Output kept in hand beyond the stretcher's delay, so that no pull comes up short. */
constexpr int outputMargin = 8192;
} // namespace

StretchRenderer::StretchRenderer (double sourceRate, double targetRate, double speed)
{
    using RB = RubberBand::RubberBandStretcher;
    frameRatio = sourceRate * speed / targetRate;
    // R3 with its short window stretches at the file's rate; the rate change to the target
    // follows outside it through an interpolator. Rubber Band's own resampler and its long
    // window cost several times as much, and many stretched tracks must stay ahead of real time.
    // The R2 engine with its standard window measured no cheaper than this (about 3.5 s of CPU
    // per stretched track-minute both), so the finer engine stays.
    rateStep = sourceRate / targetRate;
    stretcher = std::make_unique<RB> ((size_t) std::lround (sourceRate), 2,
                                      RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionWindowShort
                                          | RB::OptionChannelsTogether,
                                      1.0 / speed, 1.0);
    stretcher->setMaxProcessSize (feedChunk);
    primeLeadFrames = (std::int32_t) stretcher->getPreferredStartPad();
    startDelay = (std::int32_t) stretcher->getStartDelay();
    primeAfterFrames = (std::int32_t) std::lround ((startDelay + outputMargin) * speed);
    for (auto& f : retrieveScratch)
        f.resize (16384);
}

StretchRenderer::~StretchRenderer() = default;

void StretchRenderer::drain()
{
    while (true)
    {
        const int available = stretcher->available();
        if (available <= 0)
            break;
        const int n = std::min (available, (int) retrieveScratch[0].size());
        float* out[2] = { retrieveScratch[0].data(), retrieveScratch[1].data() };
        const auto got = (int) stretcher->retrieve (out, (size_t) n);
        for (int c = 0; c < 2; ++c)
            fifo[c].insert (fifo[c].end(), retrieveScratch[c].begin(), retrieveScratch[c].begin() + got);
        if (got <= 0)
            break;
    }
}

void StretchRenderer::feed (const float* left, const float* right, int frames)
{
    for (int done = 0; done < frames; done += feedChunk)
    {
        const int n = std::min (feedChunk, frames - done);
        const float* in[2] = { left + done, right + done };
        stretcher->process (in, (size_t) n, false);
        drain();
    }
}

void StretchRenderer::prime (const juce::AudioBuffer<float>& input)
{
    const int frames = std::min (input.getNumSamples(), (int) primeInputFrames());
    feed (input.getReadPointer (0), input.getReadPointer (input.getNumChannels() > 1 ? 1 : 0), frames);
    // What comes out before the start delay belongs to the lead-in.
    const auto drop = std::min<std::size_t> ((std::size_t) startDelay, fifo[0].size());
    fifoStart = drop;
}

std::int32_t StretchRenderer::inputFramesFor (std::int32_t outputFrames) const
{
    return (std::int32_t) (std::llround ((double) (outputProduced + outputFrames) * frameRatio) - inputConsumed);
}

void StretchRenderer::process (const juce::AudioBuffer<float>& input, std::int32_t inputFrames,
                               juce::AudioBuffer<float>& output, std::int32_t outputFrames)
{
    if (inputFrames > 0)
        feed (input.getReadPointer (0), input.getReadPointer (input.getNumChannels() > 1 ? 1 : 0),
              std::min (inputFrames, (std::int32_t) input.getNumSamples()));
    const auto have = fifo[0].size() - fifoStart;
    std::size_t take = 0;
    std::size_t used = 0;
    if (rateStep == 1.0)
    {
        take = std::min<std::size_t> (have, (std::size_t) outputFrames);
        used = take;
        for (int c = 0; c < 2; ++c)
            std::copy (fifo[c].begin() + (std::ptrdiff_t) fifoStart,
                       fifo[c].begin() + (std::ptrdiff_t) (fifoStart + take), output.getWritePointer (c));
    }
    else
    {
        // The interpolator looks a few frames ahead; only what the fifo holds is converted.
        const auto fits = (std::size_t) std::max (0.0, std::floor (((double) have - 8.0) / rateStep));
        take = std::min<std::size_t> (fits, (std::size_t) outputFrames);
        for (int c = 0; c < 2; ++c)
            used = (std::size_t) interpolators[c].process (rateStep, fifo[c].data() + fifoStart,
                                                           output.getWritePointer (c), (int) take);
    }
    for (int c = 0; c < 2; ++c)
        std::fill (output.getWritePointer (c) + take, output.getWritePointer (c) + outputFrames, 0.0f);
    missing += (std::int64_t) outputFrames - (std::int64_t) take;
    fifoStart += used;
    if (fifoStart > 65536)
    {
        for (auto& f : fifo)
            f.erase (f.begin(), f.begin() + (std::ptrdiff_t) fifoStart);
        fifoStart = 0;
    }
    inputConsumed += inputFrames;
    outputProduced += outputFrames;
}

} // namespace sarnik
