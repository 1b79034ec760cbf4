#pragma once

// The box that helps to find a missing sample's file: the sample and where the
// project expects it, the files of that name a search of the sample folders
// found (each with a listen button, folder, size and date), and "Choose
// file...", "Cancel" and "Use this file". It runs no search and stores nothing:
// the main content feeds it candidates and handles its events. It lives in a
// call-out box that owns it.

#include "App/ProjectView/LocateBoxState.h"
#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
class SampleLocateBox : public juce::Component
{
public:
    explicit SampleLocateBox (LocateRequest request);
    ~SampleLocateBox() override;

    std::function<void (int)> onListen;
    std::function<void (int)> onUseFile;
    std::function<void()> onChooseFile;
    /** The box went without a chosen file: cancelled or closed. */
    std::function<void()> onClosed;

    void setCandidates (std::vector<LocateCandidate> candidates, bool someFoldersUnreadable);
    void setPlayingRow (int row);
    /** Clears every event, so that nothing reaches an owner that is going. */
    void clearEvents();
    /** Dismisses the call-out box that holds this box, if any. */
    void closeCallOut();

    const LocateBoxState& state() const { return model; }
    SarnikButton& chooseButton() { return choose; }
    SarnikButton& cancelButton() { return cancel; }
    SarnikButton& useButton() { return use; }
    int rowCount() const { return (int) rows.size(); }
    juce::Component* rowAt (int index);
    juce::Viewport& listViewport() { return viewport; }
    const LocateBoxLayout& currentLayout() const { return blocks; }

    /** Selects the row (an index outside the rows selects none). */
    void selectRow (int row);
    /** A click on a row: on its listen button it also asks to listen. */
    void rowClicked (int row, juce::Point<int> inRow);

    void paint (juce::Graphics& g) override;
    void resized() override;

    class Row;

private:
    void rebuild();
    juce::AttributedString infoText() const;
    juce::Rectangle<int> listArea() const;

    LocateBoxState model;
    LocateBoxLayout blocks;
    std::vector<std::unique_ptr<Row>> rows;
    juce::Component content;
    juce::Viewport viewport;
    SarnikButton choose, cancel, use;
};
} // namespace sarnik
