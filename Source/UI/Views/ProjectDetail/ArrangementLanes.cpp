// The lane header column of the arrangement: the per-lane preview state, its
// setters, the geometry of each lane's controls, painting, presses and tooltips.

#include "UI/Views/ProjectDetail/ArrangementView.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Scales the alpha that argb already has, so a dim of 1.0 leaves the colour as it is. paintLane
// passes 0.5 for a silenced lane.
juce::Colour dimmed (juce::uint32 argb, float dim)
{
    return juce::Colour (argb).withMultipliedAlpha (dim);
}

// The half-pixel inset puts the 1 px outline on pixel centres, which keeps it sharp. The letter is
// centred in the full area, not in the inset one.
void drawToggle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& letter, bool on)
{
    const auto r = area.toFloat().reduced (0.5f);
    g.setColour (juce::Colour (on ? palette::accent : palette::panelDark));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (on ? palette::accentDark : palette::line));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    g.setColour (juce::Colour (on ? palette::onAccent : palette::textDim));
    g.setFont (uiFont (10.0f, false));
    g.drawText (letter, area, juce::Justification::centred, false);
}

} // namespace

// Turns a point of the view into a lane index, or -1 outside the header and below the last lane.
// headerMouseDown, mouseDoubleClick and laneTooltip all start here, so the other areas are tested
// just for a lane that exists.
int ArrangementView::laneAt (juce::Point<int> point) const
{
    if (! header.contains (point))
        return -1;
    // Adding the scroll offset turns the view's y into a y within the whole lane stack. With the
    // header's top at 30, a scroll of 100 and a point at y 50, the stack's y is 120.
    const int lane = (scrollOffset.y - header.getY() + point.y) / laneHeight;
    return validLane (lane) ? lane : -1;
}

// The controls of the first row are placed from the header's right edge: mute covers the pixels 44
// to 26 left of it, solo 23 to 5, with 3 px between them. Neither function checks the lane, so the
// caller must pass a valid one.
juce::Rectangle<int> ArrangementView::muteArea (int lane) const
{
    return {header.getX() + header.getWidth() - 44, laneTop (lane) + 5, 18, 16};
}

juce::Rectangle<int> ArrangementView::soloArea (int lane) const
{
    return {header.getX() + header.getWidth() - 23, laneTop (lane) + 5, 18, 16};
}

// Ends 47 px from the right edge, 3 px before the mute button. An empty rectangle stands for a
// lane without the badge, and contains() is false for it, so callers need no test of their own.
juce::Rectangle<int> ArrangementView::sharedBadgeArea (int lane) const
{
    if (! validLane (lane) || ! lanes[(size_t) lane].sharesChannel)
        return {};
    return {header.getX() + header.getWidth() - 81, laneTop (lane) + 6, 34, 14};
}

// The handle sits 3 px left of the mute button, or 3 px left of the shared badge when the lane has
// one, hence 65 or 102. Lanes of kind 2 have no handle.
juce::Rectangle<int> ArrangementView::dragHandleArea (int lane) const
{
    if (! validLane (lane) || arrangement.lanes[(size_t) lane].kind == 2)
        return {};
    const int indent = laneIndent (arrangement.lanes[(size_t) lane].depth);
    const int h = header.getWidth() - (lanes[(size_t) lane].sharesChannel ? 102 : 65);
    // Drops the handle when it would leave the name less than 28 px. At a header width of 112 with
    // no indent and no badge, h is 47 and the handle still fits: the name runs from 16 to 44. One
    // pixel less and it is gone.
    if (h - indent - 47 < 0)
        return {};
    return {header.getX() + h, laneTop (lane) + 5, 18, 16};
}

// The width of 70 is the full travel of the volume. dragLaneVolume divides by the same 70 and
// paintLane draws with it, so the three must change together. The area is taller than the painted
// bar, which makes it easier to hit.
juce::Rectangle<int> ArrangementView::volumeArea (int lane) const
{
    if (! validLane (lane) || arrangement.lanes[(size_t) lane].kind == 2)
        return {};
    return {header.getX() + laneIndent (arrangement.lanes[(size_t) lane].depth), laneTop (lane) + 24, 70, 17};
}

