#pragma once

// The cached picture scaled once, off the message thread, for the picture
// window and the tile, so neither scales when it paints.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{

/** The image shrunk with high quality to fit width x height; never enlarged; an
    invalid image stays invalid. */
juce::Image fitImageWithin (const juce::Image& image, int width, int height);

struct LookPictures
{
    juce::Image window;
    juce::Image thumbnail;
};

/** The PNG fitted into the largest size times the scale, and that fitted into 80 x 88. */
LookPictures scaleLookPicture (const juce::File& pictureFile, juce::Rectangle<int> largestSize, float scale);

/** The PNG fitted into 80 x 88. */
juce::Image loadLookThumbnail (const juce::File& pictureFile);

/** The size a picture may take on a display's user area: half its width up to 900 by
    55 % of its height up to 600. */
juce::Rectangle<int> pluginLookWindowSize (juce::Rectangle<int> displayArea);

/** The scale of the display that overlaps the area most; 1 when none overlaps it. */
float displayScaleAt (juce::Rectangle<int> area, const juce::Array<juce::Displays::Display>& displays);

/** The same over the desktop's displays. */
float displayScaleAt (juce::Rectangle<int> area);

/** The user area of the display overlapping the window most, else of the main display,
    else 1440 x 900 at the origin. */
juce::Rectangle<int> lookDisplayArea (std::optional<juce::Rectangle<int>> windowBounds,
                                      const juce::Array<juce::Displays::Display>& displays);

} // namespace sarnik
