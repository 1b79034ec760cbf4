// The main content's side of the plugins tab over a real library: its first
// showing reads the installed plugins and counts again, the library's plugin
// filter narrows the project table by the count, and a plugin handed to the
// filter studio picks its entry there once the studio's data has arrived.

#include "App/FilterStudio/FilterStudioController.h"
#include "Tests/Window/ContentRig.h"
#include "Window/LibraryCounts.h"
#include "Window/PluginOverview.h"
#include "App/PluginOverview/PluginOverviewFilters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sarnik
{
namespace
{
/** A library of a DAWproject with an installed VST3 effect and a REAPER project whose two VST2
    effects are missing. */
class PluginLibrary : public test::ContentRig
{
public:
    // Builds the library in steps that stop early: without both fixtures, found stays false and no
    // content is opened, so each test has to look at found before it touches content. GTEST_SKIP
    // leaves the function it stands in, which is why the constructor only records the outcome and
    // the test body does the skipping.
    PluginLibrary()
    {
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        const auto fixtures = juce::File (SARNIK_FIXTURES_DIR);
        const auto dawproject = fixtures.getChildFile ("dawproject/test-complex.dawproject");
        const auto reaper = fixtures.getChildFile ("reaper/test1.rpp");
        if (!dawproject.existsAsFile() || !reaper.existsAsFile())
            return;
        found = true;
        // ASSERT macros return from the function and can't be used in a constructor, so a failed
        // copy is recorded with EXPECT and the set-up carries on.
        EXPECT_TRUE (dawproject.copyFileTo (music.file (dawproject.getFileName())));
        EXPECT_TRUE (reaper.copyFileTo (music.file (reaper.getFileName())));
        // An empty folder with the plugin's name is enough for the reading to take Limiter as
        // installed; no real plugin is loaded.
        EXPECT_TRUE (plugins.file ("Effects/Limiter.vst3").createDirectory());
        folders->folders = {plugins.folder.getFullPathName().toStdString()};
        openContent();
        // The test's folders have to be in place before the plugins tab is first shown, since that
        // showing starts the reading.
        content->pluginOverview().setPluginFolders (folders);
        // The order matters: the projects are read first, then the count over them is awaited. If
        // the read fails, counted() isn't called and read stays false.
        read = readFolders ({music.folder}) && counted();
    }

    // The content is closed while the variable is still set. The temporary plugin folder is a
    // member, so it goes after this body, when no content uses it any more.
    ~PluginLibrary()
    {
        close();
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    // Waits until the count has caught up with the latest request. Both conditions are needed:
    // equal generations mean that no newer request is outstanding, and the busy flag must be down
    // so that the model holds results. It says nothing about a running plugin reading, whose end
    // asks for another count.
    bool counted()
    {
        return until ([&]
                      {
                          auto& counts = content->libraryCounts();
                          return counts.countedGeneration() == counts.pluginGeneration() && !counts.pluginModel().busy;
                      });
    }

    /** The names of the table's rows. */
    juce::StringArray tableNames()
    {
        juce::StringArray names;
        for (const auto& row : content->libraryView().projectTable().rows())
            names.add (row.name);
        // Sorted without regard to case, so that two lists compare equal whatever order the table
        // shows its rows in.
        names.sort (true);
        return names;
    }

    // Gives the key of the first row with exactly this name, or an empty string when no row has
    // it. Callers assert that the key isn't empty before they use it, and call this after a count
    // has ended, since the rows come from the counted model.
    std::string keyOf (const std::string& name)
    {
        for (const auto& row : content->libraryCounts().pluginModel().rows)
            if (row.name == juce::String (name))
                return row.key;
        return {};
    }

    test::TempFolder plugins;
    std::shared_ptr<test::ListedPluginFolders> folders = std::make_shared<test::ListedPluginFolders>();
    // Two flags keep a skip apart from a failure: found false means the fixtures are absent, read
    // false with found true means that reading or counting went wrong.
    bool found = false, read = false;
};
} // namespace

TEST (MainContentPluginsTab, TheFirstShowingReadsTheInstalledPluginsOnceAndCountsWithThem)
{
    PluginLibrary library;
    if (!library.found)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (library.read) << library.log.all().joinIntoString ("\n");
    auto& content = *library.content;
    EXPECT_FALSE (content.libraryCounts().installStatesKnown()) << "no plugin folder read yet";
    // Compared as a difference, because the set-up has already counted and the number itself
    // doesn't matter.
    const int before = content.libraryCounts().pluginGeneration();

    content.mainTabs().setCurrentTab (3);
    EXPECT_TRUE (content.pluginOverview().isPluginScanRunning());
    // The reading has to be awaited before the count. Its end raises the generation, so counted()
    // asked first could return true for the count left over from the set-up.
    ASSERT_TRUE (library.until ([&] { return !content.pluginOverview().isPluginScanRunning(); }));
    ASSERT_TRUE (library.counted());
    // Exactly one more: a second count started by the same showing would give before + 2.
    EXPECT_EQ (content.libraryCounts().pluginGeneration(), before + 1) << "the reading's end counts again";
    EXPECT_TRUE (content.libraryCounts().installStatesKnown());
    // The chosen tab reaches the stored settings some time after the switch, so the value is
    // polled.
    EXPECT_TRUE (library.until ([&] { return content.libraryPort().read ("main_tab") == "3"; }, 5000));

    // Shown again, with the list and a count there: nothing starts.
    content.mainTabs().setCurrentTab (0);
    content.mainTabs().setCurrentTab (3);
    EXPECT_FALSE (content.pluginOverview().isPluginScanRunning());
    EXPECT_EQ (content.libraryCounts().pluginGeneration(), before + 1);
}

TEST (MainContentPluginsTab, TheLibrarysPluginFilterNarrowsTheTableByTheCount)
{
    PluginLibrary library;
    if (!library.found)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (library.read) << library.log.all().joinIntoString ("\n");
    auto& content = *library.content;
    // The unfiltered table, kept as the yardstick for each later step that should hide nothing.
    const auto all = library.tableNames();
    ASSERT_EQ (all.size(), 2) << all.joinIntoString (", ");

    // Before the installed plugins are known, "missing" is refused and hides nothing.
    content.onPluginFilterChosen ("missing", {}, "Projects with missing plugins");
    // The modes seen here are 0 for no filter, 1 for projects with plugins and 2 for projects with
    // missing ones.
    EXPECT_EQ (content.libraryPluginFilter().filterMode, 0);
    EXPECT_EQ (library.tableNames(), all);

    // Showing the plugins tab is what makes the install states known; the "missing" choice refused
    // above is accepted once this count is applied.
    content.mainTabs().setCurrentTab (3);
    ASSERT_TRUE (library.until ([&] { return !content.pluginOverview().isPluginScanRunning(); }));
    ASSERT_TRUE (library.counted());
    content.mainTabs().setCurrentTab (0);

    content.onPluginFilterChosen ("all", {}, "Projects with plugin list");
    EXPECT_EQ (content.libraryPluginFilter().filterMode, 1);
    EXPECT_EQ (library.tableNames(), all) << "both use plugins";

    content.onPluginFilterChosen ("missing", {}, "Projects with missing plugins");
    EXPECT_EQ (content.libraryPluginFilter().filterMode, 2);
    // Only the REAPER project remains, as the Limiter of the other one lies in the test's plugin
    // folder.
    ASSERT_EQ (library.tableNames().size(), 1);
    EXPECT_TRUE (library.tableNames()[0].containsIgnoreCase ("test1")) << library.tableNames()[0];
    // The active choice again switches the filter off.
    content.onPluginFilterChosen ("missing", {}, "Projects with missing plugins");
    EXPECT_EQ (content.libraryPluginFilter().filterMode, 0);
    EXPECT_EQ (library.tableNames(), all);

    const auto limiter = library.keyOf ("Limiter");
    ASSERT_FALSE (limiter.empty());
    // A "group" choice carries the key of one plugin, and its label becomes the filter's label.
    content.onPluginFilterChosen ("group", juce::String (limiter), "Limiter");
    EXPECT_EQ (content.libraryPluginFilter().filterLabel, "Limiter");
    ASSERT_EQ (library.tableNames().size(), 1);
    EXPECT_FALSE (library.tableNames()[0].containsIgnoreCase ("test1"));
    // The popup's lines: one per plugin with its project count, most used first.
    const auto footer = content.libraryView().pluginFilterPopup().footerText();
    // Three is the Limiter plus the two VST2 effects, counted over both projects.
    EXPECT_TRUE (footer.contains ("3 plugins")) << footer;

    content.clearPluginFilter();
    EXPECT_EQ (content.libraryPluginFilter().filterMode, 0);
    EXPECT_TRUE (content.libraryPluginFilter().filterLabel.isEmpty());
    EXPECT_EQ (library.tableNames(), all);
}

TEST (MainContentPluginsTab, APluginHandedToTheStudioPicksItsEntryOnceTheStudioHasLoaded)
{
    PluginLibrary library;
    if (!library.found)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (library.read) << library.log.all().joinIntoString ("\n");
    auto& content = *library.content;
    const auto limiter = library.keyOf ("Limiter");
    ASSERT_FALSE (limiter.empty());

    // While a count runs the hand-off is ignored.
    content.recountLibraryPlugins();
    // No messages are handled between the two calls, so the count is certain to be still running
    // here.
    content.handPluginToStudio (juce::String (limiter));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (content.pendingStudioPlugin().isEmpty());
    ASSERT_TRUE (library.counted());

    content.handPluginToStudio (juce::String (limiter));
    // The tab switches at once, while the plugin stays pending until the studio's data is there.
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 1);
    auto* studio = content.studioController();
    ASSERT_NE (studio, nullptr);
    ASSERT_TRUE (library.until ([&] { return content.pendingStudioPlugin().isEmpty(); })) << "the studio never loaded";
    ASSERT_TRUE (studio->filters().plugin.has_value());
    const auto& entries = studio->pluginFilterEntries();
    // The filter has to hold a key that the studio's own entries know, otherwise it would select
    // nothing.
    ASSERT_EQ (entries.count (*studio->filters().plugin), 1u);
    EXPECT_EQ (studio->filters().pluginRole, 0);
    EXPECT_FALSE (studio->filters().pluginMissing);

    // A key whose parts no entry holds changes nothing, though the tab still switches. (The
    // studio's load read the installed plugins, whose end counted again: that count ends first.)
    ASSERT_TRUE (library.until ([&] { return !content.pluginOverview().isPluginScanRunning(); }));
    // Without this wait the next hand-off would be ignored because of the running count, and the
    // check that the tab switches would fail.
    ASSERT_TRUE (library.counted());
    content.mainTabs().setCurrentTab (0);
    // A copy taken before the hand-off, to be compared with the filter after it.
    const auto chosen = studio->filters().plugin;
    content.handPluginToStudio ("name:nothing like it|");
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 1);
    EXPECT_TRUE (content.pendingStudioPlugin().isEmpty());
    EXPECT_EQ (studio->filters().plugin, chosen);
}
TEST (MainContentPluginsTab, TheTabShowsTheCountWhileItRunsAndTheModelOnceItIsApplied)
{
    PluginLibrary library;
    if (!library.found)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (library.read) << library.log.all().joinIntoString ("\n");
    auto& content = *library.content;
    auto& view = content.pluginsView();
    EXPECT_FALSE (view.isLoading());
    // The set-up has waited for a count, so the view must already hold the model's rows without
    // the tab having been shown.
    EXPECT_EQ (view.getTable().getRows().size(), content.libraryCounts().pluginModel().rows.size());
    EXPECT_EQ (view.summaryText(), juce::String (content.libraryCounts().pluginModel().rows.size()) + " plugins in 2 projects");

    // The result waits in the message queue: meanwhile the tab counts.
    content.recountLibraryPlugins();
    EXPECT_TRUE (view.isLoading());
    EXPECT_TRUE (view.getTable().getRows().empty());
    EXPECT_TRUE (view.summaryText().isEmpty());
    // Waiting lets the queued result be delivered, which fills the view again.
    ASSERT_TRUE (library.counted());
    EXPECT_FALSE (view.isLoading());
    EXPECT_EQ (view.getTable().getRows().size(), 3u);
    // The rows were emptied during the count, so a selection that is there now was made anew.
    EXPECT_EQ (view.getTable().getSelectedKey(), view.getTable().keyAt (0)) << "the first row is chosen again";
}

