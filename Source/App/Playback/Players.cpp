/*
 * Builds the players around one shared audio setup and, when the device type is an offline one,
 * drives that device from a thread. The thread pumps one block, works out when the next is due and
 * sleeps until then. On the way out the players stop first, then the thread, and only then do the
 * members go.
 */
#include "App/Playback/Players.h"

#include "Audio/OfflineDevice.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace sarnik
{

/** Runs an offline device's blocks in real time, as a sound card would. */
class Players::Pacer
{
public:
    explicit Pacer (sarnik::OfflineDeviceType& t) : type (t), thread ([this] { run(); }) {}
    ~Pacer() { stop(); }

    void stop()
    {
        quitting = true;
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        // The due time adds up from block to block, so a sleep that ends late shortens the next
        // one instead of slowing playback.
        double due = juce::Time::getMillisecondCounterHiRes();
        while (!quitting)
        {
            auto* device = type.device();
            if (device == nullptr || !device->isPlaying() || device->getCurrentSampleRate() <= 0.0)
            {
                // While nothing plays the clock is set to now, so idle time is not owed as blocks
                // later.
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                due = juce::Time::getMillisecondCounterHiRes();
                continue;
            }
            device->pump (1);
            // A block of 480 samples at 48000 Hz moves the due time on by 10 ms.
            due += 1000.0 * device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate();
            const double now = juce::Time::getMillisecondCounterHiRes();
            // After a stall the clock starts again rather than racing to catch up.
            if (due < now - 200.0)
                due = now;
            if (due > now)
                std::this_thread::sleep_for (std::chrono::microseconds ((std::int64_t) ((due - now) * 1000.0)));
        }
    }

    sarnik::OfflineDeviceType& type;
    std::atomic<bool> quitting{false};
    // Declared last: run() starts during construction and reads type and quitting, which must
    // exist by then.
    std::thread thread;
};

std::unique_ptr<juce::AudioIODeviceType> Players::deviceTypeFromEnvironment()
{
    if (juce::SystemStats::getEnvironmentVariable ("SARNIK_AUDIO_OFFLINE", {}).isEmpty())
        return nullptr;
    return std::make_unique<sarnik::OfflineDeviceType>();
}

namespace
{
sarnik::OfflineDeviceType* offlineOf (const std::unique_ptr<juce::AudioIODeviceType>& type)
{
    return dynamic_cast<sarnik::OfflineDeviceType*> (type.get());
}
} // namespace

// pacer is initialised first, while deviceType still holds the device type; setup then takes it
// over by the move.
Players::Players (sarnik::SettingsAccess settings, std::unique_ptr<juce::AudioIODeviceType> deviceType)
    : pacer (offlineOf (deviceType) != nullptr ? std::make_unique<Pacer> (*offlineOf (deviceType)) : nullptr),
      setup (settings, std::move (deviceType)), target (settings), clips (&setup, target), samples (setup),
      arrangement (setup, target), scenes (setup, target), table (setup, target), master (samples, clips, probe, &table),
      commands (clips, samples)
{
}

// pacer is declared before setup and so is destroyed after it, which is why its thread is stopped
// by hand here.
Players::~Players()
{
    stopAll();
    // The device goes with the setup: the pacer must not pump it any more.
    if (pacer != nullptr)
        pacer->stop();
}

void Players::stopAll()
{
    scenes.stop();
    arrangement.stop();
    table.stop();
    clips.stop();
    samples.stop();
}

} // namespace sarnik
