/*
 * Draws the export strip and drives its animation from one 33 ms timer. Data enters through
 * setStations, which limits the progress values, lets recordTimes fill in elapsed times and then
 * has updateTimer decide whether the timer runs. A tick moves three phases within 0..1 (icon arc,
 * sliding bar, highlight) that the paint methods only read. It then calls onTick, so that a bar
 * drawn elsewhere with paintProgressBar can follow.
 */
#include "UI/Views/Export/ExportStations.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
double clampProgress (double value)
{
    return std::isfinite (value) ? juce::jlimit (0.0, 1.0, value) : 0.0;
}

// Subtracts once instead of looping, so the phase stays below 1 only for steps below 1: 0.99 +
// 0.0275 gives 0.0175.
float advance (float phase, float step)
{
    phase += step;
    return phase >= 1.0f ? phase - 1.0f : phase;
}

// States 2 and 3 share the tick icon, but recordTimes fills in times for state 2 alone.
bool isDone (int state)
{
    return state == 2 || state == 3;
}
} // namespace

ExportStations::ExportStations (int stripMode) : mode (stripMode == compact ? compact : full)
{
    setInterceptsMouseClicks (false, false);
    clock = [] { return juce::Time::getMillisecondCounter(); };
}

ExportStations::~ExportStations()
{
    stopTimer();
}

// A station's time runs from the call that first brings its index until a higher index arrives, so
// index 5 closes the last station. A jump from 1 to 3 gives station 1 a time and leaves station 2
// without one.
void ExportStations::recordTimes (ExportStationArray& next, int index, juce::uint32 now)
{
    // A lower index, such as -1, means a new run, so the old times go before the loop below can
    // hand them out.
    if (index < lastSeen)
        for (auto& text : elapsed)
            text = {};
    if (index != lastSeen)
    {
        // The unsigned subtraction stays right when the millisecond counter wraps. From 1000 to
        // 3540 it gives 2540, shown as "2.5 s".
        if (lastSeen >= 0 && lastSeen <= 4 && lastSeen < index)
            elapsed[(size_t) lastSeen] = juce::String ((double) (now - seenAt) / 1000.0, 1) + " s";
        seenAt = now;
        lastSeen = index;
    }
    // Text from the caller wins; a recorded time fills only an empty one.
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i].state == 2 && next[i].rightText.isEmpty())
            next[i].rightText = elapsed[i];
}

void ExportStations::setStations (const ExportStationArray& given, int index)
{
    auto next = given;
    for (auto& station : next)
        station.progress = clampProgress (station.progress);
    recordTimes (next, index, clock ? clock() : juce::Time::getMillisecondCounter());
    stations = next;
    current = index;
    // Reads stations and current, so both must be stored first.
    updateTimer();
    repaint();
}

void ExportStations::updateTimer()
{
    const bool active = current >= 0 && current <= 4 && stations[(size_t) current].state == 1;
    if (isShowing() && active)
    {
        // Starting a running timer again would restart its countdown, and frequent setStations
        // calls could then hold back the ticks.
        if (!isTimerRunning())
            startTimer (33);
    }
    else
        stopTimer();
}

void ExportStations::timerCallback()
{
    // Hiding a parent does not call visibilityChanged here, so the tick checks again and ends the
    // timer itself.
    updateTimer();
    if (!isTimerRunning())
        return;
    // At 33 ms a tick, one round takes about 1.2 s for the icon, 2.6 s for the slide and 2.4 s for
    // the highlight.
    iconPhase = advance (iconPhase, 0.0275f);
    slide = advance (slide, 0.012692308f);
    highlight = advance (highlight, 0.01375f);
    repaint();
    if (onTick)
        onTick();
}

// Starts the animation for an active station that was handed over while the strip was hidden.
void ExportStations::visibilityChanged()
{
    updateTimer();
}

void ExportStations::resized()
{
    updateTimer();
}

void ExportStations::paint (juce::Graphics& g)
{
    if (mode == full)
        paintRows (g);
    else
        paintColumns (g);
}

void ExportStations::drawStationIcon (juce::Graphics& g, juce::Rectangle<float> square, int state, float phase)
{
    const auto c = square.getCentre();
    // One pixel less than half the square, 7 for a 16 px square, keeps the 2 px arc inside it.
    const float r = square.getWidth() * 0.5f - 1.0f;
    if (isDone (state))
    {
        g.setColour (juce::Colour (0xff4caf50));
        g.fillEllipse (square);
        juce::Path tick;
        tick.startNewSubPath (c.x - 0.45f * r, c.y);
        tick.lineTo (c.x - 0.08f * r, c.y + 0.35f * r);
        tick.lineTo (c.x + 0.48f * r, c.y - 0.4f * r);
        g.setColour (juce::Colour (0xff121417));
        g.strokePath (tick, juce::PathStrokeType (1.5f));
        return;
    }
    if (state == 1)
    {
        g.setColour (juce::Colour (0xffa85c00));
        g.drawEllipse (square, 2.0f);
        juce::Path arc;
        const float start = phase * juce::MathConstants<float>::twoPi;
        arc.addCentredArc (c.x, c.y, r, r, 0.0f, start, start + 4.5553f, true);
        g.setColour (juce::Colour (0xffffa12e));
        g.strokePath (arc, juce::PathStrokeType (2.0f));
        return;
    }
    g.setColour (juce::Colour (0xff454b56));
    g.drawEllipse (square, 1.0f);
}

