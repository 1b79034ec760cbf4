#pragma once

// What the filter studio's wiring reaches beyond the library: the open project, the
// players, the installed plugins, the file exports and the usage report.

#include "Window/MainContentShared.h"

namespace sarnik
{
class FileExport;
class FilterStudioView;
class PluginOverview;
class ProjectHost;
class ProjectPlayback;
class UsageReporting;

class StudioWiringHost : public virtual MainContentShared
{
public:
    virtual ProjectHost& project() = 0;
    /** The players; none before they are made and after they are stopped. */
    virtual ProjectPlayback* playbackIfMade() = 0;
    virtual FilterStudioView& filterStudio() = 0;
    virtual PluginOverview& pluginOverview() = 0;
    virtual FileExport& fileExport() = 0;
    virtual UsageReporting& usageReport() = 0;
};
} // namespace sarnik
