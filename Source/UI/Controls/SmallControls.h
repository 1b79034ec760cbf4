#pragma once

// The small single-purpose controls: the text field, the on/off switch, the
// close and show-in-folder buttons, and the draggable divider.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class SarnikTextField : public juce::TextEditor
{
public:
    SarnikTextField();
    static int preferredHeight() { return 32; }

    /** Also keeps the colour, which the hint drawing below needs. */
    void setTextToShowWhenEmpty (const juce::String& text, juce::Colour colour);

    void paint (juce::Graphics& g) override;
    /** Draws the empty-text hint inside the border, where typed text starts (the framework
        draws it at the indent alone, under whatever the border leaves room for). */
    void paintOverChildren (juce::Graphics& g) override;
    void enablementChanged() override;
    /** A Ctrl key that is no editing key goes on to the window's commands. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::Colour hintColour { 0xff6a7078 };
};

class SarnikToggle : public juce::Button, private juce::Timer
{
public:
    SarnikToggle();
    ~SarnikToggle() override;

    std::function<void (bool)> onToggle;

    /** Stores the state; never calls onToggle. */
    void setOn (bool on, bool animate);
    bool isOn() const { return on; }
    float knobPosition() const { return position; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void clicked() override;

private:
    void timerCallback() override;
    void animateTo (float target);

    bool on = false;
    float position = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    juce::uint32 startTime = 0;
};

class CloseButton : public juce::Button
{
public:
    CloseButton();

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class RevealButton : public juce::Button
{
public:
    RevealButton();

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class VerticalResizer : public juce::Component
{
public:
    VerticalResizer();

    /** The horizontal movement since the previous call. */
    std::function<void (int)> onDrag;
    std::function<void()> onDragEnd;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    int lastScreenX = 0;
    bool dragging = false;
};
} // namespace sarnik
