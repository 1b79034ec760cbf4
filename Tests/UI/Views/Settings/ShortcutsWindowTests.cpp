// The shortcuts window's body without a display, driven through its key caps and
// buttons: a new key on "Play / stop", the conflict of Space on "Stop all" with
// Replace and Cancel, refused keys, the search, resets of a section and of
// everything, the side list's counts, the window's own keys listed beside the
// commands, the header and footer lines, and a cut name whole in the window's own
// tooltip.

#include "Tests/UI/InterfaceLanguage.h"
#include "App/Commands/ShortcutMap.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "Core/Platform/MessageDispatch.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Settings/ShortcutsWindow.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Drives the shortcuts window's body the way a user would and compares its rows with the
// ShortcutMap behind it. A key goes from a cap through a posted event to the body, which stores it
// in the map, refuses it or asks about a conflict; the helpers drain the dispatcher so that this
// is done when they return. Rows are looked up by command number, and rows without a command, such
// as headers and the window's fixed keys, carry 0. The last test works without the fixture, with a
// body of its own for each language.
CommandKey key (const char* description)
{
    return parseKeyDescription (description).value_or (CommandKey{});
}

juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    // The alpha is set to full, so that the pixel compares with the opaque colours of the palette.
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

class ShortcutsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // From here on posted events wait in this queue until a test drains it. The dispatcher
        // found in place is kept, so that TearDown can put it back.
        previous = platform::setMessageDispatcher (dispatcher);
        body.setSize (760, 620);
    }
    void TearDown() override
    {
        // What is still queued runs while the body exists; the members are destroyed after
        // TearDown.
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Presses a key on the cap of the command's column as the user would, then lets the
        posted event run. */
    void press (int commandId, int column, const juce::KeyPress& keyPress)
    {
        const int row = body.rowOf (commandId);
        // The command must be listed under the current section and search. A failed assertion ends
        // just this helper and not the calling test, which goes on with its own checks.
        ASSERT_GE (row, 0);
        auto* cap = body.list().row (row)->cap (column);
        ASSERT_NE (cap, nullptr) << "command " << commandId << " column " << column;
        // The cap has to be capturing first, as the click would have made it. The key's effect
        // comes with the event that it posts, hence the drain.
        cap->startCapture();
        cap->keyPressed (keyPress);
        dispatcher->drain();
    }

    /** The text field tells of a change on the message loop; the test tells at once. */
    void type (const juce::String& text)
    {
        // The false keeps the field from announcing the change later on its own, so the handler
        // runs once, below.
        body.searchField().setText (text, false);
        ASSERT_TRUE (body.searchField().onTextChange != nullptr);
        body.searchField().onTextChange();
    }

    void click (SarnikButton& button)
    {
        ASSERT_TRUE (button.onClick != nullptr);
        button.onClick();
        dispatcher->drain();
    }

    // Looks the row up anew at each call, because its index changes with the search and the
    // section.
    ShortcutList::Row* rowOf (int commandId) { return body.list().row (body.rowOf (commandId)); }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // The map and the counter stand before the body, which refers to both. Members are built in
    // this order and destroyed in reverse, so they outlive it.
    ShortcutMap map;
    int changes = 0;
    ShortcutsWindow::Body body{map, [this] { ++changes; }};
};

