// The shortcut list and its key caps without a display: which caps a row makes
// and of which kind, the row heights and the scroll bar, the capture of a key
// (Escape, Backspace on an empty and on a full cap, any other key), the events
// that arrive only through the message queue, the refusal's text and width, and
// the colours of a custom and a pending cap.

#include "Core/Platform/MessageDispatch.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Controls/ShortcutList.h"
#include "UI/Look/Palette.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Rows are described as plain data and given to a ShortcutList; the tests then inspect the caps
// and buttons it made, send keys straight to a cap, or read painted pixels. A finished capture
// does not call the list's callbacks from the key handler but posts them to the message
// dispatcher. The fixture swaps in a queued dispatcher, so a test decides with drain() when those
// events run. Since setRows rebuilds the rows, row and cap pointers are fetched after it.
juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

// Builds a row whose custom flags may be left out: missing flags are filled with false, so such
// keys count as defaults. The reset state follows from the flags, as one custom key is enough to
// make the row differ from its defaults.
ShortcutRowData commandRow (const juce::String& name, juce::StringArray keys, std::vector<bool> custom = {})
{
    ShortcutRowData row;
    row.name = name;
    row.keyTexts = keys;
    custom.resize ((size_t) keys.size(), false);
    row.customKeys = custom;
    row.differsFromDefaults = std::find (custom.begin(), custom.end(), true) != custom.end();
    return row;
}

// A row with a section title and no keys is laid out as a header: it gets no caps and is 30 px
// high instead of 32.
ShortcutRowData headerRow (const juce::String& title)
{
    ShortcutRowData row;
    row.sectionTitle = title;
    return row;
}

