#pragma once

// The "Project library" tab: the start page (while the library has no project
// or could not be opened), the library bar, the folder column of the workstation
// filter above the project tree, a divider, the project table or the detail view
// of one project, and the import dialog over the whole tab. The plugin filter
// popup and the library update box are owned here and shown in call-outs. The
// tab decides only its layout, whether the folder column shows and how wide it
// is; the library controller feeds every child and wires their events.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"
#include "UI/Views/Library/DawFilterBar.h"
#include "UI/Views/Library/ImportDialog.h"
#include "UI/Views/Library/LibraryBar.h"
#include "UI/Views/Library/ProjectTree.h"
#include "UI/Views/Library/ReadingProgress.h"
#include "UI/Views/PluginFilter.h"
#include "UI/Views/ProjectTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class StartView : public juce::Component
{
public:
    StartView();
    std::function<void()> onChooseFolder;
    void setTexts (const juce::String& title, const juce::String& detail);
    void setButtonShown (bool shown);
    juce::String headline() const { return title; }
    juce::String secondText() const { return detail; }
    juce::Rectangle<int> cardBounds() const { return card; }
    SarnikButton& button() { return choose; }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    SarnikButton choose;
    juce::String title, detail;
    juce::Rectangle<int> card, titleArea, detailArea;
};

/** A view that later builds fill: its name and a line on what it will show. */
class PlaceholderView : public juce::Component
{
public:
    PlaceholderView (const juce::String& title, const juce::String& line);
    void paint (juce::Graphics& g) override;

private:
    juce::String title, line;
};

class LibraryView : public juce::Component, private juce::ComponentListener
{
public:
    LibraryView();
    ~LibraryView() override;

    std::function<void()> onUpdateBoxClosed;
    /** "Details" of the update box, after the box has closed. */
    std::function<void()> onUpdateBoxDetails;
    std::function<void (int)> onTreeWidthChanged;

    StartView& startView() { return start; }
    DawFilterBar& dawFilterBar() { return dawBar; }
    PluginFilterPopup& pluginFilterPopup() { return pluginPopup; }
    ProjectTree& projectTree() { return tree; }
    ProjectTable& projectTable() { return table; }
    juce::Component& projectDetail() { return detail; }
    VerticalResizer& resizer() { return divider; }
    LibraryBar& libraryBar() { return bar; }
    LibraryUpdateBox& libraryUpdateBox() { return updateBox; }
    ImportDialog& importDialog() { return import; }

    void setHasProjects (bool has);
    bool hasProjects() const { return projectsShown; }
    void setDetailOpen (bool open);
    bool isDetailVisible() const { return detail.isVisible(); }
    bool isTableVisible() const { return table.isVisible(); }
    void setTreeWidth (int width);
    int treeWidth() const { return columnWidth; }
    void setDawFilterEntries (std::vector<DawFilterEntry> entries, int total);
    void togglePluginFilterPopup();
    void closePluginFilterPopup();
    bool isPluginFilterPopupShown() const;
    /** The reading notice in a call-out pointing at the area (in the top-level component's
        coordinates), placed below the bar and the column titles. */
    void showUpdateBox (juce::Rectangle<int> area);
    /** Where the notice may go: the content below the bar and the table's column titles. */
    juce::Rectangle<int> updateBoxRoom() const;
    void hideUpdateBox();
    /** Shows the import dialog in front with the keyboard focus, or hides it. */
    void showImportDialog (bool shown);
    bool foldersVisible() const { return tree.isVisible(); }

    void resized() override;

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    int widthRule (int width) const;

    StartView start;
    DawFilterBar dawBar;
    PluginFilterPopup pluginPopup;
    juce::CallOutBox* pluginCallOut = nullptr;
    ProjectTree tree;
    ProjectTable table;
    PlaceholderView detail;
    VerticalResizer divider;
    LibraryBar bar;
    LibraryUpdateBox updateBox;
    juce::CallOutBox* updateCallOut = nullptr;
    ImportDialog import;
    bool foldersShown = false;
    bool foldersOverride = false;
    bool projectsShown = false;
    bool detailOpen = false;
    int columnWidth = 250;
};
} // namespace sarnik
