/*
 * Lays out and paints a panel for the one item held in shown: its title, preview, facts, the
 * projects that use it and a list of similar items. Setters store new data, and those that can
 * change the layout run resized(), which computes the rectangles and cells that painting, mouse
 * handling and tooltips then read. ProjectList and SimilarList sit in viewports and work directly
 * on the dock's fields. User actions leave through callbacks, each tested before it is called. An
 * id of 0 in shown means that nothing is selected.
 */
#include "UI/Views/FilterStudio/StudioDock.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/Workstations.h"
#include "UI/Look/Glyphs.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FilterStudio/TileDrawing.h"
#include "UI/Views/FilterStudio/TypeChips.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"
#include "UI/Views/WaveformPainting.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Content sizes, painting and hit tests all multiply or divide by these two heights, so a row's
// index and its position always convert into each other.
constexpr int projectRowHeight = 30;
constexpr int similarRowHeight = 44;

// Rounds up, so a box of this width never cuts the text by a fraction of a pixel: 12.2 becomes 13.
int textWidth (const juce::String& text, float height, bool bold = false)
{
    return (int) std::ceil (uiFont (height, bold).getStringWidthFloat (text));
}

// The facts are told apart by these untranslated names; only the drawn label is translated.
const char* const factNames[] = { "Length", "Notes", "Key", "Tempo", "Instrument", "Role", "Contains", "Form" };

// Returns the translated text for drawing. A name outside the table comes back unchanged.
juce::String factLabelText (const juce::String& name)
{
    for (const auto* fact : factNames)
        if (name == fact)
            return TRANS (fact);
    return name;
}
} // namespace

StudioDock::StudioDock()
    : showInGrid (TRANS ("Show in grid"), 1), projectRows (*this), similarRows (*this)
{
    addAndMakeVisible (close);
    close.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addChildComponent (reveal);
    reveal.setTooltip (TRANS ("Show in folder"));
    reveal.onClick = [this]
    {
        if (onShowInFolder)
            onShowInFolder();
    };
    showInGrid.setCompact (true);
    showInGrid.onClick = [this]
    {
        if (onShowInGrid)
            onShowInGrid();
    };
    addChildComponent (showInGrid);
    filter.setTextToShowWhenEmpty (TRANS ("Filter projects"), juce::Colour (palette::textDim));
    filter.onTextChange = [this]
    {
        // The number of matching rows changes both the list's height and the box around it, so
        // typing lays the whole dock out again.
        sizeLists();
        resized();
        repaint();
    };
    addChildComponent (filter);
    // False means the viewport does not delete the component: both lists are members of the dock.
    projectView.setViewedComponent (&projectRows, false);
    projectView.setScrollBarsShown (true, false);
    similarView.setViewedComponent (&similarRows, false);
    similarView.setScrollBarsShown (true, false);
    addChildComponent (projectView);
    addChildComponent (similarView);
}

StudioDock::~StudioDock() = default;

// Time in seconds, from clock when one is set. Every playhead call in this class takes its time
// from here, so they share one time base.
double StudioDock::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// Samples and patterns have separate switches; the kind of the item being shown decides which one
// applies.
bool StudioDock::playheadAllowed() const
{
    return shown.isFile ? samplesMove : patternsMove;
}

void StudioDock::showItem (StudioDetails content)
{
    // Has to be worked out before content is moved into shown. Showing the same item again keeps
    // its similar list, busy state and message, while an id of 0 never counts as the same, so an
    // empty dock also drops them.
    const bool same = content.id != 0 && content.id == shown.id;
    if (! same)
    {
        reveal.setTooltip (TRANS ("Show in folder"));
        similar.clear();
        busy = false;
        message.clear();
    }
    if (content.id != shown.id)
        head = {};
    shown = std::move (content);
    // Forgets any press on a similar row, so a drag begun before the change cannot carry on with
    // the old id.
    pressedId = 0;
    similarDragArmed = similarDragStarted = false;
    // Cleared without a notification, so onTextChange does not run; the explicit sizing below does
    // its work.
    filter.setText ({}, juce::dontSendNotification);
    sizeLists();
    resized();
    repaint();
}

void StudioDock::setItemDetails (std::shared_ptr<const NotePicture> notes, const juce::String& notesMessage)
{
    // Only the preview's contents change here, not its size, so repainting that one rectangle is
    // enough.
    shown.picture = std::move (notes);
    shown.pictureCaption = notesMessage;
    repaint (preview);
}

void StudioDock::setPreviewPeaks (std::vector<PeakRecord> peaks, const juce::String& notesMessage)
{
    shown.peaks = std::move (peaks);
    // The caption is shared with setItemDetails(); whichever of the two is called last decides it.
    shown.pictureCaption = notesMessage;
    repaint (preview);
}

void StudioDock::setHeading (const juce::String& text)
{
    // The text goes to the status line under the facts, which is 36 px high or absent, so
    // everything below it may move.
    shown.status = text;
    resized();
    repaint();
}

void StudioDock::showFolderOf (const juce::String& path)
{
    // An empty path brings back the general tooltip.
    reveal.setTooltip (path.isEmpty() ? TRANS ("Show in folder") : path);
}

