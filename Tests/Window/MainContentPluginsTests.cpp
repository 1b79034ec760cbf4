// The installed-plugin check behind the project's plugins tab: started by the
// tab, one at a time, over plugin folders in a temporary folder; its list
// changes the open project's install states; the two "Open as" buttons write
// and open the list; a late result after the main content has gone is dropped.

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/Window/ContentRig.h"
#include "App/FilterStudio/FilterStudioController.h"
#include "Window/PluginOverview.h"
#include "Window/ProjectHost.h"
#include "UI/Controls/SarnikDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace sarnik
{
namespace
{
/** Plugin folders of the test; a held layer waits in the check until released. */
struct TestPluginFolders final : test::ListedPluginFolders
{
    // Atomic because the check counts on its own thread while the test reads, and mutable because
    // the counting method is const.
    mutable std::atomic<int> checks {0};
    // To be set before a check is started; a check that has already passed the test of this flag
    // isn't held.
    std::atomic<bool> hold {false};
    // Resets itself after letting one waiter through, so one signal frees one held check. A signal
    // given before the wait begins isn't lost.
    juce::WaitableEvent release;

    std::vector<std::string> otherSystemFolders() const override
    {
        // Counted before the wait, so a test that sees the number rise knows that the check has
        // begun and, with hold set, that it can't finish yet.
        ++checks;
        // The wait is bounded to 20 seconds, so a test that fails before releasing the check
        // doesn't hang for good.
        if (hold)
            const_cast<juce::WaitableEvent&> (release).wait (20000);
        return folders;
    }
};

// Stands in for the system's opener and starts no program. It writes into a list owned by the
// test, which therefore has to outlive it.
struct RecordingOpener final : SystemOpener
{
    juce::Array<juce::File>* opened;
    /** False: no program takes the file, as on a computer without one for the file's kind. */
    std::shared_ptr<bool> opens = std::make_shared<bool> (true);
    explicit RecordingOpener (juce::Array<juce::File>& list) : opened (&list) {}
    bool openWithSystem (const juce::File& file) override
    {
        // The file is noted even when the answer will be false, so a test can learn which file was
        // refused.
        opened->add (file);
        return *opens;
    }
};

// Limits the pixel counts to the status column, so that the same colour elsewhere on the tab
// doesn't count.
juce::Rectangle<int> statusColumn (PluginsTabView& tab)
{
    return tableColumnArea (tab.rowsBounds(), 3);
}

class PluginProject : public test::ContentRig
{
public:
    // As long as the fixture is absent nothing is opened and loaded stays false; the tests look at
    // the fixture first and skip.
    PluginProject()
    {
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        folders->folders = {plugins.folder.getFullPathName().toStdString()};
        if (!fixture.existsAsFile())
            return;
        EXPECT_TRUE (fixture.copyFileTo (music.file (fixture.getFileName())));
        openContent();
        content->pluginOverview().setPluginFolders (folders);
        auto recording = std::make_unique<RecordingOpener> (opened);
        // The shared flag is taken before the opener is moved away. Through it a test can still
        // change the opener's answer afterwards.
        opens = recording->opens;
        content->pluginOverview().setSystemOpener (std::move (recording));
        // The lists go to a folder of the test's, not to the temporary folder's own "Sarnik".
        content->pluginOverview().setListFolder (lists.file ("Sarnik"));
        // Comes last, so that the folders, opener and list folder of the test are already in use
        // when the project is opened.
        loaded = readAndOpenTheProject();
    }

    ~PluginProject()
    {
        // A check still held would keep its thread waiting while the content closes, so it is let
        // go first. This also covers a test that stopped at a failed ASSERT.
        folders->release.signal();
        close();
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    PluginsTabView& tab() { return content->projectDetailView().pluginsPage(); }

    /** The install state of the first row of the name on the tab. */
    juce::String stateOf (const juce::String& name)
    {
        // Looks through the visible rows, so a row that is hidden counts as absent and gives "(no
        // row)", which can't be mistaken for an install state.
        for (const auto& row : tab().visibleRows())
            if (row.name == name)
                return row.installState;
        return "(no row)";
    }

    // True at once when no check is running. It therefore proves something only after a check is
    // known to have started, which is why a button click needs a wait of its own before it.
    bool checkDone() { return until ([&] { return !content->pluginOverview().isPluginScanRunning(); }); }

    const juce::File fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/test-complex.dawproject");
    test::TempFolder plugins, lists;
    std::shared_ptr<TestPluginFolders> folders = std::make_shared<TestPluginFolders>();
    juce::Array<juce::File> opened;
    std::shared_ptr<bool> opens;
    bool loaded = false;
};
} // namespace

TEST (MainContentPlugins, aRescanThatFindsFewerPluginsChangesTheInstallStates)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded) << project.log.all().joinIntoString ("\n");
    // Two plugins of different kinds, one in a subfolder: an empty folder for the VST3 and an
    // empty file for the CLAP are enough to be listed.
    ASSERT_TRUE (project.plugins.file ("Effects/Limiter.vst3").createDirectory());
    ASSERT_TRUE (project.plugins.file ("Other.clap").create());
    // The plugin is already on the disk, yet the state stays unknown until a check has looked.
    EXPECT_EQ (project.stateOf ("Limiter"), "Unknown if installed") << "no check has run";

    ASSERT_TRUE (project.tab().onScanWanted != nullptr) << "the load wires the tab";
    // Opening the plugins tab asks for the check.
    ASSERT_TRUE (project.content->projectDetailView().showTab (4));
    EXPECT_TRUE (project.content->pluginOverview().isPluginScanRunning());
    EXPECT_FALSE (project.tab().rescanButton().isEnabled()) << "the tab shows the running check";
    ASSERT_TRUE (project.checkDone());
    ASSERT_TRUE (project.content->pluginOverview().installedPluginList().has_value());
    EXPECT_EQ (project.content->pluginOverview().installedPluginList()->entries.size(), 2u);
    EXPECT_EQ (project.stateOf ("Limiter"), "Installed");
    EXPECT_TRUE (project.tab().rescanButton().isEnabled());
    EXPECT_TRUE (project.tab().rescanButton().getTooltip().contains ("2 plugins found on this computer"));
    project.tab().byPluginButton().triggerClick();
    // triggerClick takes effect through the message queue, so the view has to be awaited before
    // the picture is taken.
    ASSERT_TRUE (project.until ([&] { return project.tab().isByPlugin(); }, 5000));
    const auto installedShot = snapshotSaved (project.tab(), "plugins-after-check");
    EXPECT_GT (pixels::countNear (installedShot, 0xff4caf50, statusColumn (project.tab()), 40), 10) << "a green Installed state";

    // Shown again: the list is there, no second check.
    project.tab().onScanWanted (false);
    EXPECT_FALSE (project.content->pluginOverview().isPluginScanRunning());
    // The first showing made the one check so far; asking with false leaves an existing list as it
    // is.
    EXPECT_EQ (project.folders->checks.load(), 1);

    // The plugin is removed and the user rescans.
    ASSERT_TRUE (project.plugins.file ("Effects/Limiter.vst3").deleteRecursively());
    project.tab().rescanButton().triggerClick();
    // The click arrives later, so the second check is awaited by its number. Calling checkDone()
    // straight away could return before the rescan had begun.
    ASSERT_TRUE (project.until ([&] { return project.folders->checks.load() == 2; }, 5000));
    ASSERT_TRUE (project.checkDone());
    // Two entries less the deleted Limiter leaves Other.clap.
    EXPECT_EQ (project.content->pluginOverview().installedPluginList()->entries.size(), 1u);
    EXPECT_TRUE (project.stateOf ("Limiter").startsWith ("Missing"));
    const auto missingShot = snapshotSaved (project.tab(), "plugins-after-rescan");
    // No green may remain in the column, which shows that the row was painted anew and not just
    // changed in the data.
    EXPECT_EQ (pixels::countNear (missingShot, 0xff4caf50, statusColumn (project.tab()), 40), 0);
    EXPECT_GT (pixels::countNear (missingShot, 0xffe04040, statusColumn (project.tab()), 40), 10) << "a red Missing state";
    EXPECT_GT (project.tab().buildListExport().missingCount, 0);
}

