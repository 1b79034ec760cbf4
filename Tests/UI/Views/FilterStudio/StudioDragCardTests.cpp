// The card of a drag out of the filter studio, painted from its preview: the
// waveform's peak records become the card's wave, a pattern's notes its notes.

#include "Support/Pixels.h"
#include "UI/Views/FilterStudio/StudioDragCard.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;

// Two flags per case decide what the preview carries. The same painted card is then searched for
// two colours: near-orange pixels show that notes were drawn, near-brown ones that a wave was. A
// case with neither must give the low card and neither colour.
TEST (StudioDragCard, aSamplesPeaksDrawItsWaveAndAPatternsNotesItsNotes)
{
    const juce::Rectangle<int> strip (10, 12, 348, 82);
    struct Case
    {
        const char* what;
        bool notes, peaks;
        int height;
        bool orange, brown;
    };
    const Case cases[] = {
        {"a file not in the wave cache", false, false, 80, false, false},
        {"a sample with its waveform", false, true, 184, false, true},
        {"a pattern", true, false, 184, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DragPreview preview;
        preview.title = c.notes ? "Riff 10.mid" : "kick.wav";
        preview.format = c.notes ? "MIDI" : "WAV";
        preview.facts = "120 BPM  2 s";
        if (c.notes)
        {
            preview.picture.rows = 12;
            preview.picture.boxes = {{0.0, 0.5, 0.5, 0.1, std::nullopt}};
        }
        if (c.peaks)
            preview.peaks.assign (64, PeakRecord{-0.5f, 0.5f, 0.2f, 0.6f, 0.2f});
        const auto image = studioDragPicture (preview).getImage();
        EXPECT_EQ (image.getWidth(), 368);
        EXPECT_EQ (image.getHeight(), c.height);
        // The strip lies inside the 184 px card only; the 80 px card passes an empty rectangle
        // because it has no picture to search.
        const auto area = c.height == 184 ? strip : juce::Rectangle<int>();
        // The limit of 100 pixels keeps a few blended edge pixels from passing as a picture.
        EXPECT_EQ (countNear (image, 0xffff8c00, area) > 100, c.orange);
        EXPECT_EQ (countNear (image, 0xff78440e, area) > 100, c.brown);
    }
}
} // namespace sarnik
