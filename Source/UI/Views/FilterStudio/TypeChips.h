#pragma once

// The "Type" section of the studio filter panel: chips of instrument types,
// roles, drum parts and one-shot or loop kinds in wrapping rows under small
// headings, and the chip of patterns without a type below a divider. Not a
// component: the panel lays it out, paints it and asks it what lies under the
// mouse. Also the small instrument and role icons the dock and its similar
// list share.

#include "App/FilterStudio/StudioTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace sarnik
{
/** Draws the named instrument or role icon in one colour; an unknown or empty name draws nothing. */
void drawRoleIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);

class TypeChipField
{
public:
    /** The values of the panel's type event: instruments 0, roles 1, drum parts 2,
        the chip without a type 3, one-shot or loop 4. */
    enum Family
    {
        instruments = 0,
        roles = 1,
        contains = 2,
        noType = 3,
        oneShotLoop = 4
    };

    struct Chip
    {
        int family = 0;
        int index = 0;
        juce::Rectangle<int> bounds;
    };

    struct Heading
    {
        juce::String text;
        juce::Rectangle<int> bounds;
    };

    void setData (StudioTypeSection section);
    const StudioTypeSection& data() const noexcept { return choices; }

    /** Lays the field out from top over the width; returns the y below it. */
    int layout (int top, int width);
    void paint (juce::Graphics& g, juce::Point<int> hover) const;
    std::optional<Chip> chipAt (juce::Point<int> point) const;
    int countOn() const;

    const std::vector<Chip>& chips() const noexcept { return chipRects; }
    const std::vector<Heading>& headings() const noexcept { return headingRects; }
    juce::Rectangle<int> divider() const noexcept { return dividerRect; }
    juce::Rectangle<int> hint() const noexcept { return hintRect; }

    /** The chip's record; the no-type chip for family 3. */
    const StudioTypeChoice* choiceOf (int family, int index) const;

private:
    int flow (int family, const std::vector<StudioTypeChoice>& list, int y, int width);

    StudioTypeSection choices;
    std::vector<Chip> chipRects;
    std::vector<Heading> headingRects;
    juce::Rectangle<int> dividerRect, hintRect;
};
} // namespace sarnik
