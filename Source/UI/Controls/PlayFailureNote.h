#pragma once

// The note shown where Play was pressed when nothing could play: a small box
// beside the pressed control that says what went wrong and what to do. It
// shows again at every press and goes after a few seconds or at a click.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
class PlayFailureNote : public juce::Component, private juce::Timer
{
public:
    PlayFailureNote();

    /** Shows the text beside the target, in the parent's coordinates; the note becomes the
        parent's child on top of the others and stays inside it. */
    void show (juce::Component& parent, juce::Rectangle<int> target, const juce::String& text);
    juce::String text() const { return message; }
    /** Takes the note away at once. */
    void dismiss();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    static constexpr int shownMs = 6000;
    static constexpr int maxWidth = 320;

private:
    void timerCallback() override { dismiss(); }
    juce::TextLayout layoutFor (float width) const;

    juce::String message;
};
} // namespace sarnik
