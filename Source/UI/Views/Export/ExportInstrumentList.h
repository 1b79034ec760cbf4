#pragma once

// The list of instruments that exported MIDI tracks can get: the target's stock
// instruments, then the installed plugins, with a search field, the two sort
// buttons and a status line. A click asks the owner, which stores the choice
// and hands the new selection back; the list changes nothing by itself.

#include "App/Export/ExportInstruments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class ExportInstrumentList : public juce::Component
{
public:
    static constexpr int rowHeight = 48;

    /** Row entries below 0: the default entry, "No instruments found", the missing choice
        and the two section headers. */
    enum Entry : int
    {
        defaultEntry = -1,
        nothingFound = -2,
        missingChoice = -3,
        stockHeader = -4,
        pluginHeader = -5,
    };

    /** The body: one 48 px row per entry. */
    class Rows : public juce::Component
    {
    public:
        explicit Rows (ExportInstrumentList& owner) : list (owner) {}
        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        ExportInstrumentList& list;
    };

    ExportInstrumentList (const std::vector<ExportInstrumentItem>& items, ExportInstrumentSelection selection,
                          std::function<bool (int)> onChoose, std::function<void()> onCancel,
                          std::function<void()> onDestroyed);
    ~ExportInstrumentList() override;

    std::function<bool (int)> onChoose;
    std::function<void()> onCancel;
    std::function<void()> onDestroyed;

    void setSelection (const ExportInstrumentSelection& newSelection);
    void refreshRows();
    void setSearchText (const juce::String& text);
    void setSortMode (ExportInstrumentPicker::SortMode mode);
    void syncSortButtons();
    bool chooseRow (int row);
    bool isItemSelected (int index) const;
    void rebuildRows (bool keepScroll);
    void pressEscape();

    int rowCount() const { return (int) rows.size(); }
    int rowEntry (int row) const { return rows[(size_t) row]; }
    juce::String statusText() const { return status.getText(); }
    bool isStatusVisible() const { return status.isVisible(); }
    bool isSelectedRowVisible() const;
    /** The selected row (the first that counts as selected), or -1. */
    int selectedRow() const;
    juce::Rectangle<int> badgeBounds (int row) const;
    static int sortButtonWidth (const juce::Button& button);
    /** The format badge's width for an item: 0 for stock items. */
    static int badgeWidth (const ExportInstrumentItem& item);

    const ExportInstrumentSelection& currentSelection() const { return selection; }
    juce::TextEditor& searchField() { return search; }
    juce::TextButton& alphabeticButton() { return byName; }
    juce::TextButton& mostUsedButton() { return byUse; }
    juce::Viewport& viewport() { return view; }
    Rows& rowsComponent() { return body; }

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool rowCountsAsSelected (int row) const;

    const std::vector<ExportInstrumentItem>& items;
    ExportInstrumentSelection selection;
    juce::TextEditor search;
    juce::TextButton byName { TRANS ("A to Z") }, byUse { TRANS ("Most used") };
    Rows body { *this };
    juce::Viewport view;
    juce::Label status;
    juce::String searchText;
    std::vector<int> rows;
    int matches = 0;
};

/** The width of a table column showing the text: its width in a plain 12-point font + 28,
    kept between minimum and maximum. */
int columnWidthForText (const juce::String& text, int minimum, int maximum);
} // namespace sarnik
