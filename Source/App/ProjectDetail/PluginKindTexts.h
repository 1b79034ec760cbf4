#pragma once

// The words for what a plugin is, as every view says them: its kind, and why a
// plugin that is no instrument makes no sound where a track would play it.

#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** "Instrument", "Effect", "Neither instrument nor effect", translated; empty when not known. */
juce::String pluginKindName (PluginKind kind);

/** Why a plugin of the kind plays nothing on its own: for an effect and for a plugin that is
    neither, translated; empty for an instrument or a kind not known. */
juce::String silentPluginReason (PluginKind kind);

/** Why a plugin reference has no instrument file to play: what it is, when it is installed as
    something that plays nothing, else "Plugin not installed" (also without a list), translated. */
juce::String noInstrumentFileReason (const InstalledPluginList* installed, const std::string& format,
                                     const std::string& pluginId, const std::string& name, const std::string& vendor);

template <typename Reference>
juce::String noInstrumentFileReason (const InstalledPluginList* installed, const Reference& reference)
{
    return noInstrumentFileReason (installed, reference.format, reference.pluginId, reference.name, reference.vendor);
}

} // namespace sarnik
