/*
 * Joins the controls of the plugins tab, filters the overview's rows and lays everything out.
 * setOverview moves the rows into a shared store; applyFilters picks the matching indices from it,
 * hands them to the table and keeps a listed row selected. A status, type or column choice changes
 * the filters and then goes through filtersChanged, which lists again, rebuilds the filter chips,
 * lays out and reports the filter text, while typing in the search only runs applyFilters. The
 * sheet follows the selected key through updateSheet. resized stores the areas and the place of
 * the export button that summaryArea and paint read later, so layout has to come before painting.
 */
#include "UI/Views/PluginOverview/PluginOverviewView.h"

#include "App/PluginOverview/PluginTypeFilter.h"
#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sarnik
{
namespace
{
// Rounds up so that a label's box is not a fraction of a pixel too narrow: 41.2 gives 42.
int textWidth (const juce::String& text, float height, bool bold)
{
    return (int) std::ceil (uiFont (height, bold).getStringWidthFloat (text));
}

/** The upper-cased needle inside the text, compared character by character after
    upper-casing the text's characters; no copy of the text is made. */
bool containsUpper (const juce::String& text, const juce::String& upperNeedle)
{
    // The needle must already be upper case, since only the text's side is converted here. An
    // empty needle is found in any text, the empty one included.
    const auto needle = upperNeedle.getCharPointer();
    for (auto start = text.getCharPointer(); ! start.isEmpty(); ++start)
    {
        auto t = start;
        auto n = needle;
        while (! n.isEmpty() && ! t.isEmpty()
               && juce::CharacterFunctions::toUpperCase (*t) == *n)
        {
            ++t;
            ++n;
        }
        // The needle is tested first, because a match at the very end of the text uses up both at
        // once.
        if (n.isEmpty())
            return true;
        // The text ran out before the needle did. Later starts leave even fewer characters, so
        // none of them can match.
        if (t.isEmpty())
            return false;
    }
    return upperNeedle.isEmpty();
}

int currentYear()
{
    return juce::Time::getCurrentTime().getYear();
}
} // namespace

PluginOverviewView::PluginOverviewView()
{
    addAndMakeVisible (search);
    addAndMakeVisible (chips);
    addAndMakeVisible (activeFilters);
    addAndMakeVisible (typeButton);
    addAndMakeVisible (table);
    addAndMakeVisible (sheet);
    addAndMakeVisible (rescan);
    addAndMakeVisible (exportList);
    // Stays off until applyFilters or resized finds loaded rows to export.
    exportList.setEnabled (false);
    details.setCompact (true);
    addAndMakeVisible (details);
    addAndMakeVisible (resizer);
    setTitle (TRANS ("Plugins"));

    search.onTextChanged = [this] (const juce::String&) { applyFilters(); };
    // The list is brought up to date before the owner hears of the search. As with the other
    // events passed on here, the callback is tested when the event happens, because calling an
    // empty std::function throws and the owner may assign it after construction.
    search.onSearchCommitted = [this] (const juce::String& text) {
        applyFilters();
        if (onSearchCommitted)
            onSearchCommitted (text);
    };
    search.onClearRecent = [this] {
        if (onClearRecentSearches)
            onClearRecentSearches();
    };
    // The chips hold the picked statuses, and the filters get a copy before anything is listed
    // again.
    chips.onChange = [this] {
        filters.statuses = chips.getSelected();
        filtersChanged();
    };
    activeFilters.onRemove = [this] (const juce::String& key) { clearFilter (key); };
    typeButton.onClick = [this] { showTypeMenu(); };
    table.onSelectionChanged = [this] (const std::string& key) {
        selectedKey = key;
        updateSheet();
    };
    table.onColumnsChanged = [this] (const juce::String& state) {
        if (onColumnsChanged)
            onColumnsChanged (state);
    };
    table.onFilterButton = [this] (int column, juce::Rectangle<int> area) { showColumnFilter (column, area); };
    // Each step lays the view out at once, but the width is reported only when the drag ends, so
    // the owner gets one value per drag.
    resizer.onDrag = [this] (int step) { dragResizer (step); };
    resizer.onDragEnd = [this] {
        if (onSideWidthChanged)
            onSideWidthChanged (sideWidth);
    };
    sheet.onFindClips = [this] (const juce::String& key) {
        if (onFindClips)
            onFindClips (key);
    };
    sheet.onExportProjectList = [this] (const juce::String& key) {
        if (onExportProjectList)
            onExportProjectList (key);
    };
    sheet.onShowPluginFile = [this] (const juce::StringArray& files) {
        if (onShowPluginFile)
            onShowPluginFile (files);
    };
    sheet.onSearchCommitted = [this] (const juce::String& text) {
        if (onSheetSearchCommitted)
            onSheetSearchCommitted (text);
    };
    sheet.onClearRecentSearches = [this] {
        if (onSheetClearRecentSearches)
            onSheetClearRecentSearches();
    };
    rescan.onClick = [this] {
        if (onRescan)
            onRescan();
    };
    exportList.onClick = [this] {
        if (onExportList)
            onExportList();
    };
    details.onClick = [this] {
        if (onShowDetails)
            onShowDetails();
    };

    // Maker, format, projects, newest and installed; refreshActiveFilters marks the same five, so
    // the two ranges have to change together.
    table.setFilterColumns ({2, 3, 4, 5, 6});
}

PluginOverviewView::~PluginOverviewView() = default;

// The new store replaces the old one here, but the table keeps listing from its own shared pointer
// until applyFilters hands the new one over. Row pointers from findRow should not be kept across
// this call.
void PluginOverviewView::setOverview (PluginOverviewModel data)
{
    loading = data.busy;
    message = data.message;
    projectCount = data.projectCount;
    rowStore = std::make_shared<const std::vector<PluginOverviewRow>> (std::move (data.rows));

    // Slot 0 counts all rows and slots 1 to 5 split them by install state, in an order that
    // differs from the state numbers: states 1, 3, 4 and 2 go to slots 1 to 4, anything else to
    // slot 5. Rows with states 1, 3, 3 and 0 give 4, 1, 2, 0, 0, 1.
    std::array<int, 6> counts {};
    for (const auto& row : rows())
    {
        ++counts[0];
        switch (row.installState)
        {
        case 1:
            ++counts[1];
            break;
        case 3:
            ++counts[2];
            break;
        case 4:
            ++counts[3];
            break;
        case 2:
            ++counts[4];
            break;
        default:
            ++counts[5];
            break;
        }
    }
    chips.setCounts (counts);
    chips.setSelected (filters.statuses);

    // A selection survives a new overview by its key, not by its row number; a key that is gone is
    // dropped.
    if (findRow (selectedKey) == nullptr)
        selectedKey.clear();

    // A type that no row has any more would leave an empty list, so it is cleared, which also
    // reports the changed filters. While loading or without rows nothing can be said about the
    // type, and a restored one is kept.
    if (! loading && ! rows().empty() && typeKey.isNotEmpty())
    {
        const bool anyOfType = std::any_of (rows().begin(), rows().end(), [this] (const PluginOverviewRow& row) {
            return pluginRowHasType (row, typeKey);
        });
        if (! anyOfType)
            setTypeFilter ({});
    }

    applyFilters();
    refreshActiveFilters();
    if (selectedKey.empty())
        selectedKey = table.keyAt (0);
    // Set again even when the key is the same, because the row may now stand at another place in
    // the table.
    table.setSelectedKey (selectedKey);
    // Needed also for an unchanged key: its row now comes from the new store and may hold other
    // values.
    updateSheet();
    resized();
    repaint();
}

void PluginOverviewView::setScanning (bool on)
{
    scanning = on;
    details.setVisible (on);
    resized();
    repaint();
}

void PluginOverviewView::setRecentSearches (const juce::StringArray& list)
{
    search.setRecentSearches (list);
}

// A width of 200 becomes 280, and 0 or less becomes 0 for automatic. onSideWidthChanged is not
// called, so an owner can restore a stored width without getting it back.
void PluginOverviewView::setSideWidth (int width)
{
    sideWidth = width <= 0 ? 0 : std::max (280, width);
    resized();
}

void PluginOverviewView::focusSearch()
{
    search.textEditor().grabKeyboardFocus();
    // With the old text selected, the next typed character replaces it.
    search.textEditor().selectAll();
}

std::vector<PluginOverviewRow> PluginOverviewView::visiblePluginRows() const
{
    // Sorts a copy, as the shared rows are const and the table's indices depend on their order.
    auto all = rows();
    table.sortRows (all);
    return all;
}

std::vector<PluginOverviewRow> PluginOverviewView::shownPluginRows() const
{
    return table.getRows();
}

// An empty function means that there is no search, so callers test it before calling. The trimmed,
// upper-cased text is captured by value, and later typing does not change a test already made: "
// eq " becomes "EQ" and finds "Bass Eq" by name or by maker.
PluginRowTest PluginOverviewView::searchTest() const
{
    const auto query = search.getText().trim().toUpperCase();
    if (query.isEmpty())
        return {};
    return [query] (const PluginOverviewRow& row) {
        return containsUpper (row.name, query) || containsUpper (row.vendor, query);
    };
}

// Builds a new test for each call; a loop over many rows should take searchTest once, as
// applyFilters does.
bool PluginOverviewView::rowMatchesSearch (const PluginOverviewRow& row) const
{
    const auto test = searchTest();
    return ! test || test (row);
}

// Filters and search must both accept a row. It does not report to onFiltersChanged, since the
// search text is not part of the filters.
void PluginOverviewView::applyFilters()
{
    // The kept rows go to the table as indices into the shared rows, not as copies.
    std::vector<std::int32_t> listed;
    if (! loading)
    {
        // Made once before the loop, so that the query is not trimmed and upper-cased for every
        // row.
        const auto test = searchTest();
        const auto& all = rows();
        listed.reserve (all.size());
        // Counting upwards gives the ascending indices that the table's setRows asks for.
        for (size_t i = 0; i < all.size(); ++i)
            if (filters.matches (all[i], PluginOverviewFilters::noFacet) && (! test || test (all[i])))
                listed.push_back ((std::int32_t) i);
    }

    // The order sets which text wins: loading before a message, a message before the hint for an
    // empty overview. A list that is empty only because of filters or search gets no text.
    if (loading)
        table.setEmptyText (TRANS ("Counting plugins..."));
    else if (message.isNotEmpty())
        table.setEmptyText (message);
    else if (rows().empty())
        table.setEmptyText (TRANS ("No plugins found. Add projects in the Project library."));
    else
        table.setEmptyText ({});

    // Passing the same store on each search or filter change lets the table reuse its sorted
    // order. It has to come before the selection check below, which reads the table's new rows.
    table.setRows (rowStore, std::move (listed));
    exportList.setEnabled (! loading && ! rows().empty());

    bool stillListed = false;
    for (int i = 0; i < table.rowCount() && ! stillListed; ++i)
        stillListed = table.rowAt (i).key == selectedKey;
    // The selected row was filtered out, so the selection moves to the first listed row and the
    // sheet follows. A row that is still listed stays selected, wherever it now stands.
    if (! stillListed)
    {
        selectedKey = table.keyAt (0);
        table.setSelectedKey (selectedKey);
        updateSheet();
    }
    // The footer counts the listed rows, which a typed search changes too.
    repaint (summaryArea());
}

// Null for an empty or unknown key. If a key occurs twice, the last row wins. The pointer leads
// into the shared store and lives only as long as that store.
const PluginOverviewRow* PluginOverviewView::findRow (const std::string& key) const
{
    if (key.empty())
        return nullptr;
    const PluginOverviewRow* found = nullptr;
    for (const auto& row : rows())
        if (row.key == key)
            found = &row;
    return found;
}

// Always refreshes the sheet, but tells the owner only when the reported key changes. Loading
// reports an empty key, so a selection that outlasts a reload is reported as empty and then again
// with its key.
void PluginOverviewView::updateSheet()
{
    const auto* row = findRow (selectedKey);
    sheet.setPlugin (row, loading);
    const juce::String report = row != nullptr && ! loading ? juce::String (row->key) : juce::String();
    if (report != lastReportedKey)
    {
        lastReportedKey = report;
        if (onSelectedPluginChanged)
            onSelectedPluginChanged (report);
    }
}

// The key is kept both in typeKey and in the filters, and both have to change together; an empty
// key removes the type filter. The label can change the button's width, hence the new layout.
void PluginOverviewView::setTypeFilter (const juce::String& key)
{
    typeKey = key;
    filters.type = key;
    typeButton.setLabel (pluginTypeLabel (key));
    resized();
    filtersChanged();
}

// The status chips are set directly, and the type goes through setTypeFilter, which also lists the
// rows and reports, so one call restores everything.
void PluginOverviewView::setFilterState (const juce::String& text)
{
    filters.fromText (text);
    chips.setSelected (filters.statuses);
    setTypeFilter (filters.type);
}

// The common end of every filter change; callers update the filters first. The layout comes after
// refreshActiveFilters, because the row of active filters may have appeared, gone or changed its
// height.
void PluginOverviewView::filtersChanged()
{
    applyFilters();
    refreshActiveFilters();
    resized();
    repaint();
    if (onFiltersChanged)
        onFiltersChanged (filters.toText());
}

void PluginOverviewView::clearFilter (const juce::String& key)
{
    clearPluginFilter (filters, key);
    // The type and the statuses are also held by their controls, so they are cleared there too;
    // otherwise the button and the chips would go on showing a filter that is gone.
    if (key == "__all__" || key == "type")
    {
        typeKey.clear();
        typeButton.setLabel ({});
    }
    if (key == "__all__" || key == "status")
        chips.setSelected ({});
    filtersChanged();
}

void PluginOverviewView::refreshActiveFilters()
{
    activeFilters.setFilters (pluginActiveFilterChips (filters));
    const auto active = pluginActiveFilterColumns (filters);
    for (int column = 2; column <= 6; ++column)
        table.setFilterActive (column, active.count (column) > 0);
}

// The area is in the top-level component's coordinates. Content larger than that component less 40
// pixels each way goes into a scrolling viewport: in a window of 800 by 600, content of 300 by 900
// is shown at 300 by 560.
void PluginOverviewView::launchCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area)
{
    auto* top = getTopLevelComponent();
    const int limitW = std::max (1, top->getWidth() - 40);
    const int limitH = std::max (1, top->getHeight() - 40);
    if (content->getWidth() > limitW || content->getHeight() > limitH)
    {
        auto viewport = std::make_unique<juce::Viewport>();
        const int w = std::min (limitW, content->getWidth());
        const int h = std::min (limitH, content->getHeight());
        // The viewport takes ownership and deletes the content with itself. The size was read
        // above, because the pointer is empty after release.
        viewport->setViewedComponent (content.release(), true);
        viewport->setSize (w, h);
        content = std::move (viewport);
    }
    juce::CallOutBox::launchAsynchronously (std::move (content), area, top);
}

