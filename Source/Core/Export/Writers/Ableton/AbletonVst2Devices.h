#pragma once

// The VST2 device of a Live set: the built-in VST2 plugin device filled from a
// VST2 preset (a bank or a program, with an opaque chunk or with parameters),
// turned into one of the two forms Live's preset holds: the opaque chunk, or a
// bank of programs each as its 28-byte name and its parameters as
// little-endian floats.

#include "Core/Export/PluginStateRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sarnik
{

/** A copy of the first built-in `PluginDevice` with `PluginDesc/VstPluginInfo`; none without one. */
std::unique_ptr<juce::XmlElement> abletonVst2DeviceTemplate();

/** Fills the copy from the record's id, name, file name and state; false when
    the state is not a VST2 preset of that plugin or gives an empty buffer. */
bool writeVstPluginInfo (const PluginStateRecord& record, juce::XmlElement& device);

/** A regular "FxBk" bank of parameter programs of that plugin: the counts and
    the buffer of each program's name field and its parameters (bytes reversed
    into little-endian); false on any deviation from the form. */
bool readFxBankPrograms (const std::vector<std::uint8_t>& state, std::uint32_t vst2Id, std::uint32_t& programCount,
                         std::uint32_t& parameterCount, std::uint32_t& currentProgram,
                         std::vector<std::uint8_t>& buffer);

} // namespace sarnik
