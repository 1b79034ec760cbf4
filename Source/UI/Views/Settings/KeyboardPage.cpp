/*
 * Shows two setting rows, one with a button and one with a switch, and passes a click or a toggle
 * on to whatever callback the owner has set. Nothing is stored here: the switch's state comes in
 * through setArrowKeyPlayback. The row positions and the painted titles are worked out separately
 * from the same content area, so their heights have to agree.
 */
#include "UI/Views/Settings/KeyboardPage.h"

#include "UI/Look/Palette.h"

namespace sarnik
{
using namespace palette;

namespace
{
juce::Rectangle<int> slice (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
} // namespace

KeyboardPage::KeyboardPage() : edit (TRANS ("Edit shortcuts..."), 1)
{
    // The callback is tested at the click, not here, so the owner may set it after construction or
    // leave it empty.
    edit.onClick = [this]
    {
        if (onEditShortcuts)
            onEditShortcuts();
    };
    arrowKeys.setTitle (TRANS ("Play while moving with arrow keys"));
    arrowKeys.onToggle = [this] (bool on)
    {
        if (onArrowKeyPlaybackChanged)
            onArrowKeyPlaybackChanged (on);
    };

    shortcutsRow.setTitle (TRANS ("Keyboard shortcuts"));
    shortcutsRow.setDescription (TRANS ("Change the keys for every action."));
    shortcutsRow.setSeparator (false);
    shortcutsRow.setControl (&edit, edit.getIdealWidth(), SarnikButton::heightFor (false));
    playRow.setTitle (TRANS ("Play while moving with arrow keys"));
    playRow.setDescription (TRANS ("In a project and in the studio, the arrow keys play what they select."));
    playRow.setSeparator (false);
    playRow.setControl (&arrowKeys, 34, 20);
    addAndMakeVisible (shortcutsRow);
    addAndMakeVisible (playRow);
}

void KeyboardPage::setArrowKeyPlayback (bool on)
{
    arrowKeys.setOn (on, false);
}

void KeyboardPage::resized()
{
    auto area = pageContentArea (getLocalBounds());
    slice (area, 38);
    // Holds the 28 pixel section title that paint draws, plus a gap of 6.
    slice (area, 34);
    shortcutsRow.setBounds (slice (area, 48));
    playRow.setBounds (slice (area, 48));
}

void KeyboardPage::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    auto area = pageContentArea (getLocalBounds());
    drawPageHeader (g, area, TRANS ("Shortcuts"), TRANS ("Keys for every action and the arrow keys."));
    slice (area, 38);
    drawSectionTitle (g, slice (area, 28), TRANS ("Keyboard"));
}
} // namespace sarnik
