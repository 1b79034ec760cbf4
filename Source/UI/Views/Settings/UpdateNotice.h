#pragma once

// The notice of a newer version over the main content, and the main content's
// update checks that decide when it shows: "Download" opens the offered file in
// the browser through the platform shell, "Not now" keeps that version quiet.

#include "App/Update/UpdateChecker.h"
#include "UI/Controls/SarnikDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class AppConfig;
class PlatformShell;

class UpdateNotice : private UpdateNoticeHost
{
public:
    /** The anchor, the settings and the shell must outlive the notice. tourShowing says
        whether the tour shows its example projects (none: never). */
    UpdateNotice (juce::Component& anchor, AppConfig& settings, PlatformShell& shell,
                  std::function<bool()> tourShowing = {});

    UpdateChecker& checks() { return checker; }

    /** The dialog of the notice: "Update available", the two versions, "Download" and "Not now". */
    static DialogSetup noticeDialog (const juce::String& version, const juce::String& currentVersion);

private:
    bool updateNoticeBlocked() override;
    void showUpdateNotice (const juce::String& version, const juce::String& currentVersion,
                           std::function<void (bool download)> done) override;
    void openAddress (const juce::String& address) override;

    juce::Component& anchor;
    PlatformShell& shell;
    std::function<bool()> tourShowing;
    UpdateChecker checker;
};

/** Opens the offered file in the browser; without one, a notice over the anchor says where it is. */
void openDownloadAddress (juce::Component& anchor, PlatformShell& shell, const juce::String& address);
} // namespace sarnik
