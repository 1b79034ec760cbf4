#pragma once

// The remembered export instrument, one per target plugin family ("au" for the
// Logic Pro target, "vst3" for every other; a "vst3" target takes a CLAP pick
// too), and the chosen plugin's stored default state, which is handed out only
// when it is provably that plugin's.

#include "Core/Database/AppConfig.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** The stored default state never exceeds one plugin's state limit. */
constexpr std::size_t exportInstrumentStateLimit = 33554432;

/** "export_instrument_choice_au" for "au", "export_instrument_choice" otherwise. */
juce::String exportInstrumentChoiceKey (const juce::String& family);

/** The choice fits the family: its format is the family, or "clap" for "vst3";
    and its plugin id is not empty. */
bool exportInstrumentChoiceFits (const ExportInstrumentChoice& choice, const juce::String& family);

/** The stored choice when it is a JSON object with the four text members and
    fits the family; the empty choice otherwise. */
ExportInstrumentChoice readExportInstrumentChoice (AppConfig& settings, const juce::String& family);

/** Stores the choice, or clears the family's setting when it does not fit. */
void writeExportInstrumentChoice (AppConfig& settings, const ExportInstrumentChoice& choice, const juce::String& family);

/** An object with "format", "pluginId", "name" and "vendor", in that order. */
juce::var exportInstrumentChoiceJson (const ExportInstrumentChoice& choice);

/** True with the member's text when the object has the member as a text. */
bool jsonTextProperty (const juce::var& object, const char* member, std::string& text);

/** The choice when installed; else a placeholder with only its name and notInstalled set. */
ExportInstrumentChoice keepChoiceIfInstalled (const ExportInstrumentChoice& choice, bool installed);

/** "export_instrument_state.vstpreset" in the data folder. */
juce::File exportInstrumentStateFile (const juce::File& dataFolder);

/** The whole state file when it is a valid preset of exactly that plugin (a
    ".clap-preset" with state bytes for a "clap:" id, a ".vstpreset" of the class
    for a "vst3:" id), else empty bytes. A file over the state limit is refused. */
std::vector<std::uint8_t> loadExportInstrumentState (const juce::File& stateFile, const std::string& pluginId);

} // namespace sarnik
