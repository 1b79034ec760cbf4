#pragma once

// What the Music DNA tab's wiring reaches beyond the library: the settings, the
// usage report and the studio's stale data.

#include "Window/MainContentShared.h"

namespace sarnik
{
class SettingsHost;
class UsageReporting;

class MusicDnaWiringHost : public virtual MainContentShared
{
public:
    virtual SettingsHost& settings() = 0;
    virtual UsageReporting& usageReport() = 0;
    /** The studio's data no longer matches the library: its next showing loads again. */
    virtual void markLibraryChanged() = 0;
};
} // namespace sarnik
