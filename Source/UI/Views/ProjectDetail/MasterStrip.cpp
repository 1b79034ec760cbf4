/*
 * Shows a play button, a waveform or arrangement picture with progress, and a choose button,
 * depending on the MasterState. setMaster, setWaveform and setPlayState each store one part of the
 * state and refresh what depends on it. resized decides whether there is a wave area, and
 * painting, hovering and seeking all work inside that rectangle, so a change that affects it has
 * to run resized before the repaint. Clicks and seeks are only reported through callbacks; the
 * strip shows new progress when setPlayState brings it.
 */
#include "UI/Views/ProjectDetail/MasterStrip.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/DrawingHelpers.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/WaveformPainting.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t accent = 0xffff8c00;
constexpr std::uint32_t well = 0xff121417;
constexpr std::uint32_t dim = 0xff6a7078;
} // namespace

// Clicking the button does not take the keyboard focus away from the component that has it.
MasterStrip::PlayButton::PlayButton() : juce::Button ("master")
{
    setTitle (TRANS ("Play master"));
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// Loading is tested before playing, so the loading look wins when both are set. The circle is
// inset by half a pixel so that its outline stays inside the bounds.
void MasterStrip::PlayButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                    std::max (0.0f, b.getHeight() - 1.0f));
    const auto centre = r.getCentre();
    if (loading)
    {
        g.setColour (juce::Colour (0xff212429));
        g.fillEllipse (r);
        const juce::Rectangle<float> ring (r.getX() + 1.0f, r.getY() + 1.0f, std::max (0.0f, r.getWidth() - 2.0f),
                                           std::max (0.0f, r.getHeight() - 2.0f));
        g.setColour (juce::Colour (0xff333840));
        g.drawEllipse (ring, 2.0f);
        juce::Path arc;
        // Angles run clockwise from the top, so this is a fixed quarter ring from twelve to three
        // o'clock.
        arc.addCentredArc (centre.x, centre.y, ring.getWidth() / 2.0f, ring.getHeight() / 2.0f, 0.0f, 0.0f,
                           juce::MathConstants<float>::halfPi, true);
        g.setColour (juce::Colour (accent));
        g.strokePath (arc, juce::PathStrokeType (2.0f));
        g.fillRoundedRectangle (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre), 1.0f);
        return;
    }
    if (playing)
    {
        g.setColour (juce::Colour (accent));
        g.fillEllipse (r);
        g.setColour (juce::Colour (0xff1c1206));
        g.fillRoundedRectangle (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre), 1.0f);
        return;
    }
    g.setColour (juce::Colour (0xff212429));
    g.fillEllipse (r);
    g.setColour (juce::Colour (highlighted ? 0xff454b56 : 0xff333840));
    g.drawEllipse (r, 1.0f);
    juce::Path triangle;
    // The triangle reaches 3.5 to the left and 5.5 to the right of the centre. Its centre of mass
    // is then at (-3.5 - 3.5 + 5.5) / 3 = -0.5, close to the middle of the circle.
    triangle.addTriangle (centre.x - 3.5f, centre.y - 5.0f, centre.x - 3.5f, centre.y + 5.0f, centre.x + 5.5f, centre.y);
    g.setColour (juce::Colour (accent));
    g.fillPath (triangle);
}

MasterStrip::MasterStrip() : choose ({}, 2)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    choose.setCompact (true);
    choose.setIcon (3);
    // Both buttons are added hidden; setMaster decides which of them to show.
    addChildComponent (play);
    addChildComponent (choose);
    // The callback is tested at the click, so the owner can set or clear it after construction.
    play.onClick = [this]
    {
        if (onPlay)
            onPlay();
    };
    choose.onClick = [this]
    {
        if (onChoose)
            onChoose();
    };
    // Starts from the default noLookup state, in which both buttons are hidden and nothing is
    // painted.
    setMaster ({});
}

