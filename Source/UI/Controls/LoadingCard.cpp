/*
 * Draws a looping piano roll of 300 by 96 pixels and the view that shows it above a waiting text.
 * No clock runs here: the caller passes the time in seconds, and the play-head, note colours and
 * fades are computed from it alone. UpdateWaitView keeps the last time it was given and repaints
 * with it.
 */
#include "UI/Controls/LoadingCard.h"

#include "UI/Controls/PreviewPlayhead.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
using namespace palette;

namespace
{
struct Block
{
    int x, y, width;
};
const Block notes[] = {{6, 72, 34},   {46, 60, 22},  {80, 48, 50},  {112, 24, 30},
                       {154, 36, 36}, {196, 60, 24}, {228, 12, 56}, {240, 72, 44}};

double cyclePhase (double seconds)
{
    return std::fmod (seconds, 3.2) / 3.2;
}
} // namespace

int loadingCardPlayheadX (double seconds)
{
    // 298 rather than 300 leaves room for the head, which is 2 pixels wide: x is at most 297, so
    // its right edge stays within the card.
    return (int)std::floor (cyclePhase (seconds) * 298.0);
}

bool drawLoadingCard (juce::Graphics& g, juce::Rectangle<int> area, double seconds)
{
    const float fade = (float)loadingFadeIn (seconds);
    // A short wait shows no card, since the fade stays 0 for the first 0.4 s; it reaches 1 at 0.65
    // s.
    if (fade <= 0.0f)
        return false;
    const double phase = cyclePhase (seconds);
    const int p = loadingCardPlayheadX (seconds);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    const int left = area.getX() + area.getWidth() / 2 - 150;
    const int top = area.getY() + area.getHeight() / 2 - 48;
    const juce::Rectangle<int> card (left, top, 300, 96);
    g.setColour (juce::Colour (0xff161616).withMultipliedAlpha (fade));
    g.fillRoundedRectangle (card.toFloat(), 4.0f);
    g.reduceClipRegion (card);

    g.setColour (juce::Colour (0xff242424).withMultipliedAlpha (fade));
    for (int y = 12; y <= 84; y += 12)
        g.fillRect (left, top + y, 300, 1);
    g.setColour (juce::Colour (0xff3a3a3a).withMultipliedAlpha (fade));
    for (int x : {0, 75, 150, 225})
        g.fillRect (left + x, top, 1, 96);

    for (const auto& block : notes)
    {
        if (block.x > p)
            continue;
        // Turns the pixels since the head met the note back into seconds and spreads the colour
        // change over 0.4 s: 18 pixels are about 0.19 s, so lit is about 0.48.
        const float lit = juce::jlimit (0.0f, 1.0f, (float)((p - block.x) / 298.0 * 3.2 / 0.4));
        auto c = colour (accentHi).interpolatedWith (juce::Colour (0xffb86a20), lit).withMultipliedAlpha (fade);
        // The notes fade out over the last tenth of the cycle, so they don't vanish abruptly when
        // the head returns to 0; phase 0.95 gives half strength.
        if (phase >= 0.9)
            c = c.withMultipliedAlpha ((float)((1.0 - phase) / 0.1));
        g.setColour (c);
        g.fillRoundedRectangle ((float)(left + block.x), (float)(top + block.y), (float)block.width, 10.0f, 2.0f);
    }
    g.setColour (colour (accent).withMultipliedAlpha (fade));
    g.fillRect (left + p, top, 2, 96);
    return true;
}

UpdateWaitView::UpdateWaitView()
{
    // Holds because paint fills the whole area first.
    setOpaque (true);
}

void UpdateWaitView::setAnimationTime (double value)
{
    seconds = value;
    repaint();
}

void UpdateWaitView::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    drawLoadingCard (g, {0, 24, getWidth(), 96}, seconds);
    g.setColour (colour (textSoft));
    g.setFont (uiFont (15.0f, false));
    g.drawFittedText (TRANS ("Updating your library. This can take a few minutes for large libraries. Please do not "
                             "quit Sarnik."),
                      {24, 134, juce::jmax (0, getWidth() - 48), juce::jmax (0, getHeight() - 150)},
                      juce::Justification::centredTop, 3, 1.0f);
}
} // namespace sarnik
