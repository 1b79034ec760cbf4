// The list box of the Plugins tab's list dialogs: "Loading..." and disabled
// buttons until content comes, Copy's two seconds of "Copied" with its tick,
// the pair of choice buttons only with both labels, the layout of the button
// row at any width, and Escape closing the dialog around it.

#include "UI/Views/PluginOverview/PluginProjectListBox.h"

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Controls/SarnikDialog.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
/** The box on the dialog's panel colour, as it shows. */
struct Panel final : juce::Component
{
    // The box is added by reference and not owned, so it has to outlive the panel. The tests
    // declare the box first for that reason. The panel takes its size first, because the box is
    // then stretched over its bounds.
    explicit Panel (PluginProjectListBox& box, int width = 520, int height = 300)
    {
        setSize (width, height);
        addAndMakeVisible (box);
        box.setBounds (getLocalBounds());
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff212429)); }
};

// Checks that the three action buttons share one state. With false it means that none of them is
// enabled, which is stricter than "not all enabled".
bool allEnabled (PluginProjectListBox& box, bool enabled)
{
    return box.webPageButton().isEnabled() == enabled && box.saveButton().isEnabled() == enabled
           && box.copyButton().isEnabled() == enabled;
}

// The small tolerance lets in the smoothed pixels of the tick but no grey from the button or its
// label.
int greenIn (const juce::Image& image, juce::Rectangle<int> area)
{
    return pixels::countNear (image, 0xff4caf50, area, 12);
}
} // namespace

// Takes a new box through its three states in order: nothing set, a busy text, and real content.
// Only setContent turns the actions on, so a text shown while waiting can never end up in a file
// or on the clipboard.
TEST (PluginProjectListBox, loadingUntilContentAndTheButtonsFollowTheState)
{
    PluginProjectListBox box;
    EXPECT_EQ (box.getWidth(), 400);
    EXPECT_EQ (box.getHeight(), 400);
    EXPECT_EQ (box.listText(), "Loading...");
    EXPECT_TRUE (allEnabled (box, false));
    EXPECT_FALSE (box.choicesShown());
    EXPECT_FALSE (box.shownButton().isVisible());

    box.setBusyContent ("Reading...");
    EXPECT_EQ (box.listText(), "Reading...");
    EXPECT_TRUE (allEnabled (box, false)) << "a busy text cannot be saved or copied";

    // 200 projects with two lines each are far more than the box can show. Only with such a long
    // list does the caret check below say anything about the scroll position.
    juce::String longList;
    for (int i = 0; i < 200; ++i)
        longList << "Project " << i << "\tAbleton Live\n  /music/p" << i << ".als\n";
    box.setContent (longList);
    EXPECT_EQ (box.listText(), longList);
    EXPECT_EQ (box.content(), longList);
    EXPECT_TRUE (allEnabled (box, true));
    EXPECT_EQ (box.listEditor().getCaretPosition(), 0) << "the list shows its top";

    Panel panel (box);
    const auto shot = snapshotSaved (panel, "plugins-list-box");
    // The note line at the bottom, in its dim grey.
    EXPECT_GT (pixels::countNear (shot, 0xff6a7078, box.noteArea(), 16), 10);
    EXPECT_EQ (box.noteArea().getBottom(), panel.getHeight());
    EXPECT_EQ (box.noteArea().getHeight(), 18);
    // The list's own dark ground between the button row and the note.
    const auto listArea = box.listEditor().getBounds();
    // The list fills what the other two parts leave, with a gap of 10 on both sides. In the 300
    // high panel the note takes 18, so the list ends at 300 - 18 - 10 = 272.
    EXPECT_EQ (listArea.getY(), SarnikButton::heightFor (false) + 10);
    EXPECT_EQ (listArea.getBottom(), box.noteArea().getY() - 10);
    EXPECT_TRUE (pixels::near (shot.getPixelAt (listArea.getRight() - 40, listArea.getBottom() - 6), 0xff121417, 4));
}

