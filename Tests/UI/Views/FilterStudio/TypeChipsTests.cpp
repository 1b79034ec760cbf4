// The type chips of the filter panel: the flow of chips in families, hits,
// the count of chips on, and the pixels of on, hovered and plain chips.

#include "UI/Views/FilterStudio/TypeChips.h"

#include "Tests/UI/Views/FilterStudio/StudioMouse.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
// Lays out, hits and paints the filter panel's type chips without a window. Helpers build a choice
// and the width its chip should get. The tests fill a StudioTypeSection, hand it to a
// TypeChipField with setData and call layout, which places headings, chips, divider and hint and
// returns the height used; hits, choices and pixels are then read from those bounds. So setData
// has to come before layout, and layout before a test reads bounds or paints. The role icons are
// drawn by a free function and need no field.
StudioTypeChoice chip (const juce::String& title, const juce::String& count, bool on = false,
                       const juce::String& key = {})
{
    StudioTypeChoice c;
    c.title = title;
    c.countText = count;
    c.chosen = on;
    c.key = key;
    return c;
}

// The width a chip has when nothing cuts it. Title and count are rounded up separately, as one
// rounding of their sum could come out a pixel short. Padding is 36 px with an icon and 36 - 17 =
// 19 without.
int naturalWidth (const StudioTypeChoice& c, bool icon)
{
    return (int) std::ceil (uiFont (11.0f, false).getStringWidthFloat (c.title))
           + (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (c.countText)) + 36 - (icon ? 0 : 17);
}
} // namespace

TEST (TypeChips, laysOutFamiliesHeadingsDividerAndHint)
{
    // Result is the bottom of the field: the divider's y, plus 37 for the no-type chip's part,
    // plus 22 for the hint. Two families end at 2 * 54 = 108, so 108 + 37 + 22 = 167; a second
    // hint line adds 16.
    const struct
    {
        bool contains, shots;
        juce::String hint;
        std::vector<juce::String> headings;
        int divider, result;
    } cases[] = {
        // One row per family: heading 18, then 4 + 32 per family.
        {false, false, "known for 3 clips", {"Instrument", "Role"}, 108, 145 + 22},
        {false, false, "a\nb", {"Instrument", "Role"}, 108, 145 + 22 + 16},
        {true, false, "", {"Instrument", "Role", "Contains"}, 162, 199 + 22},
        {true, true, "", {"Instrument", "Role", "Contains", "One-shot / Loop"}, 216, 253 + 22},
        {false, true, "", {"Instrument", "Role", "One-shot / Loop"}, 162, 199 + 22},
    };
    // Contains and One-shot / Loop get a heading just when they have chips, while Instrument and
    // Role always have one, so the number of headings changes the divider's place by 54 px a
    // family.
    for (const auto& c : cases)
    {
        StudioTypeSection section;
        section.instrumentTypes = {chip ("Drums", "4", false, "drums")};
        section.roles = {chip ("Bass", "2", false, "bass")};
        if (c.contains)
            section.drumParts = {chip ("Kick", "1")};
        if (c.shots)
            section.shotKinds = {chip ("Loop", "3")};
        section.noType = chip ("No type", "5");
        section.coverageText = c.hint;
        TypeChipField field;
        field.setData (section);
        EXPECT_EQ (field.layout (0, 300), c.result) << c.headings.size();
        ASSERT_EQ (field.headings().size(), c.headings.size());
        for (size_t i = 0; i < c.headings.size(); ++i)
            EXPECT_EQ (field.headings()[i].text, c.headings[i]);
        EXPECT_EQ (field.headings()[0].bounds, juce::Rectangle<int> (12, 6, 276, 12));
        EXPECT_EQ (field.divider(), juce::Rectangle<int> (12, c.divider, 276, 1));
        const auto& last = field.chips().back();
        EXPECT_EQ (last.family, TypeChipField::noType);
        EXPECT_EQ (last.bounds.getY(), c.divider + 5) << "the no-type chip stands alone below the divider";
        // A line break makes the hint 16 px taller, 26 to 42, the same 16 px that the second case
        // adds to the result.
        EXPECT_EQ (field.hint().getHeight(), c.hint.containsChar ('\n') ? 42 : 26);
    }

    // Empty families keep their headings and 36 px of room each.
    TypeChipField empty;
    empty.setData ({});
    empty.layout (10, 300);
    ASSERT_EQ (empty.headings().size(), 2u);
    EXPECT_EQ (empty.headings()[1].bounds.getY() - empty.headings()[0].bounds.getY(), 18 + 36);
}

