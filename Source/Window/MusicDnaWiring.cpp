/*
 * Builds the describe flow and the tab's controller and answers the host calls of both. The
 * constructor hands each its settings access and a reference to this object; the flow is made
 * first because the controller is given a reference to it, and the destructor takes them down in
 * reverse. Results of the flow come back through callbacks into the tab, the settings window and
 * the usage report. Answers that need the store, the settings or a window ask the content host at
 * the moment of the call.
 */
#include "Window/MusicDnaWiring.h"

#include "App/Content/MainContentController.h"
#include "App/Service/DownloadsFolder.h"
#include "App/Usage/UsageSender.h"
#include "Core/Database/LibraryStore.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/MusicDna/MusicDnaDescribe.h"
#include "UI/MusicDna/MusicDnaTab.h"
#include "UI/MusicDna/MusicDnaUndated.h"
#include "Window/FileReveal.h"
#include "Window/MusicDnaWiringHost.h"
#include "Window/SettingsHost.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
MusicDnaWiring::MusicDnaWiring (MusicDnaWiringHost& owner, MusicDnaTab& view) : content (owner), tab (view)
{
    const auto database = content.libraryStore().databaseFile();
    DnaSummaryService service;
    const auto address = content.libraryPort().read (dnaSummaryAddressKey);
    // An empty setting leaves the address that DnaSummaryService starts with.
    if (address.isNotEmpty())
        service.address = address;
    // Read at each call, unlike the address, so a token stored after construction is still found.
    service.token = [this] { return content.libraryPort().read (usageIngestTokenKey); };
    service.transports = [] { return makeServiceTransport(); };
    DnaSummaryFlow::Callbacks callbacks;
    callbacks.onSummary = [this] (const MusicDnaSummaryView& summary) { tab.setSummary (summary); };
    callbacks.onDescribeStatus = [this] (const juce::String& text) { tab.setDescribeStatus (text); };
    callbacks.onSampleNamesChanged = [this] (bool on) {
        // Without a settings window there is no switch to bring up to date.
        if (auto* window = content.settings().settingsWindow())
            window->setSampleNamesForDna (on);
    };
    callbacks.countUsage = [this] { content.usageReport().countUsageFeature ("music_dna.summary", 1); };
    // The host bases are private, so the cast has to happen here: make_unique could not convert
    // this object to them itself. The service and the callbacks are moved and are empty shells
    // afterwards.
    flow = std::make_unique<DnaSummaryFlow> (database, content.logic().shell.dataFolder().getChildFile ("dna_summary.json"),
                                             settingsAccess(),
                                             std::move (service), static_cast<DnaSummaryHost&> (*this),
                                             std::move (callbacks));
    dna = std::make_unique<MusicDnaController> (database, settingsAccess(), tab, static_cast<MusicDnaHost&> (*this), *flow);
}

MusicDnaWiring::~MusicDnaWiring()
{
    // The controller goes first, as it was given a reference to the flow.
    dna.reset();
    flow.reset();
}

// Reads and writes go through this object, so the functions may be called only while it lives.
DnaSummarySettings MusicDnaWiring::settingsAccess()
{
    DnaSummarySettings settings;
    settings.read = [this] (const juce::String& key) { return content.libraryPort().read (key); };
    settings.write = [this] (const juce::String& key, const juce::String& value) { content.libraryPort().write (key, value); };
    return settings;
}

void MusicDnaWiring::tabShown()
{
    dna->showMainTab();
}

void MusicDnaWiring::libraryChanged()
{
    dna->invalidateDnaFigures();
}

bool MusicDnaWiring::isLibraryOpen()
{
    return content.libraryStore().isOpen();
}

bool MusicDnaWiring::isTourShowingExamples()
{
    return content.logic().tourActive;
}

WriteQueue* MusicDnaWiring::writeQueue()
{
    return content.libraryStore().writeQueue();
}

void MusicDnaWiring::markLibraryChanged()
{
    content.markLibraryChanged();
}

std::shared_ptr<MusicDnaUndatedBox> MusicDnaWiring::makeUndatedBox (const std::vector<DnaSongYearRow>& rows)
{
    return std::make_shared<MusicDnaUndatedPanel> (rows);
}

void MusicDnaWiring::showDialog (Message message, std::shared_ptr<MusicDnaUndatedBox> box)
{
    DialogSetup shown;
    shown.title = message.title;
    shown.message = message.message;
    shown.confirmText = message.confirm;
    shown.cancelText = message.cancel;
    shown.escapeCancels = true;
    shown.width = message.width;
    // The dialog takes a component, which the box interface does not promise. A null box, or one
    // of another type, leaves the dialog with its texts only.
    if (auto panel = std::dynamic_pointer_cast<MusicDnaUndatedPanel> (box))
        shown.content = std::static_pointer_cast<juce::Component> (panel);
    auto done = std::move (message.onResult);
    // Result 1 is the confirm button and reaches the caller as true; anything else, such as 0,
    // arrives as false.
    SarnikDialog::show (&content.contentComponent(), std::move (shown), [done] (int result) {
        if (done)
            done (result == 1);
    });
}

juce::File MusicDnaWiring::downloads()
{
    return downloadsFolder();
}

bool MusicDnaWiring::openInBrowser (const juce::File& page)
{
    // The shell answers with a text; an empty one counts as opened.
    return content.logic().shell.openWithDefaultApp (page).isEmpty();
}

void MusicDnaWiring::showInFolder (const juce::File& file)
{
    revealOrSayWhere (content.logic().shell, &content.contentComponent(), file);
}

std::shared_ptr<MusicDnaDescribePanel> MusicDnaWiring::makeDescribePanel (const DnaSummaryChoices& choices, int height)
{
    return std::make_shared<MusicDnaDescribeView> (choices, height);
}

std::optional<std::pair<int, int>> MusicDnaWiring::topWindowSize()
{
    // A component without a parent is its own top level, so this can be the content's size instead
    // of a window's.
    if (auto* top = content.contentComponent().getTopLevelComponent())
        return std::make_pair (top->getWidth(), top->getHeight());
    return std::nullopt;
}

void MusicDnaWiring::showDialog (std::shared_ptr<MusicDnaDescribePanel> panel, Dialog dialog)
{
    DialogSetup shown;
    shown.title = dialog.title;
    shown.message = dialog.message;
    shown.confirmText = dialog.confirm;
    shown.cancelText = dialog.cancel;
    shown.escapeCancels = true;
    shown.width = dialog.width;
    shown.canConfirm = dialog.canConfirm;
    shown.onConfirm = dialog.onConfirm;
    // The same cast as for the years dialog: a panel that is no MusicDnaDescribeView is not shown.
    if (auto view = std::dynamic_pointer_cast<MusicDnaDescribeView> (panel))
        shown.content = std::static_pointer_cast<juce::Component> (view);
    auto done = std::move (dialog.onResult);
    SarnikDialog::show (&content.contentComponent(), std::move (shown), [done] (int result) {
        if (done)
            done (result == 1);
    });
}

void MusicDnaWiring::refreshConfirmOf (MusicDnaDescribePanel& panel)
{
    // The dialog is found by its content component; a panel that is no component is ignored.
    if (auto* view = dynamic_cast<juce::Component*> (&panel))
        SarnikDialog::recheckConfirm (view);
}

void MusicDnaWiring::closeDialogOf (MusicDnaDescribePanel& panel)
{
    if (auto* view = dynamic_cast<juce::Component*> (&panel))
        SarnikDialog::cancelOpen (view);
}

void MusicDnaWiring::copyText (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}
} // namespace sarnik
