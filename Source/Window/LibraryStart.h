#pragma once

// Opens the library on a thread of its own so that the message thread stays
// responsive, shows a wait window when that takes half a second or longer, and
// hands the outcome to the application on the message thread exactly once.

#include "UI/Controls/LoadingCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace sarnik
{
class LibraryStart : public juce::Thread, private juce::Timer
{
public:
    using Open = std::function<juce::String()>;
    using Ready = std::function<void (const juce::String&)>;

    LibraryStart (Open open, Ready ready, double waitViewDelaySeconds);
    /** Stops the timer, waits for the thread, then removes the wait window. */
    ~LibraryStart() override;

    void start();
    bool isDelivered() const { return delivered; }
    bool isWaitWindowShown() const { return waitWindow != nullptr; }

    static constexpr int tickMs = 33;

private:
    void run() override;
    void timerCallback() override;
    void showWaitWindow();
    void removeWaitWindow();
    void deliver();

    Open open;
    Ready ready;
    double delay;
    double startTime = 0.0;
    juce::String result;
    std::atomic<bool> done{false};
    bool delivered = false;
    std::unique_ptr<UpdateWaitView> waitView;
    std::unique_ptr<juce::DocumentWindow> waitWindow;
};
} // namespace sarnik
