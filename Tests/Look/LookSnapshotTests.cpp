// How a captured picture is judged: its sampled pixels, whether it has content,
// whether a series has settled, and the PNG written from it. On made pictures.

#include "Look/LookSnapshot.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

/** A picture whose sampled pixels run through the given number of colours, none
    with any blue: green steps by 3, red by 60 every 80 colours. */
juce::Image colourfulImage (int width, int height, int colours)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    // Counts sampled positions only, row by row, so neighbouring samples take successive colours.
    // A 400 x 300 picture has 100 x 75 = 7500 of them, enough for 200 colours to appear many times
    // over.
    int at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Pixels between the samples take index 0, opaque black. It is also the first sampled
            // colour, so they add no colour of their own.
            const bool sampled = x % lookSampleStep == 0 && y % lookSampleStep == 0;
            const int index = sampled ? at++ % colours : 0;
            // Index 79 gives green 237 and red 0, index 80 starts again at green 0 with red 60,
            // and index 199 gives green 117 and red 120. Red stays within its byte up to index
            // 399.
            const auto green = static_cast<juce::uint32> (index % 80 * 3);
            const auto red = static_cast<juce::uint32> (index / 80 * 60);
            image.setPixelAt (x, y, juce::Colour (0xff000000u | red << 16 | green << 8));
        }
    return image;
}

LookSnapshot colourful (int width, int height, int colours, double scale = 1.0)
{
    return snapshotOfImage (colourfulImage (width, height, colours), scale);
}

/** The same picture with every sampled pixel's blue moved by the amount, on the
    first `share` of the sampled positions. */
LookSnapshot shifted (const LookSnapshot& original, int amount, double share = 1.0)
{
    // Copies of a juce::Image share their pixels, so without createCopy the changes below would
    // also land in the original picture.
    auto image = original.image.createCopy();
    // The count is cut to a whole number: a share of 0.01 of 7500 samples moves exactly 75.
    const auto limit = static_cast<std::size_t> (share * static_cast<double> (original.samples.size()));
    std::size_t at = 0;
    // Walks the same positions in the same row order as the sampling, so that the first `limit`
    // positions here are the first entries of `samples`.
    for (int y = 0; y < image.getHeight(); y += lookSampleStep)
        for (int x = 0; x < image.getWidth(); x += lookSampleStep)
            if (at++ < limit)
            {
                // The blue of a colourful picture starts at 0, so the amount added is the whole
                // distance moved and 24 or 25 cannot wrap round the byte.
                const auto colour = image.getPixelAt (x, y);
                image.setPixelAt (x, y, juce::Colour (colour.getRed(), colour.getGreen(),
                                                      static_cast<juce::uint8> (colour.getBlue() + amount)));
            }
    return snapshotOfImage (image, original.scale);
}

const juce::Rectangle<int> editorBounds (0, 0, 400, 300);

TEST (LookSnapshot, samplesEveryFourthPixelOfEveryFourthRowOpaque)
{
    // Nine by five puts samples on the last column and the last row: columns 0, 4 and 8 of rows 0
    // and 4, six in all.
    juce::Image image (juce::Image::ARGB, 9, 5, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (x * 20), static_cast<juce::uint8> (y * 40),
                                                  static_cast<juce::uint8> (7)));
    const auto snapshot = snapshotOfImage (image, 1.25);
    EXPECT_EQ (snapshot.width, 9);
    EXPECT_EQ (snapshot.height, 5);
    EXPECT_EQ (snapshot.scale, 1.25);
    // Column 4 gives red 80 (0x50), column 8 gives 160 (0xa0), and row 4 gives green 160 (0xa0).
    // The order is row by row.
    const std::vector<std::uint32_t> expected {0xff000007u, 0xff500007u, 0xffa00007u,
                                               0xff00a007u, 0xff50a007u, 0xffa0a007u};
    EXPECT_EQ (snapshot.samples, expected);
    EXPECT_EQ (snapshot.distinct, 6);

    // A see-through picture is made opaque before anything looks at it.
    juce::Image clear (juce::Image::ARGB, 4, 4, true);
    EXPECT_EQ (snapshotOfImage (clear, 1.0).samples, std::vector<std::uint32_t> {0xff000000u});
    EXPECT_EQ (snapshotOfImage (juce::Image(), 1.0).distinct, 0);
    EXPECT_TRUE (snapshotOfImage (juce::Image(), 1.0).samples.empty());
}

