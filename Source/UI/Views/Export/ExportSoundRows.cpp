/*
 * Paints the rows of the sound picker by hand and turns clicks into the callbacks set by their
 * owner. A track row begins with just a play button; build() adds the drag cells and
 * attachLookTile() the picture tile, and the geometry and painting check which of these exist
 * before choosing a layout. State arrives through setters, is kept in plain fields and is read
 * afresh on the next paint. While a preview, a render, a busy text or a playhead still on its way
 * out needs animation, a 30 Hz timer repaints the row; its callback stops it once none of them is
 * left.
 */
#include "UI/Views/Export/ExportSoundRows.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/DrawingHelpers.h"
#include "UI/Views/FilterStudio/TileDrawing.h"
#include "UI/Views/FormatBadge.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"
#include "UI/Views/WaveformPainting.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Built from the code point, so the text does not depend on the encoding of the source file.
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar)0x2026);
constexpr juce::uint32 highlight = 0xffffa12e;

float textWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

/** The note text laid out word-wrapped for the row width. */
juce::TextLayout noteLayout (const juce::String& text, int rowWidth, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.append (text, uiFont (11.0f, false), colour);
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    // The 54 is the left inset of 42 plus 12 at the right, the same box noteArea() returns. A row
    // 300 wide wraps its note at 246; very narrow rows still get 40, so the layout never receives
    // a zero or negative width.
    layout.createLayout (attributed, (float)std::max (40, rowWidth - 54));
    return layout;
}
} // namespace

void drawTrackRowText (juce::Graphics& g, const juce::String& text, const juce::String& search,
                       juce::Rectangle<int> box, const juce::Font& font, juce::Colour colour)
{
    const auto needle = search.trim();
    g.setFont (font);
    // With nothing to highlight, JUCE can shorten the text itself. A box without width also ends
    // here, before any measuring.
    if (needle.isEmpty() || box.getWidth() <= 0)
    {
        g.setColour (colour);
        g.drawText (text, box, juce::Justification::centredLeft, true);
        return;
    }
    auto s = text;
    if (textWidth (font, s) > (float)box.getWidth())
    {
        // Shortened by hand because the three parts drawn below need the exact visible text. If
        // not even one character fits, the loop ends on the empty string and only the ellipsis
        // remains. A match in the part cut off is not highlighted.
        while (s.isNotEmpty() && textWidth (font, s + ellipsis) > (float)box.getWidth())
            s = s.dropLastCharacters (1);
        s += ellipsis;
    }
    // The position is found in upper-case copies but applied to s, which keeps its own casing; the
    // second half of the check below keeps the cut inside s. Searching " lead " in "Bass Lead"
    // gives i = 5 and the parts "Bass ", "Lead" and an empty rest.
    const int i = s.toUpperCase().indexOf (needle.toUpperCase());
    if (i < 0 || i + needle.length() > s.length())
    {
        g.setColour (colour);
        g.drawText (s, box, juce::Justification::centredLeft, false);
        return;
    }
    const juce::String parts[] = {s.substring (0, i), s.substring (i, i + needle.length()),
                                  s.substring (i + needle.length())};
    float x = (float)box.getX();
    for (int p = 0; p < 3; ++p)
    {
        const float w = textWidth (font, parts[p]);
        g.setColour (p == 1 ? juce::Colour (highlight) : colour);
        // Each box is one pixel wider than its text, but x moves on by the measured width alone,
        // so the parts still join without a gap.
        g.drawText (parts[p], juce::Rectangle<float> (x, (float)box.getY(), w + 1.0f, (float)box.getHeight()),
                    juce::Justification::centredLeft, false);
        x += w;
    }
}

std::unique_ptr<DragGripCell> makeDragGripCell()
{
    auto cell = std::make_unique<DragGripCell>();
    cell->setItem ({}, false);
    return cell;
}

// ---- project row

ExportSoundProjectRow::ExportSoundProjectRow (juce::String rowTitle, juce::String rowDetail, bool isSelected,
                                              std::function<void()> click, juce::String rowBadge)
    : title (std::move (rowTitle)), detail (std::move (rowDetail)), badge (std::move (rowBadge)), selected (isSelected),
      onClick (std::move (click))
{
}

void ExportSoundProjectRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (selected)
    {
        g.fillAll (juce::Colour (0xff2a1f10));
        g.setColour (juce::Colour (0xffff8c00));
        g.fillRect (0, 0, 2, h);
    }
    else if (badge.isNotEmpty())
        g.fillAll (juce::Colour (0xff212429));
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, h - 1, w, 1);

    auto titleFont = badge.isNotEmpty() ? uiFont (13.0f, false).italicised() : uiFont (13.0f, true);
    // The badge width is its text plus 9 for padding, and 0 means no badge. In a row 300 wide a
    // text of 31 gives b = 40: the badge spans 250 to 290 and the title 10 to 242, which leaves 8
    // between them.
    const int b = badge.isNotEmpty() ? juce::roundToInt (textWidth (uiFont (10.0f, true), badge)) + 9 : 0;
    g.setColour (juce::Colour (selected ? 0xffffa12e : 0xffe6e8ea));
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<int> (10, 4, w - (b > 0 ? b + 8 : 0) - 20, 21), juce::Justification::centredLeft,
                true);
    if (b > 0)
    {
        g.setColour (juce::Colour (0xff454b56));
        // The half-pixel offset puts the one-pixel outline on pixel centres, so it stays sharp.
        g.drawRoundedRectangle ((float)(w - 10 - b) + 0.5f, 8.5f, (float)std::max (0, b - 1), 14.0f, 3.0f, 1.0f);
        g.setColour (juce::Colour (0xffb4b9c0));
        g.setFont (uiFont (10.0f, true));
        g.drawText (badge, juce::Rectangle<int> (w - 10 - b, 8, b, 15), juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (0xff8b9099));
    g.setFont (uiFont (11.0f, false));
    g.drawText (detail, juce::Rectangle<int> (10, 25, w - 20, 17), juce::Justification::centredLeft, true);
}

void ExportSoundProjectRow::mouseUp (const juce::MouseEvent& event)
{
    // Releasing the mouse after a drag is not a choice, so only a plain click reports.
    if (!event.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

// ---- play button

ExportSoundPlayButton::ExportSoundPlayButton() : juce::Button ("play")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateTooltip();
}

// The text is computed here and stored, not on demand. Whoever changes playing or extraTooltip
// must call this afterwards, or the old tooltip stays.
void ExportSoundPlayButton::updateTooltip()
{
    if (playing)
    {
        setTooltip (TRANS ("Stop"));
        return;
    }
    auto text = TRANS ("Play runs the plugin as it is installed on this computer.");
    if (extraTooltip.isNotEmpty())
        text << "\n" << extraTooltip;
    setTooltip (text);
}

void ExportSoundPlayButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    lastHighlighted = highlighted;
    // The layer fades the finished button as one picture, so overlapping shapes do not show
    // through each other when it is disabled. It has to be closed again after the drawing.
    g.beginTransparencyLayer (isEnabled() ? 1.0f : 0.35f);
    tiles::drawPlayButton (g, getLocalBounds().toFloat(), playing, highlighted);
    g.endTransparencyLayer();
}

// ---- track row

std::function<std::unique_ptr<RowLookTile>()> ExportSoundTrackRow::lookTileMaker;

ExportSoundTrackRow::ExportSoundTrackRow (juce::String trackName, int state, NotePicture picture, juce::String preset,
                                          bool canMatch, bool isSelected, juce::String why, std::function<void()> click)
    : name (std::move (trackName)), notesState (state), notes (std::move (picture)), presetText (std::move (preset)),
      matchable (canMatch), selected (isSelected), reason (std::move (why)), onClick (std::move (click))
{
    addAndMakeVisible (play);
    // Demo notes count as playable here; only a track with no notes at all, or one that cannot be
    // matched, gets a disabled button.
    play.setEnabled (matchable && notesState != 0);
    play.updateTooltip();
    // The flag is read at the time of the click, so one button serves for both start and stop. The
    // click does not change the flag itself: the button switches over when setPreviewStatus()
    // reports back.
    play.onClick = [this]
    {
        if (previewing)
        {
            if (onStop)
                onStop();
        }
        else if (onPlay)
            onPlay();
    };
}

