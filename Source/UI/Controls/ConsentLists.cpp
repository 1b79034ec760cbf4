/*
 * Measures and paints two boxes of wrapped text side by side, the left one with ticks and the
 * right one with crosses. Measuring and painting both build their texts with layoutOf, so the
 * heights agree as long as columnHeight and paintColumn use the same font sizes and margins. The
 * component derives its height from its width: resized() measures and then corrects its own size.
 */
#include "UI/Controls/ConsentLists.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr int gap = 12;

// The width is kept at 1 or more because a very narrow column less its margins would be negative.
juce::TextLayout layoutOf (const juce::String& text, float fontHeight, juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, uiFont (fontHeight, false), colour);
    juce::TextLayout layout;
    createWrappedLayout (layout, attributed, juce::jmax (1.0f, width));
    return layout;
}

// Rounded up so the last line isn't cut. The colour has no influence on the height.
int textHeight (const juce::String& text, float fontHeight, int width)
{
    return (int) std::ceil (layoutOf (text, fontHeight, juce::Colours::white, (float) width).getHeight());
}

// Must mirror paintColumn: 24 is a margin of 12 on both sides, 43 is 31 for the mark plus 12 on
// the right, and 26 is 10 above the heading, 6 below it and 10 at the bottom. A heading 12 high
// with three one-line items gives 12 + 26 + 60 = 98.
int columnHeight (const ConsentList& list, int width)
{
    int height = textHeight (list.heading, 10.0f, width - 24) + 26;
    for (const auto& item : list.items)
        height += juce::jmax (20, textHeight (item, 11.0f, width - 43));
    return height;
}

void paintColumn (juce::Graphics& g, const ConsentList& list, juce::Rectangle<int> box, bool ticks)
{
    const auto x = (float) box.getX();
    g.setColour (juce::Colour (0xff1a1d21));
    g.fillRoundedRectangle (box.toFloat(), 6.0f);
    g.setColour (juce::Colour (0xff333840));
    // Half a pixel inwards keeps the one-pixel outline inside the box, where it isn't clipped.
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 6.0f, 1.0f);

    const auto heading = layoutOf (list.heading, 10.0f, juce::Colour (0xff6a7078), (float) box.getWidth() - 24.0f);
    const float headingHeight = std::ceil (heading.getHeight());
    heading.draw (g, {x + 12.0f, (float) box.getY() + 10.0f, (float) box.getWidth() - 24.0f,
                      juce::jmin (headingHeight, (float) box.getHeight() - 20.0f)});

    float y = (float) box.getY() + 16.0f + headingHeight;
    const float bottom = (float) box.getBottom();
    const float lineHeight = uiFont (11.0f, false).getHeight();
    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (const auto& item : list.items)
    {
        // Rows that would start below a box that is too short are left out.
        if (y >= bottom)
            break;
        const auto text = layoutOf (item, 11.0f, juce::Colour (0xffb4b9c0), (float) box.getWidth() - 43.0f);
        const float height = std::ceil (text.getHeight());
        // A row takes at least 20 but no more than the space left, and the text is centred in it:
        // 14 high in a row of 20 starts 3 below y.
        const float row = juce::jmin (juce::jmax (20.0f, height), bottom - y);
        const float top = y + (row - height) / 2.0f;
        text.draw (g, {x + 31.0f, top, (float) box.getWidth() - 43.0f, height});

        // Top of a 12-high area centred on the first text line, so the mark of a wrapped item sits
        // beside its first line.
        const float f = top + lineHeight / 2.0f - 6.0f;
        juce::Path mark;
        if (ticks)
        {
            mark.startNewSubPath (x + 14.0f, f + 6.5f);
            mark.lineTo (x + 16.5f, f + 9.0f);
            mark.lineTo (x + 22.0f, f + 3.5f);
        }
        else
        {
            mark.startNewSubPath (x + 15.0f, f + 3.0f);
            mark.lineTo (x + 21.0f, f + 9.0f);
            mark.startNewSubPath (x + 21.0f, f + 3.0f);
            mark.lineTo (x + 15.0f, f + 9.0f);
        }
        g.setColour (juce::Colour (ticks ? 0xff4caf50 : 0xff8b9099));
        g.strokePath (mark, stroke);
        y += row;
    }
}
} // namespace

ConsentLists::ConsentLists (ConsentList shared, ConsentList never)
    : sharedList (std::move (shared)), neverList (std::move (never))
{
}

int ConsentLists::preferredHeight (int width) const
{
    const int column = (width - gap) / 2;
    return juce::jmax (columnHeight (sharedList, column), columnHeight (neverList, column));
}

void ConsentLists::paint (juce::Graphics& g)
{
    // With an odd width the spare pixel goes to the gap: at 401 both columns are 194 wide and the
    // right one starts at 207.
    const int column = (getWidth() - gap) / 2;
    paintColumn (g, sharedList, {0, 0, column, getHeight()}, true);
    paintColumn (g, neverList, {getWidth() - column, 0, column, getHeight()}, false);
}

// setSize calls resized() again. The height depends on the width alone, so the second call finds
// it equal and stops.
void ConsentLists::resized()
{
    if (const int height = preferredHeight (getWidth()); height != getHeight())
        setSize (getWidth(), height);
}

// The texts are translated at this call, so a later change of language needs new lists.
std::shared_ptr<ConsentLists> ConsentLists::usageLists()
{
    return std::make_shared<ConsentLists> (ConsentList {TRANS ("Shared"),
                              {TRANS ("DAWs and rough project counts"), TRANS ("System, app version, language"),
                               TRANS ("Import errors and crashes"),
                               TRANS ("Which main pages, filters and export formats are used")}},
                             ConsentList {TRANS ("Never"), {TRANS ("Files or music"), TRANS ("Names or paths"), TRANS ("Anything about you")}});
}
} // namespace sarnik
