#pragma once

// Pictures of views drawn in tests, saved to build/screenshots for a person to look at.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
inline juce::Image snapshotSaved (juce::Component& view, const juce::String& name)
{
    auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const juce::File folder (SARNIK_SCREENSHOT_DIR);
    if (folder.createDirectory())
    {
        juce::FileOutputStream out (folder.getChildFile ("view-" + name + ".png"));
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    return image;
}
} // namespace sarnik