void PluginOverviewView::showTypeMenu()
{
    const auto counts = countPluginTypes (rows());
    auto menu = std::make_unique<PluginTypeMenu> (counts.categories, counts.untyped, typeKey, counts.instruments,
                                                  counts.effects);
    // The call-out box owns the menu and can outlive this view, so the callback checks that the
    // view still exists.
    juce::Component::SafePointer<PluginOverviewView> view (this);
    menu->onChoose = [view] (const juce::String& key) {
        if (view != nullptr)
            view->setTypeFilter (key);
    };
    // Noted before the menu is moved away. The safe pointer turns null by itself when the box
    // deletes the menu.
    typeMenu = menu.get();
    auto* top = getTopLevelComponent();
    launchCallOut (std::move (menu), top->getLocalArea (&typeButton, typeButton.getLocalBounds()));
    // A component can take the keyboard focus only while it is on screen.
    if (typeMenu != nullptr && typeMenu->isShowing())
        typeMenu->grabKeyboardFocus();
}

void PluginOverviewView::showColumnFilter (int column, juce::Rectangle<int> screenArea)
{
    const int year = currentYear();
    // The choices are built with the current search test, as the later recounts are, so both count
    // under the same conditions.
    auto choices = pluginColumnFilterChoices (column, rows(), filters, searchTest(), year);
    if (choices.entries.empty() && choices.title.isEmpty())
        return;
    auto box = std::make_unique<PluginColumnFilterBox> (choices.title, std::move (choices.entries),
                                                        choices.searchMode, choices.yearMode);
    if (column == 5)
        box->setYears (filters.newestFrom, filters.newestTo);
    else if (column == 6)
        box->setYears (filters.installedFrom, filters.installedTo);
    juce::Component::SafePointer<PluginOverviewView> view (this);
    box->onToggle = [view, column] (const juce::String& key) {
        if (view != nullptr)
            view->pickColumnFilter (column, key);
    };
    box->onYearsChanged = [view, column] (std::optional<std::int32_t> from, std::optional<std::int32_t> to) {
        if (view != nullptr)
            view->setColumnFilterRange (column, from, to);
    };
    // The column is stored with the box, so that a later change can tell whether the open box
    // belongs to it.
    filterBox = box.get();
    filterColumn = column;
    auto* top = getTopLevelComponent();
    launchCallOut (std::move (box), top->getLocalArea (nullptr, screenArea));
}