// The filter studio's missing-only results follow each check: its plugin filter is
// rebuilt with the new list and its filters applied again.
TEST (MainContentPlugins, aRescanChangesTheStudiosMissingOnlyResults)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded);
    ASSERT_TRUE (project.plugins.file ("Effects/Limiter.vst3").createDirectory());
    auto* studio = project.content->studioController();
    ASSERT_NE (studio, nullptr);
    std::int32_t generation = 0;
    // Notes the number of the load, which takeStudioData below needs so that the data is handed
    // over as the answer to this very load.
    studio->loadHook = [&] (std::int32_t g, bool) { generation = g; };
    // Loading the studio asks for the check of installed plugins.
    studio->reloadStudio();
    EXPECT_TRUE (project.content->pluginOverview().isPluginScanRunning());
    auto data = std::make_shared<StudioData>();
    StudioDeviceRow limiter;
    // An arbitrary project number; it comes back in the scope below when the plugin is missing.
    limiter.projectId = 7;
    limiter.device.format = "vst3";
    limiter.device.name = "Limiter";
    limiter.device.role = std::string ("audioFX");
    data->devices = {limiter};
    studio->takeStudioData (generation, data, {});
    // The last argument switches on missing-only, with no single plugin and no role chosen.
    studio->onPluginFilterChanged ({}, 0, true);
    // Nothing has been awaited since the check began, so its result can't have been applied yet.
    EXPECT_TRUE (studio->filters().projectScope.empty()) << "not known before the check";

    ASSERT_TRUE (project.checkDone());
    EXPECT_TRUE (studio->filters().projectScopeActive);
    // An active but empty scope: the missing-only filter is on and finds no project, since Limiter
    // is in the folder.
    EXPECT_TRUE (studio->filters().projectScope.empty()) << "installed";

    ASSERT_TRUE (project.plugins.file ("Effects/Limiter.vst3").deleteRecursively());
    // True forces a new check although a list is there.
    project.content->pluginOverview().refreshPluginOverview (true);
    ASSERT_TRUE (project.checkDone());
    // The filter wasn't touched after the rescan, so project 7 can only have come from the filters
    // being applied again.
    EXPECT_EQ (studio->filters().projectScope, (std::set<std::int64_t>{7})) << "missing after the rescan";
    EXPECT_EQ (studio->pluginFilterEntries().begin()->second.missingProjects, (std::set<std::int64_t>{7}));
}

