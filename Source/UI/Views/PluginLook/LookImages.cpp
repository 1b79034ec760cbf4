/*
 * Decodes a cached picture file, shrinks it for the picture window and the tile, and works out the
 * room and scale a display offers. Both loaders go through loadPicture and fitImageWithin, so a
 * missing or unreadable file travels on as an invalid image instead of an error. The display
 * functions share one overlap search, and a null from it leads to their fallbacks.
 */
#include "UI/Views/PluginLook/LookImages.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr int thumbnailWidth = 80;
constexpr int thumbnailHeight = 88;

// On equal overlap the earlier display wins, and an area that is empty or off every display gives
// null. The pointer leads into the passed array and must not outlive it.
const juce::Displays::Display* displayOverlapping (juce::Rectangle<int> area,
                                                   const juce::Array<juce::Displays::Display>& displays)
{
    const juce::Displays::Display* found = nullptr;
    juce::int64 most = 0;
    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (area);
        const auto size = (juce::int64) overlap.getWidth() * overlap.getHeight();
        if (size > most)
        {
            most = size;
            found = &display;
        }
    }
    return found;
}

juce::Image loadPicture (const juce::File& pictureFile)
{
    if (! pictureFile.existsAsFile())
        return {};
    return juce::ImageFileFormat::loadFrom (pictureFile);
}
} // namespace

juce::Image fitImageWithin (const juce::Image& image, int width, int height)
{
    if (! image.isValid())
        return {};
    // The smaller ratio keeps the proportions: 1600 x 1000 into 900 x 600 takes 0.5625 and becomes
    // 900 x 563.
    const auto f = std::min ({ (double) width / image.getWidth(), (double) height / image.getHeight(), 1.0 });
    if (f >= 1.0)
        return image;
    // A very flat picture could round to nothing: 2000 x 3 into 80 x 88 gives a height of 0.12,
    // which is raised to 1.
    const auto w = std::max (1, (int) std::lround (image.getWidth() * f));
    const auto h = std::max (1, (int) std::lround (image.getHeight() * f));
    return image.rescaled (w, h, juce::Graphics::highResamplingQuality);
}

LookPictures scaleLookPicture (const juce::File& pictureFile, juce::Rectangle<int> largestSize, float scale)
{
    LookPictures pictures;
    pictures.window = fitImageWithin (loadPicture (pictureFile), (int) std::lround (largestSize.getWidth() * scale),
                                      (int) std::lround (largestSize.getHeight() * scale));
    // Taken from the reduced picture, so the file is decoded only once.
    pictures.thumbnail = fitImageWithin (pictures.window, thumbnailWidth, thumbnailHeight);
    return pictures;
}

juce::Image loadLookThumbnail (const juce::File& pictureFile)
{
    return fitImageWithin (loadPicture (pictureFile), thumbnailWidth, thumbnailHeight);
}

juce::Rectangle<int> pluginLookWindowSize (juce::Rectangle<int> displayArea)
{
    // For 1920 x 1040 this gives 900 x 572: half the width, 960, hits its cap and the height does
    // not.
    return { 0, 0, std::min (displayArea.getWidth() / 2, 900), std::min (displayArea.getHeight() * 55 / 100, 600) };
}

float displayScaleAt (juce::Rectangle<int> area, const juce::Array<juce::Displays::Display>& displays)
{
    const auto* display = displayOverlapping (area, displays);
    return display != nullptr ? (float) display->scale : 1.0f;
}

float displayScaleAt (juce::Rectangle<int> area)
{
    return displayScaleAt (area, juce::Desktop::getInstance().getDisplays().displays);
}

juce::Rectangle<int> lookDisplayArea (std::optional<juce::Rectangle<int>> windowBounds,
                                      const juce::Array<juce::Displays::Display>& displays)
{
    if (windowBounds)
        if (const auto* display = displayOverlapping (*windowBounds, displays))
            return display->userArea;
    for (const auto& display : displays)
        if (display.isMain)
            return display.userArea;
    return { 0, 0, 1440, 900 };
}

} // namespace sarnik