void PluginOverviewView::applyChecks (const PluginColumnFilterChecks& ticks)
{
    if (filterBox == nullptr)
        return;
    // Clearing comes first, or it would wipe the ticks set below.
    if (ticks.clearAll)
        filterBox->clearChecks();
    for (const auto& [key, on] : ticks.checks)
        filterBox->setChecked (key, on);
}

void PluginOverviewView::pickColumnFilter (int column, const juce::String& key)
{
    // The filters change first; the ticks and counts of the box are then brought in line with
    // them, provided that it is still open for this column.
    const auto ticks = pickPluginColumnFilter (filters, column, key, currentYear());
    if (filterBox != nullptr && filterColumn == column)
    {
        applyChecks (ticks);
        refreshColumnFilterCounts (column, *filterBox);
    }
    filtersChanged();
}

void PluginOverviewView::setColumnFilterRange (int column, std::optional<std::int32_t> from,
                                               std::optional<std::int32_t> to)
{
    const auto ticks = setPluginColumnFilterRange (filters, column, from, to);
    if (filterBox != nullptr && filterColumn == column)
    {
        applyChecks (ticks);
        refreshColumnFilterCounts (column, *filterBox);
    }
    filtersChanged();
}

void PluginOverviewView::refreshColumnFilterCounts (int column, PluginColumnFilterBox& box)
{
    const int facet = pluginColumnFacet (column);
    const int year = currentYear();
    box.recount ([this, facet, year] (const PluginColumnFilterEntry& entry) {
        return (std::int32_t) countColumnFilterEntry (facet, entry.key, year);
    });
}