ExportSoundTrackRow::~ExportSoundTrackRow()
{
    // Undoes the listener registration made in build(). Both pointers are null if build() never
    // ran.
    for (auto* cell : {audioCell.get(), midiCell.get()})
        if (cell != nullptr)
            cell->removeMouseListener (this);
}

double ExportSoundTrackRow::nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void ExportSoundTrackRow::build()
{
    // A filled audioCell is also the sign by which the layout and paint code recognise a row with
    // cells, so both cells are made together and never replaced.
    if (audioCell != nullptr)
        return;
    audioCell = makeDragGripCell();
    midiCell = makeDragGripCell();
    // Only a track with its own notes can be dragged. Demo notes can be heard but give neither
    // sound nor MIDI to drag.
    audioCellEnabled = midiCellEnabled = matchable && notesState == 1;
    audioCell->setItem ("audio", audioCellEnabled);
    midiCell->setItem ("midi", midiCellEnabled);
    audioCell->setTooltip (audioCellEnabled ? TRANS ("Drag the rendered sound of this track into your DAW") : reason);
    midiCell->setTooltip (TRANS ("Drag the notes of this track into your DAW as a MIDI file"));
    // Hover is drawn by the row (the cell backgrounds), so the row listens to the cells' mouse.
    audioCell->addMouseListener (this, false);
    midiCell->addMouseListener (this, false);
    audioCell->onPress = [this] (const juce::MouseEvent&)
    {
        if (onAudioPress)
            onAudioPress();
    };
    audioCell->onDrag = [this] (const juce::String&)
    {
        if (onDragAudio)
            onDragAudio (audioCell.get());
    };
    midiCell->onDrag = [this] (const juce::String&)
    {
        if (onDragMidi)
            onDragMidi (midiCell.get());
    };
    addChildComponent (*audioCell);
    addChildComponent (*midiCell);
    // The audio cell stays visible but disabled on a matchable track without notes, where its
    // tooltip gives the reason. With demo notes it is hidden, and paint() uses the space for a
    // text. The MIDI cell shows only when it can be dragged.
    audioCell->setVisible (notesState != 2 && matchable);
    play.setVisible (matchable);
    midiCell->setVisible (midiCellEnabled);
    // The comparison is with the translated text, so the owner must pass the preset text through
    // the same translation for the longer tooltip to appear.
    if (notesState == 1 && presetText == TRANS ("First 8 bars"))
    {
        play.extraTooltip = TRANS ("Plays the first 8 bars. .wav and MIDI give the same 8 bars.");
        play.updateTooltip();
    }
    if (notesState == 2)
        setTooltip (
            TRANS ("This track has no notes of its own. Play uses demo notes, so you can still hear the preset."));
    if (rendering || busyText.isNotEmpty())
        motion.startTimerHz (30);
    // Adding children does not change the row's own size, so JUCE would not call this by itself
    // and the new cells would stay without bounds.
    resized();
    repaint();
}

void ExportSoundTrackRow::mouseEnter (const juce::MouseEvent& event)
{
    // Only a cell's hover changes what the row draws; the mouse entering the row itself needs no
    // repaint.
    if (event.eventComponent != this)
        repaint();
}

void ExportSoundTrackRow::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        repaint();
}

// The playhead may remain on screen for a while after the preview stops, so the timer runs until
// it reports itself gone.
void ExportSoundTrackRow::updateMotion (double now)
{
    if (previewing || rendering || busyText.isNotEmpty() || !playhead.isGone (now))
        motion.startTimerHz (30);
    else
        motion.stopTimer();
}

// The text has two roles. During a preview it becomes busyText, which turns the ring around the
// play button; afterwards it becomes statusText, which noteText() shows below the name. The other
// one is cleared each time, so an old message cannot linger. The row only repaints here: if the
// note appears or vanishes, the owner must set a new height from preferredHeight().
void ExportSoundTrackRow::setPreviewStatus (const juce::String& text, bool isPreviewing, double position)
{
    const double now = nowSeconds();
    if (isPreviewing)
    {
        // Uses previewLength as it stands, so the owner has to set that field before reporting a
        // position.
        playhead.update (1, position, previewLength, now);
        statusText = {};
        busyText = text;
    }
    else
    {
        playhead.stop (now);
        statusText = text;
        busyText = {};
    }
    previewing = isPreviewing;
    previewProgress = juce::jlimit (0.0, 1.0, position);
    // Must follow the changes to the playhead, busyText and previewing, because it decides from
    // all three whether the timer is needed.
    updateMotion (now);
    play.playing = previewing;
    play.updateTooltip();
    play.repaint();
    repaint();
}

