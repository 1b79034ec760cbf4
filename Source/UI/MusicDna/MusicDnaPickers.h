#pragma once

// The two choosers of the Music DNA filter column: folder chips with a search
// for long folder lists, and songs per year as bars on which a range is dragged,
// with two year fields and chips of ready-made periods. They show what the
// filter column hands them and report the user's choice; nothing is kept.

#include "App/MusicDna/DnaOverview.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{
/** Name, else the last path component, else the path. */
juce::String dnaFolderLabel (const DnaFolderChoice& entry);

class MusicDnaFolderPicker : public juce::Component, public juce::SettableTooltipClient
{
public:
    MusicDnaFolderPicker();

    void setFolders (std::vector<DnaFolderChoice> folders);
    int preferredHeight (int width) const;
    int selectedCount() const;
    juce::String selectedName() const;

    std::function<void (const juce::StringArray&)> onSelectionChanged;
    std::function<void()> onLayoutChanged;

    struct Chip
    {
        juce::String path, label;
        std::int32_t songs = 0;
        bool selected = false;
        juce::Rectangle<int> area;
    };
    const std::vector<Chip>& chipList() const { return chips; }
    const std::vector<int>& matchList() const { return matches; }
    bool searching() const { return searchField.isVisible(); }
    juce::TextEditor& search() { return searchField; }
    juce::Rectangle<int> mostUsedArea() const { return mostUsed; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;

private:
    struct Layout
    {
        std::vector<juce::Rectangle<int>> chipAreas;
        juce::Rectangle<int> searchArea, mostUsedArea;
        int rowsTop = 0;
        int height = 0;
    };
    int namedCount() const;
    bool listsRows() const;
    void refilter();
    void buildChips();
    Layout computeLayout (int width) const;
    void applyLayout();
    void toggle (const juce::String& path);

    std::vector<DnaFolderChoice> folders;
    std::vector<int> matches;
    std::vector<Chip> chips;
    juce::TextEditor searchField;
    juce::Rectangle<int> searchArea, mostUsed;
    int rowsTop = 0;
};

class MusicDnaYearPicker : public juce::Component, public juce::SettableTooltipClient
{
public:
    MusicDnaYearPicker();

    void setData (const std::vector<DnaYearChoice>& counts, const std::vector<DnaPeriodChoice>& periods,
                  std::optional<int> from, std::optional<int> until);
    int preferredHeight (int width) const;
    std::optional<int> from() const { return rangeFrom; }
    std::optional<int> until() const { return rangeUntil; }
    void setRange (int a, int b);
    int yearAt (int x) const;
    /** Commits both fields; fromEdited tells which one the user left. */
    void commitFields (bool fromEdited);

    std::function<void (std::optional<int>, std::optional<int>)> onRangeChanged;

    juce::TextEditor& fromEditor() { return fromField; }
    juce::TextEditor& untilEditor() { return untilField; }
    bool fromInError() const { return fromError; }
    bool untilInError() const { return untilError; }
    juce::Rectangle<int> barArea() const { return bars; }
    /** The boxes the words before and between the two year fields are drawn in (10 px). */
    juce::Rectangle<int> fromLabelArea() const { return fromLabel; }
    juce::Rectangle<int> toLabelArea() const { return toLabel; }
    const std::vector<juce::Rectangle<int>>& periodAreas() const { return periodChips; }
    const std::vector<DnaYearChoice>& years() const { return perYear; }
    /** The colour bar i is drawn in, and whether it is a bar or a 1 px line. */
    juce::Rectangle<float> barRect (int index) const;
    bool barInside (int index) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void styleField (juce::TextEditor& field, bool error);
    void layoutParts (int width);

    std::vector<DnaYearChoice> perYear;
    std::vector<DnaPeriodChoice> periods;
    std::optional<int> rangeFrom, rangeUntil;
    juce::TextEditor fromField, untilField;
    bool fromError = false, untilError = false;
    bool dragging = false;
    int anchor = 0, current = 0;
    int hoveredYear = 0;
    juce::Rectangle<int> bars, labels, fromLabel, toLabel;
    std::vector<juce::Rectangle<int>> periodChips;
};
} // namespace sarnik
