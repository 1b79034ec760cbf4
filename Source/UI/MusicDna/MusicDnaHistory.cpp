/*
 * Draws a panel about one song value over the years: a title row, an optional box plot, a chart of
 * songs and period lines by year, a legend and a block of reasons. The data arrives through
 * setSeries, which stores it, lays the view out again and asks for a repaint. resized cuts the
 * bounds into rectangles kept as members, and paint only reads those, so any change that affects
 * the layout has to pass through resized first. The fixed heights in preferredHeight, resized and
 * the paint helpers add up to one another and must be changed together.
 */
#include "UI/MusicDna/MusicDnaCards.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour orange {0xffff8c00};
const juce::Colour light {0xffffa12e};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour soft {0xffb4b9c0};
const juce::Colour dim {0xff8b9099};
const juce::Colour faint {0xff6a7078};

// Cuts up to n pixels off the top and shrinks the caller's area, so successive calls stack
// downwards. When the height runs out, later slices get smaller and then empty: with 30 left,
// asking for 26 and then 40 gives 26 and 4.
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
{
    return area.removeFromTop (std::min (n, area.getHeight()));
}
} // namespace

MusicDnaHistoryView::MusicDnaHistoryView() : setYears (TRANS ("Set years") + juce::String::fromUTF8 ("\xe2\x80\xa6"), 1)
{
    // Added hidden; setSeries shows it only when there is a note about undated songs.
    addChildComponent (setYears);
    setYears.onClick = [this] {
        if (onSetYears)
            onSetYears();
    };
}

// Lays out again even though the bounds are unchanged, because the box plot strip takes its 60
// pixels only when the series has a box, and everything below it moves accordingly.
void MusicDnaHistoryView::setSeries (DnaTrendSection data)
{
    series = std::move (data);
    setYears.setVisible (series.undatedNote.isNotEmpty());
    resized();
    repaint();
}

int MusicDnaHistoryView::preferredHeight (int) const
{
    // The 68 is what paintWhy uses besides its rows: 22 for the heading, two gaps of 6 and 34 for
    // the explanation. The minimum of 90 keeps room for the note and the button in the right half.
    const int why = std::max (90, 18 * series.testLines.size() + 20 * (int) series.periodRows.size() + 68);
    // 362 is the sum of the slices in resized: 26 + 40 + 60 + 200 + 24 + 12. The 60 goes when
    // there is no box.
    return why + 362 - (series.hasBox ? 0 : 60);
}

void MusicDnaHistoryView::resized()
{
    auto area = getLocalBounds();
    titleRow = take (area, 26);
    subtitle = take (area, 40);
    strip = series.hasBox ? take (area, 60) : juce::Rectangle<int>();
    chart = take (area, 200);
    legend = take (area, 24);
    take (area, 12);
    const int w = area.getWidth();
    // Two halves with a gap of 12 between them; the right one takes whatever is left.
    leftPart = area.removeFromLeft (std::min (w, w / 2 - 6));
    area.removeFromLeft (std::min (12, area.getWidth()));
    rightPart = area;
    // Starts 44 below the top of the right half, because paint gives the note the first 40 pixels
    // there.
    setYears.setBounds (rightPart.getX(), rightPart.getY() + 44, setYears.getIdealWidth(), SarnikButton::heightFor (false));
}

// Picks a round grid step of 1, 2, 2.5 or 5 times a power of ten, the smallest that is at least a
// quarter of the value range, or else 10 times. For 60 to 180 a quarter is 30, so 10, 20 and 25
// are too small and the step is 50; the axis then runs from 50 to 200. For 0 to 100 the step is
// 25.
MusicDnaHistoryView::Axis MusicDnaHistoryView::axisFor (double smallest, double largest)
{
    // The lower bound keeps log10 away from zero when all values are equal.
    const double m = std::max (1e-6, largest - smallest) * 0.25;
    const double o = std::pow (10.0, std::floor (std::log10 (m)));
    double t = 10.0 * o;
    for (const double f : {1.0, 2.0, 2.5, 5.0})
        if (f * o >= m)
        {
            t = f * o;
            break;
        }
    Axis axis;
    axis.step = t;
    axis.bottom = std::floor (smallest / t) * t;
    // At least one step above the bottom, since paintChart divides by the difference.
    axis.top = std::max (std::ceil (largest / t) * t, axis.bottom + t);
    return axis;
}

