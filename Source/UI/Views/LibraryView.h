#pragma once

// The "Project library" tab as far as the main window needs it now: the start
// view (shown while the library is empty or could not be opened), the library
// bar with its search field and "Add projects", the import dialog that waits
// for folders, and a plain list of the project count. The full views replace
// these pieces; the events and setters keep their names.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SearchField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class StartView : public juce::Component
{
public:
    StartView();
    std::function<void()> onChooseFolder;
    std::function<void()> onCancelReading;
    void setTexts (const juce::String& headline, const juce::String& second);
    void setButtonShown (bool shown);
    juce::String headline() const { return first; }
    juce::String secondText() const { return second; }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String first, second;
    SarnikButton button;
};

class LibraryBar : public juce::Component
{
public:
    LibraryBar();
    std::function<void (const juce::String&)> onSearchChanged;
    std::function<void (const juce::String&)> onSearchCommitted;
    std::function<void()> onClearRecentSearches;
    std::function<void()> onAddProjects;
    std::function<void()> onExport;
    void setSearchText (const juce::String& text) { search.setText (text); }
    SearchField& searchField() { return search; }
    juce::TextEditor& searchEditor() { return search.textEditor(); }
    void setExportEnabled (bool enabled) { exportButton.setEnabled (enabled); }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    SearchField search;
    SarnikButton addButton;
    SarnikButton exportButton;
};

class ImportDialog : public juce::Component
{
public:
    ImportDialog();
    std::function<void()> onChooseFolders;
    std::function<void()> onClose;
    void setPhase (int phase);
    int phase() const { return currentPhase; }
    void setShowDaws (bool show)
    {
        showDaws = show;
        repaint();
    }
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Rectangle<int> cardBounds() const;

private:
    int currentPhase = 0;
    bool showDaws = true;
    SarnikButton chooseButton;
    SarnikButton closeButton;
};

class LibraryView : public juce::Component
{
public:
    LibraryView();
    StartView& startView() { return start; }
    LibraryBar& libraryBar() { return bar; }
    ImportDialog& importDialog() { return import; }
    void setHasProjects (bool has);
    bool hasProjects() const { return projectsShown; }
    void setProjectCount (int count);
    void showImportDialog (bool shown);
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    StartView start;
    LibraryBar bar;
    ImportDialog import;
    bool projectsShown = false;
    int count = 0;
};

/** A main view that later builds fill: its name and a line on what it will show. */
class PlaceholderView : public juce::Component
{
public:
    PlaceholderView (const juce::String& title, const juce::String& line);
    void paint (juce::Graphics& g) override;

private:
    juce::String title, line;
};
} // namespace sarnik