void StudioDock::setPlayState (bool isPlaying, std::optional<double> position, std::optional<double> length)
{
    playing = isPlaying;
    playPosition = position;
    // The moving playhead needs both a position and a length; if either is missing, it is stopped.
    // playPosition is kept regardless, and paint() ignores it while nothing plays.
    if (playheadAllowed() && playing && position.has_value() && length.has_value())
        head.update (shown.id, *position, *length, now());
    else
        head.stop (now());
    repaint (preview);
}

void StudioDock::setPlayheadEnabled (bool forSamples, bool forPatterns)
{
    samplesMove = forSamples;
    patternsMove = forPatterns;
    // Turning off the kind now on show drops its playhead at once, without waiting for the next
    // setPlayState().
    if (! playheadAllowed())
    {
        head = {};
        head.length = -1.0;
        repaint (preview);
    }
}

// The similar list -------------------------------------------------------------

void StudioDock::setSimilarItems (std::vector<StudioSimilarClip> items, bool isBusy, const juce::String& text)
{
    similar = std::move (items);
    busy = isBusy;
    message = text;
    // With a total of 0 similarProgressText() is empty, so a new search shows its plain text until
    // the first setSimilarProgress().
    searchedRows = rowsToSearch = 0;
    // The rows have been replaced, so a press remembered from the old list must not start a drag.
    pressedId = 0;
    similarDragArmed = similarDragStarted = false;
    sizeLists();
    similarRows.repaint();
    resized();
    repaint();
}

void StudioDock::setSimilarProgress (std::size_t done, std::size_t total)
{
    if (done == searchedRows && total == rowsToSearch)
        return;
    // Done is capped at the total, so 12 of 10 is stored as 10 and the progress bar cannot run
    // past its end.
    searchedRows = std::min (done, total);
    rowsToSearch = total;
    if (busy)
        similarRows.repaint();
}

juce::String StudioDock::similarProgressText() const
{
    // The test for a zero total also protects SimilarList::paint(), which divides by rowsToSearch
    // only when this text is not empty.
    if (! busy || rowsToSearch == 0)
        return {};
    const auto pattern = shown.isFile ? TRANS ("DONE of COUNT samples") : TRANS ("DONE of COUNT clips");
    return interfaceCountedText (pattern, (std::int64_t) rowsToSearch)
        .replace ("DONE", interfaceCountText ((std::int64_t) searchedRows));
}

void StudioDock::setSimilarNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes)
{
    // Finds the row by id, as the list may have changed since the notes were asked for; an id no
    // longer present is ignored. The return must follow the move, since notes is empty afterwards.
    for (size_t i = 0; i < similar.size(); ++i)
        if (similar[i].id == id)
        {
            similar[i].picture = std::move (notes);
            // Repaints one row only: index 3 covers y from 132 to 176.
            similarRows.repaint (0, (int) i * similarRowHeight, similarRows.getWidth(), similarRowHeight);
            return;
        }
}

void StudioDock::setSimilarPeaks (std::int64_t id, std::vector<PeakRecord> peaks)
{
    // Works like setSimilarNotes(), but leaves the row's note picture as it is.
    for (size_t i = 0; i < similar.size(); ++i)
        if (similar[i].id == id)
        {
            similar[i].peaks = std::move (peaks);
            similarRows.repaint (0, (int) i * similarRowHeight, similarRows.getWidth(), similarRowHeight);
            return;
        }
}

void StudioDock::setSimilarPlaying (std::int64_t clipId)
{
    // Rows can be marked as playing by id here or by sample key in setSimilarPlayingKey();
    // isSimilarPlaying() decides which of the two a row obeys.
    if (similarPlayingId == clipId)
        return;
    similarPlayingId = clipId;
    similarRows.repaint();
}

void StudioDock::setSimilarPlayingKey (const juce::String& key)
{
    if (similarPlayingKey == key)
        return;
    similarPlayingKey = key;
    similarRows.repaint();
}

void StudioDock::setSimilarPlayPosition (std::optional<double> position)
{
    // Stored even when no row is playing, so a row that starts later is painted with the latest
    // position.
    similarPosition = position;
    for (size_t i = 0; i < similar.size(); ++i)
        if (isSimilarPlaying (similar[i]))
        {
            similarRows.repaint (0, (int) i * similarRowHeight, similarRows.getWidth(), similarRowHeight);
            return;
        }
}

void StudioDock::setGridSource (std::int64_t id)
{
    // resized() compares this id with shown.id to choose the button's text. The two texts differ
    // in width, so a repaint alone would not do.
    gridSourceId = id;
    resized();
    repaint();
}

bool StudioDock::isSimilarPlaying (const StudioSimilarClip& item) const
{
    // A row with a sample key is judged by that key alone and its id is not consulted. Otherwise
    // the id decides, and 0 never matches.
    if (item.sampleKey.isNotEmpty())
        return item.sampleKey == similarPlayingKey;
    return item.id != 0 && item.id == similarPlayingId;
}

// Layout -----------------------------------------------------------------------

std::vector<int> StudioDock::visibleProjects() const
{
    // Returns indexes into shown.projects instead of copies, so callers can reach and change the
    // project itself. The match ignores case, and an empty filter lets all projects through.
    std::vector<int> result;
    const auto text = filter.getText();
    for (int i = 0; i < (int) shown.projects.size(); ++i)
        if (text.isEmpty() || shown.projects[(size_t) i].projectName.containsIgnoreCase (text))
            result.push_back (i);
    return result;
}

