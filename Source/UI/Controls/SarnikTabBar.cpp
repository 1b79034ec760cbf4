/*
 * Draws a strip of tabs, one TabItem child per name, and turns mouse, keyboard and accessibility
 * input into one selected index. Clicks and accessibility presses go through clickTab, arrow keys
 * and setCurrentTab go to select, and select stores the index before it calls onTabChanged.
 * TabBarModel works out widths, order and collapsing; rebuildModel feeds it names and icons, and
 * resized applies its slots to the children. The items read the bar's icons, compact flag and
 * model while painting, so a change to these needs a repaint.
 */
#include "UI/Controls/SarnikTabBar.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

namespace
{
// Presents a tab to assistive technology as a toggle button whose press does the same as a mouse
// click. The component owns its handler, so the captured item outlives it.
class TabHandler : public juce::AccessibilityHandler
{
public:
    explicit TabHandler (SarnikTabBar::TabItem& item)
        : juce::AccessibilityHandler (item, juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&item]
                                                                              { item.bar.clickTab (item.index); })),
          tab (item)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withSelectable();
        return tab.selected ? state.withSelected() : state;
    }

    juce::String getTitle() const override { return tab.getName(); }

private:
    SarnikTabBar::TabItem& tab;
};

juce::Path folderShape (juce::Rectangle<float> r)
{
    juce::Path p;
    // Only the two top corners are rounded; the tab stands flat on its lower edge.
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 5.0f, 5.0f, true, true, false, false);
    return p;
}

// Traces the left side, top and right side but no bottom line, so the selected tab runs into the
// view below. Half-pixel offsets keep the line sharp: x 0 and w 100 put the sides at 0.5 and 99.5.
juce::Path openOutline (float x, float y, float w, float bottom)
{
    juce::Path p;
    const float left = x + 0.5f;
    const float right = x + 0.5f + w - 1.0f;
    p.startNewSubPath (left, bottom);
    p.lineTo (left, y + 5.0f);
    p.quadraticTo (left, y + 0.5f, left + 5.0f, y + 0.5f);
    p.lineTo (right - 5.0f, y + 0.5f);
    p.quadraticTo (right, y + 0.5f, right, y + 5.0f);
    p.lineTo (right, bottom);
    return p;
}
} // namespace