// Replaces the master only: the picture, the detail text and the progress stay until their own
// setters change them.
void MasterStrip::setMaster (MasterInfo next)
{
    info = std::move (next);
    const auto s = info.state;
    play.setVisible (hasPlayableWaveform());
    choose.setVisible (s != MasterState::noLookup && s != MasterState::notLookedUp);
    // With a playable waveform the button has no text and explains itself by its tooltip;
    // otherwise it carries the sentence as its text and needs no tooltip. The name is filled in
    // both cases, so the button keeps a title without visible text.
    juce::String text, tip, name;
    if (s == MasterState::found)
        tip = name = TRANS ("Choose master file...");
    else if (s == MasterState::arrangementPreview)
        tip = name = TRANS ("Choose master...");
    else if (s == MasterState::folderNotReadable)
        text = name = TRANS ("Folder not readable - choose...");
    else
        text = name = TRANS ("No master - choose...");
    choose.setButtonText (text);
    choose.setTooltip (tip);
    choose.setName (name);
    choose.setTitle (name);
    refreshTooltip();
    refreshPlayTitle();
    // Comes after the button text is set, because the layout uses the button's ideal width.
    resized();
    repaint();
}

void MasterStrip::setWaveform (std::shared_ptr<const MiniArrangementView> next)
{
    picture = std::move (next);
    // A picture arriving or going away can open or close the wave area in the preview state, so
    // the layout runs again.
    resized();
    repaint();
}

void MasterStrip::setPlayState (bool playing, bool loading, std::optional<double> fraction, const juce::String& text)
{
    detail = text;
    refreshTooltip();
    play.playing = playing;
    play.loading = loading;
    refreshPlayTitle();
    progress = fraction;
    play.repaint();
    repaint();
}

// The stored picture is kept in the other states too, so drawing and seeking have to ask here
// instead of testing the pointer.
std::shared_ptr<const MiniArrangementView> MasterStrip::previewWaveform() const
{
    return info.state == MasterState::arrangementPreview && picture != nullptr && picture->endTick > 0 ? picture : nullptr;
}

// While loading, the title already offers to stop, the same as while playing. The tooltip repeats
// the title, so the two cannot drift apart.
void MasterStrip::refreshPlayTitle()
{
    const bool preview = info.state == MasterState::arrangementPreview;
    if (play.playing || play.loading)
        play.setTitle (preview ? TRANS ("Stop preview") : TRANS ("Stop master"));
    else
        play.setTitle (preview ? TRANS ("Play preview") : TRANS ("Play master"));
    play.setTooltip (play.getTitle());
}

// The pushed detail text comes first, and the note is used only when there are no peaks. paint
// picks its text by the same rule, so a change here belongs there as well.
void MasterStrip::refreshTooltip()
{
    const auto detailText = detail.isNotEmpty() ? detail : (info.peaks.empty() ? info.note : juce::String());
    setTooltip (detailText.isEmpty() ? info.name : info.name + "\n" + detailText);
}

void MasterStrip::resized()
{
    // Cleared first, so the states without a waveform leave no old area behind that would still
    // react to the mouse.
    wave = {};
    const auto b = getLocalBounds();
    if (!hasPlayableWaveform())
    {
        // Without the play button the choose button moves to the left edge and is cut to the width
        // of the strip.
        choose.setBounds (b.getX(), b.getCentreY() - 12, std::min (b.getWidth(), choose.getIdealWidth()), 24);
        return;
    }
    play.setBounds (b.getX(), b.getCentreY() - 13, 26, 26);
    const int cw = choose.getIdealWidth();
    choose.setBounds (b.getRight() - cw, b.getCentreY() - 12, cw, 24);
    // At a width of 400 with a choose button of 30, the play button covers 0 to 26, the wave 34 to
    // 366 and the choose button starts at 370. When the space runs out, the right edge is held at
    // the left one and the wave is empty. A preview without a usable picture gets no wave area at
    // all.
    if (info.state == MasterState::found || previewWaveform() != nullptr)
        wave = juce::Rectangle<int>::leftTopRightBottom (b.getX() + 34, b.getY(), std::max (b.getX() + 34, choose.getX() - 4),
                                                          b.getBottom());
}

