// The tour overlay: its keys and buttons walk the steps and end the tour once,
// the card sits beside the target with its buttons on the bottom row and grows
// with its content, and the painting dims all but the outlined target.

#include "UI/Controls/TourOverlay.h"

#include "Core/Model/WorkstationTable.h"

#include <gtest/gtest.h>

#include <set>

namespace juce
{
// Drives the tour overlay directly and checks its steps, its endings, its layout and its painting.
// The Tour fixture records the prepared steps and what onFinished reports, true for a completed
// tour and false for a skipped one, while stepWith builds single steps for the layout and painting
// tests. A button's click arrives as a posted message, so the JUCE queue function declared here
// has to run before its effect can be checked. The painting test draws the overlay into an image
// and reads single pixels.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
namespace
{
/** Runs the calls posted to the message thread, such as a button's click. */
void runPostedCalls()
{
    // With true the call returns at once when nothing is waiting, which ends the loop on an empty
    // queue; the limit of 100 ends it when messages keep posting new ones.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

struct Tour
{
    explicit Tour (int count, juce::Rectangle<int> bounds = {0, 0, 1200, 800})
    {
        overlay.setBounds (bounds);
        // Set before the steps are handed over, so that an ending reported while they are being
        // set would be recorded too. The test without steps relies on this.
        overlay.onFinished = [this] (bool completed) { finished.push_back (completed); };
        std::vector<TourStep> steps;
        for (int i = 0; i < count; ++i)
        {
            TourStep step;
            step.title = "Step title " + juce::String (i);
            step.body = "A body text that says what this part of the window is for.";
            // This callback and onFinished hold the fixture's address, so a Tour must stay where
            // it was built and not be copied or moved.
            step.prepare = [this, i] { prepared.push_back (i); };
            steps.push_back (std::move (step));
        }
        overlay.setSteps (std::move (steps));
    }

    TourOverlay overlay;
    std::vector<bool> finished;
    std::vector<int> prepared;
};

// The target is a function and not a rectangle because the overlay asks for it again when it is
// laid out. One that returns an empty rectangle gives a step without a target.
TourStep stepWith (std::function<juce::Rectangle<int>()> target, int bullets = 0, const juce::String& note = {})
{
    TourStep step;
    step.title = "Find anything";
    step.body = "Search names, artist, genre and comment.";
    step.note = note;
    for (int i = 0; i < bullets; ++i)
        step.bullets.emplace_back ("Label " + juce::String (i), "what it does");
    step.target = std::move (target);
    return step;
}
} // namespace

TEST (TourOverlay, KeysWalkTheStepsAndEndTheTourOnce)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const struct
    {
        const char* name;
        int startStep;
        juce::KeyPress key;
        // False leaves the key to the parent component. A plain letter is taken although it does
        // nothing, while both rows with Ctrl held expect false and an unchanged step.
        bool handled;
        int stepAfter;
        // Empty while the tour goes on, so the checks of isActive and isVisible below are derived
        // from it.
        std::vector<bool> finished;
    } cases[] = {
        {"right goes on", 0, juce::KeyPress (juce::KeyPress::rightKey), true, 1, {}},
        {"return goes on", 1, juce::KeyPress (juce::KeyPress::returnKey), true, 2, {}},
        {"left goes back", 2, juce::KeyPress (juce::KeyPress::leftKey), true, 1, {}},
        {"left on the first step stays", 0, juce::KeyPress (juce::KeyPress::leftKey), true, 0, {}},
        {"right on the last step completes", 2, juce::KeyPress (juce::KeyPress::rightKey), true, 2, {true}},
        {"escape skips", 1, juce::KeyPress (juce::KeyPress::escapeKey), true, 1, {false}},
        {"another key is swallowed", 1, juce::KeyPress ('a'), true, 1, {}},
        {"a Ctrl key goes to the window", 1, juce::KeyPress ('s', ctrl, 0), false, 1, {}},
        {"Ctrl with an arrow still walks", 0, juce::KeyPress (juce::KeyPress::rightKey, ctrl, 0), false, 0, {}},
    };
    for (const auto& c : cases)
    {
        // A new tour for each case, because one that has ended takes no more keys.
        Tour tour (3);
        tour.overlay.showStep (c.startStep);
        EXPECT_EQ (tour.overlay.keyPressed (c.key), c.handled) << c.name;
        EXPECT_EQ (tour.overlay.currentStep(), c.stepAfter) << c.name;
        EXPECT_EQ (tour.finished, c.finished) << c.name;
        EXPECT_EQ (tour.overlay.isActive(), c.finished.empty()) << c.name;
        EXPECT_EQ (tour.overlay.isVisible(), c.finished.empty()) << c.name;
    }
}

TEST (TourOverlay, EscapeEndsItOnceAndAnEndedTourTakesNoKeys)
{
    Tour tour (3);
    EXPECT_TRUE (tour.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (tour.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Called directly, past the key handling: an ended tour must not report a second ending this
    // way either.
    tour.overlay.skip();
    tour.overlay.next();
    EXPECT_EQ (tour.finished, std::vector<bool> {false});
    // Both areas are emptied when the tour ends, so no stale card or target stays behind for
    // callers.
    EXPECT_TRUE (tour.overlay.getCardBounds().isEmpty());
    EXPECT_TRUE (tour.overlay.getTargetBounds().isEmpty());
}

TEST (TourOverlay, TheButtonsNameTheStepAndEachShowingPreparesIt)
{
    Tour tour (3);
    auto& overlay = tour.overlay;
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.nextButtonControl().getButtonText(), "Start tour");
    EXPECT_FALSE (overlay.backButtonControl().isVisible());
    // triggerClick just posts the click, so the step changes while the posted calls run and not
    // before.
    overlay.nextButtonControl().triggerClick();
    runPostedCalls();
    EXPECT_EQ (overlay.currentStep(), 1);
    EXPECT_EQ (overlay.nextButtonControl().getButtonText(), "Next");
    EXPECT_TRUE (overlay.backButtonControl().isVisible());
    overlay.next();
    EXPECT_EQ (overlay.nextButtonControl().getButtonText(), "Done");
    overlay.back();
    overlay.next();
    // Handing over the steps prepares step 0, the click step 1, next step 2, back step 1 and next
    // step 2 again. A step's prepare must therefore cope with being run more than once.
    EXPECT_EQ (tour.prepared, (std::vector<int> {0, 1, 2, 1, 2})) << "every showing prepares its step";
    overlay.next();
    EXPECT_EQ (tour.finished, std::vector<bool> {true});

    // One step: "Start tour" finishes it as completed.
    Tour single (1);
    // The only step is both first and last, and the label of the first wins over "Done".
    EXPECT_EQ (single.overlay.nextButtonControl().getButtonText(), "Start tour");
    single.overlay.next();
    EXPECT_EQ (single.finished, std::vector<bool> {true});

    // No steps: hidden, and nothing is reported.
    Tour none (0);
    EXPECT_FALSE (none.overlay.isVisible());
    EXPECT_FALSE (none.overlay.isActive());
    EXPECT_TRUE (none.finished.empty());
}

TEST (TourOverlay, TheCardSitsBesideItsTargetWithTheButtonsOnItsBottomRow)
{
    const juce::Rectangle<int> bounds (0, 0, 1200, 800);
    const struct
    {
        const char* name;
        juce::Rectangle<int> target;
        bool pointed;
        // The space between the card's sides and its buttons, which is wider when the card stands
        // alone in the middle.
        int pad;
    } cases[] = {
        {"below a button near the top", {300, 60, 120, 32}, true, 24},
        {"above a field near the bottom", {500, 700, 200, 40}, true, 24},
        {"left of a panel at the right", {900, 0, 300, 800}, true, 24},
        {"no target: centred", {}, false, 32},
        {"a target wholly outside counts as none", {1300, 900, 40, 40}, false, 32},
    };
    for (const auto& c : cases)
    {
        TourOverlay overlay;
        overlay.setBounds (bounds);
        // A local copy for the lambda to capture by value, so the step does not depend on the
        // table's row.
        const auto target = c.target;
        overlay.setSteps ({stepWith ([target] { return target; })});
        const auto card = overlay.getCardBounds();
        // The area after growing and cutting, not the rectangle the step returned; it is empty
        // when there is nothing to point at.
        const auto padded = overlay.getTargetBounds();
        EXPECT_EQ (!padded.isEmpty(), c.pointed) << c.name;
        if (c.pointed)
        {
            // The panel at 900 grows to start at 894 and is cut at the right, top and bottom,
            // which leaves 306 by 800.
            EXPECT_EQ (padded, c.target.expanded (6).getIntersection (bounds)) << c.name;
            // Uses the card's own size, since its height depends on the text. This checks that the
            // overlay places its card by the same function, whose numbers are tested separately.
            const auto expected = placeTourCard (bounds, padded, card.getWidth(), card.getHeight());
            EXPECT_EQ (card, expected.card) << c.name;
            EXPECT_FALSE (card.intersects (padded)) << c.name;
        }
        else
            EXPECT_EQ (card.getCentre(), bounds.getCentre()) << c.name;
        // The buttons are 32 high, so 20 pixels stay free below them with a target and 24 without.
        const int rowTop = card.getBottom() - (c.pointed ? 52 : 56);
        for (auto* button : {&overlay.nextButtonControl(), &overlay.skipButtonControl()})
        {
            EXPECT_EQ (button->getY(), rowTop) << c.name;
            EXPECT_EQ (button->getHeight(), 32) << c.name;
        }
        EXPECT_EQ (overlay.nextButtonControl().getRight(), card.getRight() - c.pad) << c.name;
        EXPECT_EQ (overlay.skipButtonControl().getX(), card.getX() + c.pad) << c.name;
        // Without bullets the label column keeps its 70 pixels, which makes the card 440 wide with
        // a target and 540 without.
        EXPECT_EQ (card.getWidth(), 70 + (c.pointed ? 370 : 470)) << c.name;
    }
}

TEST (TourOverlay, TheCardGrowsWithItsContentAndIsCutToALowWindow)
{
    const juce::Rectangle<int> bounds (0, 0, 1200, 800);
    const auto none = [] { return juce::Rectangle<int>(); };
    // The result is a point with the width in x and the height in y. The last argument tells
    // whether the step has a target; this size is the base the checks below compare with.
    const auto plain = TourOverlay::cardSize (stepWith (none), bounds, false);
    // Six bullets add six rows of 28 pixels and 16 once, 184 in all.
    EXPECT_EQ (TourOverlay::cardSize (stepWith (none, 6), bounds, false).y, plain.y + 6 * 28 + 16);
    EXPECT_GT (TourOverlay::cardSize (stepWith (none, 0, "A note"), bounds, false).y, plain.y + 34);
    EXPECT_EQ (TourOverlay::cardSize (stepWith (none), bounds, true).y, plain.y - 10)
        << "with a target the fixed parts are 6 and 4 px smaller";

    // A wide bullet label widens the label column and the card.
    auto wide = stepWith (none);
    wide.bullets.emplace_back ("A rather long bullet label", "text");
    // Just the direction is checked, since the width of the label depends on the font.
    EXPECT_GT (TourOverlay::cardSize (wide, bounds, false).x, plain.x);

    // The workstation chips add their rows.
    auto chips = stepWith (none);
    chips.showDawList = true;
    const int withChips = TourOverlay::cardSize (chips, bounds, false).y;
    // At least two rows of 26 pixels and 38 for the rest. How many rows the chips wrap into
    // depends on the font, so the next check just asks for whole rows: three would add 38 + 78 =
    // 116, and 116 - 38 divides by 26.
    EXPECT_GE (withChips, plain.y + 26 * 2 + 38);
    EXPECT_EQ ((withChips - plain.y - 38) % 26, 0);
    EXPECT_EQ (TourOverlay::tourDawList().front().first, "acid");
    EXPECT_EQ (TourOverlay::tourDawList().back().second, "Reason");
    // It names exactly the workstations this build reads, as the add dialog marks them.
    std::set<juce::String> listed, read;
    for (const auto& [key, name] : TourOverlay::tourDawList())
        listed.insert (key);
    for (const auto& workstation : workstationTable())
        if (workstationIsRead (workstation.key))
            read.insert (workstation.key);
    EXPECT_EQ (listed, read);
    EXPECT_EQ (listed.count ("protools"), 0u) << "no reader in this build";
    EXPECT_EQ (listed.count ("garageband"), 1u);

    // The smallest window: the card widens first and then leaves the workstation chips out,
    // so that its texts stay inside it.
    const juce::Rectangle<int> smallest (0, 0, 640, 400);
    auto crowded = stepWith (none, 3);
    crowded.showDawList = true;
    EXPECT_TRUE (TourOverlay::cardHoldsItsContent (crowded, bounds, false));
    // The card takes the whole window width less 16 pixels on either side, 608 instead of 540.
    EXPECT_EQ (TourOverlay::cardSize (crowded, smallest, false).x, 640 - 32);
    EXPECT_TRUE (TourOverlay::cardHoldsItsContent (crowded, smallest, false));
    // Even with three bullets it is lower than the card that has the chips and no bullets.
    EXPECT_LT (TourOverlay::cardSize (crowded, smallest, false).y, withChips);

    // A window too low for the card: the card is its height less 32, the buttons stay on its bottom row.
    TourOverlay overlay;
    overlay.setBounds (0, 0, 1200, 240);
    // Six bullets need more than the 208 pixels this window leaves.
    overlay.setSteps ({stepWith (none, 6)});
    EXPECT_EQ (overlay.getCardBounds().getHeight(), 240 - 32);
    EXPECT_EQ (overlay.getCardBounds().getY(), 16);
    // The row is measured from the cut card: it runs from 16 to 224, so the buttons start at 168
    // and stay in the window.
    EXPECT_EQ (overlay.nextButtonControl().getY(), overlay.getCardBounds().getBottom() - 56);

    // The target follows the overlay's size: asked again at every layout.
    int asked = 0;
    overlay.setSteps ({stepWith ([&asked] { ++asked; return juce::Rectangle<int> (10, 10, 50, 20); })});
    // Setting the steps already asks for the target, so the count is taken here and the resize has
    // to raise it further.
    const int before = asked;
    overlay.setSize (1000, 700);
    EXPECT_GT (asked, before);
}

TEST (TourOverlay, PaintsTheDimAroundAnOrangeOutlineAndTheCard)
{
    TourOverlay overlay;
    overlay.setBounds (0, 0, 1000, 700);
    const juce::Rectangle<int> target (100, 100, 200, 40);
    overlay.setSteps ({stepWith ([target] { return target; }, 2, "A note")});
    // The image starts out fully transparent, which is why an alpha of 0 further down proves that
    // nothing was painted there.
    juce::Image image (juce::Image::ARGB, 1000, 700, true);
    {
        // The inner block ends the graphics context before pixels are read, so that the drawing is
        // complete.
        juce::Graphics g (image);
        // Paints the overlay with its child components straight into the image, so the test needs
        // no window on the screen.
        overlay.paintEntireComponent (g, false);
    }
    const auto padded = overlay.getTargetBounds();
    // The outline's middle row of pixels on the left edge of the padded target.
    const auto outline = image.getPixelAt (padded.getX() + 1, padded.getCentreY());
    // Ranges and not an exact colour, as smoothing may blend the outline with what lies beside it.
    EXPECT_GT (outline.getRed(), 200);
    EXPECT_GT (outline.getGreen(), 100);
    EXPECT_LT (outline.getGreen(), 170);
    EXPECT_LT (outline.getBlue(), 40);
    // Inside the target nothing is drawn; outside it the dim covers the content.
    EXPECT_EQ (image.getPixelAt (padded.getCentreX(), padded.getCentreY()).getAlpha(), 0);
    // Clear of both shapes: the card is held 16 pixels from the left edge and ends far short of x
    // 900.
    const auto dim = image.getPixelAt (900, 650);
    EXPECT_EQ (dim.getAlpha(), 0xa8);
    // The image stores its colours multiplied by their alpha, so reading them back at alpha 0xa8
    // rounds them; a summed difference of 6 allows for that.
    EXPECT_LE (std::abs (dim.getRed() - 0x0a) + std::abs (dim.getGreen() - 0x0b) + std::abs (dim.getBlue() - 0x0d), 6);
    // The card's fill, away from its texts.
    const auto card = overlay.getCardBounds();
    // Six pixels from the right edge lies within the card's 24-pixel padding, where no text
    // reaches.
    EXPECT_EQ (image.getPixelAt (card.getRight() - 6, card.getCentreY()).getARGB(), 0xff212429u);
    // The current step's progress bar, right of the step count.
    bool accentBar = false;
    // Searches one row of pixels, 30 below the card's top and between its side paddings, because
    // where the bar starts depends on the width of the step count. The first pixel of the exact
    // colour ends the search.
    for (int x = card.getX() + 24; x < card.getRight() - 24 && !accentBar; ++x)
        accentBar = image.getPixelAt (x, card.getY() + 22 + 8).getARGB() == 0xffff8c00u;
    EXPECT_TRUE (accentBar);
}
} // namespace sarnik
