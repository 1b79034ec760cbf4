// The card that follows a file dragged out of the program.

#include "Support/Pixels.h"
#include "UI/Views/ProjectDetail/DragPicture.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;
using pixels::near;

TEST (DragPicture, theStripShowsNotesBeforeTheWaveAndIsLeftOutWhenNothingIsKnown)
{
    NotePicture notes;
    notes.rows = 12;
    notes.boxes = {{0.0, 0.5, 0.5, 0.1, std::nullopt}};
    std::vector<WaveColumn> peaks (64, WaveColumn{-0.25f, 0.25f});
    const struct Case
    {
        const char* what;
        bool withNotes, withPeaks;
        int height;
        bool orangeNotes, brownWave;
    } cases[] = {
        {"neither notes nor wave", false, false, 80, false, false},
        {"notes win over peaks", true, true, 184, true, false},
        {"a wave", false, true, 184, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DragCard card;
        card.title = "kick.wav";
        card.kind = c.withNotes ? "MIDI" : "WAV";
        card.detail = "0:01 - 44.1 kHz";
        if (c.withNotes)
            card.notes = notes;
        if (c.withPeaks)
            card.peaks = peaks;
        const auto picture = makeDragPicture (card);
        EXPECT_EQ (picture.getScale(), 2.0);
        const auto image = picture.getImage();
        EXPECT_EQ (image.getWidth(), 368);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the rounded corner stays clear";
        EXPECT_TRUE (near (image.getPixelAt (184, c.height - 8), 0xff212429));
        // Without a strip that place holds the title and the badge.
        const auto strip = c.height == 184 ? juce::Rectangle<int> (10, 12, 348, 82) : juce::Rectangle<int>();
        EXPECT_EQ (countNear (image, 0xffff8c00, strip) > 100, c.orangeNotes);
        EXPECT_EQ (countNear (image, 0xff78440e, strip) > 100, c.brownWave);
        // The badge's outline stands where the kind's row begins.
        const int top = c.height == 184 ? 152 : 48;
        EXPECT_GT (countNear (image, 0xffa85c00, {16, top, 2, 24}), 10);
    }

    // An empty kind leaves an outline 23 px wide without text.
    DragCard empty;
    empty.title = "clip";
    const auto image = makeDragPicture (empty).getImage();
    EXPECT_GT (countNear (image, 0xffa85c00, {38, 48, 3, 24}), 10);
    EXPECT_EQ (countNear (image, 0xffa85c00, {44, 48, 20, 24}), 0);
}
} // namespace sarnik