int PluginOverviewView::countColumnFilterEntry (int facet, const juce::String& key, int year) const
{
    return countPluginColumnFilterEntry (rows(), filters, facet, key, year, searchTest());
}

juce::String PluginOverviewView::summaryText() const
{
    if (loading)
        return {};
    // Only the capital SHOWN is a placeholder, as replace minds the case; the word "shown" stays.
    // With 5 of 40 rows listed the text reads "5 of 40 plugins shown".
    if (filters.isActive())
        return (rows().size() == 1 ? TRANS ("SHOWN of 1 plugin shown") : TRANS ("SHOWN of TOTAL plugins shown"))
            .replace ("SHOWN", interfaceCountText (table.rowCount()))
            .replace ("TOTAL", interfaceCountText ((int)rows().size()));
    const bool onePlugin = rows().size() == 1, oneProject = projectCount == 1;
    const auto text = onePlugin ? (oneProject ? TRANS ("1 plugin in 1 project") : TRANS ("1 plugin in COUNT2 projects"))
                                : (oneProject ? TRANS ("COUNT plugins in 1 project") : TRANS ("COUNT plugins in COUNT2 projects"));
    // COUNT2 has to go first because it begins with COUNT. With 12 plugins in 3 projects the other
    // order would turn it into "122 projects".
    return text.replace ("COUNT2", juce::String (projectCount))
        .replace ("COUNT", interfaceCountText ((int)rows().size()));
}

