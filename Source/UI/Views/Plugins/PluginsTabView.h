#pragma once

// The plugins tab of a project: its plugins and workstation devices with their
// install state here, by track (a chain of chips per track) or by plugin (a
// sortable table), with the switches "Only missing" and "Show DAW devices",
// a new plugin scan, and the list copied or saved. Filters, sorts and colours
// go by the rows' codes, so they hold in every language. The view scans and
// writes nothing itself: it reports events.

#include "App/ProjectView/DeviceRows.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace sarnik
{

/** The hit lists that every paint of the list rebuilds. */
struct DeviceHitLists
{
    std::vector<std::pair<juce::Rectangle<int>, ProjectDeviceRow>> chips;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> badges;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> makers;
    /** The By plugin table's cells whose text is cut, with that text whole. */
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> cutCells;
    void clear()
    {
        chips.clear();
        badges.clear();
        makers.clear();
        cutCells.clear();
    }
};

/** Column i of the By plugin table inside the area. */
juce::Rectangle<int> tableColumnArea (juce::Rectangle<int> area, int column);
void paintPluginTable (juce::Graphics& g, juce::Rectangle<int> tableArea, juce::Rectangle<int> rowsArea,
                       const std::vector<ProjectDeviceRow>& rows, int firstLine, juce::Point<int> hoverPoint,
                       int hoverColumn, int sortColumn, int sortDirection, DeviceHitLists& hits);
void paintTrackLines (juce::Graphics& g, const std::vector<ProjectDeviceRow>& rows, juce::Rectangle<int> rowsArea,
                      int firstLine, juce::Point<int> hoverPoint, DeviceHitLists& hits);

class PluginsTabScroll : public juce::ScrollBar, private juce::ScrollBar::Listener
{
public:
    PluginsTabScroll();
    ~PluginsTabScroll() override;
    std::function<void (int)> onScroll;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
};

class PluginsTabView : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    PluginsTabView();
    ~PluginsTabView() override;

    void setPlugins (const ProjectDeviceRows& rows);
    void setScanState (bool scanning, int foundCount);
    void setHeadTexts (const juce::String& projectName, const juce::String& workstationName);

    /** Asked with false whenever the tab becomes visible, with true by the Rescan button. */
    std::function<void (bool force)> onScanWanted;
    std::function<void (const juce::StringArray& files)> onShowFiles;
    std::function<void (const PluginListExport&)> onOpenAsWebPage;
    std::function<void (const PluginListExport&)> onOpenAsTextFile;

    std::vector<ProjectDeviceRow> visibleRows() const;
    juce::String summaryText() const;
    juce::String emptyStateText() const;
    juce::String tooltipAt (juce::Point<int> p) const;
    PluginListExport buildListExport() const;
    int lineCount() const;
    int visibleLineCount() const;
    int firstShownLine() const { return firstLine; }
    bool isByPlugin() const { return byPlugin; }
    int sortColumnShown() const { return sortColumn; }
    int sortDirectionShown() const { return sortDirection; }
    juce::Rectangle<int> rowsBounds() const { return rowsArea; }
    juce::Rectangle<int> headerCell (int column) const;
    const DeviceHitLists& hitLists() const { return hits; }

    SarnikButton& byTrackButton() { return byTrack; }
    SarnikButton& byPluginButton() { return byPluginBtn; }
    SarnikToggle& onlyMissingSwitch() { return onlyMissing; }
    SarnikToggle& showDawSwitch() { return showDaw; }
    juce::TextButton& copyButton() { return copy; }
    juce::TextButton& rescanButton() { return rescan; }
    juce::TextButton& webPageButton() { return webPage; }
    juce::TextButton& textFileButton() { return textFile; }
    PluginsTabScroll& scrollBar() { return scroll; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    void timerCallback() override;
    void layoutControls();
    void updateScrollBar();
    void refreshButtons();
    void setMode (bool plugin);
    int headerColumnAt (juce::Point<int> p) const;
    const std::pair<juce::Rectangle<int>, ProjectDeviceRow>* chipWithFilesAt (juce::Point<int> p) const;

    ProjectDeviceRows rows;
    bool byPlugin = false;
    int sortColumn = 3, sortDirection = 1;
    int hoverColumn = -1;
    juce::Rectangle<int> hoverChipArea;
    int firstLine = 0;
    bool scanning = false;
    int foundCount = 0;
    juce::String checkedAt, projectName, workstationName;
    juce::Rectangle<int> onlyMissingLabelArea, showDawLabelArea, summaryArea, tableArea, rowsArea;
    int tableTop = 0;
    DeviceHitLists hits;

    SarnikButton byTrack, byPluginBtn;
    SarnikToggle onlyMissing, showDaw;
    juce::TextButton copy, rescan, webPage;
    PluginsTabScroll scroll;
    juce::TextButton textFile;
};

} // namespace sarnik
