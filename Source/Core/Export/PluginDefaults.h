#pragma once

// A plugin whose source project stored no settings for it. Its workstation
// starts such a plugin from its defaults, so the writers place it where the
// target can start it the same way, and the report says that it plays with
// its default settings.

#include "Core/Export/PluginStateRecord.h"

#include <string>

namespace sarnik
{

/** The notice of the plugin-state readers for a plugin the source keeps without settings. */
inline constexpr const char* pluginWithoutSettings = "Plugin has no settings";

/** A plugin of the source, not refused, that holds no settings and carries that notice. */
bool playsWithDefaults (const PluginStateRecord& record);

/** The report's notice for such a plugin once written: "NAME (track TRACK): " and the sentence, in
    the interface's language, that it plays with its default settings. */
std::string defaultSettingsNotice (const PluginStateRecord& record, const std::string& trackName);

} // namespace sarnik
