// The main content's keyboard commands without a window: key presses that reach
// the content run the command of their key when it is active, a changed key
// takes over at once, a modal component and the import dialog keep every key,
// and the arrow keys move through the project table and over to the tree.

#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "UI/Views/ProjectTable.h"
#include "Window/MainContent.h"
#include "Window/MainContentCommands.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
const auto ctrl = juce::ModifierKeys::ctrlModifier;

// A library store that is never opened and a recording shell on the same data folder, enough to
// build the main content for commands that touch no library.
struct Closed
{
    // Members are built in this order: data is taken from folder, and both store and shell take
    // data, so folder has to stay first.
    test::TempFolder folder;
    juce::File data = folder.file ("data");
    LibraryStore store{data};
    RecordingPlatformShell shell{data};
};
} // namespace

TEST (MainContentCommands, KeysRunTheirCommandsOnlyWhileActiveAndAChangedKeyTakesOver)
{
    Closed c;
    MainContent content (c.store, c.shell, false);
    content.setSize (1100, 700);
    // A null ends the test here, before commands is dereferenced further down.
    auto* commands = content.commands();
    ASSERT_NE (commands, nullptr);

    // A result of true means the content used the key. The digit is not the tab's index: Ctrl+2
    // gives tab 3, Ctrl+3 gives tab 1 and Ctrl+1 gives tab 0.
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('2', ctrl, '2')));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 3) << "Ctrl+2 is Plugins, the fourth tab";
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('3', ctrl, '3')));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 1);
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('1', ctrl, '1')));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);

    // False leaves the press unused, and JUCE then offers it to the parent component.
    EXPECT_FALSE (content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "no project view to leave";
    EXPECT_FALSE (content.keyPressed (juce::KeyPress ('j', ctrl, 'j'))) << "a key of no command";

    EXPECT_FALSE (commands->isAutoplay());
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('p', ctrl | juce::ModifierKeys::shiftModifier, 'P')));
    EXPECT_TRUE (commands->isAutoplay());

    // The reference matters: the key is changed in the object the content itself looks keys up in,
    // so nothing has to be rebuilt. Position 0 is replaced rather than added to, which is why
    // Ctrl+2 stops working below.
    auto& keys = commands->shortcuts();
    keys.setKeyAt (command::plugins, 0, *parseKeyDescription ("F9"));
    EXPECT_FALSE (content.keyPressed (juce::KeyPress ('2', ctrl, '2')));
    EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::F9Key)));
    // Ctrl+1 left tab 0 open above, so tab 3 shows that F9 really ran the command.
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 3);

    // While a modal component is open no key is a command.
    {
        // JUCE keeps modal state for the whole process, so this component blocks the content
        // without being its child.
        juce::Component modal;
        modal.enterModalState (false);
        EXPECT_FALSE (content.keyPressed (juce::KeyPress ('1', ctrl, '1')));
        EXPECT_EQ (content.mainTabs().getCurrentTab(), 3);
        modal.exitModalState (0);
    }
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('1', ctrl, '1')));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
}

TEST (MainContentCommands, ArrowKeysMoveThroughTheTableAndLeftGoesOverToTheTree)
{
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    const auto first = fixtures.getChildFile ("dawproject/note-regions.dawproject");
    if (!first.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    // Messages wait in this queue until drain() runs them on the test's thread. The inner block
    // ends the content and closes the store before the previous dispatcher is put back.
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::TempFolder data, music;
        music.file ("songs").createDirectory();
        // Three different sets: copies of one would be versions of one song, shown as one row.
        const juce::File sources[] = {first, fixtures.getChildFile ("dawproject/audio-regions.dawproject"),
                                      fixtures.getChildFile ("dawproject/test-complex.dawproject")};
        const char* names[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (sources[i].copyFileTo (music.file ("songs/" + juce::String (names[i]) + ".dawproject")));
        LibraryStore store (data.folder);
        ASSERT_EQ (store.open(), "");
        RecordingPlatformShell shell (data.folder);
        {
            MainContent content (store, shell, false);
            content.setSize (1100, 700);
            content.addImportFolders ({music.folder});
            bool finished = false;
            for (int waited = 0; waited < 30000 && !finished; waited += 10)
            {
                // The test runs no message loop, so each turn delivers the queued messages and
                // polls the folder scan itself. The sleeps add up to about 30 seconds at most.
                dispatcher->drain();
                content.libraryTab().pollFolderScan();
                finished = !content.logic().readingActive();
                juce::Thread::sleep (10);
            }
            ASSERT_TRUE (finished);
            // Delivers what was queued after the last turn's drain, so the table is complete
            // before its rows are counted.
            dispatcher->drain();
            auto& table = content.libraryView().projectTable();
            ASSERT_EQ (table.rows().size(), 3u);

            // The import dialog still shows the read's end: it keeps the keys.
            ASSERT_TRUE (content.libraryView().importDialog().isVisible());
            EXPECT_FALSE (content.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
            content.libraryView().showImportDialog (false);

            const juce::KeyPress down (juce::KeyPress::downKey), up (juce::KeyPress::upKey);
            // Row -1 clears the selection. From there Up gives row 0, three times Down gives 1, 2
            // and again 2, and Up gives 1.
            table.selectRow (-1);
            EXPECT_TRUE (content.keyPressed (up));
            EXPECT_EQ (table.getSelectedRowIndex(), 0) << "Up with no selection selects the first row";
            EXPECT_TRUE (content.keyPressed (down));
            EXPECT_TRUE (content.keyPressed (down));
            EXPECT_TRUE (content.keyPressed (down));
            EXPECT_EQ (table.getSelectedRowIndex(), 2) << "Down on the last row stays there";
            EXPECT_TRUE (content.keyPressed (up));
            EXPECT_EQ (table.getSelectedRowIndex(), 1);

            EXPECT_TRUE (content.keyPressed (juce::KeyPress ('a', ctrl, 'a')));
            EXPECT_EQ (table.getSelectedKeys().size(), 3u);

            EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
            EXPECT_EQ (content.commands()->navigationTarget(), 1) << "a row without versions hands over to the tree";
        }
        // The content is gone by now. Closing may still queue messages, so they are drained while
        // this dispatcher is in place.
        store.close();
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}
} // namespace sarnik