TEST (LookSnapshot, contentNeedsMoreThan64ColoursAndUnlessRelaxedThePredictedSize)
{
    struct Case
    {
        const char* what;
        int width, height, colours;
        double scale;
        juce::Rectangle<int> reference;
        bool strict, relaxed;
    };
    // At scale 1.5 the 400 x 300 reference predicts 600 x 450, and each side may be off by two
    // pixels but not by three. A scale of 0 is replaced by the ratio of the widths, rounded and at
    // least 1: 600 / 400 rounds to 2 and predicts 800 x 600, which a 600 x 450 picture misses.
    // Relaxing drops the size check but neither the colour count nor the need for a reference that
    // is not empty.
    const Case cases[] {
        {"one flat colour", 400, 300, 1, 1.0, editorBounds, false, false},
        {"exactly 64 colours", 400, 300, 64, 1.0, editorBounds, false, false},
        {"65 colours at the editor's size", 400, 300, 65, 1.0, editorBounds, true, true},
        {"150 %: 600 x 450", 600, 450, 200, 1.5, editorBounds, true, true},
        {"150 %: two pixels off", 602, 448, 200, 1.5, editorBounds, true, true},
        {"150 %: three pixels off", 603, 450, 200, 1.5, editorBounds, false, true},
        {"a window of another size", 500, 300, 200, 1.0, editorBounds, false, true},
        {"unknown scale: from the widths, 2", 800, 600, 200, 0.0, editorBounds, true, true},
        {"unknown scale: 1.5 rounds to 2", 600, 450, 200, 0.0, editorBounds, false, true},
        {"unknown scale, smaller: at least 1", 200, 150, 200, 0.0, editorBounds, false, true},
        {"an empty reference", 400, 300, 200, 1.0, {}, false, false},
    };
    for (const auto& c : cases)
    {
        const auto snapshot = colourful (c.width, c.height, c.colours, c.scale);
        EXPECT_EQ (snapshot.hasContent (c.reference, false), c.strict) << c.what;
        EXPECT_EQ (snapshot.hasContent (c.reference, true), c.relaxed) << c.what;
    }
    EXPECT_FALSE (LookSnapshot().hasContent (editorBounds, true));
}

TEST (LookSnapshot, differenceCountsPositionsWhoseColoursMoveBy25OrMore)
{
    const auto picture = colourful (400, 300, 200);
    struct Case
    {
        const char* what;
        LookSnapshot other;
        double difference;
    };
    // The height of 296 still gives 100 samples a row, so only the size check can make that case
    // differ. A mismatch in size counts as wholly different, 1.0, not as a share of the positions.
    const Case cases[] {
        {"the same picture", picture, 0.0},
        {"every sample moved by 24", shifted (picture, 24), 0.0},
        {"every sample moved by 25", shifted (picture, 25), 1.0},
        {"one in a hundred moved by 25", shifted (picture, 25, 0.01), 0.01},
        {"another size", colourful (400, 296, 200), 1.0},
        {"the empty snapshot", LookSnapshot(), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (picture.differenceTo (c.other), c.difference, 1e-9) << c.what;
    EXPECT_EQ (LookSnapshot().differenceTo (picture), 1.0);
}

TEST (LookSnapshot, aSeriesIsStableWhenItsLastThreeHaveContentAndAgree)
{
    const auto picture = colourful (400, 300, 200);
    const auto flat = colourful (400, 300, 1);
    // Moves 75 of 7500 samples, a difference of 0.01, which is already too much for a stable
    // series.
    const auto moved = shifted (picture, 25, 0.01);
    struct Case
    {
        const char* what;
        std::vector<LookSnapshot> list;
        bool stable;
    };
    // Only the last three pictures are judged, and a stray one at either end of them spoils the
    // result. The flat series agrees perfectly and still fails, because each of the three needs
    // content.
    const Case cases[] {
        {"two alike", {picture, picture}, false},
        {"three alike", {picture, picture, picture}, true},
        {"three nearly alike", {shifted (picture, 24), picture, picture}, true},
        {"the third last one in a hundred off", {moved, picture, picture}, false},
        {"the last one in a hundred off", {picture, picture, moved}, false},
        {"an older picture differs", {flat, moved, picture, picture, picture}, true},
        {"three alike without content", {flat, flat, flat}, false},
        {"the second last without content", {picture, LookSnapshot(), picture}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSnapshotSeriesStable (c.list, editorBounds, false), c.stable) << c.what;

    // Off size: stable only when relaxed.
    const auto wide = colourful (500, 300, 200);
    EXPECT_FALSE (isSnapshotSeriesStable ({wide, wide, wide}, editorBounds, false));
    EXPECT_TRUE (isSnapshotSeriesStable ({wide, wide, wide}, editorBounds, true));
}

TEST (LookSnapshot, thePngHoldsThePictureAndAnEmptySnapshotWritesNothing)
{
    TempFolder temp;
    const auto file = temp.file ("out.png");
    // Text already in the file shows that writing replaces what was there.
    ASSERT_TRUE (file.replaceWithText ("old"));
    // This size has 10 x 6 = 60 samples, so only 60 of the 70 colours appear. That is too few to
    // count as content, and the picture is written all the same.
    const auto picture = colourful (37, 21, 70);
    ASSERT_TRUE (writeSnapshotPng (picture, file));
    const auto read = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (read.isValid());
    // PNG keeps colours without loss, so the samples must match exactly.
    EXPECT_EQ (snapshotOfImage (read, 1.0).samples, picture.samples);

    EXPECT_FALSE (writeSnapshotPng (LookSnapshot(), file));
    // The picture written before is still readable, so the refusal came before the file was
    // touched.
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid());
    EXPECT_FALSE (writeSnapshotPng (picture, temp.file ("missing/out.png")));
}
} // namespace
} // namespace sarnik
