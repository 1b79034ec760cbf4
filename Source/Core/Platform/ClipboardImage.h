#pragma once

// Handing a picture to the system clipboard. On this system the picture is
// offered as "image/png" on the CLIPBOARD selection by xclip, which keeps
// serving it after this call until another program takes the clipboard.

#include <juce_core/juce_core.h>

namespace sarnik::platform
{
/** Offers the PNG bytes on the clipboard; false when there is nothing to offer, no
    display or no xclip, or xclip failed. Waits at most a few seconds. */
bool offerClipboardPng (const juce::MemoryBlock& png);
} // namespace sarnik::platform