// The strip of the volume area that the meter paints into: the 6 px bar starts at 29 and the 8 px
// peak mark at 28. A lane without a volume area gets an empty rectangle here too.
juce::Rectangle<int> ArrangementView::meterArea (int lane) const
{
    const auto volume = volumeArea (lane);
    return volume.isEmpty() ? volume : volume.withY (laneTop (lane) + 28).withHeight (8);
}

// Starts 6 px right of the volume bar and ends 5 px before the header's right edge, in line with
// the solo button. Below 30 px there is no field, and laneTooltip then shows the instrument for
// the rest of the lane instead.
juce::Rectangle<int> ArrangementView::instrumentArea (int lane) const
{
    if (! validLane (lane) || arrangement.lanes[(size_t) lane].kind != 0)
        return {};
    const int indent = laneIndent (arrangement.lanes[(size_t) lane].depth);
    const int w = header.getWidth() - indent - 81;
    if (w < 30)
        return {};
    return {header.getX() + indent + 76, laneTop (lane) + 24, w, 17};
}

// The same rectangle as instrumentArea but for lanes of kind 1, so the two never meet on one lane.
juce::Rectangle<int> ArrangementView::renderStatusArea (int lane) const
{
    if (! validLane (lane) || arrangement.lanes[(size_t) lane].kind != 1)
        return {};
    const int indent = laneIndent (arrangement.lanes[(size_t) lane].depth);
    const int w = header.getWidth() - indent - 81;
    if (w < 30)
        return {};
    return {header.getX() + indent + 76, laneTop (lane) + 24, w, 17};
}

bool ArrangementView::isLaneMuted (int lane) const
{
    return validLane (lane) && lanes[(size_t) lane].muted;
}

bool ArrangementView::isLaneSoloed (int lane) const
{
    return validLane (lane) && lanes[(size_t) lane].soloed;
}

float ArrangementView::laneVolume (int lane) const
{
    return validLane (lane) ? lanes[(size_t) lane].volume : 0.0f;
}

// An unknown lane reads as Auto with program 0, the same values setAllTracksAuto stores.
std::pair<InstrumentPicker::Kind, int> ArrangementView::laneChoice (int lane) const
{
    if (! validLane (lane))
        return {InstrumentPicker::Kind::Auto, 0};
    return {lanes[(size_t) lane].kind, lanes[(size_t) lane].program};
}

juce::String ArrangementView::laneLabel (int lane) const
{
    return validLane (lane) ? lanes[(size_t) lane].label : juce::String();
}

// Sets the state from outside without calling the mute, solo or volume callbacks; those are for
// changes made with the mouse.
void ArrangementView::setLaneState (int lane, bool muted, bool soloed, float volume)
{
    if (! validLane (lane))
        return;
    auto& l = lanes[(size_t) lane];
    l.muted = muted;
    l.soloed = soloed;
    l.volume = std::clamp (volume, 0.0f, 1.0f);
    repaint (header);
}

// The whole header is repainted because the badge also moves the drag handle and shortens the
// name.
void ArrangementView::setLaneFlag (int lane, bool sharesChannel)
{
    if (! validLane (lane) || lanes[(size_t) lane].sharesChannel == sharesChannel)
        return;
    lanes[(size_t) lane].sharesChannel = sharesChannel;
    repaint (header);
}