// Clicks the button and fires the timer by calling their handlers directly, so the test checks the
// two second interval without waiting for it.
TEST (PluginProjectListBox, copyShowsCopiedWithATickForTwoSeconds)
{
    PluginProjectListBox box;
    int copies = 0;
    box.onCopied = [&] { ++copies; };
    box.setContent ("Night drive\tAbleton Live\n  /music/night.als");
    Panel panel (box);
    const auto copyArea = box.copyButton().getBounds();
    // Before the click there must be no green in the button at all. Otherwise the count after the
    // click could not be put down to the tick.
    EXPECT_EQ (greenIn (snapshotSaved (panel, "plugins-list-box-copy"), copyArea), 0);

    box.copyButton().onClick();
    EXPECT_EQ (copies, 1);
    EXPECT_TRUE (box.isCopied());
    EXPECT_EQ (box.copyButton().getButtonText(), "Copied");
    EXPECT_TRUE (box.isTimerRunning());
    EXPECT_EQ (box.getTimerInterval(), 2000);
    const auto copied = snapshotSaved (panel, "plugins-list-box-copied");
    // The tick lies in the button's left part, from (8, 9) to (19, 18).
    EXPECT_GT (greenIn (copied, {copyArea.getX() + 7, copyArea.getY() + 8, 14, 12}), 8);

    box.copyButton().onClick();
    EXPECT_EQ (copies, 2);
    EXPECT_TRUE (box.isTimerRunning()) << "a second copy starts the two seconds again";

    // One timer call has to undo everything: the flag, the label and the tick. It also stops the
    // timer, which would otherwise go on firing every two seconds.
    box.timerCallback();
    EXPECT_FALSE (box.isCopied());
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (box.copyButton().getButtonText(), "Copy");
    EXPECT_EQ (greenIn (snapshotSaved (panel, "plugins-list-box-copy"), {copyArea.getX() + 7, copyArea.getY() + 8, 14, 12}), 0);
}

// One label alone hides both buttons, since a single choice offers nothing to choose. The row's
// layout depends on it too: with the pair the actions go to the right end, without it they are
// centred.
TEST (PluginProjectListBox, theChoicePairShowsOnlyWithBothLabels)
{
    const struct
    {
        const char* shown;
        const char* all;
        bool pair;
    } cases[] = {
        {"Shown plugins (3)", "All plugins (9)", true},
        {"Shown plugins (3)", "", false},
        {"", "All plugins (9)", false},
        {"", "", false},
    };
    for (const auto& c : cases)
    {
        PluginProjectListBox box;
        box.setTexts ("Open in browser", "Save as table (CSV)...", "The list follows the filters.", c.shown, c.all);
        // The size comes after the texts, so the row is laid out with the final labels. 900 is
        // wide enough for all five buttons, so none of them is shrunk here.
        box.setSize (900, 300);
        EXPECT_EQ (box.choicesShown(), c.pair) << c.shown << "|" << c.all;
        EXPECT_EQ (box.shownButton().isVisible(), c.pair);
        EXPECT_EQ (box.allButton().isVisible(), c.pair);
        EXPECT_EQ (box.webPageButton().getButtonText(), "Open in browser");
        EXPECT_EQ (box.note(), "The list follows the filters.");
        const int left = box.webPageButton().getX();
        const int right = box.copyButton().getRight();
        if (c.pair)
        {
            EXPECT_EQ (box.shownButton().getX(), 0);
            EXPECT_EQ (box.allButton().getX(), box.shownButton().getRight() + 8);
            EXPECT_EQ (right, 900) << "the actions at the row's right end";
        }
        else
        {
            // The space left of the first button equals the space right of the last one. An odd
            // remainder cannot be halved in whole pixels, hence the tolerance of 1.
            EXPECT_NEAR (left, 900 - right, 1) << "the actions centred";
        }
    }
}

