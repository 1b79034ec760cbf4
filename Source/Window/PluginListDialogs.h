#pragma once

// The two list dialogs of the Plugins tab, both a list box in the in-window
// dialog with a "Close" button: the projects that use one plugin (read in the
// background on a connection of its own, the newest dialog winning), saved as
// text or opened as a web page; and the plugin list itself, as the table lists
// it or whole, copied, saved as CSV or opened as a web page. The main content
// owns one and calls it from the tab's events.

#include "App/PluginLists/PluginProjectList.h"
#include "App/PluginOverview/PluginOverviewModel.h"
#include "App/ProjectView/SystemOpener.h"
#include "App/Shell/PlatformShell.h"
#include "App/Shell/UiStateSettings.h"
#include "UI/Views/PluginOverview/PluginProjectListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
class PluginListDialogs
{
public:
    struct Sources
    {
        /** The plugins tab's model: its rows, busy flag and the device ids of each key. */
        std::function<const PluginOverviewModel&()> model;
        /** The rows the tab's table lists, after its filters and search, in its order. */
        std::function<std::vector<PluginOverviewRow>()> shownRows;
        /** Every row of the tab, in the table's sort order. */
        std::function<std::vector<PluginOverviewRow>()> sortedRows;
    };

    /** The dialogs show over the anchor's window; the database file is read on the list's own
        reader connection. */
    PluginListDialogs (juce::Component& anchor, juce::File databaseFile, SettingsStore& settings, SystemOpener& opener,
                       NativeChoosers& choosers, Sources sources);
    /** A read still running ends first; its result is dropped. */
    ~PluginListDialogs();

    /** The project list of the plugin with the key; nothing when the model has no such plugin. */
    void showPluginListBox (const juce::String& key);
    /** The plugin list; nothing while the plugins are counted or when there are none. */
    void openPluginListDialog();
    /** The open project list: into a text file chosen by the user, or as a page in the browser. */
    void savePluginProjectText();
    void openPluginProjectPage();

    /** Tests put a recording layer in place. */
    void setSystemOpener (SystemOpener& layer) { opener = &layer; }
    /** Where pages are written; the program's temporary folder unless a test puts another. */
    void setPageFolder (const juce::File& folder) { pageFolder = folder; }

    // The state of the newest project list, and the boxes of the newest dialogs, for tests.
    const juce::String& pluginListName() const { return listName; }
    const std::vector<PluginProjectEntry>& pluginListEntries() const { return listEntries; }
    const juce::String& pluginListText() const { return listText; }
    std::shared_ptr<PluginProjectListBox> projectListBox() const { return lastProjectBox.lock(); }
    std::shared_ptr<PluginProjectListBox> pluginListBox() const { return lastPluginBox.lock(); }
    /** Reads queued or running. */
    int pendingReads() const { return jobs.getNumJobs(); }

private:
    struct ReadResult;
    void takeRead (int generation, const std::shared_ptr<ReadResult>& result);
    int dialogWidth (int widest) const;

    juce::Component& anchor;
    juce::File databaseFile;
    SettingsStore& settings;
    SystemOpener* opener;
    NativeChoosers& choosers;
    Sources sources;
    juce::File pageFolder;

    int listGeneration = 0;
    juce::String listName;
    PluginOverviewRow listRow;
    std::vector<PluginProjectEntry> listEntries;
    juce::String listText;
    std::weak_ptr<PluginProjectListBox> lastProjectBox;
    std::weak_ptr<PluginProjectListBox> lastPluginBox;

    /** Expires with this object: what a late result or chooser answer checks. */
    std::shared_ptr<PluginListDialogs*> self;
    // Last, so that a read still running ends before the rest goes.
    juce::ThreadPool jobs {1};
};
} // namespace sarnik
