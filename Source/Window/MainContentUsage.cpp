// The main content's part of the usage report: the recorder it owns, the
// counting triggers of its views, the counts of each finished library update
// and the one-time consent question.

#include "Window/MainContent.h"

#include "Core/Database/LibraryStore.h"
#include "UI/Controls/ConsentLists.h"
#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
namespace
{
/** The index of the "Music DNA" main tab and the id of the detail view's "Plugins" tab. */
constexpr int musicDnaTab = 2;
constexpr int pluginsDetailTab = 4;
} // namespace

void MainContent::createUsageRecorder()
{
    if (!store.isOpen())
        return;
    usage.reset();
    usage = std::make_unique<UsageRecorder> (port, store.dataFolder());
}

void MainContent::countUsageFeature (const juce::String& name, int n)
{
    if (usage != nullptr)
        usage->countFeature (name, n);
}

void MainContent::countScanOutcomes (const FolderScan::Progress& progress)
{
    if (usage != nullptr)
        sarnik::countScanOutcomes (*usage, progress);
}

void MainContent::showUsagePreview()
{
    if (usage == nullptr)
        return;
    const auto preview = store.dataFolder().getChildFile ("usage_preview.json");
    if (!usage->writePreview (preview))
    {
        juce::Logger::writeToLog ("Usage | preview not written");
        return;
    }
    if (const auto error = controller.shell.openWithDefaultApp (preview); error.isNotEmpty())
        juce::Logger::writeToLog ("Usage | preview not opened | " + error);
}

bool MainContent::isWindowBusy()
{
    const auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
    return controller.tourActive || libraryTab().readingActive() || libraryTab().isScanning()
           || (modal != nullptr && modal->getNumModalComponents() > 0) || library.importDialog().isVisible();
}

void MainContent::askUsageConsent()
{
    consentPromptPending = false;
    if (usage == nullptr || !store.isOpen())
        return;
    const bool holdsProject = libraryTab().projectRows().size() > 0;
    const int decision = consentPromptDecision (usage->consent(), holdsProject, isWindowBusy());
    if (decision == 2)
        consentPromptPending = true;
    if (decision != 0)
        return;

    juce::Logger::writeToLog ("Usage | consent question");
    DialogSpec question;
    question.title = TRANS ("Help make Sarnik better?");
    question.message = TRANS ("Sarnik can send a small anonymous report once a day. It helps decide which DAWs and "
                              "systems to support next. You can turn this off in Settings any time.");
    question.content = ConsentLists::usageLists();
    question.confirmText = TRANS ("Share anonymously");
    question.cancelText = TRANS ("No thanks");
    SarnikDialog::show (this, std::move (question),
                        [safe = juce::Component::SafePointer<MainContent> (this)] (int result)
                        {
                            if (safe != nullptr && safe->usage != nullptr)
                                safe->usage->setConsent (result == 1 ? consentGranted : consentDenied);
                        });
}

void MainContent::wireUsage()
{
    detailView->onTabClicked = [this, earlier = std::move (detailView->onTabClicked)] (int index)
    {
        if (earlier)
            earlier (index);
        if (detailView->tabIdAt (index) == pluginsDetailTab)
            countUsageFeature ("plugins.tab_opened", 1);
    };
    // Counted after the tab has switched; a click on the tab shown goes to onCurrentTabClicked.
    tabBar.onTabClicked = [this, earlier = std::move (tabBar.onTabClicked)] (int index)
    {
        if (earlier)
            earlier (index);
        if (index == musicDnaTab)
            countUsageFeature ("music_dna.opened", 1);
    };
    // After the list was read again: the end of the last request of an update asks the question.
    libraryTab().onRequestEnded = [this, earlier = std::move (libraryTab().onRequestEnded)] (
                                      int row, const FolderScan::Progress& progress)
    {
        countScanOutcomes (progress);
        if (earlier)
            earlier (row, progress);
        if (!libraryTab().readingActive())
            askUsageConsent();
    };
    auto& dialog = library.importDialog();
    dialog.onClose = [this, earlier = std::move (dialog.onClose)]
    {
        if (earlier)
            earlier();
        if (consentPromptPending)
            askUsageConsent();
    };
}
} // namespace sarnik
