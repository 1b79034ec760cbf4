#pragma once

// The view side of the arrangement preview apart from its drawing: the play
// button's state with its label and tooltip, the play position that pages
// the timeline along, and the height of the one-time notice's card.

#include "App/ProjectView/PlayHeads.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

class ArrangementPlayButtonState
{
public:
    enum State
    {
        idle = 0,
        preparing = 1,
        playing = 2,
    };

    /** Returns whether anything changed (the button then repaints). */
    bool setState (int newState);
    /** Extra tooltip lines from the preview; returns whether they changed. */
    bool setStatus (const juce::String& text);

    int state() const { return current; }
    /** A preparing preview cannot be clicked. */
    bool enabled() const { return current != preparing; }
    juce::String label() const;
    juce::String tooltip() const;
    /** "Stop" while playing, else "Play". */
    juce::String caption() const;

private:
    int current = idle;
    juce::String status;
};

/** The preview's play position on the timeline; a new position pages the
    timeline so that the play head stands at its left edge once it leaves the
    view, unless the user scrolled a moment ago. */
class PreviewPosition
{
public:
    struct Update
    {
        bool changed = false;
        /** Where the timeline scrolls to, none to stay. */
        std::optional<int> scrollX;
    };

    /** pixelsPerTick is 0 while the length or the timeline width is unknown. */
    Update set (std::int64_t ticks, bool active, double pixelsPerTick, int scrollX, int timelineWidth,
                std::uint32_t nowMs);
    /** A user scroll: the position is not followed for a while. */
    void holdFollow (std::uint32_t nowMs) { hold.hold (nowMs); }

    bool active() const { return isActive; }
    std::int64_t ticks() const { return position; }

    /** The play head's x in the timeline, none when it is not shown. */
    std::optional<int> headX (double pixelsPerTick, int timelineX, int scrollX, int timelineWidth) const;

private:
    std::int64_t position = 0;
    bool isActive = false;
    FollowHold hold;
};

/** The notice card's height for the laid-out heights of its title, intro and bullets. */
int previewNoticeCardHeight (float titleHeight, float introHeight, const std::vector<float>& bulletHeights);

} // namespace sarnik
