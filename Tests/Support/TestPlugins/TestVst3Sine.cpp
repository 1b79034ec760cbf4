// A VST3 sine instrument built with the framework's plugin client, for the job
// tests and the picture program. Its gain is its state; environment variables set
// the gain of a fresh instance (SARNIK_TEST_VST3_GAIN) and a fault
// (SARNIK_TEST_VST3_FAULT: "crash", "abort" or "hang" while it is created,
// "editor-crash" while its editor is created, "editor-flat" for an editor of one
// colour, "editor-grows" for an editor that widens itself to 480 soon after it
// was made, "no-editor" for none). With SARNIK_TEST_VST3_MADE naming a file, every instance made adds a
// line to it. The editor is 400 x 300: a red square top left, a grey ramp along the
// bottom and a background whose blue follows the gain.

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
bool faultIs (const char* name)
{
    const char* fault = std::getenv ("SARNIK_TEST_VST3_FAULT");
    return fault != nullptr && std::strcmp (fault, name) == 0;
}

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

class TestSineEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    TestSineEditor (juce::AudioProcessor& processor, const float& gainToShow)
        : juce::AudioProcessorEditor (processor), gain (gainToShow), flat (faultIs ("editor-flat"))
    {
        setOpaque (true);
        setSize (400, 300);
        if (faultIs ("editor-grows"))
            startTimer (50);
    }

    ~TestSineEditor() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        setSize (480, 300);
    }

    void paint (juce::Graphics& g) override
    {
        if (flat)
        {
            g.fillAll (juce::Colour (0xff808080));
            return;
        }
        const auto blue = static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (gain * 255.0f)));
        g.fillAll (juce::Colour (static_cast<juce::uint8> (32), static_cast<juce::uint8> (64), blue));
        // One grey per column: enough different colours for a picture with content.
        for (int x = 0; x < getWidth(); ++x)
        {
            const auto level = static_cast<juce::uint8> (x * 255 / (getWidth() - 1));
            g.setColour (juce::Colour (level, level, level));
            g.fillRect (x, 220, 1, 80);
        }
        g.setColour (juce::Colour (0xffff0000));
        g.fillRect (0, 0, 64, 64);
    }

private:
    const float& gain;
    bool flat;
};

class TestSine final : public juce::AudioProcessor
{
public:
    TestSine() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        faultIfAsked();
        if (const char* made = std::getenv ("SARNIK_TEST_VST3_MADE"))
            if (FILE* file = std::fopen (made, "a"))
            {
                std::fputs ("made\n", file);
                std::fclose (file);
            }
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
    juce::AudioProcessorEditor* createEditor() override
    {
        if (faultIs ("editor-crash"))
        {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        return new TestSineEditor (*this, gain);
    }
    bool hasEditor() const override { return !faultIs ("no-editor"); }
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
