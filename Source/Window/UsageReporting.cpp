#include "Window/UsageReporting.h"

#include "App/Content/MainContentController.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Database/LibraryStore.h"
#include "UI/Controls/ConsentLists.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/FileReveal.h"
#include "Window/ProjectHost.h"
#include "Window/UsageReportingHost.h"

namespace sarnik
{
namespace
{
/** The index of the "Music DNA" main tab and the id of the detail view's "Plugins" tab. */
constexpr int musicDnaTab = 2;
constexpr int pluginsDetailTab = 4;
} // namespace

UsageReporting::UsageReporting (UsageReportingHost& owner) : content (owner)
{
    countPluginsTab();
    countMusicDna();
    countUpdatesAndAsk();
    askAfterImportDialog();
    createUsageRecorder();
}

UsageReporting::~UsageReporting()
{
    stopTimer();
}

void UsageReporting::createUsageRecorder()
{
    if (!content.libraryStore().isOpen())
        return;
    usage.reset();
    usage = std::make_unique<UsageRecorder> (content.libraryPort(), content.libraryStore().dataFolder());
}

void UsageReporting::countUsageFeature (const juce::String& name, int n)
{
    if (usage != nullptr)
        usage->countFeature (name, n);
}

void UsageReporting::countScanOutcomes (const FolderScan::Progress& progress)
{
    if (usage != nullptr)
        sarnik::countScanOutcomes (*usage, progress);
}

void UsageReporting::showUsagePreview()
{
    if (usage == nullptr)
        return;
    const auto preview = content.libraryStore().dataFolder().getChildFile ("usage_preview.json");
    if (!usage->writePreview (preview))
    {
        juce::Logger::writeToLog ("Usage | preview not written");
        return;
    }
    if (const auto error = content.logic().shell.openWithDefaultApp (preview); error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Usage | preview not opened | " + error);
        // Said in the settings window its button is in: a notice in the main window behind it
        // would be unseen and hold every click of the settings window.
        auto* window = content.settingsWindow();
        showNotOpened (window != nullptr ? (juce::Component*) window : &content.contentComponent(), TRANS ("Usage data"),
                       preview.getFullPathName());
    }
}

bool UsageReporting::isWindowBusy()
{
    const auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
    return isTyping() || content.logic().tourActive || content.libraryTab().readingActive() || content.libraryTab().isScanning() ||
           (modal != nullptr && modal->getNumModalComponents() > 0) || content.libraryView().importDialog().isVisible();
}

bool UsageReporting::isTyping()
{
    // A question that pops up under typing fingers gets keys meant for the field: a field with
    // the focus counts as typed in until its text stayed the same from one look to the next.
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    if (field == nullptr)
    {
        watchedField = nullptr;
        return false;
    }
    const auto text = field->getText();
    const bool typed = field != watchedField.getComponent() || text != watchedText;
    watchedField = field;
    watchedText = text;
    return typed;
}

void UsageReporting::askUsageConsent()
{
    consentPromptPending = false;
    if (usage == nullptr || !content.libraryStore().isOpen())
        return;
    const bool holdsProject = content.libraryTab().projectRows().size() > 0;
    const int decision = consentPromptDecision (usage->consent(), holdsProject, isWindowBusy());
    if (decision == 2)
    {
        consentPromptPending = true;
        startTimer (1000);
    }
    if (decision != 0)
        return;
    stopTimer();

    juce::Logger::writeToLog ("Usage | consent question");
    DialogSetup question;
    question.title = TRANS ("Help make Sarnik better?");
    question.message = TRANS ("Sarnik can send a small anonymous report once a day. It helps decide which DAWs and "
                              "systems to support next. You can turn this off in Settings any time.");
    question.content = ConsentLists::usageLists();
    question.confirmText = TRANS ("Share anonymously");
    question.cancelText = TRANS ("No thanks");
    // It may open by itself: no key says yes, Escape still says no.
    question.clickOnlyConfirms = true;
    SarnikDialog::show (&content.contentComponent(), std::move (question),
                        [this, safe = juce::Component::SafePointer<juce::Component> (&content.contentComponent())] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            if (usage != nullptr)
                                usage->setConsent (result == 1 ? consentGranted : consentDenied);
                            if (auto* window = content.settingsWindow())
                                window->setUsageSharing (result == 1);
                        });
}

void UsageReporting::connectUsageSettings (SettingsWindow& window)
{
    window.setUsageSharing (usage != nullptr && usage->consent() == consentGranted);
    window.onUsageSharingChanged = [this, &window] (bool on)
    {
        if (usage == nullptr)
            return;
        usage->setConsent (on ? consentGranted : consentDenied);
        window.setUsageSharing (on);
    };
    window.onShowUsageData = [this] { showUsagePreview(); };
}

void UsageReporting::timerCallback()
{
    if (!consentPromptPending)
        stopTimer();
    else if (!isWindowBusy())
        askUsageConsent();
}

void UsageReporting::countPluginsTab()
{
    auto& detailView = content.projectDetailView();
    detailView.onTabClicked = [this, earlier = std::move (detailView.onTabClicked)] (int index)
    {
        if (earlier)
            earlier (index);
        if (content.projectDetailView().tabIdAt (index) == pluginsDetailTab)
            countUsageFeature ("plugins.tab_opened", 1);
    };
}

void UsageReporting::countMusicDna()
{
    // Counted after the tab has switched; a click on the tab shown goes to onCurrentTabClicked.
    auto& tabBar = content.mainTabs();
    tabBar.onTabClicked = [this, earlier = std::move (tabBar.onTabClicked)] (int index)
    {
        if (earlier)
            earlier (index);
        if (index == musicDnaTab)
            countUsageFeature ("music_dna.opened", 1);
    };
}

void UsageReporting::countUpdatesAndAsk()
{
    // After the list was read again: the end of the last request of an update asks the question.
    auto& tab = content.libraryTab();
    tab.onRequestEnded =
        [this, earlier = std::move (tab.onRequestEnded)] (int row, const FolderScan::Progress& progress)
    {
        countScanOutcomes (progress);
        if (earlier)
            earlier (row, progress);
        if (!content.libraryTab().readingActive())
            askUsageConsent();
    };
}

void UsageReporting::askAfterImportDialog()
{
    auto& dialog = content.libraryView().importDialog();
    dialog.onClose = [this, earlier = std::move (dialog.onClose)]
    {
        if (earlier)
            earlier();
        if (consentPromptPending)
            askUsageConsent();
    };
}
} // namespace sarnik