void ExportSoundTrackRow::setPreviewNote (const juce::String& text)
{
    soundNote = text;
    repaint();
}

void ExportSoundTrackRow::setSelected (bool isSelected)
{
    selected = isSelected;
    repaint();
}

void ExportSoundTrackRow::setRenderState (double progressValue, bool isRendering)
{
    renderProgress = progressValue;
    rendering = isRendering;
    // The end of a render must not stop the timer while a preview or a departing playhead still
    // depends on it.
    if (rendering || busyText.isNotEmpty())
        motion.startTimerHz (30);
    else if (!previewing && playhead.isGone (nowSeconds()))
        motion.stopTimer();
    repaint();
}

void ExportSoundTrackRow::setReadyToDrag (bool ready)
{
    readyToDrag = ready;
    repaint();
}

void ExportSoundTrackRow::restartPlayhead (double position, double now)
{
    playhead.restart (position, now);
    repaint();
}

void ExportSoundTrackRow::setAudioCellTooltip (const juce::String& text)
{
    // Before build() there is no cell to hold the text, so it is dropped; build() then sets its
    // own tooltip.
    if (audioCell != nullptr)
        audioCell->setTooltip (text);
    repaint();
}

void ExportSoundTrackRow::setCellTooltips (const juce::String& text)
{
    for (auto* cell : {audioCell.get(), midiCell.get()})
        if (cell != nullptr)
            cell->setTooltip (text);
    repaint();
}

// The first text that applies wins: why the track cannot be used, then the last status, then the
// note about its sound, then the lack of notes. During a preview statusText is empty, so the sound
// note can show. An empty result means the row needs no note area.
juce::String ExportSoundTrackRow::noteText() const
{
    if (!matchable)
        return reason;
    if (statusText.isNotEmpty())
        return statusText;
    if (soundNote.isNotEmpty())
        return soundNote;
    return notesState != 0 ? juce::String() : TRANS ("This track has no notes to play");
}

juce::String ExportSoundTrackRow::hintText() const
{
    const auto text = noteText();
    return text.isNotEmpty() ? text : presetText;
}

int ExportSoundTrackRow::preferredHeight (int width) const
{
    const auto text = noteText();
    if (text.isEmpty())
        return 60;
    // The note starts at y = 56 and keeps 8 below it, hence 64. A note 27.2 high is rounded up to
    // 28 and makes the row 92 high. The colour plays no part in the measuring.
    return (int)std::ceil (noteLayout (text, width, juce::Colours::white).getHeight()) + 64;
}

juce::Rectangle<int> ExportSoundTrackRow::noteArea() const
{
    const auto text = noteText();
    if (text.isEmpty())
        return {};
    const int w = getWidth();
    return {42, 56, std::max (40, w - 54), (int)std::ceil (noteLayout (text, w, juce::Colours::white).getHeight())};
}

juce::Rectangle<int> ExportSoundTrackRow::waveformArea() const
{
    const int w = getWidth();
    const int x = std::min (w / 2, 178);
    // Space kept free at the right: 30 for the tick of a plain row, 104 for the two cells, or more
    // with a tile. At a width of 500 with cells the strip runs from 178 to 396, 10 short of the
    // audio cell at 406; with a tile 40 wide it ends at 350, 10 short of the tile at 360.
    const int r = audioCell == nullptr ? 30 : lookTile != nullptr ? 110 + lookTile->idealWidth() : 104;
    return {x, 9, std::max (0, w - r - x), 42};
}

bool ExportSoundTrackRow::isPlayButtonEnabled() const
{
    return play.isEnabled();
}

juce::String ExportSoundTrackRow::playButtonTooltip() const
{
    // JUCE declares getTooltip() as non-const, so a const row has to cast to read it.
    return const_cast<ExportSoundPlayButton&> (play).getTooltip();
}

