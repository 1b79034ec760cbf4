/*
 * Draws and hit-tests a filter column whose row and header boxes are all computed in one place,
 * layoutSections, and then read by both paint and mouseUp. New state enters through setChoices and
 * setNotes, which lay out and repaint. User changes leave through the std::function callbacks,
 * while the flags behind the highlights and the clear crosses change only when setChoices is
 * called again. Folding a section is handled here and changes the height the column wants, so
 * onLayoutChanged tells the owner to ask preferredHeight again. That method repeats the arithmetic
 * of layoutSections, and the two must be changed together.
 */
#include "UI/MusicDna/MusicDnaFilterBar.h"

#include "App/Content/Library/DawNames.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour lineColour {0xff333840};
const juce::Colour orange {0xffff8c00};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour dim {0xff8b9099};
} // namespace

// Wires the child controls to the bar's own callbacks. Each lambda tests its callback when it
// fires, not here, so the owner may assign the callbacks after construction or leave some empty.
MusicDnaFilterBar::MusicDnaFilterBar()
{
    addAndMakeVisible (folderPicker);
    addAndMakeVisible (yearPicker);
    addAndMakeVisible (favoritesSwitch);
    favoritesSwitch.setTitle (TRANS ("Favorites only"));
    folderPicker.onSelectionChanged = [this] (const juce::StringArray& paths) {
        if (onFoldersChanged)
            onFoldersChanged (paths);
    };
    // The sections below must move before the owner hears of the change, since the folder picker's
    // height decides where the years, the favourites row and the notes start.
    folderPicker.onLayoutChanged = [this] {
        layoutSections();
        repaint();
        if (onLayoutChanged)
            onLayoutChanged();
    };
    yearPicker.onRangeChanged = [this] (std::optional<int> from, std::optional<int> until) {
        if (onYearRangeChanged)
            onYearRangeChanged (from, until);
    };
    favoritesSwitch.onToggle = [this] (bool on) {
        // The label beside the switch is drawn by this component in a colour that follows isOn(),
        // so a toggle has to repaint the bar as well as the switch.
        repaint();
        if (onFavoritesOnlyChanged)
            onFavoritesOnlyChanged (on);
    };
}

// Takes a complete new state and replaces the old one. The number of DAW rows can change
// preferredHeight, but onLayoutChanged is not called from here, so the caller has to size the bar
// again itself.
void MusicDnaFilterBar::setChoices (const DnaFilterChoices& choices)
{
    dawChoices = choices.dawChoices;
    // With several DAWs selected the last one wins, which does no harm because sectionSummary
    // reads the key only when exactly one is selected.
    singleDawKey = {};
    for (const auto& d : dawChoices)
        if (d.selected)
            singleDawKey = d.dawKey;
    folderPicker.setFolders (choices.folderChoices);
    yearPicker.setData (choices.yearChoices, choices.periodChoices, choices.fromYear, choices.untilYear);
    favoritesSwitch.setOn (choices.favoritesOnly, false);
    anyFilter = choices.filterOn;
    dawActive = std::any_of (dawChoices.begin(), dawChoices.end(), [] (const auto& d) { return d.selected; });
    folderActive = std::any_of (choices.folderChoices.begin(), choices.folderChoices.end(),
                                [] (const auto& f) { return f.selected; });
    // One end of the range is enough to make the section active; an open range such as "from 2015"
    // counts as a filter.
    yearsActive = choices.fromYear.has_value() || choices.untilYear.has_value();
    layoutSections();
    repaint();
}

// Notes add to preferredHeight, and as with setChoices the caller has to ask for the new height.
void MusicDnaFilterBar::setNotes (const juce::StringArray& lines)
{
    notes = lines;
    layoutSections();
    repaint();
}

int MusicDnaFilterBar::noteHeight (const juce::String& text, int width)
{
    // Laid out from the first line's ascent, as paint draws it: from the baseline the
    // bottom would leave out one line's ascent and a wrapped note would run into the next.
    const auto font = uiFont (11.0f, false);
    juce::GlyphArrangement glyphs;
    addWrappedText (glyphs, font, text, 0.0f, font.getAscent(), (float) std::max (1, width),
                             juce::Justification::topLeft);
    // The count of -1 takes in all glyphs. As the text starts at y = 0, the bottom of the box is
    // the height itself, rounded up so that no fraction of a pixel is lost.
    const auto h = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getBottom());
    // A note without glyphs, or with a very low line, still takes 16 px.
    return std::max (16, h);
}

