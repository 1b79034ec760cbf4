#pragma once

// The scrolling list of the shortcuts window: section headers and command rows,
// each row with its name, up to two key caps and its buttons. It holds no key
// mappings: it shows the records its owner hands it and reports what the user
// did; every event arrives through the message queue, so the owner may rebuild
// all rows inside its handler.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/ShortcutKeyCap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
struct ShortcutRowData
{
    /** Set only on a section header row, which has nothing else. */
    juce::String sectionTitle;
    juce::String name;
    juce::StringArray keyTexts;
    /** One per key: the key is not one of the command's defaults. */
    std::vector<bool> customKeys;
    bool differsFromDefaults = false;
    juce::String conflictText;
    /** 0 or 1 while a key is pending on this row, else -1. */
    int conflictColumn = -1;
    juce::String pendingKeyText;
    /** A key the window keeps for itself: shown, never captured, removed or reset. */
    bool fixed = false;

    bool isHeader() const { return sectionTitle.isNotEmpty(); }
};

class ShortcutList : public juce::Component
{
public:
    class Row : public juce::Component,
                public juce::SettableTooltipClient
    {
    public:
        Row (ShortcutList& list, int index, const ShortcutRowData& record);

        const ShortcutRowData& record() const { return data; }
        /** The cap of a column, none when the column has no cap. */
        ShortcutKeyCap* cap (int column) const;
        SarnikButton& resetButton() { return reset; }
        SarnikButton& replaceButton() { return replace; }
        SarnikButton& cancelButton() { return cancel; }
        juce::Rectangle<int> nameArea() const { return nameBounds; }
        /** The room its shown buttons ask at the right end: none, "Reset", or "Replace" and "Cancel". */
        int buttonsWidth();

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        ShortcutList& list;
        int index;
        ShortcutRowData data;
        std::unique_ptr<ShortcutKeyCap> caps[2];
        SarnikButton reset;
        SarnikButton replace;
        SarnikButton cancel;
        juce::Rectangle<int> nameBounds;
    };

    ShortcutList();
    ~ShortcutList() override;

    std::function<void (int row, int column, const juce::KeyPress& key)> onKeyAssigned;
    std::function<void (int row, int column)> onKeyRemoved;
    std::function<void (int row)> onResetRow;
    std::function<void (int row)> onReplace;
    std::function<void (int row)> onCancel;

    /** Replaces every row. */
    void setRows (const std::vector<ShortcutRowData>& records);
    int rowCount() const { return (int) rows.size(); }
    Row* row (int index) const;
    /** "Not available" on that cap; nothing when the row or cap does not exist. */
    void flashNotAvailable (int row, int column);
    /** The width of a key column (0 or 1), common to all rows: its widest cap. */
    int capColumnWidth (int column) const { return capWidths[column == 0 ? 0 : 1]; }
    /** The width of the buttons' column at the right, common to all rows: what their shown buttons ask. */
    int buttonColumnWidth() const { return buttonsWidth; }
    juce::Viewport& viewport() { return view; }

    static int heightOf (const ShortcutRowData& record);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Runs the call on the next turn of the message loop unless the list is gone by then. */
    void post (std::function<void (ShortcutList&)> call);

    juce::Viewport view;
    juce::Component content;
    std::vector<ShortcutRowData> records;
    std::vector<std::unique_ptr<Row>> rows;
    int capWidths[2] = {0, 0};
    int buttonsWidth = 0;
};
} // namespace sarnik
