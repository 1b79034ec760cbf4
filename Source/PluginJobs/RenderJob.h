#pragma once

// The offline render of a plugin job: the play head, the render's watchdog, the
// render loop into a 16-bit stereo 44.1 kHz WAV, and the VST3 and CLAP render
// modes around it. The notes file is shared with the parent (Core/Plugins).

#include "Core/Plugins/NotesFile.h"
#include "Core/Plugins/PresetFiles.h"
#include "PluginJobs/JobWatchdog.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace sarnik
{
inline constexpr double renderSampleRate = 44100.0;
inline constexpr int renderBlockSize = 512;

/** Playing at 120 beats per minute; the time in samples of the block being rendered. */
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;
    void setTimeInSamples (std::int64_t samples) { timeInSamples = samples; }

private:
    std::int64_t timeInSamples = 0;
};

/** The watch of a render: its limit is 2 × seconds + 60, its code watchdogExitCode. */
std::unique_ptr<JobWatchdog> startRenderWatchdog (double seconds);

/** The MIDI of one block [position, position + count) of the notes, offs before
    ons at one sample except a note's own off at its own on's sample. */
void buildBlockMidi (const std::vector<RenderNote>& notes, std::int64_t position, int count, juce::MidiBuffer& midi);

/** 0 when the WAV is in place, renderInvalidSoundExitCode when the plugin put out a value
    that is not a finite number, else 1; no temporary file is left. */
int renderPluginToWav (juce::AudioProcessor& instance, const std::vector<RenderNote>& notes, const juce::File& output,
                       double seconds, const juce::File& progress);

/** The state in the form the framework's VST3 instance takes in setStateInformation. */
juce::MemoryBlock vst3PluginStateXml (const Vst3State& state);

/** The render modes end with renderEffectExitCode, before any sound, for an effect. */
int renderVst3Mode (const juce::File& plugin, const juce::File& preset, const juce::File& notes,
                    const juce::File& output, bool presetIsDash, double seconds, const juce::File& progress);
int renderClapMode (const juce::File& plugin, const juce::File& preset, const juce::File& notes,
                    const juce::File& output, bool presetIsDash, double seconds, const juce::File& progress);

/** The first VST3 format type of the file: the first instrument, else the first type. */
std::unique_ptr<juce::PluginDescription> firstVst3Type (juce::AudioPluginFormatManager& manager,
                                                        const juce::File& plugin);
} // namespace sarnik