// A check that finds a plugin the project uses takes it out of the head's line
// of missing plugins and turns its row from missing to installed.
TEST (MainContentPlugins, aRescanThatFindsAPluginClearsItFromTheMissingSummary)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded) << project.log.all().joinIntoString ("\n");
    // A plugin the project doesn't use, so that Limiter is judged missing against a list with
    // something in it.
    ASSERT_TRUE (project.plugins.file ("Other.clap").create());
    auto& view = project.content->projectDetailView();
    // Asks the view on each call, so the same helper shows the text before and after a check.
    const auto summary = [&] { return view.headTexts()[8]; };
    EXPECT_EQ (summary(), "") << "no check has run";

    // False is enough here, since there is no list yet.
    project.content->pluginOverview().refreshPluginOverview (false);
    ASSERT_TRUE (project.checkDone());
    EXPECT_TRUE (project.stateOf ("Limiter").startsWith ("Missing"));
    EXPECT_EQ (summary(), "1 plugin missing: Limiter");
    const auto head = view.head().getBounds();
    const auto missingShot = snapshotSaved (view, "plugins-head-missing");
    EXPECT_GT (pixels::countNear (missingShot, 0xffecd23c, head, 40), 10) << "the yellow warning line";

    ASSERT_TRUE (project.plugins.file ("Effects/Limiter.vst3").createDirectory());
    // The list from the first check exists now, so the new plugin is found only by forcing another
    // one.
    project.content->pluginOverview().refreshPluginOverview (true);
    ASSERT_TRUE (project.checkDone());
    EXPECT_EQ (project.stateOf ("Limiter"), "Installed");
    EXPECT_EQ (summary(), "") << "nothing else of the project is missing";
    const auto installedShot = snapshotSaved (view, "plugins-head-found");
    // The head's bounds are asked again, because it may be laid out differently once the line has
    // gone.
    EXPECT_EQ (pixels::countNear (installedShot, 0xffecd23c, view.head().getBounds(), 40), 0) << "no warning left";
}

TEST (MainContentPlugins, oneCheckRunsAtATime)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded);
    project.folders->hold = true;
    project.content->pluginOverview().refreshPluginOverview (false);
    // Waits until the check's thread has reached the folders, where it is held; the calls below
    // then surely meet a running check.
    ASSERT_TRUE (project.until ([&] { return project.folders->checks.load() == 1; }));
    // Opening the tab again and pressing Rescan while the check runs start nothing.
    project.content->pluginOverview().refreshPluginOverview (false);
    project.content->pluginOverview().refreshPluginOverview (true);
    // The forced form is tried through the overview and through the tab's callback, as both could
    // start a check.
    project.tab().onScanWanted (true);
    // A second check, queued behind the held one or started beside it, is counted by the time
    // the first has ended, below.
    EXPECT_EQ (project.folders->checks.load(), 1);
    EXPECT_TRUE (project.content->pluginOverview().isPluginScanRunning());
    project.folders->release.signal();
    ASSERT_TRUE (project.checkDone());
    // The count goes up before a check waits, so a second one would show as 2 even if it were
    // itself still held.
    EXPECT_EQ (project.folders->checks.load(), 1);
    EXPECT_TRUE (project.content->pluginOverview().installedPluginList()->scanned);
}

