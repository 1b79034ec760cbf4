/*
 * Runs the open callback on a worker thread while a timer on the message thread polls for its end.
 * start() launches both, run() stores the result and raises done, and the next tick that sees done
 * delivers it. Ticks before that bring up the wait window once the delay has passed and move its
 * animation.
 */
#include "Window/LibraryStart.h"

#include "UI/Look/Palette.h"

namespace sarnik
{
LibraryStart::LibraryStart (Open openCallback, Ready readyCallback, double waitViewDelaySeconds)
    : juce::Thread ("Sarnik library start"), open (std::move (openCallback)), ready (std::move (readyCallback)),
      delay (waitViewDelaySeconds)
{
}

LibraryStart::~LibraryStart()
{
    stopTimer();
    // The opening is never cut short: a half-opened library is worse than a slow quit.
    while (isThreadRunning())
        waitForThreadToExit (100);
    removeWaitWindow();
}

void LibraryStart::start()
{
    startTime = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    // Without a thread the opening runs right here and blocks the caller; the timer started below
    // still delivers its result.
    if (!startThread())
        run();
    startTimer (tickMs);
}

void LibraryStart::run()
{
    result = open ? open() : juce::String();
    // Raised after the result is written, so a tick that sees the flag reads a finished string.
    done.exchange (true);
}

void LibraryStart::timerCallback()
{
    if (done.load() && !delivered)
    {
        deliver();
        return;
    }
    const double elapsed = juce::Time::getMillisecondCounterHiRes() / 1000.0 - startTime;
    if (waitWindow == nullptr && elapsed >= delay)
        showWaitWindow();
    if (waitView != nullptr)
        waitView->setAnimationTime (elapsed);
}

void LibraryStart::deliver()
{
    stopTimer();
    removeWaitWindow();
    delivered = true;
    if (ready)
        ready (result);
}

void LibraryStart::showWaitWindow()
{
    waitView = std::make_unique<UpdateWaitView>();
    waitView->setSize (460, 210);
    waitWindow = std::make_unique<juce::DocumentWindow> ("Sarnik", juce::Colour (palette::background), 0, true);
    waitWindow->setUsingNativeTitleBar (true);
    waitWindow->setContentNonOwned (waitView.get(), true);
    waitWindow->centreWithSize (waitWindow->getWidth(), waitWindow->getHeight());
    waitWindow->setVisible (true);
}

void LibraryStart::removeWaitWindow()
{
    // The window shows the view without owning it, so it must let go of it first.
    waitWindow.reset();
    waitView.reset();
}
} // namespace sarnik