juce::String MusicDnaHistoryView::gridLabel (double value)
{
    auto text = juce::String (value, 2);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

juce::Rectangle<int> MusicDnaHistoryView::plotArea (juce::Rectangle<int> c)
{
    // Leaves 58 on the left for the unit and the grid labels, 14 on the right, 14 on top and 36
    // below for the year numbers and the axis title.
    return {c.getX() + 58, c.getY() + 14, std::max (0, c.getWidth() - 72), std::max (0, c.getHeight() - 50)};
}

void MusicDnaHistoryView::paint (juce::Graphics& g)
{
    g.setFont (uiFont (15.0f, true));
    g.setColour (dnaTrendColour (series.trendState));
    g.drawText (series.trendWord, titleRow, juce::Justification::centredRight, true);
    g.setColour (bright);
    g.drawText (series.title, titleRow, juce::Justification::centredLeft, true);
    g.setFont (uiFont (14.0f, false));
    g.setColour (soft);
    g.drawFittedText (series.intro, subtitle, juce::Justification::centredLeft, 2);
    if (series.hasBox)
        paintBoxPlot (g, strip);
    paintChart (g, chart);
    paintLegend (g, legend);
    paintWhy (g, leftPart);
    if (series.undatedNote.isNotEmpty())
    {
        g.setFont (uiFont (12.0f, false));
        g.setColour (soft);
        g.drawFittedText (series.undatedNote, rightPart.getX(), rightPart.getY(), rightPart.getWidth(), 40,
                          juce::Justification::topLeft, 3);
    }
}

void MusicDnaHistoryView::paintChart (juce::Graphics& g, juce::Rectangle<int> c) const
{
    g.setColour (juce::Colour (0xff121417));
    g.fillRoundedRectangle (c.toFloat(), 6.0f);
    // Returning here also keeps the extreme start values of the search below from reaching
    // axisFor.
    if (series.points.empty() && series.periodLines.empty())
    {
        g.setFont (uiFont (12.0f, false));
        g.setColour (dim);
        g.drawText (TRANS ("No song with a reliable year has this value."), c, juce::Justification::centred, true);
        return;
    }
    int firstYear = std::numeric_limits<int>::max(), lastYear = std::numeric_limits<int>::min();
    double smallest = std::numeric_limits<double>::max(), largest = std::numeric_limits<double>::lowest();
    for (const auto& dot : series.points)
    {
        firstYear = std::min (firstYear, dot.year);
        lastYear = std::max (lastYear, dot.year);
        smallest = std::min (smallest, dot.value);
        largest = std::max (largest, dot.value);
    }
    for (const auto& period : series.periodLines)
    {
        firstYear = std::min (firstYear, period.firstYear);
        lastYear = std::max (lastYear, period.lastYear);
        smallest = std::min (smallest, period.value);
        largest = std::max (largest, period.value);
    }
    // Percentages get a fixed scale, so charts of different series can be compared by height.
    if (series.percentScale)
    {
        smallest = 0.0;
        largest = 100.0;
    }
    const auto axis = axisFor (smallest, largest);
    const auto plot = plotArea (c);
    // The last year counts as a full column, hence the + 1: 1990 to 2009 gives 20 columns, and a
    // single year gives one. xOf (year) is the left edge of a column and xOf (year + 0.5) its
    // middle.
    const double span = std::max (1.0, (double) lastYear - firstYear + 1.0);
    const auto yOf = [&] (double value) {
        return (double) plot.getBottom() - (value - axis.bottom) / (axis.top - axis.bottom) * plot.getHeight();
    };
    const auto xOf = [&] (double year) { return plot.getX() + (year - firstYear) / span * plot.getWidth(); };

    g.setFont (uiFont (10.0f, false));
    // The extra hundredth of a step keeps the top line when repeated addition drifts slightly past
    // axis.top.
    for (double h = axis.bottom; h <= axis.top + axis.step * 0.01; h += axis.step)
    {
        const int y = (int) std::floor (yOf (h));
        g.setColour (juce::Colour (0xff262a30));
        g.fillRect (plot.getX(), y, plot.getWidth(), 1);
        g.setColour (dim);
        g.drawText (gridLabel (h), c.getX() + 18, y - 7, 34, 14, juce::Justification::centredRight);
    }
    {
        // The saved state ends with this block and takes the rotation with it; otherwise the rest
        // of the chart would be drawn turned. The text box is centred on the pivot, so after the
        // quarter turn the unit reads upwards beside the middle of the plot.
        juce::Graphics::ScopedSaveState state (g);
        const float cy = (float) plot.getY() + (float) plot.getHeight() / 2.0f;
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) c.getX() + 10.0f, cy));
        g.setFont (uiFont (11.0f, false));
        g.setColour (soft);
        g.drawText (series.unit, juce::Rectangle<float> ((float) c.getX() + 10.0f - 80.0f, cy - 8.0f, 160.0f, 16.0f),
                    juce::Justification::centred);
    }
    g.setFont (uiFont (10.0f, false));
    g.setColour (dim);
    // Thins out the year numbers: a span of 20 labels every second year, and anything below 20
    // labels each one.
    const int k = std::max (1, (int) span / 10);
    for (int year = firstYear; year <= lastYear; year += k)
        g.drawText (juce::String (year), (int) std::lround (xOf (year + 0.5) - 20.0), plot.getBottom() + 3, 40, 14,
                    juce::Justification::centred);
    g.setFont (uiFont (11.0f, false));
    g.setColour (soft);
    g.drawText (TRANS ("Year"), plot.getX(), plot.getBottom() + 18, plot.getWidth(), 16, juce::Justification::centred);

    g.setColour (dim);
    for (size_t j = 0; j < series.points.size(); ++j)
    {
        const auto& dot = series.points[j];
        // Spreads songs of the same year sideways so they overlap less. The remainder runs from 0
        // to 20, which gives -0.35 to 0.35 of a column, so a dot stays within its year. Index 1
        // gives remainder 2 and a shift of -0.28. Using the index instead of a random number keeps
        // dots in place between repaints.
        const double factor = ((double) ((7919 * j) % 21) - 10.0) * 0.035;
        const double cx = xOf (dot.year + 0.5) + factor * (xOf (dot.year + 1) - xOf (dot.year));
        const double cy = yOf (dot.value);
        const juce::Rectangle<float> circle ((float) cx - 2.6f, (float) cy - 2.6f, 5.2f, 5.2f);
        if (dot.plausibleYear)
            g.drawEllipse (circle, 1.0f);
        else
            g.fillEllipse (circle);
    }
    g.setFont (uiFont (11.0f, true));
    for (const auto& period : series.periodLines)
    {
        const float left = (float) xOf (period.firstYear) + 2.0f;
        // Runs to the right edge of the last year's column. The 2 pixels taken off at both ends
        // leave a visible gap between adjoining periods.
        const float right = (float) xOf (period.lastYear + 1) - 2.0f;
        const float y = (float) yOf (period.value);
        g.setColour (orange);
        g.fillRect (juce::Rectangle<float> (left, y - 1.25f, std::max (0.0f, right - left), 2.5f));
        g.setColour (light);
        g.drawText (period.label, juce::Rectangle<float> (right - 120.0f, y - 18.0f, 120.0f, 14.0f),
                    juce::Justification::centredRight);
    }
}

