#pragma once

// The small button in a track row of the plugin sound list that stands for a
// picture of the plugin window as saved in the project: a window icon and
// "Look" before there is one, a border running round in orange while it is
// made, the thumbnail when it is ready.

#include "UI/Views/Export/ExportSoundRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{

class PluginLookTile : public RowLookTile, private juce::Timer
{
public:
    /** 0 idle, 1 a picture is being made, 2 a picture is ready, 3 no picture can be made. */
    enum State
    {
        idle = 0,
        making = 1,
        ready = 2,
        unavailable = 3
    };

    PluginLookTile();
    ~PluginLookTile() override;

    /** A click inside the tile, except in the unavailable state: the row's tile event itself. */
    std::function<void()>& onClick = onTileClick;

    void setState (int state);
    void setPicture (const juce::Image& picture);
    int getState() const { return state; }
    const juce::Image& getPicture() const { return picture; }
    bool isRunning() const { return isTimerRunning(); }

    void setLookTileState (int newState) override { setState (newState); }
    int lookTileState() const override { return state; }
    void setLookTilePicture (const juce::Image& image) override { setPicture (image); }

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    /** As wide as "Look" in the interface language asks, 40 px at the least. */
    static int tileWidth();
    int idealWidth() const override { return tileWidth(); }

    /** The place of the tile in a row of the width. */
    static juce::Rectangle<int> boundsInRow (int rowWidth) { return { rowWidth - 100 - tileWidth(), 8, tileWidth(), 44 }; }

private:
    void timerCallback() override { repaint(); }

    int state = idle;
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookTile)
};

} // namespace sarnik
