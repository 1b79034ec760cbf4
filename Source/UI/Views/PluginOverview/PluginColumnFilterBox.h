#pragma once

// The popup of one column filter of the plugin table: ticked choices with
// their counts, a search over the labels (makers) or a typed year range
// (the date columns), Clear and Done.

#include "App/PluginOverview/PluginOverviewFilters.h"
#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

class PluginColumnFilterBox : public juce::Component
{
public:
    PluginColumnFilterBox (const juce::String& title, std::vector<PluginColumnFilterEntry>&& entries,
                           bool searchMode, bool yearMode);
    ~PluginColumnFilterBox() override;

    std::function<void (const juce::String&)> onToggle;
    std::function<void (std::optional<std::int32_t>, std::optional<std::int32_t>)> onYearsChanged;

    void setYears (std::optional<std::int32_t> from, std::optional<std::int32_t> to);
    void setChecked (const juce::String& key, bool checked);
    void clearChecks();
    void recount (const std::function<std::int32_t (const PluginColumnFilterEntry&)>& count);

    const std::vector<PluginColumnFilterEntry>& getEntries() const { return entries; }
    /** The entries the rows show, in their order. */
    std::vector<const PluginColumnFilterEntry*> shownEntries() const;
    juce::TextEditor& getSearchField() { return searchField; }
    juce::TextEditor& getFromField() { return fromField; }
    juce::TextEditor& getToField() { return toField; }
    SarnikButton& getClearButton() { return clearButton; }
    SarnikButton& getDoneButton() { return doneButton; }
    juce::Component& getRows();
    juce::Viewport& getViewport() { return viewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    class Rows;

private:
    void yearTyped();
    void clear();
    void done();
    void sortBySearchRules();
    void layoutRows();

    juce::String title;
    std::vector<PluginColumnFilterEntry> entries;
    bool searchMode = false;
    bool yearMode = false;
    juce::TextEditor searchField, fromField, toField;
    SarnikButton clearButton {TRANS ("Clear"), 2};
    SarnikButton doneButton {TRANS ("Done"), 1};
    std::unique_ptr<Rows> rows;
    juce::Viewport viewport;
    juce::Rectangle<int> fromLabelArea, toLabelArea, hintArea;
};

} // namespace sarnik
