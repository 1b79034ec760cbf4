// The real device path: JUCE's JACK backend on a jackd with the dummy driver,
// which scripts/jack-smoke starts for this test. The generator plays the
// sound check through the running device.

#include "Audio/NoteOutputs.h"
#include "PlaybackTestSupport.h"

#include <thread>

namespace
{
struct CountingCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    std::atomic<int> blocks { 0 };
};
} // namespace

TEST (JackSmoke, theGeneratorPlaysThroughJackOnItsDummyDriver)
{
    const auto server = juce::SystemStats::getEnvironmentVariable ("SARNIK_JACK_SERVER", {});
    if (server.isEmpty())
        GTEST_SKIP() << "no jackd is running for this test (scripts/jack-smoke starts one; jackd could not start)";
    if (! sarnik::SystemSynth::isAvailable())
        GTEST_SKIP() << "no General MIDI SoundFont is installed (fluid-soundfont-gm)";
    sarnik::test::MemorySettings settings;
    sarnik::AudioSetup setup (settings.access());
    setup.deviceManager().getAvailableDeviceTypes();
    setup.deviceManager().setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (setup.openError(), juce::String());
    CountingCallback counter;
    setup.deviceManager().addAudioCallback (&counter);
    sarnik::SynthOutput out (setup);
    ASSERT_EQ (out.open(), juce::String());
    out.play (sarnik::makeSoundCheckProgramme(), 0.0, false);
    // The sound check lasts a second and its tail a second and a half: the output ends by itself
    // only when the device's callbacks carried it that far.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (out.isPlaying() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_FALSE (out.isPlaying()) << "the sound check did not end within 20 s";
    out.stop();
    setup.deviceManager().removeAudioCallback (&counter);
    EXPECT_GE (counter.blocks.load(), (int) (2.5 * 48000 / 512));
}