std::vector<std::pair<int, int>> StudioDock::projectRowsShown() const
{
    // Flattens the projects into rows of (project, place), with place -1 for a project's own row;
    // flag means unfolded. An unfolded project 0 with two places followed by a folded project 1
    // gives (0,-1), (0,0), (0,1), (1,-1). Painting, clicks and the list's height all use this
    // order.
    std::vector<std::pair<int, int>> result;
    for (const int i : visibleProjects())
    {
        result.emplace_back (i, -1);
        const auto& project = shown.projects[(size_t) i];
        if (project.flag)
            for (int p = 0; p < (int) project.places.size(); ++p)
                result.emplace_back (i, p);
    }
    return result;
}

int StudioDock::projectRowCount() const
{
    return (int) projectRowsShown().size();
}

// The order here is the order in the grid. These are the untranslated names that factValue() and
// tooltipAt() compare against, so they must not be translated here.
juce::StringArray StudioDock::factLabels() const
{
    juce::StringArray labels { "Length" };
    if (! shown.isFile)
        labels.add ("Notes");
    labels.add ("Key");
    labels.add ("Tempo");
    if (shown.typesShown)
        labels.addArray ({ "Instrument", "Role", "Contains" });
    if (shown.shotShown)
        labels.add ("Form");
    return labels;
}

void StudioDock::sizeLists()
{
    // Room for the scroll bar is always taken off, and the minimum of 1 covers a viewport that has
    // no size yet.
    const int projectWidth = juce::jmax (1, projectView.getWidth() - projectView.getScrollBarThickness());
    projectRows.setSize (projectWidth, projectRowCount() * projectRowHeight);
    const int similarWidth = juce::jmax (1, similarView.getWidth() - similarView.getScrollBarThickness());
    // While searching, with a message or with no items, the list is a single row high, the room
    // its text is drawn in.
    const bool single = busy || message.isNotEmpty() || similar.empty();
    similarRows.setSize (similarWidth, single ? similarRowHeight : (int) similar.size() * similarRowHeight);
}

