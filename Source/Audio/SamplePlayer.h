#pragma once

// Plays one audio file at a time: a loader thread decodes the whole file at
// the device's rate, then the audio callback plays it from memory over a
// range, looped or not, from any start and with seeking. Asking again for
// what plays or loads stops it. A loader that is stopped is asked to cancel
// and left to end on its own; it is never waited for on the message thread
// except when the player itself goes away.

#include "Audio/AudioSetup.h"
#include "Core/Media/SampleStream.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <optional>

namespace sarnik
{

struct LoadedSample
{
    /** Two channels at `sampleRate`. */
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

struct SampleReadResult
{
    std::optional<LoadedSample> sample;
    std::string error;
    std::string note;
};

/** The largest decoded sample the player takes, in bytes. */
inline constexpr std::uint64_t maxDecodedSampleBytes = 1500000000ull;

/** Decodes the stream to two channels at the target rate; cancel is read between blocks. */
SampleReadResult readSampleForPlayback (sarnik::SampleStream stream, double targetRate,
                                        const std::atomic<bool>& cancel);

class SamplePlayer final : public juce::AudioIODeviceCallback, public juce::Timer
{
public:
    using Opener = std::function<sarnik::SampleStream()>;

    explicit SamplePlayer (AudioSetup& setup);
    ~SamplePlayer() override;

    std::function<void()> onStateChanged;
    std::function<void()> onTick;

    void play (const juce::String& key, Opener opener, double startFraction, bool loop, double from = 0.0,
               double to = 1.0);
    void stop();
    void seek (double fraction);
    std::optional<double> progress() const;
    std::optional<double> duration() const;

    juce::String loadingKey() const { return loading; }
    juce::String loadedKey() const { return loaded; }
    juce::String failedKey() const { return failed; }
    juce::String errorText() const { return error; }
    juce::String noteText() const { return note; }
    /** True while any loader thread, current or cancelled, still runs. */
    bool hasLoaderThreads() const;

    void timerCallback() override;
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int channels, int samples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    class Loader;
    void startLoader (const juce::String& key, double rate);
    void stopLoader();
    void unload();
    void install (LoadedSample sample, const juce::String& key, const juce::String& noteText);
    void changed();

    AudioSetup& audioSetup;
    std::unique_ptr<Loader> loader;
    std::vector<std::unique_ptr<Loader>> retired;
    juce::String loading, loaded, failed, error, note;
    double startFraction = 0.0;
    bool loopRequest = false;
    double rangeFrom = 0.0, rangeTo = 1.0;
    std::int64_t rangeStart = 0, rangeEnd = 0;
    Opener opener;
    juce::String deviceName;
    double pendingRate = 0.0;
    std::unique_ptr<LoadedSample> sample;
    bool attached = false;
    float lastGain = 1.0f;
    std::atomic<std::int64_t> position { 0 };
    std::atomic<bool> stopped { true };
    std::atomic<std::int64_t> seekRequest { -1 };
    std::atomic<bool> looping { false };
    std::atomic<double> pendingDeviceRate { 0.0 };
};

} // namespace sarnik
