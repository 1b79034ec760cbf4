/*
 * Lays out, draws and hit-tests two strips of rounded chips that wrap onto new lines. In both, a
 * layoutFor method works out the rectangles for a given width, and painting, clicks and
 * heightForWidth rest on it, so what is drawn and what reacts to the mouse agree. The status strip
 * computes its layout afresh on each use and changes its own selection before calling onChange.
 * The filter strip stores its rectangles in resized and does not touch its filters on a click: it
 * hands a key to onRemove, and the list changes only through setFilters.
 */
#include "UI/Views/PluginOverview/PluginOverviewChips.h"

#include "App/PluginOverview/PluginRowTexts.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

namespace
{
const char* const chipLabels[] = {"All", "Installed", "Missing", "Partly installed", "Other format", "Unknown"};
// Runs parallel to chipLabels. Chip order is not status code order: chip 3 ("Partly installed")
// selects code 4 and chip 4 ("Other format") code 2. The counts follow the chip order, while the
// selected set holds the codes.
const int chipStatus[] = {-1, 1, 3, 4, 2, 0};
const juce::String cross = juce::String::charToString (0x00d7);
const juce::String ellipsis = juce::String::charToString (0x2026);

juce::Font chipFont()
{
    return uiFont (11.0f, true);
}

int textWidth (const juce::String& text)
{
    return (int) std::ceil (chipFont().getStringWidthFloat (text)) + 2;
}
} // namespace

// --- status chips ---------------------------------------------------------------

PluginOverviewChips::PluginOverviewChips() = default;

int PluginOverviewChips::statusOfChip (int index)
{
    return index >= 0 && index < 6 ? chipStatus[index] : -1;
}

void PluginOverviewChips::setCounts (const std::array<int, 6>& newCounts)
{
    counts = newCounts;
    repaint();
}

void PluginOverviewChips::setSelected (std::set<int> statuses)
{
    selected = std::move (statuses);
    repaint();
}

PluginOverviewChips::Layout PluginOverviewChips::layoutFor (int width) const
{
    Layout layout;
    int x = textWidth (TRANS ("Status")) + 12;
    int y = 0;
    for (int i = 0; i < 6; ++i)
    {
        // A chip with a count of 0 is left out, but not while it is selected, or the user could
        // not switch it off. A hidden chip's rectangle stays empty, so paint skips it and chipAt
        // cannot hit it.
        const bool shown = i == 0 || counts[(size_t) i] > 0 || selected.count (chipStatus[i]) > 0;
        if (!shown)
            continue;
        // 25 is 9 px before the label, 7 between label and count and 9 after the count, the
        // offsets paint uses.
        const int w = textWidth (TRANS (chipLabels[i])) + textWidth (juce::String (counts[(size_t) i])) + 25;
        // The test for x > 0 keeps a chip wider than the whole strip on its fresh line instead of
        // wrapping again.
        if (x > 0 && x + w > width)
        {
            x = 0;
            y += 28;
            ++layout.lines;
        }
        layout.chips[(size_t) i] = {x, y, w, 24};
        x += w + 4;
    }
    return layout;
}

int PluginOverviewChips::heightForWidth (int width) const
{
    // Lines are 28 px apart but chips 24 high, so the last gap is taken off: two lines give 2 * 28
    // - 4 = 52.
    return layoutFor (width).lines * 28 - 4;
}

juce::Rectangle<int> PluginOverviewChips::chipBounds (int index) const
{
    return index >= 0 && index < 6 ? layoutFor (getWidth()).chips[(size_t) index] : juce::Rectangle<int>();
}

bool PluginOverviewChips::isChipSelected (int index) const
{
    return index == 0 ? selected.empty() : selected.count (chipStatus[index]) > 0;
}

int PluginOverviewChips::chipAt (juce::Point<int> point) const
{
    const auto layout = layoutFor (getWidth());
    for (int i = 0; i < 6; ++i)
        if (layout.chips[(size_t) i].contains (point))
            return i;
    return -1;
}

void PluginOverviewChips::mouseMove (const juce::MouseEvent& event)
{
    const int now = chipAt (event.getPosition());
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void PluginOverviewChips::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void PluginOverviewChips::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    const int chip = chipAt (event.getPosition());
    if (chip < 0)
        return;
    // "All" stands for the empty set. For the others, erase returns 0 when the code was not
    // selected, and only then is it inserted, so a click toggles.
    if (chip == 0)
        selected.clear();
    else if (selected.erase (chipStatus[chip]) == 0)
        selected.insert (chipStatus[chip]);
    repaint();
    if (onChange)
        onChange();
}

