#pragma once

// What the picture window's "Copy" and "Save as..." do with the cached PNG,
// and how its position is remembered. Message thread.

#include "App/Shell/UiStateSettings.h"
#include "UI/Views/PluginLook/PluginLookPorts.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sarnik
{

class PluginLookState;

/** The picture as a packed device-independent bitmap (packedDibBytes); empty for an
    invalid image. The image holds premultiplied colours, so a half-transparent
    colour comes back rounded. */
std::vector<std::uint8_t> clipboardDibBytes (const juce::Image& image);

/** Puts the picture on the clipboard; false when the file is no picture or the
    clipboard did not take it. */
bool copyImageToClipboard (const juce::File& pictureFile, void* ownerWindow);

/** "Copy": the status text tells a failure. */
void copyPluginLookPicture (PluginLookWindowPort& window, const juce::File& pictureFile);

/** "Save as...": opens the chooser in the last folder with the title as file name. */
void savePluginLookPicture (PluginLookState& state, SettingsStore& settings,
                            const std::shared_ptr<PluginLookWindowPort>& window, const juce::File& pictureFile,
                            const juce::String& title);

/** The chooser's answer: the picture is saved as ".png", replacing a file only through
    a temporary beside it; a changed name that exists is asked about again. */
void finishSavePluginLookPicture (PluginLookState& state, SettingsStore& settings,
                                  const std::weak_ptr<PluginLookWindowPort>& window, const juce::File& pictureFile,
                                  const juce::File& chosen);

/** The window's move callback. */
void storeLookWindowPosition (PluginLookState& state, SettingsStore& settings, juce::Point<int> position);

/** The window's "Copy" and "Save as..." for one picture. */
void wirePluginLookWindowActions (const std::shared_ptr<PluginLookWindowPort>& window, PluginLookState& state,
                                  SettingsStore& settings, const juce::File& pictureFile, const juce::String& title);

/** The system's file chooser. */
std::unique_ptr<LookSaveChooser> makeNativeLookSaveChooser();

} // namespace sarnik
