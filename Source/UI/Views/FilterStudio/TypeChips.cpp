/*
 * Places, hit-tests and paints wrapping rows of type chips. setData takes the lists, layout turns
 * them into rectangles that carry only a family and an index, chipAt searches those rectangles,
 * and paint finds each record again through choiceOf. New data therefore needs a new layout call
 * before the rectangles match it. The widths flow reserves are the ones paint spends, so a padding
 * or font changed in one has to change in the other.
 */
#include "UI/Views/FilterStudio/TypeChips.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
int textWidth (const juce::String& text, float height)
{
    // Rounded up, so a fractional width never leaves the text a pixel short.
    return (int) std::ceil (uiFont (height, false).getStringWidthFloat (text));
}

// Drum parts carry no icon key of their own; instrument types and roles name their icon by key.
juce::String iconOf (const StudioTypeChoice& chip)
{
    return instrumentRoleIcon (chip.key).isNotEmpty() ? chip.key : juce::String();
}
} // namespace

void drawRoleIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    if (name.isEmpty())
        return;
    const auto path = instrumentRoleIcon (name);
    if (path.isNotEmpty())
        drawStrokeIcon (g, path, area, colour);
}

void TypeChipField::setData (StudioTypeSection section)
{
    // The rectangles of the last layout stay as they are; until layout runs again, an index past
    // the end of a shorter list resolves to null and paint skips it.
    choices = std::move (section);
}

// The pointer leads into choices, so it must not be kept across a setData call. An unknown family
// or an index out of range gives null.
const StudioTypeChoice* TypeChipField::choiceOf (int family, int index) const
{
    const std::vector<StudioTypeChoice>* list = nullptr;
    switch (family)
    {
        case instruments: list = &choices.instrumentTypes; break;
        case roles: list = &choices.roles; break;
        case contains: list = &choices.drumParts; break;
        case oneShotLoop: list = &choices.shotKinds; break;
        case noType: return index == 0 ? &choices.noType : nullptr;
        default: return nullptr;
    }
    if (index < 0 || index >= (int) list->size())
        return nullptr;
    return &(*list)[(size_t) index];
}

// Places one list from left to right in rows 28 apart, appends a rectangle per chip and returns
// the y for whatever follows. An empty list still takes the height of one row.
int TypeChipField::flow (int family, const std::vector<StudioTypeChoice>& list, int y, int w)
{
    y += 4;
    int x = 12;
    for (int i = 0; i < (int) list.size(); ++i)
    {
        const auto& chip = list[(size_t) i];
        // The 36 is what paint uses around the texts: 7 at each side, 17 for the icon and its gap,
        // and 5 between title and count. Without an icon its 17 are taken off again.
        int width = textWidth (chip.title, 11.0f) + textWidth (chip.countText, 10.0f) + 36;
        if (iconOf (chip).isEmpty())
            width -= 17;
        // A long title cannot push a chip past the 12 px margins; paint then shortens the texts
        // inside.
        width = juce::jmin (width, w - 24);
        // The x > 12 test keeps the first chip of a row in place, so no row is left empty. With w
        // = 200 the limit is 188: chips of 90 and 80 end at 102 and 186, and a third one wraps.
        if (x > 12 && x + width > w - 12)
        {
            y += 28;
            x = 12;
        }
        chipRects.push_back ({family, i, {x, y, width, 24}});
        x += width + 4;
    }
    return y + 32;
}

int TypeChipField::layout (int top, int w)
{
    // Both lists are appended to below, so a repeated layout would double them without this.
    chipRects.clear();
    headingRects.clear();
    int y = top;
    // A heading takes 18 px and flow adds 4 more: from y = 0 the heading sits at 6 to 18, the
    // first chips at 22, and a single row returns 54.
    const auto family = [&] (const juce::String& heading, int kind, const std::vector<StudioTypeChoice>& list)
    {
        headingRects.push_back ({heading, {12, y + 6, w - 24, 12}});
        y += 18;
        y = flow (kind, list, y, w);
    };
    family (TRANS ("Instrument"), instruments, choices.instrumentTypes);
    family (TRANS ("Role"), roles, choices.roles);
    if (! choices.drumParts.empty())
        family (TRANS ("Contains"), contains, choices.drumParts);
    if (! choices.shotKinds.empty())
        family (TRANS ("One-shot / Loop"), oneShotLoop, choices.shotKinds);
    dividerRect = {12, y, w - 24, 1};
    y += 1;
    // The temporary one-element list is enough, since the stored rectangle keeps index 0 and no
    // pointer to the record.
    y = flow (noType, {choices.noType}, y, w);
    const bool twoLines = choices.coverageText.containsChar ('\n');
    // The hint starts 4 px up, inside the gap flow leaves under the chips. Its bottom is y + 22
    // for one line and y + 38 for two, the same value that is returned.
    hintRect = {20, y - 4, w - 32, twoLines ? 42 : 26};
    return y + 22 + (twoLines ? 16 : 0);
}