TEST (TypeChips, flowsChipsIntoRowsAndCutsWideOnes)
{
    StudioTypeSection section;
    section.instrumentTypes = {chip ("Drums", "12", false, "drums"), chip ("Bass", "3", false, "bass"),
                               chip ("Keys", "1", false, "keys"),
                               chip ("A very long instrument name that cannot fit", "999"),
                               chip ("Pad", "2", false, "pad")};
    TypeChipField field;
    field.setData (section);
    const int w = 200;
    field.layout (0, w);

    // The first chip starts below its heading: 6 px margin, 12 px of text and a 4 px gap give y
    // 22. From here the loop repeats the flow rule independently of the field, so a changed gap or
    // margin must be changed here too.
    int x = 12, y = 22;
    for (int i = 0; i < 5; ++i)
    {
        const auto& c = section.instrumentTypes[(size_t) i];
        const int width = std::min (naturalWidth (c, c.key.isNotEmpty()), w - 24);
        // The right margin ends at 200 - 12 = 188. A cut chip is 176 wide and ends exactly there
        // when it starts at x 12, so it fits a row of its own; the chip after it would start at 12
        // + 176 + 4 = 192 and has to wrap.
        if (x > 12 && x + width > w - 12)
        {
            y += 28;
            x = 12;
        }
        EXPECT_EQ (field.chips()[(size_t) i].bounds, juce::Rectangle<int> (x, y, width, 24)) << i;
        x += width + 4;
    }
    EXPECT_EQ (field.chips()[3].bounds.getWidth(), w - 24);
    EXPECT_EQ (field.chips()[3].bounds.getX(), 12) << "a cut chip starts its own row";
    EXPECT_EQ (field.chips()[4].bounds.getY(), field.chips()[3].bounds.getY() + 28);
}

TEST (TypeChips, findsChipsAndCountsThoseOn)
{
    // Four of the five chips are on, in three different families and the no-type chip, so the
    // count has to run over every family and include the chip below the divider.
    StudioTypeSection section;
    section.instrumentTypes = {chip ("Drums", "4", true, "drums"), chip ("Bass", "2")};
    section.roles = {chip ("Lead", "1", true)};
    section.shotKinds = {chip ("Loop", "3", true)};
    section.noType = chip ("No type", "5", true);
    TypeChipField field;
    field.setData (section);
    field.layout (0, 300);
    EXPECT_EQ (field.countOn(), 4);

    for (const auto& c : field.chips())
    {
        const auto hit = field.chipAt (c.bounds.getCentre());
        ASSERT_TRUE (hit.has_value());
        EXPECT_EQ (hit->family, c.family);
        EXPECT_EQ (hit->index, c.index);
        EXPECT_NE (field.choiceOf (c.family, c.index), nullptr);
    }
    // Left of the 12 px margin, where no chip can lie.
    EXPECT_FALSE (field.chipAt ({2, 2}).has_value());
    EXPECT_EQ (field.chips().back().family, TypeChipField::noType);
    // Chips are listed family by family: two instruments, one role, then Loop at index 3. The
    // empty Contains family leaves no placeholder in the list.
    EXPECT_EQ (field.chips()[3].family, TypeChipField::oneShotLoop);
    // An index past the end of a family gives null instead of a neighbour's choice. The no-type
    // family has the single index 0.
    EXPECT_EQ (field.choiceOf (TypeChipField::roles, 5), nullptr);
    EXPECT_EQ (field.choiceOf (TypeChipField::noType, 1), nullptr);
}

TEST (TypeChips, paintsOnHoveredAndPlainOutlines)
{
    StudioTypeSection section;
    section.instrumentTypes = {chip ("Drums", "4", true, "drums"), chip ("Bass", "2", false, "bass"),
                               chip ("Keys", "1", false, "keys")};
    TypeChipField field;
    field.setData (section);
    field.layout (0, 300);
    const auto on = field.chips()[0].bounds, hovered = field.chips()[1].bounds, plain = field.chips()[2].bounds;

    juce::Image image (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (image);
        // The panel colour lies under the chips, so a plain chip's own fill, 0xff212429, can be
        // told from bare background.
        g.fillAll (juce::Colour (0xff1a1d21));
        field.paint (g, hovered.getCentre());
    }
    using studiotest::argbAt;
    EXPECT_EQ (argbAt (image, {on.getCentreX(), on.getY()}), 0xffff8c00u);
    EXPECT_EQ (argbAt (image, {hovered.getCentreX(), hovered.getY()}), 0xff454b56u);
    EXPECT_EQ (argbAt (image, {plain.getCentreX(), plain.getY()}), 0xff212429u) << "no outline";
    EXPECT_EQ (argbAt (image, {on.getX() + 12, on.getY() + 3}), 0xff2a1f10u);

    // Hovering the chip that is on keeps its orange outline.
    juce::Image again (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (again);
        field.paint (g, on.getCentre());
    }
    EXPECT_EQ (argbAt (again, {on.getCentreX(), on.getY()}), 0xffff8c00u);
}

TEST (TypeChips, drawsKnownRoleIconsOnly)
{
    // Counts the pixels an icon touches, faint edge pixels included. The image starts fully
    // transparent, so an alpha above 0 can come from drawRoleIcon alone.
    const auto inked = [] (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        {
            juce::Graphics g (image);
            drawRoleIcon (g, name, {0, 0, 24, 24}, juce::Colours::white);
        }
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    for (const auto* name : {"drums", "percussion", "bass", "keys", "guitar", "strings", "brass", "vocal", "synth",
                             "fx", "chords", "pad", "melody", "pluck", "arp"})
        EXPECT_GT (inked (name), 10) << name;
    // An unknown or empty name draws nothing at all, not a substitute icon.
    EXPECT_EQ (inked ("kazoo"), 0);
    EXPECT_EQ (inked (""), 0);
}
} // namespace sarnik
