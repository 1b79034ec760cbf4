#pragma once

// Two children of the import dialog: the panel that shows a running read (its
// progress bar, the file being worked on with its step and the time left, the
// counts so far) above the log of its files, and after the read only the whole
// log with filter tabs; and the drop area of the idle dialog with its short
// hint animation of a folder dropping into a tray.

#include "App/Content/Library/LibraryRecords.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Library/ImportLogList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
using ImportClock = std::function<juce::uint32()>;


/** The drop area's animation at a time since its start: folder offset and alpha, border mix. */
struct DropHintFrame
{
    float offset = 40.0f;
    float alpha = 1.0f;
    float mix = 0.0f;
};
DropHintFrame dropHintFrame (juce::uint32 t);

class ImportPanel : public juce::Component, private juce::Timer
{
public:
    explicit ImportPanel (ImportClock clock);
    ~ImportPanel() override;

    std::function<void (const juce::File&)> onShowInExplorer;

    void setProgress (ImportProgress progress);
    void setDone (bool done);
    void resetEstimate() { estimateResetRequested = true; }
    juce::String copyText() const;
    juce::String timeLeftText() const;
    juce::String currentFileText() const;
    juce::String stepText() const;
    juce::String foundText() const;
    juce::String tabText (int tab) const;
    juce::Rectangle<int> tabBounds (int tab) const;
    bool showsTabs() const;
    std::vector<ImportListRow> visibleRows() const;
    int filter() const { return rowFilter; }
    void setFilter (int filter);
    ImportLogList& logList() { return log; }
    bool isAnimating() const { return isTimerRunning(); }

    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void layout();
    void giveRows (int scrollMode);
    void updateTimer();

    ImportProgress progress;
    ImportLogList log;
    juce::Rectangle<int> barArea, statsArea, tabsArea, statusArea;
    juce::uint32 currentNameStart = 0;
    juce::String lastCurrentName;
    float counter = 0.0f;
    bool done = false;
    int rowFilter = 0;
    ImportClock clock;
    bool estimateResetRequested = false;
    bool estimateArmed = false;
    juce::uint32 referenceTime = 0;
    double referenceFraction = 0.0;
};

class ImportDropArea : public juce::Component, private juce::Timer
{
public:
    explicit ImportDropArea (ImportClock clock);

    void setAnimationAllowed (bool allowed);
    void setDragState (bool dragOver, bool refused);
    void startAnimation();
    bool isAnimating() const { return isTimerRunning(); }
    bool isDragOver() const { return dragOver; }
    bool isRefused() const { return refused; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    ImportClock clock;
    juce::uint32 animationStart = 0;
    bool animationAllowed = false;
    bool dragOver = false;
    bool refused = false;
};
} // namespace sarnik
