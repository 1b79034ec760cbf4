#pragma once

// The two small views of a library read and the library update: the chip in
// the window's head with its ring and "DONE / TOTAL" (or the update's result),
// and the content of the update's call-out with its texts, progress bar and
// buttons.

#include "Core/Update/Scan/LibraryUpdate.h"
#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class ReadingProgressChip : public juce::Component
{
public:
    ReadingProgressChip();

    std::function<void()> onClick;
    std::function<void()> onVisibilityChanged;

    /** 1 while the running work is the library update. */
    void setState (int mode);
    void setReading (bool reading);
    void setReadingCounts (int done, int total);
    /** 0 none, 1 paused, 2 updated, 3 failed, with the paused counts. */
    void setProgress (int status, int pausedDone, int pausedTotal);
    /** 0 ring and text, 1 counts only, 2 ring only. */
    void setVisibleState (int level);
    juce::String text() const;
    int status() const { return resultStatus; }
    bool isReading() const { return running; }

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void updateVisibility();

    int mode = 0;
    int resultStatus = 0;
    int displayLevel = 0;
    int pausedDone = 0, pausedTotal = 0;
    int done = 0, total = 0;
    bool running = false;
};

/** The content of the library update's call-out: 340 px wide, as high as its texts. States:
    0 running, 1 stopping after the current project, 2 paused, 3 finished, 4 failed. */
class LibraryUpdateBox : public juce::Component
{
public:
    LibraryUpdateBox();

    std::function<void()> onPause, onContinue, onDetails, onOk;

    void setState (int state, LibraryUpdateBoxContent content);
    int preferredHeight() const;
    int state() const { return boxState; }
    SarnikButton& pauseButton() { return pause; }
    SarnikButton& continueButton() { return resume; }
    SarnikButton& detailsButton() { return details; }
    SarnikButton& okButton() { return ok; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Walks the content; draws it when g is given. Returns the content's height. */
    int layoutContent (juce::Graphics* g) const;

    int boxState = 0;
    LibraryUpdateBoxContent content;
    SarnikButton pause, resume, details, ok;
};
} // namespace sarnik
