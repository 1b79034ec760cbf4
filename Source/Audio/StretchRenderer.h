#pragma once

// Audio of one source file, read at the file's rate, delivered at a target
// rate and sped up or slowed down without changing its pitch: a thin owner of
// a Rubber Band stretcher (its R3 engine, real-time mode) that stretches at
// the source rate, then converts the rate through an interpolator, lines the
// first output frame up with a chosen source position by priming, and keeps
// running totals so that block after block the input handed over never
// drifts from ratio times the output taken.
// One renderer belongs to one thread; a new position means a new renderer.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace sarnik
{

class StretchRenderer
{
public:
    /** speed: source seconds per output second. */
    StretchRenderer (double sourceRate, double targetRate, double speed);
    ~StretchRenderer();
    StretchRenderer (const StretchRenderer&) = delete;
    StretchRenderer& operator= (const StretchRenderer&) = delete;

    /** Source frames consumed per output frame. */
    double ratio() const noexcept { return frameRatio; }
    /** The frames prime takes. */
    std::int32_t primeInputFrames() const noexcept { return primeLeadFrames + primeAfterFrames; }
    /** How many frames before the wanted source position the priming input begins. */
    std::int32_t primeLead() const noexcept { return primeLeadFrames; }
    /** Takes primeInputFrames frames; produces nothing for the caller. */
    void prime (const juce::AudioBuffer<float>& input);
    /** Input frames to hand over for the next outputFrames frames. */
    std::int32_t inputFramesFor (std::int32_t outputFrames) const;
    /** Writes exactly outputFrames frames into channels 0 and 1. */
    void process (const juce::AudioBuffer<float>& input, std::int32_t inputFrames, juce::AudioBuffer<float>& output,
                  std::int32_t outputFrames);

    std::int64_t totalInput() const noexcept { return inputConsumed; }
    std::int64_t totalOutput() const noexcept { return outputProduced; }
    /** Output frames that had to be silence because the stretcher had not delivered them yet. */
    std::int64_t shortfall() const noexcept { return missing; }

private:
    void feed (const float* left, const float* right, int frames);
    void drain();

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    double frameRatio = 1.0;
    std::int32_t primeLeadFrames = 0;
    std::int32_t primeAfterFrames = 0;
    std::int32_t startDelay = 0;
    std::int64_t inputConsumed = 0;
    std::int64_t outputProduced = 0;
    std::int64_t missing = 0;
    std::vector<float> fifo[2];
    std::size_t fifoStart = 0;
    std::vector<float> retrieveScratch[2];
    /** Source frames per target frame of the rate change after the stretch. */
    double rateStep = 1.0;
    juce::LagrangeInterpolator interpolators[2];
};

} // namespace sarnik
