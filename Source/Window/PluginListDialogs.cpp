/*
 * Shows two dialogs, the projects that use one plugin and the plugin list itself, and saves their
 * content as a file or opens it as a web page. The projects are read by a background job with its
 * own database connection; the answer returns to the message thread and fills the list members
 * that the save and page buttons use. The plugin list needs no read: it copies its rows when it
 * opens, and its callbacks share that copy. Callbacks that reach this object first lock a weak
 * pointer to self, so they do nothing once it has gone.
 */
#include "Window/PluginListDialogs.h"

#include "App/PluginLists/PluginProjectPage.h"
#include "App/PluginLists/PluginReportFiles.h"
#include "App/PluginOverview/PluginListFormats.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/SafeFileName.h"
#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
namespace
{
// Both conversions go through UTF-8; String's plain constructor expects ASCII and would garble
// accented names.
juce::String safeName (const juce::String& name, const char* fallback)
{
    return juce::String::fromUTF8 (safeFileName (name.toStdString(), fallback).c_str());
}

/** The rows of the plugin list as the dialog opened them; shared by its callbacks, never changed. */
struct PluginListRows
{
    std::vector<PluginOverviewRow> shown;
    std::vector<PluginOverviewRow> all;
    // With false, the box's choice is ignored and the shown rows are used.
    bool filtered = false;

    // The reference points into this object, so the caller must keep the rows alive while using
    // it. With 12 shown of 300, ticking show all gives the 300 rows, otherwise the 12.
    const std::vector<PluginOverviewRow>& chosen (const PluginProjectListBox& box) const
    {
        return filtered && box.isShowAll() ? all : shown;
    }
};
} // namespace

// What the job hands to the message thread. After a failure the entries and the text are empty.
struct PluginListDialogs::ReadResult
{
    bool failed = false;
    juce::String name;
    std::vector<PluginProjectEntry> entries;
    juce::String text;
};

PluginListDialogs::PluginListDialogs (juce::Component& anchorComponent, juce::File database, SettingsStore& store,
                                      SystemOpener& systemOpener, NativeChoosers& nativeChoosers, Sources listSources)
    : anchor (anchorComponent), databaseFile (std::move (database)), settings (store), opener (&systemOpener),
      choosers (nativeChoosers), sources (std::move (listSources)), pageFolder (reportPageFolder()),
      self (std::make_shared<PluginListDialogs*> (this))
{
}

PluginListDialogs::~PluginListDialogs()
{
    // Self goes first, so answers already posted find no owner. The job works on copies and does
    // not touch this object; the wait for a running one ends after 10 seconds.
    self.reset();
    jobs.removeAllJobs (true, 10000);
}

// Leaves 80 pixels of the anchor free: with a widest of 900, an anchor of 1000 gives 900 and one
// of 800 gives 720.
int PluginListDialogs::dialogWidth (int widest) const
{
    return juce::jmin (anchor.getWidth() - 80, widest);
}

