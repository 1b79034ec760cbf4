#pragma once

// The editor on the desktop as a window nobody sees: far off every screen, taking
// no clicks and no keys, its contents kept in a pixmap of its own (the X
// Composite extension) so that it can be read while it lies off screen. Plus
// the message dispatching that lets the plugin draw in between.

#include "Look/LookSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
/** The X window of the editor's peer; 0 for none. */
using LookWindowHandle = unsigned long;

inline constexpr int lookOffScreenPosition = -10000;

/** X errors are dropped, as the framework does in an application: one failed
    request of a plugin or of the framework (an atom that no window manager made)
    must not end the process. */
void ignoreX11Errors();

/** The user area of the primary display in logical pixels; (0, 0, 1280, 800) when
    the framework knows no display. */
juce::Rectangle<int> primaryUserArea();

/** Puts the editor on the desktop, off screen or centred on the primary display,
    and shows it; the native window, or 0 when no peer was made. */
LookWindowHandle prepareHiddenWindow (juce::Component& editor, bool centred);

/** Moves the window to the centre of the primary display's user area. */
void centreOnPrimaryMonitor (LookWindowHandle window);

void hideLookWindow (LookWindowHandle window);

/** The window's picture at its physical size; the empty snapshot on any failure. */
LookSnapshot captureWindowImage (LookWindowHandle window);

/** Runs the framework's messages (timers, X events, posted calls) for the time. */
void dispatchMessagesFor (int milliseconds);
} // namespace sarnik
