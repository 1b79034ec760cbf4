#pragma once

// The plugin filter of the library: the button in the library bar, which shows
// the active filter with its project count and a clear zone, and the popup of
// a call-out under it with a search field, two fixed choices and the list of
// the library's plugins (most used first). The plugin overview fills both and
// takes the choice; both are pure views.

#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
/** One row of a plugin choice list. */
struct PluginChoice
{
    juce::String key;
    juce::String name;
    juce::String detail;
    juce::String countText;
    bool highlighted = false;
    bool dimmed = false;
    juce::String tooltip;
};

/** Plugin rows of 24 px with a highlighted key; choosing a row reports its key (an empty
    key when the highlighted row is chosen again). */
class PluginChoiceList : public juce::Component, private juce::ListBoxModel
{
public:
    PluginChoiceList();
    ~PluginChoiceList() override;

    std::function<void (const juce::String& key)> onChoose;

    void setItems (std::vector<PluginChoice> items);
    void setHighlight (const juce::String& key);
    void selectRow (int index);
    int rowCount() const { return (int) choices.size(); }

    void resized() override;

private:
    int getNumRows() override { return (int) choices.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { selectRow (row); }
    juce::String getTooltipForRow (int row) override;

    juce::ListBox list;
    std::vector<PluginChoice> choices;
    juce::String highlight;
};

/** One plugin of the library for the popup. */
struct PluginFilterEntry
{
    juce::String key;
    juce::String name;
    int projectCount = 0;
    juce::String formats;
};

/** "1 project" or "COUNT projects". */
juce::String projectCountText (int n);

/** The plug icon of the main tab bar's plugins tab. */
juce::Path pluginsTabIconPath();

/** The plug icon of the plugin filter button, in a box of about 16 by 16. */
juce::Path plugIconPath();

class PluginFilterButton : public juce::Button
{
public:
    PluginFilterButton();

    std::function<void()> onClear;

    /** Mode 0 no filter, 1 one plugin, 2 projects with a plugin list, 3 with missing plugins. */
    void setFilterState (const juce::String& label, int projectCount, int mode, bool waiting);
    int preferredWidth() const;
    int minimumWidth() const;
    juce::String description() const;
    juce::Rectangle<int> clearZone() const;
    int mode() const { return filterMode; }

    bool popupOpen = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String filterLabel;
    int projectCount = 0;
    int filterMode = 0;
    bool waitingForScan = false;
    bool pressInClearArea = false;
};

class PluginFilterPopup : public juce::Component, public juce::TooltipClient
{
public:
    PluginFilterPopup();

    std::function<void()> onCloseRequest;
    std::function<void (const juce::String& kind, const juce::String& key, const juce::String& label)> onFilterChosen;

    void setCounts (int withList, int missing, bool installedKnown);
    void setScanning (int state);
    void setPlugins (std::vector<PluginFilterEntry> entries);
    void setActiveFilter (const juce::String& key);
    void clearActiveFilter();
    void resetSearch();
    int preferredHeight() const;
    juce::String footerText() const;
    SarnikTextField& searchField() { return search; }
    PluginChoiceList& choiceList() { return list; }

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    void rebuildList();
    int listHeight() const;
    void choose (const juce::String& kind);

    SarnikTextField search;
    juce::Label foundLabel;
    PluginChoiceList list;
    std::vector<PluginFilterEntry> entries;
    juce::String currentFilter;
    int withListCount = 0;
    int missingCount = 0;
    bool installedKnown = false;
    int scanState = 1;
};
} // namespace sarnik