// The one picker serves all lanes and also makes their texts: the choice is loaded into it, then
// label, tooltip, kind and program are read back. The lane therefore holds what the picker
// reports, not the raw arguments.
void ArrangementView::setLaneInstrument (int lane, InstrumentPicker::Kind kind, int program)
{
    if (! validLane (lane))
        return;
    // Without the flag, a change reported while the choice is loaded would reach pickerChanged,
    // which writes into pickerLane, possibly another lane, and calls the listener.
    suppressPickerEvents = true;
    picker.setChoice (kind, program);
    suppressPickerEvents = false;
    auto& l = lanes[(size_t) lane];
    l.label = picker.getButtonText();
    l.tooltip = picker.getTooltip();
    l.kind = picker.kind();
    l.program = picker.program();
    updateAutoButton();
    repaint (header);
}

// Replaces the texts of a lane on Auto. A lane with a chosen instrument keeps the texts its picker
// choice gave it.
void ArrangementView::setLaneTexts (int lane, const juce::String& label, const juce::String& tooltip)
{
    if (! validLane (lane) || lanes[(size_t) lane].kind != InstrumentPicker::Kind::Auto)
        return;
    lanes[(size_t) lane].label = label;
    lanes[(size_t) lane].tooltip = tooltip;
    repaint (header);
}

void ArrangementView::setSourceTexts (const juce::String& position, const juce::String& length)
{
    // Unchanged texts end here, which spares measuring the label and laying out the strip again.
    if (position == positionText && length == lengthText)
        return;
    positionText = position;
    lengthText = length;
    layoutHeaderStrip();
    repaint (header.getX(), 0, header.getWidth(), rulerHeight);
}

void ArrangementView::setTrackRenderState (int lane, double progress, bool busy, bool ready, const juce::String& text)
{
    if (! validLane (lane))
        return;
    // A state with nothing to tell removes the entry, so painting and tooltips can treat a missing
    // entry as no render. A state that is neither busy nor ready but has a text stays, and
    // paintLane shows it in the warning colour.
    if (! busy && ! ready && text.isEmpty())
        renders.erase (lane);
    else
        renders[lane] = {progress, busy, ready, text};
    repaint (header.getX(), laneTop (lane), header.getWidth(), laneHeight);
}

// Null when the lane has no render state. The pointer leads into renders, so do not keep it across
// a call to setTrackRenderState, which may erase the entry.
const LaneRenderState* ArrangementView::trackRenderState (int lane) const
{
    const auto found = renders.find (lane);
    return found != renders.end() ? &found->second : nullptr;
}

// Resets the lanes and then makes a single call to onAllTracksAuto, not one
// onTrackInstrumentChanged per lane. The plain "Auto" label stands until setLaneTexts supplies
// another.
void ArrangementView::setAllTracksAuto()
{
    for (auto& l : lanes)
    {
        l.kind = InstrumentPicker::Kind::Auto;
        l.program = 0;
        l.label = TRANS ("Auto");
        l.tooltip.clear();
    }
    updateAutoButton();
    repaint (header);
    if (onAllTracksAuto)
        onAllTracksAuto();
}

void ArrangementView::updateAutoButton()
{
    // The button is active while at least one lane has a choice to reset, and visible while the
    // arrangement has a lane of kind 0.
    autoAll.setActive (std::any_of (lanes.begin(), lanes.end(),
                                    [] (const Lane& l) { return l.kind != InstrumentPicker::Kind::Auto; }));
    const bool shown = std::any_of (arrangement.lanes.begin(), arrangement.lanes.end(),
                                    [] (const ArrangementLane& l) { return l.kind == 0; });
    // The button takes width from the label and the play button, so the strip is laid out again,
    // but just when the visibility really changes.
    if (shown != autoAll.isVisible())
    {
        autoAll.setVisible (shown);
        layoutHeaderStrip();
    }
}

// Stores the user's choice in the lane whose field headerMouseDown opened. The listener is called
// last, when the lane and the Auto button already show the new choice.
void ArrangementView::pickerChanged()
{
    if (suppressPickerEvents || ! validLane (pickerLane))
        return;
    auto& l = lanes[(size_t) pickerLane];
    l.label = picker.getButtonText();
    l.tooltip = picker.getTooltip();
    l.kind = picker.kind();
    l.program = picker.program();
    updateAutoButton();
    repaint (header);
    if (onTrackInstrumentChanged)
        onTrackInstrumentChanged (pickerLane, l.kind, l.program);
}

