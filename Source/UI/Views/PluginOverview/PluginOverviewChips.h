#pragma once

// The status chips of the plugins tab ("All", "Installed", "Missing", ...)
// with their counts, which wrap onto new lines, and the chips of the filters
// in force with "Clear all".

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace sarnik
{

class PluginOverviewChips : public juce::Component
{
public:
    PluginOverviewChips();

    /** Chip index to the status code it selects; chip 0 ("All") has none (-1). */
    static int statusOfChip (int index);

    /** All, Installed, Missing, Partly installed, Other format, Unknown. */
    void setCounts (const std::array<int, 6>& counts);
    void setSelected (std::set<int> statuses);
    const std::set<int>& getSelected() const { return selected; }
    int heightForWidth (int width) const;

    /** A chip's rectangle at the current width; empty while it is hidden. */
    juce::Rectangle<int> chipBounds (int index) const;
    int hoveredChip() const { return hovered; }

    /** The user toggled a chip; the selection has changed already. */
    std::function<void()> onChange;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;

private:
    struct Layout
    {
        std::array<juce::Rectangle<int>, 6> chips;
        int lines = 1;
    };
    Layout layoutFor (int width) const;
    bool isChipSelected (int index) const;
    int chipAt (juce::Point<int> point) const;

    std::array<int, 6> counts {};
    std::set<int> selected;
    int hovered = -1;
};

class PluginActiveFilters : public juce::Component
{
public:
    PluginActiveFilters();

    /** (key, label) per filter in force. */
    void setFilters (std::vector<std::pair<juce::String, juce::String>> filters);
    const std::vector<std::pair<juce::String, juce::String>>& getFilters() const { return filters; }
    int heightForWidth (int width) const;

    juce::Rectangle<int> chipBounds (int index) const;
    juce::Rectangle<int> clearAllBounds() const { return clearAll; }

    /** A filter's key, or "__all__" for "Clear all". */
    std::function<void (const juce::String&)> onRemove;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The label as drawn in a chip of that width: cut, trimmed and ended with an ellipsis when too long. */
    static juce::String fittedLabel (const juce::String& label, int chipWidth);

private:
    struct Layout
    {
        std::vector<juce::Rectangle<int>> chips;
        juce::Rectangle<int> clearAll;
        int lines = 0;
    };
    Layout layoutFor (int width) const;

    std::vector<std::pair<juce::String, juce::String>> filters;
    std::vector<juce::Rectangle<int>> chips;
    juce::Rectangle<int> clearAll;
};

} // namespace sarnik