// Expects series.box in ascending order: lowest, lower box edge, middle mark, upper box edge,
// highest. The slices of 16, 14 and 16 leave the last 14 of the strip's 60 pixels for the numbers
// under the box.
void MusicDnaHistoryView::paintBoxPlot (juce::Graphics& g, juce::Rectangle<int> s) const
{
    auto area = s;
    g.setFont (uiFont (11.0f, false));
    g.setColour (soft);
    g.drawText (series.rangeText, take (area, 16), juce::Justification::centredLeft, true);
    const auto gap = take (area, 14);
    const auto row = take (area, 16);
    const float cy = (float) row.getY() + (float) row.getHeight() / 2.0f;
    const float start = (float) s.getX() + 48.0f;
    // Two thirds of the width, less 48 at both ends for the outer numbers: 600 wide gives 400 - 96
    // = 304.
    const float length = (float) std::max (0, (s.getWidth() - s.getWidth() / 3) - 96);
    const double lowest = series.box[0], highest = series.box[4];
    const auto xOf = [&] (double value) {
        // The tiny divisor covers a series whose values are all equal; they then fall on the start
        // point, and the box is still drawn 2 pixels wide.
        return start + (float) juce::jlimit (0.0, 1.0, (value - lowest) / std::max (1e-9, highest - lowest)) * length;
    };
    g.setColour (juce::Colour (0xff454b56));
    g.fillRect (juce::Rectangle<float> (xOf (lowest), cy - 1.0f, xOf (highest) - xOf (lowest), 2.0f));
    const float q1 = xOf (series.box[1]), q3 = xOf (series.box[3]);
    const juce::Rectangle<float> box (q1, cy - 6.0f, std::max (2.0f, q3 - q1), 12.0f);
    g.setColour (juce::Colour (0xff2a1f10));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (orange);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    const float mx = xOf (series.box[2]);
    g.setColour (light);
    g.fillRect (juce::Rectangle<float> (mx - 1.5f, cy - 8.0f, 3.0f, 16.0f));
    const auto number = [] (double v) { return juce::String ((juce::int64) std::llround (v)); };
    g.setFont (uiFont (10.0f, false));
    g.drawText (number (series.box[2]), juce::Rectangle<float> (mx - 30.0f, (float) gap.getY(), 60.0f, 14.0f),
                juce::Justification::centred);
    g.setColour (soft);
    g.drawText (number (series.box[1]), juce::Rectangle<float> (q1 - 64.0f, (float) row.getBottom(), 60.0f, 14.0f),
                juce::Justification::centredRight);
    g.drawText (number (series.box[3]), juce::Rectangle<float> (q3 + 4.0f, (float) row.getBottom(), 60.0f, 14.0f),
                juce::Justification::centredLeft);
    g.setColour (faint);
    g.drawText (number (lowest), juce::Rectangle<float> (xOf (lowest) - 64.0f, cy - 7.0f, 60.0f, 14.0f),
                juce::Justification::centredRight);
    g.drawText (number (highest), juce::Rectangle<float> (xOf (highest) + 4.0f, cy - 7.0f, 60.0f, 14.0f),
                juce::Justification::centredLeft);
}