// Separates the two ways to change the choice: a click reports each time, even when nothing
// changes, while setShowAll only changes the state and the drawing.
TEST (PluginProjectListBox, theChoicePairReportsEveryClickAndDrawsTheChosenOne)
{
    PluginProjectListBox box;
    box.setTexts ("Open in browser", "Save as table (CSV)...", "Note", "Shown plugins (3)", "All plugins (9)");
    box.setContent ("list");
    box.setShowAll (false);
    std::vector<bool> reported;
    box.onShowAllChanged = [&] (bool all) { reported.push_back (all); };
    Panel panel (box, 900, 200);
    // Cutting 3 pixels off each side leaves out the border and the rounded corners, so only the
    // inside of each button is compared.
    const auto shownArea = box.shownButton().getBounds().reduced (3);
    const auto allArea = box.allButton().getBounds().reduced (3);
    const auto accentIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    { return pixels::countNear (image, 0xffff8c00, area, 10); };

    auto shot = snapshotSaved (panel, "plugins-list-box-shown");
    // Asking for more pixels than the button is wide rules out a single thin line in the accent
    // colour.
    EXPECT_GT (accentIn (shot, shownArea), shownArea.getWidth());
    EXPECT_EQ (accentIn (shot, allArea), 0);

    box.allButton().onClick();
    EXPECT_TRUE (box.isShowAll());
    box.allButton().onClick();
    box.shownButton().onClick();
    EXPECT_EQ (reported, (std::vector<bool> {true, true, false})) << "a click on the chosen one still reports";

    box.setShowAll (true);
    EXPECT_EQ (reported.size(), 3u) << "setting the choice raises nothing";
    shot = snapshotSaved (panel, "plugins-list-box-all");
    EXPECT_GT (accentIn (shot, allArea), allArea.getWidth());
    EXPECT_EQ (accentIn (shot, shownArea), 0);
}

// The widths go from ample to nothing. Width is handed out from left to right, so the browser
// button keeps its full width longest. The rest can fall below zero on the way and has to be held
// at 0.
TEST (PluginProjectListBox, aNarrowBoxShrinksTheLastButtonsFirstAndNeverBelowZero)
{
    PluginProjectListBox box;
    box.setContent ("list");
    const int web = box.webPageButton().getIdealWidth();
    const int save = box.saveButton().getIdealWidth();
    // In the second width 20 pixels remain after the first two buttons and the gap between them.
    // The next gap takes 8, which leaves 12 for Copy. At web + 4 not even the first gap fits.
    for (const int width : {900, web + 8 + save + 20, web + 4, 30, 0})
    {
        box.setSize (width, 200);
        for (auto* button : {&box.webPageButton(), &box.saveButton(), &box.copyButton()})
            EXPECT_GE (button->getWidth(), 0) << width;
        EXPECT_GE (box.webPageButton().getX(), 0) << width;
        EXPECT_LE (box.copyButton().getRight(), juce::jmax (width, 0)) << width;
        if (width == web + 8 + save + 20)
        {
            EXPECT_EQ (box.webPageButton().getWidth(), web);
            EXPECT_EQ (box.saveButton().getWidth(), save);
            EXPECT_EQ (box.copyButton().getWidth(), 12) << "Copy loses width first";
        }
    }
}

// Runs once with and once without a callback, because closing the dialog must not depend on anyone
// having set onEscape. When it is set, both things happen.
TEST (PluginProjectListBox, escapeInTheListClosesTheDialogAroundIt)
{
    for (const bool withCallback : {false, true})
    {
        auto box = std::make_shared<PluginProjectListBox>();
        int escapes = 0;
        if (withCallback)
            box->onEscape = [&] { ++escapes; };
        DialogSetup setup;
        setup.title = "Projects with Diva";
        setup.confirmText = "Close";
        setup.escapeCancels = true;
        setup.content = box;
        // Starts at -1 because 0 is the value for cancelled; a dialog that never answers would
        // otherwise pass the check.
        int result = -1;
        SarnikDialog dialog (setup, [&] (int value) { result = value; });
        // Calls the editor's escape handler directly, so the test needs neither a real window nor
        // keyboard focus.
        box->listEditor().onEscapeKey();
        EXPECT_EQ (result, 0) << "closed as cancelled";
        EXPECT_EQ (escapes, withCallback ? 1 : 0);
    }
}
} // namespace sarnik
