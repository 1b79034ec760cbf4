#pragma once

// Facts of a VST3 module read from its factory by hand (vendor, class id) and
// its kind through the framework's headless VST3 hosting.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string>

namespace Steinberg
{
class IPluginFactory;
}

namespace sarnik
{
/** The module's factory (cached for the last path loaded), or null. Owned by the module. */
Steinberg::IPluginFactory* loadVst3Factory (const juce::File& plugin);

/** 32 upper-case hexadecimal digits of a 16-byte class id: the GUID reading on
    Windows, the bytes in plain order elsewhere (as the SDK writes them there). */
std::string vst3ClassIdText (const std::array<std::uint8_t, 16>& cid);

/** The first audio module class naming "Instrument" among its sub-categories, else
    the first audio module class; empty when none. */
std::string vst3ClassId (const juce::File& plugin);

/** The factory's vendor text, or empty. */
std::string vst3FactoryVendor (const juce::File& plugin);

/** "instrument", "midi", "effect", or empty when the file is no VST3 plugin. */
std::string vst3PluginKind (const juce::File& plugin);

/** True for exactly 32 characters from "0123456789abcdefABCDEF". */
bool isVst3ClassIdText (const std::string& text);

int writeVst3ClassIdMode (const juce::File& plugin, const juce::File& answer);
int writeVst3KindMode (const juce::File& plugin, const juce::File& answer);
int writeVst3VendorMode (const juce::File& plugin, const juce::File& answer);
} // namespace sarnik
