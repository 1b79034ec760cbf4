#pragma once

// The box of the dialog "Years of your songs": the songs whose year is not
// reliable and those dated by hand, with filter, search, sorting, selection, an
// inline year editor per row and actions that set, take over or remove years.
// It never changes a row itself: each change is reported and comes back as rows.

#include "App/MusicDna/MusicDnaController.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"

#include <set>

namespace sarnik
{
class MusicDnaUndatedList : public juce::Component, public juce::TooltipClient
{
public:
    MusicDnaUndatedList();

    std::function<void (const std::vector<HandYearEntry>&)> onYearsChanged;
    std::function<void()> onSelectionChanged;

    void setRows (std::vector<DnaSongYearRow> rows);
    void setFilter (int kind);
    void setSearch (const juce::String& text);
    void setSort (int column);
    int sortColumn() const { return sortBy; }
    bool sortAscending() const { return ascending; }
    int countOf (int kind) const;
    bool allVisibleSelected() const;
    void toggleAllVisible();
    std::vector<HandYearEntry> collectSelected (bool fileYear, std::optional<int> year) const;
    int selectedCount() const { return (int) selection.size(); }
    const std::vector<DnaSongYearRow>& visibleRows() const { return shown; }
    juce::String editedKey() const { return editing; }
    SarnikTextField& editor() { return yearEditor; }

    /** Start and end x of column 0 Song, 1 Folder, 2 DAW, 3 Year, 4 Origin for a width. */
    static juce::Range<int> columnRange (int column, int width);
    static juce::String originText (int origin);
    static juce::String originTooltip (int origin);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    juce::String getTooltip() override;

private:
    void sortRows();
    void refilter();
    void startEdit (const DnaSongYearRow& row, int top);
    void commitEdit();
    void endEdit();
    void placeEditor();
    void report (std::vector<HandYearEntry> changes);
    bool inRemoveGlyph (const DnaSongYearRow& row, juce::Point<int> p, int top) const;

    std::vector<DnaSongYearRow> rows, shown;
    std::set<juce::String> selection;
    int filter = 0;
    juce::String search;
    int sortBy = 0;
    bool ascending = true;
    SarnikTextField yearEditor;
    juce::String editing;
    int hovered = -1;
};

class MusicDnaUndatedPanel : public juce::Component, public MusicDnaUndatedBox
{
public:
    explicit MusicDnaUndatedPanel (const std::vector<DnaSongYearRow>& rows);

    void setSongs (const std::vector<DnaSongYearRow>& rows) override;
    void chooseFilter (int kind);
    int chosenFilter() const { return filterChoice; }

    MusicDnaUndatedList& list() { return songList; }
    SarnikButton& filterButton (int kind) { return *filterButtons[(size_t) kind]; }
    SarnikTextField& searchField() { return search; }
    SarnikTextField& yearField() { return year; }
    SarnikButton& setForSelection() { return setButton; }
    SarnikButton& useFileDate() { return fileButton; }
    SarnikButton& removeByHand() { return removeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void updateActions();
    void send (std::vector<HandYearEntry> changes);

    int filterChoice = 0;
    MusicDnaUndatedList songList;
    juce::Viewport viewport;
    std::array<std::unique_ptr<SarnikButton>, 3> filterButtons;
    SarnikTextField search, year;
    SarnikButton setButton, removeButton, fileButton;
};
} // namespace sarnik
