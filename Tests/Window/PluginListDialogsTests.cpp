// The Plugins tab's two list dialogs over a hand-made library: a plugin's
// projects read in the background (the newest dialog wins, a closed one drops
// its result, an unreadable library says so), its text saved through the save
// chooser and its page opened; the plugin list shown or whole, saved as CSV and
// opened as a page under a free name, and in Japanese drawn in a typeface that has
// its letters.

#include "Tests/UI/InterfaceLanguage.h"
#include "Window/PluginListDialogs.h"

#include "App/PluginOverview/PluginListFormats.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/StoredProjects.h"
#include "Support/WindowPump.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
// Settings held in memory, so a test can look straight at what the dialogs stored, or clear it,
// through the public map.
struct MapSettings final : SettingsStore
{
    std::map<juce::String, juce::String> values;
    // The count check keeps a read from adding an entry, which values[key] alone would do for a
    // missing key. The cancelled-save check relies on this, because it expects the map to stay
    // empty.
    juce::String read (const juce::String& key) override { return values.count (key) != 0 ? values[key] : juce::String(); }
    void write (const juce::String& key, const juce::String& value) override { values[key] = value; }
};

// Notes the files in the order they were opened and reports success without starting a browser, so
// the tests can compare opened[0] and opened[1] with the expected pages.
struct RecordingOpener final : SystemOpener
{
    juce::Array<juce::File> opened;
    bool openWithSystem (const juce::File& file) override
    {
        opened.add (file);
        return true;
    }
};

// The name is decoded as UTF-8 because one test passes Japanese letters as raw bytes.
PluginOverviewRow row (const char* key, const char* name, int projects, int tracks, int state)
{
    PluginOverviewRow r;
    r.key = key;
    r.name = juce::String::fromUTF8 (name);
    r.projects = projects;
    r.tracks = tracks;
    r.installState = state;
    r.formats = {"VST3"};
    return r;
}

// Reads the raw bytes because loadFileAsString drops a leading UTF-8 signature, and the CSV checks
// have to see it. A file that cannot be read gives an empty string, so a comparison with a real
// list fails.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

// Builds a small library, the plugin model and the dialogs over them. Results of background reads
// wait in the fixture's own dispatcher until a test pumps it, which lets the tests check the state
// before and after delivery.
class PluginListDialogsTest : public ::testing::Test
{
protected:
    PluginListDialogsTest()
    {
        // Installed before remake() creates the dialogs, and kept so that the destructor can put
        // the earlier dispatcher back.
        previous = platform::setMessageDispatcher (dispatcher);
        library.add (night);
        library.add (2, "/music/b/sketch.rpp");
        library.sql ("UPDATE projects SET source_format = 'reaper' WHERE id = 2");
        // Gives the first project a year and leaves the second without one; the order of the
        // projects in the list text depends on this difference.
        library.sql ("INSERT INTO user_project_data (project_uid, user_year, updated_at) VALUES ('uid-1', 2021, 1)");
        library.sql ("INSERT INTO tracks (id, project_id, daw_id, position, name) VALUES (1, 1, 't1', 0, 'Bass')");
        // This device sits on track 1 and is listed under the track's name, Bass. The next one has
        // no track, just a channel, and is listed as "On channel: Master".
        library.sql ("INSERT INTO project_devices (id, project_id, track_id, position, format, name, name_key) "
                     "VALUES (1, 1, 1, 0, 'vst3', 'Diva', 'diva')");
        library.sql ("INSERT INTO project_devices (id, project_id, channel, position, format, name, name_key) "
                     "VALUES (2, 2, 'Master', 1, 'vst3', 'Diva', 'diva')");
        model.rows = {row ("diva|", "Diva <x>", 2, 1, 3), row ("serum|", "Serum", 0, 0, 1), row ("pro-q|", "Pro-Q", 1, 1, 3)};
        // The numbers are ids of the project_devices rows above. Pro-Q has none although its row
        // counts one project, so its dialog loads successfully and still ends up without entries.
        model.deviceIds = {{"diva|", {1, 2}}, {"serum|", {}}, {"pro-q|", {}}};
        // The width is the 1100 that the tests expect of an opened dialog.
        anchor.setSize (1100, 700);
        pages = library.folder.file ("pages");
        remake (library.folder.file ("sarnik.db"));
    }

