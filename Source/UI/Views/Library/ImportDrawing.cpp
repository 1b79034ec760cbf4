// The card of the import dialog in the reading and done phases: the folders of
// the running read, the strip of the collapsed workstation tiles, the summary,
// the results per folder and the support request.

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/Workstations.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "UI/Look/FolderIcon.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"
#include "UI/Views/Library/ImportDialog.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Opaque ARGB numbers, wrapped in juce::Colour at each use; folderStatusColour hands them out in
// the same raw form.
constexpr juce::uint32 readingOrange = 0xffffa12e, accent = 0xffff8c00, doneGreen = 0xff4caf50, failRed = 0xffe04040,
                       text = 0xffe6e8ea, lightGrey = 0xffb4b9c0, grey = 0xff8b9099, dimGrey = 0xff6a7078,
                       tileFill = 0xff121417, boxFill = 0xff1a1d21, outline = 0xff333840, rowFill = 0xff2a1f10;

// Rounded up, because a width cut down to whole pixels could be a fraction too narrow for the
// text. Callers add 2 more pixels as slack.
int widthOf (const juce::String& s, const juce::Font& font)
{
    return (int) std::ceil (font.getStringWidthFloat (s));
}

// Takes a strip off the top of the area and shrinks the area by it, so successive calls stack
// blocks downwards. The height is limited to what is left: with 12 pixels remaining, a request for
// 22 returns 12 and later requests return empty strips, so a card that is too low squeezes its
// last blocks instead of painting past its end.
juce::Rectangle<int> cut (juce::Rectangle<int>& area, int h)
{
    return area.removeFromTop (juce::jlimit (0, area.getHeight(), h));
}

// Draws a 9 by 9 pixel figure with its top left corner at x, y: a dash for 0 and 3, a tick for 2,
// a cross for 4. Any other number, 1 among them, leaves the spot empty.
void statusFigure (juce::Graphics& g, float x, float y, int status)
{
    if (status == 0 || status == 3)
    {
        g.setColour (juce::Colour (dimGrey));
        g.fillRect (x, y + 4.0f, 9.0f, 1.0f);
    }
    else if (status == 2)
    {
        juce::Path tick;
        tick.startNewSubPath (x, y + 4.5f);
        tick.lineTo (x + 3.5f, y + 9.0f);
        tick.lineTo (x + 9.0f, y);
        g.setColour (juce::Colour (doneGreen));
        g.strokePath (tick, juce::PathStrokeType (1.6f));
    }
    else if (status == 4)
    {
        g.setColour (juce::Colour (failRed));
        g.drawLine (x, y, x + 9.0f, y + 9.0f, 1.6f);
        g.drawLine (x + 9.0f, y, x, y + 9.0f, 1.6f);
    }
}
} // namespace

// A status without a case of its own reads as "Done", so a newly added status needs its own case
// here, and one in folderStatusColour, where the fallback is grey instead.
juce::String folderStatusText (const ImportFolderResult& folder)
{
    switch (folder.status)
    {
    case ImportFolderResult::waiting:
        return TRANS ("Waiting");
    case ImportFolderResult::reading:
        return TRANS ("Reading...");
    case ImportFolderResult::stopped:
        return TRANS ("Reading stopped");
    case ImportFolderResult::failed:
        return TRANS ("Failed");
    default:
        return TRANS ("Done");
    }
}

// Waiting and stopped folders share the grey of the default branch. The result is a plain number,
// which the caller turns into a juce::Colour.
juce::uint32 folderStatusColour (int status)
{
    switch (status)
    {
    case ImportFolderResult::reading:
        return readingOrange;
    case ImportFolderResult::done:
        return doneGreen;
    case ImportFolderResult::failed:
        return failRed;
    default:
        return grey;
    }
}

juce::String unchangedTileText (int skipped, int readAgain)
{
    // A read of everything again reads the unchanged files too: the tile says which it did.
    if (readAgain == 0)
        return TRANS ("unchanged, skipped");
    // Reached only when something was read again. With 0 skipped and 4 read again the label is
    // "unchanged, read again"; with 3 and 4 it is the neutral "unchanged", since neither wording
    // would fit all seven.
    return skipped == 0 ? TRANS ("unchanged, read again") : TRANS ("unchanged");
}

