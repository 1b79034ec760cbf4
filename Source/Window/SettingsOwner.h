#pragma once

// What the settings host reaches beyond the library: the players, the usage
// report, the keyboard commands and the content's interface options.

#include "Window/MainContentShared.h"

namespace sarnik
{
class ProjectPlayback;
class SettingsWindow;
class UsageReporting;

class SettingsOwner : public virtual MainContentShared
{
public:
    virtual ProjectPlayback& playback() = 0;
    /** The players; none before they are made and after they are stopped. */
    virtual ProjectPlayback* playbackIfMade() = 0;
    virtual UsageReporting& usageReport() = 0;
    /** The keyboard commands' shortcuts button on a new settings window, once the commands are made. */
    virtual void connectSettingsCommands (SettingsWindow& window) = 0;
    virtual void takeBackFocus() = 0;
    virtual void startTour() = 0;
    virtual void showSynthVolume() = 0;
    virtual void setTooltipsEnabled (bool on) = 0;
    /** Tooltips are switched on: a new window switches its own on too. */
    virtual bool hasTooltipWindow() const = 0;
    virtual void setSearchWhileTyping (bool on) = 0;
    virtual void setMotion (bool waves, bool notes) = 0;
};
} // namespace sarnik