// Places everything from top to bottom, with y as the running edge. Since the height of each block
// depends on its content, setters that change a text, a list or the button's label call this
// directly.
void StudioDock::resized()
{
    const int W = getWidth(), H = getHeight();
    close.setBounds (W - 36, 8, 24, 32);
    const bool hasItem = shown.id != 0;
    for (juce::Component* child : std::initializer_list<juce::Component*> { &reveal, &showInGrid, &filter,
                                                                             &projectView, &similarView })
        child->setVisible (hasItem);
    cells.clear();
    if (! hasItem)
    {
        // With the preview empty, no mouse position falls inside it. The cells are already
        // cleared, so nothing of the previous item can be hit.
        titleRect = subtitleRect = preview = grid = statusRect = projectsRect = similarRect = {};
        return;
    }
    reveal.setVisible (shown.isFile);
    reveal.setBounds (W - 60, 8, 24, 32);
    // The title stops where the leftmost button begins. At a width of 400 it ends at 364 for a
    // clip, and at 340 for a file, which also has the folder button.
    titleRect = {12, 8, juce::jmax (0, W - 48 - (shown.isFile ? 24 : 0)), 32};
    int y = 40;
    subtitleRect = {};
    if (shown.where.isNotEmpty())
    {
        subtitleRect = {12, y, juce::jmax (0, W - 24), 18};
        y += 18;
    }
    y += shown.where.isNotEmpty() ? 4 : 8;
    // Normally 96 px high; in a short dock it shrinks to what is left, down to 0.
    preview = {12, y, juce::jmax (0, W - 24), juce::jlimit (0, 96, H - y)};
    y += preview.getHeight() + 10;

    const auto labels = factLabels();
    // One label width serves both columns. The four basic names are measured even when "Notes" is
    // not shown, so the values do not shift sideways between clips and samples.
    int J = 0;
    for (const auto* label : { "Length", "Notes", "Key", "Tempo" })
        J = juce::jmax (J, textWidth (factLabelText (label), 11.0f));
    for (const auto& label : labels)
        J = juce::jmax (J, textWidth (factLabelText (label), 11.0f));
    // Left edge of the second column. At a width of 400 it is 12 + 180 + 16 = 208, and values in
    // the first column end 8 px before it, at 200.
    const int L = 12 + (W - 40) / 2 + 16;
    // Two facts a row while each value fits its half; one a row when a value would be cut.
    bool twoColumns = true;
    for (int i = 0; i < labels.size() && twoColumns; ++i)
    {
        // The last fact of an odd count has its row to itself and may use the full width. With
        // five facts this is index 4.
        const bool alone = i % 2 == 0 && i == labels.size() - 1;
        const int left = i % 2 == 0 ? 12 + J + 10 : L + J + 10;
        const int right = i % 2 == 0 && !alone ? L - 8 : W - 12;
        // A single value that does not fit ends the loop and puts the whole grid in one column.
        twoColumns = factValueWidth (labels[i]) <= right - left;
    }
    // Five facts take three rows, 66 px, in two columns and five rows, 110 px, in one.
    const int rowsOfGrid = twoColumns ? (labels.size() + 1) / 2 : labels.size();
    grid = {12, y, juce::jmax (0, W - 24), rowsOfGrid * 22};
    for (int i = 0; i < labels.size(); ++i)
    {
        const int top = y + (twoColumns ? i / 2 : i) * 22;
        Cell cell;
        // The name finds the value and the tooltip later; the label is only for drawing.
        cell.name = labels[i];
        cell.label = factLabelText (cell.name);
        if (!twoColumns)
        {
            cell.labelRect = {12, top, J, 22};
            cell.valueRect = {12 + J + 10, top, juce::jmax (0, grid.getRight() - (12 + J + 10)), 22};
        }
        else if (i % 2 == 0)
        {
            const bool alone = i == labels.size() - 1;
            const int right = alone ? grid.getRight() : L - 8;
            cell.labelRect = {12, top, J, 22};
            cell.valueRect = {12 + J + 10, top, juce::jmax (0, right - (12 + J + 10)), 22};
        }
        else
        {
            cell.labelRect = {L, top, J, 22};
            cell.valueRect = {L + J + 10, top, juce::jmax (0, grid.getRight() - (L + J + 10)), 22};
        }
        cells.push_back (cell);
    }
    y += grid.getHeight();
    statusRect = {12, y, juce::jmax (0, W - 24), shown.status.isNotEmpty() ? 36 : 0};
    y += statusRect.getHeight();

    // The gap between blocks shrinks with the space left and is never negative.
    y += juce::jlimit (0, 10, H - y);
    // Counts all projects and not the filtered ones; otherwise typing could make the filter box
    // vanish under the cursor.
    const bool filterShown = shown.projects.size() >= 8;
    filter.setVisible (filterShown);
    // The box shows between one and four rows, and longer lists scroll. Its 48 extra px are 8
    // above, 32 for the heading and 8 below; the filter adds 28. Two rows without a filter make 60
    // + 48 = 108 px.
    const int listRows = juce::jlimit (1, 4, projectRowCount());
    projectsRect = {12, y, juce::jmax (0, W - 24), listRows * projectRowHeight + (filterShown ? 76 : 48)};
    projectsHeading = {20, y + 8, juce::jmax (0, W - 40), 32};
    int listTop = projectsHeading.getBottom();
    if (filterShown)
    {
        filter.setBounds (20, listTop, juce::jmax (0, W - 40), 28);
        listTop += 28;
    }
    projectView.setBounds (20, listTop, juce::jmax (0, W - 40), juce::jmax (0, projectsRect.getBottom() - 8 - listTop));
    y = projectsRect.getBottom();

    y += juce::jlimit (0, 10, H - y);
    // Takes the rest of the height but at least 88 px: 36 above the list, one row of 44 and 8
    // below. In a very short dock it therefore reaches past the bottom edge.
    similarRect = {12, y, juce::jmax (0, W - 24), juce::jmax (88, H - y)};
    similarHeading = {20, y + 8, juce::jmax (0, W - 40), 28};
    const bool gridShown = ! similar.empty() && ! busy && message.isEmpty();
    showInGrid.setVisible (gridShown);
    // The text has to be set before the ideal width is read below, because the width follows from
    // it.
    showInGrid.setButtonText (gridSourceId != 0 && gridSourceId == shown.id ? TRANS ("Close grid")
                                                                             : TRANS ("Show in grid"));
    const int bw = juce::jmin (showInGrid.getIdealWidth(), similarHeading.getWidth() / 2);
    const int bh = SarnikButton::heightFor (true);
    showInGrid.setBounds (similarHeading.getRight() - bw, similarHeading.getCentreY() - bh / 2, bw, bh);
    // Narrowed only after the button has been placed, as the button is aligned to the heading's
    // original right edge.
    if (gridShown)
        similarHeading.setWidth (juce::jmax (0, similarHeading.getWidth() - bw));
    similarView.setBounds (20, y + 36, juce::jmax (0, W - 40), juce::jmax (0, similarRect.getHeight() - 44));
    // Last, because the content widths are taken from the viewports' new bounds.
    sizeLists();
}

juce::String StudioDock::projectsHeadingText() const
{
    // The heading counts all projects, whatever the filter hides.
    const int n = (int) shown.projects.size();
    return n == 1 ? TRANS ("Used in 1 project") : interfaceCountedText (TRANS ("Used in COUNT projects"), n);
}

juce::String StudioDock::similarHeadingText() const
{
    return shown.isFile ? TRANS ("Similar samples") : TRANS ("Similar clips");
}

std::vector<StudioLabel> StudioDock::fixedLabels() const
{
    std::vector<StudioLabel> labels;
    // With nothing selected the heading rectangles may still hold the last item's layout, so no
    // labels are reported.
    if (shown.id == 0)
        return labels;
    for (const auto& cell : cells)
        labels.push_back ({ cell.label, cell.labelRect, 11.0f, false });
    labels.push_back ({ projectsHeadingText(), projectsHeading, 13.0f, true });
    labels.push_back ({ similarHeadingText(), similarHeading, 13.0f, true });
    return labels;
}

// Painting ---------------------------------------------------------------------

int StudioDock::factValueWidth (const juce::String& name) const
{
    const StudioTypeLabelList* icons = nullptr;
    const auto value = factValue (name, icons);
    if (icons == nullptr || icons->empty())
        return textWidth (value, 11.0f);
    int width = 0;
    // Has to match paintFact(): each piece is its text, a gap of 4 and an icon of 13, hence 17.
    // Two pieces of 30 and 28 px need 30 + 17 + 28 + 17 = 92.
    for (size_t i = 0; i < icons->size(); ++i)
        width += textWidth (i == 0 ? (*icons)[i].second : ", " + (*icons)[i].second, 11.0f) + 17;
    return width;
}

