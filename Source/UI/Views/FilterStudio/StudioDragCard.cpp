/*
 * Copies a drag preview's texts, note picture and peaks into a DragCard, one WaveColumn per peak
 * in the same order, and has makeDragPicture turn it into the image.
 */
#include "UI/Views/FilterStudio/StudioDragCard.h"

#include "UI/Views/ProjectDetail/DragPicture.h"

namespace sarnik
{
juce::ScaledImage studioDragPicture (const DragPreview& preview)
{
    DragCard card;
    card.title = preview.title;
    card.kind = preview.format;
    card.detail = preview.facts;
    card.notes = preview.picture;
    card.peaks.reserve (preview.peaks.size());
    for (const auto& peak : preview.peaks)
        card.peaks.push_back (WaveColumn{peak.min, peak.max, peak.low, peak.mid, peak.high});
    return makeDragPicture (card);
}
} // namespace sarnik
