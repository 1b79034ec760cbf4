#pragma once

// The import notes tab: what the import of a project reported, one row per
// note with its details, sortable by either column. A row that stands for
// something left out carries a yellow bar, and the line under the table
// counts those rows. The user's row is kept by its text across new projects
// and sorts.

#include "App/ProjectView/FindingsRows.h"
#include "UI/Controls/SarnikTableHeader.h"
#include "UI/Views/ProjectTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{

class FindingsView : public juce::Component
{
public:
    FindingsView();
    ~FindingsView() override;

    void setNotes (std::vector<ImportNoteRow> rows);
    /** The stored column layout; sorts by the restored sort column. */
    void restoreColumns (const juce::String& state);

    std::function<void (juce::String)> onColumnStateChanged;

    const FindingsRows& rows() const { return findings; }
    juce::TableListBox& table() { return list; }
    SarnikTableHeader& header() { return *tableHeader; }
    /** The line under the table. */
    juce::String summaryText() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    class Model;
    void sortBy (int column, bool forwards);
    /** The table shows the kept row alone: every other row is deselected first. */
    void reselect();

    std::unique_ptr<Model> model;
    KeylessTableListBox list;
    SarnikTableHeader* tableHeader = nullptr;
    FindingsRows findings;
    bool reselecting = false;
};

} // namespace sarnik
