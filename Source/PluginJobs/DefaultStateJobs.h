#pragma once

// A plugin's default state as a preset file: the VST3 instance's state split into
// its component and controller parts, or the CLAP plugin's saved state.

#include <juce_core/juce_core.h>

namespace sarnik
{
int writeVst3DefaultStateMode (const juce::File& plugin, const juce::File& output);
int writeClapDefaultStateMode (const juce::File& plugin, const juce::String& pluginId, const juce::File& output);
} // namespace sarnik
