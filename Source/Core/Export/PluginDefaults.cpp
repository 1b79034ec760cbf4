/*
 * Recognises a plugin record without settings by its notice text and empty state, and words the
 * report's line for it.
 */
#include "Core/Export/PluginDefaults.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

bool playsWithDefaults (const PluginStateRecord& record)
{
    return record.omission.empty() && record.state.empty() && ! record.isExportInstrument
           && record.notice == pluginWithoutSettings;
}

std::string defaultSettingsNotice (const PluginStateRecord& record, const std::string& trackName)
{
    // A nameless plugin on a track named Bass is listed as "Plugin (track Bass)".
    auto item = record.name.empty() ? std::string ("Plugin") : record.name;
    if (! trackName.empty())
        item += " (track " + trackName + ")";
    return item + ": "
           + juce::translate ("The source stored no settings; the plugin plays with its default settings").toStdString();
}

} // namespace sarnik
