/*
 * Draws a pill-shaped button that names the chosen plugin type, and the menu in which another type
 * is picked by mouse or keyboard. The menu's constructor turns the category counts into four
 * sorted columns and fixes the size. From then on itemBounds is the layout that painting and
 * scrolling rely on, and keyAt is its reverse for the mouse. Items are known by string keys, the
 * empty one meaning all types. Mouse and keyboard both end in choose, which closes the surrounding
 * call-out box and hands the key to onChoose.
 */
#include "UI/Views/PluginOverview/PluginTypeMenu.h"

#include "App/PluginOverview/PluginRowTexts.h"
#include "App/PluginOverview/PluginTypeFilter.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
int textWidth (const juce::String& text, float height, bool bold)
{
    return (int) std::ceil (uiFont (height, bold).getStringWidthFloat (text));
}

constexpr int itemHeight = 22;
// Marks a point with no item. It can't be the empty string, since that is the key of "All types".
const juce::String invalidKey { "invalid" };
} // namespace

PluginTypeButton::PluginTypeButton()
{
    setTitle (TRANS ("Type"));
}

void PluginTypeButton::setLabel (const juce::String& text)
{
    if (text == label)
        return;
    label = text;
    repaint();
}

juce::String PluginTypeButton::buttonText() const
{
    return TRANS ("Type: VALUE").replace ("VALUE", label.isEmpty() ? TRANS ("All") : label);
}

int PluginTypeButton::getIdealWidth() const
{
    // Must stay in step with paint, which gives the text the width less 36: a 60-pixel text asks
    // for 98 and gets 62.
    return textWidth (buttonText(), 11.0f, true) + 38;
}

void PluginTypeButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PluginTypeButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PluginTypeButton::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

juce::MouseCursor PluginTypeButton::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void PluginTypeButton::paint (juce::Graphics& g)
{
    const bool active = label.isNotEmpty();
    const int y = (getHeight() - 24) / 2;
    const auto strip = juce::Rectangle<int> (0, y, getWidth(), 24).toFloat();
    g.setColour (juce::Colour (active ? 0xff2a1f10 : 0xff212429));
    g.fillRoundedRectangle (strip, 12.0f);
    if (active || hovered)
    {
        g.setColour (juce::Colour (active ? 0xffff8c00 : 0xff454b56));
        g.drawRoundedRectangle (0.5f, (float) y + 0.5f, std::max (0.0f, (float) getWidth() - 1.0f), 23.0f, 12.0f,
                                1.0f);
    }
    const juce::Colour text (active ? 0xffffa12e : 0xffb4b9c0);
    g.setColour (text);
    g.setFont (uiFont (11.0f, true));
    g.drawText (buttonText(), 10, y, std::max (0, getWidth() - 36), 24, juce::Justification::centredLeft, true);
    const float w = (float) getWidth();
    juce::Path arrow;
    arrow.addTriangle (w - 18.0f, (float) y + 10.0f, w - 10.0f, (float) y + 10.0f, w - 14.0f, (float) y + 14.5f);
    g.fillPath (arrow);
}