void PluginListDialogs::showPluginListBox (const juce::String& key)
{
    const auto& model = sources.model();
    const auto wanted = key.toStdString();
    const auto ids = model.deviceIds.find (wanted);
    const auto row = std::find_if (model.rows.begin(), model.rows.end(),
                                   [&] (const PluginOverviewRow& r) { return r.key == wanted; });
    // The read needs the device ids and the title needs the row, so a key that lacks either opens
    // nothing.
    if (ids == model.deviceIds.end() || row == model.rows.end())
        return;

    auto box = std::make_shared<PluginProjectListBox>();
    // The box can outlive this object, so its callbacks hold it weakly.
    const std::weak_ptr<PluginListDialogs*> owner = self;
    box->onSaveText = [owner]
    {
        if (auto alive = owner.lock())
            (*alive)->savePluginProjectText();
    };
    box->onOpenWebPage = [owner]
    {
        if (auto alive = owner.lock())
            (*alive)->openPluginProjectPage();
    };

    // Set before the dialog shows, so that its buttons cannot use the previous plugin's entries
    // while the new read is under way.
    listName = row->name;
    listRow = *row;
    listEntries.clear();
    listText.clear();
    lastProjectBox = box;

    DialogSetup description;
    description.title = projectsWithTitle (row->name);
    description.message = countWithUnit (row->projects, row->tracks);
    description.content = box;
    // The dialog's one button closes it, as Escape does.
    description.confirmText = TRANS ("Close");
    description.escapeCancels = true;
    description.width = dialogWidth (900);
    SarnikDialog::show (&anchor, std::move (description), [] (int) {});

    // Each dialog gets its own number. If A opens as 1 and B as 2, A's late answer sees 2 and
    // cannot put its entries behind B's buttons.
    const int generation = ++listGeneration;
    // Everything is captured by value: the row and the ids point into the model, which may change
    // while the job runs. The weak box lets a closed dialog go without waiting for the read.
    jobs.addJob (
        [owner, weakBox = std::weak_ptr<PluginProjectListBox> (box), generation, name = row->name, copy = *row,
         deviceIds = ids->second, file = databaseFile]
        {
            const auto started = juce::Time::getMillisecondCounter();
            auto result = std::make_shared<ReadResult>();
            result->name = name;
            SarnikDatabase db;
            if (!db.open (file, SarnikDatabase::readerConnection))
            {
                juce::Logger::writeToLog ("Library | plugin project list | could not open database | " + db.lastError());
                result->failed = true;
            }
            else
            {
                std::size_t rowsRead = 0;
                const auto error = readPluginProjectEntries (db, deviceIds, result->entries, rowsRead);
                if (error.isNotEmpty())
                {
                    juce::Logger::writeToLog ("Library | plugin project list | read failed | " + error);
                    result->failed = true;
                    // Rows read before the error are dropped, so a partial list is not taken for a
                    // whole one.
                    result->entries.clear();
                }
                else
                {
                    result->text = pluginProjectListText (copy, result->entries);
                    juce::Logger::writeToLog ("Library | plugin project list | rows " + juce::String ((int) rowsRead)
                                              + " | ms " + juce::String ((int) (juce::Time::getMillisecondCounter() - started)));
                }
            }
            // The box and the list members are touched on the message thread only, hence the
            // answer is posted instead of applied here.
            platform::postToMessageThread (
                [owner, weakBox, generation, result]
                {
                    // Dropped when the owner or the dialog has gone, or a newer dialog opened.
                    auto alive = owner.lock();
                    auto shown = weakBox.lock();
                    if (alive == nullptr || shown == nullptr || generation != (*alive)->listGeneration)
                        return;
                    // The list members stay as they were cleared on opening; only the box tells of
                    // the failure.
                    if (result->failed)
                    {
                        shown->setBusyContent (TRANS ("The project list could not be read. Details are in the log."));
                        return;
                    }
                    (*alive)->listName = result->name;
                    (*alive)->listEntries = std::move (result->entries);
                    (*alive)->listText = result->text;
                    shown->setContent (result->text);
                });
        });
}

void PluginListDialogs::savePluginProjectText()
{
    const auto title = projectsWithTitle (listName);
    const std::weak_ptr<PluginListDialogs*> owner = self;
    // The title names the file; a name with a slash or colon must not make a path of it.
    saveReportText (choosers, pluginReportStartFolder (settings), TRANS ("Save as text file..."),
                    safeName (title, "Plugin projects") + ".txt", listText,
                    [owner] (const juce::File& folder)
                    {
                        // The owner may have gone by the time a folder is chosen; the folder is
                        // then not remembered.
                        auto alive = owner.lock();
                        if (alive == nullptr)
                            return false;
                        (*alive)->settings.write (pluginReportFolderKey, folder.getFullPathName());
                        return true;
                    });
}

void PluginListDialogs::openPluginProjectPage()
{
    const auto page = writeReportPage (pageFolder, pluginProjectPageBase (listName), false,
                                       projectsWithPluginPage (listRow, listEntries));
    // An empty File means there is no page to open.
    if (page != juce::File())
        opener->openWithSystem (page);
}

