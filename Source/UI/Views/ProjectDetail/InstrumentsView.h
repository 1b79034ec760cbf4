#pragma once

// The Instruments tab: one block per sampler instrument track with a header
// line (track, sampler kind, number of samples) and a grid of tiles, one per
// sample it plays, with the key range, file name and waveform. A click plays
// the sample, a drag takes its file out; the playing sample's tile shows its
// play position. The view plays nothing itself: it reports events.

#include "App/ProjectDetail/DetailRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace sarnik
{

class InstrumentsView : public juce::Component, public juce::TooltipClient, private juce::ScrollBar::Listener
{
public:
    /** A tile by its track and item index. */
    struct Item
    {
        int track = -1, item = -1;
        bool valid() const { return track >= 0 && item >= 0; }
        bool operator== (const Item& other) const { return track == other.track && item == other.item; }
    };

    InstrumentsView();
    ~InstrumentsView() override;

    /** A new project: back to the top, no hover, press or selection. */
    void resetTracks (const std::vector<InstrumentRow>& tracks);
    /** The same project's tiles with new contents: keeps scroll, hover and selection when the shape is the same. */
    void setTracks (const std::vector<InstrumentRow>& tracks);
    /** The sample player's sample (0 for none) and its progress 0..1. */
    void setPlayback (std::int64_t sampleId, double progress, bool valid);
    /** The selected tile's sample when it can play, else 0. */
    std::int64_t selectedPlayableItem() const;

    std::function<void (std::int64_t sampleId)> onPlayItem;
    std::function<void (std::int64_t sampleId)> onDragItem;

    int contentHeight() const { return height; }
    int scrollOffset() const { return offset; }
    const std::vector<juce::Rectangle<int>>& headerRects() const { return headers; }
    const std::vector<std::vector<juce::Rectangle<int>>>& tileRects() const { return tiles; }
    /** The tile at a point of the view; invalid for none. */
    Item tileAt (juce::Point<int> point) const;
    /** The tile drawn as playing; invalid for none. */
    Item playingTile() const;
    Item selected() const { return selectedItem; }
    Item hovered() const { return hoverItem; }
    /** A tile's area in the view, scrolled. */
    juce::Rectangle<int> tileArea (Item item) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    juce::String getTooltip() override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void layout();
    const InstrumentSampleRow* itemOf (Item item) const;
    void drawTile (juce::Graphics& g, juce::Rectangle<int> area, const InstrumentSampleRow& item, bool hovered,
                   bool playing) const;

    std::vector<InstrumentRow> rows;
    std::vector<juce::Rectangle<int>> headers;
    std::vector<std::vector<juce::Rectangle<int>>> tiles;
    int height = 0, offset = 0;
    Item selectedItem, hoverItem, pressedItem;
    bool dragStarted = false;
    std::int64_t playingKey = 0;
    double playProgress = 0.0;
    bool playValid = false;
    juce::ScrollBar bar { true };
};

} // namespace sarnik
