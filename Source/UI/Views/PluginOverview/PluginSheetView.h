#pragma once

// The sheet beside the plugins table: one plugin's name, maker, formats, install
// state and type, its project and track counts, three actions, a notice when it
// is missing here, and the projects that use it with their sounds. It runs no
// query: the owner hands it a row and answers its events.

#include "App/PluginOverview/PluginOverviewModel.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/FormatBadge.h"
#include "UI/Views/PluginOverview/PluginSoundListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace sarnik
{

class PluginSheetView : public juce::Component, public juce::SettableTooltipClient
{
public:
    PluginSheetView();
    ~PluginSheetView() override;

    std::function<void (const juce::String&)> onSearchCommitted;
    std::function<void()> onClearRecentSearches;
    /** Receives the plugin's key. */
    std::function<void (const juce::String&)> onFindClips;
    /** Receives the plugin's key. */
    std::function<void (const juce::String&)> onExportProjectList;
    /** Receives the plugin's files. */
    std::function<void (const juce::StringArray&)> onShowPluginFile;

    /** Shows a copy of the row, or nothing for null. `busy`: the plugin counts are
        still loading, which blocks finding clips and exporting the list. */
    void setPlugin (const PluginOverviewRow* row, bool busy);

    const std::optional<PluginOverviewRow>& shownPlugin() const { return plugin; }
    bool isBusy() const { return busy; }

    /** The notice's sentences joined by a space; empty when there is nothing to tell. */
    static juce::String noticeText (const PluginOverviewRow& row);
    /** "COUNT projects, COUNT tracks, newest YEAR". */
    static juce::String infoLineText (const PluginOverviewRow& row);
    /** "Instrument" or "Effect" by the row's flags, else empty. */
    static juce::String roleText (const PluginOverviewRow& row);
    /** The role, a middle dot and the category name; the role alone without a category. */
    static juce::String typeText (const PluginOverviewRow& row);

    SarnikButton& findClipsButton() { return findClips; }
    SarnikButton& exportListButton() { return exportList; }
    SarnikButton& showFileButton() { return showFile; }
    SarnikButton& collapseAllButton() { return collapseButton; }
    SarnikTabBar& tabs() { return tabBar; }

    juce::Rectangle<int> headerBounds() const { return headerArea; }
    juce::Rectangle<int> infoLineBounds() const { return infoLineArea; }
    juce::Rectangle<int> noticeBounds() const { return noticeArea; }
    juce::Rectangle<int> listBounds() const { return listArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshControls();
    void updateTabTitle();
    void updateCollapseButton();
    void toggleCollapse();
    void connectSoundList();

    SarnikButton findClips { TRANS ("Find clips in Filter studio"), 1 };
    SarnikButton exportList { TRANS ("Export project list..."), 1 };
    SarnikButton showFile { TRANS ("Show plugin file"), 1 };

public:
    /** The projects and tracks that use the plugin; the owner fills it and runs its previews. */
    PluginSoundListView soundList;

private:
    SarnikTabBar tabBar { juce::StringArray { TRANS ("Projects") }, TRANS ("Plugin views") };
    SarnikButton collapseButton { TRANS ("Collapse all"), 2 };
    std::optional<PluginOverviewRow> plugin;
    bool busy = false;
    juce::Rectangle<int> headerArea, infoLineArea, noticeArea, listArea;
    juce::TextLayout noticeLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSheetView)
};

} // namespace sarnik