// Returns the fact's text. For facts with icons it also points icons at a list inside shown, valid
// until shown is replaced; for others icons is null. An unknown name gives an empty text.
juce::String StudioDock::factValue (const juce::String& name, const StudioTypeLabelList*& icons) const
{
    icons = nullptr;
    juce::String value;
    if (name == "Length")
        value = shown.length;
    else if (name == "Notes")
        value = shown.notes;
    else if (name == "Key")
        value = shown.key;
    else if (name == "Tempo")
        value = shown.tempo;
    else if (name == "Instrument")
    {
        value = shown.instrumentTypes;
        icons = &shown.instrumentTypeLabels;
    }
    else if (name == "Role")
    {
        value = shown.roles;
        icons = &shown.roleLabels;
    }
    else if (name == "Contains")
        value = shown.drumParts;
    else if (name == "Form")
        value = shown.shotText;
    return value;
}

void StudioDock::paintFact (juce::Graphics& g, const Cell& cell) const
{
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    g.drawText (cell.label, cell.labelRect, juce::Justification::centredLeft, true);
    const StudioTypeLabelList* icons = nullptr;
    const auto value = factValue (cell.name, icons);
    g.setColour (juce::Colour (palette::text));
    if (icons == nullptr || icons->empty())
    {
        g.drawText (value, cell.valueRect, juce::Justification::centredLeft, true);
        return;
    }
    juce::Graphics::ScopedSaveState clip (g);
    // The pieces are drawn one by one without an ellipsis, so the clip is what keeps a long row of
    // them inside its cell.
    g.reduceClipRegion (cell.valueRect);
    float x = (float) cell.valueRect.getX();
    const float middle = (float) cell.valueRect.getCentreY();
    for (size_t i = 0; i < icons->size(); ++i)
    {
        const auto& [icon, text] = (*icons)[i];
        const auto piece = i == 0 ? text : ", " + text;
        g.setColour (juce::Colour (palette::text));
        const int w = textWidth (piece, 11.0f);
        g.drawText (piece, (int) x, cell.valueRect.getY(), w + 1, cell.valueRect.getHeight(),
                    juce::Justification::centredLeft, false);
        x += (float) w + 4.0f;
        drawRoleIcon (g, icon, { x, middle - 6.5f, 13.0f, 13.0f }, juce::Colour (palette::textDim));
        x += 13.0f;
    }
}

// Draws only the dock's own parts. The buttons, the filter and the two lists are child components
// and appear on top of the boxes filled here.
void StudioDock::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (palette::panel));
    if (shown.id == 0)
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        g.drawText (TRANS ("No clip selected"), juce::Rectangle<int> (12, 40, juce::jmax (0, W - 24), juce::jmax (0, H - 48)),
                    juce::Justification::centredTop, true);
        return;
    }
    g.setFont (uiFont (15.0f, true));
    g.setColour (juce::Colour (palette::text));
    g.drawText (shown.title, titleRect, juce::Justification::centredLeft, true);
    if (! subtitleRect.isEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        g.drawText (shown.where, subtitleRect, juce::Justification::centredLeft, true);
    }
    if (! preview.isEmpty())
    {
        TileBodyParams params;
        // The parameters borrow the picture and the peaks from shown, which stays unchanged during
        // the call.
        params.notes = shown.picture.get();
        params.peaks = &shown.peaks;
        params.message = shown.pictureCaption;
        params.isFile = shown.isFile;
        params.hovered = previewHover;
        params.playing = playing;
        params.position = playing ? playPosition : std::nullopt;
        params.playhead = playheadAllowed() ? &head : nullptr;
        params.now = now();
        drawStudioTileBody (g, preview, preview.getHeight(), params);
    }
    for (const auto& cell : cells)
        paintFact (g, cell);
    if (! statusRect.isEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        g.drawFittedText (shown.status, statusRect, juce::Justification::centredLeft, 2);
    }
    for (const auto& box : { projectsRect, similarRect })
    {
        g.setColour (juce::Colour (palette::panelDark));
        g.fillRoundedRectangle (box.toFloat(), 6.0f);
        g.setColour (juce::Colour (palette::line));
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 6.0f, 1.0f);
    }
    g.setFont (uiFont (13.0f, true));
    g.setColour (juce::Colour (palette::text));
    g.drawText (projectsHeadingText(), projectsHeading, juce::Justification::centredLeft, true);
    g.drawText (similarHeadingText(), similarHeading, juce::Justification::centredLeft, true);
}

// Preview mouse ------------------------------------------------------------------

void StudioDock::mouseMove (const juce::MouseEvent& e)
{
    const bool inside = preview.contains (e.getPosition());
    // Repaints only when the mouse enters or leaves the preview, not on every move within it.
    if (inside != previewHover)
    {
        previewHover = inside;
        repaint (preview);
    }
}

void StudioDock::mouseExit (const juce::MouseEvent&)
{
    if (previewHover)
    {
        previewHover = false;
        repaint (preview);
    }
}

