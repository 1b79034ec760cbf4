#pragma once

// Handing a picture to the system clipboard. On this system the picture is
// offered as "image/png" on the CLIPBOARD selection by xclip, which keeps
// serving it after this call until another program takes the clipboard.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik::platform
{
/** A packed device-independent bitmap as another system's clipboard takes it: the
    40-byte header, then the rows bottom-up without gaps, each pixel blue, green, red,
    alpha. The pixels come top row first as 0xAARRGGBB, not premultiplied. Empty when
    the size does not match the pixels or is not above 0. */
std::vector<std::uint8_t> packedDibBytes (int width, int height, const std::vector<std::uint32_t>& argb);

/** Offers the PNG bytes on the clipboard; false when there is nothing to offer, no
    display or no xclip, or xclip failed. Waits at most a few seconds. */
bool offerClipboardPng (const juce::MemoryBlock& png);
} // namespace sarnik::platform
