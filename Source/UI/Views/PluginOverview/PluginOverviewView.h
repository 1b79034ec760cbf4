#pragma once

// The Plugins tab: every plugin that the library's projects use, narrowed by
// search, status chips, type and column filters, with the sheet of the
// selected plugin beside the table. It filters and lays out; everything the
// user does leaves it as an event that the owner handles.

#include "App/PluginOverview/PluginColumnFilters.h"
#include "App/PluginOverview/PluginOverviewFilters.h"
#include "App/PluginOverview/PluginOverviewModel.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SearchField.h"
#include "UI/Controls/SmallControls.h"
#include "UI/Views/PluginOverview/PluginColumnFilterBox.h"
#include "UI/Views/PluginOverview/PluginOverviewChips.h"
#include "UI/Views/PluginOverview/PluginOverviewTable.h"
#include "UI/Views/PluginOverview/PluginSheetView.h"
#include "UI/Views/PluginOverview/PluginTypeMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class PluginOverviewView : public juce::Component
{
public:
    PluginOverviewView();
    ~PluginOverviewView() override;

    std::function<void()> onShowDetails;
    std::function<void (const juce::String& key)> onFindClips;
    std::function<void (const juce::String& key)> onExportProjectList;
    std::function<void()> onExportList;
    std::function<void (const juce::StringArray& files)> onShowPluginFile;
    std::function<void()> onRescan;
    /** Never fired by the view: the owner assigns it and calls it with a project's uid. */
    std::function<void (const juce::String& projectUid)> onOpenProject;
    std::function<void (const juce::String& text)> onSearchCommitted;
    std::function<void()> onClearRecentSearches;
    std::function<void (const juce::String& text)> onSheetSearchCommitted;
    std::function<void()> onSheetClearRecentSearches;
    /** The key shown in the sheet changed; empty while loading or when nothing is selected. */
    std::function<void (const juce::String& key)> onSelectedPluginChanged;
    /** A resizer drag ended: 0 (automatic) or at least 280. */
    std::function<void (int)> onSideWidthChanged;
    std::function<void (const juce::String& filterText)> onFiltersChanged;
    std::function<void (const juce::String& columnState)> onColumnsChanged;

    /** Takes a new overview (the rows are moved in). */
    void setOverview (PluginOverviewModel data);
    void setScanning (bool on);
    void setRecentSearches (const juce::StringArray& list);
    /** 0 or less is automatic, else at least 280. */
    void setSideWidth (int width);
    void focusSearch();

    /** Every row of the overview, whatever the filters and the search, in the table's order. */
    std::vector<PluginOverviewRow> visiblePluginRows() const;
    /** The rows the table lists, in its order. */
    std::vector<PluginOverviewRow> shownPluginRows() const;

    void applyFilters();
    bool rowMatchesSearch (const PluginOverviewRow& row) const;
    void setTypeFilter (const juce::String& key);
    /** Restores the stored filter text (start-up); reports the state it leads to. */
    void setFilterState (const juce::String& text);
    void filtersChanged();
    void clearFilter (const juce::String& key);
    void refreshActiveFilters();
    void showTypeMenu();
    /** Opens the filter of column 2 to 6 at a filter button's area in screen coordinates. */
    void showColumnFilter (int column, juce::Rectangle<int> screenArea);
    void pickColumnFilter (int column, const juce::String& key);
    void setColumnFilterRange (int column, std::optional<std::int32_t> from, std::optional<std::int32_t> to);
    void refreshColumnFilterCounts (int column, PluginColumnFilterBox& box);
    /** The rows behind a choice key of the column with that facet, in the year given. */
    int countColumnFilterEntry (int facet, const juce::String& key, int year) const;

    /** The footer's summary; empty while loading. */
    juce::String summaryText() const;
    /** Rows missing here, wholly or partly. */
    int missingCount() const;
    /** The sheet width that a view of this width gives. */
    int sheetWidthFor (int viewWidth) const;

    const PluginOverviewFilters& getFilters() const { return filters; }
    const std::string& getSelectedKey() const { return selectedKey; }
    const juce::String& getTypeKey() const { return typeKey; }
    int getSideWidth() const { return sideWidth; }
    bool isLoading() const { return loading; }

    SearchField& getSearchField() { return search; }
    PluginOverviewChips& getChips() { return chips; }
    PluginActiveFilters& getActiveFilters() { return activeFilters; }
    PluginTypeButton& getTypeButton() { return typeButton; }
    PluginOverviewTable& getTable() { return table; }
    PluginSheetView& getSheet() { return sheet; }
    SarnikButton& getRescanButton() { return rescan; }
    SarnikButton& getExportButton() { return exportList; }
    SarnikButton& getDetailsButton() { return details; }
    VerticalResizer& getResizer() { return resizer; }
    /** The open type menu or column filter, null when none is open. */
    PluginTypeMenu* openTypeMenu() const { return typeMenu.getComponent(); }
    PluginColumnFilterBox* openColumnFilter() const { return filterBox.getComponent(); }

    juce::Rectangle<int> bannerArea() const { return banner; }
    juce::Rectangle<int> headerArea() const { return header; }
    juce::Rectangle<int> searchRowArea() const { return searchRow; }
    juce::Rectangle<int> chipRowArea() const { return chipRow; }
    juce::Rectangle<int> footerArea() const { return footer; }
    /** Where the summary and the missing count are drawn. */
    juce::Rectangle<int> summaryArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void updateSheet();
    void relayout();
    void dragResizer (int step);
    /** Shows the component in a call-out box at an area of the top-level component. */
    void launchCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area);
    void applyChecks (const PluginColumnFilterChecks& ticks);
    const PluginOverviewRow* findRow (const std::string& key) const;
    bool exportInFooter() const { return exportFooter; }
    /** The search test of the current text, read once. */
    PluginRowTest searchTest() const;

    SearchField search { TRANS ("Search plugin or maker") };
    PluginOverviewChips chips;
    PluginActiveFilters activeFilters;
    PluginTypeButton typeButton;
    PluginOverviewTable table;
    PluginSheetView sheet;
    SarnikButton rescan { TRANS ("Rescan plugins"), 1 };
    SarnikButton exportList { TRANS ("Export list..."), 1 };
    SarnikButton details { TRANS ("Show details"), 2 };
    VerticalResizer resizer;

    bool loading = false;
    juce::String message;
    int projectCount = 0;
    /** Shared with the table, which lists from it without copying rows. */
    PluginOverviewTable::RowStore rowStore = std::make_shared<const std::vector<PluginOverviewRow>>();
    const std::vector<PluginOverviewRow>& rows() const { return *rowStore; }
    std::string selectedKey;
    juce::String typeKey;
    PluginOverviewFilters filters;
    bool scanning = false;
    int sideWidth = 0;
    juce::String lastReportedKey;
    juce::Rectangle<int> banner, header, searchRow, chipRow, footer;
    bool exportFooter = false;

    juce::Component::SafePointer<PluginTypeMenu> typeMenu;
    juce::Component::SafePointer<PluginColumnFilterBox> filterBox;
    int filterColumn = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginOverviewView)
};

} // namespace sarnik