void StudioDock::mouseDown (const juce::MouseEvent& e)
{
    dragArmed = dragStarted = false;
    if (shown.id == 0 || ! preview.contains (e.getPosition()))
        return;
    // The layout helper turns the mouse position into a part of the tile. Play and seek act on the
    // press itself, while the grip only arms a drag for mouseDrag() to start.
    const auto hit = tileLayout (preview, preview.getHeight(), e.getPosition(), true,
                                 tileWaveformScale (shown.isFile, shown.peaks));
    if (hit.part == TilePart::grip)
        dragArmed = shown.playable;
    else if (hit.part == TilePart::playButton)
    {
        if (onPlay)
            onPlay();
    }
    else if (hit.part == TilePart::picture)
    {
        // Moves the playhead to the clicked spot at once while playing, without waiting for the
        // next setPlayState().
        if (playing)
            head.restart (hit.position, now());
        if (onSeek)
            onSeek (hit.position);
    }
}

void StudioDock::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragArmed || dragStarted || ! shown.playable)
        return;
    // The press has to travel at least 6 px before it becomes a drag. dragStarted then lets
    // onDragItem run only once per press.
    if ((int) e.getDistanceFromDragStart() > 5)
    {
        dragStarted = true;
        if (onDragItem)
            onDragItem (shown.id, *this);
    }
}

void StudioDock::mouseUp (const juce::MouseEvent&)
{
    dragArmed = dragStarted = false;
}

const StudioDock::Cell* StudioDock::cellAt (juce::Point<int> p) const
{
    // The union includes the gap between label and value, so the tooltip does not drop out there.
    // The pointer is valid until resized() rebuilds the cells.
    for (const auto& cell : cells)
        if (cell.labelRect.getUnion (cell.valueRect).contains (p))
            return &cell;
    return nullptr;
}

juce::String StudioDock::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

// The first match wins: the grip's hint, then a cut title or subtitle, then the fact under the
// mouse. A position with nothing to explain gives an empty text.
juce::String StudioDock::tooltipAt (juce::Point<int> p) const
{
    if (shown.id == 0)
        return {};
    if (shown.playable && preview.contains (p)
        && tileLayout (preview, preview.getHeight(), p, true, 1.0).part == TilePart::grip)
        return shown.isFile ? TRANS ("Drag sample") : TRANS ("Drag as .mid");
    // A text cut to its box shows whole on hover.
    if (titleRect.contains (p) && uiFont (15.0f, true).getStringWidthFloat (shown.title) > (float) titleRect.getWidth())
        return shown.title;
    if (subtitleRect.contains (p) && uiFont (11.0f, false).getStringWidthFloat (shown.where) > (float) subtitleRect.getWidth())
        return shown.where;
    if (const auto* cell = cellAt (p))
    {
        juce::String why;
        if (cell->name == "Key")
            why = shown.keyReason;
        else if (cell->name == "Instrument" || cell->name == "Role" || cell->name == "Contains")
            why = shown.typeExplanation;
        else if (cell->name == "Form")
            why = shown.shotSource;
        else if (cell->name == "Tempo")
            why = shown.tempoSource;
        // A value that fits is already readable, so only its reason is shown. A cut one is given
        // in full, with the reason, if there is one, on a line below.
        if (factValueWidth (cell->name) <= cell->valueRect.getWidth())
            return why;
        const StudioTypeLabelList* icons = nullptr;
        const auto value = factValue (cell->name, icons);
        return why.isEmpty() ? value : value + "\n" + why;
    }
    return {};
}

// Project list ---------------------------------------------------------------------

StudioDock::ProjectList::ProjectList (StudioDock& owner) : dock (owner) {}

void StudioDock::ProjectList::paint (juce::Graphics& g)
{
    const int W = getWidth();
    // Taken once per paint, as each call filters and flattens the projects anew.
    const auto rowsShown = dock.projectRowsShown();
    for (int r = 0; r < (int) rowsShown.size(); ++r)
    {
        const int y = r * projectRowHeight;
        // hoveredProject is a row number that counts place rows too, not an index into the
        // projects.
        if (r == dock.hoveredProject)
        {
            g.setColour (juce::Colour (palette::hoverVeil));
            g.fillRect (0, y, W, projectRowHeight);
        }
        const auto& project = dock.shown.projects[(size_t) rowsShown[(size_t) r].first];
        const int place = rowsShown[(size_t) r].second;
        if (place < 0)
        {
            g.setFont (uiFont (12.0f, true));
            g.setColour (juce::Colour (palette::text));
            g.drawText (project.flag ? juce::String::fromUTF8 ("\xe2\x96\xbc") : juce::String::fromUTF8 ("\xe2\x96\xb6"),
                        8, y, 16, projectRowHeight, juce::Justification::centredLeft, false);
            // The name starts at 24, or at 52 after a badge of 22 px and a gap of 6.
            int x = 24;
            if (dawBadgeText (project.sourceFormat).isNotEmpty())
            {
                drawDawBadge (g, { 24.0f, (float) y + 8.0f, 22.0f, 14.0f }, project.sourceFormat, 9.0f);
                x = 52;
            }
            g.setColour (juce::Colour (palette::text));
            g.drawText (project.projectName, x, y, juce::jmax (0, W - 56 - x), projectRowHeight,
                        juce::Justification::centredLeft, true);
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::textDim));
            g.drawText (project.countText, W - 70, y, 60, projectRowHeight, juce::Justification::centredRight, true);
        }
        else
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::textDim));
            g.drawText (project.places[(size_t) place].text, 34, y, juce::jmax (0, W - 68), projectRowHeight,
                        juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (palette::text));
            g.drawText (juce::String::fromUTF8 ("\xe2\x86\x92"), W - 30, y, 22, projectRowHeight,
                        juce::Justification::centred, false);
        }
    }
}

