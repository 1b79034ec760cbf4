#pragma once

// The bar across the top of the library tab: the folder column's toggle, the
// search field, the plugin filter button, "Add projects" and "Export". When it
// gets narrow the search field shrinks first, then the plugin filter button,
// then "Export" loses its text and finally the whole button.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SearchField.h"
#include "UI/Views/PluginFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class LibraryBar : public juce::Component
{
public:
    LibraryBar();

    std::function<void (juce::String)> onSearchChanged;
    std::function<void()> onToggleFolders;
    std::function<void (juce::String)> onSearchCommitted;
    std::function<void()> onSearchSubmit;
    std::function<void()> onAddProjects;
    std::function<void()> onExport;
    std::function<void()> onPluginFilter;
    std::function<void()> onClearPluginFilter;
    std::function<void()> onClearRecentSearches;

    static int preferredHeight() { return 46; }

    void setFoldersShown (bool shown);
    void setPluginFilterState (const juce::String& label, int projectCount, int mode, bool waiting);
    void setPluginFilterOpen (bool open);
    juce::TextEditor& searchEditor() { return search.textEditor(); }
    void setExportEnabled (bool enabled) { exportButton.setEnabled (enabled); }
    void setRecentSearches (const juce::StringArray& list) { search.setRecentSearches (list); }
    void setSearchText (const juce::String& text) { search.setText (text); }
    void setSearchOnReturn (bool onReturn) { search.setSearchWhileTyping (!onReturn); }

    SearchField& searchField() { return search; }
    SarnikButton& folderButton() { return folders; }
    SarnikButton& addButton() { return add; }
    SarnikButton& exportButtonComponent() { return exportButton; }
    PluginFilterButton& pluginFilterButton() { return plugins; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    SarnikButton folders;
    SearchField search;
    SarnikButton add;
    SarnikButton exportButton;
    PluginFilterButton plugins;
    int exportFullWidth = 0;
    bool foldersShown = false;
};
} // namespace sarnik
