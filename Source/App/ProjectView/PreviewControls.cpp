/*
 * Holds the preview's button state and play position, and reports changes back so that the view
 * repaints or scrolls only when needed. PreviewPosition::set stores the position and may propose a
 * scroll, which the caller applies and passes in again as scrollX; headX then places the head from
 * the stored position.
 */
#include "App/ProjectView/PreviewControls.h"

#include <cmath>

namespace sarnik
{

bool ArrangementPlayButtonState::setState (int newState)
{
    if (newState == current)
        return false;
    current = newState;
    return true;
}

bool ArrangementPlayButtonState::setStatus (const juce::String& text)
{
    if (text == status)
        return false;
    status = text;
    return true;
}

juce::String ArrangementPlayButtonState::label() const
{
    if (current == playing)
        return TRANS ("Stop arrangement");
    if (current == preparing)
        return TRANS ("Preparing the arrangement");
    return TRANS ("Play arrangement");
}

juce::String ArrangementPlayButtonState::tooltip() const
{
    return status.isEmpty() ? label() : label() + "\n" + status;
}

juce::String ArrangementPlayButtonState::caption() const
{
    return current == playing ? TRANS ("Stop") : TRANS ("Play");
}

PreviewPosition::Update PreviewPosition::set (std::int64_t ticks, bool active, double pixelsPerTick, int scrollX,
                                              int timelineWidth, std::uint32_t nowMs)
{
    Update update;
    // While inactive, differing ticks are no change and are not stored.
    if (active == isActive && (! active || ticks == position))
        return update;
    position = ticks;
    isActive = active;
    update.changed = true;
    // During a hold the position is still stored; paging waits for the next changed position after
    // it.
    if (active && pixelsPerTick > 0.0 && ! hold.holds (nowMs))
    {
        const auto px = (int) std::llround ((double) ticks * pixelsPerTick);
        // At 0.5 pixels per tick, tick 960 lies at 480; a view 400 wide at scroll 0 has lost it
        // and moves to 480.
        if (px < scrollX || px >= scrollX + timelineWidth)
            update.scrollX = px;
    }
    return update;
}

std::optional<int> PreviewPosition::headX (double pixelsPerTick, int timelineX, int scrollX, int timelineWidth) const
{
    if (! isActive || pixelsPerTick <= 0.0)
        return std::nullopt;
    const int x = timelineX - scrollX + (int) std::llround ((double) position * pixelsPerTick);
    if (x < timelineX || x >= timelineX + timelineWidth)
        return std::nullopt;
    return x;
}

int previewNoticeCardHeight (float titleHeight, float introHeight, const std::vector<float>& bulletHeights)
{
    // Heights are rounded up one by one so that no block loses a fraction of its last line.
    int height = 22 + (int) std::ceil (titleHeight) + 12 + (int) std::ceil (introHeight) + 10;
    for (const auto bullet : bulletHeights)
        height += (int) std::ceil (bullet) + 10;
    return height + 8 + 32 + 22;
}

} // namespace sarnik
