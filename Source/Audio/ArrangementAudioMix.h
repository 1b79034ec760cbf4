#pragma once

// The audio clips of an arrangement preview. A thread of its own opens each
// clip's file when the clip is reached, reads it, converts it to the device
// rate or stretches it to the arrangement's tempo, fades its edges and adds
// it into one stereo ring per track, about two seconds ahead of the engine.
// The audio callback only asks whether the rings are filled and adds a block
// of each ring into its output: no lock, no allocation, no file there.
// Every read loop of the thread looks at its exit flag, so a stop never waits
// for a whole file to be decoded. The stretchers of a chunk run side by side
// on the worker pool, live and offline (synchronous mode); what is added into
// the rings, and in which order, stays the same.

#include "Core/Media/SampleStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{

class StretchRenderer;

struct MixClip
{
    std::int32_t trackIndex = 0;
    double start = 0.0, end = 0.0;
    double sourceStart = 0.0, sourceEnd = 0.0;
    bool repitch = false;
    /** The audio can only be read forward from its start (audio inside a project file). */
    bool sequentialRead = false;
    std::function<sarnik::SampleStream()> open;
};

class ArrangementAudioMix final : private juce::Thread
{
public:
    /** Synchronous: no thread; the owner calls fillAhead (offline renders). */
    explicit ArrangementAudioMix (bool synchronous = false);
    ~ArrangementAudioMix() override;

    void setClips (std::vector<MixClip> clips);
    void setLoopLength (double seconds);
    void start (double sampleRate, double startSeconds);
    void restart (double sampleRate, double startSeconds);
    void stop();
    bool isPrimed() const noexcept;
    void mixInto (juce::AudioBuffer<float>& buffer, int frames, std::int64_t position) noexcept;
    void setTrackGain (std::int32_t trackIndex, float gain) noexcept;
    float takeTrackPeak (std::int32_t trackIndex) noexcept;
    std::int32_t takeUnreadableCount() noexcept { return unreadableCount.exchange (0); }
    std::int32_t takeStretchLimitCount() noexcept { return stretchLimitCount.exchange (0); }

    /** Frames past the last block mixed that every ring holds already: how far the thread is
        ahead of the callback (for the benchmark and diagnostics). */
    std::int64_t framesAhead() const noexcept;

    /** Synchronous mode: writes until the rings are full, or once full, until less than a
        chunk of them is free. */
    void fillAhead();

    static constexpr int maxStretchers = 32;

private:
    struct TrackRing
    {
        std::int32_t trackIndex = 0;
        std::vector<float> left, right;
        std::atomic<float> gain { 1.0f };
        std::atomic<float> peak { 0.0f };
        float appliedGain = 1.0f;
        std::atomic<std::int64_t> written { 0 };
    };

    struct ClipReader
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioBuffer<float> scratch;
        juce::LagrangeInterpolator interpolators[2];
        std::unique_ptr<StretchRenderer> stretcher;
        /** This chunk's frames of the clip, added into its ring once every clip has rendered. */
        juce::AudioBuffer<float> rendered;
        std::int64_t readPosition = 0;
        bool positioned = false;
        bool failed = false;
        /** The clip is over for this loop pass. */
        bool ended = false;
        ClipReader();
        ~ClipReader();
    };

    void run() override;
    /** One step of the thread body; false when the rings are full. */
    bool step();
    void configure (double sampleRate, double startSeconds, bool startThreadIfStopped);
    void stopThreadAndWait();
    void dropReaders();
    void renderChunk (std::int64_t w, std::int64_t f, int n);
    bool openClip (std::size_t index);
    void failClip (ClipReader& r, bool countUnreadable);
    bool skipTo (ClipReader& r, std::int64_t target);
    bool readForStretcher (ClipReader& r, int frames);
    /** The stretch steps of a chunk, read ahead and waiting for their stretcher. */
    void runStretches();
    bool shouldStop() const;

    const bool synchronous;
    std::vector<MixClip> clips;
    std::vector<std::unique_ptr<ClipReader>> readers;
    std::vector<std::unique_ptr<TrackRing>> rings;
    std::vector<std::size_t> clipRing;
    std::unique_ptr<juce::AudioFormatManager> formats;
    std::atomic<std::int64_t> readPosition { 0 };
    std::atomic<std::int64_t> writePosition { 0 };
    std::atomic<std::int64_t> requestGeneration { 0 };
    std::atomic<std::int64_t> appliedGeneration { 0 };
    std::atomic<std::int32_t> unreadableCount { 0 };
    std::atomic<std::int32_t> stretchLimitCount { 0 };
    int activeStretchers = 0;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<std::int64_t> startFrame { 0 };
    std::atomic<std::int64_t> loopFrames { 0 };
    std::atomic<double> loopSeconds { 0.0 };
    int ringFrames = 0;
    /** The ring has been full since the last start: it is only topped up by whole chunks. */
    bool ringFilled = false;
    std::int64_t loopPass = 0;
    struct PendingStretch
    {
        std::size_t clip = 0;
        int inputFrames = 0, outputFrames = 0;
        /** The clip ended in this chunk: its stretcher goes once it has run. */
        bool retire = false;
    };
    struct RenderedClip
    {
        std::size_t clip = 0;
        int from = 0, count = 0;
    };
    std::vector<PendingStretch> pendingStretches;
    std::vector<RenderedClip> renderedClips;
};

} // namespace sarnik
