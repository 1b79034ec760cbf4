// The message dialog: the typed word, the keys and clicks that end it, and the
// geometry of its box.

#include "UI/Controls/SarnikDialog.h"

#include <gtest/gtest.h>

namespace sarnik
{
using namespace dialogRules;

// Checks the dialog in two layers: first the dialogRules functions, which decide on plain values
// and rectangles, then SarnikDialog itself, driven by direct calls to its keys, button handlers
// and finish. Both speak of the same results: 1 for confirm, 0 for cancel, and no value when the
// dialog stays open. The dialog hands its result to the callback given at construction, so the
// tests start their own result at -1 to tell "not ended" from "cancelled".
TEST (DialogRules, TheConfirmationWordMustMatchExactlyAfterTrimming)
{
    const struct
    {
        const char* text;
        const char* word;
        bool expected;
    } cases[] = {{"RESET", "RESET", true}, {"  RESET  ", "RESET", true}, {"reset", "RESET", false},
                 {"", "", true},           {"anything", "", true},       {"RESE T", "RESET", false}};
    for (const auto& c : cases)
        EXPECT_EQ (wordMatches (c.text, c.word), c.expected) << c.text;
}

TEST (DialogRules, KeysAndClicksOutsideEndTheDialogByItsFlags)
{
    // Escape gives 0 when either of the first two flags is set, so a dialog without a cancel
    // button can still be dismissed. Return gives 1 only while confirming is enabled and the last
    // flag is off; rows that leave that flag out get false.
    const struct
    {
        bool hasCancel, escapeCancels;
        Key key;
        bool confirmEnabled;
        std::optional<int> expected;
        bool clickOnlyConfirms = false;
    } cases[] = {
        {true, false, Key::escape, true, 0},
        {false, false, Key::escape, true, std::nullopt},
        {false, true, Key::escape, true, 0},
        {true, false, Key::returnKey, true, 1},
        {true, false, Key::returnKey, false, std::nullopt},
        {true, true, Key::other, true, std::nullopt},
        // A question only a click answers yes to: Return does nothing, Escape still says no.
        {true, false, Key::returnKey, true, std::nullopt, true},
        {true, false, Key::escape, true, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (resultForKey ({c.hasCancel, c.escapeCancels, c.clickOnlyConfirms}, c.key, c.confirmEnabled),
                   c.expected);
    EXPECT_EQ (resultForClickOutside ({true, false}), 0);
    // escapeCancels does not extend to the mouse: without a cancel button, a click outside leaves
    // the dialog open.
    EXPECT_EQ (resultForClickOutside ({false, true}), std::nullopt);
}

TEST (DialogRules, TheBoxIsCentredAndFilledFromTheTop)
{
    // A width of 0 asks for the default of 440.
    EXPECT_EQ (boxWidth (0), 440);
    EXPECT_EQ (boxWidth (780), 780);
    EXPECT_EQ (titleRowHeight (10), 26);
    // 22 px of padding on each side and 32 px for the icon leave 364 px for the title.
    EXPECT_EQ (titleTextWidth (440, true), 440 - 44 - 32);

    Content c;
    c.titleHeight = 26;
    c.messageHeight = 40;
    c.hasField = true;
    c.hasIcon = true;
    c.confirmIdealWidth = 100;
    c.cancelIdealWidth = 80;
    c.hasCancel = true;
    const auto layout = layoutBox ({0, 0, 1000, 800}, 440, c);
    // The parts add up to 234 px, so the box starts at y = 400 - 117 = 283 and at x = (1000 - 440)
    // / 2 = 280.
    EXPECT_EQ (layout.box, juce::Rectangle<int> (280, 400 - (26 + 40 + 104 + 64) / 2, 440, 26 + 40 + 104 + 64));
    EXPECT_EQ (layout.title.getX(), layout.box.getX() + 22 + 32) << "the title starts right of the icon";
    EXPECT_EQ (layout.message.getX(), layout.box.getX() + 22);
    EXPECT_EQ (layout.message.getY(), layout.title.getBottom() + 14);
    EXPECT_EQ (layout.field.getHeight(), 30);
    // The buttons are placed from the bottom right corner inwards: confirm ends at x = 698 and y =
    // 495, and cancel ends 10 px left of confirm.
    EXPECT_EQ (layout.confirm.getRight(), layout.box.getRight() - 22);
    EXPECT_EQ (layout.confirm.getBottom(), layout.box.getBottom() - 22);
    EXPECT_EQ (layout.cancel.getRight(), layout.confirm.getX() - 10);

    // The area is far smaller than the box, so the space left for the parts runs out; their
    // heights must stop at 0 and not turn negative.
    const auto tiny = layoutBox ({0, 0, 100, 60}, 440, c);
    EXPECT_GE (tiny.message.getHeight(), 0);
    EXPECT_GE (tiny.field.getHeight(), 0);
}

TEST (SarnikDialog, TheConfirmButtonFollowsTheWordAndThePredicate)
{
    DialogSetup description;
    description.title = "Delete everything";
    description.confirmWord = "RESET";
    description.confirmText = "Delete";
    description.cancelText = "Cancel";
    description.danger = true;
    bool allowed = true;
    // Reads the variable by reference, so the test can withdraw permission later. The variable is
    // declared before the dialog and so outlives it.
    description.canConfirm = [&] { return allowed; };
    int result = -1, calls = 0;
    SarnikDialog dialog (description,
                         [&] (int r)
                         {
                             result = r;
                             ++calls;
                         });
    dialog.setBounds (0, 0, 900, 700);
    EXPECT_FALSE (dialog.confirmEnabled());
    // With the word still missing, Return is reported as not handled.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    dialog.field().setText (" RESET ", true);
    // JUCE posts a text editor's change notice to the message queue, which does not run here, so
    // the handler is called by hand.
    dialog.field().onTextChange();
    EXPECT_TRUE (dialog.confirmEnabled());
    allowed = false;
    // Takes a component inside the dialog, here its field, and not the dialog itself. The word
    // still matches, so the predicate alone disables the button.
    SarnikDialog::recheckConfirm (&dialog.field());
    EXPECT_FALSE (dialog.confirmEnabled());
    EXPECT_EQ (dialog.confirmButton().getStyle(), 3);

    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Comes after Escape has already ended the dialog with 0, so this 1 must be dropped.
    dialog.finish (1);
    EXPECT_EQ (result, 0);
    EXPECT_EQ (calls, 1) << "one result per dialog";
}

TEST (SarnikDialog, AConfirmThatAsksToStayKeepsTheDialogOpenByClickAndByReturn)
{
    for (const bool byKey : {false, true})
    {
        DialogSetup description;
        description.title = "Describe my music";
        description.confirmText = "Send";
        description.cancelText = "Cancel";
        bool stay = true;
        int confirms = 0;
        // The return value says whether the dialog may close: false keeps it open with no result
        // sent, true lets result 1 through.
        description.onConfirm = [&]
        {
            ++confirms;
            return ! stay;
        };
        int result = -1;
        SarnikDialog dialog (description, [&] (int r) { result = r; });
        dialog.setBounds (0, 0, 900, 700);
        const auto confirm = [&]
        {
            if (byKey)
            {
                EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            }
            else
                dialog.confirmButton().onClick();
        };
        confirm();
        EXPECT_EQ (confirms, 1) << byKey;
        EXPECT_EQ (result, -1) << "still open";
        // The second attempt shows that a refused confirm leaves the dialog usable: onConfirm runs
        // again and this time the result arrives.
        stay = false;
        confirm();
        EXPECT_EQ (confirms, 2) << byKey;
        EXPECT_EQ (result, 1) << byKey;
    }
}

TEST (SarnikDialog, ALongTitleWrapsAndMakesTheBoxTaller)
{
    DialogSetup shortSetup;
    shortSetup.title = "Remove";
    shortSetup.confirmText = "OK";
    // A copy with only the title changed, so the difference in box height can come only from the
    // wrapped title.
    auto longSetup = shortSetup;
    longSetup.title = "Remove every project of this folder and all of its sub-folders from the library now";
    SarnikDialog one (shortSetup, nullptr), two (longSetup, nullptr);
    one.setBounds (0, 0, 1000, 800);
    two.setBounds (0, 0, 1000, 800);
    EXPECT_EQ (one.boxLayout().title.getHeight(), 26);
    EXPECT_GT (two.boxLayout().title.getHeight(), 26);
    EXPECT_GT (two.boxLayout().box.getHeight(), one.boxLayout().box.getHeight());
    EXPECT_EQ (one.boxLayout().box.getWidth(), 440);
}

TEST (SarnikDialog, ItKeepsCoveringItsWindowWhenTheWindowTakesAnotherSizeAfterItShowed)
{
    // As a window does that gets its restored size only after the notice of an early check showed.
    juce::Component window;
    window.setSize (640, 400);
    DialogSetup setup;
    setup.title = "Update available";
    setup.message = "Sarnik 1.5.0 is available. You have 1.4.2.";
    setup.confirmText = "Download";
    setup.cancelText = "Not now";
    auto* dialog = SarnikDialog::show (&window, setup, nullptr);
    ASSERT_NE (dialog, nullptr);
    // Grows the window, then gives it odd sizes, then returns to the first size, so both growing
    // and shrinking are covered.
    for (const auto size : { juce::Point<int> (1100, 700), juce::Point<int> (901, 1001), juce::Point<int> (640, 400) })
    {
        window.setSize (size.x, size.y);
        SCOPED_TRACE (size.toString().toStdString());
        EXPECT_EQ (dialog->getBounds(), window.getLocalBounds());
        const auto box = dialog->boxLayout().box;
        // One pixel of tolerance, because whole pixels cannot always be split evenly: 901 - 440
        // leaves 461 for the two sides.
        EXPECT_LE (std::abs (box.getCentreX() - size.x / 2), 1);
        EXPECT_LE (std::abs (box.getCentreY() - size.y / 2), 1);
        // The box and the button bounds are compared in the dialog's own coordinates; buttons left
        // at their place for the previous size would fall outside the box.
        EXPECT_TRUE (box.contains (dialog->confirmButton().getBounds()));
        EXPECT_TRUE (box.contains (dialog->cancelButton().getBounds()));
    }
    dialog->finish (0);
}

TEST (SarnikDialog, WithoutAnAnchorNothingShowsAndNothingIsCalled)
{
    bool called = false;
    // The null return is the only sign that nothing was shown: a caller that waits for the
    // callback would get no result, not even a cancel.
    EXPECT_EQ (SarnikDialog::show (nullptr, DialogSetup(), [&] (int) { called = true; }), nullptr);
    EXPECT_FALSE (called);
}
} // namespace sarnik
