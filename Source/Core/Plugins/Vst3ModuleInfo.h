#pragma once

// The description file that a VST3 bundle carries in
// Contents/Resources/moduleinfo.json: its maker, its audio classes and whether
// each class is an instrument, read without loading the plugin. The file is
// outside input: it is read only up to a bounded size, and broken text gives
// an empty description, never a failure.

#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace sarnik
{

/** The largest description file read; a larger one counts as unreadable. */
constexpr std::size_t maxModuleInfoBytes = std::size_t (4) << 20;

/** The text with every comma dropped that stands, outside strings, just before a "}" or
    "]" (white space between); commas at the very end, or before white space only, stay. */
std::string dropTrailingCommas (std::string_view text);

/** The description of the text: the "Vendor" of "Factory Info" and, of "Classes", every
    "Audio Module Class" with a 32-digit hex "CID" as "vst3:" and the CID in upper case,
    with its kind from "Sub Categories". Text that does not parse gives an empty description. */
Vst3BundleInfo parseVst3ModuleInfo (std::string_view text);

/** The description of the bundle folder; empty when the bundle has no readable one. */
Vst3BundleInfo readVst3BundleInfo (const juce::File& bundle);

} // namespace sarnik