// Builds one line from a template whose words in capitals stand for the numbers, then appends a
// clause for each special count above zero. A failed folder gets the single word instead of its
// counts.
juce::String folderResultText (const ImportFolderResult& f)
{
    if (f.status == ImportFolderResult::failed)
        return TRANS ("Failed");
    // Removed and put back projects stay out of this sum. With 2 added, 1 changed, 5 unchanged, 3
    // unchanged but read again, none checked otherwise and 1 failed, the line says 12 checked and
    // 8 unchanged, and the clauses below then name the 3 and the 1.
    const int checked = f.added + f.changed + f.unchanged + f.readUnchanged + f.otherChecked + f.failedCount;
    // The order of the replacements matters: UNCHANGED contains CHANGED, so it has to be filled in
    // first. The other way round, the number of changed projects would land inside the longer word
    // and leave "UN" in the line. Translations must keep the capital words as they are.
    auto result = juce::translate (juce::String::fromUTF8 ("CHECKED checked \xc2\xb7 NEW new \xc2\xb7 CHANGED changed "
                                                           "\xc2\xb7 UNCHANGED unchanged \xc2\xb7 REMOVED no longer there"))
                      .replace ("CHECKED", juce::String (checked))
                      .replace ("UNCHANGED", juce::String (f.unchanged + f.readUnchanged))
                      .replace ("NEW", juce::String (f.added))
                      .replace ("CHANGED", juce::String (f.changed))
                      .replace ("REMOVED", juce::String (f.removed));
    if (f.readUnchanged > 0)
        result << interfaceCountedText (TRANS ("; COUNT unchanged read again"), f.readUnchanged);
    // Counted among the checked ones, so named beside them.
    if (f.failedCount > 0)
        result << interfaceCountedText (TRANS ("; COUNT could not be read"), f.failedCount);
    if (f.putBack > 0)
        result << interfaceCountedText (TRANS ("; COUNT put back"), f.putBack);
    return result;
}

// Centres the icon in the area, whatever the area's shape: at size 14 in a cell 14 wide and 40
// high it starts 13 pixels below the top. The outline is scaled from units of 16 before it is
// stroked, so the line stays 1.1 thick at each size.
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float size, juce::Colour colour)
{
    auto icon = folderIconPath (true);
    icon.applyTransform (juce::AffineTransform::scale (size / 16.0f)
                             .translated (area.getX() + area.getWidth() / 2.0f - size / 2.0f,
                                          area.getY() + area.getHeight() / 2.0f - size / 2.0f));
    g.setColour (colour);
    g.strokePath (icon, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Draws one highlighted folder, used for the folder being read and for a summary with a single
// folder. The icon takes its place from the left, then the status and the project count from the
// right; the name gets what remains and is the part shortened with an ellipsis when space runs
// out.
void drawFolderRow (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name, int projects,
                    const juce::String& status, juce::Colour statusColour)
{
    // The height alone picks the small variant. A caller that asks for 40 pixels near the end of a
    // full card may get fewer from cut, and the row then switches to smaller fonts and a smaller
    // icon.
    const bool compact = area.getHeight() < 40;
    g.setColour (juce::Colour (rowFill));
    g.fillRect (area);
    g.setColour (juce::Colour (accent));
    g.fillRect (area.getX(), area.getY(), 3, area.getHeight());
    // The trim on the left includes the 3 pixel accent bar, which leaves a gap of 2 or 4 pixels
    // before the icon.
    auto rest = area.withTrimmedLeft (compact ? 5 : 7).withTrimmedRight (12);
    const float size = compact ? 14.0f : 22.0f;
    const auto iconCell = rest.removeFromLeft (juce::jmin (rest.getWidth(), (int) size));
    drawFolderIcon (g, iconCell.toFloat(), size, juce::Colour (readingOrange));
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 10));
    const auto statusFont = uiFont (compact ? 11.0f : 13.0f, true);
    g.setFont (statusFont);
    g.setColour (statusColour);
    g.drawText (status, rest.removeFromRight (juce::jmin (rest.getWidth(), widthOf (status, statusFont) + 2)),
                juce::Justification::centredRight, false);
    rest.removeFromRight (juce::jmin (rest.getWidth(), 10));
    // A count of zero is left out altogether, and the name gains its space.
    if (projects > 0)
    {
        const auto countFont = uiFont (compact ? 11.0f : 12.0f, false);
        const auto count = TRANS ("Projects: VALUE").replace ("VALUE", juce::String (projects));
        g.setFont (countFont);
        g.setColour (juce::Colour (lightGrey));
        g.drawText (count, rest.removeFromRight (juce::jmin (rest.getWidth(), widthOf (count, countFont) + 2)),
                    juce::Justification::centredRight, false);
        rest.removeFromRight (juce::jmin (rest.getWidth(), 10));
    }
    g.setFont (uiFont (compact ? 11.0f : 17.0f, true));
    g.setColour (juce::Colour (text));
    g.drawText (importLineText (name), rest, juce::Justification::centredLeft, true);
}