// Shares out the strip above the lanes from right to left: the Auto button, then the text, then
// the play button with what is left. avail is the width still free from left onwards, and each
// step limits what it takes so that avail never falls below 0.
void ArrangementView::layoutHeaderStrip()
{
    const int x = header.getX(), w = std::min (getWidth(), headerWidth);
    int avail = std::max (0, w - 12);
    const int left = x + 6;
    if (autoAll.isVisible())
    {
        const int a = std::min (avail, 22);
        // The button keeps its 22 px even when its slot is narrower, and is then centred on the
        // slot: with 10 px free, a is 10 and the button starts 6 px left of the slot.
        autoAll.setBounds (left + avail - a + (a - 22) / 2, 4, 22, 22);
        avail -= a + std::min (avail - a, 5);
    }
    const auto font = uiFont (9.0f, false);
    headerLabel = positionText;
    if (positionText.isNotEmpty() && lengthText.isNotEmpty())
    {
        const auto both = positionText + " / " + lengthText;
        // Position and length appear together if the play button keeps 48 px beside them,
        // otherwise the position stands alone. With 161 px free, a text of 100 px leaves 56 and
        // fits, while one of 110 px leaves 46 and does not.
        if (avail - (int) std::ceil (font.getStringWidthFloat (both)) - 5 >= 48)
            headerLabel = both;
    }
    headerLabelBounds = {};
    if (headerLabel.isNotEmpty())
    {
        const int lw = std::min (avail, (int) std::ceil (font.getStringWidthFloat (headerLabel)));
        avail -= lw;
        headerLabelBounds = {left + avail, 0, lw, rulerHeight};
        avail -= std::min (avail, 5);
    }
    playBounds = {left, 4, avail, 22};
    if (playButton != nullptr)
        playButton->setBounds (playBounds);
}

// Returns true when a control took the press, and false when the point is outside the lanes or on
// a part without a control. The areas come from the functions paintLane uses, so what is drawn is
// what reacts.
bool ArrangementView::headerMouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const int lane = laneAt (point);
    if (lane < 0)
        return false;
    auto& l = lanes[(size_t) lane];
    if (dragHandleArea (lane).contains (point))
    {
        // Nothing to export, but the press still counts as handled, so no drag is armed and
        // nothing else reacts to it.
        if (l.hasNoNotes)
            return true;
        // The press just arms the drag. The listener is told now, before the mouse moves, so that
        // it can get the file ready.
        pressedHandleLane = lane;
        dragStarted = false;
        if (onTrackDragPrepare)
            onTrackDragPrepare (lane);
        return true;
    }
    if (muteArea (lane).contains (point))
    {
        l.muted = ! l.muted;
        // The whole view is repainted, not just the header, because the tiles of silenced lanes
        // are drawn faded.
        repaint();
        if (onTrackMuteChanged)
            onTrackMuteChanged (lane, l.muted);
        return true;
    }
    if (soloArea (lane).contains (point))
    {
        l.soloed = ! l.soloed;
        repaint();
        if (onTrackSoloChanged)
            onTrackSoloChanged (lane, l.soloed);
        return true;
    }
    if (volumeArea (lane).contains (point))
    {
        // Set first, because dragLaneVolume reads the lane from it. The volume jumps to the
        // pressed point at once.
        volumeDragLane = lane;
        dragLaneVolume (point.x);
        return true;
    }
    if (const auto field = instrumentArea (lane); field.contains (point))
    {
        // The picker may still hold another lane's choice, so this lane's is loaded silently.
        // pickerLane and the bounds are set before the click, so the picker opens over the right
        // field and its answer goes to the right lane.
        suppressPickerEvents = true;
        picker.setChoice (l.kind, l.program);
        suppressPickerEvents = false;
        pickerLane = lane;
        picker.setBounds (field);
        picker.setVisible (true);
        picker.triggerClick();
        return true;
    }
    return false;
}