juce::MouseCursor PluginOverviewChips::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void PluginOverviewChips::paint (juce::Graphics& g)
{
    g.setFont (chipFont());
    const auto statusTitle = TRANS ("Status");
    g.setColour (juce::Colour (textDim));
    g.drawText (statusTitle, juce::Rectangle<int> (0, 0, textWidth (statusTitle), 24),
                juce::Justification::centredLeft, true);

    const auto layout = layoutFor (getWidth());
    for (int i = 0; i < 6; ++i)
    {
        const auto chip = layout.chips[(size_t) i];
        if (chip.isEmpty())
            continue;
        const bool isSelected = isChipSelected (i);
        const auto area = chip.toFloat();
        g.setColour (juce::Colour (isSelected ? accentSoft : panel));
        g.fillRoundedRectangle (area, 12.0f);
        if (isSelected || hovered == i)
        {
            g.setColour (juce::Colour (isSelected ? accent : lineHi));
            g.drawRoundedRectangle (area.reduced (0.5f), 12.0f, 1.0f);
        }

        const auto label = TRANS (chipLabels[i]);
        const int labelWidth = juce::jmin (textWidth (label), chip.getWidth() - 9);
        juce::uint32 labelColour = i == 0 ? textSoft : pluginInstallColour (chipStatus[i]);
        if (isSelected)
            labelColour = accentHi;
        g.setColour (juce::Colour (labelColour));
        g.drawText (label, chip.getX() + 9, chip.getY(), juce::jmax (0, labelWidth), chip.getHeight(),
                    juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (isSelected ? accent : textDim));
        g.drawText (juce::String (counts[(size_t) i]), chip.getX() + 16 + labelWidth, chip.getY(),
                    juce::jmax (0, chip.getWidth() - 16 - labelWidth), chip.getHeight(),
                    juce::Justification::centredLeft, false);
    }
}

// --- active filters -------------------------------------------------------------

PluginActiveFilters::PluginActiveFilters() = default;

void PluginActiveFilters::setFilters (std::vector<std::pair<juce::String, juce::String>> newFilters)
{
    filters = std::move (newFilters);
    // The size may stay the same, and JUCE would then not call resized, so the chips are placed
    // anew here.
    resized();
    repaint();
}

PluginActiveFilters::Layout PluginActiveFilters::layoutFor (int width) const
{
    Layout layout;
    if (filters.empty())
        return layout;
    layout.lines = 1;
    int x = 0, y = 0;
    const auto place = [&] (int w)
    {
        if (x > 0 && x + w > width)
        {
            x = 0;
            y += 32;
            ++layout.lines;
        }
        const juce::Rectangle<int> item (x, y, w, 26);
        x += w + 6;
        return item;
    };
    const int crossWidth = textWidth (cross);
    // The 27 px of padding are what fittedLabel takes off again: a 100 px label with a 10 px cross
    // gives a 137 px chip and 137 - 10 - 27 = 100 px of room. A chip is held to the strip's width,
    // and its label is then cut.
    for (const auto& filter : filters)
        layout.chips.push_back (place (juce::jmin (textWidth (filter.second) + crossWidth + 27, juce::jmax (0, width))));
    layout.clearAll = place (textWidth (TRANS ("Clear all")) + 18);
    return layout;
}

int PluginActiveFilters::heightForWidth (int width) const
{
    // Counts from the filters, not the stored chips, so it can be asked for another width before
    // the component is resized. No filters give 0.
    return layoutFor (width).lines * 32;
}

juce::Rectangle<int> PluginActiveFilters::chipBounds (int index) const
{
    return index >= 0 && index < (int) chips.size() ? chips[(size_t) index] : juce::Rectangle<int>();
}

void PluginActiveFilters::resized()
{
    auto layout = layoutFor (getWidth());
    chips = std::move (layout.chips);
    clearAll = layout.clearAll;
}

juce::String PluginActiveFilters::fittedLabel (const juce::String& label, int chipWidth)
{
    const int room = chipWidth - textWidth (cross) - 27;
    auto text = label;
    bool cut = false;
    // Drops one character at a time until the rest fits. With no room at all the text runs empty
    // and the ellipsis stands alone.
    while (text.isNotEmpty() && textWidth (text) > room)
    {
        text = text.dropLastCharacters (1);
        cut = true;
    }
    return cut ? text.trimEnd() + ellipsis : text;
}

void PluginActiveFilters::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasDraggedSinceMouseDown() || !onRemove)
        return;
    const auto point = event.getPosition();
    if (clearAll.contains (point))
    {
        onRemove ("__all__");
        return;
    }
    // Chip i belongs to filter i. A hit anywhere on the chip removes it, not just on the cross,
    // and the method returns at once because onRemove may have replaced both vectors.
    for (size_t i = 0; i < chips.size() && i < filters.size(); ++i)
        if (chips[i].contains (point))
        {
            const auto key = filters[i].first; // the handler may replace the filters
            onRemove (key);
            return;
        }
}

void PluginActiveFilters::paint (juce::Graphics& g)
{
    g.setFont (chipFont());
    const int crossWidth = textWidth (cross);
    for (size_t i = 0; i < chips.size() && i < filters.size(); ++i)
    {
        const auto chip = chips[i];
        g.setColour (juce::Colour (panel));
        g.fillRoundedRectangle (chip.toFloat(), 12.0f);
        g.setColour (juce::Colour (textSoft));
        // This is 9 px wider than the room fittedLabel works with, which leaves space for the
        // ellipsis added after the cutting.
        const int labelWidth = juce::jmax (0, juce::jmax (0, chip.getWidth() - 9) - crossWidth - 9);
        g.drawText (fittedLabel (filters[i].second, chip.getWidth()), chip.getX() + 9, chip.getY(), labelWidth,
                    chip.getHeight(), juce::Justification::centredLeft, false);
        const int crossBox = juce::jmin (chip.getWidth(), crossWidth + 9);
        g.setColour (juce::Colour (text));
        g.drawText (cross, chip.getRight() - crossBox, chip.getY(), crossBox, chip.getHeight(),
                    juce::Justification::centred, false);
    }
    if (!filters.empty())
    {
        g.setColour (juce::Colour (accentHi));
        g.drawText (TRANS ("Clear all"), clearAll, juce::Justification::centred, false);
    }
}

} // namespace sarnik