// Paints from top to bottom by cutting strips off one rectangle. What appears is decided by
// readingLayout; the heights cut here (30, 154 and 6, 40, 22) have to agree with the ones it
// reckons with, or the rows slide against the child components laid over the card.
void drawReadingContent (juce::Graphics& g, const ImportDialog& dialog, juce::Rectangle<int> card)
{
    const auto layout = dialog.readingLayout();
    const auto& folders = dialog.folders();
    const int x = card.getX() + 20;
    const int w = juce::jmax (0, card.getWidth() - 40);
    const int header = dialog.headerHeight();
    // The 40 taken from the height is the margin of 20 above and below; the header lies between
    // the upper margin and the first block.
    juce::Rectangle<int> rest (x, card.getY() + 20 + header, w, juce::jmax (0, card.getHeight() - 40 - header));

    if (layout.tilesCollapsed)
    {
        const auto strip = cut (rest, 30);
        // The badges stop 8 pixels short of the width of the button that expands the tiles, so
        // text and button do not overlap.
        auto badges = juce::Rectangle<int> (strip.getX(), strip.getY() + 4,
                                            w - juce::jmin (w, dialog.showDawsWidth() + 8), juce::jmax (0, strip.getHeight() - 8));
        // The accessor of the dialog is not const. The cast serves reading alone, and the const
        // reference keeps this function from changing the tiles.
        const auto& tiles = const_cast<ImportDialog&> (dialog).tiles();
        // Badges and sum wait until each format has a count text. Before that the strip keeps its
        // height but stays blank, so no partial sum is shown and nothing below it jumps.
        bool allCounted = true;
        for (int i = 0; i < dawFormatCount; ++i)
            allCounted = allCounted && tiles.countText (i).isNotEmpty();
        if (allCounted)
        {
            std::vector<int> order;
            int sum = 0;
            for (int i = 0; i < dawFormatCount; ++i)
            {
                order.push_back (i);
                sum += tiles.countFor (i);
            }
            // Largest count first. The stable sort leaves formats with equal counts in the order
            // of the table, so the badges do not swap places from one repaint to the next.
            std::stable_sort (order.begin(), order.end(),
                              [&] (int a, int b) { return tiles.countFor (a) > tiles.countFor (b); });
            for (int i = 0; i < 5; ++i)
            {
                const int bw = juce::jmin (badges.getWidth(), 24);
                drawDawBadge (g, badges.removeFromLeft (bw).toFloat(), dawFormatSupport()[(size_t) order[(size_t) i]].key,
                              9.0f);
                badges.removeFromLeft (juce::jmin (badges.getWidth(), 6));
            }
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (lightGrey));
            g.drawFittedText (
                TRANS ("+ COUNT more DAWs").replace ("COUNT", "21") + juce::String::fromUTF8 (" \xc2\xb7 ") +
                    (sum == 1 ? TRANS ("1 project") : interfaceCountedText (TRANS ("COUNT projects"), sum)),
                badges, juce::Justification::centredLeft, 1);
        }
    }
    // Nothing is painted here: the space of the tiles and a gap of 6 are skipped so that the
    // folder rows start below them.
    if (layout.tilesShown)
    {
        cut (rest, 154);
        cut (rest, 6);
    }
    // Index of the first folder being read, or -1 when there is none, for example when all of them
    // are waiting or finished. The row loop below skips this index because that folder has its own
    // block.
    int current = -1;
    for (int i = 0; i < (int) folders.size() && current < 0; ++i)
        if (folders[(size_t) i].status == ImportFolderResult::reading)
            current = i;
    if (layout.listImpossible)
    {
        // Stands in for the whole list when there is no room for rows. For the second of five
        // folders it ends in "(2 of 5)". The path is filled in last, so a folder whose name
        // contains INDEX or TOTAL is not altered by the other replacements.
        if (current >= 0)
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (grey));
            g.drawFittedText (TRANS ("Reading NAME (INDEX of TOTAL)")
                                  .replace ("INDEX", interfaceCountText (current + 1))
                                  .replace ("TOTAL", interfaceCountText ((int)folders.size()))
                                  .replace ("NAME", folders[(size_t)current].path),
                              cut (rest, 22), juce::Justification::centredLeft, 1);
        }
        return;
    }
    if (layout.currentBlock > 0 && current >= 0)
        drawFolderRow (g, cut (rest, 40), folders[(size_t) current].path, folders[(size_t) current].projects,
                       TRANS ("Reading..."), juce::Colour (readingOrange));
    int shown = 0;
    for (int i = 0; i < (int) folders.size() && shown < layout.folderRows; ++i)
    {
        if (i == current)
            continue;
        const auto& f = folders[(size_t) i];
        auto row = cut (rest, 22);
        statusFigure (g, (float) row.getX() + 10.0f, (float) row.getY() + (row.getHeight() - 9) / 2.0f, f.status);
        // Leaves 8 pixels, the 14 pixel column of the status figure and another 8, so the folder
        // icon starts 30 pixels in. Of the width behind the icon, two thirds go to the path and
        // the rest to the status.
        auto r = row.withTrimmedLeft (juce::jmin (row.getWidth(), 8 + 14 + 8));
        drawFolderIcon (g, r.removeFromLeft (juce::jmin (r.getWidth(), 14)).toFloat(), 14.0f, juce::Colour (grey));
        r.removeFromLeft (juce::jmin (r.getWidth(), 6));
        auto nameArea = r.removeFromLeft (r.getWidth() * 2 / 3);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (f.status == 4 ? failRed : f.status == 0 ? dimGrey : grey));
        g.drawText (f.path, nameArea, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (dimGrey));
        g.drawText (folderStatusText (f), r, juce::Justification::centredRight, true);
        ++shown;
    }
    if (layout.moreRow)
    {
        // Folders left over besides the current one and the rows just drawn: of 9 folders with one
        // being read and 4 rows shown, 4 remain. It uses the rows really drawn, not the number the
        // layout allowed.
        const int others = (current >= 0 ? (int) folders.size() - 1 : (int) folders.size()) - shown;
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (dimGrey));
        const auto row = cut (rest, 22);
        g.drawText (interfaceCountedText (TRANS ("and COUNT more"), others), row.withTrimmedLeft (8),
                    juce::Justification::centredLeft, true);
    }
}

