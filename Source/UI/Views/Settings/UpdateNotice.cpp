/*
 * Connects the update checker to the user interface. The checker reaches the settings through two
 * functions and calls back into the notice, as its host, to ask whether a dialog may show now, to
 * show it and to open the download. The answer to the dialog returns to the checker through the
 * callback it passed in.
 */
#include "UI/Views/Settings/UpdateNotice.h"

#include "App/Shell/PlatformShell.h"
#include "Core/Database/AppConfig.h"
#include "Core/Update/Scan/LibraryUpdate.h"

namespace sarnik
{
namespace
{
// Both functions hold a reference to the settings, which must therefore live as long as the
// environment is used.
UpdateEnvironment environmentOf (AppConfig& settings)
{
    UpdateEnvironment env;
    env.readSetting = [&settings] (const juce::String& key) { return settings.read (key); };
    env.writeSetting = [&settings] (const juce::String& key, const juce::String& value) { settings.write (key, value); };
    env.currentVersion = sarnikVersionText();
    return env;
}
} // namespace

UpdateNotice::UpdateNotice (juce::Component& a, AppConfig& settings, PlatformShell& s, std::function<bool()> tour)
    : anchor (a), shell (s), tourShowing (std::move (tour)), checker (*this, environmentOf (settings))
{
}

DialogSetup UpdateNotice::noticeDialog (const juce::String& version, const juce::String& currentVersion)
{
    DialogSetup dialog;
    dialog.title = TRANS ("Update available");
    dialog.message = TRANS ("Sarnik NEW is available. You have OLD.")
                       .replace ("NEW", version)
                       .replace ("OLD", currentVersion);
    dialog.confirmText = TRANS ("Download");
    dialog.cancelText = TRANS ("Not now");
    return dialog;
}

bool UpdateNotice::updateNoticeBlocked()
{
    // Any modal component blocks the notice, so it never opens over another dialog.
    return juce::Component::getCurrentlyModalComponent() != nullptr || (tourShowing && tourShowing());
}

void UpdateNotice::showUpdateNotice (const juce::String& version, const juce::String& currentVersion,
                                     std::function<void (bool download)> done)
{
    juce::Logger::writeToLog ("Update | notice shown for " + version);
    SarnikDialog::show (&anchor, noticeDialog (version, currentVersion),
                        [done = std::move (done)] (int result)
                        {
                            if (done)
                                done (result == 1);
                        });
}

void UpdateNotice::openAddress (const juce::String& address)
{
    openDownloadAddress (anchor, shell, address);
}

void openDownloadAddress (juce::Component& anchor, PlatformShell& shell, const juce::String& address)
{
    // An empty text means the address was opened; otherwise it holds the reason.
    const auto refusal = shell.openUrl (address);
    if (refusal.isNotEmpty())
    {
        juce::Logger::writeToLog ("Update | download not opened, " + refusal);
        // Without a browser "Download" would change nothing: say where the file is.
        DialogSetup notice;
        notice.title = TRANS ("Update available");
        notice.message = notOpenedText (address);
        notice.confirmText = TRANS ("Close");
        notice.escapeCancels = true;
        SarnikDialog::show (&anchor, std::move (notice), [] (int) {});
    }
}
} // namespace sarnik