void StudioDock::ProjectList::mouseMove (const juce::MouseEvent& e)
{
    dock.hoveredProject = e.y / projectRowHeight;
    repaint();
}

void StudioDock::ProjectList::mouseExit (const juce::MouseEvent&)
{
    dock.hoveredProject = -1;
    repaint();
}

void StudioDock::ProjectList::mouseDown (const juce::MouseEvent& e)
{
    const auto rowsShown = dock.projectRowsShown();
    const int r = e.y / projectRowHeight;
    // The list may have fewer rows than the click's position suggests, for example below the last
    // row, so the index is checked before use.
    if (e.y < 0 || r >= (int) rowsShown.size())
        return;
    // A reference into the dock's own data, so the changed flag lasts until showItem() brings new
    // content.
    auto& project = dock.shown.projects[(size_t) rowsShown[(size_t) r].first];
    const int place = rowsShown[(size_t) r].second;
    if (place < 0)
    {
        project.flag = ! project.flag;
        // Folding changes the row count, and with it the height of the box and the position of the
        // similar list below.
        dock.sizeLists();
        dock.resized();
        dock.repaint();
        repaint();
    }
    else if (dock.onOpenPlace)
        dock.onOpenPlace (project.places[(size_t) place]);
}

// Similar list ---------------------------------------------------------------------

StudioDock::SimilarList::SimilarList (StudioDock& owner) : dock (owner) {}