void ExportSoundTrackRow::attachLookTile (bool possible)
{
    // The tile is made once. If no maker is set, or it returns nothing, the row simply stays
    // without a tile and a later call tries again.
    if (lookTile != nullptr || !lookTileMaker)
        return;
    lookTile = lookTileMaker();
    if (lookTile == nullptr)
        return;
    lookTile->setTooltip (possible ? TRANS ("Show the plugin window with the sound saved in this project") : reason);
    lookTile->setLookTileState (possible ? 0 : 3);
    // The click is passed on whatever the tile's state, so onLook has to tell a start from a stop
    // itself.
    lookTile->onTileClick = [this]
    {
        if (onLook)
            onLook();
    };
    addAndMakeVisible (*lookTile);
    resized();
    repaint();
}

void ExportSoundTrackRow::setLookState (int state)
{
    // State 3 is final: a tile attached as impossible keeps its state and its tooltip with the
    // reason, whatever is reported later.
    if (lookTile == nullptr || lookTile->lookTileState() == 3)
        return;
    lookTile->setLookTileState (state);
    lookTile->setTooltip (state == 1 ? TRANS ("Making a picture of the plugin window. Click to stop.")
                                     : TRANS ("Show the plugin window with the sound saved in this project"));
}

void ExportSoundTrackRow::setLookPicture (const juce::Image& picture)
{
    if (lookTile != nullptr)
        lookTile->setLookTilePicture (picture);
}

void ExportSoundTrackRow::resized()
{
    const int w = getWidth();
    play.setBounds (7, 16, 28, 28);
    if (audioCell != nullptr)
    {
        // The cells are 29 high, but paintCell() draws a background of 44 behind them with the
        // label in the lower 15. That label strip belongs to the row, so a drag has to start on
        // the cell above it.
        midiCell->setBounds (w - 48, 8, 40, 29);
        audioCell->setBounds (w - 94, 8, 40, 29);
    }
    if (lookTile != nullptr)
        lookTile->setBounds (w - 100 - lookTile->idealWidth(), 8, lookTile->idealWidth(), 44);
}

void ExportSoundTrackRow::mouseUp (const juce::MouseEvent& event)
{
    // The row listens to its cells, so their mouse releases arrive here too and must not select
    // the track.
    if (event.eventComponent != this || event.mouseWasDraggedSinceMouseDown() || !matchable)
        return;
    std::function<void (double)> seek;
    const auto area = waveformArea();
    double fraction = 0.0;
    // Only a click on the note picture seeks; elsewhere seek stays empty and the click just
    // selects. With the picture at x = 178 and 218 wide, a click at 287 gives 109 / 218 = 0.5.
    if (notesState != 0 && area.contains (event.getPosition()))
    {
        seek = onSeek;
        fraction = juce::jlimit (0.0, 1.0, (double)(event.x - area.getX()) / (double)std::max (area.getWidth(), 1));
    }
    // The click may rebuild the rows (and delete this one); the seek was copied first.
    if (onClick)
        onClick();
    // Uses locals only, since the row may no longer exist at this point; no member may be touched
    // after onClick().
    if (seek)
        seek (fraction);
}

void ExportSoundTrackRow::MotionTimer::timerCallback()
{
    // Repaints before testing for the end, so the last tick also draws the row without its
    // playhead.
    row.repaint();
    if (!row.previewing && !row.rendering && row.busyText.isEmpty() && row.playhead.isGone (nowSeconds()))
        stopTimer();
}