// Paints the box and its text; the mail button is a component of its own, and the text just keeps
// clear of it. Empty bounds mean there is no support request to show.
void drawSupportBox (juce::Graphics& g, const ImportDialog& dialog, const ImportDialog::DoneLayout& layout)
{
    const auto box = dialog.supportBoxBounds();
    if (box.isEmpty())
        return;
    g.setColour (juce::Colour (boxFill));
    g.fillRoundedRectangle (box.toFloat(), 6.0f);
    g.setColour (juce::Colour (outline));
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 6.0f, 1.0f);
    // The button sits 12 pixels inside the right edge and the text ends 12 before it. For a box
    // from 20 to 420 with a button 100 wide, the button starts at 308 and the text runs from 32 to
    // 296.
    const int buttonX = box.getRight() - 12 - const_cast<ImportDialog&> (dialog).emailButton().getIdealWidth();
    juce::Rectangle<int> textArea (box.getX() + 12, box.getY(), juce::jmax (0, buttonX - 12 - (box.getX() + 12)),
                                   box.getHeight());
    // Mode 1 has room for headline and body as one wrapped paragraph; otherwise a single line with
    // the headline has to do.
    if (layout.supportMode == 1)
    {
        textArea = textArea.withTrimmedTop (10).withHeight (juce::jmax (0, box.getHeight() - 20));
        juce::AttributedString s;
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (dialog.supportHeadline() + " ", uiFont (11.0f, true), juce::Colour (text));
        s.append (dialog.supportBody(), uiFont (11.0f, false), juce::Colour (lightGrey));
        juce::TextLayout tl;
        createWrappedLayout (tl, s, (float) juce::jmax (1, textArea.getWidth()));
        // Centres the paragraph vertically. One that is taller than its area starts at the top, so
        // the headline is not pushed out of the box.
        const float y = textArea.getY() + juce::jmax (0.0f, (textArea.getHeight() - tl.getHeight()) / 2.0f);
        tl.draw (g, {(float) textArea.getX(), y, (float) textArea.getWidth(), tl.getHeight()});
    }
    else
    {
        g.setFont (uiFont (11.0f, true));
        g.setColour (juce::Colour (text));
        g.drawFittedText (dialog.supportHeadline(), textArea, juce::Justification::centredLeft, 1);
    }
}