int MusicDnaFilterBar::preferredHeight (int width) const
{
    // The 84 px are the top strip and the DAW header, which ends at 50 + 34. That equals three
    // rows of 28, so five DAWs give (5 + 3) * 28 = 224, the same as 84 + 5 * 28.
    int h = expanded[0] ? ((int) dawChoices.size() + 3) * 28 : 84;
    h += 34 + (expanded[1] ? folderPicker.preferredHeight (width) : 0);
    h += 34 + (expanded[2] ? yearPicker.preferredHeight (width) : 0);
    // The favourites row and the gap below it, matching the y + 42 at which layoutSections starts
    // the notes. With all sections folded and no notes the total is 84 + 34 + 34 + 42 + 8 = 202.
    h += 42;
    // The width less 24 is that of notesArea, so a note wraps here exactly as it does in paint.
    for (const auto& note : notes)
        h += noteHeight (note, std::max (1, width - 24)) + 2;
    return h + 8;
}

void MusicDnaFilterBar::resized()
{
    layoutSections();
}

// Stacks the sections from top to bottom with a running y. It has to run after any change to the
// choices, the folding or the size; the size matters because the notes area takes the height that
// remains.
void MusicDnaFilterBar::layoutSections()
{
    const int w = getWidth();
    // A folded DAW section leaves this list empty, so no rows are painted or hit.
    dawRowAreas.clear();
    sectionHeaders[0] = {0, 50, w, 34};
    int y = 84;
    if (expanded[0])
        for (size_t i = 0; i < dawChoices.size(); ++i, y += 28)
            dawRowAreas.emplace_back (0, y, w, 28);
    sectionHeaders[1] = {0, y, w, 34};
    y += 34;
    if (expanded[1])
    {
        const int h = folderPicker.preferredHeight (w);
        folderPicker.setBounds (0, y, w, h);
        y += h;
    }
    sectionHeaders[2] = {0, y, w, 34};
    y += 34;
    if (expanded[2])
    {
        const int h = yearPicker.preferredHeight (w);
        yearPicker.setBounds (0, y, w, h);
        y += h;
    }
    // A folded picker gets no height. With its old bounds it would still cover the sections that
    // moved up and take their clicks.
    if (! expanded[1])
        folderPicker.setBounds (0, y, w, 0);
    if (! expanded[2])
        yearPicker.setBounds (0, y, w, 0);
    favoritesRow = {0, y, w, 34};
    favoritesSwitch.setBounds (w - 46, y + 5, 34, 20);
    notesArea = {12, y + 42, std::max (1, w - 24), getHeight() - y - 42};
    clearArea = {std::max (0, w - 68), 7, 56, 30};
}

juce::String MusicDnaFilterBar::sectionTitle (int section)
{
    return section == 0 ? TRANS ("DAW") : section == 1 ? TRANS ("Folder") : TRANS ("Years");
}

// Finds the x where the summary column begins; the title box ends 4 px before it. In a bar 260 px
// wide with an active section, e is 244. A title of 40 px gives max (78, 126, min (94, 184)) =
// 126, while one of 150 px gives min (204, 184) = 184, so the summary keeps a box of 40 px.
int MusicDnaFilterBar::summaryStart (int section) const
{
    // The summary keeps 118 px unless the title needs more; a long title pushes it right.
    const auto r = sectionHeaders[(size_t) section];
    // An active section gives up 16 px on the right to the clear cross.
    const int e = r.getRight() - (sectionActive (section) ? 16 : 0);
    const int title = (int) std::ceil (uiFont (13.0f, true).getStringWidthFloat (sectionTitle (section)));
    return std::max ({78, e - 118, std::min (52 + title + 2, e - 60)});
}

juce::Rectangle<int> MusicDnaFilterBar::sectionTitleArea (int section) const
{
    const auto r = sectionHeaders[(size_t) section];
    return {48, r.getY(), std::max (0, summaryStart (section) - 52), r.getHeight()};
}

juce::Rectangle<int> MusicDnaFilterBar::sectionSummaryArea (int section) const
{
    const auto r = sectionHeaders[(size_t) section];
    const int e = r.getRight() - (sectionActive (section) ? 16 : 0);
    const int s = summaryStart (section);
    return {s, r.getY(), std::max (0, e - s - 20), r.getHeight()};
}

bool MusicDnaFilterBar::sectionActive (int section) const
{
    return section == 0 ? dawActive : section == 1 ? folderActive : yearsActive;
}

