#pragma once

// The "Samples" page of the settings window: the list of sample folders with
// "Add folder..." and a "Remove" per row, the matching rule, and "Search now",
// which asks the owner to read again the projects a change of the folders
// concerns. The page stores the list itself; counting and reading are the
// owner's work.

#include "App/Settings/SampleFolderList.h"
#include "App/Shell/PlatformShell.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{
class SamplesPage : public juce::Component
{
public:
    /** The settings and the choosers must outlive the page. */
    SamplesPage (AppConfig& settings, NativeChoosers& choosers);
    ~SamplesPage() override;

    /** "Search now". */
    std::function<void()> onSearchNow;
    /** After each folder added or removed. */
    std::function<void()> onFoldersChanged;

    /** The count of projects to read again (none: it could not be counted) and whether a
        search may start now (no library update runs). */
    void setProjectsToReadAgain (std::optional<int> count, bool searchAllowed);

    /** One folder of the list as shown. */
    class FolderRow : public juce::Component
    {
    public:
        FolderRow (const SampleFolderRow& row);
        ~FolderRow() override;

        const juce::String& path() const { return folderPath; }
        const juce::String& note() const { return folderNote; }
        SarnikButton& removeButton() { return remove; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::String folderPath;
        juce::String folderNote;
        SarnikButton remove;
    };

    const juce::Array<juce::File>& folders() const { return list.folders(); }
    const std::vector<std::unique_ptr<FolderRow>>& rows() const { return folderRows; }
    juce::Viewport& listView() { return listViewport; }
    SarnikButton& addButton() { return add; }
    SarnikButton& searchButton() { return search; }
    const juce::String& projectsText() const { return projects; }
    bool isChooserOpen() const { return chooserOpen; }
    /** The explanation under the folders as its box draws it, with its line breaks, and the
        room it is drawn in. */
    juce::String explanationLines() const;
    juce::Rectangle<int> explanationArea() const { return explanationBox.reduced (12); }

    /** "Add folder...": opens the folder chooser unless one is open. */
    void chooseFolders();
    /** The Remove click: the folder goes on the next message, when the page still exists. */
    void scheduleRemoval (const juce::File& folder);

    static constexpr int rowPitch = 46;
    static constexpr int rowHeight = 40;
    static constexpr int visibleRows = 6;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void rebuildRows();
    void picked (const juce::Array<juce::File>& items);
    void removeNow (const juce::File& folder);

    SampleFolderList list;
    NativeChoosers& choosers;
    std::vector<std::unique_ptr<FolderRow>> folderRows;
    juce::Viewport listViewport;
    juce::Component listContent;
    SarnikButton add;
    bool chooserOpen = false;
    juce::Rectangle<int> explanationBox;
    SarnikButton search;
    SettingRow searchRow;
    juce::String projects;
    juce::Rectangle<int> secondTitleArea;
};
} // namespace sarnik
