#pragma once

// What the picture road needs of the plugin sound list, the picture window and
// the system's save chooser. The views implement these; the tests record them.

#include "Core/Database/Queries/PreviewProjects.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

/** Tile states: 0 idle, 1 making a picture, 2 picture shown. */
enum LookTileState
{
    lookIdle = 0,
    lookMaking = 1,
    lookShown = 2
};

class PluginSoundListPort
{
public:
    virtual ~PluginSoundListPort() = default;
    /** The projects and tracks the list shows. */
    virtual const std::vector<PreviewProject>& lookProjects() const = 0;
    virtual void setLookState (std::int64_t trackId, int state) = 0;
    virtual void setLookPicture (std::int64_t trackId, const juce::Image& thumbnail) = 0;
    /** A track row's status text. */
    virtual void previewStatus (std::int64_t trackId, const juce::String& text, bool busy) = 0;
    /** What a track's sound is other than its project's, as a preview's note says it. */
    virtual void previewNote (std::int64_t trackId, const juce::String& text) = 0;
    /** The screen bounds of the list's top-level window; none while it has none. */
    virtual std::optional<juce::Rectangle<int>> topLevelScreenBounds() const = 0;
};

class PluginLookWindowPort
{
public:
    virtual ~PluginLookWindowPort() = default;
    /** Where the user last put the window; set before each picture. */
    virtual void setRememberedPosition (std::optional<juce::Point<int>> position) = 0;
    virtual void setPicture (const juce::Image& picture, float scale, const juce::String& title, juce::Time made,
                             juce::Rectangle<int> displayArea) = 0;
    virtual void setStatusText (const juce::String& text) = 0;
    /** The native window handle; null while the window has no native peer. */
    virtual void* nativeHandle() const = 0;

    /** The top-left corner after the user moved the window. */
    std::function<void (juce::Point<int>)> onPositionChanged;
    std::function<void()> onCopy;
    std::function<void()> onSaveAs;
};

/** The system's file chooser in save mode. */
class LookSaveChooser
{
public:
    virtual ~LookSaveChooser() = default;
    /** Opens without blocking; the answer is the chosen file, or the empty file when the user cancelled. */
    virtual void launch (const juce::String& title, const juce::File& suggested, const juce::String& pattern,
                         bool warnAboutOverwriting, std::function<void (const juce::File&)> answer) = 0;
};

} // namespace sarnik