// Counts over the whole overview, so filters and search do not change the number.
int PluginOverviewView::missingCount() const
{
    return (int) std::count_if (rows().begin(), rows().end(), [] (const PluginOverviewRow& row) {
        return row.installState == 3 || row.installState == 4;
    });
}

// Automatic width is 42 percent of the view, held between 280 and 470: 1000 gives 420, 1200 gives
// 470. The left side with the resizer keeps 426 pixels, so a stored 700 in a view of 1000 becomes
// 574. The minimum of 280 outranks that, and the view's own width outranks both.
int PluginOverviewView::sheetWidthFor (int viewWidth) const
{
    int width = sideWidth > 0 ? sideWidth : juce::jlimit (280, 470, juce::roundToInt (0.42 * viewWidth));
    width = std::min (width, viewWidth - 426);
    width = std::max (width, 280);
    return std::min (width, viewWidth);
}

void PluginOverviewView::dragResizer (int step)
{
    // The sheet lies on the right, so a positive step makes it narrower: 420 less 30 gives 390.
    // Starting from the width on screen, not from sideWidth, also works when that is 0 or was cut
    // down by sheetWidthFor.
    const int width = sheet.getWidth() - step;
    sideWidth = width <= 0 ? 0 : std::max (280, width);
    resized();
}