SarnikTabBar::TabItem::TabItem (SarnikTabBar& owner, int tabIndex, const juce::String& name)
    : bar (owner), index (tabIndex)
{
    setName (name);
    setTitle (name);
    // The bar holds the keyboard focus for the whole row; an item merely shows it through its
    // focused flag.
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

std::unique_ptr<juce::AccessibilityHandler> SarnikTabBar::TabItem::createAccessibilityHandler()
{
    return std::make_unique<TabHandler> (*this);
}

void SarnikTabBar::TabItem::mouseUp (const juce::MouseEvent& event)
{
    // Letting go outside the tab abandons the click.
    if (getLocalBounds().contains (event.getPosition()))
        bar.clickTab (index);
}

void SarnikTabBar::TabItem::paint (juce::Graphics& g)
{
    const bool hovered = isMouseOver (true) || isMouseButtonDown();
    const auto bounds = getLocalBounds().toFloat();
    const float x = 0.0f, y = 0.0f, w = bounds.getWidth(), h = bounds.getHeight();

    if (selected)
    {
        const auto shape = folderShape (bounds);
        g.setColour (colour (background));
        g.fillPath (shape);
        g.setColour (colour (line));
        g.strokePath (openOutline (x, y, w, h), juce::PathStrokeType (1.0f));
        juce::Graphics::ScopedSaveState state (g);
        // Clips the straight accent strip to the rounded corners. The saved state restores the old
        // clip at the end of this block.
        g.reduceClipRegion (shape);
        g.setColour (colour (accent));
        g.fillRect (x, y, w, 2.0f);
    }
    else if (bar.compact)
    {
        const auto shape = folderShape (bounds.withHeight (h - 1.0f));
        g.setColour (colour (panel));
        g.fillPath (shape);
        if (hovered)
        {
            g.setColour (juce::Colour (hoverVeil));
            g.fillPath (shape);
        }
        g.setColour (colour (line));
        g.strokePath (openOutline (x, y, w, h - 1.0f), juce::PathStrokeType (1.0f));
        g.setColour (colour (lineHi));
        // Ending the outline five pixels down repaints just the top edge and its corners in the
        // lighter colour.
        g.strokePath (openOutline (x, y, w, y + 5.0f), juce::PathStrokeType (1.0f));
    }
    else if (hovered)
    {
        g.setColour (juce::Colour (hoverVeil));
        g.fillPath (folderShape (bounds));
    }

    const bool hasIcon = index < bar.icons.size() && !bar.icons.getReference (index).isEmpty();
    if (hasIcon)
    {
        const auto& icon = bar.icons.getReference (index);
        const auto square = juce::Rectangle<float> (x + 13.0f, y + 8.0f, 14.0f, 14.0f);
        const auto transform = icon.getTransformToScaleToFit (square, true);
        g.setColour (colour (selected ? accent : hovered ? palette::text : textDim));
        // The transform acts on the path before it is stroked, so the line stays 1.25 pixels thick
        // whatever size the icon was designed at.
        if (index < bar.strokedIcons.size() && bar.strokedIcons[index])
            g.strokePath (icon,
                          juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          transform);
        else
            g.fillPath (icon, transform);
    }

    // A collapsed tab drops its name only when it has an icon to show instead; without one it
    // would be blank.
    if (!(hasIcon && bar.layoutModel.isCollapsed (index)))
    {
        g.setColour (colour (selected || hovered ? palette::text : textDim));
        g.setFont (uiFont (13.0f, selected));
        g.drawText (getName(), juce::Rectangle<float> (x + 35.0f, y, juce::jmax (0.0f, w - 35.0f), h),
                    juce::Justification::centredLeft, false);
    }

    if (focused)
    {
        g.setColour (colour (accent));
        g.drawRect (getLocalBounds().reduced (2), 1);
    }
}

SarnikTabBar::SarnikTabBar (const juce::StringArray& names, const juce::String& accessibleTitle)
{
    setTitle (accessibleTitle);
    setWantsKeyboardFocus (true);
    // Clicks do not move the focus by themselves; clickTab grabs it, so the accessibility press
    // behaves alike.
    setMouseClickGrabsKeyboardFocus (false);
    setTabs (names);
}

SarnikTabBar::~SarnikTabBar()
{
    // The items refer back to this bar. Members are destroyed in reverse order of declaration, so
    // without this line they would outlive the icons and the model.
    tabs.clear();
}

void SarnikTabBar::rebuildModel()
{
    layoutModel.nameWidths.clear();
    layoutModel.hasIcon.clear();
    // This is the font paint uses for the selected tab, so a slot is sized for that state and does
    // not change with the selection.
    const auto font = uiFont (13.0f, true);
    for (int i = 0; i < tabNames.size(); ++i)
    {
        layoutModel.nameWidths.push_back ((int)std::ceil (font.getStringWidthFloat (tabNames[i])));
        layoutModel.hasIcon.push_back (i < icons.size() && !icons.getReference (i).isEmpty());
    }
}

// Destroys the old items, so pointers from tabAt are invalid afterwards. The model is rebuilt
// before the tooltips and the layout because both read it.
void SarnikTabBar::setTabs (const juce::StringArray& names)
{
    const int before = tabs.size();
    tabs.clear();
    tabNames = names;
    for (int i = 0; i < names.size(); ++i)
        addAndMakeVisible (tabs.add (new TabItem (*this, i, names[i])));
    // A shorter list resets the selection to the first tab even if the old index still exists:
    // from 5 names to 4, current 3 becomes 0. With 6 names it stays 3. No callback tells the owner
    // of the reset.
    if (names.size() < before || current >= names.size())
        current = 0;
    // INT_MAX stands for no limit and must survive, so that tabs added later are expanded too. Any
    // other count is cut to the new number of tabs: 5 becomes 3 when three names are left.
    if (layoutModel.expandedCount != INT_MAX)
        layoutModel.expandedCount = juce::jlimit (0, names.size(), layoutModel.expandedCount);
    rebuildModel();
    updateStates();
    updateTooltips();
    resized();
}

// Both arrays go by tab index and may be shorter than the tab list: a missing or empty path means
// no icon, and a missing flag means the icon is filled.
void SarnikTabBar::setTabIcons (const juce::Array<juce::Path>& newIcons, const juce::Array<bool>& stroked)
{
    icons = newIcons;
    strokedIcons = stroked;
    rebuildModel();
    updateTooltips();
    repaint();
}

// Changes only where tabs stand. Indices in callbacks, icons and getCurrentTab still follow the
// list given to setTabs.
void SarnikTabBar::setTabOrder (const juce::Array<int>& order)
{
    layoutModel.order.assign (order.begin(), order.end());
    updateTooltips();
    resized();
}

void SarnikTabBar::setCompact (bool value)
{
    if (compact == value)
        return;
    compact = value;
    repaint();
    for (auto* tab : tabs)
        tab->repaint();
}

void SarnikTabBar::setFirstTabWidth (int width)
{
    width = juce::jmax (0, width);
    if (layoutModel.firstTabWidth == width)
        return;
    layoutModel.firstTabWidth = width;
    resized();
    repaint();
}

// Does no range check, so callers make it first. The index and the item flags are updated before
// the callback, which therefore sees the new tab through getCurrentTab.
void SarnikTabBar::select (int index)
{
    current = index;
    updateStates();
    if (onTabChanged)
        onTabChanged (index);
}

// An index out of range or already current is ignored without a callback; any other reports
// onTabChanged, just as a user's choice does.
void SarnikTabBar::setCurrentTab (int index)
{
    if (index < 0 || index >= tabs.size() || index == current)
        return;
    select (index);
}

void SarnikTabBar::setCollapsed (bool collapsed)
{
    setExpandedCount (collapsed ? 0 : INT_MAX);
}

void SarnikTabBar::setExpandedCount (int n)
{
    // Apart from INT_MAX the count is held between 0 and the number of tabs, so with four tabs 9
    // becomes 4 and -1 becomes 0.
    const int value = n == INT_MAX ? INT_MAX : juce::jlimit (0, tabs.size(), n);
    if (value == layoutModel.expandedCount)
        return;
    layoutModel.expandedCount = value;
    updateTooltips();
    resized();
    repaint();
}

int SarnikTabBar::getWidthFor (int n) const
{
    return layoutModel.widthFor (n);
}

int SarnikTabBar::getIdealWidth() const
{
    return layoutModel.widthFor (layoutModel.expandedCount);
}

int SarnikTabBar::getWidthForCollapsed (bool collapsed) const
{
    return layoutModel.widthFor (collapsed ? 0 : tabs.size());
}

void SarnikTabBar::clickTab (int index)
{
    grabKeyboardFocus();
    // If the bar already had the focus from the Tab key, grabbing it again triggers no
    // focusGained, so the flag is cleared by hand to remove the focus ring.
    focusFromTab = false;
    // A click on the current tab reports onCurrentTabClicked alone. A click on another one reports
    // onTabChanged first and then onTabClicked.
    if (index == current)
    {
        updateStates();
        if (onCurrentTabClicked)
            onCurrentTabClicked (index);
        return;
    }
    if (index >= 0 && index < tabs.size())
        select (index);
    if (onTabClicked)
        onTabClicked (index);
}

void SarnikTabBar::resized()
{
    // The row is at most 30 pixels high and sits at the bottom: a bar 40 high places its tabs at y
    // 10.
    const int rowHeight = juce::jmin (30, getHeight());
    const int top = getHeight() - rowHeight;
    const auto slots = layoutModel.layout (getWidth());
    // Slots are looked up by tab index, not by position on screen, so a custom order needs no
    // mapping here.
    for (int i = 0; i < tabs.size() && i < (int)slots.size(); ++i)
        tabs[i]->setBounds (slots[(size_t)i].x, top, slots[(size_t)i].width, rowHeight);
}

bool SarnikTabBar::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
    {
        // The model steps through the tabs from the current one. The key counts as handled even
        // when there is nowhere to go, so it does not reach a parent.
        const int next = layoutModel.stepped (current, key == juce::KeyPress::leftKey ? -1 : 1);
        if (next >= 0 && next < tabs.size() && next != current)
            select (next);
        return true;
    }
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        // Reports the current tab once more although it has not changed, so owners must accept
        // repeated calls with the same index.
        if (onTabChanged)
            onTabChanged (current);
        return true;
    }
    return false;
}

void SarnikTabBar::focusGained (FocusChangeType cause)
{
    focusFromTab = cause == focusChangedByTabKey;
    updateStates();
}

void SarnikTabBar::focusLost (FocusChangeType)
{
    focusFromTab = false;
    updateStates();
}

void SarnikTabBar::updateStates()
{
    for (auto* tab : tabs)
    {
        tab->selected = tab->index == current;
        tab->focused = tab->selected && focusFromTab;
        tab->repaint();
    }
}

void SarnikTabBar::updateTooltips()
{
    // A tooltip supplies the name only where the tab is collapsed; an empty string removes it from
    // the others.
    for (auto* tab : tabs)
        tab->setTooltip (layoutModel.isCollapsed (tab->index) ? tab->getName() : juce::String());
}
} // namespace sarnik