TEST (MainContentPlugins, aResultAfterTheMainContentHasGoneIsDropped)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded);
    project.folders->hold = true;
    project.content->pluginOverview().refreshPluginOverview (true);
    // The check must be inside the held call before the content goes, or there would be no late
    // result to test.
    ASSERT_TRUE (project.until ([&] { return project.folders->checks.load() == 1; }));
    // The check finishes while the main content is taken down; its message is left behind.
    std::atomic<bool> takingDown {false};
    // The release comes from another thread because this one is busy destroying the content, which
    // may itself wait for the check.
    std::thread late ([&] {
        while (!takingDown.load())
            std::this_thread::yield();
        project.folders->release.signal();
    });
    // Taken while the check is still held, so its closing message can't be in this number.
    const int before = project.dispatcher->pending();
    // Moved out of the rig, so that the content is destroyed exactly at the reset below, after the
    // helper thread has been told to go on.
    auto going = std::move (project.content);
    takingDown = true;
    going.reset();
    late.join();
    // A larger number proves that messages were left behind, so the drain below has something to
    // deal with.
    EXPECT_GT (project.dispatcher->pending(), before);
    // Runs the late message with the content already destroyed; it must find that out and do
    // nothing.
    project.dispatcher->drain();
    EXPECT_EQ (project.dispatcher->pending(), 0);
}

TEST (MainContentPlugins, theOpenAsButtonsWriteAndOpenTheListBeforeAnyCheck)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded);
    ASSERT_TRUE (project.tab().onOpenAsWebPage != nullptr);
    ASSERT_TRUE (project.tab().onOpenAsTextFile != nullptr);
    project.tab().byPluginButton().triggerClick();
    project.tab().webPageButton().triggerClick();
    project.tab().textFileButton().triggerClick();
    // Both clicks are handled later and in the order given, so the web page comes first in the
    // list.
    ASSERT_TRUE (project.until ([&] { return project.opened.size() == 2; }, 5000));
    EXPECT_EQ (project.opened[0].getFileExtension(), ".html");
    EXPECT_EQ (project.opened[1].getFileExtension(), ".txt");
    for (const auto& file : project.opened)
    {
        // The name belongs to the list folder given in the set-up, which shows that the setting is
        // followed.
        EXPECT_TRUE (file.getParentDirectory().getFileName() == "Sarnik");
        EXPECT_TRUE (file.loadFileAsString().contains ("Limiter")) << file.getFullPathName();
        file.deleteFile();
    }
    EXPECT_EQ (project.folders->checks.load(), 0) << "writing the list starts no check";
}

TEST (MainContentPlugins, anOpenAsButtonWithoutAProgramForTheFileSaysSoAndWhereTheListIs)
{
    PluginProject project;
    if (!project.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (project.loaded);
    *project.opens = false;
    project.tab().byPluginButton().triggerClick();
    // The two buttons share one course of events and differ in the dialog's title and in a few
    // words of its message.
    const struct
    {
        juce::TextButton* button;
        const char* title;
        const char* words;
    } cases[] = {{&project.tab().webPageButton(), "Open as web page", "opens web pages"},
                 {&project.tab().textFileButton(), "Open as text file", "opens text files"}};
    for (const auto& c : cases)
    {
        // The list of opened files grows over the rounds, so each round waits for one more than it
        // started with: 0 to 1, then 1 to 2.
        const auto before = project.opened.size();
        c.button->triggerClick();
        ASSERT_TRUE (project.until ([&] { return project.opened.size() == before + 1; }, 5000)) << c.title;
        // The dialog is a direct child of the main content; hidden ones are passed over, as they
        // tell the user nothing.
        SarnikDialog* shown = nullptr;
        for (auto* child : project.content->getChildren())
            if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
                shown = dialog;
        ASSERT_NE (shown, nullptr) << c.title << ": nothing said";
        EXPECT_EQ (shown->setup().title, c.title);
        EXPECT_TRUE (shown->setup().message.contains (c.words)) << shown->setup().message;
        // The file was written although no program took it, so the message has to name its full
        // path for the user to find it.
        EXPECT_TRUE (shown->setup().message.contains (project.opened.getLast().getFullPathName())) << shown->setup().message;
        // Closed before the next round, which would otherwise find this dialog still visible.
        shown->finish (0);
        project.opened.getLast().deleteFile();
    }
}
} // namespace sarnik