TEST_F (ShortcutsWindowTest, ANewKeyIsStoredAtOnceAndMarkedAsCustom)
{
    const juce::KeyPress ctrlS ('s', juce::ModifierKeys::ctrlModifier, 's');
    // Play / stop has one key, Space in column 0, so column 1 is the cap that adds a second one.
    press (command::playStop, 1, ctrlS);
    EXPECT_EQ (map.keysOf (command::playStop), (std::vector<CommandKey>{key ("spacebar"), key ("ctrl + S")}));
    EXPECT_EQ (changes, 1);
    auto* row = rowOf (command::playStop);
    EXPECT_EQ (row->record().keyTexts, juce::StringArray ({"Space", "Ctrl + S"}));
    // The marking belongs to the key and not to the command: the new key is custom, while Space
    // beside it is still a default.
    EXPECT_EQ (row->cap (1)->getKind(), ShortcutKeyCap::customKey);
    EXPECT_EQ (row->cap (0)->getKind(), ShortcutKeyCap::defaultKey);
    EXPECT_TRUE (row->resetButton().isVisible());

    // The command's own key again changes nothing; replacing column 0 keeps the order.
    press (command::playStop, 1, ctrlS);
    EXPECT_EQ (changes, 1);
    press (command::playStop, 0, juce::KeyPress (juce::KeyPress::F5Key));
    EXPECT_EQ (map.keysOf (command::playStop), (std::vector<CommandKey>{key ("F5"), key ("ctrl + S")}));

    // Backspace on a cap removes that key.
    press (command::playStop, 0, juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (map.keysOf (command::playStop), (std::vector<CommandKey>{key ("ctrl + S")}));
    // The three changes are the added key, its replacement by F5 and the removal. The repeated
    // Ctrl + S did not count.
    EXPECT_EQ (changes, 3);
}

TEST_F (ShortcutsWindowTest, AKeyOfAnotherCommandAsksFirstAndReplaceMovesIt)
{
    // Space belongs to Play / stop, so the key is held back as a question on this row and the map
    // stays as it is.
    press (command::stopAll, 1, juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (body.pendingCommand(), (int) command::stopAll);
    EXPECT_EQ (changes, 0);
    auto* row = rowOf (command::stopAll);
    EXPECT_EQ (row->record().conflictText, "Used by Play / stop");
    EXPECT_EQ (row->record().pendingKeyText, "Space");
    // The question makes the row higher, 46 instead of 32, and its own two buttons take the place
    // of the reset button.
    EXPECT_EQ (row->getHeight(), 46);
    EXPECT_TRUE (row->replaceButton().isVisible());
    EXPECT_FALSE (row->resetButton().isVisible());
    EXPECT_EQ (map.commandFor (key ("spacebar")), (int) command::playStop) << "nothing moves before Replace";

    // A search keeps the question; Cancel drops it.
    type ("stop");
    EXPECT_EQ (rowOf (command::stopAll)->record().conflictColumn, 1);
    click (rowOf (command::stopAll)->cancelButton());
    // 0 stands for no open question.
    EXPECT_EQ (body.pendingCommand(), 0);
    EXPECT_EQ (rowOf (command::stopAll)->getHeight(), 32);

    press (command::stopAll, 1, juce::KeyPress (juce::KeyPress::spaceKey));
    click (rowOf (command::stopAll)->replaceButton());
    EXPECT_EQ (map.commandFor (key ("spacebar")), (int) command::stopAll);
    // Replace moves the key: the command that had it is left with none and gets no substitute.
    EXPECT_TRUE (map.keysOf (command::playStop).empty());
    EXPECT_EQ (rowOf (command::playStop)->record().keyTexts, juce::StringArray());
    EXPECT_EQ (rowOf (command::stopAll)->record().keyTexts, juce::StringArray ({"Shift + Space", "Space"}));
    // Two commands changed their keys, but it is reported as one change.
    EXPECT_EQ (changes, 1);
}

TEST_F (ShortcutsWindowTest, KeysTheProgramOrSystemKeepsAreRefusedOnTheCap)
{
    // The last case differs from the first by Shift alone and is allowed, so what is refused is
    // the whole combination and not the letter.
    struct Case
    {
        juce::KeyPress press;
        bool refused;
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const Case cases[] = {
        {juce::KeyPress ('q', ctrl, 'q'), true},
        {juce::KeyPress ('w', ctrl, 'w'), true},
        {juce::KeyPress ('h', ctrl, 'h'), true},
        {juce::KeyPress ('m', ctrl, 'm'), true},
        {juce::KeyPress ('0', ctrl, '0'), true},
        {juce::KeyPress ('+', ctrl, '+'), true},
        {juce::KeyPress ('-', ctrl, '-'), true},
        {juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0), true},
        {juce::KeyPress (juce::KeyPress::tabKey), true},
        {juce::KeyPress ('x', ctrl | juce::ModifierKeys::altModifier, 'x'), true},
        {juce::KeyPress ('q', ctrl | juce::ModifierKeys::shiftModifier, 'Q'), false},
    };
    for (const auto& c : cases)
    {
        // Each case starts from the defaults, so an accepted key cannot affect the next one. The
        // map is changed directly here, so the body has to be told to build its rows again.
        map.resetToDefaults();
        body.rebuildRows();
        press (command::zoomIn, 0, c.press);
        auto* cap = rowOf (command::zoomIn)->cap (0);
        EXPECT_EQ (cap->showsNotAvailable(), c.refused) << c.press.getTextDescription();
        // A refused key shows the note and leaves the command at its defaults; an accepted one
        // does the opposite. The two checks together rule out a note beside a stored key.
        EXPECT_EQ (map.differsFromDefaults (command::zoomIn), !c.refused) << c.press.getTextDescription();
    }
}

TEST_F (ShortcutsWindowTest, TheSearchMatchesNamesAndKeyTextsIgnoringCase)
{
    type ("ZOOM");
    // The 0 is the section's header, which stays because commands of the section match.
    EXPECT_EQ (body.rowCommands(), (std::vector<int>{0, command::zoomIn, command::zoomOut, command::zoomToFit}));
    // The spaces around the text are ignored, as is the case, so this matches key texts that
    // contain "Ctrl + Shift".
    type ("  ctrl + shift ");
    int listed = 0;
    for (const int id : body.rowCommands())
        if (id != 0)
        {
            ++listed;
            EXPECT_TRUE (body.list().row (body.rowOf (id))->record().keyTexts.joinIntoString (" ").containsIgnoreCase ("ctrl + shift"));
        }
    EXPECT_EQ (listed, 9);
    type ("no such thing");
    // A header without matching rows goes too, so nothing at all is left.
    EXPECT_TRUE (body.rowCommands().empty());
}

// Sets up three changes: one inside the section, one that takes a key out of it and one in another
// section. The section is reset first, then everything.
TEST_F (ShortcutsWindowTest, ResetSectionRestoresItsCommandsAndLeavesAKeyAnotherCommandTook)
{
    auto& side = body.sideList();
    EXPECT_EQ (side.getItems(), juce::StringArray ({"All", "Playback", "Navigation", "Project", "View", "App"}));
    EXPECT_EQ (body.rowCommands().size(), 39u) << "30 commands, 4 keys of the window, 5 headers";

    press (command::favourite, 0, juce::KeyPress (juce::KeyPress::F6Key));
    // Search takes Export's Ctrl+E through the question.
    press (command::search, 1, juce::KeyPress ('e', juce::ModifierKeys::ctrlModifier, 'e'));
    // Ctrl + E is taken already, so the press just asked; this click moves the key.
    click (rowOf (command::search)->replaceButton());
    press (command::zoomIn, 0, juce::KeyPress (juce::KeyPress::F7Key));

    // Item 3 is Project, since "All" comes first in the side list.
    side.select (3);
    EXPECT_EQ (body.rowCommands().size(), 8u) << "one section has no header rows";
    click (body.resetSectionButton());
    EXPECT_EQ (map.keysOf (command::favourite), (std::vector<CommandKey>{key ("ctrl + D")}));
    // Export would get Ctrl + E back, but Search holds it now. The reset does not take it away
    // again, so Export stays without a key.
    EXPECT_TRUE (map.keysOf (command::exportProject).empty());
    EXPECT_EQ (map.commandFor (key ("ctrl + E")), (int) command::search);
    EXPECT_TRUE (map.differsFromDefaults (command::zoomIn)) << "another section is left alone";

    click (body.resetAllButton());
    // All sections are listed again, so the loop reaches every command and not just those of
    // Project.
    side.select (0);
    for (const int id : body.rowCommands())
        if (id != 0)
        {
            EXPECT_FALSE (body.list().row (body.rowOf (id))->resetButton().isVisible()) << id;
        }
    // The map writes just what differs from the defaults, so after a full reset there is no entry
    // left inside the element.
    EXPECT_EQ (map.toXmlText(), "<KEYMAPPINGS basedOnDefaults=\"1\"/>");
}

TEST_F (ShortcutsWindowTest, TheWindowsOwnKeysAreListedInTheirSectionsAndCannotBeChanged)
{
    struct Listed
    {
        int section; // index into the side list
        const char* name;
        const char* cap;
    };
    const Listed listed[] = {
        {4, "Larger interface", "Ctrl + +"},
        {4, "Smaller interface", "Ctrl + -"},
        {4, "Interface at 100 %", "Ctrl + 0"},
        {5, "Quit Sarnik", "Ctrl + Q"},
    };
    for (const auto& entry : listed)
    {
        SCOPED_TRACE (entry.name);
        body.sideList().select (entry.section);
        ShortcutList::Row* found = nullptr;
        // These rows belong to no command, so they have to be found by their name.
        for (int i = 0; i < body.list().rowCount(); ++i)
            if (body.list().row (i)->record().name == entry.name)
                found = body.list().row (i);
        ASSERT_NE (found, nullptr);
        EXPECT_TRUE (found->record().fixed);
        EXPECT_EQ (found->record().keyTexts, juce::StringArray (entry.cap));
        ASSERT_NE (found->cap (0), nullptr);
        EXPECT_EQ (found->cap (0)->getKeyText(), entry.cap);
        // Both start as true, so the check can pass just when the cap itself answers false for
        // clicks. The second value is there because the call needs it.
        bool clicks = true, children = true;
        found->cap (0)->getInterceptsMouseClicks (clicks, children);
        EXPECT_FALSE (clicks) << "a click captures no new key";
        EXPECT_EQ (found->cap (1), nullptr) << "no cap to add a key";
        EXPECT_FALSE (found->resetButton().isVisible());
    }
    // The section's commands come first, and the key of the window is still refused for them.
    body.sideList().select (4);
    // The three zeros at the end are the window's own keys. There is no header among them, as a
    // single section is shown.
    EXPECT_EQ (body.rowCommands(), (std::vector<int>{command::zoomIn, command::zoomOut, command::zoomToFit, 0, 0, 0}));
    press (command::zoomIn, 1, juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 'q'));
    EXPECT_TRUE (body.list().row (body.rowOf (command::zoomIn))->cap (1)->showsNotAvailable());

    // The search finds them by name and by key.
    body.sideList().select (0);
    type ("quit");
    // A hit brings its section's header along, so there are two rows and the match is at index 1.
    ASSERT_EQ (body.rowCommands().size(), 2u);
    EXPECT_EQ (body.list().row (1)->record().name, "Quit Sarnik");
    type ("ctrl + 0");
    ASSERT_EQ (body.rowCommands().size(), 2u);
    EXPECT_EQ (body.list().row (1)->record().name, "Interface at 100 %");

    // The reveal command is named as this system names it.
    type ("");
    EXPECT_EQ (body.list().row (body.rowOf (command::showInFileManager))->record().name, revealInFileBrowserLabel());
#if JUCE_LINUX
    EXPECT_EQ (revealInFileBrowserLabel(), "Show in folder");
#endif
}

TEST_F (ShortcutsWindowTest, TheBodyPaintsItsHeaderAndFooterLinesAndLaysOutItsButtons)
{
    const auto image = snapshotSaved (body, "shortcuts-window");
    // The header is 52 high with its line directly below, at y = 52. The footer has the same
    // height, so its line lies at 620 - 52 = 568.
    EXPECT_EQ (rgb (image, 400, 52), palette::line);
    EXPECT_EQ (rgb (image, 400, 620 - 52), palette::line);
    EXPECT_EQ (rgb (image, 400, 30), palette::panel);
    EXPECT_EQ (body.searchField().getBounds(), juce::Rectangle<int> (760 - 18 - 200, 10, 200, 32));
    EXPECT_EQ (body.sideList().getBounds(), juce::Rectangle<int> (0, 52, 150, 620 - 104));
    // The list starts at 53, one pixel below the header line, and ends at 53 + 515 = 568, where
    // the footer line begins. The side list starts at 52 and ends at the same place.
    EXPECT_EQ (body.list().getBounds(), juce::Rectangle<int> (150, 53, 610, 620 - 105));
    EXPECT_EQ (body.resetSectionButton().getX(), 18);
    EXPECT_EQ (body.resetAllButton().getX(), body.resetSectionButton().getRight() + 8);
    EXPECT_EQ (body.doneButton().getRight(), 760 - 18);
    // Half of the footer's 52 pixels, measured from the bottom.
    EXPECT_EQ (body.doneButton().getBounds().getCentreY(), 620 - 26);

    int done = 0;
    body.onDone = [&] { ++done; };
    click (body.doneButton());
    EXPECT_EQ (done, 1);
}

TEST (ShortcutsWindowTips, ANameCutAtTheSmallestSizeShowsWholeInTheWindowsOwnTooltip)
{
    for (const auto* code : {"de", "ja", "pl"})
    {
        SCOPED_TRACE (code);
        // Set before the map and the body are made, so their texts come in this language, and as
        // the first local it is also destroyed last.
        const InterfaceLanguage language (code);
        ShortcutMap map;
        ShortcutsWindow::Body body (map, [] {});
        body.setSize (640, 420);
        // A name cut at the window's smallest width keeps its whole text for the tooltip
        // ("Beim Bewegen abspielen an / aus").
        ShortcutList::Row* cut = nullptr;
        auto& list = body.list();
        // Takes the first command whose row has a tooltip, which is the sign that its name did not
        // fit. Headers are left out.
        for (int i = 0; i < list.rowCount() && cut == nullptr; ++i)
            if (auto* row = list.row (i); !row->record().isHeader() && row->getTooltip().isNotEmpty())
                cut = row;
        if (cut == nullptr)
        {
            // Compares the characters, not the pointers. Japanese and Polish may fit and are then
            // passed over, but German must have a cut name, or the test would check nothing.
            EXPECT_STRNE (code, "de") << "German names are cut at the smallest width";
            continue;
        }
        EXPECT_EQ (cut->getTooltip(), cut->record().name);

        // The main window's tooltip window shows the tips of its own window only: this one has its own.
        EXPECT_EQ (body.tooltipWindow(), nullptr) << "none while tooltips are off";
        body.setTooltipsShown (true);
        auto* tips = body.tooltipWindow();
        ASSERT_NE (tips, nullptr);
        EXPECT_EQ (tips->getParentComponent(), &body) << "in the window's body, so in its peer";
        body.setTooltipsShown (true);
        EXPECT_EQ (body.tooltipWindow(), tips) << "one, however often it is switched on";
        // displayTip expects a place on the screen, so the middle of the name is converted first.
        // Calling it directly shows the tip at once, with no mouse resting on the row.
        tips->displayTip (cut->localPointToGlobal (cut->nameArea().getCentre()), cut->getTooltip());
        EXPECT_TRUE (tips->isVisible());
        snapshotSaved (body, juce::String ("shortcuts-cut-name-tooltip-") + code);
        body.setTooltipsShown (false);
        // Switching tooltips off removes the window, so the pointer held in tips may not be used
        // from here on.
        EXPECT_EQ (body.tooltipWindow(), nullptr);
    }
}
} // namespace
} // namespace sarnik
