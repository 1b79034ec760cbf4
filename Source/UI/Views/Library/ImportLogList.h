#pragma once

// The scrolling list of the files of a read inside the import panel: a status
// figure, the path and a status text per file, folder headings between the
// folders' files, and for files that could not be read the reader's
// explanation over several lines with a button that shows the file.

#include "App/Content/Library/LibraryRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace sarnik
{
/** A log row with the index of its row in the panel's unfiltered list. */
struct ImportListRow
{
    ImportLogRow row;
    int sourceIndex = 0;
};

/** The status text of a row ("reading", the duration, "unchanged" and the like). */
juce::String logRowStatusText (const ImportLogRow& row);

/** The magnifier cursor of the detail views' search. */
juce::MouseCursor searchCursor();

class ImportLogList : public juce::Component, private juce::ScrollBar::Listener
{
public:
    static constexpr int followEnd = 0, keepAnchor = 1, toTop = 2;

    ImportLogList();
    ~ImportLogList() override;

    std::function<void (const juce::File&)> onShowInExplorer;

    void setRows (std::vector<ImportListRow> rows, int scrollMode);
    void setEmptyText (const juce::String& text);
    static bool hasRevealableFile (const ImportLogRow& row);
    int rowHeight (const ImportListRow& row);
    juce::Rectangle<int> revealButtonBounds (int index) const;
    int usableWidth() const { return juce::jmax (0, getWidth() - 8); }
    int scrollPosition() const { return (int) scrollBar.getCurrentRangeStart(); }
    int contentHeight() const;
    const std::vector<ImportListRow>& shownRows() const { return rows; }
    const std::vector<int>& rowTops() const { return tops; }

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void scrollBarMoved (juce::ScrollBar*, double) override { repaint(); }
    void measure();
    void updateScrollBar();
    int rowAt (int y) const;
    void paintRow (juce::Graphics& g, int index);

    std::vector<ImportListRow> rows;
    std::vector<int> tops, heights;
    std::map<juce::String, int> heightCache;
    int cacheWidth = -1;
    juce::ScrollBar scrollBar{true};
    juce::String emptyText;
};
} // namespace sarnik