void StudioDock::SimilarList::paint (juce::Graphics& g)
{
    const int W = getWidth();
    if (dock.busy || dock.message.isNotEmpty())
    {
        g.setFont (uiFont (12.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        if (dock.busy)
        {
            const auto searching = dock.shown.isFile ? TRANS ("Searching for similar samples")
                                                     : TRANS ("Searching for similar clips");
            const auto figure = dock.similarProgressText();
            if (figure.isEmpty())
            {
                g.drawText (searching, getLocalBounds(), juce::Justification::centredLeft, true);
                return;
            }
            // The text, the figure beside it, and a thin bar of how far the search is below both.
            const auto font = g.getCurrentFont();
            const int textW = juce::jmin (W, juce::roundToInt (font.getStringWidthFloat (searching)) + 2);
            // Centres the two-part display: in a row of 44 px the text starts at 10 and the bar at
            // 32.
            const int lineY = juce::jmax (0, getHeight() / 2 - 12);
            g.drawText (searching, 0, lineY, textW, 18, juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (palette::text));
            g.drawText (figure, textW + 8, lineY, juce::jmax (0, W - textW - 8), 18, juce::Justification::centredLeft,
                        true);
            const juce::Rectangle<float> bar (0.0f, (float) lineY + 22.0f, (float) W, 3.0f);
            g.setColour (juce::Colour (palette::panelLight));
            g.fillRect (bar);
            g.setColour (juce::Colour (palette::accent));
            // The figure is not empty here, so rowsToSearch is above 0. With 30 of 120 done and a
            // width of 400, the bar is 100 px long.
            g.fillRect (bar.withWidth (bar.getWidth() * (float) dock.searchedRows / (float) dock.rowsToSearch));
        }
        else
            g.drawFittedText (dock.message, getLocalBounds(), juce::Justification::centredLeft, 2);
        return;
    }
    // One time for the whole pass, so every row is drawn for the same moment.
    const double t = dock.now();
    for (int r = 0; r < (int) dock.similar.size(); ++r)
    {
        const auto& item = dock.similar[(size_t) r];
        const int top = r * similarRowHeight;
        // Skips rows outside the area being repainted, which keeps the single-row repaints of the
        // setters cheap.
        if (! g.clipRegionIntersects ({ 0, top, W, similarRowHeight }))
            continue;
        const bool isPlaying = dock.isSimilarPlaying (item);
        const bool hovered = r == hover;
        const juce::Rectangle<int> handle (8, top + 6, 22, 32), pictureArea (30, top + 6, 78, 32);
        g.setColour (juce::Colour (palette::panelLight));
        g.fillRect (handle);
        g.setColour (juce::Colour (palette::line));
        g.fillRect (29, top + 6, 1, 32);
        drawGripDots (g, handle.toFloat(), hovered, std::nullopt, 0.6f);
        g.setColour (juce::Colour (palette::panelDark));
        g.fillRect (pictureArea);
        // Rows with a negative id draw peaks, the others notes. Until that data arrives the
        // picture area stays an empty box.
        if (item.id < 0 && ! item.peaks.empty())
        {
            drawPeakBars (g, pictureArea, item.peaks, juce::Colour (0xff78440e), juce::Colour (0xffb86a20));
            if (isPlaying && dock.similarPosition.has_value())
                drawProgressLine (g, pictureArea, *dock.similarPosition);
        }
        else if (item.id >= 0 && item.picture != nullptr)
            drawNoteStripWithProgress (g, pictureArea, noteStripOf (*item.picture), juce::Colour (palette::accent),
                                       isPlaying ? dock.similarPosition : std::nullopt, nullptr, t);
        if (hovered || isPlaying)
            tiles::drawPlayButton (g, juce::Rectangle<float> (82.0f, (float) top + 12.0f, 20.0f, 20.0f), isPlaying,
                                   hovered);
        // 178 is the 116 px left of the title plus the 62 px kept for the percentage. Icons get
        // what remains after 60 px of title: at a width of 330, u is 152 and up to 92 / 16 = 5
        // icons fit. With three icons the title has 152 - 48 = 104 px.
        const int u = W - 178;
        const int n = juce::jmax (0, juce::jmin (item.types.size(), (u - 60) / 16));
        for (int i = 0; i < n; ++i)
            drawRoleIcon (g, item.types[i],
                          { (float) (W - 59 - 16 * n + 16 * i), (float) top + 15.5f, 13.0f, 13.0f },
                          juce::Colour (palette::textDim));
        const int textW = juce::jmax (0, u - 16 * n);
        g.setFont (uiFont (12.0f, true));
        g.setColour (juce::Colour (palette::text));
        g.drawText (item.title, 116, top + 5, textW, 17, juce::Justification::centredLeft, true);
        int x = 116;
        if (dawBadgeText (item.daw).isNotEmpty())
        {
            drawDawBadge (g, { 116.0f, (float) top + 23.0f, 22.0f, 14.0f }, item.daw, 9.0f);
            x += 22 + 6;
        }
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        g.drawText (item.detail, x, top + 22, juce::jmax (0, textW - (x - 116)), 17, juce::Justification::centredLeft,
                    true);
        g.setFont (uiFont (12.0f, true));
        g.setColour (juce::Colour (palette::accent));
        const auto percent = juce::String (item.percent) + "%";
        if (item.rhythmOnly)
        {
            // A match on rhythm alone splits the column into two lines; otherwise the percentage
            // is centred over the full row.
            g.drawText (percent, W - 62, top + 5, 54, 17, juce::Justification::centredRight, false);
            g.setFont (uiFont (9.0f, false));
            g.setColour (juce::Colour (palette::textDim));
            g.drawText (TRANS ("Rhythm"), W - 62, top + 22, 54, 17, juce::Justification::centredRight, false);
        }
        else
            g.drawText (percent, W - 62, top, 54, similarRowHeight, juce::Justification::centredRight, false);
    }
}

bool StudioDock::SimilarList::accepts (const juce::MouseEvent& e, int& row) const
{
    // The test for a negative y is needed because integer division rounds towards zero: -10 / 44
    // would give row 0. row is meaningful only when this returns true.
    if (dock.busy || dock.message.isNotEmpty() || e.y < 0)
        return false;
    row = e.y / similarRowHeight;
    return row < (int) dock.similar.size();
}

void StudioDock::SimilarList::mouseDown (const juce::MouseEvent& e)
{
    dock.pressedId = 0;
    dock.similarDragArmed = dock.similarDragStarted = false;
    int row = 0;
    if (! accepts (e, row))
        return;
    const auto& item = dock.similar[(size_t) row];
    const int top = row * similarRowHeight;
    // The same area as pictureArea in paint(): 78 px from x 30 and 32 px from top + 6, with both
    // ends included.
    const bool inPicture = e.x >= 30 && e.x <= 107 && e.y >= top + 6 && e.y <= top + 37;
    // Only the first click plays. The second click of a double click is swallowed below, so it
    // does not call onPlaySimilar again.
    if (inPicture && e.getNumberOfClicks() == 1)
    {
        if (dock.onPlaySimilar)
            dock.onPlaySimilar (item.id, item.sampleKey);
        return;
    }
    if (inPicture)
        return;
    dock.pressedId = item.id;
    // Only a press on the handle arms a drag, although pressedId is set for a press anywhere
    // outside the picture.
    dock.similarDragArmed = e.x >= 8 && e.x <= 29 && e.y >= top + 6 && e.y <= top + 37;
}

void StudioDock::SimilarList::mouseDrag (const juce::MouseEvent& e)
{
    if (! dock.similarDragArmed || dock.similarDragStarted || dock.pressedId == 0 || ! dock.onDragItem)
        return;
    if ((int) e.getDistanceFromDragStart() >= 6)
    {
        dock.similarDragStarted = true;
        dock.onDragItem (dock.pressedId, *this);
    }
}

void StudioDock::SimilarList::mouseUp (const juce::MouseEvent&)
{
    dock.similarDragArmed = dock.similarDragStarted = false;
}

void StudioDock::SimilarList::mouseDoubleClick (const juce::MouseEvent& e)
{
    int row = 0;
    if (! accepts (e, row))
        return;
    const int top = row * similarRowHeight;
    // Handle and picture together are 22 + 78 = 100 px wide. Double clicks there belong to
    // dragging and playing, so only the rest of the row opens the item.
    if (juce::Rectangle<int> (8, top + 6, 100, 32).contains (e.getPosition()))
        return;
    if (dock.onOpenSimilar)
        dock.onOpenSimilar (dock.similar[(size_t) row]);
}

void StudioDock::SimilarList::mouseMove (const juce::MouseEvent& e)
{
    int row = -1;
    const int r = e.y / similarRowHeight;
    const int top = r * similarRowHeight;
    // Only the handle and the picture count as hovered; over the row's text hover is -1, and the
    // play button shows only if the row is playing.
    if (e.y >= 0 && e.x >= 8 && e.x <= 107 && e.y >= top + 6 && e.y <= top + 37)
        row = r;
    if (row != hover)
    {
        hover = row;
        repaint();
    }
}

void StudioDock::SimilarList::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}
} // namespace sarnik
