/*
 * Stateless functions that turn a dialog's flags, keys and measured texts into a result or a
 * layout. A result of 1 means confirm, 0 means cancel, and no value leaves the dialog open. For
 * the layout, titleTextWidth gives the width to measure at, titleRowHeight the row height, and
 * layoutBox takes both heights and flags through Content.
 */
#include "UI/Controls/DialogRules.h"

namespace sarnik::dialogRules
{
bool wordMatches (const juce::String& text, const juce::String& word)
{
    return word.isEmpty() || text.trim() == word;
}

std::optional<int> resultForKey (const Flags& flags, Key key, bool confirmEnabled)
{
    if (key == Key::escape && (flags.hasCancel || flags.escapeCancels))
        return 0;
    if (key == Key::returnKey && confirmEnabled && !flags.clickOnlyConfirms)
        return 1;
    return std::nullopt;
}

// escapeCancels doesn't count here: a dialog with that flag alone closes on Escape but ignores the
// click.
std::optional<int> resultForClickOutside (const Flags& flags)
{
    if (flags.hasCancel)
        return 0;
    return std::nullopt;
}

int boxWidth (int askedWidth)
{
    return askedWidth < 1 ? 440 : askedWidth;
}

// Matches the insets in layoutBox: a box of 440 with an icon leaves 440 - 44 - 32 = 364.
int titleTextWidth (int boxWidth, bool hasIcon)
{
    return juce::jmax (0, boxWidth - 44 - (hasIcon ? 32 : 0));
}

int titleRowHeight (int measuredTitle)
{
    return juce::jmax (26, measuredTitle);
}

Layout layoutBox (juce::Rectangle<int> bounds, int width, const Content& c)
{
    Layout layout;
    // 104 is 44 of insets, 14 below the title, 14 above the buttons and 32 for the buttons. The
    // field's 64 is 14 + 20 + 30, as taken below.
    int height = c.titleHeight + c.messageHeight + 104;
    if (c.hasField)
        height += 64;
    if (c.hasContent)
        height += c.contentHeight + 14;

    layout.box = juce::Rectangle<int> (bounds.getX() + bounds.getWidth() / 2 - width / 2,
                                       bounds.getY() + bounds.getHeight() / 2 - height / 2, width, height);
    auto inner = layout.box.reduced (22);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));

    // The buttons are taken first, so in a box that is too short the texts lose height before they
    // do.
    auto buttons = inner.removeFromBottom (juce::jmin (32, inner.getHeight()));
    // Cuts the next strip off the top, limited to what is left. Calls whose result is dropped are
    // gaps, so their order is the order on screen.
    auto take = [&inner] (int h) { return inner.removeFromTop (juce::jmax (0, juce::jmin (h, inner.getHeight()))); };

    layout.icon = juce::Rectangle<int> (layout.box.getX() + 22, layout.box.getY() + 24, 22, 22);
    auto titleRow = take (c.titleHeight);
    layout.title = c.hasIcon ? titleRow.withTrimmedLeft (juce::jmin (32, titleRow.getWidth())) : titleRow;
    take (14);
    layout.message = take (c.messageHeight);
    if (c.hasContent)
    {
        take (14);
        layout.content = take (c.contentHeight);
    }
    if (c.hasField)
    {
        take (14);
        layout.label = take (20);
        layout.field = take (30);
    }

    const int confirmWidth = juce::jmin (c.confirmIdealWidth, buttons.getWidth());
    layout.confirm = buttons.removeFromRight (confirmWidth);
    if (c.hasCancel)
    {
        buttons.removeFromRight (juce::jmin (10, buttons.getWidth()));
        layout.cancel = buttons.removeFromRight (juce::jmin (c.cancelIdealWidth, buttons.getWidth()));
    }
    return layout;
}
} // namespace sarnik::dialogRules
