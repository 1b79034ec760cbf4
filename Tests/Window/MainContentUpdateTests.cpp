// The main content's automatic update check without a window, against the loopback
// server: the notice with its two buttons, "Not now" stored for the next start, a
// newer version that brings it back and "Download" handed to the platform shell.

#include "App/Update/UpdateChecker.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/About/AboutOverlay.h"
#include "Window/MainContent.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Runs a MainContent through its update check and its manual link, and reads the outcome from
// three places: the visible SarnikDialog among the content's children, the captured log and the
// calls a recording shell collected. Messages wait in a queued dispatcher until the test drains
// it, so each step decides itself when results may arrive. The first test builds three contents
// one after another on the same store, so the version declined in one start is known to the next.
// The second leaves its store unopened and provokes a failed opening of the manual.
SarnikDialog* openNotice (juce::Component& content)
{
    // Hidden dialogs are passed over, so a null result means that no dialog is showing, not that
    // none exists.
    for (auto* child : content.getChildren())
        if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

/** Writes a setting and waits until the writer committed it. */
void storeSetting (LibraryStore& store, platform::QueuedMessageDispatcher& dispatcher, const juce::String& key,
                   const juce::String& value)
{
    AppConfig settings (store);
    settings.write (key, value);
    // The write is committed through the dispatcher, so the value is read back while draining.
    // ASSERT_TRUE returns without a value, which is why this helper has to be void.
    ASSERT_TRUE (dispatcher.drainUntil ([&] { return settings.read (key) == value; }, 5000)) << key;
}
} // namespace

TEST (MainContentUpdate, TheNoticeOffersTheDownloadAndNotNowKeepsThatVersionQuiet)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    // The inner block makes the contents, the store and the server end while the queued dispatcher
    // is still installed; only then is the previous one put back.
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::TempFolder data;
        test::LoopbackHttpServer server;
        server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
        LibraryStore store (data.folder);
        ASSERT_EQ (store.open(), "");
        const juce::String folder = server.address ("/downloads/sarnik/");
        // Stored before the first MainContent exists, so all three starts find the address in
        // place.
        storeSetting (store, *dispatcher, downloadFolderAddressKey, folder);
        RecordingPlatformShell shell (data.folder);
        test::LogCapture log;
        {
            MainContent content (store, shell, false);
            content.setSize (1100, 700);
            content.startAutomaticUpdateCheck();
            ASSERT_TRUE (dispatcher->drainUntil ([&] { return openNotice (content) != nullptr; }, 10000));
            auto* notice = openNotice (content);
            EXPECT_EQ (notice->confirmButton().getButtonText(), "Download");
            EXPECT_EQ (notice->cancelButton().getButtonText(), "Not now");
            EXPECT_TRUE (log.contains ("Update | server has 1.5.0, this is 1.4.2"));
            const auto shot = snapshotSaved (content, "update-notice");
            // The orange of the confirming button, at the left edge's inner side of the word.
            const auto button = notice->confirmButton().getBounds() + notice->getPosition();
            // The button's bounds are relative to the dialog, so the dialog's position was added
            // to reach the same pixel in the picture of the whole content.
            const auto orange = shot.getPixelAt (button.getX() + 6, button.getCentreY());
            // The four limits accept a range of orange: 0xffff8c00, which is 255, 140, 0, passes,
            // while white fails on green and blue.
            EXPECT_GT (orange.getRed(), 220) << orange.toDisplayString (false);
            EXPECT_GT (orange.getGreen(), 100) << orange.toDisplayString (false);
            EXPECT_LT (orange.getGreen(), 180) << orange.toDisplayString (false);
            EXPECT_LT (orange.getBlue(), 80) << orange.toDisplayString (false);
            notice->finish (0);
            AppConfig settings (store);
            // The answer 0 declines; the dismissed version reaches the settings only once the
            // queued write has run.
            EXPECT_TRUE (dispatcher->drainUntil ([&] { return settings.read (updateDismissedKey) == "1.5.0"; }, 5000));
            EXPECT_TRUE (shell.calls.empty());
        }
        {
            MainContent nextStart (store, shell, false);
            nextStart.setSize (1100, 700);
            // Without this the line logged by the first check would end the wait below at once,
            // and the missing notice would prove nothing.
            log.clear();
            nextStart.startAutomaticUpdateCheck();
            ASSERT_TRUE (dispatcher->drainUntil ([&] { return log.contains ("Update | server has"); }, 10000));
            // The log line may come before the last queued message, so the rest runs before the
            // test looks for a notice.
            dispatcher->drain();
            EXPECT_EQ (openNotice (nextStart), nullptr) << "declined before";
        }
        // The stored dismissal names 1.5.0 alone, so 1.5.1 has to bring the notice back.
        server.setDefaultReply ({200, R"({"version": "1.5.1"})", {}, false, false});
        {
            MainContent content (store, shell, false);
            content.setSize (1100, 700);
            content.startAutomaticUpdateCheck();
            ASSERT_TRUE (dispatcher->drainUntil ([&] { return openNotice (content) != nullptr; }, 10000));
            openNotice (content)->finish (1);
            // The shell is shared by all three starts, so exactly one call also shows that the
            // second start opened nothing.
            ASSERT_EQ (shell.calls.size(), 1u);
            // The file name is appended directly, which is why the stored folder address ends in a
            // slash.
            EXPECT_EQ (shell.calls[0].argument, folder + downloadFileName());
        }
        store.close();
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}
TEST (MainContentUpdate, TheAboutCardSaysWhereTheManualIsWhenTheSystemCannotOpenIt)
{
    test::TempFolder data;
    LibraryStore store (data.folder);
    RecordingPlatformShell shell (data.folder);
    MainContent content (store, shell, false);
    content.setSize (1100, 700);
    content.showAbout();
    AboutOverlay* about = nullptr;
    for (auto* child : content.getChildren())
        if (auto* card = dynamic_cast<AboutOverlay*> (child))
            about = card;
    ASSERT_NE (about, nullptr);

    // Handed to the system: nothing more on screen.
    about->manualLink().onClick();
    // The checks below read the last recorded call, so there has to be one.
    ASSERT_FALSE (shell.calls.empty());
    EXPECT_EQ (openNotice (content), nullptr);

    // No program opens files or addresses here: the window names the place.
    shell.failWith ("xdg-open: No such file or directory");
    about->manualLink().onClick();
    auto* notice = openNotice (content);
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->setup().title, "Manual (PDF)");
    // The place named in the message must be the very argument the shell was given, and the shell
    // records it even when it fails.
    EXPECT_EQ (notice->setup().message, "The system could not open it. You find it here: " + shell.calls.back().argument);
    EXPECT_TRUE (shell.calls.back().argument.endsWith ("Sarnik_Manual.pdf")) << shell.calls.back().argument;
    notice->finish (0);
    about->close();
}
} // namespace sarnik