void PluginOverviewView::relayout()
{
    resized();
    repaint();
}

// Cuts the view from the outside in: banner, sheet, resizer, then header and footer from the left
// part, with the rest for the table. Sizes are clamped to the space left, so a very small view
// gives empty areas, not negative ones.
void PluginOverviewView::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    banner = {0, 0, W, scanning ? std::min (36, H) : 0};
    details.setVisible (scanning);
    if (scanning)
    {
        const auto inner = banner.reduced (12, 0);
        const int slot = std::min (details.getIdealWidth(), std::max (0, inner.getWidth()));
        const int h = SarnikButton::heightFor (true);
        details.setBounds (inner.getRight() - slot, banner.getY() + (banner.getHeight() - h) / 2, slot, h);
    }

    const int sheetW = sheetWidthFor (W);
    const int below = banner.getBottom();
    sheet.setBounds (W - sheetW, below, sheetW, std::max (0, H - below));
    const int resizerW = std::min (6, std::max (0, W - sheetW));
    resizer.setBounds (W - sheetW - resizerW, below, resizerW, std::max (0, H - below));

    auto left = juce::Rectangle<int> (0, below, std::max (0, W - sheetW - resizerW), std::max (0, H - below));
    const int L = left.getWidth();
    const int chipH = chips.heightForWidth (std::max (0, L - 24));
    const int activeH = activeFilters.heightForWidth (std::max (0, L - 24));
    // Must match the cuts below: 2 on top, 40 for the search row, the chips, and 10 plus the
    // active filters if there are some. With chips of 26 that is 70, which leaves 2 pixels at the
    // bottom, where paint draws the dividing line.
    const int headerH = std::min (44 + chipH + (activeH > 0 ? 10 + activeH : 0), left.getHeight());
    header = left.removeFromTop (headerH);
    footer = left.removeFromBottom (std::min (44, left.getHeight()));
    table.setBounds (left);

    auto inner = header.withTrimmedLeft (12).withTrimmedRight (12).withTrimmedTop (2);
    inner.setWidth (std::max (0, header.getWidth() - 24));
    searchRow = inner.removeFromTop (std::min (40, inner.getHeight()));
    chipRow = inner.removeFromTop (std::min (chipH, inner.getHeight()));
    chips.setBounds (chipRow);
    if (activeH > 0)
    {
        inner.removeFromTop (std::min (10, inner.getHeight()));
        activeFilters.setBounds (inner.removeFromTop (std::min (activeH, inner.getHeight())));
    }
    else
    {
        activeFilters.setBounds (chipRow.getX(), chipRow.getBottom(), chipRow.getWidth(), 0);
    }

    const int fieldH = SarnikTextField::preferredHeight();
    const int rowMid = searchRow.getY() + (searchRow.getHeight() - fieldH) / 2;
    const int typeW = typeButton.getIdealWidth();
    const int exportW = exportList.getIdealWidth();
    // The search field gives way first. With a type button of 120 and an export button of 100, a
    // row of 700 leaves it the full 320 and a row of 500 leaves 260.
    const int searchW = std::min (320, std::max (0, searchRow.getWidth() - typeW - exportW - 20));
    search.setBounds (searchRow.getX(), rowMid, searchW, fieldH);
    const int typeX = searchRow.getX() + searchW + 10;
    const int typeWidth = std::max (0, std::min (typeW, searchRow.getRight() - typeX));
    typeButton.setBounds (typeX, rowMid, typeWidth, fieldH);
    const int leftAfterType = searchRow.getRight() - typeButton.getRight();

    const auto footerInner = footer.reduced (12, 0);
    const int rescanW = std::min (rescan.getIdealWidth(), std::max (0, footerInner.getWidth()));
    const int footerMid = footer.getY() + (footer.getHeight() - fieldH) / 2;
    rescan.setBounds (footerInner.getRight() - rescanW, footerMid, rescanW, fieldH);

    // With those same widths the export button stays in the search row down to 240 pixels; at 239
    // only 109 are left after the type button, less than the 110 needed, and it moves to the
    // footer beside the rescan button.
    exportFooter = leftAfterType < exportW + 10;
    if (! exportFooter)
    {
        exportList.setBounds (searchRow.getRight() - exportW, rowMid, exportW, fieldH);
    }
    else
    {
        const int right = std::max (footerInner.getX(), rescan.getX() - 10);
        const int w = std::min (exportW, std::max (0, right - footerInner.getX()));
        exportList.setBounds (right - w, footerMid, w, fieldH);
    }
    exportList.setVisible (true);
    exportList.setEnabled (! loading && ! rows().empty());
}

