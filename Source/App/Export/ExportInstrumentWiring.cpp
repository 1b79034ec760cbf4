/*
 * Connects an export panel to the installed plugin list, the stored choice and the background
 * readers. openExportInstrumentLists builds one shared Lists, fills the card and then installs the
 * panel's hooks, which keep Lists alive from then on. Target changes, showing the panel and reader
 * answers that bring new rows go the same way: rebuild the rows, start a new count, then show the
 * current instrument. A pick is resolved to an installed entry, given an identity if it lacks one,
 * stored in the settings and announced. Handlers that touch the panel lock its weak pointer first
 * and stop when it is gone.
 */
#include "App/Export/ExportInstrumentWiring.h"

#include "App/Export/ExportInstrumentChoices.h"

#include "Core/Export/Runs/ExportOptionTexts.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PluginJobAnswers.h"
#include "Core/Plugins/StockDevices.h"

namespace sarnik
{
namespace
{
// Limit in milliseconds for the class id query inside a pick. The pick goes on only when that call
// returns, so a higher value can keep the user waiting longer.
constexpr int classIdLimitMs = 5000;

juce::String text (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

/** Everything the handlers of one panel share; they hold it, it holds the panel weakly. */
struct Lists
{
    // The panel's handlers hold this: it goes with the panel, whose count job may still
    // have the library open.
    ~Lists() { waitForInstrumentCounts(); }

    std::weak_ptr<ExportInstrumentPanel> panel;
    ExportInstrumentSetup setup;
    // rowsFor and storedChoice read the family from here and not from their target argument, so
    // onExportTargetChanged sets it before it calls them.
    juce::String family = "vst3";
    std::shared_ptr<StateReadController> states;
    // True only while onQuietPick runs a pick; notifyPick then leaves out onInstrumentChanged but
    // still calls the panel's listener and updates the sound.
    bool quiet = false;
    std::unique_ptr<Vst3VendorReader> vendors;
    std::unique_ptr<ClapDescriptorReader> descriptors;

    InstalledPluginList* list() const
    {
        // Asked anew on each use, so a list that is scanned later is noticed. Null stands alike
        // for no hook, no list and no finished scan; rowsFor then offers the stock rows alone.
        auto* installed = setup.installedPlugins ? setup.installedPlugins() : nullptr;
        return installed != nullptr && installed->scanned ? installed : nullptr;
    }

    std::vector<ExportInstrumentItem> rowsFor (int target) const
    {
        const auto key = instrumentTargetKey (target);
        if (const auto* installed = list())
            return exportInstrumentItems (*installed, family, vendors.get(), descriptors.get(), key,
                                          targetAllowsClap (target));
        return stockInstrumentItems (key);
    }

    ExportInstrumentChoice storedChoice (int target) const
    {
        auto choice = readExportInstrumentChoice (*setup.settings, family);
        // The targets of family "vst3" share one stored choice. A CLAP picked for target 2 reads
        // as no instrument on target 1, but it stays in the settings and is back when target 2 is.
        if (choice.format == "clap" && !targetAllowsClap (target))
            return {};
        return choice;
    }

    ExportInstrumentChoice cardChoice (const ExportInstrumentPanel& shown) const
    {
        // Built from what the card shows and not from the settings. The format is worked out from
        // the card's present rows, so it matters whether this runs before or after
        // showInstruments.
        const auto current = shown.currentInstrument();
        ExportInstrumentChoice choice;
        choice.format = currentInstrumentFormat (shown.currentInstrument(), shown.instrumentRows(), family).toStdString();
        choice.pluginId = current.pluginId.toStdString();
        choice.name = current.name.toStdString();
        choice.vendor = current.vendor.toStdString();
        if (choice.format == "clap" && !targetAllowsClap (shown.exportTarget()))
            return {};
        return choice;
    }

    void ensureState (const std::shared_ptr<ExportInstrumentPanel>& shown, const ExportInstrumentChoice& choice)
    {
        // Used while there is no scanned list. It has the same const type as the real one, so the
        // conditional below passes a reference and copies no list.
        static const InstalledPluginList noList;
        const auto* installed = list();
        ensureInstrumentDefaultState (shown, choice, installed != nullptr ? *installed : noList, *states);
    }

    void updateSound (int target)
    {
        if (setup.updateCardSound)
            setup.updateCardSound (target, list() != nullptr);
    }
};

void refreshClapDescriptors (const std::shared_ptr<Lists>& lists);
void refreshVst3Vendors (const std::shared_ptr<Lists>& lists);

void onVst3VendorsRead (const std::weak_ptr<Lists>& weak)
{
    const auto lists = weak.lock();
    const auto shown = lists != nullptr ? lists->panel.lock() : nullptr;
    // A late report after a switch to Logic Pro must not put VST3 rows on its card.
    if (shown == nullptr || lists->list() == nullptr || lists->family != "vst3")
        return;
    const auto target = shown->exportTarget();
    auto rows = lists->rowsFor (target);
    const auto& old = shown->instrumentRows();
    // Compares what identifies a row; a different number of rows settles it without the loop. If
    // nothing differs, only the vendor texts are new, so the card keeps its rows and no new
    // project count is started.
    bool same = rows.size() == old.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].file == old[i].file && rows[i].name == old[i].name && rows[i].format == old[i].format
               && rows[i].pluginId == old[i].pluginId;
    if (same)
    {
        juce::StringArray vendors;
        for (const auto& row : rows)
            vendors.add (row.fileVendor);
        shown->setReaderVendors (vendors);
        return;
    }
    shown->showInstruments (std::move (rows));
    startInstrumentCountJob (shown, lists->setup.databaseFile);
    // Read after the rows have changed, so that the format is looked up among the new ones. The
    // card's own instrument is kept here, not the stored choice.
    const auto current = shown->currentInstrument();
    ExportInstrumentChoice choice;
    choice.format = currentInstrumentFormat (shown->currentInstrument(), shown->instrumentRows(), "vst3").toStdString();
    choice.pluginId = current.pluginId.toStdString();
    choice.name = current.name.toStdString();
    choice.vendor = current.vendor.toStdString();
    showCurrentInstrument (*shown, choice, lists->list());
}

void refreshVst3Vendors (const std::shared_ptr<Lists>& lists)
{
    const auto shown = lists->panel.lock();
    if (shown == nullptr || lists->list() == nullptr)
        return;
    // Audio Units need nothing from this reader, and a job left over from a VST3 target would only
    // bring answers that onVst3VendorsRead drops.
    if (lists->family != "vst3")
    {
        lists->vendors->stopJob();
        return;
    }
    const auto target = shown->exportTarget();
    // Target 0 has the family "vst3" as well, but starts no reading.
    if (target < 1 || target > 5)
        return;
    // A file whose kind its bundle does not tell is off the list until the jobs have asked it.
    std::vector<juce::File> files;
    for (const auto& entry : usableInstalledPlugins (*lists->list()))
        if (entry.format == "vst3" && (entry.instrumentKind == 0 || entry.vendor.empty() || entry.pluginId.empty())
            && juce::File::isAbsolutePath (text (entry.path)))
            files.emplace_back (text (entry.path));
    // The reader belongs to Lists, so a strong pointer in its callback could keep Lists alive
    // through its own member.
    std::weak_ptr<Lists> weak = lists;
    lists->vendors->refresh (files, [weak] { onVst3VendorsRead (weak); });
}

void onClapDescriptorsRead (const std::weak_ptr<Lists>& weak)
{
    const auto lists = weak.lock();
    const auto shown = lists != nullptr ? lists->panel.lock() : nullptr;
    // An answer for a hidden panel is dropped; onExportWindowVisibility asks for the descriptors
    // again once the panel shows a target that takes CLAP.
    if (shown == nullptr || lists->list() == nullptr || !shown->isPanelVisible())
        return;
    // Adds to the installed list itself, so the rows, the current instrument and the state check
    // below all work on the same entries.
    expandClapInstruments (*lists->list(), *lists->descriptors);
    const auto target = shown->exportTarget();
    shown->showInstruments (lists->rowsFor (target));
    startInstrumentCountJob (shown, lists->setup.databaseFile);
    // The stored choice is shown again, since its entry may have joined the list only now.
    const auto choice = lists->storedChoice (target);
    showCurrentInstrument (*shown, choice, lists->list());
    lists->ensureState (shown, choice);
}

void refreshClapDescriptors (const std::shared_ptr<Lists>& lists)
{
    const auto* installed = lists->list();
    if (installed == nullptr)
        return;
    std::vector<juce::File> files;
    for (const auto& entry : installed->entries)
        if (entry.format == "clap" && juce::File::isAbsolutePath (text (entry.path)))
            files.emplace_back (text (entry.path));
    std::weak_ptr<Lists> weak = lists;
    lists->descriptors->refresh (files, [weak] { onClapDescriptorsRead (weak); });
}

void onExportTargetChanged (const std::shared_ptr<Lists>& lists, int target)
{
    const auto shown = lists->panel.lock();
    if (shown == nullptr)
        return;
    // Set first: the rows, the stored choice and refreshVst3Vendors below all depend on the
    // family.
    lists->family = instrumentFamilyOf (target);
    if (shown->targetListener)
        shown->targetListener (target);
    // Read after targetListener has run, so the work below follows the panel's state at this point
    // and not the argument.
    const auto current = shown->exportTarget();
    shown->showInstruments (lists->rowsFor (current));
    startInstrumentCountJob (shown, lists->setup.databaseFile);
    refreshVst3Vendors (lists);
    if (lists->list() != nullptr && targetAllowsClap (current))
        refreshClapDescriptors (lists);
    const auto choice = lists->storedChoice (current);
    showCurrentInstrument (*shown, choice, lists->list());
    lists->updateSound (current);
    lists->ensureState (shown, choice);
    // Comes last, when the rows, the instrument and the sound of the new target are in place.
    if (lists->setup.applyPendingSoundUse)
        lists->setup.applyPendingSoundUse();
}

// Ends all three readers when the panel closes. Hiding the panel leaves the descriptor job
// running, as its answer is ignored while the panel is hidden.
void stopInstrumentReaders (Lists& lists)
{
    lists.states->cancel();
    lists.vendors->stopJob();
    lists.descriptors->stopJob();
}

void onExportWindowVisibility (const std::shared_ptr<Lists>& lists)
{
    const auto shown = lists->panel.lock();
    if (shown == nullptr)
        return;
    if (!shown->isPanelVisible())
    {
        lists->states->cancel();
        lists->vendors->stopJob();
        return;
    }
    if (lists->list() == nullptr)
        return;
    const auto target = shown->exportTarget();
    // Read before showInstruments replaces the rows, because the format of the current instrument
    // is looked up among them.
    const auto choice = lists->cardChoice (*shown);
    shown->showInstruments (lists->rowsFor (target));
    startInstrumentCountJob (shown, lists->setup.databaseFile);
    refreshVst3Vendors (lists);
    if (targetAllowsClap (target))
        refreshClapDescriptors (lists);
    showCurrentInstrument (*shown, choice, lists->list());
    lists->updateSound (target);
    lists->ensureState (shown, choice);
    if (target >= 1 && target <= 5 && lists->setup.onInstrumentChanged)
        lists->setup.onInstrumentChanged();
}

// Called once a pick is stored and shown, so that the hook and the listener already find the new
// instrument.
void notifyPick (Lists& lists, ExportInstrumentPanel& shown)
{
    if (!lists.quiet && lists.setup.onInstrumentChanged)
        lists.setup.onInstrumentChanged();
    if (shown.instrumentListener)
        shown.instrumentListener();
    lists.updateSound (shown.exportTarget());
}

int itemIndexOfEntry (const InstalledPlugin& entry, const std::vector<ExportInstrumentItem>& rows)
{
    // File and name must both match, since several instruments of one CLAP file share its path.
    // Stock rows have no file and never match.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].file.isNotEmpty() && juce::File::isAbsolutePath (rows[i].file)
            && juce::File::isAbsolutePath (text (entry.path)) && juce::File (rows[i].file) == juce::File (text (entry.path))
            && rows[i].name == text (entry.name))
            return (int) i;
    return -1;
}

// The index runs through three ranges: below 0 is no instrument, then come the stock devices, then
// the plugin rows. With 3 stock devices, 2 is the last device and 3 the first plugin, read as
// rows[3] with nothing subtracted. On a false return the stored choice is as it was.
bool chooseExportInstrument (const std::shared_ptr<Lists>& lists, int index)
{
    const auto shown = lists->panel.lock();
    if (shown == nullptr)
        return false;
    auto& settings = *lists->setup.settings;
    const auto target = shown->exportTarget();
    const auto key = instrumentTargetKey (target);

    if (index < 0)
    {
        writeExportInstrumentChoice (settings, {}, lists->family);
        shown->setCurrentInstrument ({}, {}, {}, false);
        // Without a plugin there is no state to wait for, so a running read is cancelled and both
        // flags are cleared; a stock pick does the same.
        lists->states->cancel();
        shown->setInstrumentFlags (false, false);
        notifyPick (*lists, *shown);
        return true;
    }

    const auto& stock = stockDevices (key.toStdString());
    if ((std::size_t) index < stock.size())
    {
        const auto& device = stock[(std::size_t) index];
        ExportInstrumentChoice choice;
        // The family is stored as the format, although the card's row says "stock"; the id is
        // built as in stockInstrumentItems.
        choice.format = lists->family.toStdString();
        choice.pluginId = stockDeviceId (key.toStdString(), device.key);
        choice.name = device.name;
        choice.vendor = device.vendor;
        writeExportInstrumentChoice (settings, choice, lists->family);
        showCurrentInstrument (*shown, choice, lists->list());
        lists->states->cancel();
        shown->setInstrumentFlags (false, false);
        notifyPick (*lists, *shown);
        return true;
    }

    const auto rows = shown->instrumentRows();
    auto* installed = lists->list();
    if (installed == nullptr || (std::size_t) index >= rows.size())
        return false;
    const bool clapAllowed = targetAllowsClap (target);
    // Worked out anew and matched to the row below, because the installed list or the readers may
    // have moved on since the card was filled.
    const auto candidates = instrumentCandidates (*installed, lists->family, lists->vendors.get(),
                                                  lists->descriptors.get(), clapAllowed);
    const auto& row = rows[(std::size_t) index];
    // Points into `candidates`, which stays unchanged to the end of the function, so the entry
    // remains valid when the card is relisted.
    const InstalledPlugin* entry = nullptr;
    for (const auto& candidate : candidates)
    {
        const auto path = text (candidate.path);
        const bool sameFile = juce::File::isAbsolutePath (path) && juce::File::isAbsolutePath (row.file)
                              && juce::File (path) == juce::File (row.file);
        // The id is compared for CLAP only, where one file can hold several instruments. A VST3
        // row may carry an id found by an earlier pick while its candidate still has none.
        if (sameFile && text (candidate.name) == row.name
            && (candidate.format != "clap" || text (candidate.pluginId) == row.pluginId))
        {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr)
        return false;

    auto id = entry->pluginId;
    const auto current = shown->currentInstrument();
    // The entry counts itself: 1 means that its name and vendor are unique, 2 or more that an id
    // remembered by name could belong to another plugin.
    int sameNamed = 0;
    for (const auto& candidate : candidates)
        sameNamed += candidate.name == entry->name && candidate.vendor == entry->vendor ? 1 : 0;
    // An identity found for this plugin before is kept, unless another plugin has its name and vendor.
    if (id.empty() && sameNamed == 1 && current.name == text (entry->name) && current.vendor == text (entry->vendor))
        id = current.pluginId.toStdString();

    // Freshly built rows carry no project counts, so each relisting starts a count job.
    const auto relist = [&] (std::vector<ExportInstrumentItem> list)
    {
        shown->showInstruments (std::move (list));
        startInstrumentCountJob (shown, lists->setup.databaseFile);
    };
    if (id.empty())
    {
        // Only a VST3 file can be asked for its id here; an entry of another format without one is
        // refused.
        if (entry->format != "vst3")
            return false;
        const auto answer = queryVst3ClassIdCached (
            { lists->setup.jobProgram.getFullPathName(), "--vst3-class-id", text (entry->path) }, classIdLimitMs);
        if (answer.empty())
        {
            // Without an answer the row is marked as not usable and nothing is stored. The mark
            // lives in these rows alone: the next rebuild through rowsFor sets usable to true
            // again.
            auto fresh = lists->rowsFor (target);
            if (const auto at = itemIndexOfEntry (*entry, fresh); at >= 0)
                fresh[(std::size_t) at].usable = false;
            relist (std::move (fresh));
            return false;
        }
        // The same form that instrumentCandidates builds from classIdOf.
        id = "vst3:" + answer;
    }

    ExportInstrumentChoice choice;
    choice.format = entry->format;
    choice.pluginId = id;
    choice.name = entry->name;
    choice.vendor = entry->vendor;
    writeExportInstrumentChoice (settings, choice, lists->family);
    auto fresh = lists->rowsFor (target);
    // The installed entry is not given the new id, so rowsFor may return the row without it. It is
    // written into the row before relist, whose count job copies the ids from the card.
    if (const auto at = itemIndexOfEntry (*entry, fresh); at >= 0)
        fresh[(std::size_t) at].pluginId = text (id);
    relist (std::move (fresh));
    showCurrentInstrument (*shown, choice, lists->list());
    lists->ensureState (shown, choice);
    notifyPick (*lists, *shown);
    return true;
}
} // namespace

void showCurrentInstrument (ExportInstrumentPanel& panel, const ExportInstrumentChoice& choice,
                            const InstalledPluginList* list)
{
    // A missing list is passed on as nullopt and not as an empty list, so that a scan not yet done
    // can be told from one that found nothing.
    const auto shown = shownInstrument (choice, panel.exportTarget(),
                                        list != nullptr ? std::optional<InstalledPluginList> (*list) : std::nullopt);
    panel.setCurrentInstrument (shown.pluginId, shown.name, shown.vendor, shown.choiceMissing);
}

void openExportInstrumentLists (const std::shared_ptr<ExportInstrumentPanel>& panel, ExportInstrumentSetup setup)
{
    if (panel == nullptr || setup.settings == nullptr)
        return;
    // The sort handler and the panel's hooks keep this raw pointer, so the settings must outlive
    // both. The handler is set on the picker class and does not go with the panel.
    auto* settings = setup.settings;
    ExportInstrumentPicker::setSortModeQuietly (readInstrumentSortMode (*settings));
    ExportInstrumentPicker::setSortModeHandler ([settings] (ExportInstrumentPicker::SortMode mode)
                                                { saveInstrumentSortMode (*settings, mode); });

    auto lists = std::make_shared<Lists>();
    lists->panel = panel;
    // The lambda tells the controller whether the state file holds a state for a plugin; an empty
    // load result counts as none.
    lists->states = std::make_shared<StateReadController> (
        exportInstrumentStateFile (setup.dataFolder), [] (const juce::File& file, const juce::String& pluginId)
        { return !loadExportInstrumentState (file, pluginId.toStdString()).empty(); });
    lists->states->program = setup.jobProgram;
    lists->vendors = std::make_unique<Vst3VendorReader> (setup.dataFolder.getChildFile ("vst3_vendors.tsv"));
    lists->descriptors = std::make_unique<ClapDescriptorReader> (setup.dataFolder.getChildFile ("clap_descriptors.tsv"));
    lists->vendors->setJobProgram (setup.jobProgram);
    lists->descriptors->setJobProgram (setup.jobProgram);
    // Moved only now, as the data folder and the job program are read from `setup` above. From
    // here on use lists->setup.
    lists->setup = std::move (setup);

    // Expanded with what the descriptor reader can tell already, so that the first rows and the
    // stored choice are checked against the enlarged list.
    if (auto* installed = lists->list())
        expandClapInstruments (*installed, *lists->descriptors);
    const auto target = panel->exportTarget();
    panel->showInstruments (lists->rowsFor (target));
    startInstrumentCountJob (panel, lists->setup.databaseFile);
    showCurrentInstrument (*panel, lists->storedChoice (target), lists->list());

    panel->onTargetChanged = [lists] (int id) { onExportTargetChanged (lists, id); };
    panel->onShownOrHidden = [lists] { onExportWindowVisibility (lists); };
    panel->onClosed = [lists] { stopInstrumentReaders (*lists); };
    panel->onPick = [lists] (int index) { return chooseExportInstrument (lists, index); };
    // Goes through the panel's onPick, so whatever handler is set there at that time takes part.
    // The panel is captured weakly, because a hook stored in the panel and owning it would keep it
    // alive for good.
    panel->onQuietPick = [weakPanel = std::weak_ptr<ExportInstrumentPanel> (panel), lists] (int index)
    {
        const auto shown = weakPanel.lock();
        if (shown == nullptr || !shown->onPick)
            return false;
        lists->quiet = true;
        const bool taken = shown->onPick (index);
        lists->quiet = false;
        return taken;
    };

    // The first fill above starts no reader. With a scanned list, the visibility hook is run once
    // through the message thread and refreshes the readers if the panel is visible then; the weak
    // pointer covers a panel that has gone by that time.
    if (lists->list() != nullptr)
        platform::postToMessageThread ([weakPanel = std::weak_ptr<ExportInstrumentPanel> (panel)]
                                       {
                                           if (const auto shown = weakPanel.lock(); shown != nullptr && shown->onShownOrHidden)
                                               shown->onShownOrHidden();
                                       });
}

} // namespace sarnik