// Measures x from the left end of the volume bar: 35 px in gives 0.5, and points beyond either end
// give 0 or 1. It reports each step through onTrackVolumeChanged but does not commit.
void ArrangementView::dragLaneVolume (int x)
{
    const int lane = volumeDragLane;
    if (! validLane (lane) || arrangement.lanes[(size_t) lane].kind == 2)
        return;
    const int indent = laneIndent (arrangement.lanes[(size_t) lane].depth);
    lanes[(size_t) lane].volume = std::clamp ((float) (x - header.getX() - indent) / 70.0f, 0.0f, 1.0f);
    repaint (header);
    if (onTrackVolumeChanged)
        onTrackVolumeChanged (lane, lanes[(size_t) lane].volume);
}

void ArrangementView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int lane = laneAt (event.getPosition());
    if (lane < 0 || ! volumeArea (lane).contains (event.getPosition()))
        return;
    lanes[(size_t) lane].volume = 1.0f;
    // Ends any volume drag, so that later mouse movement cannot pull the volume away from 1.
    volumeDragLane = -1;
    repaint (header);
    // The reset is a finished edit, so the change and the commit are reported together, in that
    // order.
    if (onTrackVolumeChanged)
        onTrackVolumeChanged (lane, 1.0f);
    if (onTrackVolumeCommitted)
        onTrackVolumeCommitted (lane);
}

// Tests the areas in the same order as headerMouseDown, so the text describes the control that a
// press would reach. An empty string means no tooltip.
juce::String ArrangementView::laneTooltip (juce::Point<int> point) const
{
    const int lane = laneAt (point);
    if (lane < 0)
        return {};
    const auto& l = lanes[(size_t) lane];
    const int kind = arrangement.lanes[(size_t) lane].kind;
    const auto render = renders.find (lane);
    if (dragHandleArea (lane).contains (point))
    {
        if (l.hasNoNotes)
            return TRANS ("This track has no notes to export");
        const auto what = kind == 1 ? TRANS ("Drag the whole track as a WAV file") : TRANS ("Drag the whole track as a MIDI file");
        return render != renders.end() && render->second.ready ? TRANS ("Ready to drag") + "\n" + what : what;
    }
    // The DAW is named as the cause while the lane is still muted here. Once the user turns the
    // mute off, the usual text returns.
    if (muteArea (lane).contains (point))
        return l.muted && l.mutedInDaw ? TRANS ("This track is muted in the DAW") : TRANS ("Mute this track");
    if (soloArea (lane).contains (point))
        return TRANS ("Solo this track");
    if (sharedBadgeArea (lane).contains (point))
        return TRANS ("This track shares a MIDI channel with another track. Their volume controls act together");
    if (volumeArea (lane).contains (point))
        return TRANS ("Track volume. Double-click to reset");
    if (render != renders.end() && renderStatusArea (lane).contains (point))
        return render->second.text;
    // When the header is too narrow for the instrument field, the rest of a kind 0 lane shows its
    // instrument instead.
    if (instrumentArea (lane).contains (point) || (kind == 0 && instrumentArea (lane).isEmpty()))
        return l.tooltip.isNotEmpty() ? l.tooltip : l.label;
    return {};
}

void ArrangementView::paintLaneHeaders (juce::Graphics& g)
{
    // Drawn before the clip to the header is set, because the label's bounds start at the top of
    // the view.
    if (headerLabel.isNotEmpty())
    {
        g.setColour (juce::Colour (palette::textSoft));
        g.setFont (uiFont (9.0f, false));
        g.drawText (headerLabel, headerLabelBounds, juce::Justification::centredRight, false);
    }
    g.saveState();
    // Lanes scrolled partly out of sight would otherwise paint beyond the header.
    g.reduceClipRegion (header);
    for (int i = 0; i < (int) lanes.size(); ++i)
        if (header.intersects (juce::Rectangle<int> (header.getX(), laneTop (i), header.getWidth(), laneHeight)))
            paintLane (g, i);
    g.restoreState();
}

