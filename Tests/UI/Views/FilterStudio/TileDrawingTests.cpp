// A studio tile's body and hit zones: where clicks land, how files map play
// positions onto their cut waveform, and pixels of each kind of picture.

#include "UI/Views/FilterStudio/TileDrawing.h"

#include "UI/Views/WaveformPainting.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (TileDrawing, placesClicksOnGripButtonAndPicture)
{
    const juce::Rectangle<int> t (100, 50, 214, 128);
    const auto g = tileGeometry (t, 62);
    EXPECT_EQ (g.grip, juce::Rectangle<int> (101, 51, 22, 126));
    EXPECT_EQ (g.picture, juce::Rectangle<int> (123, 51, 190, 62));
    EXPECT_EQ (g.playButton, juce::Rectangle<int> (283, 83, 24, 24));

    const struct
    {
        juce::Point<int> p;
        bool button;
        double scale;
        TilePart part;
        double position;
    } cases[] = {
        {{101, 51}, true, 1.0, TilePart::grip, 0.0},
        {{123, 51}, true, 1.0, TilePart::picture, 0.0},
        {{123 + 95, 60}, true, 1.0, TilePart::picture, 95.0 / 189.0}, // the last column is 1
        {{123 + 95, 60}, false, 0.4, TilePart::picture, 0.4 * 95.0 / 189.0}, // a fraction of the whole file
        {{290, 90}, true, 1.0, TilePart::playButton, 0.0},
        {{290, 90}, false, 1.0, TilePart::picture, 167.0 / 189.0},
        {{307, 107}, true, 1.0, TilePart::picture, 184.0 / 189.0}, // the button's right and bottom edges
        {{200, 113}, true, 1.0, TilePart::elsewhere, 0.0},
        {{99, 60}, true, 1.0, TilePart::elsewhere, 0.0},
    };
    for (const auto& c : cases)
    {
        const auto hit = tileLayout (t, 62, c.p, c.button, c.scale);
        EXPECT_EQ (hit.part, c.part) << c.p.toString();
        EXPECT_NEAR (hit.position, c.position, 1e-9) << c.p.toString();
    }

    // Narrower than 25 px: the grip shrinks, the picture has no width and the button lies left of the tile.
    const auto narrow = tileGeometry ({0, 0, 20, 128}, 62);
    EXPECT_EQ (narrow.grip.getWidth(), 18);
    EXPECT_EQ (narrow.picture.getWidth(), 0);
    EXPECT_LT (narrow.playButton.getX(), 0);

    std::vector<PeakRecord> peaks (1000, PeakRecord{0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    for (size_t i = 0; i < 100; ++i)
        peaks[i] = {-0.5f, 0.5f, 0.0f, 1.0f, 0.0f};
    EXPECT_DOUBLE_EQ (tileWaveformScale (true, peaks), 0.105);
    EXPECT_DOUBLE_EQ (tileWaveformScale (false, peaks), 1.0);
    EXPECT_DOUBLE_EQ (tileWaveformScale (true, {}), 1.0);
}

TEST (TileDrawing, drawsATileBodyForEachKindOfPicture)
{
    const juce::Rectangle<int> t (0, 0, 214, 128);
    const auto picture = tileGeometry (t, 62).picture;
    const auto render = [&] (const TileBodyParams& params, const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, t.getWidth(), t.getHeight(), true);
        {
            juce::Graphics g (image);
            drawStudioTileBody (g, t, 62, params);
        }
        juce::FileOutputStream out (juce::File (SARNIK_SCREENSHOT_DIR).getChildFile ("view-tile-body-" + name + ".png"));
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        return image;
    };
    const auto countOf = [&] (const juce::Image& image, juce::uint32 argb)
    {
        int n = 0;
        for (int y = picture.getY(); y < picture.getBottom(); ++y)
            for (int x = picture.getX(); x < picture.getRight(); ++x)
                n += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;
        return n;
    };
    juce::File (SARNIK_SCREENSHOT_DIR).createDirectory();

    // A file whose peaks are still empty: a dark picture, no button when idle.
    const std::vector<PeakRecord> none;
    TileBodyParams empty;
    empty.isFile = true;
    empty.peaks = &none;
    const auto dark = render (empty, "empty");
    EXPECT_EQ (countOf (dark, 0xff121417u), picture.getWidth() * picture.getHeight());

    // A message wins over the notes but the playing tile keeps its progress line and button.
    const auto notes = makeNotePicture (std::vector<ProjectNote>{});
    TileBodyParams message;
    message.notes = &notes;
    message.message = "Note picture unavailable";
    message.playing = true;
    message.position = 0.5;
    const auto shown = render (message, "message");
    const int lineX = picture.getX() + picture.getWidth() / 2;
    EXPECT_EQ (shown.getPixelAt (lineX, picture.getY() + 2).getARGB(), 0xffff8c00u) << "the progress line";
    EXPECT_NE (shown.getPixelAt (lineX - 2, picture.getY() + 2).getARGB(), 0xff121417u) << "the played part is tinted";
    const auto button = tileGeometry (t, 62).playButton;
    EXPECT_EQ (shown.getPixelAt (button.getX() + 5, button.getCentreY()).getARGB(), 0xffffa12eu);
    EXPECT_EQ (shown.getPixelAt (button.getX() + 9, button.getCentreY()).getARGB(), 0xff1c1206u) << "a pause bar";

    // A file's progress is mapped onto the kept part of its waveform.
    std::vector<PeakRecord> peaks (1000, PeakRecord{0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    for (size_t i = 0; i < 380; ++i)
        peaks[i] = {-0.5f, 0.5f, 0.0f, 1.0f, 0.0f};
    TileBodyParams file;
    file.isFile = true;
    file.peaks = &peaks;
    file.playing = true;
    file.position = 0.2; // of the whole file: about half of the 399 kept records
    const auto wave = render (file, "wave");
    const int expected = xAtFraction (picture, 0.2 / (399.0 / 1000.0));
    EXPECT_EQ (wave.getPixelAt (expected, picture.getY()).getARGB(), 0xffff8c00u);
    EXPECT_NE (countOf (wave, 0xff121417u), picture.getWidth() * picture.getHeight()) << "bars are drawn";

    // Hovered and idle: the triangle on the dark disc; the hovered grip's dots are accent.
    TileBodyParams hovered = empty;
    hovered.hovered = true;
    const auto idle = render (hovered, "hovered");
    EXPECT_EQ (idle.getPixelAt (button.getX() + 3, button.getCentreY()).getARGB(), 0xff1a1d21u);
    EXPECT_EQ (idle.getPixelAt (button.getX() + 11, button.getCentreY()).getARGB(), 0xffe6e8eau);
    const auto grip = tileGeometry (t, 62).grip;
    EXPECT_EQ (idle.getPixelAt (grip.getX() + grip.getWidth() / 2 - 3, grip.getY() + grip.getHeight() / 2).getARGB(),
               0xffff8c00u);
}
} // namespace sarnik
