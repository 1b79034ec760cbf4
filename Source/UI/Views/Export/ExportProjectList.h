#pragma once

// The projects of an export of several projects: one row each with its state,
// name, result and time; the running row is taller and carries the project's
// five stations in compact form.

#include "App/Export/ExportViewRecords.h"
#include "UI/Views/Export/ExportStations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class ExportProjectList : public juce::Component
{
public:
    struct Columns
    {
        int name = 0;
        int result = 0;
        int time = 70;
    };

    ExportProjectList();
    ~ExportProjectList() override;

    std::function<void()> onStationsStep;
    /** A click on a row that has a report of its own, with the row's index. */
    std::function<void (int)> onRowClicked;

    void setProjects (std::vector<ExportProjectRow> rows);
    const std::vector<ExportProjectRow>& projects() const { return rows; }
    void scrollToRow (int index);
    int rowTop (int index) const;
    int rowHeight (int index) const;
    static int rowHeight (const ExportProjectRow& row) { return row.state == 1 ? 58 : 32; }
    int runningRow() const;
    /** The row at a y of the rows' body (its scrolled position), or -1. */
    int rowAt (int bodyY) const;
    static Columns columnWidths (int width);
    bool isRunningRowVisible() const;
    int stationsTop() const;

    ExportStations& stations() { return strip; }
    juce::Viewport& viewport() { return view; }
    /** The rows' component inside the viewport, where clicks land. */
    juce::Component& rowsBody() { return body; }

    static void drawStateIcon (juce::Graphics& g, int state, float centreY);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    class Body : public juce::Component
    {
    public:
        explicit Body (ExportProjectList& owner) : list (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        ExportProjectList& list;
    };

    int totalHeight() const;

    std::vector<ExportProjectRow> rows;
    int running = -1;
    juce::Viewport view;
    Body body { *this };
    ExportStations strip { ExportStations::compact };
};
} // namespace sarnik
