// The bar that reports a sample choice: where its two buttons sit, also when
// the bar is too narrow for them, and that each fires its own event.

#include "UI/Controls/SampleChoiceBar.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (SampleChoiceBar, PlacesUndoBesideCloseAndCentresItWhenRoomIsShort)
{
    SampleChoiceBar bar;
    bar.setTexts ("You chose kick.wav.", "");
    EXPECT_EQ (bar.getTitle(), "You chose kick.wav.");
    const int ideal = bar.undoButton().getIdealWidth();
    const struct
    {
        int width;
        bool roomy;
    } cases[] = {{600, true}, {12 + 24 + 12 + 5 + ideal, true}, {70, false}};
    for (const auto& c : cases)
    {
        bar.setBounds (0, 0, c.width, 46);
        const auto close = bar.closeButton().getBounds();
        const auto undo = bar.undoButton().getBounds();
        EXPECT_EQ (close, juce::Rectangle<int> (c.width - 36, 11, 24, 24)) << c.width;
        EXPECT_EQ (undo.getWidth(), ideal) << c.width;
        EXPECT_EQ (undo.getHeight(), 24);
        EXPECT_EQ (undo.getY(), 11);
        if (c.roomy)
            EXPECT_EQ (undo.getRight(), close.getX() - 5) << c.width;
        else
            EXPECT_EQ (undo.getCentreX(), 12 + (close.getX() - 5 - 12) / 2) << "centred on the room there is";
    }

    int undos = 0, closes = 0;
    bar.onUndo = [&] { ++undos; };
    bar.onClose = [&] { ++closes; };
    bar.undoButton().onClick();
    bar.closeButton().onClick();
    bar.undoButton().onClick();
    EXPECT_EQ (undos, 2);
    EXPECT_EQ (closes, 1);
}
} // namespace sarnik
