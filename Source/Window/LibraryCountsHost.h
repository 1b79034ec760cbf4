#pragma once

// What the library counts reach beyond the library: the installed plugins.

#include "Window/MainContentShared.h"

namespace sarnik
{
class PluginOverview;

class LibraryCountsHost : public virtual MainContentShared
{
public:
    virtual PluginOverview& pluginOverview() = 0;
};
} // namespace sarnik
