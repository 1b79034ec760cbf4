#pragma once

// An installed plugin as the scan would list it, for tests that need a list of installed plugins.

#include "Core/Plugins/InstalledPluginList.h"
#include "Core/Plugins/PluginIdentity.h"

namespace sarnik::test
{
inline InstalledPlugin installedEntry (const std::string& format, const std::string& pluginId, const std::string& fileName,
                                       const std::string& vendor, const std::string& path, std::int32_t kind = 0)
{
    InstalledPlugin entry;
    entry.format = format;
    entry.pluginId = pluginId;
    entry.nameKey = pluginBundleName (fileName);
    entry.name = fileName;
    entry.vendor = vendor;
    entry.path = path;
    entry.instrumentKind = kind;
    return entry;
}
} // namespace sarnik::test
