// A VST3 sine instrument built with the framework's plugin client, for the job
// tests. Its gain is its state; environment variables set the gain of a fresh
// instance (SARNIK_TEST_VST3_GAIN) and a fault while it is created
// (SARNIK_TEST_VST3_FAULT: "crash", "abort" or "hang").

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
void faultIfAsked()
{
    const char* fault = std::getenv ("SARNIK_TEST_VST3_FAULT");
    if (fault == nullptr)
        return;
    if (std::strcmp (fault, "crash") == 0)
    {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (std::strcmp (fault, "abort") == 0)
        std::abort();
    if (std::strcmp (fault, "hang") == 0)
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
}

class TestSine final : public juce::AudioProcessor
{
public:
    TestSine() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        faultIfAsked();
        if (const char* value = std::getenv ("SARNIK_TEST_VST3_GAIN"))
            gain = static_cast<float> (std::atof (value));
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double sampleRate, int) override
    {
        rate = sampleRate;
        key = -1;
    }
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        auto next = midi.begin();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (; next != midi.end() && (*next).samplePosition <= i; ++next)
            {
                const auto message = (*next).getMessage();
                if (message.isNoteOn())
                {
                    key = message.getNoteNumber();
                    phase = 0.0;
                }
                else if (message.isNoteOff() && message.getNoteNumber() == key)
                    key = -1;
            }
            float value = 0.0f;
            if (key >= 0)
            {
                value = 0.5f * gain * static_cast<float> (std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * juce::MidiMessage::getMidiNoteInHertz (key) / rate;
            }
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, value);
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        destination.replaceAll ("GAIN", 4);
        destination.append (&gain, sizeof (gain));
    }

    void setStateInformation (const void* data, int size) override
    {
        if (size == 8 && std::memcmp (data, "GAIN", 4) == 0)
            std::memcpy (&gain, static_cast<const char*> (data) + 4, sizeof (gain));
    }

private:
    float gain = 1.0f;
    double rate = 44100.0;
    double phase = 0.0;
    int key = -1;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestSine();
}