    ~PluginListDialogsTest() override
    {
        // The dialogs object goes first, then the components still on the anchor, then the queued
        // messages, which run while the other members still exist. The earlier dispatcher comes
        // back last.
        dialogs.reset();
        // A deleted component removes itself from its parent, so the count falls with each round
        // and index 0 is the next one.
        while (anchor.getNumChildComponents() > 0)
            delete anchor.getChildComponent (0);
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    // Replaces the dialogs with new ones over the given database. The page folder is set again
    // here because it belongs to the new object.
    void remake (const juce::File& database)
    {
        PluginListDialogs::Sources sources;
        // The written return type keeps this a reference; a deduced one would return a copy of the
        // model. All three sources look at the fixture when called, so a test can change model or
        // shown after the dialogs are made.
        sources.model = [this]() -> const PluginOverviewModel& { return model; };
        // An empty shown list stands for "no filter", so a filter that matches nothing cannot be
        // set up this way.
        sources.shownRows = [this] { return shown.empty() ? model.rows : shown; };
        sources.sortedRows = [this] { return model.rows; };
        dialogs = std::make_unique<PluginListDialogs> (anchor, database, settings, opener, shell, std::move (sources));
        dialogs->setPageFolder (pages);
    }

    bool until (const std::function<bool()>& done) { return test::pumpUntil (*dispatcher, nullptr, done, 20000); }

    /** The reads done and their results delivered. */
    bool readsDone() { return until ([&] { return dialogs->pendingReads() == 0; }) && until ([] { return true; }); }

    // Searches from the last child, which is the frontmost, so with several dialogs open the
    // newest is returned. Hidden ones are passed over, and null means that none is showing.
    SarnikDialog* openDialog() const
    {
        for (int i = anchor.getNumChildComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<SarnikDialog*> (anchor.getChildComponent (i)); dialog != nullptr && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    test::StoredLibrary library;
    test::StoredProject night {1, "/music/a/Night/Night drive.als"};
    PluginOverviewModel model;
    std::vector<PluginOverviewRow> shown;
    juce::Component anchor;
    MapSettings settings;
    RecordingOpener opener;
    RecordingPlatformShell shell;
    juce::File pages;
    // Declared last so that it is destroyed before the anchor, settings, opener and shell it was
    // given.
    std::unique_ptr<PluginListDialogs> dialogs;
};
} // namespace

TEST_F (PluginListDialogsTest, aPluginsProjectsComeInAfterLoadingAndLeaveAsTextAndPage)
{
    dialogs->showPluginListBox ("no-such|");
    EXPECT_EQ (openDialog(), nullptr) << "a key the model does not hold shows nothing";

    dialogs->showPluginListBox ("diva|");
    ASSERT_NE (openDialog(), nullptr);
    auto box = dialogs->projectListBox();
    ASSERT_NE (box, nullptr);
    // Certain however fast the read is, because its result cannot arrive before readsDone() pumps
    // the dispatcher.
    EXPECT_EQ (box->listText(), "Loading...");
    EXPECT_FALSE (box->copyButton().isEnabled());
    EXPECT_EQ (openDialog()->getWidth(), 1100) << "over the whole window";

    ASSERT_TRUE (readsDone());
    ASSERT_EQ (dialogs->pluginListEntries().size(), 2u);
    const auto text = box->listText();
    EXPECT_EQ (text, dialogs->pluginListText());
    EXPECT_TRUE (text.startsWith ("Plugin: Diva <x>\n"));
    EXPECT_TRUE (text.contains ("\tAbleton Live\t2021\n  /music/a/Night/Night drive.als\n  Tracks: Bass"));
    EXPECT_TRUE (text.contains ("\tREAPER\n  /music/b/sketch.rpp\n  Tracks: On channel: Master"));
    // indexOf gives -1 for a missing text, which would pass here; the two contains checks above
    // rule that out for both names.
    EXPECT_LT (text.indexOf ("Night drive.als"), text.indexOf ("sketch.rpp")) << "dated projects first";
    EXPECT_TRUE (box->copyButton().isEnabled());

    const auto saved = library.folder.file ("out/list.txt");
    ASSERT_TRUE (saved.getParentDirectory().createDirectory());
    // The answer has to be scripted before the button is pressed. An empty list, as used further
    // down, stands for a cancelled chooser, which still records the proposed file.
    shell.scriptChooser ({saved});
    box->saveButton().onClick();
    EXPECT_EQ (shell.lastProposal.getFileName(), "Projects with Diva _x_.txt") << "the title made safe as a file name";
    // The dialog's text has plain line feeds, while the saved file has a carriage return before
    // each of them.
    EXPECT_EQ (saved.loadFileAsString(), text.replace ("\n", "\r\n"));
    EXPECT_EQ (settings.read ("plugin_report_folder"), saved.getParentDirectory().getFullPathName());
    shell.scriptChooser ({});
    box->saveButton().onClick();
    EXPECT_EQ (shell.lastProposal.getParentDirectory(), saved.getParentDirectory()) << "the next save starts there";

    // Pressed twice on purpose: the first page already holds the plain name, so the second gets a
    // 2 directly after it.
    box->webPageButton().onClick();
    box->webPageButton().onClick();
    ASSERT_EQ (opener.opened.size(), 2);
    EXPECT_EQ (opener.opened[0], pages.getChildFile ("Diva _x_ projects.html"));
    EXPECT_EQ (opener.opened[1], pages.getChildFile ("Diva _x_ projects2.html"));
    const auto page = opener.opened[0].loadFileAsString();
    EXPECT_TRUE (page.contains ("<h1>Projects with Diva &lt;x&gt;</h1>"));
    EXPECT_TRUE (page.contains ("data-path=\"/music/b/sketch.rpp\""));
    // The raw name must not appear anywhere in the page, not just be escaped in the heading.
    EXPECT_FALSE (page.contains ("Diva <x>"));
}

TEST_F (PluginListDialogsTest, theNewestDialogWinsAndAClosedOneDropsItsResult)
{
    dialogs->showPluginListBox ("diva|");
    const auto first = dialogs->projectListBox();
    // The first dialog is left open, so two reads have been started and two boxes exist when the
    // results are delivered.
    dialogs->showPluginListBox ("pro-q|");
    const auto second = dialogs->projectListBox();
    ASSERT_TRUE (readsDone());
    EXPECT_EQ (first->listText(), "Loading...") << "the older read is dropped while its dialog still shows";
    EXPECT_TRUE (second->listText().startsWith ("Plugin: Pro-Q\n"));
    EXPECT_EQ (dialogs->pluginListName(), "Pro-Q");
    EXPECT_TRUE (dialogs->pluginListEntries().empty()) << "a plugin without devices has no entries";

    // Closed before its read is delivered: the list state stays empty.
    dialogs->showPluginListBox ("diva|");
    // A weak pointer, since a shared one would keep the box alive and the wait for its end below
    // could not succeed.
    std::weak_ptr<PluginProjectListBox> closing = dialogs->projectListBox();
    // The two earlier dialogs are still open; this closes the Diva one because openDialog()
    // returns the frontmost.
    openDialog()->finish (0);
    // The read ends, but its result waits in the program's queue until the box has gone.
    for (int i = 0; i < 2000 && dialogs->pendingReads() > 0; ++i)
        juce::Thread::sleep (5);
    for (int i = 0; i < 100 && !closing.expired(); ++i)
    {
        // Runs JUCE's own message queue, through which the closed dialog is deleted, and not the
        // fixture's dispatcher. The read's result therefore stays undelivered until the box has
        // gone.
        juce::dispatchNextMessageOnSystemQueue (true);
        juce::Thread::sleep (5);
    }
    ASSERT_TRUE (closing.expired()) << "the closed dialog has gone with its box";
    // Now the waiting result is delivered, with no box left to take it.
    ASSERT_TRUE (readsDone());
    // Pro-Q's text was held here before, so an empty text shows both that the old state was
    // cleared and that the late Diva result was not stored.
    EXPECT_TRUE (dialogs->pluginListText().isEmpty());
    EXPECT_TRUE (dialogs->pluginListEntries().empty());
}

TEST_F (PluginListDialogsTest, anUnreadableLibraryIsToldInTheDialogWithTheButtonsOff)
{
    // The folder "gone" is never created, so the read has no database to open. A failed read must
    // still bring pendingReads() back to 0, or readsDone() would time out.
    remake (library.folder.file ("gone/sarnik.db"));
    dialogs->showPluginListBox ("diva|");
    auto box = dialogs->projectListBox();
    ASSERT_TRUE (readsDone());
    EXPECT_EQ (box->listText(), "The project list could not be read. Details are in the log.");
    EXPECT_FALSE (box->copyButton().isEnabled());
    EXPECT_FALSE (box->saveButton().isEnabled());
    EXPECT_TRUE (dialogs->pluginListText().isEmpty());
}

TEST_F (PluginListDialogsTest, thePluginListInJapaneseIsDrawnInATypefaceThatHasItsLetters)
{
    // A named object, so that it lives until the test ends, and made before the dialog, whose
    // typeface is chosen for the language.
    const InterfaceLanguage japanese ("ja");
    // The first three bytes, E3 82 B7, are the UTF-8 form of 0x30b7, the letter checked below;
    // change both together.
    model.rows.push_back (row ("synth|", "\xe3\x82\xb7\xe3\x83\xb3\xe3\x82\xbb", 1, 1, 1));
    dialogs->openPluginListDialog();
    auto box = dialogs->pluginListBox();
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (hasJapaneseLetters (box->listText())) << box->listText();
    // The monospaced typeface has no Japanese letters: drawn in it, they were empty boxes.
    const auto font = box->listEditor().getFont();
    const auto face = font.getTypefacePtr()->getName();
    EXPECT_TRUE (face == "VL Gothic" || face == japaneseTypefaceName()) << face;
    const juce::juce_wchar letter = 0x30b7; // the first letter of the plugin's name
    EXPECT_EQ (markInFont (font, {letter, '?'}), juce::String::charToString (letter)) << "the typeface draws the letter";
    box->setSize (900, 500);
    snapshotSaved (*box, "plugin-list-ja");
    openDialog()->finish (1);
}

TEST_F (PluginListDialogsTest, thePluginListOffersShownOrAllOnlyWhileFiltered)
{
    model.busy = true;
    dialogs->openPluginListDialog();
    EXPECT_EQ (openDialog(), nullptr) << "nothing while the plugins are counted";
    model.busy = false;

    dialogs->openPluginListDialog();
    auto whole = dialogs->pluginListBox();
    ASSERT_NE (whole, nullptr);
    EXPECT_FALSE (whole->choicesShown()) << "no filter, no choice";
    EXPECT_TRUE (whole->listText().contains ("3 of 3 plugins"));
    EXPECT_EQ (openDialog()->getWidth(), 1100);
    openDialog()->finish (1);

    // The table lists the missing ones, in its own order.
    shown = {model.rows[2], model.rows[0]};
    dialogs->openPluginListDialog();
    auto box = dialogs->pluginListBox();
    ASSERT_TRUE (box->choicesShown());
    EXPECT_EQ (box->shownButton().getButtonText(), "Shown plugins (2)");
    EXPECT_EQ (box->allButton().getButtonText(), "All plugins (3)");
    EXPECT_EQ (box->webPageButton().getButtonText(), "Open in browser");
    EXPECT_EQ (box->saveButton().getButtonText(), "Save as table (CSV)...");
    EXPECT_FALSE (box->isShowAll());
    // The expected page comes from the same formatter the program has, so this checks which rows
    // and counts the dialog passes on, not the layout of the page.
    EXPECT_EQ (box->content(), pluginListPage (shown, 2, 3));

    const auto csv = library.folder.file ("out/plugins.csv");
    ASSERT_TRUE (csv.getParentDirectory().createDirectory());
    shell.scriptChooser ({csv});
    box->saveButton().onClick();
    EXPECT_EQ (shell.lastProposal.getFileName(), "Sarnik plugin list.csv");
    EXPECT_EQ (bytesOf (csv), pluginListCsv (shown).toStdString()) << "with its signature, as written";

    box->allButton().onClick();
    EXPECT_EQ (box->content(), pluginListPage (model.rows, 3, 3));
    shell.scriptChooser ({csv});
    box->saveButton().onClick();
    EXPECT_EQ (bytesOf (csv), pluginListCsv (model.rows).toStdString()) << "the whole list replaces the file";

    // The saves above stored their folder, so the map is emptied first; anything in it afterwards
    // would come from the cancelled save.
    settings.values.clear();
    shell.scriptChooser ({});
    box->saveButton().onClick();
    EXPECT_TRUE (settings.values.empty()) << "a cancelled save keeps the folder setting";

    // The box still shows the whole list from the press on the "all" button, so the first page
    // holds 3 plugins and the second, after switching back, 2 of 3.
    box->webPageButton().onClick();
    box->shownButton().onClick();
    box->webPageButton().onClick();
    ASSERT_EQ (opener.opened.size(), 2);
    EXPECT_EQ (opener.opened[0], pages.getChildFile ("Sarnik plugin list.html"));
    EXPECT_EQ (opener.opened[1], pages.getChildFile ("Sarnik plugin list2.html"));
    EXPECT_TRUE (opener.opened[0].loadFileAsString().contains ("<div class=\"meta\">3 plugins</div>"));
    EXPECT_TRUE (opener.opened[1].loadFileAsString().contains ("<div class=\"meta\">2 of 3 plugins shown</div>"));
}
} // namespace sarnik