void PluginListDialogs::openPluginListDialog()
{
    const auto& model = sources.model();
    // Nothing opens while the model is busy or has no rows.
    if (model.busy || model.rows.empty())
        return;
    auto rows = std::make_shared<PluginListRows>();
    // Both sources are optional. Without them the two lists are the model's rows, so the counts
    // match and the dialog offers no choice.
    rows->shown = sources.shownRows ? sources.shownRows() : model.rows;
    rows->all = sources.sortedRows ? sources.sortedRows() : model.rows;
    const int shown = (int) rows->shown.size();
    const int total = (int) rows->all.size();
    // Judged by the counts alone: 12 of 300 is filtered, 300 of 300 is not.
    rows->filtered = shown != total;

    auto box = std::make_shared<PluginProjectListBox>();
    box->setTexts (TRANS ("Open in browser"), TRANS ("Save as table (CSV)..."),
                   TRANS ("The list follows the filters and the search of the Plugins tab."),
                   rows->filtered ? interfaceCountedText (TRANS ("Shown plugins (COUNT)"), shown) : juce::String(),
                   rows->filtered ? interfaceCountedText (TRANS ("All plugins (COUNT)"), total) : juce::String());
    box->setContent (pluginListPage (rows->shown, shown, total));
    // Starts on the shown rows, matching the content just set. The change handler is attached
    // later, so this call cannot run it.
    box->setShowAll (false);

    // The box owns these callbacks; a strong pointer to it inside them would form a cycle and keep
    // it alive for good.
    const std::weak_ptr<PluginProjectListBox> weakBox = box;
    const std::weak_ptr<PluginListDialogs*> owner = self;
    if (rows->filtered)
        box->onShowAllChanged = [weakBox, rows, shown, total] (bool all)
        {
            if (auto listBox = weakBox.lock())
                listBox->setContent (all ? pluginListPage (rows->all, total, total)
                                         : pluginListPage (rows->shown, shown, total));
        };
    box->onSaveText = [weakBox, owner, rows]
    {
        auto listBox = weakBox.lock();
        auto alive = owner.lock();
        if (listBox == nullptr || alive == nullptr)
            return;
        auto& dialogs = **alive;
        // The rows are picked at the press, so the file follows the choice the box shows at that
        // moment.
        saveReportText (dialogs.choosers, pluginReportStartFolder (dialogs.settings), TRANS ("Save as table (CSV)..."),
                        "Sarnik plugin list.csv", pluginListCsv (rows->chosen (*listBox)),
                        [owner] (const juce::File& folder)
                        {
                            auto still = owner.lock();
                            if (still == nullptr)
                                return false;
                            (*still)->settings.write (pluginReportFolderKey, folder.getFullPathName());
                            return true;
                        });
    };
    box->onOpenWebPage = [weakBox, owner, rows, total]
    {
        auto listBox = weakBox.lock();
        auto alive = owner.lock();
        if (listBox == nullptr || alive == nullptr)
            return;
        // A reference into the shared rows, which this callback keeps alive. The page gets the
        // chosen count beside the total, such as 12 and 300, or 300 and 300 with show all.
        const auto& chosen = rows->chosen (*listBox);
        const auto page = writeReportPage ((*alive)->pageFolder, safeName ("Sarnik plugin list", "Plugin list"), true,
                                           pluginListHtml (chosen, (int) chosen.size(), total),
                                           "Plugin list export | could not create temporary folder");
        if (page != juce::File())
            (*alive)->opener->openWithSystem (page);
    };
    lastPluginBox = box;

    DialogSetup description;
    description.title = TRANS ("Plugin list");
    const bool one = total == 1;
    // For example 300 of 300 gives "300 plugins", 12 of 300 gives "12 of 300 plugins shown" and 0
    // of 1 gives "0 of 1 plugin shown". Where the text has no TOTAL, the last replacement changes
    // nothing.
    description.message = shown == total
                              ? (one ? TRANS ("1 plugin") : interfaceCountedText (TRANS ("COUNT plugins"), total))
                              : (one ? TRANS ("SHOWN of 1 plugin shown") : TRANS ("SHOWN of TOTAL plugins shown"))
                                    .replace ("SHOWN", interfaceCountText (shown))
                                    .replace ("TOTAL", interfaceCountText (total));
    description.confirmText = TRANS ("Close");
    description.escapeCancels = true;
    description.content = box;
    description.width = dialogWidth (1100);
    SarnikDialog::show (&anchor, std::move (description), [] (int) {});
}
} // namespace sarnik