PluginTypeMenu::PluginTypeMenu (const std::map<juce::String, int>& categoryCounts, int untyped,
                                const juce::String& current, int instruments, int effects)
    : untypedCount (untyped),
      instrumentCount (instruments),
      effectCount (effects),
      currentKey (current),
      focusKey (current)
{
    setWantsKeyboardFocus (true);
    std::vector<Entry> lists[2];
    int widest = 0;
    for (const auto& [key, instrument] : pluginCategories())
    {
        // Only categories with at least one plugin become entries; a key in the counts that
        // pluginCategories does not list is passed over.
        const auto found = categoryCounts.find (key);
        if (found == categoryCounts.end() || found->second <= 0)
            continue;
        Entry entry { key, pluginCategoryName (key), found->second };
        widest = std::max (widest, textWidth (entry.name, 12.0f, true));
        lists[instrument ? 0 : 1].push_back (std::move (entry));
    }
    // paintItem spends 54 pixels of an entry on margins and count, so 58 leaves 4 to spare. A
    // widest name of 120 gives 178; up to 98 the minimum of 156 holds.
    columnWidth = std::max (156, widest + 58);
    for (int side = 0; side < 2; ++side)
    {
        auto& list = lists[side];
        std::stable_sort (list.begin(), list.end(), [] (const Entry& a, const Entry& b) {
            if (a.count != b.count)
                return a.count > b.count;
            return compareUpperCase (a.name, b.name) < 0;
        });
        // Rounding up gives the left column the odd entry: five entries split into three and two.
        // Columns 0 and 1 hold instruments, 2 and 3 effects.
        const size_t left = (list.size() + 1) / 2;
        columns[side * 2].assign (list.begin(), list.begin() + (std::ptrdiff_t) left);
        columns[side * 2 + 1].assign (list.begin() + (std::ptrdiff_t) left, list.end());
    }
    for (const auto& entries : columns)
        rows = std::max (rows, (int) entries.size());
    // The last column ends at 48 plus four column widths, and 14 more is the right margin. Five
    // rows make the height 250, with the "unknown" item at 226 to 248.
    setSize (columnWidth * 4 + 62, rows * itemHeight + 140);
}

// The fixed positions here are repeated as numbers in keyAt and paint, so a move has to be made in
// all three. "unknown" gets an area even when no plugin is untyped, because paint still draws that
// line.
juce::Rectangle<int> PluginTypeMenu::itemBounds (const juce::String& key) const
{
    const int wide = getWidth() - 28;
    if (key.isEmpty())
        return { 14, 14, wide, itemHeight };
    if (key == "role:instrument")
        return { 14, 48, wide, itemHeight };
    if (key == "role:effect")
        return { 14, 70, wide, itemHeight };
    if (key == "unknown")
        return { 14, rows * itemHeight + 116, wide, itemHeight };
    for (int c = 0; c < 4; ++c)
        for (size_t j = 0; j < columns[c].size(); ++j)
            if (columns[c][j].key == key)
                return { (c < 2 ? 14 : 30) + c * (columnWidth + 6), 104 + itemHeight * (int) j, columnWidth,
                         itemHeight };
    return {};
}

// Upper limits are inclusive: 14 to 35 is the same 22 rows of pixels that itemBounds gives. The
// empty result is a hit on "All types", not a miss.
juce::String PluginTypeMenu::keyAt (juce::Point<int> point) const
{
    const bool across = point.x >= 14 && point.x < getWidth() - 14;
    if (across && point.y >= 14 && point.y <= 35)
        return {};
    if (across && point.y >= 48 && point.y <= 69)
        return "role:instrument";
    if (across && point.y >= 70 && point.y <= 91)
        return "role:effect";
    for (int c = 0; c < 4; ++c)
        for (const auto& entry : columns[c])
            if (itemBounds (entry.key).contains (point))
                return entry.key;
    const int top = rows * itemHeight + 116;
    // With no untyped plugins the line is shown but can't be picked; keys leaves it out under the
    // same condition.
    if (across && point.y >= top && point.y <= top + 21 && untypedCount > 0)
        return "unknown";
    return invalidKey;
}

// Arrow keys run down one column after the other, in the order built here, and not across the rows
// as seen on screen.
juce::StringArray PluginTypeMenu::keys() const
{
    juce::StringArray order { juce::String(), "role:instrument", "role:effect" };
    for (const auto& entries : columns)
        for (const auto& entry : entries)
            order.add (entry.key);
    if (untypedCount > 0)
        order.add ("unknown");
    return order;
}

void PluginTypeMenu::choose (const juce::String& key)
{
    if (key == invalidKey)
        return;
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    // The callback is copied first, so the function object outlives its own call even if it
    // assigns a new onChoose.
    if (auto report = onChoose)
        report (key);
}

void PluginTypeMenu::mouseMove (const juce::MouseEvent& event)
{
    const auto key = keyAt (event.getPosition());
    // The pointer drags the keyboard focus along, so the arrow keys go on from the item last
    // pointed at. Off the items the focus stays where it was.
    if (key != invalidKey)
        focusKey = key;
    if (hoverKey != key)
    {
        hoverKey = key;
        repaint();
    }
}