void ExportStations::paintStationBar (juce::Graphics& g, juce::Rectangle<float> area, const ExportStation& station) const
{
    const float radius = area.getHeight() * 0.5f;
    g.setColour (juce::Colour (0xff121417));
    g.fillRoundedRectangle (area, radius);
    g.setColour (juce::Colour (0xffff8c00));
    if (station.hasProgress)
    {
        g.fillRoundedRectangle (area.withWidth ((float) station.progress * area.getWidth()), radius);
        return;
    }
    const float segment = std::min (60.0f, 0.35f * area.getWidth());
    // The cosine takes the segment from the left end at slide 0 to the right end at 0.5 and back
    // at 1, so the phase wraps without a jump. In a 110 px bar the segment is 38.5 px wide and
    // travels 71.5 px.
    const float x = area.getX()
                    + (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * slide)) * (area.getWidth() - segment);
    g.fillRoundedRectangle ({ x, area.getY(), segment, area.getHeight() }, radius);
}

void ExportStations::paintRows (juce::Graphics& g)
{
    const int w = getWidth();
    for (int i = 0; i < 5; ++i)
    {
        const auto& station = stations[(size_t) i];
        // Another station in state 1 still gets the turning arc, but no band and no bar.
        const bool active = i == current && station.state == 1;
        const int y = rowHeight * i;
        if (active)
        {
            g.setColour (juce::Colour (0xff2a1f10));
            g.fillRect (0, y, w, rowHeight);
            g.setColour (juce::Colour (0xffff8c00));
            g.fillRect (0, y, 2, rowHeight);
        }
        drawStationIcon (g, { 8.0f, (float) y + 9.5f, 16.0f, 16.0f }, station.state, iconPhase);
        g.setFont (uiFont (11.0f, active));
        g.setColour (juce::Colour (station.state != 0 ? 0xffe6e8ea : 0xff6a7078));
        // Labels end 12 px before what follows. At a width of 600 an active label ends at 316,
        // before the bar at 328; the others end at 438, before the right text at 450.
        const int limit = active ? w - 272 : w - 150;
        g.drawFittedText (station.label, { 32, y, std::max (1, limit - 44), rowHeight },
                          juce::Justification::centredLeft, 1);
        if (active)
            paintStationBar (g, { (float) (w - 272), (float) y + 15.0f, 110.0f, 5.0f }, station);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xff8b9099));
        g.drawFittedText (station.rightText, { w - 150, y, 150, rowHeight }, juce::Justification::centredRight, 1);
        if (i < 4)
        {
            g.setColour (juce::Colour (0xff333840));
            g.fillRect (0, y + 34, w, 1);
        }
    }
}

void ExportStations::paintColumns (juce::Graphics& g)
{
    const float cw = (float) getWidth() / 5.0f;
    for (int i = 0; i < 5; ++i)
    {
        const auto& station = stations[(size_t) i];
        const bool active = i == current && station.state == 1;
        const float x = (float) i * cw;
        drawStationIcon (g, { x + 2.0f, 1.0f, 14.0f, 14.0f }, station.state, iconPhase);
        g.setFont (uiFont (10.0f, active));
        g.setColour (juce::Colour (station.state != 0 ? 0xffb4b9c0 : 0xff6a7078));
        auto text = station.shortLabel;
        if (active && station.detail.isNotEmpty())
            text += "  " + station.detail;
        // The lower limit of 1 keeps a very narrow strip from giving a negative text width.
        g.drawFittedText (text, juce::Rectangle<float> (x + 19.0f, 0.0f, std::max (1.0f, cw - 21.0f), 18.0f).toNearestInt(),
                          juce::Justification::centredLeft, 1);
        if (active)
            paintStationBar (g, { x, 20.0f, cw - 4.0f, 4.0f }, station);
    }
}

void ExportStations::paintProgressBar (juce::Graphics& g, juce::Rectangle<float> area, double progress) const
{
    const float fill = (float) clampProgress (progress) * area.getWidth();
    const float radius = area.getHeight() * 0.5f;
    g.setColour (juce::Colour (0xff333840));
    g.fillRoundedRectangle (area, radius);
    g.setColour (juce::Colour (0xffff8c00));
    g.fillRoundedRectangle (area.withWidth (std::max (0.0f, fill)), radius);
    const bool active = current >= 0 && current <= 4 && stations[(size_t) current].state == 1;
    if (fill <= 0.0f || !active)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.withWidth (fill).toNearestInt());
    // The 60 px band starts just left of the bar and ends just past the fill, out of sight when
    // the phase wraps. With a fill of 200 its left edge runs from -60 to 200 and is at 70 halfway.
    const float left = (area.getX() - 60.0f) + (fill + 60.0f) * highlight;
    const juce::Colour light (0xffe6e8ea);
    juce::ColourGradient gradient (light.withAlpha (0.0f), left, 0.0f, light.withAlpha (0.0f), left + 60.0f, 0.0f, false);
    gradient.addColour (0.5, light.withAlpha (0.38f));
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (left, area.getY(), 60.0f, area.getHeight()));
}
} // namespace sarnik