std::optional<TypeChipField::Chip> TypeChipField::chipAt (juce::Point<int> point) const
{
    for (const auto& chip : chipRects)
        if (chip.bounds.contains (point))
            return chip;
    return std::nullopt;
}

int TypeChipField::countOn() const
{
    int n = choices.noType.chosen ? 1 : 0;
    for (const auto* list : {&choices.instrumentTypes, &choices.roles, &choices.drumParts, &choices.shotKinds})
        for (const auto& chip : *list)
            n += chip.chosen ? 1 : 0;
    return n;
}

void TypeChipField::paint (juce::Graphics& g, juce::Point<int> hover) const
{
    g.setFont (uiFont (10.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    for (const auto& heading : headingRects)
        g.drawText (upperCaseText (heading.text), heading.bounds, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (palette::line));
    g.fillRect (dividerRect);

    for (const auto& rect : chipRects)
    {
        const auto* chip = choiceOf (rect.family, rect.index);
        if (chip == nullptr)
            continue;
        const auto bounds = rect.bounds.toFloat();
        g.setColour (juce::Colour (chip->chosen ? palette::accentSoft : palette::panel));
        g.fillRoundedRectangle (bounds, 12.0f);
        // The hover point is tested against the rectangles here, so no hover state is stored; a
        // chosen chip keeps its accent outline either way.
        if (chip->chosen || rect.bounds.contains (hover))
        {
            g.setColour (juce::Colour (chip->chosen ? palette::accent : palette::lineHi));
            g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);
        }
        int x = rect.bounds.getX() + 7;
        int room = juce::jmax (0, rect.bounds.getWidth() - 14);
        const auto icon = iconOf (*chip);
        if (icon.isNotEmpty())
        {
            // In a chip too narrow for the 13 px icon, the icon is moved left by half of what is
            // missing, which keeps it centred: room 5 gives a shift of 4.
            const int shift = room < 13 ? (13 - room) / 2 : 0;
            const auto colour = chip->chosen ? palette::accent : chip->empty ? palette::textFaint : palette::textDim;
            drawRoleIcon (g, icon,
                          juce::Rectangle<float> ((float) (x - shift), (float) rect.bounds.getCentreY() - 6.5f, 13.0f,
                                                  13.0f),
                          juce::Colour (colour));
            x += 17;
            room = juce::jmax (0, room - 17);
        }
        const auto labelColour = chip->chosen ? palette::accent : chip->empty ? palette::textFaint : palette::text;
        // The title takes its width first, then the gap, and the count gets the rest, so in a
        // narrowed chip the count is the first to be cut. The limits keep room from going
        // negative.
        const int labelWidth = juce::jmin (room, textWidth (chip->title, 11.0f));
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (labelColour));
        g.drawText (chip->title, x, rect.bounds.getY(), labelWidth, 24, juce::Justification::centredLeft, true);
        const int gap = juce::jmin (5, room - labelWidth);
        x += labelWidth + gap;
        room -= labelWidth + gap;
        const auto countColour = chip->chosen ? palette::accent : chip->empty ? palette::textFaint : palette::textDim;
        g.setFont (uiFont (10.0f, false));
        g.setColour (juce::Colour (countColour));
        g.drawText (chip->countText, x, rect.bounds.getY(), juce::jmax (0, room), 24,
                    juce::Justification::centredLeft, true);
    }

    if (choices.coverageText.isNotEmpty() && ! hintRect.isEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        const auto lines = juce::StringArray::fromLines (choices.coverageText);
        if (lines.size() <= 1)
            g.drawText (choices.coverageText, hintRect, juce::Justification::centredLeft, true);
        else
            for (int i = 0; i < lines.size(); ++i)
            {
                const int top = hintRect.getY() + 21 * i;
                // The 42 px hint holds two lines of 21; a third would start at its bottom edge and
                // get height 0.
                const int h = juce::jmax (0, juce::jmin (21, hintRect.getBottom() - top));
                g.drawText (lines[i], hintRect.getX(), top, hintRect.getWidth(), h, juce::Justification::centredLeft,
                            true);
            }
    }
}
} // namespace sarnik
