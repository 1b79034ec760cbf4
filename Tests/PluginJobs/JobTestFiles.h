#pragma once

// What the plugin job tests share: the test plugins, the job child, notes files
// and the measures of a rendered WAV.

#include "PluginJobs/RenderJob.h"
#include "Support/ChildRun.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace sarnik::test
{
inline juce::File testClapPlugin (const char* name)
{
    return juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile (juce::String (name) + ".clap");
}

inline std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The job child with the option and its arguments. */
inline ChildEnd runJob (const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                        double seconds = 60.0)
{
    std::vector<std::string> command {SARNIK_JOB_CHILD};
    command.insert (command.end(), arguments.begin(), arguments.end());
    // A display that is never there: a plugin's framework that looks for one (the test
    // instrument's does) must not tie the job to another test's X server.
    auto withoutDisplay = environment;
    withoutDisplay.insert (withoutDisplay.begin(), "DISPLAY=:65533");
    return runChild (command, withoutDisplay, seconds);
}

struct WavFacts
{
    bool read = false;
    juce::int64 frames = 0;
    int channels = 0;
    int bits = 0;
    double rate = 0.0;
    float peak = 0.0f;
    /** Rising zero crossings per second over the sounding part of the left channel. */
    double frequency = 0.0;
    bool channelsEqual = true;
    juce::AudioBuffer<float> samples;
};

inline WavFacts readWav (const juce::File& file)
{
    WavFacts facts;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return facts;
    facts.read = true;
    facts.frames = reader->lengthInSamples;
    facts.channels = static_cast<int> (reader->numChannels);
    facts.bits = static_cast<int> (reader->bitsPerSample);
    facts.rate = reader->sampleRate;
    facts.samples.setSize (facts.channels, static_cast<int> (facts.frames));
    reader->read (&facts.samples, 0, static_cast<int> (facts.frames), 0, true, true);
    facts.peak = facts.samples.getMagnitude (0, static_cast<int> (facts.frames));
    const auto* left = facts.samples.getReadPointer (0);
    int first = -1;
    int last = -1;
    int crossings = 0;
    for (int i = 1; i < static_cast<int> (facts.frames); ++i)
        if (left[i - 1] < 0.0f && left[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    if (crossings > 0)
        facts.frequency = crossings * facts.rate / (last - first);
    for (int c = 1; c < facts.channels; ++c)
        for (int i = 0; i < static_cast<int> (facts.frames); ++i)
            if (facts.samples.getSample (c, i) != facts.samples.getSample (0, i))
                facts.channelsEqual = false;
    return facts;
}

inline juce::File writeNotes (const TempFolder& temp, const std::vector<RenderNote>& notes, const char* name = "notes.txt")
{
    const auto file = temp.file (name);
    EXPECT_TRUE (writeNotesFile (file, notes));
    return file;
}
} // namespace sarnik::test
