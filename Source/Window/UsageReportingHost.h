#pragma once

// What the usage report reaches beyond the library: the settings window, whose
// switch follows the consent.

#include "Window/MainContentShared.h"

namespace sarnik
{
class SettingsWindow;

class UsageReportingHost : public virtual MainContentShared
{
public:
    /** The open settings window; none when it is closed. */
    virtual SettingsWindow* settingsWindow() = 0;
};
} // namespace sarnik
