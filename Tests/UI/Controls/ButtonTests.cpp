// Buttons, choices and toggles: colours by style and state, the ideal width, the
// choice's caption, tooltip and change rules, the toggle's quiet setter.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
// Pins exact values of the controls by calling their queries and setters directly, with no window
// and no real mouse. Colours come from lookFor, except for one disabled button that is rendered to
// an image; a choice has its menu built but not shown, and a toggle is clicked through a subclass.
// Each test makes its own controls, but inside a test the selections and counters carry on from
// one check to the next, so the order of calls matters.
TEST (SarnikButton, ColoursFollowStyleAndPressedWinsOverHovered)
{
    SarnikButton danger ("Delete", 3);
    EXPECT_EQ (danger.lookFor (true, true).fill.getARGB(), 0xff7f2a2au);
    EXPECT_EQ (danger.lookFor (true, false).fill.getARGB(), 0xffc04a4au);
    SarnikButton quiet ("More", 2);
    EXPECT_EQ (quiet.lookFor (false, false).fill.getAlpha(), 0);
    EXPECT_EQ (quiet.lookFor (false, false).text.getARGB(), palette::textDim);
    EXPECT_EQ (quiet.lookFor (true, false).text.getARGB(), palette::text);
    quiet.setSuccess (true);
    EXPECT_EQ (quiet.lookFor (true, false).outline.getARGB(), palette::good);

    SarnikButton accent ("Add", 0);
    accent.setEnabled (false);
    accent.setBounds (0, 0, 80, 32);
    const auto image = accent.createComponentSnapshot (accent.getLocalBounds(), true, 1.0f);
    // Halfway across and 4 px below the top edge, to hit the fill and not the caption. 0.38 * 255
    // is 96.9, so alphas 94 to 99 pass.
    const auto pixel = image.getPixelAt (40, 4);
    EXPECT_NEAR (pixel.getAlpha(), 0.38 * 255, 3) << "a disabled button draws at alpha 0.38";
    // JUCE stores these pixels premultiplied: at alpha 97 one stored step is worth about 2.6 in a
    // colour channel, hence the tolerance of 2 below.
    const auto opaque = pixel.withAlpha ((juce::uint8)255);
    const auto accentColour = juce::Colour (palette::accent);
    EXPECT_NEAR (opaque.getRed(), accentColour.getRed(), 2);
    EXPECT_NEAR (opaque.getGreen(), accentColour.getGreen(), 2);
    EXPECT_NEAR (opaque.getBlue(), accentColour.getBlue(), 2);
}

TEST (SarnikButton, TheIdealWidthAddsTheInsetsAndTheIcon)
{
    // Measured with the same font at run time, so the expected widths hold whatever font the
    // machine provides.
    auto textWidth = [] (float height)
    { return (int)std::ceil (uiFont (height, false).getStringWidthFloat ("Export")); };
    SarnikButton plain ("Export", 1);
    plain.setCompact (true);
    EXPECT_EQ (plain.getIdealWidth(), textWidth (11.0f) + 20);
    SarnikButton withIcon ("Export", 1);
    withIcon.setIcon (5);
    EXPECT_EQ (withIcon.getIdealWidth(), textWidth (13.0f) + 48);
    EXPECT_EQ (SarnikButton::heightFor (true), 24);
    EXPECT_EQ (SarnikButton::heightFor (false), 32);
}

TEST (SarnikChoice, CaptionTooltipAndChangeRules)
{
    SarnikChoice choice ("UI Scale");
    // Index 5 is outside the three items, so nothing is selected and the tooltip has no value
    // after its colon.
    choice.setItems ({"50%", "100%", "150%"}, 5);
    EXPECT_EQ (choice.getSelectedIndex(), -1);
    EXPECT_EQ (choice.getTooltip(), "UI Scale: ");
    choice.setCaption ("110%");
    EXPECT_EQ (choice.getButtonText(), "110%");

    int changes = 0;
    choice.onChange = [&] (int) { ++changes; };
    // Only this call counts as a change: the next repeats the index, 2 is disabled by then, and -1
    // is refused while an item is selected.
    choice.setSelectedIndex (1);
    choice.setSelectedIndex (1);
    choice.setItemEnabled (2, false);
    choice.setSelectedIndex (2);
    choice.setSelectedIndex (-1);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (choice.getSelectedText(), "100%");
    EXPECT_EQ (choice.getTooltip(), "UI Scale: 100%");

    const auto menu = choice.buildMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    int count = 0, ticked = 0, disabled = 0;
    while (items.next())
    {
        ++count;
        ticked += items.getItem().isTicked ? 1 : 0;
        disabled += items.getItem().isEnabled ? 0 : 1;
    }
    EXPECT_EQ (count, 3);
    EXPECT_EQ (ticked, 1);
    EXPECT_EQ (disabled, 1);
}

namespace
{
struct ClickableToggle : SarnikToggle
{
    using SarnikToggle::clicked;
};
} // namespace

TEST (SarnikToggle, TheSetterIsQuietAndMovesTheKnobAtOnce)
{
    ClickableToggle toggle;
    int calls = 0;
    toggle.onToggle = [&] (bool) { ++calls; };
    toggle.setOn (true, false);
    EXPECT_FLOAT_EQ (toggle.knobPosition(), 1.0f);
    EXPECT_EQ (calls, 0);
    // Starts as true so that the final false proves the callback ran and was given the new state.
    bool state = true;
    toggle.onToggle = [&] (bool on)
    {
        state = on;
        ++calls;
    };
    toggle.clicked();
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (state);
}
} // namespace sarnik