// Its symbols must match what paintChart draws: a filled dot, a ring and an orange bar. The lambda
// eats the area from the left, so the order of calls is the order on screen, and entries that no
// longer fit are cut short.
void MusicDnaHistoryView::paintLegend (juce::Graphics& g, juce::Rectangle<int> l) const
{
    auto area = l.withTrimmedTop (std::min (6, l.getHeight()));
    const auto font = uiFont (11.0f, false);
    g.setFont (font);
    const auto entry = [&] (const juce::String& text, int icon) {
        auto iconBox = area.removeFromLeft (std::min (14, area.getWidth()));
        const auto square = juce::Rectangle<float> (8.0f, 8.0f).withCentre (iconBox.toFloat().getCentre());
        g.setColour (dim);
        if (icon == 0)
            g.fillEllipse (square);
        else if (icon == 1)
            g.drawEllipse (square, 1.0f);
        else
        {
            g.setColour (orange);
            g.fillRect (juce::Rectangle<float> (12.0f, 2.5f).withCentre (square.getCentre()));
        }
        area.removeFromLeft (std::min (4, area.getWidth()));
        const int w = (int) std::ceil (font.getStringWidthFloat (text)) + 2;
        g.setColour (soft);
        g.drawText (text, area.removeFromLeft (std::min (w, area.getWidth())), juce::Justification::centredLeft, true);
        area.removeFromLeft (std::min (18, area.getWidth()));
    };
    if (series.percentScale)
    {
        entry (TRANS ("share per period"), 2);
        return;
    }
    entry (TRANS ("one song, year known"), 0);
    entry (TRANS ("one song, year from the file date"), 1);
    entry (TRANS ("median per period"), 2);
}

// Prints the period rows as three columns, then the test lines and the explanation. At a width of
// 500 the columns are 200, 150 and 150. A change to any slice height here has to be repeated in
// preferredHeight, or the last lines are squeezed.
void MusicDnaHistoryView::paintWhy (juce::Graphics& g, juce::Rectangle<int> b) const
{
    auto area = b;
    g.setFont (uiFont (12.0f, true));
    g.setColour (bright);
    g.drawText (TRANS ("Why?"), take (area, 22), juce::Justification::centredLeft, true);
    g.setFont (uiFont (12.0f, false));
    const int first = 2 * b.getWidth() / 5;
    const int second = (b.getWidth() - first) / 2;
    for (const auto& row : series.periodRows)
    {
        auto r = take (area, 20);
        g.setColour (soft);
        g.drawText (row.periodLabel, r.removeFromLeft (std::min (first, r.getWidth())), juce::Justification::centredLeft,
                    true);
        g.setColour (dim);
        g.drawText (row.countText, r.removeFromLeft (std::min (second, r.getWidth())), juce::Justification::centredLeft,
                    true);
        g.setColour (bright);
        g.drawText (row.valueText, r, juce::Justification::centredRight, true);
    }
    g.setFont (uiFont (11.0f, false));
    g.setColour (soft);
    take (area, 6);
    for (const auto& line : series.testLines)
        g.drawFittedText (line, take (area, 18), juce::Justification::centredLeft, 1);
    g.setColour (dim);
    take (area, 6);
    g.drawFittedText (series.explanation, take (area, 34), juce::Justification::topLeft, 2);
}
} // namespace sarnik
