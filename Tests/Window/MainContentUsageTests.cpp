// The main content's usage report without a window: no recorder without a
// library, the consent question that waits for the import dialog, the counts of
// a finished read, the Music DNA tab's count and the preview file.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "UI/Controls/SarnikDialog.h"
#include "Window/MainContent.h"
#include "Window/UsageReporting.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks when a MainContent has a usage recorder, when the consent question may appear, what is
// counted before and after the answer, and what remains in usage.json at the end. The long test is
// one story whose steps build on each other: an import, the closing of its dialog, the answer,
// clicks on the tabs and the preview. Nothing queued runs until the test drains the dispatcher,
// and folder scans advance because the test polls them. The question and the later notice are both
// found as the visible SarnikDialog among the content's children, so one has to be gone before the
// other is looked for.
SarnikDialog* openDialog (juce::Component& content)
{
    for (auto* child : content.getChildren())
        if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

TEST (MainContentUsage, WithoutALibraryThereIsNoRecorderAndNoQuestion)
{
    test::TempFolder folder;
    const auto dataFolder = folder.file ("data");
    // The store is never opened, and that is what leaves the content without a recorder.
    LibraryStore store (dataFolder);
    RecordingPlatformShell shell (dataFolder);
    MainContent content (store, shell, false);
    EXPECT_EQ (content.usageReport().usageRecorder(), nullptr);
    // This and the calls below must cope with a null recorder: no question opens or stays pending,
    // the shell is not called and no file is written.
    content.usageReport().countUsageFeature ("plugins.tab_opened", 1);
    content.askUsageConsent();
    EXPECT_EQ (openDialog (content), nullptr);
    EXPECT_FALSE (content.usageReport().isConsentPromptPending());
    content.usageReport().showUsagePreview();
    EXPECT_TRUE (shell.calls.empty());
    EXPECT_FALSE (folder.file ("data/usage.json").exists());
}

TEST (MainContentUsage, TheQuestionWaitsForTheImportDialogAndTheAnswerDecidesWhatCounts)
{
    const auto fixtures = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
    const auto set = fixtures.getChildFile ("automation.als");
    // Skipping comes before the dispatcher is replaced, so there is nothing to restore on this way
    // out.
    if (!set.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::TempFolder data, music;
        ASSERT_TRUE (music.file ("songs").createDirectory());
        ASSERT_TRUE (set.copyFileTo (music.file ("songs/automation.als")));
        // The extension makes it a candidate for the scan, but plain text is no set; it provides
        // the one unreadable file expected below.
        ASSERT_TRUE (music.file ("songs/junk.als").replaceWithText ("not a set"));
        LibraryStore store (data.folder);
        ASSERT_EQ (store.open(), "");
        RecordingPlatformShell shell (data.folder);
        test::LogCapture log;
        {
            MainContent content (store, shell, false);
            content.setSize (1100, 700);
            // Fatal, because the recorder is dereferenced from here on.
            ASSERT_NE (content.usageReport().usageRecorder(), nullptr);
            EXPECT_TRUE (data.file ("usage.json").existsAsFile()) << "written at once";
            content.askUsageConsent();
            EXPECT_EQ (openDialog (content), nullptr) << "an empty library is not asked";
            // Nothing stays pending from this early call, so the question that comes later is owed
            // to the import.
            EXPECT_FALSE (content.usageReport().isConsentPromptPending());

            content.addImportFolders ({music.folder});
            // At most 3000 rounds with a pause of 10 ms each, about 30 seconds plus the work
            // itself. Every round drains the queue and polls the scan by hand.
            for (int waited = 0; waited < 30000 && content.logic().readingActive(); waited += 10)
            {
                dispatcher->drain();
                content.libraryTab().pollFolderScan();
                juce::Thread::sleep (10);
            }
            // Tells a finished read from a loop that ran out of time.
            ASSERT_FALSE (content.logic().readingActive());
            // The read ended with the import dialog open: the question waits for it.
            EXPECT_EQ (openDialog (content), nullptr);
            EXPECT_TRUE (content.usageReport().isConsentPromptPending());
            const auto& errors = content.usageReport().usageRecorder()->counters().errors;
            EXPECT_EQ (errors.count ("scan.unreadable.ableton"), 1u) << "counted before the question";
            // The folder held two files: one is counted here, and one error was counted above.
            EXPECT_EQ (content.usageReport().usageRecorder()->counters().countedFiles.size(), 1);

            content.mainTabs().clickTab (2);
            // Going back to the first tab matters later too: the first click on Music DNA after
            // consent must be a real switch.
            content.mainTabs().clickTab (0);
            EXPECT_TRUE (content.usageReport().usageRecorder()->counters().features.empty()) << "no feature counts before consent";

            ASSERT_TRUE (content.libraryView().importDialog().onClose);
            // Calling the callback stands in for closing the dialog. The question must open within
            // this call, as nothing is drained before the search.
            content.libraryView().importDialog().onClose();
            auto* question = openDialog (content);
            ASSERT_NE (question, nullptr);
            EXPECT_TRUE (log.contains ("Usage | consent question"));
            EXPECT_FALSE (content.usageReport().isConsentPromptPending());
            // Only a click says yes: Return does nothing and the yes button takes no keyboard focus.
            EXPECT_FALSE (question->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            EXPECT_EQ (openDialog (content), question);
            EXPECT_EQ (content.usageReport().usageRecorder()->consent(), consentNotAsked);
            EXPECT_FALSE (question->confirmButton().getWantsKeyboardFocus());
            // The answer takes effect within the click, so the consent is read without draining.
            // The question pointer is not used after this.
            question->confirmButton().onClick();
            EXPECT_EQ (content.usageReport().usageRecorder()->consent(), consentGranted);
            EXPECT_TRUE (log.contains ("Usage | consent granted"));
            content.askUsageConsent();
            EXPECT_EQ (openDialog (content), nullptr) << "asked once";

            // Granted: switching to Music DNA counts, a click on it while shown does not.
            content.mainTabs().clickTab (2);
            content.mainTabs().clickTab (2);
            content.mainTabs().clickTab (0);
            content.mainTabs().clickTab (2);
            // Traced: 0 to 2 counts one, 2 to 2 adds nothing, going to 0 adds nothing here, and 0
            // to 2 makes two. The visit before consent is not added afterwards.
            EXPECT_EQ (content.usageReport().usageRecorder()->counters().features.at ("music_dna.opened"), 2);

            content.usageReport().showUsagePreview();
            const auto preview = data.file ("usage_preview.json");
            ASSERT_TRUE (preview.existsAsFile());
            ASSERT_FALSE (shell.calls.empty());
            // The shell gets the full path of the file just written, and the notice further down
            // has to name the same path.
            EXPECT_EQ (shell.calls.back().argument, preview.getFullPathName());
            EXPECT_EQ (openDialog (content), nullptr);
            // No program to open it: the window says where the file is.
            shell.failWith ("xdg-open: No such file or directory");
            content.usageReport().showUsagePreview();
            auto* notice = openDialog (content);
            ASSERT_NE (notice, nullptr);
            EXPECT_EQ (notice->setup().title, "Usage data");
            EXPECT_EQ (notice->setup().message,
                       "The system could not open it. You find it here: " + preview.getFullPathName());
            notice->finish (0);
            shell.failWith ({});
            // A send still under way is given time to end before the content is destroyed at the
            // end of this block.
            EXPECT_TRUE (dispatcher->drainUntil ([&] { return !content.usageReport().usageRecorder()->isSending(); }, 5000));
        }
        // Read only after the content is gone, so the file shows the state left by its end: no
        // longer running, with both Music DNA visits kept.
        const auto stored = juce::JSON::parse (data.file ("usage.json").loadFileAsString());
        EXPECT_FALSE ((bool) stored["running"]);
        EXPECT_EQ ((int) stored["features"]["music_dna.opened"], 2);
        store.close();
        // Messages left after closing the store run here, while the store object and the queued
        // dispatcher still exist.
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}
} // namespace sarnik
