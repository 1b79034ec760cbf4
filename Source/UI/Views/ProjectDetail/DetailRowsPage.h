#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{

/** A page of rows with a few text columns, drawn plainly; what a row holds is the owner's. */
class DetailRowsPage : public juce::Component
{
public:
    struct Row
    {
        juce::StringArray cells;
        /** Drawn with the missing colour and bar. */
        bool warn = false;
        bool dim = false;
    };
    static constexpr int rowHeight = 28;

    void setColumns (juce::StringArray titles, juce::Array<int> widths);
    void setRows (std::vector<Row> rows, const juce::String& emptyText);
    const std::vector<Row>& rows() const { return shown; }
    void setSelectedRow (int row);
    int selectedRow() const { return selected; }
    juce::Rectangle<int> rowArea (int row) const;

    std::function<void (int)> onRowClicked;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    juce::StringArray titles;
    juce::Array<int> widths;
    std::vector<Row> shown;
    juce::String empty;
    int selected = -1;
    int scrollY = 0;
};

} // namespace sarnik
