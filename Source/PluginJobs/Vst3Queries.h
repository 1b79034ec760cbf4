#pragma once

// Facts of a VST3 module read from its factory by hand (vendor, class id) and
// its kind through the framework's headless VST3 hosting.

#include <juce_audio_processors/juce_audio_processors.h>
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
/** The module's factory (cached for the last path loaded), or null, and then why when asked: the
    bundle holds no module for this system, the module is no library, its entry refused, it has
    no GetPluginFactory or that gave none. Owned by the module. */
Steinberg::IPluginFactory* loadVst3Factory (const juce::File& plugin, juce::String* whyNot = nullptr);

/** 32 upper-case hexadecimal digits of a 16-byte class id: the GUID reading on
    Windows, the bytes in plain order elsewhere (as the SDK writes them there). */
std::string vst3ClassIdText (const std::array<std::uint8_t, 16>& cid);

/** The audio module class a job takes from the module. */
struct Vst3ClassChoice
{
    /** 32 upper-case hexadecimal digits; empty when there is no audio module class. */
    std::string classId;
    std::array<std::uint8_t, 16> cid {};
    std::string name;
    /** The class's sub-categories joined by "|"; empty without them. */
    std::string subCategories;
};

/** The first audio module class naming "Instrument" among its sub-categories, else
    the first audio module class. */
Vst3ClassChoice vst3ChosenClass (const juce::File& plugin);

/** The class id of vst3ChosenClass; empty when none. */
std::string vst3ClassId (const juce::File& plugin);

/** The framework's description of the chosen class, made from the factory alone:
    the framework's own listing creates every class once to count its channels. */
juce::PluginDescription vst3DescriptionOf (const juce::File& plugin, const Vst3ClassChoice& chosen);

/** The factory's vendor text, or empty. */
std::string vst3FactoryVendor (const juce::File& plugin);

/** "instrument", "midi", "effect", or empty when the file is no VST3 plugin. */
std::string vst3PluginKind (const juce::File& plugin);

/** True for exactly 32 characters from "0123456789abcdefABCDEF". */
bool isVst3ClassIdText (const std::string& text);

int writeVst3ClassIdMode (const juce::File& plugin, const juce::File& answer);
int writeVst3KindMode (const juce::File& plugin, const juce::File& answer);
/** "VENDOR:", "CLASSID:", "CATEGORIES:" when the class names any, and "KIND:" when the
    kind can be told: the whole answer about a bundle in one job. A bundle that gives
    neither maker nor class id ends with 1 and says why in a last line of the job's error
    output that starts with vst3AnswerReasonPrefix. */
int writeVst3VendorMode (const juce::File& plugin, const juce::File& answer);
} // namespace sarnik
