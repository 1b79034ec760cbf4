// The main content's about card: its texts, its actions over the platform
// shell and the update checks, which it shares with the automatic check.

#include "App/Update/AboutContent.h"
#include "Core/Database/AppConfig.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/About/AboutOverlay.h"
#include "UI/Views/Settings/UpdateNotice.h"
#include "Window/FileReveal.h"
#include "Window/MainContent.h"

namespace sarnik
{
// The checker is built on the first call and kept, so the about card and every later caller share
// one set of checks and its last result. The lambda reads tourActive each time it is asked, not
// once at creation.
UpdateNotice& MainContent::updateChecks()
{
    if (updates == nullptr)
        updates = std::make_unique<UpdateNotice> (*this, port.appConfig(), controller.shell,
                                                  [this] { return controller.tourActive; });
    return *updates;
}

void MainContent::showAbout()
{
    auto& checks = updateChecks().checks();
    const auto addresses = checks.addresses();
    AboutOverlay::AboutInfo info;
    info.versionText = aboutVersionLine();
    info.buildText = aboutBuildLine();
    auto& shell = controller.shell;
    // The card's callbacks can run after this function has returned. The pointer turns null once
    // the main content is deleted, so they test it before use.
    const auto safe = juce::Component::SafePointer<MainContent> (this);
    // Without a program to open it the click would do nothing on screen: say where it is.
    const auto tell = [safe] (const juce::String& title, const juce::String& place)
    {
        showNotOpened (safe.getComponent(), title, place);
    };
    // The addresses are copied into the callback, but the shell is held by reference and has to
    // outlive the card.
    info.onOpenManual = [&shell, addresses, tell]
    { tell (TRANS ("Manual (PDF)"), openManual (shell, programFolder(), addresses)); };
    info.onOpenChangelog = [&shell, addresses, safe, tell]
    {
        // Read at the click rather than when the card opens, so a check that has finished in the
        // meantime counts. Without the main content or its checker the answer is false.
        const bool newer = safe != nullptr && safe->updates != nullptr &&
                           safe->updates->checks().aboutState() == AboutUpdateState::newer;
        tell (TRANS ("Changelog"), openChangelog (shell, programFolder(), addresses, newer));
    };
    info.onDownload = [&shell, addresses, tell] { tell (TRANS ("Download"), openDownloadPage (shell, addresses)); };
    info.onCheckForUpdates = [safe] (std::function<void (AboutOverlay::UpdateState)> done)
    {
        // When the main content is gone no check starts and done is not called.
        if (safe == nullptr)
            return;
        safe->updateChecks().checks().startUpdateCheck (false,
                                                        [done] (AboutUpdateState state, const juce::String& version) {
                                                            done ({(int)state, version});
                                                        });
    };
    // The card starts with what the shared checks already know, so an earlier result shows without
    // a new check.
    info.updateState = {(int)checks.aboutState(), checks.serverVersion()};
    juce::Logger::writeToLog ("Window | about shown");
    showAboutOverlay (this, std::move (info));
}
} // namespace sarnik
