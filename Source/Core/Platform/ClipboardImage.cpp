/*
 * Prepares images for the clipboard in two independent ways: one function lays out pixels as a
 * packed device-independent bitmap in memory, the other hands a finished PNG to the X11 clipboard
 * through the xclip program. They share no state and may be called in any order.
 */
#include "Core/Platform/ClipboardImage.h"

#include "Core/Platform/ProcessSpawn.h"

namespace sarnik::platform
{
namespace
{
void putLittleEndian (std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (8 * i));
}
} // namespace

std::vector<std::uint8_t> packedDibBytes (int width, int height, const std::vector<std::uint32_t>& argb)
{
    // Both sides are widened before multiplying, so the product is not computed in int.
    if (width <= 0 || height <= 0 || argb.size() != (std::size_t) width * (std::size_t) height)
        return {};
    // A 40-byte header and 4 bytes per pixel: 2 by 3 pixels take 64 bytes. The zero fill also
    // supplies the header fields not set below, among them compression 0 for plain pixels.
    std::vector<std::uint8_t> bytes (40 + argb.size() * 4, 0);
    putLittleEndian (bytes, 0, 40, 4);
    putLittleEndian (bytes, 4, (std::uint32_t) width, 4);
    // A positive height declares the rows bottom-up, which the flipped row index below must match.
    putLittleEndian (bytes, 8, (std::uint32_t) height, 4);
    putLittleEndian (bytes, 12, 1, 2);
    putLittleEndian (bytes, 14, 32, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = argb[(std::size_t) y * (std::size_t) width + (std::size_t) x];
            // With 2 by 3 pixels, the top left one goes to 40 + (2 * 2 + 0) * 4 = 56, the start of
            // the last stored row.
            const auto at = 40 + ((std::size_t) (height - 1 - y) * (std::size_t) width + (std::size_t) x) * 4;
            // Little-endian 0xAARRGGBB is blue, green, red, alpha.
            putLittleEndian (bytes, at, pixel, 4);
        }
    return bytes;
}

bool offerClipboardPng (const juce::MemoryBlock& png)
{
    if (png.isEmpty() || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;
    // xclip reads the whole file before it forks to serve the selection, so the
    // file may go as soon as it returns.
    juce::TemporaryFile source (".png");
    if (! source.getFile().replaceWithData (png.getData(), png.getSize()))
        return false;
    return spawnAndWait ({ "xclip", "-selection", "clipboard", "-t", "image/png", "-i",
                           source.getFile().getFullPathName() },
                         5000)
           == 0;
}
} // namespace sarnik::platform