void PluginTypeMenu::mouseExit (const juce::MouseEvent&)
{
    hoverKey = invalidKey;
    repaint();
}

void PluginTypeMenu::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mouseWasDraggedSinceMouseDown())
        choose (keyAt (event.getPosition()));
}

bool PluginTypeMenu::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
        return true;
    }
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        choose (focusKey);
        return true;
    }
    const bool forward = key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey;
    const bool back = key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey;
    if (! forward && ! back)
        return false;
    const auto order = keys();
    // focusKey can be absent from the order, for example when the current type has no plugins
    // left. Then forward starts at the first item and back at the last.
    const int at = order.indexOf (focusKey);
    const int n = order.size();
    int next = 0;
    // The order wraps at both ends. Adding n first keeps the remainder from going negative: back
    // from 0 of 8 gives 7 % 8, the last item.
    if (forward)
        next = at < 0 ? 0 : (at + 1) % n;
    else
        next = at < 0 ? n - 1 : (at + n - 1) % n;
    focusKey = order[next];
    // paintItem highlights hoverKey and knows nothing of focusKey, so hoverKey must follow for the
    // focus to be seen.
    hoverKey = focusKey;
    scrollToFocus();
    repaint();
    return true;
}

// Moves the view by the least that shows the whole item. An item at 226 to 248 in a view of 0 to
// 200 sets y to 48.
void PluginTypeMenu::scrollToFocus()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;
    const auto item = itemBounds (focusKey);
    if (item.isEmpty())
        return;
    auto view = viewport->getViewArea();
    int x = view.getX();
    int y = view.getY();
    if (item.getX() < view.getX())
        x = item.getX();
    else if (item.getRight() > view.getRight())
        x = item.getRight() - view.getWidth();
    if (item.getY() < view.getY())
        y = item.getY();
    else if (item.getBottom() > view.getBottom())
        y = item.getBottom() - view.getHeight();
    viewport->setViewPosition (x, y);
}

void PluginTypeMenu::paintItem (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key,
                                const juce::String& name, int count, bool showCount) const
{
    const bool selected = key == currentKey;
    const bool hot = key == hoverKey;
    if (selected || hot)
    {
        g.setColour (juce::Colour (0xff2a1f10));
        g.fillRoundedRectangle (area.toFloat(), 3.0f);
    }
    const int countWidth = showCount ? 38 : 0;
    g.setFont (uiFont (12.0f, selected));
    g.setColour (juce::Colour ((selected || hot) ? 0xffffa12e : 0xffe6e8ea));
    g.drawText (name, area.getX() + 8, area.getY(), std::max (0, area.getWidth() - 16 - countWidth),
                area.getHeight(), juce::Justification::centredLeft, true);
    if (showCount)
    {
        g.setColour (juce::Colour (0xff8b9099));
        g.drawText (juce::String (count), area.getRight() - 8 - countWidth, area.getY(), countWidth, area.getHeight(),
                    juce::Justification::centredRight, false);
    }
}

void PluginTypeMenu::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff212429));
    const int wide = getWidth() - 28;
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (14, 43, wide, 1);
    g.fillRect (14, 99, wide, 1);
    g.fillRect (14, rows * itemHeight + 111, wide, 1);
    paintItem (g, itemBounds ({}), {}, TRANS ("All types"), 0, false);
    paintItem (g, itemBounds ("role:instrument"), "role:instrument", TRANS ("All instruments"), instrumentCount,
               instrumentCount > 0);
    paintItem (g, itemBounds ("role:effect"), "role:effect", TRANS ("All effects"), effectCount, effectCount > 0);
    for (const auto& entries : columns)
        for (const auto& entry : entries)
            paintItem (g, itemBounds (entry.key), entry.key, entry.name, entry.count, entry.count > 0);
    paintItem (g, itemBounds ("unknown"), "unknown", TRANS ("Type not known"), untypedCount, true);
}

} // namespace sarnik
