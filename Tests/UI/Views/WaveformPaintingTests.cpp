// The waveform and note drawing: the rules that pick records, scale quiet
// sounds and map segments, and pictures of the strips they draw, also of
// sounds shorter than the picture is wide.

#include "UI/Views/WaveformPainting.h"

#include "Core/Analysis/Sound/WaveSummary.h"
#include "UI/Controls/PeakNormalisation.h"
#include "UI/Views/ProjectDetail/SampleCells.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
// The picture starts opaque black, so a pixel's brightness alone tells whether something was drawn
// there, and partly transparent strokes blend to colours that still have full alpha.
juce::Image blank (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colours::black);
    return image;
}

/** The rows of a column that are drawn (not black). */
juce::Range<int> drawnRows (const juce::Image& image, int x)
{
    // A top of -1 means that no lit row has been met yet. The result runs from the first lit row
    // to one past the last, gaps included: rows 12 and 20 alone give 12 to 21, length 9. The
    // length is therefore the reach of the drawing, not its number of lit pixels.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getBrightness() > 0.2f)
        {
            top = top < 0 ? y : top;
            bottom = y + 1;
        }
    return top < 0 ? juce::Range<int>() : juce::Range<int> (top, bottom);
}

// Counts columns with at least one lit row, wherever it lies, so a thin centre line counts as much
// as a tall bar.
int drawnColumns (const juce::Image& image)
{
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        n += drawnRows (image, x).isEmpty() ? 0 : 1;
    return n;
}

// With identical records it does not matter which of them a column picks or how several are
// merged, so the expected height follows from the peak alone. The largest value is set to the same
// peak because the gain is derived from it; zero seconds makes a wave without a length.
WaveDrawing flatWave (float peak, int records, double seconds)
{
    WaveDrawing wave;
    wave.peaks.assign ((size_t) records, PeakRecord{-peak, peak, 0.3f, 0.4f, 0.3f});
    wave.largest = peak;
    wave.seconds = seconds;
    return wave;
}
} // namespace

