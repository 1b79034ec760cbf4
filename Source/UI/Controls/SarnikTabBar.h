/*
 * Keeps a selected index over a set of child tabs and reports to its owner through three optional
 * callbacks, which separate a change of tab from a click. Layout questions are passed to a
 * TabBarModel, so widths can be asked for before the bar is resized.
 */
#pragma once

// The row of folder-like tabs that switches views. It does not own the views;
// owners react to its callbacks.

#include "UI/Controls/TabBarModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class SarnikTabBar : public juce::Component
{
public:
    SarnikTabBar (const juce::StringArray& names, const juce::String& accessibleTitle);
    ~SarnikTabBar() override;

    // Called after the index is stored, for clicks, arrow keys and setCurrentTab, and again for
    // Return or Space on the current tab.
    std::function<void (int)> onTabChanged;
    std::function<void (int)> onCurrentTabClicked;
    // Follows onTabChanged when another tab is clicked; keys and setCurrentTab do not trigger it.
    std::function<void (int)> onTabClicked;

    class TabItem : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        TabItem (SarnikTabBar& bar, int index, const juce::String& name);
        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        SarnikTabBar& bar;
        // Position in the list of names, which setTabOrder does not alter.
        const int index;
        bool selected = false;
        bool focused = false;
    };

    void setTabs (const juce::StringArray& names);
    void setTabIcons (const juce::Array<juce::Path>& icons, const juce::Array<bool>& stroked);
    void setTabOrder (const juce::Array<int>& order);
    void setCompact (bool compact);
    void setFirstTabWidth (int width);
    void setCurrentTab (int index);
    int getCurrentTab() const { return current; }
    int getNumTabs() const { return tabs.size(); }
    // Gives null for an index out of range. The bar owns the item and replaces it in setTabs, so
    // do not keep the pointer.
    TabItem* tabAt (int index) const { return tabs[index]; }
    void setCollapsed (bool collapsed);
    // Pass INT_MAX to expand the tabs without a limit.
    void setExpandedCount (int n);
    int getWidthFor (int n) const;
    int getIdealWidth() const;
    int getWidthForCollapsed (bool collapsed) const;

    /** What a click or the accessibility press does to a tab. */
    void clickTab (int index);

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    const TabBarModel& model() const { return layoutModel; }

private:
    void updateStates();
    void updateTooltips();
    void rebuildModel();
    void select (int index);

    juce::OwnedArray<TabItem> tabs;
    TabBarModel layoutModel;
    juce::StringArray tabNames;
    juce::Array<juce::Path> icons;
    juce::Array<bool> strokedIcons;
    int current = 0;
    // True only while the focus came through the Tab key; the ring is drawn for that case alone.
    bool focusFromTab = false;
    bool compact = false;
};
} // namespace sarnik