class ShortcutListTest : public ::testing::Test
{
protected:
    void SetUp() override { previous = platform::setMessageDispatcher (dispatcher); }
    void TearDown() override
    {
        // Events still queued are run while this test's dispatcher is installed. The previous one
        // is put back afterwards, because the dispatcher is shared by the whole process and would
        // otherwise leak into other tests.
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
};

TEST_F (ShortcutListTest, RowsMakeOneEmptyCapAfterTheirKeysAndNoneWhileAKeyIsPending)
{
    ShortcutList list;
    list.setBounds (0, 0, 600, 300);
    // The command has one key of its own, and "Space" waits in column 1 for the user to replace or
    // cancel, because another command uses it.
    auto pending = commandRow ("Stop all", {"shift + Space"});
    pending.conflictColumn = 1;
    pending.conflictText = "Used by Play / stop";
    pending.pendingKeyText = "Space";
    list.setRows ({headerRow ("Playback"), commandRow ("No key", {}), commandRow ("One key", {"Space"}, {true}),
                   commandRow ("Two keys", {"Esc", "ctrl + cursor up"}), pending});
    ASSERT_EQ (list.rowCount(), 5);

    struct Expected
    {
        int row;
        int kind0, kind1; // -1: no cap in that column
        int height;
        bool reset, replace;
    };
    // A row with a free column gets one empty cap in the first of them: column 0 without keys,
    // column 1 after one key. Two keys leave no room for it, and in the last row the pending key
    // takes its place. That row is 46 px high to hold the conflict text as well.
    const Expected rows[] = {
        {0, -1, -1, 30, false, false},
        {1, ShortcutKeyCap::emptyCap, -1, 32, false, false},
        {2, ShortcutKeyCap::customKey, ShortcutKeyCap::emptyCap, 32, true, false},
        {3, ShortcutKeyCap::defaultKey, ShortcutKeyCap::defaultKey, 32, false, false},
        {4, ShortcutKeyCap::defaultKey, ShortcutKeyCap::pendingKey, 46, false, true},
    };
    for (const auto& e : rows)
    {
        auto* row = list.row (e.row);
        ASSERT_NE (row, nullptr);
        for (int column = 0; column < 2; ++column)
        {
            const int kind = column == 0 ? e.kind0 : e.kind1;
            auto* cap = row->cap (column);
            // Comparing the two conditions checks both directions: a missing cap where one is
            // expected fails, and so does an extra one.
            EXPECT_EQ (cap == nullptr, kind < 0) << "row " << e.row << " column " << column;
            if (cap != nullptr)
            {
                EXPECT_EQ (cap->getKind(), kind) << "row " << e.row << " column " << column;
            }
        }
        EXPECT_EQ (row->getHeight(), e.height) << e.row;
        EXPECT_EQ (row->resetButton().isVisible(), e.reset) << e.row;
        EXPECT_EQ (row->replaceButton().isVisible(), e.replace) << e.row;
        EXPECT_EQ (row->cancelButton().isVisible(), e.replace) << e.row;
    }
    EXPECT_EQ (list.row (4)->cap (1)->getKeyText(), "Space");
    EXPECT_EQ (list.row (1)->cap (0)->getTitle(), "Add a second key");
    EXPECT_EQ (list.row (2)->cap (0)->getTooltip(), "Click and press the new keys. Backspace removes the key.");

    // Caps sit in their columns, left of the buttons, 22 px high and centred.
    auto* row = list.row (3);
    EXPECT_EQ (row->cap (0)->getHeight(), 22);
    EXPECT_EQ (row->cap (0)->getY(), 5);
    // The distance is the column's width plus a 6 px gap, not the cap's width, so the second caps
    // line up whatever the first ones hold.
    EXPECT_EQ (row->cap (1)->getX() - row->cap (0)->getX(), list.capColumnWidth (0) + 6);
    EXPECT_LT (row->cap (1)->getRight(), row->getWidth() - 16);
    EXPECT_GE (list.capColumnWidth (0), ShortcutKeyCap::minimumWidth());
    EXPECT_GE (list.capColumnWidth (1), ShortcutKeyCap::minimumWidth());
    EXPECT_LE (row->nameArea().getRight(), row->cap (0)->getX() - 6);
}

TEST_F (ShortcutListTest, TheFullListScrollsOnlyVertically)
{
    ShortcutList list;
    list.setBounds (0, 0, 560, 400);
    std::vector<ShortcutRowData> records;
    for (int section = 0; section < 5; ++section)
    {
        records.push_back (headerRow ("Section " + juce::String (section)));
        for (int i = 0; i < 6; ++i)
            records.push_back (commandRow ("Command " + juce::String (i), {"ctrl + shift + cursor right", "shift + tab"}));
    }
    list.setRows (records);
    // Five headers of 30 px and thirty commands of 32 px make 1110 px, far more than the 400 px of
    // the list, so the vertical bar has to show.
    EXPECT_EQ (list.viewport().getViewedComponent()->getHeight(), 5 * 30 + 30 * 32);
    EXPECT_TRUE (list.viewport().getVerticalScrollBar().isVisible());
    EXPECT_FALSE (list.viewport().getHorizontalScrollBar().isVisible());
    // The rows give up the width of the scroll bar. At the full 560 px they would be wider than
    // the visible area and bring in the horizontal bar.
    EXPECT_EQ (list.row (1)->getWidth(), 560 - list.viewport().getScrollBarThickness());
}

TEST_F (ShortcutListTest, ACapturesOneKeyAndItsEventsArriveThroughTheQueue)
{
    ShortcutList list;
    list.setBounds (0, 0, 600, 200);
    list.setRows ({commandRow ("One key", {"Space"})});
    std::vector<juce::String> events;
    list.onKeyAssigned = [&] (int row, int column, const juce::KeyPress& key)
    { events.push_back ("assign " + juce::String (row) + " " + juce::String (column) + " " + key.getTextDescription()); };
    list.onKeyRemoved = [&] (int row, int column) { events.push_back ("remove " + juce::String (row) + " " + juce::String (column)); };

    auto* full = list.row (0)->cap (0);
    auto* empty = list.row (0)->cap (1);
    const int emptyWidth = empty->getWidth();
    EXPECT_EQ (emptyWidth, 26);
    // Outside a capture an ordinary key is not used, so it can go on to the parent components.
    // Return is used, and it starts the capture.
    EXPECT_FALSE (empty->keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (empty->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (empty->isCapturing());
    EXPECT_EQ (empty->getWidth(), list.capColumnWidth (1)) << "an empty cap grows while it captures";

    EXPECT_TRUE (empty->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (empty->isCapturing());
    EXPECT_EQ (empty->getWidth(), emptyWidth);
    empty->startCapture();
    // Backspace on an empty cap has nothing to remove: the key is used, but no event follows. On
    // the full cap below, Delete posts a removal.
    EXPECT_TRUE (empty->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    full->startCapture();
    EXPECT_TRUE (full->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    empty->startCapture();
    EXPECT_TRUE (empty->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's')));
    EXPECT_TRUE (events.empty()) << "nothing runs inside the cap's own handler";

    dispatcher->drain();
    // Events arrive in the order they were posted. Of the four captures two leave an event; Escape
    // and the Backspace on the empty cap leave none.
    EXPECT_EQ (events, (std::vector<juce::String>{"remove 0 0", "assign 0 1 ctrl + S"}));

    // An event posted by a list that is gone is dropped.
    auto gone = std::make_unique<ShortcutList>();
    gone->setRows ({commandRow ("One key", {"Space"})});
    int calls = 0;
    gone->onKeyRemoved = [&] (int, int) { ++calls; };
    gone->row (0)->cap (0)->startCapture();
    // This posts the removal without draining the queue, so the event is still waiting when the
    // list is destroyed. Running it later must not reach the callback of the dead list.
    gone->row (0)->cap (0)->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    gone.reset();
    dispatcher->drain();
    EXPECT_EQ (calls, 0);
}

TEST_F (ShortcutListTest, ARefusedKeyShowsNotAvailableOnItsCapWithoutChangingItsWidth)
{
    ShortcutList list;
    list.setBounds (0, 0, 600, 200);
    list.setRows ({commandRow ("Stop all", {"shift + Space"})});
    auto* cap = list.row (0)->cap (0);
    const int width = cap->getWidth();
    list.flashNotAvailable (0, 0);
    // Column 5 and row 3 do not exist. Such calls have to be ignored, as the row may have changed
    // by the time a refusal is reported.
    list.flashNotAvailable (0, 5);
    list.flashNotAvailable (3, 0);
    EXPECT_TRUE (cap->showsNotAvailable());
    EXPECT_EQ (cap->getWidth(), width);
    cap->startCapture();
    EXPECT_FALSE (cap->showsNotAvailable()) << "a new capture ends the refusal";
}

TEST_F (ShortcutListTest, CustomAndPendingCapsAndTheConflictRowPaintInTheirColours)
{
    ShortcutList list;
    list.setBounds (0, 0, 600, 120);
    auto pending = commandRow ("Stop all", {"shift + Space"});
    pending.conflictColumn = 1;
    pending.conflictText = "Used by Play / stop";
    pending.pendingKeyText = "Space";
    list.setRows ({commandRow ("Play / stop", {"ctrl + S"}, {true}), pending});
    const auto image = snapshotSaved (list, "shortcut-list");

    auto* custom = list.row (0)->cap (0);
    // A cap's bounds are relative to its row, so the row's position is added to get image
    // coordinates. This holds because the list is not scrolled here.
    const auto customBox = custom->getBoundsInParent() + list.row (0)->getPosition();
    // The border runs along the cap's left edge, half a pixel in.
    EXPECT_EQ (rgb (image, customBox.getX(), customBox.getCentreY()), juce::Colour (0xffa85c00).getARGB()
                                                                          | 0xff000000);
    EXPECT_EQ (rgb (image, customBox.getX() + 2, customBox.getY() + 3), palette::panel);

    auto* conflict = list.row (1)->cap (1);
    const auto conflictBox = conflict->getBoundsInParent() + list.row (1)->getPosition();
    EXPECT_EQ (rgb (image, conflictBox.getX(), conflictBox.getCentreY()), palette::warning);
    // The pending row is tinted; the plain row is not.
    const auto tint = juce::Colour (palette::panelLight).interpolatedWith (juce::Colour (palette::warning), 0.06f);
    const auto tinted = image.getPixelAt (4, list.row (1)->getY() + 2);
    // The expected tint mixes 6 % of the warning colour into the panel colour. A tolerance of 2
    // per channel leaves room for rounding when it is blended.
    EXPECT_NEAR (tinted.getRed(), tint.getRed(), 2);
    EXPECT_NEAR (tinted.getGreen(), tint.getGreen(), 2);
    EXPECT_EQ (rgb (image, 4, 2), palette::panelLight);
}
} // namespace
} // namespace sarnik

namespace sarnik
{
// This test stands outside the unnamed namespace but can still use the fixture and helpers, since
// their names are visible in the rest of the same source file.
TEST_F (ShortcutListTest, ANewSetOfRowsKeepsTheScrollPositionAndFixedKeysLookFixed)
{
    ShortcutList list;
    list.setBounds (0, 0, 600, 200);
    std::vector<ShortcutRowData> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back (commandRow ("Command " + juce::String (i), {"ctrl + " + juce::String (i % 10)}));
    auto fixed = commandRow ("Quit Sarnik", {"ctrl + Q"});
    fixed.fixed = true;
    rows.push_back (fixed);
    list.setRows (rows);
    list.viewport().setViewPosition (0, 400);
    // The 41 rows make 41 * 32 = 1312 px, so a 200 px view can scroll to 1112 and 400 is not
    // clamped. Were it clamped, the check after the rebuild would prove little.
    ASSERT_EQ (list.viewport().getViewPositionY(), 400);

    // A key changed on a row far down rebuilds the rows: the list stays where it was.
    rows[20] = commandRow ("Command 20", {"ctrl + 0", "shift + 1"}, {false, true});
    // Row 20 starts at 640, below the visible part from 400 to 600, and its second key leaves its
    // height at 32, so no other row moves.
    list.setRows (rows);
    EXPECT_EQ (list.viewport().getViewPositionY(), 400);

    auto* cap = list.row (40)->cap (0);
    ASSERT_NE (cap, nullptr);
    EXPECT_EQ (cap->getKind(), ShortcutKeyCap::fixedKey);
    EXPECT_EQ (cap->getTooltip(), "This key belongs to the window and cannot be changed.");
    // An ordinary row with one key would offer an empty cap here. A fixed row does not, as no key
    // can be added to it.
    EXPECT_EQ (list.row (40)->cap (1), nullptr);
    EXPECT_EQ (list.row (39)->cap (0)->getKind(), ShortcutKeyCap::defaultKey);
}
} // namespace sarnik
