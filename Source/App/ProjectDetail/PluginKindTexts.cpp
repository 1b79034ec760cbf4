/*
 * Puts a plugin's kind into translated words, and explains why a reference has no instrument to
 * play. noInstrumentFileReason gets the kind from the installed list, tries silentPluginReason and
 * falls back to a general text when that is empty.
 */
#include "App/ProjectDetail/PluginKindTexts.h"

namespace sarnik
{

juce::String pluginKindName (PluginKind kind)
{
    switch (kind)
    {
        case PluginKind::instrument: return juce::translate ("Instrument");
        case PluginKind::effect: return juce::translate ("Effect");
        case PluginKind::neither: return juce::translate ("Neither instrument nor effect");
        case PluginKind::unknown: break;
    }
    return {};
}

juce::String silentPluginReason (PluginKind kind)
{
    if (kind == PluginKind::effect)
        return juce::translate ("An effect makes no sound on its own");
    if (kind == PluginKind::neither)
        return juce::translate ("The plugin says it is no instrument and no effect. It makes no sound on its own.");
    return {};
}

juce::String noInstrumentFileReason (const InstalledPluginList* installed, const std::string& format,
                                     const std::string& pluginId, const std::string& name, const std::string& vendor)
{
    // A missing list counts as an unknown kind. Unknown and instrument both have no silent reason,
    // so both end at "Plugin not installed".
    const auto kind = installed != nullptr ? installed->kindOf (format, pluginId, name, vendor) : PluginKind::unknown;
    if (const auto reason = silentPluginReason (kind); reason.isNotEmpty())
        return reason;
    return juce::translate ("Plugin not installed");
}

} // namespace sarnik
