#pragma once

// The one-time notice before the first arrangement preview: what the preview
// leaves out (plugins, the mix, the real instruments). A modal overlay over
// the whole window; it closes on "Got it", Escape, a press outside its card or
// any attempt to use another part of the window, and calls back once.

#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{

class PreviewNoticeOverlay : public juce::Component
{
public:
    explicit PreviewNoticeOverlay (std::function<void()> onDismiss);

    juce::Rectangle<int> cardBounds() const;
    void dismiss();
    SarnikButton& gotItButton() { return gotIt; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void inputAttemptWhenModal() override;

    static juce::StringArray bulletTexts();

private:
    juce::Rectangle<int> contentArea() const { return cardBounds().reduced (22); }

    std::function<void()> dismissed;
    SarnikButton gotIt;
    bool closing = false;
};

/** Shows the notice over the anchor's window; false (and onDismiss dropped
    uncalled) without an anchor. */
bool showPreviewNotice (juce::Component* anchor, std::function<void()> onDismiss);

} // namespace sarnik
