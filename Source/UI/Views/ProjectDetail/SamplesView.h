#pragma once

// The "Samples" tab of the project detail view: one row per audio file the
// project uses, under the shared sortable header, with the waveform or, for a
// missing file, a framed cell that offers "Locate..."; a row menu, file drops
// onto a missing sample's row, the locate box and the bar that reports a
// sample choice with its Undo. A pure view: it runs no query and stores
// nothing; the main content pushes rows and play state in and handles every
// event. Rows, selection and the play head are kept by the rows' keys.

#include "App/ProjectDetail/DetailRows.h"
#include "UI/Controls/SampleChoiceBar.h"
#include "UI/Controls/SarnikTableHeader.h"
#include "UI/Views/ProjectDetail/SampleCells.h"
#include "UI/Views/ProjectDetail/SampleLocateBox.h"
#include "UI/Views/ProjectTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sarnik
{

class SamplesView : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    private juce::Timer,
                    private juce::KeyListener
{
public:
    SamplesView();
    ~SamplesView() override;

    // From the main content.
    void setSamples (std::vector<SampleRow> rows);
    void restoreColumns (const juce::String& state);
    void setPlayingSample (const juce::String& key);
    void setPlayMode (bool isLoading) { loading = isLoading; }
    void setSampleStatus (const juce::String& key, const juce::String& text);
    void setPlayback (std::optional<double> progress, std::optional<double> lengthSeconds);
    void setMotionWaves (bool on);
    juce::StringArray missingSampleNames() const;
    void scrollToFirstMissing();
    std::int64_t selectedPlayableSampleId() const;
    /** Opens the locate box for the row in a call-out box that owns it; null when the row is
        not listed or the view is not on screen. */
    SampleLocateBox* showLocateBox (const juce::String& key, LocateRequest request);
    void showChoiceBar (const juce::String& title, const juce::String& detail);
    void hideChoiceBar();
    /** Set while a drag of the program's own files runs: no drops then. */
    bool outgoingDrag = false;

    // Events; each is skipped when not set.
    std::function<void (const juce::String&)> onDragSample;
    std::function<void (const std::vector<juce::String>&)> onSaveSamples;
    std::function<void (const juce::String&, double)> onPlayFrom;
    std::function<void (const juce::String&)> onTogglePlay;
    std::function<void (const juce::String&)> onColumnStateChanged;
    std::function<void (const juce::String&)> onLocate;
    std::function<void (const juce::String&)> onRevealSample;
    std::function<void (const juce::String&)> onCopyOriginalPath;
    std::function<void (const juce::String&)> onChooseFile;
    std::function<void (const juce::String&)> onForgetChoice;
    std::function<void (const juce::String&, const juce::String&)> onUseFile;
    std::function<bool (const juce::String&)> onCanUseFile;
    std::function<void()> onUndoChoice;
    std::function<void()> onChoiceBarClosed;

    // What tests and the detail view read.
    const std::vector<SampleRow>& shownRows() const { return shown; }
    const std::set<juce::String>& selectedKeys() const { return selection; }
    const juce::String& currentKey() const { return current; }
    const juce::String& hoverKey() const { return hover; }
    const juce::String& dropKey() const { return dropTarget; }
    juce::TableListBox& table() { return list; }
    SarnikTableHeader& header() { return *head; }
    SampleChoiceBar& choiceBar() { return bar; }
    /** A cell's bounds in this view's coordinates; empty for a row or column not shown. */
    juce::Rectangle<int> cellArea (int row, int columnId) const;
    int rowAt (juce::Point<int> inView) const;
    /** The row menu as it would open for a right click on the row (ids 1 to 6). */
    juce::PopupMenu rowMenu (int row);
    void applyMenuResult (int row, int result);
    void cellClicked (int row, int columnId, const juce::MouseEvent& event);
    juce::String cellTooltip (int row, int columnId) const;
    void sortBy (int columnId, bool forwards);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    class Model;
    friend class Model;

    void timerCallback() override;
    void refreshTable();
    void restoreSelection();
    void rebuildSelectedKeys();
    void updateHover (juce::Point<int> inView);
    void updateDropTarget (const juce::StringArray& files, std::optional<juce::Point<int>> at);
    void repaintRowsOfKey (const juce::String& key);
    bool isPlayingRow (const SampleRow& row) const { return row.key.isNotEmpty() && row.key == playingKey; }
    const PreviewPlayhead* playheadFor (const SampleRow& row) const;
    const SampleRow* rowPtr (int row) const;
    static double now();

    std::vector<SampleRow> allRows, shown;
    std::set<juce::String> selection;
    juce::String current;
    int updateDepth = 0;
    juce::String playingKey;
    bool loading = false;
    std::optional<double> playPosition;
    PreviewPlayhead playhead;
    bool motionWaves = true;
    std::map<juce::String, juce::String> statusByKey;
    juce::String hover, dropTarget, dropFileName;
    bool restoring = false;
    /** The grip row pressed (-1 for none) and whether its drag has started. */
    int gripRow = -1;
    bool gripDragged = false;

    std::unique_ptr<Model> model;
    /** Owned by the table. */
    SarnikTableHeader* head = nullptr;
    KeylessTableListBox list;
    SampleChoiceBar bar;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplesView)
};
} // namespace sarnik
