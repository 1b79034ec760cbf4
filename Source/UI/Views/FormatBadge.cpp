/*
 * Measures and paints a small outlined text badge; the caller combines the two, taking the width
 * first and passing the rectangles in.
 */
#include "UI/Views/FormatBadge.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

int formatBadgeWidth (const juce::String& format)
{
    if (format.isEmpty())
        return 0;
    // Measured at the default style's height and weight: a text 30.4 wide gives 30 + 10 = 40.
    return (int) std::lround (uiFont (9.0f, false).getStringWidthFloat (format)) + 10;
}

void paintFormatBadge (juce::Graphics& g, juce::Rectangle<float> outline, juce::Rectangle<int> textArea,
                       const juce::String& format, const FormatBadgeStyle& style)
{
    // An outline moved in by half a pixel can turn negative in a tiny space, so its size stops at
    // 0.
    const auto r = outline.withSize (std::max (0.0f, outline.getWidth()), std::max (0.0f, outline.getHeight()));
    g.setColour (style.outline);
    if (style.dashed)
        drawDashedOutline (g, r, style.corner, 3.0f, 2.0f);
    else
        g.drawRoundedRectangle (r, style.corner, 1.0f);
    g.setFont (uiFont (style.fontHeight, style.bold));
    g.setColour (style.text);
    g.drawFittedText (format, textArea, juce::Justification::centred, 1);
}

} // namespace sarnik