TEST (MainContentPluginsTab, RecentSearchesAndTheTabsLayoutAreStored)
{
    PluginLibrary library;
    if (!library.found)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (library.read) << library.log.all().joinIntoString ("\n");
    auto& content = *library.content;
    auto& view = content.pluginsView();
    auto& port = content.libraryPort();
    // Settings are stored with a delay, so each one is polled instead of read once.
    const auto stored = [&] (const juce::String& key, const juce::String& value)
    { return library.until ([&] { return port.read (key) == value; }, 5000); };

    // The three entries trace the rule: "Limiter" is trimmed, "reverb" goes in front of it, and
    // "LIMITER" replaces the older spelling and moves to the front, leaving LIMITER, reverb.
    view.onSearchCommitted ("  Limiter ");
    view.onSearchCommitted ("reverb");
    view.onSearchCommitted ("LIMITER");
    EXPECT_TRUE (stored ("plugin_recent_searches", "LIMITER\nreverb"));
    EXPECT_EQ (view.getSearchField().recentSearches(), juce::StringArray ({"LIMITER", "reverb"}));
    // A blank search is empty after trimming and isn't kept, so the list stays at two.
    view.onSearchCommitted ("   ");
    EXPECT_EQ (content.pluginRecentSearchList().size(), 2);
    view.onClearRecentSearches();
    EXPECT_TRUE (stored ("plugin_recent_searches", ""));
    EXPECT_TRUE (view.getSearchField().recentSearches().isEmpty());

    view.onSheetSearchCommitted ("Drums");
    EXPECT_TRUE (stored ("plugin_sheet_recent_searches", "Drums"));
    EXPECT_EQ (view.getSheet().soundList.searchField().recentSearches(), juce::StringArray ({"Drums"}));
    EXPECT_TRUE (view.getSearchField().recentSearches().isEmpty()) << "the two lists are apart";
    view.onSheetClearRecentSearches();
    EXPECT_TRUE (stored ("plugin_sheet_recent_searches", ""));

    view.onSideWidthChanged (333);
    EXPECT_TRUE (stored ("plugin_overview_sheet_width", "333"));
    view.onColumnsChanged ("<columns/>");
    EXPECT_TRUE (stored ("plugin_overview_table_header", "<columns/>"));
    // Read once without polling: the flag must be stored no later than the header awaited above.
    EXPECT_EQ (port.read ("plugin_overview_status_moved"), "1");
    PluginOverviewFilters missing;
    missing.statuses = {3};
    // The same text serves as input and as expected value, so the filters must come through the
    // view unchanged.
    view.setFilterState (missing.toText());
    view.filtersChanged();
    EXPECT_TRUE (stored ("plugin_overview_filters", missing.toText()));
}
} // namespace sarnik