// Ends 10 pixels before the rescan button, or before the export button when that is in the footer.
// A footer of 400 with a rescan button of 100 leaves 266; an export button of 90 beside it cuts
// this to 166.
juce::Rectangle<int> PluginOverviewView::summaryArea() const
{
    const int x = footer.getX() + 12;
    int width = std::max (0, std::max (0, footer.getWidth() - 24) - rescan.getIdealWidth() - 10);
    if (exportFooter)
        width = std::max (0, std::min (width, exportList.getX() - 10 - x));
    return {x, footer.getY(), width, footer.getHeight()};
}

void PluginOverviewView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17191c));

    if (banner.getWidth() > 0 && banner.getHeight() > 0)
    {
        g.setColour (juce::Colour (0xff121417));
        g.fillRect (banner);
        const auto first = TRANS ("Library update running.");
        const int firstW = textWidth (first, 11.0f, true) + 12;
        g.setFont (uiFont (11.0f, true));
        g.setColour (juce::Colour (0xffffa12e));
        g.drawText (first, banner.getX() + 12, banner.getY(), firstW, banner.getHeight(),
                    juce::Justification::centredLeft, false);
        // What remains after the margins, the first text and the button with its gap: a banner of
        // 800, a text of 170 and a button of 90 leave 506.
        const int secondW = std::max (
            0, std::max (0, std::max (0, banner.getWidth() - 24) - firstW) - details.getWidth() - 10);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xffb4b9c0));
        g.drawFittedText (TRANS ("The plugin list loads slower and may change until it is done."),
                          banner.getX() + 12 + firstW, banner.getY(), secondW, banner.getHeight(),
                          juce::Justification::centredLeft, 1);
    }

    g.setColour (juce::Colour (0xff1a1d21));
    g.fillRect (header);
    g.fillRect (footer);
    g.setColour (juce::Colour (0xff333840));
    if (! header.isEmpty())
        g.fillRect (header.getX(), header.getBottom() - 1, header.getWidth(), 1);
    if (! footer.isEmpty())
        g.fillRect (footer.getX(), footer.getY(), footer.getWidth(), 1);

    const auto area = summaryArea();
    const auto summary = summaryText();
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (0xffb4b9c0));
    // The summary takes only its own width, so that the missing count can follow it directly.
    const int summaryW = summary.isEmpty() ? 0 : std::min (textWidth (summary, 11.0f, false) + 2, area.getWidth());
    g.drawText (summary, area.getX(), area.getY(), summaryW, area.getHeight(), juce::Justification::centredLeft,
                false);
    const int missing = missingCount();
    if (! loading && missing > 0)
    {
        // The count gets the rest of the area after a gap of up to 10: an area of 300 with a
        // summary of 180 leaves it 110.
        const int rest = area.getWidth() - summaryW;
        const int gap = std::min (10, std::max (0, rest));
        g.setColour (juce::Colour (0xffe04040));
        g.drawText (interfaceCountedText (TRANS ("COUNT missing"), missing), area.getX() + summaryW + gap, area.getY(),
                    std::max (0, rest - gap), area.getHeight(), juce::Justification::centredLeft, true);
    }
}

} // namespace sarnik