bool MasterStrip::seekable() const
{
    return info.state == MasterState::found || previewWaveform() != nullptr;
}

void MasterStrip::paint (juce::Graphics& g)
{
    const auto s = info.state;
    const auto detailText = detail.isNotEmpty() ? detail : (info.peaks.empty() ? info.note : juce::String());
    if (s == MasterState::notLookedUp)
    {
        g.setColour (juce::Colour (dim));
        g.setFont (uiFont (12.0f, false));
        g.drawFittedText (TRANS ("Looking for a master..."), getLocalBounds(), juce::Justification::centredLeft, 1);
        return;
    }
    if (s == MasterState::found)
    {
        g.setColour (juce::Colour (well));
        g.fillRoundedRectangle (wave.toFloat(), 4.0f);
        // The text takes the place of the waveform, so progress and badge are left out with it.
        if (detailText.isNotEmpty())
        {
            g.setColour (juce::Colour (dim));
            g.setFont (uiFont (12.0f, false));
            g.drawFittedText (detailText, {wave.getX() + 8, wave.getY(), std::max (0, wave.getWidth() - 16), wave.getHeight()},
                              juce::Justification::centredLeft, 1);
            return;
        }
        drawPeakBars (g, wave, info.peaks, juce::Colour (0xff78440e), juce::Colour (0xffb86a20));
        paintProgress (g);
        paintBadge (g);
        return;
    }
    if (s == MasterState::arrangementPreview)
    {
        if (const auto shown = previewWaveform())
        {
            drawMasterWaveform (g, wave, *shown, progress);
            paintProgress (g);
            paintBadge (g);
            return;
        }
        // Without a picture the word stands where the wave would be: with the choose button at 370
        // it spans 34 to 366. The states that match no branch draw nothing here.
        const int chooseX = choose.getX();
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        g.drawFittedText (TRANS ("Preview"), {std::min (chooseX - 4, 34), 0, std::max (0, chooseX - 38), getHeight()},
                          juce::Justification::centredLeft, 1);
    }
}

// Must follow the waveform, which would otherwise cover the lines. The hover line comes last and
// stays visible where it meets the progress line.
void MasterStrip::paintProgress (juce::Graphics& g)
{
    if (progress)
        drawProgressLine (g, wave, *progress);
    if (hoverX >= 0)
    {
        g.setColour (juce::Colour (dim));
        g.fillRect (hoverX, wave.getY(), 1, wave.getHeight());
    }
}

void MasterStrip::paintBadge (juce::Graphics& g)
{
    const auto text = upperCaseText (info.state == MasterState::found ? TRANS ("Master") : TRANS ("Preview"));
    const auto font = uiFont (9.0f, false);
    const int tw = (int) std::ceil (font.getStringWidthFloat (text));
    // The text gets 5 pixels on each side, so a word 32 wide makes a box of 42. In a narrow wave
    // the box is limited to leave 4 pixels at both ends.
    const juce::Rectangle<int> box (wave.getX() + 4, wave.getY() + 3, std::min (wave.getWidth() - 8, tw + 10), 13);
    g.setColour (juce::Colour (well).withAlpha (0.85f));
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xffb4b9c0));
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);
}

// hoverX is in the strip's own coordinates, not relative to the wave, so paintProgress can use it
// directly. Only the wave is repainted, as nothing else shows the hover.
void MasterStrip::mouseMove (const juce::MouseEvent& event)
{
    hoverX = wave.contains (event.getPosition()) ? event.x : -1;
    repaint (wave);
}

void MasterStrip::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1;
    repaint (wave);
}

// The progress is not moved here. The owner receives the fraction and has to report the new
// position through setPlayState.
void MasterStrip::mouseDown (const juce::MouseEvent& event)
{
    if (!seekable() || !wave.contains (event.getPosition()) || !onSeek)
        return;
    onSeek (fractionAcross (wave, event.x));
}

} // namespace sarnik