void ExportSoundTrackRow::drawRowSubline (juce::Graphics& g)
{
    int b = 0;
    if (badgeText.isNotEmpty())
    {
        b = formatBadgeWidth (badgeText);
        paintFormatBadge (g, { 42.5f, 33.5f, (float) std::max (0, b - 1), 15.0f }, { 42, 33, b, 16 }, badgeText);
    }
    // The notes label gives way to the render's progress and to "Ready to drag".
    juce::String line;
    juce::Colour colour (0xff8b9099);
    // A running render outranks "Ready to drag", and both outrank the preset text. The preset text
    // is used here only for own notes, as paint() puts it beside the strip for demo notes.
    if (rendering)
    {
        line =
            TRANS ("Rendering PERCENT %").replace ("PERCENT", juce::String (juce::roundToInt (renderProgress * 100.0)));
        colour = juce::Colour (highlight);
    }
    else if (readyToDrag)
    {
        line = TRANS ("Ready to drag");
        colour = juce::Colour (0xff4caf50);
    }
    else if (notesState == 1)
        line = presetText;
    if (line.isEmpty())
        return;
    // At most 128 wide and less in a narrow row: with a badge of 30, a row of 250 leaves 54, and
    // at 196 or below nothing remains.
    const int width = juce::jlimit (0, 128, getWidth() - (b + 166));
    g.setColour (colour);
    g.setFont (uiFont (11.0f, false));
    g.drawText (line, juce::Rectangle<int> (b > 0 ? b + 48 : 42, 33, width, 16), juce::Justification::topLeft, true);
}

// Draws what lies behind and below a drag cell. The row's paint runs before its children are
// drawn, so the cell's own content ends up on top.
void ExportSoundTrackRow::paintCell (juce::Graphics& g, DragGripCell& cell, double now)
{
    const auto bounds = cell.getBounds();
    const float x = (float)bounds.getX(), y = (float)bounds.getY(), w = (float)bounds.getWidth();
    const bool isAudio = &cell == audioCell.get();
    // Render progress and readiness concern the audio cell alone, and a new render hides the ready
    // mark. A disabled audio cell gets a frame and no hover colour.
    const bool renderingThis = isAudio && rendering;
    const bool ready = isAudio && readyToDrag && !renderingThis;
    const bool framed = isAudio && !audioCellEnabled;
    const juce::Rectangle<float> background (x, y, w, 44.0f);
    const juce::Rectangle<float> outline (x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), 43.0f);
    if (framed)
    {
        g.setColour (juce::Colour (0xff212429));
        g.fillRoundedRectangle (background, 5.0f);
        g.setColour (juce::Colour (0xff333840));
        g.drawRoundedRectangle (outline, 5.0f, 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (cell.isHovered() ? 0xff1a1d21 : 0xff121417));
        g.fillRoundedRectangle (background, 5.0f);
    }
    if (ready)
    {
        g.setColour (juce::Colour (0xff4caf50));
        g.drawRoundedRectangle (outline, 5.0f, 1.0f);
    }
    if (renderingThis)
    {
        strokeBorderProgress (g, background, 5.0f, 0.0f, 1.0f, juce::Colour (0xff333840), 1.5f);
        if (renderProgress > 0.0)
            strokeBorderProgress (g, background, 5.0f, 0.0f, (float)juce::jlimit (0.0, 1.0, renderProgress),
                                  juce::Colour (0xff4caf50), 1.5f);
        else
        {
            // Without any progress yet, an eighth of the border travels round once a second: at
            // now = 12.3 it starts at 0.3 and ends at 0.425.
            const float p = (float)std::fmod (now, 1.0);
            strokeBorderProgress (g, background, 5.0f, p, p + 0.125f, juce::Colour (0xff4caf50), 1.5f);
        }
    }
    g.setFont (uiFont (10.0f, true));
    if (ready)
    {
        const float tick = std::min (w, 13.0f);
        g.setColour (juce::Colour (0xff4caf50));
        g.drawText (juce::String::charToString ((juce::juce_wchar)0x2713),
                    juce::Rectangle<float> (x + w - tick, y, tick, 14.0f), juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (framed ? 0xff8b9099 : ready ? 0xff4caf50 : 0xffb4b9c0));
    g.drawText (isAudio ? ".wav" : "MIDI", juce::Rectangle<float> (x, y + 29.0f, w, 15.0f),
                juce::Justification::centred, false);
}

void ExportSoundTrackRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const double now = nowSeconds();
    const bool cells = audioCell != nullptr;
    if (selected)
    {
        g.fillAll (juce::Colour (0xff2a1f10));
        g.setColour (juce::Colour (0xffff8c00));
        g.fillRect (0, 0, 2, h);
    }
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, h - 1, w, 1);

    int top = 6;
    if (cells)
        top = (notesState == 1 && presetText.isNotEmpty()) || badgeText.isNotEmpty() ? 12 : 20;
    // A selected row passes no search text, because its name already has the highlight colour and
    // a match would not stand out.
    drawTrackRowText (g, name, selected ? juce::String() : searchText,
                      juce::Rectangle<int> (42, top, std::min (w - 160, 128), 20), uiFont (13.0f, true),
                      juce::Colour (selected ? 0xffffa12e : 0xffe6e8ea));

    const auto wave = waveformArea();
    drawNoteStripWithProgress (g, wave, noteStripOf (notes), juce::Colour (notesState == 2 ? 0xff8b9099 : 0xffff8c00),
                               previewing ? std::optional<double> (previewProgress) : std::nullopt,
                               showPlayhead ? &playhead : nullptr, now);

    const auto statusLine = rendering
                                ? TRANS ("Rendering PERCENT %")
                                      .replace ("PERCENT", juce::String (juce::roundToInt (renderProgress * 100.0)))
                            : readyToDrag ? TRANS ("Ready to drag")
                                          : presetText;
    // Serves rows without cells; with cells, drawRowSubline() shows the same states beside the
    // badge.
    if (!cells && matchable && notesState != 0 && statusLine.isNotEmpty())
    {
        g.setColour (juce::Colour (rendering ? 0xffffa12e : readyToDrag ? 0xff4caf50 : 0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        g.drawText (statusLine, juce::Rectangle<int> (42, 27, std::min (w - 160, 128), 18),
                    juce::Justification::topLeft, true);
    }
    if (cells && notesState == 2)
    {
        const int right = lookTile != nullptr ? lookTile->getX() : w;
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        // The audio cell is hidden for demo notes, which frees this space. In a row 500 wide
        // without a tile the strip ends at 396 and the text runs from 408 to 492.
        g.drawText (presetText.isNotEmpty() ? presetText : TRANS ("Demo notes"),
                    juce::Rectangle<int> (wave.getRight() + 12, 9, std::max (0, right - wave.getRight() - 20), 42),
                    juce::Justification::centredLeft, true);
    }
    if (cells)
        drawRowSubline (g);

    const auto note = noteText();
    if (note.isNotEmpty())
    {
        // Only a status left after a preview is drawn in yellow; sound notes and reasons stay
        // grey.
        const bool warning = matchable && statusText.isNotEmpty() && !previewing;
        noteLayout (note, w, juce::Colour (warning ? 0xffecd23c : 0xff8b9099)).draw (g, noteArea().toFloat());
    }

    if (rendering || busyText.isNotEmpty())
    {
        const auto centre = play.getBounds().toFloat().getCentre();
        const float pi = juce::MathConstants<float>::pi;
        // While rendering, the arc grows from the top with the progress. When only busy, a quarter
        // arc turns once a second: at now = 7.25 it runs from 3 to 6 o'clock.
        float a0 = 0.0f, fraction = 0.25f;
        if (rendering)
            fraction = (float)juce::jlimit (0.0, 1.0, renderProgress);
        else
            a0 = (float)std::fmod (now, 1.0) * 2.0f * pi;
        g.setColour (juce::Colour (0xff333840));
        g.drawEllipse (centre.x - 16.0f, centre.y - 16.0f, 32.0f, 32.0f, 2.5f);
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, 16.0f, 16.0f, 0.0f, a0, a0 + fraction * 2.0f * pi,
                           true); // JUCE counts from 12 o'clock
        g.setColour (juce::Colour (0xffff8c00));
        g.strokePath (arc, juce::PathStrokeType (2.5f));
    }

    // A hidden cell still has bounds, so without the visibility check its background and label
    // would be painted.
    for (auto* cell : {audioCell.get(), midiCell.get()})
        if (cell != nullptr && cell->isVisible())
            paintCell (g, *cell, now);

    // The tick needs the right edge, which the cells take up in a built row; there the fill and
    // the left bar alone mark the selection.
    if (selected && !cells)
    {
        g.setColour (juce::Colour (0xffff8c00));
        g.setFont (uiFont (14.0f, false));
        g.drawText (juce::String::charToString ((juce::juce_wchar)0x2713), juce::Rectangle<int> (w - 24, 0, 20, 60),
                    juce::Justification::centred, false);
    }
}

} // namespace sarnik