// Mixes two sources: the flags come from the last setChoices, the folder count, folder name and
// years from the pickers themselves.
juce::String MusicDnaFilterBar::sectionSummary (int section) const
{
    if (section == 0)
    {
        const auto count = std::count_if (dawChoices.begin(), dawChoices.end(), [] (const auto& d) { return d.selected; });
        if (count == 0)
            return TRANS ("Any");
        if (count == 1)
            return dawDisplayName (singleDawKey);
        return interfaceCountedText (TRANS ("COUNT selected"), (int)count);
    }
    if (section == 1)
    {
        if (! folderActive)
            return TRANS ("Any");
        const int count = folderPicker.selectedCount();
        return count == 1 ? folderPicker.selectedName() : interfaceCountedText (TRANS ("COUNT selected"), count);
    }
    if (! yearsActive)
        return TRANS ("Any");
    const auto from = yearPicker.from(), until = yearPicker.until();
    if (from && until)
        return juce::String (*from) + "-" + juce::String (*until);
    // The translated text must keep the word YEAR, or the number has nowhere to go.
    if (from)
        return TRANS ("from YEAR").replace ("YEAR", juce::String (*from));
    if (until)
        return TRANS ("until YEAR").replace ("YEAR", juce::String (*until));
    return TRANS ("Any");
}

void MusicDnaFilterBar::paintSectionHeader (juce::Graphics& g, juce::Rectangle<int> r, int section,
                                            const juce::String& title, const juce::String& summary, bool active) const
{
    g.setColour (lineColour);
    g.fillRect (r.getX(), r.getY(), r.getWidth(), 1);
    const float c = (float) r.getCentreY();
    juce::Path chevron;
    // Points down when the section is open and right when it is folded.
    if (expanded[(size_t) section])
    {
        chevron.startNewSubPath (14.0f, c - 1.5f);
        chevron.lineTo (17.0f, c + 1.5f);
        chevron.lineTo (20.0f, c - 1.5f);
    }
    else
    {
        chevron.startNewSubPath (15.0f, c - 3.0f);
        chevron.lineTo (18.0f, c);
        chevron.lineTo (15.0f, c + 3.0f);
    }
    g.setColour (dim);
    g.strokePath (chevron, juce::PathStrokeType (1.5f));

    juce::Path icon;
    if (section == 0)
    {
        icon.addRoundedRectangle (2.0f, 5.0f, 9.0f, 9.0f, 1.4f);
        icon.addRoundedRectangle (5.0f, 2.0f, 9.0f, 9.0f, 1.4f);
    }
    else if (section == 1)
    {
        icon.startNewSubPath (1.5f, 5.0f);
        icon.lineTo (6.3f, 5.0f);
        icon.lineTo (8.0f, 7.0f);
        icon.lineTo (14.5f, 7.0f);
        icon.lineTo (14.5f, 14.0f);
        icon.lineTo (1.5f, 14.0f);
        icon.closeSubPath();
    }
    else
    {
        icon.addRoundedRectangle (2.0f, 3.0f, 12.0f, 11.0f, 1.5f);
        icon.startNewSubPath (2.0f, 6.0f);
        icon.lineTo (14.0f, 6.0f);
        icon.startNewSubPath (5.0f, 1.5f);
        icon.lineTo (5.0f, 4.5f);
        icon.startNewSubPath (11.0f, 1.5f);
        icon.lineTo (11.0f, 4.5f);
    }
    // The icons are drawn in a box of 16 by 16 px, so c - 8 centres them on the header.
    icon.applyTransform (juce::AffineTransform::translation (25.0f, c - 8.0f));
    g.setColour (active ? orange : juce::Colour (0xffb4b9c0));
    g.strokePath (icon, juce::PathStrokeType (1.2f));

    g.setFont (uiFont (13.0f, true));
    g.setColour (active ? orange : bright);
    g.drawFittedText (title, sectionTitleArea (section), juce::Justification::centredLeft, 1);
    g.setFont (uiFont (11.0f, false));
    g.setColour (active ? orange : dim);
    g.drawFittedText (summary, sectionSummaryArea (section), juce::Justification::centredRight, 1);
    if (active)
    {
        // The cross is centred 20 px from the right edge, inside the 30 px strip that mouseUp
        // treats as the clear button.
        const float x = (float) r.getRight() - 20.0f;
        g.setColour (orange);
        g.drawLine (x - 3.0f, c - 3.0f, x + 3.0f, c + 3.0f, 1.4f);
        g.drawLine (x + 3.0f, c - 3.0f, x - 3.0f, c + 3.0f, 1.4f);
    }
}

