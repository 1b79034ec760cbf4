/*
 * Shows one key of a command and records a replacement for it. A click, or Return or Space while
 * the cap has the focus, starts a capture; the next key press ends it and is dropped, reported as
 * a removal or handed to onKeyPressed. The pressed key is not stored here: the text changes only
 * through setKey, and flashNotAvailable shows a refusal. The kind and the two flags, capturing and
 * notAvailable, decide text, colours and width, so each change of a flag goes through
 * stateChanged, which lays out the parent again.
 */
#include "UI/Controls/ShortcutKeyCap.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

namespace
{
int textWidth (const juce::String& text)
{
    return (int) std::ceil (uiFont (12.0f, false).getStringWidthFloat (text));
}
} // namespace

ShortcutKeyCap::ShortcutKeyCap()
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ShortcutKeyCap::~ShortcutKeyCap()
{
    stopTimer();
}

void ShortcutKeyCap::setKey (const juce::String& text, int newKind)
{
    keyText = text;
    kind = newKind;
    const auto addSecond = TRANS ("Add a second key");
    setTitle (kind == emptyCap ? addSecond : text);
    setTooltip (kind == emptyCap   ? addSecond
                : kind == fixedKey ? TRANS ("This key belongs to the window and cannot be changed.")
                                   : TRANS ("Click and press the new keys. Backspace removes the key."));
    repaint();
}

int ShortcutKeyCap::minimumWidth()
{
    return 14 + juce::jmax (textWidth (TRANS ("Not available")), textWidth (TRANS ("Press keys...")));
}

int ShortcutKeyCap::idealWidth() const
{
    // An idle empty cap needs room for its plus sign only. Once it captures or flashes it takes
    // the full width, since it then shows one of the state texts.
    if (kind == emptyCap && !capturing && !notAvailable)
        return 26;
    return juce::jmax (textWidth (keyText) + 14, minimumWidth());
}

void ShortcutKeyCap::stateChanged()
{
    // The parent's own size has not changed, so nothing else would make it lay out again and read
    // the new idealWidth().
    if (auto* parent = getParentComponent())
        parent->resized();
    repaint();
}

void ShortcutKeyCap::startCapture()
{
    // The flags are set before stateChanged, because the parent's layout measures the cap by them.
    capturing = true;
    notAvailable = false;
    stopTimer();
    grabKeyboardFocus();
    stateChanged();
}

void ShortcutKeyCap::flashNotAvailable()
{
    notAvailable = true;
    stateChanged();
    // Starting a running timer begins its interval anew, so a second refusal shows for the full
    // time.
    startTimer (flashMilliseconds);
}

void ShortcutKeyCap::timerCallback()
{
    stopTimer();
    notAvailable = false;
    stateChanged();
}

void ShortcutKeyCap::mouseDown (const juce::MouseEvent&)
{
    startCapture();
}

bool ShortcutKeyCap::keyPressed (const juce::KeyPress& key)
{
    if (!capturing)
    {
        if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
        {
            // Return and Space with a modifier are left unhandled, so that a parent can still use
            // them.
            if (key.getModifiers().isAnyModifierKeyDown())
                return false;
            startCapture();
            return true;
        }
        return false;
    }
    // The capture ends before any callback runs, so a handler may start a new one or flash the cap
    // without it being undone here.
    capturing = false;
    stateChanged();
    if (key.isKeyCode (juce::KeyPress::escapeKey) && !key.getModifiers().isAnyModifierKeyDown())
        return true;
    // Only the bare keys remove: Ctrl+Backspace, for example, goes on to onKeyPressed as a new
    // key.
    if ((key.isKeyCode (juce::KeyPress::backspaceKey) || key.isKeyCode (juce::KeyPress::deleteKey))
        && !key.getModifiers().isAnyModifierKeyDown())
    {
        if (kind != emptyCap && onRemoveKey)
            onRemoveKey();
        return true;
    }
    if (onKeyPressed)
        onKeyPressed (key);
    return true;
}

void ShortcutKeyCap::focusLost (FocusChangeType)
{
    if (!capturing)
        return;
    // Losing the focus cancels the capture without a callback, as the next key would go elsewhere.
    capturing = false;
    stateChanged();
}

void ShortcutKeyCap::paint (juce::Graphics& g)
{
    auto border = colour (lineHi);
    auto textColour = colour (text);
    if (kind == customKey)
    {
        border = colour (accentDark);
        textColour = colour (accentHi);
    }
    else if (kind == pendingKey)
    {
        border = colour (warning);
        textColour = colour (warning);
    }
    else if (kind == emptyCap)
    {
        textColour = colour (textFaint);
    }
    // Capturing overrides the colours of the kind chosen above.
    if (capturing)
    {
        border = colour (accent);
        textColour = colour (accent);
    }
    else if (kind == defaultKey && isMouseOver())
    {
        border = colour (textFaint);
    }

    if (kind == fixedKey)
    {
        g.setColour (colour (textSoft));
        g.setFont (uiFont (12.0f, false));
        g.drawText (keyText, getLocalBounds().reduced (3, 0), juce::Justification::centred, true);
        return;
    }

    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (colour (capturing ? panelDark : panel));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (border);
    if (kind == emptyCap && !capturing)
    {
        juce::Path outline;
        outline.addRoundedRectangle (box, 4.0f);
        juce::Path dashed;
        const float dashes[] = {3.0f, 2.0f};
        // The dashes are 3 px with gaps of 2 px. The result is an outline to be filled, not a line
        // to be stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.fillPath (dashed);
    }
    else
    {
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }

    juce::String shown = kind == emptyCap ? juce::String ("+") : keyText;
    if (capturing)
        shown = TRANS ("Press keys...");
    else if (notAvailable)
        shown = TRANS ("Not available");
    g.setColour (textColour);
    g.setFont (uiFont (12.0f, false));
    g.drawText (shown, getLocalBounds().reduced (3, 0), juce::Justification::centred, true);
}
} // namespace sarnik