// Reads the arrangement's lane and the preview state under the same index, so both lists must have
// the same length and order.
void ArrangementView::paintLane (juce::Graphics& g, int i)
{
    const auto& entry = arrangement.lanes[(size_t) i];
    const auto& l = lanes[(size_t) i];
    const int x = header.getX(), w = header.getWidth(), top = laneTop (i);
    const int indent = laneIndent (entry.depth);
    // A silenced lane dims its icon, name, volume and instrument text. The mute and solo buttons,
    // the badge and the handle keep their full colours.
    const float dim = isLaneSilenced (i) ? 0.5f : 1.0f;

    g.setColour (juce::Colour (palette::line));
    g.fillRect (x, top + 45, w, 1);
    if (juce::Colour (entry.colour).getAlpha() != 0)
    {
        g.setColour (juce::Colour (entry.colour));
        g.fillRect (x, top, 4, laneHeight);
    }
    drawTrackKindIcon (g, entry.kind, juce::Rectangle<int> (x + indent, top + 6, 13, 13).toFloat(), dimmed (palette::textDim, dim));

    const auto handle = dragHandleArea (i);
    const int nameLeft = x + indent + 16;
    // The name ends 3 px before whatever comes next: the handle, else the shared badge at 81 px
    // from the right, else the mute button at 44 px.
    const int nameRight = ! handle.isEmpty() ? handle.getX() - 3 : l.sharesChannel ? x + w - 84 : x + w - 47;
    g.setColour (dimmed (palette::text, dim));
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (entry.name, nameLeft, top + 4, std::max (0, nameRight - nameLeft), 18, juce::Justification::centredLeft, 1,
                      0.8f);

    if (l.sharesChannel)
    {
        g.setColour (juce::Colour (palette::line));
        g.drawRoundedRectangle (juce::Rectangle<float> (x + w - 81 + 0.5f, top + 6 + 0.5f, 33.0f, 13.0f), 3.0f, 1.0f);
        g.setColour (juce::Colour (palette::textDim));
        g.setFont (uiFont (10.0f, false));
        g.drawFittedText (TRANS ("shared"), sharedBadgeArea (i), juce::Justification::centred, 1);
    }

    const auto render = renders.find (i);
    if (! handle.isEmpty())
    {
        const bool highlighted = hoveredHandleLane == i && ! l.hasNoNotes;
        g.saveState();
        // The layer fades the whole handle as one picture. It must be ended before restoreState,
        // under the same condition as it was begun.
        if (l.hasNoNotes)
            g.beginTransparencyLayer (0.5f);
        const auto r = handle.toFloat().reduced (0.5f);
        g.setColour (juce::Colour (highlighted ? palette::accentSoft : palette::panelDark));
        g.fillRoundedRectangle (r, 3.0f);
        const bool ready = render != renders.end() && render->second.ready;
        g.setColour (juce::Colour (highlighted ? palette::accentDark : ready ? palette::good : palette::line));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
        if (render != renders.end() && render->second.busy)
        {
            // At least 4 % of the border is drawn, so a render that has just begun is already
            // visible.
            const float done = std::max (0.04f, (float) std::clamp (render->second.progress, 0.0, 1.0));
            strokeBorderProgress (g, handle.toFloat(), 3.0f, 0.0f, done, juce::Colour (palette::good), 1.0f);
        }
        drawGripDots (g, handle.toFloat(), highlighted, std::nullopt, 0.6f);
        if (l.hasNoNotes)
            g.endTransparencyLayer();
        g.restoreState();
    }

    drawToggle (g, muteArea (i), "M", l.muted);
    drawToggle (g, soloArea (i), "S", l.soloed);

    if (entry.kind != 2)
    {
        const int x0 = x + indent;
        const int knobX = x0 + (int) std::lround (70.0f * l.volume);
        // Meters need one level per lane. Without them the bar is a plain volume fill up to the
        // knob, and levels is not indexed.
        const bool haveMeters = levels.size() == lanes.size();
        g.setColour (dimmed (haveMeters ? palette::panelDark : palette::line, dim));
        g.fillRect (x0, top + 29, 70, 6);
        if (haveMeters)
        {
            g.setColour (dimmed (palette::line, dim));
            g.drawRect (x0, top + 29, 70, 6, 1);
            const float level = std::clamp (levels[(size_t) i], 0.0f, 1.0f);
            const float peak = peaks.size() == lanes.size() ? std::clamp (peaks[(size_t) i], 0.0f, 1.0f) : 0.0f;
            // The level is scaled to the knob, not to the full 70 px, so the meter never passes
            // the volume. At volume 0.5 the knob is at 35 px, and a level of 0.8 fills 28 px.
            const int length = (int) std::lround ((knobX - x0) * level);
            if (length > 0)
            {
                juce::ColourGradient gradient (juce::Colour (palette::textSoft).withAlpha (0.1f), (float) x0, 0.0f,
                                               juce::Colour (palette::accentHi).withAlpha (0.85f), (float) (x0 + length), 0.0f,
                                               false);
                gradient.addColour (0.6, juce::Colour (palette::textSoft).withAlpha (0.45f));
                g.setGradientFill (gradient);
                g.fillRect (x0, top + 30, length, 4);
            }
            if (peak > 0.0f)
            {
                g.setColour (dimmed (palette::accentHi, dim));
                // Scaled to the knob like the level, with the 2 px mark centred on its position.
                g.fillRect (x0 + (int) std::lround (peak * (knobX - x0)) - 1, top + 28, 2, 8);
            }
        }
        else
        {
            g.setColour (dimmed (palette::textFaint, dim));
            g.fillRect (x0, top + 29, std::max (x0, knobX) - x0, 6);
        }
        g.setColour (dimmed (palette::text, dim));
        g.fillRoundedRectangle (juce::Rectangle<float> ((float) knobX - 3.0f, (float) top + 27.0f, 6.0f, 10.0f), 2.0f);
    }

    // A ready render shows no text here; the handle's border tells it. While busy the percentage
    // replaces the state's own text, so a progress of 0.426 reads as 43 %.
    if (const auto status = renderStatusArea (i); ! status.isEmpty() && render != renders.end() && ! render->second.ready)
    {
        const auto& state = render->second;
        const auto text = state.busy ? TRANS ("Rendering PERCENT %").replace ("PERCENT", juce::String (std::lround (state.progress * 100)))
                                     : state.text;
        g.setColour (juce::Colour (state.busy ? palette::accentHi : palette::warning));
        g.setFont (uiFont (9.0f, false));
        g.drawText (text, status, juce::Justification::centredLeft, true);
    }

    if (const auto field = instrumentArea (i); ! field.isEmpty())
    {
        const auto r = field.toFloat().reduced (0.5f);
        g.setColour (juce::Colour (palette::panelDark));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (juce::Colour (palette::line));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
        g.setColour (dimmed (palette::textSoft, dim));
        g.setFont (uiFont (9.0f, false));
        // The text starts 5 px in and ends 11 px before the right edge, exactly where the 6 px
        // wide arrow begins.
        g.drawText (l.label, field.getX() + 5, field.getY(), std::max (0, field.getWidth() - 16), field.getHeight(),
                    juce::Justification::centredLeft, true);
        const float ax = (float) (field.getRight() - 8), ay = (float) (field.getY() + field.getHeight() / 2 - 2);
        juce::Path arrow;
        arrow.addTriangle (ax - 3, ay, ax + 3, ay, ax, ay + 4);
        g.setColour (juce::Colour (palette::textDim));
        g.fillPath (arrow);
    }
}

} // namespace sarnik