TEST (WaveformPainting, placesFractionsScalesQuietSoundsAndMapsSegments)
{
    // In an area 100 px wide from x 10, fraction 0.505 lands 50 px in, at 60. Fraction 1.0 has to
    // give the last column, 109, since 110 is already outside; negative fractions clamp to the
    // left edge, and an area one pixel wide has just the one answer.
    const struct
    {
        juce::Rectangle<int> area;
        double fraction;
        int x;
    } places[] = {{{10, 0, 100, 5}, 0.0, 10}, {{10, 0, 100, 5}, 0.505, 60}, {{10, 0, 100, 5}, 1.0, 109},
                  {{10, 0, 100, 5}, -0.5, 10}, {{10, 0, 1, 5}, 0.7, 10}};
    for (const auto& c : places)
        EXPECT_EQ (xAtFraction (c.area, c.fraction), c.x) << c.fraction;

    // The gain is one over the largest peak, capped at 16: 0.25 gives 4, while 0.01 would give 100
    // and is held at 16. Silence gives 1 instead of a division by zero.
    const struct
    {
        float largest, gain;
    } gains[] = {{0.25f, 4.0f}, {0.01f, 16.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& c : gains)
        EXPECT_FLOAT_EQ (zoomFor (c.largest), c.gain) << c.largest;

    // A loop: the second half of the tile replays seconds 1 to 2 of a 4 s sample.
    const auto wave = flatWave (1.0f, 8, 4.0);
    // A segment holds its start and end on the display as fractions, then the first and last
    // second of the sound it plays. The second one covers display 0.5 to 1.0 with seconds 1 to 2.
    const std::vector<ClipSegment> segments{{0.0, 0.5, 0.0, 2.0}, {0.5, 1.0, 1.0, 2.0}};
    const struct
    {
        // Display 0.6 is a fifth into the second segment, so it plays second 1.2, and 1.2 of 4 s
        // is 0.3. At 0.5 the two segments meet and the first one wins: its end, second 2, gives
        // 0.5, where the second segment's start would give 0.25. Positions past the last segment
        // have no source.
        double display;
        std::optional<double> sound;
    } maps[] = {{0.25, 0.25}, {0.5, 0.5}, {0.6, 0.3}, {0.75, 0.375}, {1.0, 0.5}, {1.2, std::nullopt}};
    for (const auto& c : maps)
    {
        const auto got = sourceFractionAt (wave, segments, c.display);
        ASSERT_EQ (got.has_value(), c.sound.has_value()) << c.display;
        if (got)
        {
            EXPECT_DOUBLE_EQ (*got, *c.sound) << c.display;
        }
    }
    // The way back: 0.125 of 4 s is second 0.5, a quarter into the first segment's two seconds,
    // and a quarter of its display half is 0.125 again.
    EXPECT_DOUBLE_EQ (*displayFractionOf (wave, segments, 0.125), 0.125) << "the first segment that plays it";
    EXPECT_FALSE (displayFractionOf (wave, segments, 0.75).has_value()) << "seconds 3 never play";
    // A position in the sound is seconds divided by its length, so a length of zero must yield no
    // value.
    EXPECT_FALSE (sourceFractionAt (flatWave (1.0f, 8, 0.0), segments, 0.25).has_value()) << "no length";
}

TEST (WaveformPainting, quietSoundsFillTheirStripUpToSixteenTimes)
{
    // Height 40: half is 18 px above and below the centre at full scale.
    const struct
    {
        // Peaks 0.25 and 0.5 are scaled to full height. Peak 0.01 reaches the cap of 16, and 0.16
        // of 18 px is about 3 px on either side. The check below allows 2 px for rounding at the
        // two ends.
        float peak;
        int halfHeight;
    } cases[] = {{0.25f, 18}, {0.5f, 18}, {0.01f, 3}};
    for (const auto& c : cases)
    {
        auto image = blank (50, 40);
        juce::Graphics g (image);
        // Without a segment list the wave spans the whole width, which is why 50 drawn columns are
        // expected.
        drawWaveSegments (g, image.getBounds(), flatWave (c.peak, 100, 2.0), nullptr, juce::Colours::white);
        const auto rows = drawnRows (image, 25);
        EXPECT_NEAR (rows.getLength(), 2 * c.halfHeight, 2) << c.peak;
        EXPECT_EQ (drawnColumns (image), 50);
    }

    // A segment over the left half draws only there; without a length nothing is drawn.
    auto image = blank (60, 40);
    {
        juce::Graphics g (image);
        // Half of 60 px is columns 0 to 29, hence the 30 drawn columns, with x 10 inside and x 45
        // outside.
        const std::vector<ClipSegment> left{{0.0, 0.5, 0.0, 1.0}};
        drawWaveSegments (g, image.getBounds(), flatWave (1.0f, 100, 2.0), &left, juce::Colours::white);
        drawWaveSegments (g, image.getBounds(), flatWave (1.0f, 100, 0.0), &left, juce::Colours::red);
    }
    EXPECT_EQ (drawnColumns (image), 30);
    EXPECT_FALSE (drawnRows (image, 10).isEmpty());
    EXPECT_TRUE (drawnRows (image, 45).isEmpty());
    // White over black keeps red and blue equal. Had the second call drawn, its red would have
    // raised one channel above the other.
    EXPECT_EQ (image.getPixelAt (10, 20).getRed(), image.getPixelAt (10, 20).getBlue()) << "the lengthless wave drew nothing";
}

TEST (WaveformPainting, peakBarsPickTheRecordOfEachColumn)
{
    // Records alternate loud and silent: at half the record count every column picks a loud one,
    // at twice the count each record takes two columns.
    WaveDrawing wave;
    // Even records are loud and odd ones silent. 50 columns step over two records at a time and
    // meet 0, 2, 4 and so on; 200 columns show record 0 at x 0 and 1, then silent record 1 at x 2
    // and 3.
    for (int i = 0; i < 100; ++i)
        wave.peaks.push_back (i % 2 == 0 ? PeakRecord{-1.0f, 1.0f, 0, 1, 0} : PeakRecord{});
    for (const int width : {50, 200})
    {
        auto image = blank (width, 30);
        juce::Graphics g (image);
        drawPlainPeakBars (g, image.getBounds(), wave.peaks, juce::Colours::white);
        int tall = 0;
        for (int x = 0; x < width; ++x)
            tall += drawnRows (image, x).getLength() > 10 ? 1 : 0;
        EXPECT_EQ (tall, width == 50 ? 50 : 100) << width;
        if (width == 200)
        {
            EXPECT_GT (drawnRows (image, 0).getLength(), 10);
            EXPECT_GT (drawnRows (image, 1).getLength(), 10);
            // A silent record may still leave a centre line one pixel high, so the limit is 1, not
            // 0.
            EXPECT_LE (drawnRows (image, 2).getLength(), 1);
        }
    }
}

TEST (WaveformPainting, noteStripsDrawTheirGridAndEveryNote)
{
    // Counts exact colour matches along one pixel row. A vertical grid line adds one, a horizontal
    // line in that row adds the whole width.
    const auto lineColumns = [] (const juce::Image& image, int y, juce::uint32 argb)
    {
        int n = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == juce::Colour (argb) ? 1 : 0;
        return n;
    };
    // At 100 px a beat is 6.25 px wide: 15 inner beat positions, less the 3 taken by bar lines,
    // leave 12. At 80 px a beat is 5 px and drops out. In the last case a bar is 5 px, so every
    // second one is kept, 10 px apart, which makes 9 inner lines. The strip's own edges get no
    // line.
    const struct
    {
        const char* what;
        int width;
        double barStep, beatStep;
        int bars, beats;
    } grids[] = {
        {"four bars of four beats, 100 px", 100, 0.25, 0.0625, 3, 12},
        {"beats closer than 6 px are left out", 80, 0.25, 0.0625, 3, 0},
        {"bars closer than 6 px thin to every second, their beats not drawn twice", 100, 0.05, 0.025, 9, 0},
    };
    for (const auto& c : grids)
    {
        auto image = blank (c.width, 30);
        juce::Graphics g (image);
        NoteStrip strip;
        strip.barStep = c.barStep;
        strip.barsShown = true;
        strip.beatStep = c.beatStep;
        strip.beatsShown = true;
        drawNoteGrid (g, image.getBounds(), strip);
        EXPECT_EQ (lineColumns (image, 15, 0xff3a3a3a), c.bars) << c.what;
        EXPECT_EQ (lineColumns (image, 15, 0xff242424), c.beats) << c.what;
    }
    {
        // 30 px high: 22 px inside for 24 rows is under 4 px a row, so no row lines.
        auto image = blank (40, 30);
        juce::Graphics g (image);
        NoteStrip strip;
        strip.rows = 24;
        drawNoteGrid (g, image.getBounds(), strip);
        EXPECT_EQ (lineColumns (image, 4, 0xff242424), 0);
        // Four rows share the 22 px at 5.5 px apiece, enough for lines. The first lies at y 4, the
        // top of the inner area, and fills all 40 columns.
        strip.rows = 4;
        drawNoteGrid (g, image.getBounds(), strip);
        EXPECT_EQ (lineColumns (image, 4, 0xff242424), 40);
    }

    // A note one pixel long and tiny is still drawn 2 x 2; the last note stays inside.
    auto image = blank (100, 38);
    juce::Graphics g (image);
    NoteStrip strip;
    // The first note starts at column 10 and would be 0.1 px long, so it is widened to columns 10
    // and 11. The second starts at 0.99 with length 0.5, far past the end, and has to be moved or
    // cut so that it still shows at x 98.
    strip.notes = {{0.1, 0.5, 0.001, 0.001, 0.5f, false}, {0.99, 0.0, 0.5, 0.25, 0.5f, false}};
    drawMiniNotes (g, image.getBounds(), strip, juce::Colours::white, nullptr, 0.0);
    EXPECT_EQ (drawnRows (image, 10).getLength(), 2);
    EXPECT_TRUE (drawnRows (image, 12).isEmpty());
    EXPECT_FALSE (drawnRows (image, 98).isEmpty()) << "the note that starts at the right edge";
    EXPECT_GE (drawnRows (image, 10).getStart(), 4);
}

TEST (WaveformPainting, playedNotesBounceAndFlashThenFade)
{
    // The bounce needs a time shortly after the note's start: it grows by 3 px at 0.05 s and is
    // over by 0.2 s. A negative time is a note still to come.
    const struct
    {
        bool bounces;
        double s;
        int grow;
    } bounces[] = {{false, 0.05, 0}, {true, -0.1, 0}, {true, 0.05, 3}, {true, 0.2, 0}, {true, 3.0, 0}};
    for (const auto& c : bounces)
        EXPECT_EQ (noteBounce (c.bounces, 1.0f, c.s), c.grow) << c.bounces << " " << c.s;

    PreviewPlayhead head;
    const auto base = juce::Colours::blue;
    const auto flash = notePlayColour (0.0, head, 0.0, base);
    const auto lit = notePlayColour (0.5, head, 0.0, base);
    // Brightness less saturation rises as a colour nears white, so the comparison holds whatever
    // the hue.
    EXPECT_GT (flash.getBrightness() + flash.getSaturation() * -1.0f, lit.getBrightness() - lit.getSaturation())
        << "whiter at first";
    EXPECT_EQ (lit, juce::Colour (0xffffa12e));
    head.stopTime = 1.0;
    EXPECT_EQ (notePlayColour (0.5, head, 1.3, base), base) << "back to its colour 0.3 s after the stop";
}
TEST (WaveformPainting, mirroredBarsLightUpToTheProgressAndBounceUnderThePlayHead)
{
    const juce::Colour base (0xff78440e), tone (0xffb86a20), played (0xffd17d2c);
    const auto records = flatWave (0.5f, 100, 2.0).peaks;
    const auto columnColour = [] (const juce::Image& image, int x) { return image.getPixelAt (x, image.getHeight() / 2); };
    // Bar colours vary between base and tone, so the test is for less red than the played colour
    // instead of an exact match. Black passes as well, so probe columns that carry a bar, where x
    // modulo 3 is 0 or 1, such as 60 and 70.
    const auto isBase = [&] (juce::Colour c) { return c != played && c.getAlpha() == 255 && c.getRed() < played.getRed(); };

    // Bars 2 px wide every 3 px from x 0; played up to 0.5 of 90 px.
    auto image = blank (90, 30);
    {
        juce::Graphics g (image);
        drawMirroredWaveform (g, image.getBounds(), records, base, tone, nullptr, 0.5, 0.0, 1.0, 1.0f);
    }
    EXPECT_EQ (columnColour (image, 0), played);
    EXPECT_EQ (columnColour (image, 1), played);
    EXPECT_EQ (columnColour (image, 2), juce::Colours::black) << "the gap";
    // Column 42 starts a bar and lies before the progress edge at 0.5 of 90 px, x 45; column 60
    // starts one behind it.
    EXPECT_EQ (columnColour (image, 42), played);
    EXPECT_TRUE (isBase (columnColour (image, 60))) << "not played yet";
    // Gain 2 doubles a quiet record's bar, up to the half height.
    const int plain = drawnRows (image, 60).getLength();
    image = blank (90, 30);
    {
        juce::Graphics g (image);
        drawMirroredWaveform (g, image.getBounds(), records, base, tone, nullptr, std::nullopt, 0.0, 1.0, 2.0f);
    }
    EXPECT_NEAR (drawnRows (image, 60).getLength(), 2 * plain, 2);
    EXPECT_TRUE (isBase (columnColour (image, 0))) << "no progress";

    // Under a running preview at half way: a bar just passed is lit, a bar far behind is the played colour.
    PreviewPlayhead head;
    head.key = 1;
    head.length = 2.0;
    head.position = 0.5;
    head.playing = true;
    image = blank (90, 30);
    {
        juce::Graphics g (image);
        drawMirroredWaveform (g, image.getBounds(), records, base, tone, &head, std::nullopt, 10.0, 1.0, 1.0f);
    }
    EXPECT_EQ (columnColour (image, 1), played) << "passed 0.98 s ago";
    // The play head stands at second 1.0, x 45. Column 43 stands for second 0.96, passed about
    // 0.04 s ago, so its colour has not settled yet.
    EXPECT_NE (columnColour (image, 43), played) << "just passed: still the light accent";
    EXPECT_TRUE (isBase (columnColour (image, 70))) << "ahead of the play head";
}
TEST (WaveformPainting, aSoundShorterThanItsPictureStillShowsItsPeaks)
{
    // A chip sound as modules embed it: 300 frames of a full-scale pulse, 20 frames a swing.
    juce::MemoryBlock wav;
    {
        // The writer has to be destroyed before the data is read, because the WAV header gets its
        // final lengths then. It owns the output stream, so the stream ends with it at this
        // block's close.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (wav, false), 8363.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> pulse (1, 300);
        // Frames 0 to 9 are high and 10 to 19 low. A single frame lies on one side of zero, so a
        // record's minimum and maximum may both be far from the centre line.
        for (int i = 0; i < 300; ++i)
            pulse.setSample (0, i, (i / 10) % 2 == 0 ? 0.99f : -0.99f);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (pulse, 0, 300));
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    SampleStream media;
    media.stream = std::make_unique<juce::MemoryInputStream> (wav, true);
    const auto summary = decodeWaveSummary (std::move (media), formats, {}, {}, nullptr, nullptr, "ChipBass");
    ASSERT_TRUE (summary.isValid()) << summary.message;
    // The widths tried below are chosen around this count: 120 px puts 2.5 records in a column,
    // 300 px one, and 700 px spreads a record over more than two columns.
    ASSERT_EQ (summary.peaks.size(), 300u) << "one column per frame";
    const auto records = peakRecordsOf (summary);
    std::vector<WaveColumn> columns;
    for (const auto& r : records)
        columns.push_back ({r.min, r.max, r.low, r.mid, r.high});
    WaveDrawing wave;
    wave.peaks = records;
    // Set by hand to the pulse's level, so that the clip drawing scales it by about 1.01.
    wave.largest = 0.99f;
    wave.seconds = 300.0 / 8363.0;
    const auto normalised = normalisePeaks (records).peaks;
    const auto white = juce::Colours::white;

    // Every view's picture of it, narrower and wider than the sound is long.
    struct Picture
    {
        const char* view;
        std::function<void (juce::Graphics&, juce::Rectangle<int>)> draw;
    };
    // The lambdas hold references to the records and colours above, so those locals must outlive
    // this list.
    const std::vector<Picture> pictures {
        {"sample list", [&] (juce::Graphics& g, juce::Rectangle<int> a)
         { drawSampleWaveform (g, a, columns, 1.0f, white, white, nullptr, std::nullopt, 0.0); }},
        {"studio tile", [&] (juce::Graphics& g, juce::Rectangle<int> a)
         { drawMirroredWaveform (g, a, normalised, white, white, nullptr, std::nullopt, 0.0, 1.0, 1.0f); }},
        {"studio dock", [&] (juce::Graphics& g, juce::Rectangle<int> a) { drawPeakBars (g, a, records, white, white); }},
        {"instruments", [&] (juce::Graphics& g, juce::Rectangle<int> a) { drawPlainPeakBars (g, a, normalised, white); }},
        {"clip tile", [&] (juce::Graphics& g, juce::Rectangle<int> a) { drawClipWave (g, a, wave, nullptr, white); }},
    };
    for (const auto& picture : pictures)
        for (const int width : {120, 300, 700})
        {
            SCOPED_TRACE (juce::String (picture.view) + ", " + juce::String (width) + " px");
            auto image = blank (width, 40);
            {
                juce::Graphics g (image);
                picture.draw (g, image.getBounds());
            }
            // The pulse is at full scale all along: the drawn columns stand on the centre line
            // and reach far from it, as those of a longer sound do; neither a flat line nor dots.
            int drawn = 0, tall = 0;
            for (int x = 0; x < width; ++x)
            {
                const auto rows = drawnRows (image, x);
                if (rows.isEmpty())
                    continue;
                ++drawn;
                // In a picture 40 px high the centre lies between rows 19 and 20. A bar may reach
                // to one side only, so the larger reach counts: rows 6 to 19 reach 14 px and pass,
                // while a line on rows 19 and 20 reaches 1 px and does not.
                const bool onCentre = rows.contains (19) || rows.contains (20);
                tall += onCentre && std::max (20 - rows.getStart(), rows.getEnd() - 20) >= 14 ? 1 : 0;
            }
            // Some views leave gaps between their bars, so more than half of the columns is
            // enough; the share of tall ones is then taken from the drawn columns alone.
            EXPECT_GT (drawn, width / 2);
            EXPECT_GE (tall, drawn * 9 / 10) << "a flat line";
        }
}

} // namespace sarnik
