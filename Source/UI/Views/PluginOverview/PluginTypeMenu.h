#pragma once

// The type filter of the plugins tab: the pill in the search row that names
// the chosen type, and the menu it opens with every type that the library's
// plugins have, instruments and effects in two columns each.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace sarnik
{

class PluginTypeButton : public juce::Component
{
public:
    PluginTypeButton();

    std::function<void()> onClick;

    /** Repaints only when the label changed; an empty label shows "All". */
    void setLabel (const juce::String& text);
    const juce::String& getLabel() const { return label; }
    /** "Type: LABEL" as shown. */
    juce::String buttonText() const;
    int getIdealWidth() const;
    bool isHovered() const { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String label;
    bool hovered = false;
};

class PluginTypeMenu : public juce::Component
{
public:
    struct Entry
    {
        juce::String key;
        juce::String name;
        int count = 0;
    };

    PluginTypeMenu (const std::map<juce::String, int>& categoryCounts, int untyped, const juce::String& current,
                    int instruments, int effects);

    std::function<void (const juce::String& key)> onChoose;

    /** The item's key at a point, "invalid" where there is none. */
    juce::String keyAt (juce::Point<int> point) const;
    /** Dismisses the enclosing call-out box and reports the key; "invalid" does nothing. */
    void choose (const juce::String& key);
    /** The keyboard order. */
    juce::StringArray keys() const;
    /** The item's area, empty for a key the menu does not show. */
    juce::Rectangle<int> itemBounds (const juce::String& key) const;

    const std::vector<Entry>& column (int index) const { return columns[(size_t) index]; }
    int getColumnWidth() const { return columnWidth; }
    int rowCount() const { return rows; }
    const juce::String& focusedKey() const { return focusKey; }
    const juce::String& hoveredKey() const { return hoverKey; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void paintItem (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key, const juce::String& name,
                    int count, bool showCount) const;
    void scrollToFocus();

    std::vector<Entry> columns[4];
    int columnWidth = 156;
    int rows = 0;
    int untypedCount = 0;
    int instrumentCount = 0;
    int effectCount = 0;
    juce::String currentKey;
    juce::String focusKey;
    juce::String hoverKey { "invalid" };
};

} // namespace sarnik
