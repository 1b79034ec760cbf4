/*
 * Lays out and paints the bar and passes its two clicks on. Places are worked out from the right
 * edge inwards: the close button, then Undo, then the text in what remains, so paint relies on
 * resized having placed Undo.
 */
#include "UI/Controls/SampleChoiceBar.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
SampleChoiceBar::SampleChoiceBar() : undo (TRANS ("Undo"), 1)
{
    undo.setCompact (true);
    addAndMakeVisible (undo);
    addAndMakeVisible (close);
    // onUndo is read at the click, so the owner may set it after construction or leave it empty;
    // close works the same way.
    undo.onClick = [this]
    {
        if (onUndo)
            onUndo();
    };
    close.onClick = [this]
    {
        if (onClose)
            onClose();
    };
}

void SampleChoiceBar::setTexts (const juce::String& newTitle, const juce::String& newDetail)
{
    title = newTitle;
    detail = newDetail;
    setTitle (title);
    repaint();
}

void SampleChoiceBar::resized()
{
    close.setBounds (getWidth() - 12 - 24, (getHeight() - 24) / 2, 24, 24);
    const int ideal = undo.getIdealWidth();
    const int height = SarnikButton::heightFor (true);
    const int right = close.getX() - 5;
    const int room = right - 12;
    // Too little room: the button keeps its width, centred on what there is.
    const int x = room < ideal ? 12 + (room - ideal) / 2 : right - ideal;
    undo.setBounds (x, (getHeight() - height) / 2, ideal, height);
}

void SampleChoiceBar::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff2a1f10));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (juce::Colour (0xffff8c00).withAlpha (0.3f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    const juce::Rectangle<int> text (12, 6, juce::jmax (0, undo.getX() - 10 - 12), juce::jmax (0, getHeight() - 12));
    g.setColour (juce::Colour (0xffe6e8ea));
    g.setFont (uiFont (12.0f, false));
    // Without a detail the title gets the full height and may take two lines.
    if (detail.isEmpty())
    {
        g.drawFittedText (title, text, juce::Justification::centredLeft, 2, 0.9f);
        return;
    }
    auto lower = text;
    const auto upper = lower.removeFromTop (text.getHeight() / 2);
    g.drawFittedText (title, upper, juce::Justification::centredLeft, 1, 0.9f);
    g.setColour (juce::Colour (0xff8b9099));
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (detail, lower, juce::Justification::centredLeft, 1, 0.9f);
}
} // namespace sarnik
