/*
 * Puts a play button and a play head on top of an arrangement view and drives them from a preview
 * position. setPlayPosition passes ticks, zoom and scroll to the position model, which answers
 * whether something changed and whether the view has to page; the head then asks headX for its
 * column while painting. Geometry is read from the view at the moment of use, so zooming and
 * scrolling need no extra update here. The view holds plain pointers to the button and the head,
 * so it must outlive this object, whose destructor takes both out again.
 */
#include "UI/Views/ProjectDetail/ArrangementPreviewControls.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t accent = 0xffff8c00;

std::uint32_t millisecondNow()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

ArrangementPlayButton::ArrangementPlayButton() : juce::Button ("Play arrangement")
{
    setTooltip (model.tooltip());
    setTitle (model.label());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ArrangementPlayButton::setState (int state)
{
    // The model tells whether the state really changed, so a repeated state causes no repaint.
    if (!model.setState (state))
        return;
    setEnabled (model.enabled());
    setTooltip (model.tooltip());
    setTitle (model.label());
    repaint();
}

void ArrangementPlayButton::setStatus (const juce::String& text)
{
    if (model.setStatus (text))
        setTooltip (model.tooltip());
}

void ArrangementPlayButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool playing = model.state() == ArrangementPlayButtonState::playing;
    const auto b = getLocalBounds().toFloat();
    // The half pixel inset puts the one pixel outline on pixel centres, which keeps it sharp. The
    // lower bound of 0 covers a button that has no size yet.
    const juce::Rectangle<float> inner (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                        std::max (0.0f, b.getHeight() - 1.0f));
    g.setColour (juce::Colour (playing ? accent : 0xff121417));
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (juce::Colour (highlighted || down ? 0xff454b56 : 0xff333840));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);

    const auto font = uiFont (11.0f, false);
    const auto caption = model.caption();
    const float t = font.getStringWidthFloat (caption);
    // Beside the text go 16 px for the icon and its gap and 12 px of margin: a 60 px caption
    // appears from an inner width of 88. Below that, the 10 px icon is centred alone.
    const bool withText = inner.getWidth() >= t + 28.0f;
    const float cw = withText ? t + 16.0f : 10.0f;
    const float startX = inner.getX() + inner.getWidth() / 2.0f - cw / 2.0f;
    const float cx = startX + 5.0f, cy = inner.getY() + inner.getHeight() / 2.0f;
    const auto ink = juce::Colour (playing ? 0xff1c1206
                                           : (model.state() == ArrangementPlayButtonState::preparing ? 0xff6a7078 : 0xffe6e8ea));
    g.setColour (ink);
    if (withText)
    {
        g.setFont (font);
        g.drawText (caption, juce::Rectangle<float> (startX + 16.0f, inner.getY(), t + 1.0f, inner.getHeight()),
                    juce::Justification::centredLeft, false);
    }
    if (playing)
        g.fillRect (juce::Rectangle<float> (cx - 4.5f, cy - 4.5f, 9.0f, 9.0f));
    else
    {
        juce::Path triangle;
        triangle.addTriangle (cx - 4.0f, cy - 5.0f, cx - 4.0f, cy + 5.0f, cx + 5.0f, cy);
        g.fillPath (triangle);
    }
}

/** Draws the preview's play head over the view; lets every mouse event through. */
class ArrangementPreviewControls::Head : public juce::Component
{
public:
    explicit Head (ArrangementPreviewControls& c) : controls (c) { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const auto x = controls.headX();
        if (!x)
            return;
        const auto timeline = controls.view.timelineArea();
        const int rulerY = controls.view.rulerArea().getY();
        const bool playing = controls.button.state() == ArrangementPlayButtonState::playing;
        const auto colour = juce::Colour (accent);
        if (playing)
        {
            // Near the left edge the 40 px trail would spill over the lane headers, so it is
            // clipped to the timeline. The saved state ends with this block, because the line and
            // pointer below reach up into the ruler.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (timeline);
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.0f), (float) (*x - 40), 0.0f,
                                                     colour.withAlpha (0.32f), (float) *x, 0.0f, false));
            g.fillRect (*x - 40, timeline.getY(), 40, timeline.getHeight());
        }
        g.setColour (colour);
        g.fillRect (*x, rulerY, 1, timeline.getBottom() - rulerY);
        if (playing)
        {
            const float px = (float) *x + 0.5f, bottom = (float) controls.view.rulerArea().getBottom();
            juce::Path pointer;
            pointer.addTriangle (px - 5.0f, bottom - 7.0f, px + 5.0f, bottom - 7.0f, px, bottom);
            g.fillPath (pointer);
        }
    }

private:
    ArrangementPreviewControls& controls;
};

// Head may only store the reference while it is constructed, since preview is declared after head
// and does not exist yet.
ArrangementPreviewControls::ArrangementPreviewControls (ArrangementView& v) : view (v), head (std::make_unique<Head> (*this))
{
    view.addAndMakeVisible (*head);
    // The view keeps the button in its header strip; the times go to its source texts.
    view.setPlayButton (&button);
    button.onClick = [this]
    {
        if (onPlayClicked)
            onPlayClicked();
    };
    view.addComponentListener (this);
    // Registering a listener does not report the current size, so the head is placed once by hand.
    place();
}

ArrangementPreviewControls::~ArrangementPreviewControls()
{
    // Unregistering comes first, so no move or resize of the view can reach a half destroyed
    // object.
    view.removeComponentListener (this);
    view.removeChildComponent (head.get());
    view.setPlayButton (nullptr);
    view.removeChildComponent (&button);
}

void ArrangementPreviewControls::componentMovedOrResized (juce::Component&, bool, bool)
{
    place();
}

void ArrangementPreviewControls::place()
{
    head->setBounds (view.getLocalBounds());
    // The head covers the whole view and must stay below the button, or it would paint over it.
    head->toBehind (&button);
}

std::optional<int> ArrangementPreviewControls::headX() const
{
    const auto timeline = view.timelineArea();
    return preview.headX (view.pixelsPerTick(), timeline.getX(), view.scroll().x, timeline.getWidth());
}

void ArrangementPreviewControls::setPlayPosition (std::int64_t ticks, bool active)
{
    const auto timeline = view.timelineArea();
    // The time has to come from the same clock as in holdFollow, as the model compares the two.
    const auto update = preview.set (ticks, active, view.pixelsPerTick(), view.scroll().x, timeline.getWidth(), millisecondNow());
    if (!update.changed)
        return;
    if (update.scrollX)
        view.scrollTo (*update.scrollX, view.scroll().y);
    const auto ruler = view.rulerArea();
    // The head shares the view's coordinates, so these areas fit it unchanged. Repainting the full
    // strip erases the old line as well as drawing the new one.
    head->repaint (timeline.isEmpty() ? ruler : ruler.getUnion (timeline));
}

void ArrangementPreviewControls::setTimeTexts (const juce::String& position, const juce::String& total)
{
    const auto text = total.isEmpty() ? position : position + " / " + total;
    if (text == times)
        return;
    times = text;
    view.setSourceTexts (position, total);
}

void ArrangementPreviewControls::holdFollow()
{
    preview.holdFollow (millisecondNow());
}

} // namespace sarnik
