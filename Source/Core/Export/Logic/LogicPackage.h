#pragma once

// The Logic Pro package on disk: its folders and fixed property lists, the
// project sample rate, and the audio of the planned regions in
// "Media/Audio Files", copied when Logic can use the file as it is and
// converted to 24-bit WAV at the project rate otherwise.

#include "Core/Export/Logic/LogicExportRecords.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

namespace sarnik
{

bool createLogicPackage (const juce::File& package);

/** "WAV", "AIFF", "CAF", or the lower-case extension with its dot. */
std::string audioContainerName (const juce::File& file);

bool probeLogicAudioFile (const juce::File& file, juce::AudioFormatManager& formats, LogicAudioFile& facts);

double chooseLogicSampleRate (const std::vector<LogicAudioFile>& files);

bool convertToLogicWav (const LogicAudioFile& source, double rate, const juce::File& target,
                        juce::AudioFormatManager& formats);

/** The placed facts, with an empty fileName on failure. */
LogicAudioFile placeLogicAudioFile (const LogicAudioFile& source, const juce::File& audioFolder, double rate,
                                    juce::AudioFormatManager& formats, std::vector<LogicAudioFile>& placed);

void placeLogicAudioFiles (LogicExportPlan& plan, const juce::File& package, juce::AudioFormatManager& formats,
                           LogicExportResult& result);

} // namespace sarnik
