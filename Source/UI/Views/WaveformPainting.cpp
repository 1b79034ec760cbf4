/*
 * Paints small previews of sounds and notes: peak bars, waveforms cut into clip segments, a
 * mirrored waveform and a note strip, the last two with playback animation. Peak records are
 * mapped to pixel columns, and a column that covers several records shows their extremes, so short
 * peaks survive at small widths. Positions are mostly fractions of the width, turned into pixels
 * at the last moment. No state is kept between calls: the animation follows from the playhead and
 * the time the caller passes in, so the caller has to repaint to make it move.
 */
#include "UI/Views/WaveformPainting.h"

#include "UI/Look/Palette.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace sarnik
{
namespace
{
constexpr juce::uint32 gridBackground = 0xff161616;
constexpr juce::uint32 gridLine = 0xff242424;
constexpr juce::uint32 barLine = 0xff3a3a3a;
constexpr juce::uint32 playedWave = 0xffd17d2c;

/** Column i of a width picks record min(i * N / W, N - 1). */
std::size_t recordOfColumn (int column, int width, std::size_t count)
{
    // A width of 0 or 1 divides by 1, and 64 bits hold the product for long sounds. There must be
    // at least one record, which callers ensure by returning early when there are none.
    const auto w = (std::int64_t) (width < 2 ? 1 : width);
    const auto index = (std::int64_t) std::max (0, column) * (std::int64_t) count / w;
    return (std::size_t) std::min<std::int64_t> (index, (std::int64_t) count - 1);
}

juce::Rectangle<int> noteInnerArea (juce::Rectangle<int> area)
{
    return area.withTrimmedTop (4).withTrimmedBottom (4);
}

/** The records drawn in pixel column x of a width: those that the column
    covers, at least the one it picks. */
std::pair<std::size_t, std::size_t> recordsOfColumn (int x, int width, std::size_t count)
{
    // With 250 records over 100 columns, column 0 covers records 0 and 1 and column 1 covers 2 to
    // 4. With 50 records over 100 columns, columns 0 and 1 both show record 0. The end is
    // exclusive.
    const auto first = recordOfColumn (x, width, count);
    const auto next = x + 1 < width ? recordOfColumn (x + 1, width, count) : count;
    return {first, std::max (first + 1, next)};
}

void fillPeakColumns (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                      const std::function<juce::Colour (std::size_t)>& colourOf)
{
    if (records.empty() || area.isEmpty())
        return;
    const int cy = area.getY() + area.getHeight() / 2;
    // Leaves 2 pixels free above and below a full-scale peak.
    const float half = area.getHeight() * 0.5f - 2.0f;
    for (int i = 0; i < area.getWidth(); ++i)
    {
        const auto [index, end] = recordsOfColumn (i, area.getWidth(), records.size());
        // From the centre line: a record of a short sound holds a single
        // sample, one point of its swing, and would draw as a dot.
        float low = 0.0f, high = 0.0f;
        for (auto k = index; k < end; ++k)
        {
            low = std::min (low, records[k].min);
            high = std::max (high, records[k].max);
        }
        const float top = cy - std::clamp (high, -1.0f, 1.0f) * half;
        const float bottom = cy - std::clamp (low, -1.0f, 1.0f) * half;
        g.setColour (colourOf (index));
        g.fillRect (juce::Rectangle<float> ((float) (area.getX() + i), top, 1.0f, std::max (bottom - top, 1.0f)));
    }
}
} // namespace

int xAtFraction (juce::Rectangle<int> area, double fraction)
{
    if (area.getWidth() < 2)
        return area.getX();
    // Clamped to the last pixel inside the area: with a width of 200, fraction 0.5 gives offset
    // 100 and fraction 1.0 gives 199, not 200.
    const double offset = std::floor (area.getWidth() * fraction);
    return area.getX() + (int) std::clamp (offset, 0.0, (double) area.getWidth() - 1);
}

float zoomFor (float largestPeak)
{
    // Scales the largest peak to full height, at most 16 times: 0.25 gives 4, while 0.01 gives 16
    // and not 100. Silence keeps a gain of 1, which avoids dividing by zero.
    return largestPeak > 0.0f ? std::min (1.0f / largestPeak, 16.0f) : 1.0f;
}

double peakTone (const PeakRecord& record)
{
    // Equal high and low give 0.5, and a high about twice the low gives roughly 0.85. The 0.01
    // keeps the ratio finite when low is 0. The result can leave 0 to 1, so those who mix colours
    // with it clamp it first.
    return std::log2 ((record.high + 0.01) / (record.low + 0.01)) * 0.35 + 0.5;
}

std::vector<double> smoothedPeakTones (const std::vector<PeakRecord>& records)
{
    std::vector<double> tones (records.size());
    const auto n = (std::ptrdiff_t) records.size();
    // Averages each record with up to two neighbours on either side. At the ends fewer exist, so
    // the first record is averaged over three when there are that many. The index is signed so
    // that i - 2 cannot wrap around.
    for (std::ptrdiff_t i = 0; i < n; ++i)
    {
        double sum = 0.0;
        int count = 0;
        for (auto j = std::max<std::ptrdiff_t> (0, i - 2); j <= std::min (n - 1, i + 2); ++j, ++count)
            sum += peakTone (records[(std::size_t) j]);
        tones[(std::size_t) i] = sum / count;
    }
    return tones;
}

void drawPlainPeakBars (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                        juce::Colour colour)
{
    fillPeakColumns (g, area, records, [colour] (std::size_t) { return colour; });
}

void drawPeakBars (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                   juce::Colour colour, juce::Colour toneColour)
{
    if (records.empty() || area.isEmpty())
        return;
    const auto tones = smoothedPeakTones (records);
    fillPeakColumns (g, area, records, [&] (std::size_t i)
                     { return colour.interpolatedWith (toneColour, (float) (std::clamp (tones[i], 0.0, 1.0) * 0.8 + 0.1)); });
}

void drawWaveSegments (juce::Graphics& g, juce::Rectangle<int> area, const WaveDrawing& wave,
                       const std::vector<ClipSegment>* segments, juce::Colour colour)
{
    const auto& records = wave.peaks;
    if (records.empty() || area.isEmpty())
        return;
    const float gain = zoomFor (wave.largest);
    std::vector<ClipSegment> ranges;
    if (segments != nullptr)
    {
        // Segments give source positions in seconds, so they need a known length to become
        // fractions: 2 to 4 seconds of an 8 second sound become 0.25 to 0.5. Written this way
        // round, the test also refuses NaN.
        if (! (wave.seconds > 0.0))
            return;
        for (const auto& s : *segments)
            ranges.push_back ({s.clipFrom, s.clipTo, s.sourceFrom / wave.seconds, s.sourceTo / wave.seconds});
    }
    else
    {
        // No segments means the whole sound across the whole area, which needs no length.
        ranges.push_back ({0.0, 1.0, 0.0, 1.0});
    }

    const auto n = (std::int64_t) records.size();
    const int cy = area.getY() + area.getHeight() / 2;
    const float half = area.getHeight() * 0.5f - 2.0f;
    const auto clip = g.getClipBounds();
    g.setColour (colour);
    for (const auto& range : ranges)
    {
        // Rounded outwards, so that adjoining segments leave no empty column between them.
        const int x0 = area.getX() + (int) std::floor (area.getWidth() * range.clipFrom);
        const int x1 = area.getX() + (int) std::ceil (area.getWidth() * range.clipTo);
        const int span = std::max (1, x1 - x0 < 2 ? 1 : x1 - x0);
        const double across = range.sourceTo - range.sourceFrom;
        // Only the columns the clip region lets through.
        const int from = std::max ({x0, clip.getX(), area.getX()});
        const int to = std::min ({x1, clip.getRight(), area.getRight()});
        for (int x = from; x < to; ++x)
        {
            // Counted from the start of the segment and not from the clipped start, so a partial
            // repaint picks the same records as a full one.
            const int b = x - x0;
            // For a whole sound of 250 records over 100 columns, column 10 runs from record 25 to
            // 27, both included. The clamp keeps ranges that reach past the sound on its first or
            // last record.
            auto first = (std::int64_t) std::floor ((b * across / span + range.sourceFrom) * (double) n);
            auto last = (std::int64_t) std::floor (((b + 1) * across / span + range.sourceFrom) * (double) n);
            first = std::clamp<std::int64_t> (first, 0, n - 1);
            last = std::clamp<std::int64_t> (last, 0, n - 1);
            float j = 0.0f;
            for (auto k = first; k <= last; ++k)
                j = std::max ({j, std::abs (records[(std::size_t) k].min), std::abs (records[(std::size_t) k].max)});
            // Only the larger side counts, drawn equally above and below the centre line.
            const float height = std::clamp (j * gain, 0.0f, 1.0f) * half;
            g.fillRect (juce::Rectangle<float> ((float) x, cy - height, 1.0f, std::max (2.0f * height, 1.0f)));
        }
    }
}

std::optional<double> sourceFractionAt (const WaveDrawing& wave, const std::vector<ClipSegment>& segments,
                                        double x)
{
    if (! (wave.seconds > 0.0))
        return std::nullopt;
    for (const auto& s : segments)
        if (s.clipFrom <= x && x <= s.clipTo && s.clipFrom < s.clipTo)
            return ((s.sourceTo - s.sourceFrom) * (x - s.clipFrom) / (s.clipTo - s.clipFrom) + s.sourceFrom) / wave.seconds;
    return std::nullopt;
}

std::optional<double> displayFractionOf (const WaveDrawing& wave, const std::vector<ClipSegment>& segments,
                                         double fraction)
{
    // The way back from sourceFractionAt(): in that example 0.375 is second 3 and returns 0.25. A
    // part of the sound used by several segments gives its place in the first of them, and a part
    // used by none gives nothing.
    const double t = fraction * wave.seconds;
    for (const auto& s : segments)
        if (s.sourceFrom <= t && t <= s.sourceTo && s.sourceFrom < s.sourceTo)
            return (s.clipTo - s.clipFrom) * (t - s.sourceFrom) / (s.sourceTo - s.sourceFrom) + s.clipFrom;
    return std::nullopt;
}

void drawMirroredWaveform (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                           juce::Colour colour, juce::Colour toneColour, const PreviewPlayhead* playhead,
                           std::optional<double> progress, double now, double span, float gain)
{
    if (records.empty() || area.isEmpty())
        return;
    const auto tones = smoothedPeakTones (records);
    const int half = std::max (1, area.getHeight() / 2 - 2);
    const int cy = area.getY() + area.getHeight() / 2;
    const int width = area.getWidth();
    // The peak away from the centre, not half the swing: a record of a short
    // sound holds a single sample, whose swing is nothing.
    const auto reach = [gain] (const PeakRecord& r)
    { return std::max (std::abs (std::clamp (gain * r.max, -1.0f, 1.0f)), std::abs (std::clamp (gain * r.min, -1.0f, 1.0f))); };
    // Each step of 3 pixels is a bar 2 wide, starting at o - 1, and a gap of 1.
    for (int o = 1; o < width; o += 3)
    {
        const auto ib = recordOfColumn (o - 1, width, records.size());
        // The bar stands for its two columns and the gap after them.
        const auto end = recordsOfColumn (std::min (o + 1, width - 1), width, records.size()).second;
        double v = 0.0;
        for (auto k = ib; k < end; ++k)
            v = std::max (v, (double) reach (records[k]));
        const double bar = v * half;
        // At rest a bar takes 82 percent of its height, which leaves room to swing upwards when
        // the playhead passes.
        double drawn = bar * 0.82;
        const auto base = colour.interpolatedWith (toneColour, (float) (std::clamp (tones[ib], 0.0, 1.0) * 0.8 + 0.1));
        auto c = base;
        // The bar's place in the unit of span, which progress shares: pixel 150 of 300 with a span
        // of 2 is 1.0.
        const double point = (double) o / width * span;
        if (playhead != nullptr)
        {
            const double s = playhead->positionAt (point, now);
            // A negative value leaves the bar in its resting colour and height.
            if (s >= 0.0)
            {
                // Starts at the highlight and fades to the played colour: at 0.06 the two are
                // mixed half and half.
                c = s < 0.12 ? juce::Colour (palette::accentHi).interpolatedWith (juce::Colour (playedWave), (float) (s / 0.12))
                             : juce::Colour (playedWave);
                if (s < 1.5)
                    drawn = (std::exp (-5.0 * s) * std::sin (24.0 * s) * (v + 0.4) * 0.55 + 0.82) * bar;
                if (playhead->stopTime >= 0.0)
                    c = c.interpolatedWith (base, (float) std::clamp ((now - playhead->stopTime) / 0.3, 0.0, 1.0));
            }
        }
        else if (progress.has_value() && point <= *progress)
        {
            c = juce::Colour (playedWave);
        }
        // Keeps silent bars visible and stops a swing from passing the full height.
        const double d = drawn < 1.0 ? 1.0 : std::min (drawn, (double) half);
        const auto rect = juce::Rectangle<double> (area.getX() + o - 1, cy - d, 2.0, 2.0 * d).getIntersection (area.toDouble());
        g.setColour (c);
        g.fillRect (rect.toFloat());
    }
}

void drawNoteGrid (juce::Graphics& g, juce::Rectangle<int> area, const NoteStrip& strip)
{
    const auto inner = noteInnerArea (area);
    // An area of 8 pixels or less has nothing left after the 4 pixel trims. A positive width is
    // also what lets the doubling loop below come to an end.
    if (inner.getWidth() <= 0 || area.getHeight() <= 8)
        return;
    g.setColour (juce::Colour (gridBackground));
    g.fillRect (inner);
    const int w = inner.getWidth(), h = inner.getHeight();
    g.setColour (juce::Colour (gridLine));
    // Rows less than 4 pixels high get no lines, which would otherwise fill the background.
    if (strip.rows > 0 && h / strip.rows >= 4)
        for (int k = 0; k <= strip.rows; ++k)
            g.fillRect (inner.getX(), inner.getY() + k * h / strip.rows, w, 1);

    const auto xOf = [&] (double r) { return inner.getX() + (int) std::clamp (std::floor (w * r), 0.0, (double) w - 1); };
    const bool bars = strip.barsShown && strip.barStep > 0.0;
    double multiple = 1.0;
    if (bars)
        while (w * strip.barStep * multiple < 6.0)
            multiple *= 2.0;
    const double barEvery = multiple * strip.barStep;
    if (strip.beatsShown && strip.beatStep > 0.0 && w * strip.beatStep >= 6.0)
    {
        for (int k = 1; k * strip.beatStep < 1.0; ++k)
        {
            const double r = k * strip.beatStep;
            if (bars)
            {
                const double q = r / barEvery;
                // Skips a beat that falls on a drawn bar line: with beats every 0.0625 and bar
                // lines every 0.25, each fourth. The tolerance absorbs rounding in the multiplied
                // steps.
                if (std::abs (q - std::round (q)) * barEvery < 1e-6)
                    continue;
            }
            g.fillRect (xOf (r), inner.getY(), 1, h);
        }
    }
    if (bars)
    {
        g.setColour (juce::Colour (barLine));
        // Starts at 1 and stays below 1.0, so neither edge of the strip gets a line.
        for (int k = 1; k * barEvery < 1.0; ++k)
            g.fillRect (xOf (k * barEvery), inner.getY(), 1, h);
    }
}

int noteBounce (bool bounces, float velocity, double s)
{
    if (! bounces || s < 0.0)
        return 0;
    // For velocity 0.6 and s = 0.05 this is 0.78 * 0.93 * 1.0 * 3, about 2.2, so 2 pixels. The
    // negative half of the swing returns 0, so a note grows but never shrinks.
    const double m = std::exp (-5.0 * s) * std::sin (24.0 * s) * (velocity + 0.4) * 3.0;
    return m > 0.0 ? (int) std::lround (m) : 0;
}

juce::Colour notePlayColour (double s, const PreviewPlayhead& playhead, double now, juce::Colour colour)
{
    const auto hi = juce::Colour (palette::accentHi);
    auto c = hi;
    if (s < 0.12)
        c = hi.interpolatedWith (juce::Colour (palette::text), 0.6f).interpolatedWith (hi, (float) (s / 0.12));
    if (playhead.stopTime >= 0.0)
        c = c.interpolatedWith (colour, (float) std::clamp ((now - playhead.stopTime) / 0.3, 0.0, 1.0));
    return c;
}

void drawMiniNotes (juce::Graphics& g, juce::Rectangle<int> area, const NoteStrip& strip, juce::Colour colour,
                    const PreviewPlayhead* playhead, double now)
{
    const auto inner = noteInnerArea (area);
    if (inner.isEmpty() || strip.notes.empty())
        return;
    const int w = inner.getWidth(), h = inner.getHeight();
    g.saveState();
    g.reduceClipRegion (inner);
    for (const auto& note : strip.notes)
    {
        const int left = (int) std::floor (note.start * w);
        const int right = (int) std::floor ((note.start + note.length) * w);
        // Both edges are rounded down before the subtraction, so a note that ends where the next
        // begins leaves a gap of 1 pixel: edges 20 and 30 give a width of 9. Very short notes keep
        // 2 pixels.
        const int noteWidth = std::max (right - left - 1, 2);
        int noteHeight = (int) std::lround (h * note.height);
        if (noteHeight < 3)
            noteHeight = 2;
        const int top = (int) std::floor (h * note.y);
        // Moves a note at the right or lower end back inside, where its minimum size would
        // otherwise be cut off.
        const int x = inner.getX() + std::min (left, w - noteWidth);
        const int y = inner.getY() + std::min (top, h - noteHeight);
        auto c = colour;
        int bounce = 0;
        if (playhead != nullptr)
        {
            const double s = playhead->positionAt (note.start, now);
            if (s >= 0.0)
            {
                c = notePlayColour (s, *playhead, now, colour);
                bounce = noteBounce (note.bounces, note.velocity, s);
            }
        }
        g.setColour (c);
        // The bounce extends the note by the same amount above and below, cut at the inner area.
        g.fillRect (juce::Rectangle<int> (x, y - bounce, noteWidth, noteHeight + 2 * bounce).getIntersection (inner));
    }
    g.restoreState();
}

void drawNoteStripWithProgress (juce::Graphics& g, juce::Rectangle<int> area, const NoteStrip& strip,
                                juce::Colour colour, std::optional<double> progress, const PreviewPlayhead* playhead,
                                double now)
{
    // Painted from back to front: the grid, the notes and then the progress line over both.
    drawNoteGrid (g, area, strip);
    drawMiniNotes (g, area, strip, colour, playhead, now);
    if (progress.has_value() && ! area.isEmpty())
    {
        g.setColour (juce::Colour (palette::accent));
        g.fillRect (xAtFraction (area, *progress), area.getY(), 1, std::max (0, area.getHeight() - 1));
    }
}

void drawClipWave (juce::Graphics& g, juce::Rectangle<int> area, const WaveDrawing& wave,
                   const std::vector<ClipSegment>* segments, juce::Colour colour)
{
    // An empty list is passed on as none, so the whole sound is drawn; drawWaveSegments() itself
    // would draw nothing for it.
    drawWaveSegments (g, area, wave, segments != nullptr && ! segments->empty() ? segments : nullptr, colour);
}
} // namespace sarnik
