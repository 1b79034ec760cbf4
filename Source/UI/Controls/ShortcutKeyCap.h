#pragma once

// One key of a command in the shortcuts window: a small rounded cap that shows the
// key, records a new key press when clicked and shows "Not available" for a moment
// when its key is refused.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class ShortcutKeyCap : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    enum Kind
    {
        defaultKey = 0,
        customKey = 1,
        emptyCap = 2,
        pendingKey = 3,
        /** A key of the window that is listed, not changed: drawn flat, without a frame. */
        fixedKey = 4
    };

    ShortcutKeyCap();
    ~ShortcutKeyCap() override;

    /** A key pressed while capturing (not Escape, Backspace or Delete). */
    std::function<void (const juce::KeyPress&)> onKeyPressed;
    /** Backspace or Delete while capturing, on a cap that holds a key. */
    std::function<void()> onRemoveKey;

    void setKey (const juce::String& text, int kind);
    const juce::String& getKeyText() const { return keyText; }
    int getKind() const { return kind; }
    bool isCapturing() const { return capturing; }
    bool showsNotAvailable() const { return notAvailable; }

    /** Kind 2 idle: 26 px; else 14 px more than the widest of the key and the two state texts. */
    int idealWidth() const;
    static int minimumWidth();
    /** "Not available" for 1200 ms. */
    void flashNotAvailable();
    void startCapture();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;

    static constexpr int flashMilliseconds = 1200;

private:
    void timerCallback() override;
    void stateChanged();

    juce::String keyText;
    int kind = emptyCap;
    bool capturing = false;
    bool notAvailable = false;
};
} // namespace sarnik