// Sums the folders for the four tiles, then adds the optional rows that doneLayout has granted.
// The support box comes first and takes its place from the dialog's own bounds, so it uses nothing
// of the rectangle cut up here; the layout has to keep the rows from running into it.
void drawDoneContent (juce::Graphics& g, const ImportDialog& dialog, juce::Rectangle<int> card)
{
    const auto layout = dialog.doneLayout();
    drawSupportBox (g, dialog, layout);
    const auto& folders = dialog.folders();
    const int x = card.getX() + 20;
    const int w = juce::jmax (0, card.getWidth() - 40);
    const int header = dialog.headerHeight();
    juce::Rectangle<int> rest (x, card.getY() + 20 + header, w, juce::jmax (0, card.getHeight() - 40 - header));

    int added = 0, changed = 0, unchanged = 0, readUnchanged = 0, failed = 0, removed = 0;
    for (const auto& f : folders)
    {
        added += f.added;
        changed += f.changed;
        unchanged += f.unchanged;
        readUnchanged += f.readUnchanged;
        failed += f.failedCount;
        removed += f.removed;
    }
    const auto tilesRow = cut (rest, 48);
    const std::pair<int, juce::String> tiles[] = {{added, TRANS ("new in the library")},
                                                  {changed, TRANS ("changed, read again")},
                                                  {unchanged + readUnchanged, unchangedTileText (unchanged, readUnchanged)},
                                                  {failed, TRANS ("could not be read")}};
    for (int i = 0; i < 4; ++i)
    {
        // Each tile loses 3 pixels on both sides of its quarter: at a width of 500 the columns are
        // 125 wide, the tiles 119, with gaps of 6. The upper 27 pixels hold the number and the
        // remaining 21 of the full height the label.
        const juce::Rectangle<int> tile (tilesRow.getX() + i * (w / 4) + 3, tilesRow.getY(), w / 4 - 6, tilesRow.getHeight());
        g.setColour (juce::Colour (tileFill));
        g.fillRoundedRectangle (tile.toFloat(), 4.0f);
        g.setFont (uiFont (17.0f, true));
        g.setColour (juce::Colour (i == 3 ? failRed : text));
        g.drawText (juce::String (tiles[i].first), tile.withHeight (juce::jmin (tile.getHeight(), 27)),
                    juce::Justification::centred, true);
        g.setFont (uiFont (9.0f, false));
        g.setColour (juce::Colour (dimGrey));
        g.drawFittedText (tiles[i].second, tile.withTrimmedTop (juce::jmin (tile.getHeight(), 27)),
                          juce::Justification::centred, 1);
    }
    cut (rest, 8);
    g.setFont (uiFont (11.0f, false));
    // Removed projects have no tile, so they get a line of their own, and its 20 pixels are used
    // up only when there are some.
    if (removed > 0)
    {
        g.setColour (juce::Colour (dimGrey));
        g.drawText (juce::translate (juce::String::fromUTF8 ("No longer in the folder \xc2\xb7 COUNT"))
                        .replace ("COUNT", interfaceCountText (removed)),
                    cut (rest, 20), juce::Justification::centredLeft, true);
    }
    // With one folder a table would hold a single line, so the highlighted row is drawn instead,
    // at the height the layout chose; below 40 it comes out in the compact form.
    if (layout.singleFolderRow > 0 && folders.size() == 1)
    {
        cut (rest, 6);
        const auto& f = folders[0];
        drawFolderRow (g, cut (rest, layout.singleFolderRow), f.path, f.projects, folderStatusText (f),
                       juce::Colour (folderStatusColour (f.status)));
    }
    if (layout.folderRows > 0 || layout.moreRow)
    {
        cut (rest, 6);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (dimGrey));
        g.drawText (TRANS ("Per folder"), cut (rest, 20), juce::Justification::centredLeft, true);
        for (int i = 0; i < layout.folderRows && i < (int) folders.size(); ++i)
        {
            const auto& f = folders[(size_t) i];
            auto row = cut (rest, 20);
            drawFolderIcon (g, row.removeFromLeft (juce::jmin (row.getWidth(), 14)).toFloat(), 14.0f, juce::Colour (grey));
            row.removeFromLeft (juce::jmin (row.getWidth(), 6));
            g.setColour (juce::Colour (grey));
            g.drawFittedText (f.path, row.removeFromLeft (row.getWidth() / 3), juce::Justification::centredLeft, 1);
            g.setColour (juce::Colour (f.status == 4 ? failRed : dimGrey));
            g.drawFittedText (folderResultText (f), row, juce::Justification::centredLeft, 1);
        }
        if (layout.moreRow)
        {
            g.setColour (juce::Colour (dimGrey));
            // Rows are drawn from the front without skipping, so the remainder is a plain
            // difference: 12 folders with 8 rows leave 4.
            g.drawText (
                interfaceCountedText (TRANS ("and COUNT more folders"), (int)folders.size() - layout.folderRows),
                cut (rest, 20), juce::Justification::centredLeft, true);
        }
    }
}
} // namespace sarnik
