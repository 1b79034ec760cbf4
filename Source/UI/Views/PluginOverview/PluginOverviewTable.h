#pragma once

// The plugin list of the plugins tab: one row per plugin with maker, formats,
// projects, install state, newest project and install date; sorts what it is
// given, keeps one plugin selected across new rows, and reports column
// layout, selection and filter buttons.

#include "App/PluginOverview/PluginOverviewModel.h"
#include "UI/Controls/SarnikTableHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

class PluginOverviewTable : public juce::Component
{
public:
    enum ColumnId
    {
        pluginColumn = 1,
        makerColumn = 2,
        formatColumn = 3,
        projectsColumn = 4,
        newestColumn = 5,
        installedColumn = 6,
        statusColumn = 7
    };

    PluginOverviewTable();
    ~PluginOverviewTable() override;

    /** The rows of a whole overview, shared and never copied by the table. */
    using RowStore = std::shared_ptr<const std::vector<PluginOverviewRow>>;

    void setRows (std::vector<PluginOverviewRow>&& rows);
    /** Lists the store's rows at the indices (ascending) in the table's order. The order of the
        whole store is kept while the store and the sort stay, so that a new search or filter
        over the same rows only picks from it. */
    void setRows (RowStore store, std::vector<std::int32_t> listed);
    void setEmptyText (const juce::String& text);
    void setSelectedKey (const std::string& key);
    std::string keyAt (int row) const;
    /** Sorts the caller's rows with the table's current sort column and direction. */
    void sortRows (std::vector<PluginOverviewRow>& rows) const;
    void restoreColumns (const juce::String& state, bool moveStatus);
    void setFilterColumns (std::set<int> columnIds);
    void setFilterActive (int columnId, bool active);

    /** Whether a sorts before b by that column and direction: names ignoring case, then keys, break
        ties; undated rows go last by Installed on in both directions. */
    static bool sortsBefore (const PluginOverviewRow& a, const PluginOverviewRow& b, int columnId, bool ascending);
    /** A cell's text; empty for a row out of range. */
    juce::String cellText (int row, int columnId) const;
    juce::String cellTooltip (int row, int columnId) const;

    /** A copy of the listed rows, in the table's order. */
    std::vector<PluginOverviewRow> getRows() const;
    int rowCount() const { return (int) shown.size(); }
    /** The listed row at a place in the table's order, which must be in range. */
    const PluginOverviewRow& rowAt (int row) const { return (*store)[(size_t) shown[(size_t) row]]; }
    const std::string& getSelectedKey() const { return selectedKey; }
    SarnikTableHeader& getHeader() { return *header; }
    juce::TableListBox& getListBox() { return list; }

    std::function<void (const juce::String&)> onColumnsChanged;
    std::function<void (const std::string&)> onSelectionChanged;
    std::function<void (int, juce::Rectangle<int>)> onFilterButton;

    void paint (juce::Graphics& g) override;
    void resized() override;

    class Model;

private:
    void resort();
    void reselect();

    juce::TableListBox list;
    SarnikTableHeader* header = nullptr;
    std::unique_ptr<Model> model;
    RowStore store = std::make_shared<const std::vector<PluginOverviewRow>>();
    /** The listed indices into the store, ascending, and the same in the table's order. */
    std::vector<std::int32_t> listed, shown;
    /** Every index into the store in the order of the sort it was made for. */
    std::vector<std::int32_t> storeOrder;
    bool storeOrderValid = false;
    int storeOrderColumn = 0;
    bool storeOrderForwards = false;
    std::string selectedKey;
    juce::String emptyText;
    bool muteSelection = false;
};

} // namespace sarnik
