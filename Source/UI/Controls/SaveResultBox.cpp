/*
 * Lays out and paints the report of a save. The constructor cuts the failure list to its limit and
 * works out both block heights once; paint then relies on those stored heights, so the two must
 * use the same row height and the same gap of 10 px between the blocks. Either block may be
 * missing, and its height is then 0.
 */
#include "UI/Controls/SaveResultBox.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 boxFill = 0xff121417;
constexpr juce::uint32 boxLine = 0xff333840;

void drawBox (juce::Graphics& g, juce::Rectangle<int> box)
{
    g.setColour (juce::Colour (boxFill));
    g.fillRoundedRectangle (box.toFloat(), 6.0f);
    g.setColour (juce::Colour (boxLine));
    // Half a pixel inwards puts the centre of the 1 px line on pixel centres, so it stays sharp
    // and inside the box.
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 6.0f, 1.0f);
}

float widthOf (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
} // namespace

SaveResultBox::SaveResultBox (std::vector<std::pair<juce::String, juce::String>> failed, const juce::String& before,
                              const juce::String& path, const juce::String& name, const juce::String& more)
    : failures (std::move (failed)), prefix (before), folder (path), fileName (name), moreText (more)
{
    if (failures.size() > (std::size_t) maxFailures)
        failures.resize ((std::size_t) maxFailures);
    // The rest line takes a row of its own: three failures plus that line give 4 * 26 = 104 px,
    // and with a path block the box is 104 + 10 + 30 = 144 px high. Without failures the block has
    // height 0, whatever moreText holds.
    const int rows = (int) failures.size() + (moreText.isNotEmpty() ? 1 : 0);
    failuresH = failures.empty() ? 0 : rowHeight * rows;
    pathH = prefix.isNotEmpty() || folder.isNotEmpty() || fileName.isNotEmpty() ? 30 : 0;
    setInterceptsMouseClicks (false, false);
    setSize (400, failuresH + (failuresH > 0 && pathH > 0 ? 10 : 0) + pathH);
}

SaveResultBox::~SaveResultBox() = default;

// Drops characters from the front because the end of a path tells the most. The loop stops at one
// character, so it ends even when room is zero or negative.
juce::String SaveResultBox::fittedPath (const juce::String& path, const juce::Font& font, float room)
{
    auto text = path;
    bool cut = false;
    while (text.length() > 1 && widthOf (font, text) > room)
    {
        text = text.substring (1);
        cut = true;
    }
    return cut ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) + text : text;
}

void SaveResultBox::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto font = uiFont (12.0f, false);
    int y = 0;

    if (failuresH > 0)
    {
        const auto box = juce::Rectangle<int> (0, 0, w, juce::jmin (failuresH, getHeight()));
        drawBox (g, box);
        g.setFont (font);
        int row = 0;
        for (const auto& [name, reason] : failures)
        {
            const int top = row * rowHeight;
            if (row > 0)
            {
                g.setColour (juce::Colour (boxLine));
                g.fillRect (0, top, w, 1);
            }
            // The reason is measured first and the name gets what is left. At a width of 400, a
            // reason of 120 px starts at 270 and the name runs from 10 to 258, which keeps 12 px
            // between them.
            const int reasonWidth = juce::jmin (w - 20, (int) std::ceil (widthOf (font, reason)));
            g.setColour (juce::Colour (0xffe04040));
            g.drawText (reason, w - 10 - reasonWidth, top, reasonWidth, rowHeight, juce::Justification::centredRight,
                        false);
            g.setColour (juce::Colour (0xffe6e8ea));
            g.drawText (name, 10, top, juce::jmax (0, w - 20 - reasonWidth - 12), rowHeight,
                        juce::Justification::centredLeft, true);
            ++row;
        }
        if (moreText.isNotEmpty())
        {
            const int top = row * rowHeight;
            g.setColour (juce::Colour (boxLine));
            g.fillRect (0, top, w, 1);
            g.setColour (juce::Colour (0xff8b9099));
            g.drawText (moreText, 10, top, juce::jmax (0, w - 20), rowHeight, juce::Justification::centredLeft, true);
        }
        y = failuresH + 10;
    }

    if (pathH > 0)
    {
        drawBox (g, {0, y, w, pathH});
        const auto bold = uiFont (12.0f, true);
        const float nameWidth = fileName.isEmpty() ? 0.0f : widthOf (bold, fileName);
        // The file name keeps its full width and only the folder part is shortened: a name of 100
        // px in a box of 400 leaves 280 px for the path.
        const auto path = fittedPath (prefix + folder, font, (float) (w - 20) - nameWidth);
        const float pathWidth = widthOf (font, path);
        g.setFont (font);
        g.setColour (juce::Colour (0xffb4b9c0));
        // The spare pixel keeps rounding of the measured width from clipping the last character.
        g.drawText (path, juce::Rectangle<float> (10.0f, (float) y, pathWidth + 1.0f, (float) pathH),
                    juce::Justification::centredLeft, false);
        if (nameWidth > 0.0f)
        {
            g.setFont (bold);
            g.setColour (juce::Colour (0xffe6e8ea));
            g.drawText (fileName, juce::Rectangle<float> (10.0f + pathWidth, (float) y, nameWidth + 1.0f, (float) pathH),
                        juce::Justification::centredLeft, false);
        }
    }
}
} // namespace sarnik
