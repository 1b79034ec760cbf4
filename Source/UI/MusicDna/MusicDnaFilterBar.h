#pragma once

// The filter column of the Music DNA tab: DAW rows, folder and year pickers in
// three collapsible sections, the favourites switch, "Clear" and note lines. It
// keeps no filter; it shows the choices it is handed and reports each change.

#include "UI/MusicDna/MusicDnaPickers.h"

namespace sarnik
{
class MusicDnaFilterBar : public juce::Component
{
public:
    MusicDnaFilterBar();

    std::function<void()> onLayoutChanged;
    std::function<void (const juce::String&)> onDawToggled;
    std::function<void()> onDawsCleared;
    std::function<void()> onFiltersCleared;
    std::function<void (const juce::StringArray&)> onFoldersChanged;
    std::function<void (std::optional<int>, std::optional<int>)> onYearRangeChanged;
    std::function<void (bool)> onFavoritesOnlyChanged;

    void setChoices (const DnaFilterChoices& choices);
    void setNotes (const juce::StringArray& lines);
    int preferredHeight (int width) const;
    static int noteHeight (const juce::String& text, int width);

    /** The summary text of section 0 DAW, 1 Folder, 2 Years. */
    juce::String sectionSummary (int section) const;
    bool sectionActive (int section) const;
    /** Section 0 DAW, 1 Folder, 2 Years, translated. */
    static juce::String sectionTitle (int section);
    /** The boxes a section header's title (13 px bold) and summary (11 px) are fitted into. */
    juce::Rectangle<int> sectionTitleArea (int section) const;
    juce::Rectangle<int> sectionSummaryArea (int section) const;
    bool isExpanded (int section) const { return expanded[(size_t) section]; }
    juce::Rectangle<int> sectionHeader (int section) const { return sectionHeaders[(size_t) section]; }
    const std::vector<juce::Rectangle<int>>& dawRows() const { return dawRowAreas; }
    juce::Rectangle<int> clearBounds() const { return clearArea; }
    juce::Rectangle<int> notesBounds() const { return notesArea; }
    MusicDnaFolderPicker& folders() { return folderPicker; }
    MusicDnaYearPicker& years() { return yearPicker; }
    SarnikToggle& favorites() { return favoritesSwitch; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void layoutSections();
    int summaryStart (int section) const;
    void paintSectionHeader (juce::Graphics& g, juce::Rectangle<int> r, int section, const juce::String& title,
                             const juce::String& summary, bool active) const;

    std::vector<DnaDawChoice> dawChoices;
    MusicDnaFolderPicker folderPicker;
    MusicDnaYearPicker yearPicker;
    SarnikToggle favoritesSwitch;
    juce::StringArray notes;
    std::vector<juce::Rectangle<int>> dawRowAreas;
    juce::Rectangle<int> clearArea, favoritesRow, notesArea;
    std::array<juce::Rectangle<int>, 3> sectionHeaders;
    std::array<bool, 3> expanded {true, true, true};
    bool anyFilter = false, dawActive = false, folderActive = false, yearsActive = false;
    juce::String singleDawKey;
};
} // namespace sarnik