void MusicDnaFilterBar::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (0xff1a1d21));
    juce::Path funnel;
    funnel.startNewSubPath (1.0f, 2.0f);
    funnel.lineTo (13.0f, 2.0f);
    funnel.lineTo (8.3f, 7.6f);
    funnel.lineTo (8.3f, 12.4f);
    funnel.lineTo (5.7f, 11.0f);
    funnel.lineTo (5.7f, 7.6f);
    funnel.closeSubPath();
    funnel.applyTransform (juce::AffineTransform::scale (1.1f).translated (12.0f, 14.0f));
    g.setColour (bright);
    g.fillPath (funnel);
    g.setFont (uiFont (13.0f, true));
    g.drawText (upperCaseText (TRANS ("Filters")), 34, 0, w - 112, 44, juce::Justification::centredLeft, true);
    g.setFont (uiFont (11.0f, false));
    g.setColour (anyFilter ? orange : juce::Colour (0xff6a7078));
    g.drawText (TRANS ("Clear"), clearArea, juce::Justification::centredRight);
    g.setColour (lineColour);
    g.fillRect (0, 43, w, 1);

    paintSectionHeader (g, sectionHeaders[0], 0, sectionTitle (0), sectionSummary (0), dawActive);
    paintSectionHeader (g, sectionHeaders[1], 1, sectionTitle (1), sectionSummary (1), folderActive);
    paintSectionHeader (g, sectionHeaders[2], 2, sectionTitle (2), sectionSummary (2), yearsActive);

    // Both sizes are checked because the row boxes are empty while the section is folded, though
    // the choices remain.
    for (size_t i = 0; i < dawRowAreas.size() && i < dawChoices.size(); ++i)
    {
        const auto r = dawRowAreas[i];
        const auto& d = dawChoices[i];
        if (d.selected)
        {
            g.setColour (juce::Colour (0xff2a1f10));
            g.fillRect (r);
            g.setColour (orange);
            g.fillRect (r.getX(), r.getY(), 2, r.getHeight());
        }
        drawDawBadge (g, {22.0f, (float) r.getY() + 7.0f, 22.0f, 14.0f}, d.dawKey, 9.0f);
        g.setFont (uiFont (11.0f, false));
        g.setColour (d.selected ? orange : bright);
        // The name ends at w - 56, 8 px before the column of the count.
        g.drawFittedText (dawDisplayName (d.dawKey), 52, r.getY(), std::max (10, w - 108), r.getHeight(),
                          juce::Justification::centredLeft, 1);
        g.setColour (dim);
        g.drawText (juce::String (d.count), w - 48, r.getY(), 34, r.getHeight(), juce::Justification::centredRight);
    }

    g.setColour (lineColour);
    g.fillRect (0, favoritesRow.getY(), w, 1);
    g.setFont (uiFont (13.0f, true));
    g.setColour (favoritesSwitch.isOn() ? orange : bright);
    g.drawFittedText (TRANS ("Favorites only"), 0, favoritesRow.getY(), std::max (0, w - 42), 34,
                      juce::Justification::centredLeft, 1);
    g.setColour (lineColour);
    g.fillRect (12, notesArea.getY() - 5, w - 24, 1);
    // Light enough to read on the column's background.
    g.setColour (dim);
    g.setFont (uiFont (11.0f, false));
    int y = notesArea.getY();
    for (const auto& note : notes)
    {
        // Measured with the same width as in preferredHeight; each note then moves y by its height
        // plus 2, so a note of 30 px puts the next one 32 px lower.
        const int h = noteHeight (note, notesArea.getWidth());
        // Wrapped as noteHeight measured it, so the font never shrinks to fit.
        juce::GlyphArrangement glyphs;
        addWrappedText (glyphs, uiFont (11.0f, false), note, 12.0f, (float) y + uiFont (11.0f, false).getAscent(),
                                 (float) notesArea.getWidth(), juce::Justification::left);
        glyphs.draw (g);
        y += h + 2;
    }
}

// Tests the boxes in order and stops at the first hit: "Clear", then the headers, then the DAW
// rows. Clicks on "Clear" end here even when no filter is on.
void MusicDnaFilterBar::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    if (clearArea.contains (p))
    {
        if (anyFilter && onFiltersCleared)
            onFiltersCleared();
        return;
    }
    for (int s = 0; s < 3; ++s)
        if (sectionHeaders[(size_t) s].contains (p))
        {
            // The strip at the right clears only an active section; on an inactive one the same
            // click folds or unfolds it.
            if (p.x >= getWidth() - 30 && sectionActive (s))
            {
                if (s == 0 && onDawsCleared)
                    onDawsCleared();
                // Clearing has no callback of its own for folders and years. An empty list, or two
                // empty ends, goes through the same callback as a normal change.
                if (s == 1 && onFoldersChanged)
                    onFoldersChanged ({});
                if (s == 2 && onYearRangeChanged)
                    onYearRangeChanged (std::nullopt, std::nullopt);
                return;
            }
            expanded[(size_t) s] = ! expanded[(size_t) s];
            layoutSections();
            repaint();
            if (onLayoutChanged)
                onLayoutChanged();
            return;
        }
    if (expanded[0])
        for (size_t i = 0; i < dawRowAreas.size() && i < dawChoices.size(); ++i)
            if (dawRowAreas[i].contains (p))
            {
                if (onDawToggled)
                    onDawToggled (dawChoices[i].dawKey);
                return;
            }
}
} // namespace sarnik
