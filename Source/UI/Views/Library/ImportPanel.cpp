/*
 * Shows a running import with its bar, current file, counts and log, and, while idle, an animated
 * hint of where to drop folders. The owner hands each new state to setProgress, which stores it,
 * lays the panel out, filters the rows and passes them to the log. Whether the tabs show depends
 * on the stored rows and the height, so layout, row filtering and the empty text ask showsTabs
 * after those are set. A 30 ms timer only advances the animations and repaints; the time texts are
 * worked out from the injected clock while painting. The drop area derives its hint from the time
 * since its start.
 */
#include "UI/Views/Library/ImportPanel.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
// ARGB values, alpha first, shared by both components' paint methods.
constexpr juce::uint32 accent = 0xffff8c00, track = 0xff121417, line = 0xff333840;

// Rounded up, so that a slot cut to this width is not a fraction of a pixel too narrow for its
// text.
int widthOf (const juce::String& text, float size, bool bold = false)
{
    return (int) std::ceil (uiFont (size, bold).getStringWidthFloat (text));
}

double ease (double v)
{
    return v < 0.5 ? 8.0 * v * v * v * v : 1.0 - 8.0 * std::pow (1.0 - v, 4.0);
}

// The index is the tab number and also the value of rowFilter, so the order must match the cases
// in visibleRows and tabText. The texts are translated on use, in tabText.
const char* const tabLabels[] = {"All", "With errors", "Without errors"};
} // namespace

// The animation is three rounds of 2600 ms. Within a round u runs from 0 to just below 1: the
// folder falls from offset -6 to 40 by u = 0.55, stays there and fades out until 0.75, and is
// invisible for the rest. For t = 3315, u is 715 / 2600 = 0.275, half of the fall, so the offset
// is 0.5 * 46 - 6 = 17 at full alpha.
DropHintFrame dropHintFrame (juce::uint32 t)
{
    // After the third round the default frame holds: folder at rest in the tray, opaque, border
    // without accent.
    if (t >= 7800)
        return {};
    const double u = (t % 2600) / 2600.0;
    DropHintFrame f;
    f.offset = (float) (ease (juce::jmin (1.0, u / 0.55)) * 46.0 - 6.0);
    f.alpha = (float) (u < 0.15 ? u / 0.15 : u < 0.55 ? 1.0 : u < 0.75 ? 1.0 - (u - 0.55) / 0.2 : 0.0);
    // The border glows up to the full accent at u = 0.45, shortly before the folder lands, and
    // fades back to 0 by the end of the round, so the next one starts without a jump.
    f.mix = (float) (u < 0.45 ? ease (u / 0.45) : 1.0 - ease ((u - 0.45) / 0.55));
    return f;
}

// --- panel ---------------------------------------------------------------------

ImportPanel::ImportPanel (ImportClock c) : clock (std::move (c))
{
    // The callback is looked up at click time, so the owner may set or change onShowInExplorer
    // after construction.
    log.onShowInExplorer = [this] (const juce::File& file)
    {
        if (onShowInExplorer)
            onShowInExplorer (file);
    };
    addAndMakeVisible (log);
}

ImportPanel::~ImportPanel()
{
    stopTimer();
}

// The order matters: the timer, the layout and the filtering below read the stored progress, so it
// has to be replaced before they run.
void ImportPanel::setProgress (ImportProgress next)
{
    // The seconds beside the file name start again only when the name changes. Repeated updates
    // for one file keep its start time, and so do two files in a row with the same name.
    if (next.currentName != lastCurrentName)
    {
        lastCurrentName = next.currentName;
        currentNameStart = clock();
    }
    // Taken before setRows replaces the list, as it is compared with the new number of rows.
    const auto oldCount = log.shownRows().size();
    progress = std::move (next);
    updateTimer();
    layout();
    const bool filtered = showsTabs() && rowFilter != 0;
    log.setEmptyText (filtered ? TRANS ("No files in this view.") : juce::String());
    const auto rows = visibleRows();
    // The log follows its end only when the unfiltered list has grown, for example from 12 to 13
    // rows. With an equal or smaller count, or under a filter, the reader's place is kept.
    log.setRows (rows, oldCount >= rows.size() || filtered ? ImportLogList::keepAnchor : ImportLogList::followEnd);
    // A requested reset waits for the first progress that has a total, since without one there is
    // no fraction to measure from. Time and fraction are taken together as the zero point of
    // timeLeftText.
    if (estimateResetRequested && progress.hasTotal)
    {
        referenceTime = clock();
        referenceFraction = progress.fraction;
        estimateResetRequested = false;
        estimateArmed = true;
    }
    repaint();
}

// The finished panel has no bar, status or tiles and needs less height for its tabs, so the areas
// are cut anew.
void ImportPanel::setDone (bool isDone)
{
    done = isDone;
    layout();
}

// The timer runs only while there is something moving to see. It is called both when the progress
// and when the visibility changes, because either can start or stop it.
void ImportPanel::updateTimer()
{
    if (progress.running && isVisible())
        startTimer (30);
    else
        stopTimer();
}

void ImportPanel::visibilityChanged()
{
    updateTimer();
}

void ImportPanel::timerCallback()
{
    // Counts ticks, not time: the shimmer, the pulse and the spinner in paint take their phase
    // from it. Only the two areas that change between updates are repainted; the status area holds
    // the running seconds.
    counter += 1.0f;
    repaint (barArea);
    repaint (statusArea);
}

// Projects the speed since the reference point onto the remaining fraction. With the reference at
// 0.10 and 0.30 reached after 10 s, 10000 / 0.2 * 0.7 / 1000 gives 35 seconds.
juce::String ImportPanel::timeLeftText() const
{
    if (!estimateArmed || !progress.hasTotal)
        return {};
    // Unsigned subtraction stays right when the millisecond counter wraps past its maximum between
    // the two readings.
    const juce::uint32 elapsed = clock() - referenceTime;
    const double f = progress.fraction;
    // No text in the first 3 s, below 2 percent or at the end. The test against referenceFraction
    // also keeps the division below from dividing by zero or giving a negative time.
    if (elapsed < 3000 || f <= referenceFraction || f < 0.02 || f >= 1.0)
        return {};
    const double raw = elapsed / (f - referenceFraction) * (1.0 - f) / 1000.0;
    const int seconds = juce::jmax (1, (int) std::nearbyint (raw));
    if (seconds == 1)
        return TRANS ("About 1 second left");
    if (seconds <= 59)
        return TRANS ("About SECONDS seconds left").replace ("SECONDS", juce::String (seconds));
    // Rounded to the nearest minute: 60 to 89 seconds give 1 minute, 90 give 2.
    const int minutes = juce::jmax (1, (seconds + 30) / 60);
    if (minutes == 1)
        return TRANS ("About 1 minute left");
    return TRANS ("About MINUTES minutes left").replace ("MINUTES", juce::String (minutes));
}

juce::String ImportPanel::currentFileText() const
{
    if (progress.currentName.isEmpty())
        return {};
    // Whole seconds, cut off and not rounded: 1999 ms show as 1 s.
    return progress.currentName + "  " +
           TRANS ("SECONDS s").replace ("SECONDS", juce::String ((int) ((clock() - currentNameStart) / 1000)));
}

juce::String ImportPanel::stepText() const
{
    // A run without a current file is still looking for projects. Without a run there is no text.
    if (progress.currentName.isEmpty())
        return progress.running ? TRANS ("Searching...") : juce::String();
    switch (progress.step)
    {
    case 1:
        return TRANS ("Reading project file");
    case 2:
        return TRANS ("Saving to library");
    case 3:
        return TRANS ("Checking samples DONE of TOTAL")
            .replace ("DONE", interfaceCountText (progress.stepDone))
            .replace ("TOTAL", interfaceCountText (progress.stepTotal));
    case 4:
        return TRANS ("Finishing project");
    // A step outside 1 to 4 shows nothing beside the file name.
    default:
        return {};
    }
}

juce::String ImportPanel::foundText() const
{
    // Empty until a folder has been counted. After that zero projects are shown too, in the plural
    // form.
    if (progress.folders <= 0)
        return {};
    const auto folders =
        progress.folders == 1 ? TRANS ("1 folder") : interfaceCountedText (TRANS ("COUNT folders"), progress.folders);
    const auto projects = progress.projectsFound == 1
                              ? TRANS ("1 project")
                              : interfaceCountedText (TRANS ("COUNT projects"), progress.projectsFound);
    return folders + "   " + projects;
}

// Tabs need at least one failed file and enough height: 64 px when done, 154 px before that. At
// these limits layout leaves the log 32 px and 24 px below the tabs.
bool ImportPanel::showsTabs() const
{
    bool failures = false;
    for (const auto& row : progress.rows)
        failures = failures || (!row.header && row.status == ImportLogRow::failed);
    return failures && getHeight() >= (done ? 32 : 122) + 32;
}

// Returns copies of the rows that pass the filter, each with its index in progress.rows. For
// folder A with a read file and folder B with a failed one, filter 1 gives B with index 2 and its
// file with index 3.
std::vector<ImportListRow> ImportPanel::visibleRows() const
{
    std::vector<ImportListRow> result;
    // Without tabs the user could not leave a filter, so the stored one is ignored then. It stays
    // in rowFilter and applies again when the tabs return.
    const int f = showsTabs() ? rowFilter : 0;
    int pendingHeader = -1;
    for (int i = 0; i < (int) progress.rows.size(); ++i)
    {
        const auto& row = progress.rows[(size_t) i];
        if (f == 0)
        {
            result.push_back ({row, i});
            continue;
        }
        if (row.header)
        {
            // A folder heading is held back until one of its files passes. If the next heading
            // comes first it replaces this one, so folders without a match leave no empty heading.
            pendingHeader = i;
            continue;
        }
        // A row that is neither failed, read nor skipped passes neither filter and is listed only
        // under tab 0.
        const bool keep = f == 1 ? row.status == ImportLogRow::failed
                                 : row.status == ImportLogRow::read || row.status == ImportLogRow::skipped;
        if (!keep)
            continue;
        if (pendingHeader >= 0)
        {
            result.push_back ({progress.rows[(size_t) pendingHeader], pendingHeader});
            // Cleared so that the folder's further files don't repeat the heading.
            pendingHeader = -1;
        }
        result.push_back ({row, i});
    }
    return result;
}

// Headings are not counted. The counts of tabs 1 and 2 can add up to less than that of tab 0,
// because files in another state count only there.
juce::String ImportPanel::tabText (int tab) const
{
    int count = 0;
    for (const auto& row : progress.rows)
    {
        if (row.header)
            continue;
        if (tab == 0 || (tab == 1 && row.status == ImportLogRow::failed) ||
            (tab == 2 && (row.status == ImportLogRow::read || row.status == ImportLogRow::skipped)))
            ++count;
    }
    return juce::translate (tabLabels[juce::jlimit (0, 2, tab)]) + " " + juce::String (count);
}

// Adds up the widths of the tabs before this one, so a changed count in one label moves those
// after it. paint and mouseUp both use this, which keeps the drawn and the clickable areas the
// same.
juce::Rectangle<int> ImportPanel::tabBounds (int tab) const
{
    int x = tabsArea.getX();
    for (int i = 0; i <= tab; ++i)
    {
        // 11 px of padding on each side of the centred text.
        const int width = widthOf (tabText (i), 11.0f) + 22;
        if (i == tab)
            return {x, tabsArea.getY(), width, 24};
        x += width + 6;
    }
    return {};
}

// Copies what the current filter lets through, headings included, not the whole log.
juce::String ImportPanel::copyText() const
{
    juce::StringArray lines;
    for (const auto& item : visibleRows())
        // One line per row, as the import mail cleans its lines: a line feed, U+2028 or an
        // override in a name would split or turn the pasted line.
        lines.add (importLineText (item.row.header ? item.row.name
                                                   : item.row.name + " - " + logRowStatusText (item.row)));
    return lines.joinIntoString ("\n");
}

void ImportPanel::setFilter (int next)
{
    rowFilter = next;
    log.setEmptyText (showsTabs() && rowFilter != 0 ? TRANS ("No files in this view.") : juce::String());
    // Positions in the previous selection mean nothing in the new one, so the list starts at the
    // top.
    log.setRows (visibleRows(), ImportLogList::toTop);
    repaint();
}

void ImportPanel::mouseUp (const juce::MouseEvent& e)
{
    // Needed although the tabs aren't drawn then: from an empty area tabBounds would still give 24
    // px high tabs at the top left corner, and clicks there would change the filter.
    if (tabsArea.isEmpty())
        return;
    for (int tab = 0; tab < 3; ++tab)
        if (tabBounds (tab).contains (e.getPosition()))
        {
            setFilter (tab);
            return;
        }
}

// Cuts the areas from top to bottom and gives the log the rest. The fixed parts take 98 px before
// the end of a read, the tabs another 32.
void ImportPanel::layout()
{
    auto area = getLocalBounds();
    // Emptied first, because paint and mouseUp take an empty tabsArea to mean that there are no
    // tabs.
    barArea = statusArea = statsArea = tabsArea = {};
    const auto cut = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    if (done)
    {
        if (showsTabs())
            tabsArea = cut (32);
    }
    else
    {
        barArea = cut (6);
        statusArea = cut (14);
        statsArea = cut (54);
        cut (16);
        if (showsTabs())
            tabsArea = cut (32);
        // The gap in which paint draws the dividing line above the log.
        cut (8);
    }
    log.setBounds (area);
}

void ImportPanel::giveRows (int scrollMode)
{
    log.setRows (visibleRows(), scrollMode);
}

void ImportPanel::resized()
{
    layout();
    // A new height can show or hide the tabs and with them the filter, so the rows are chosen
    // again after the layout.
    giveRows (ImportLogList::keepAnchor);
}

void ImportPanel::paint (juce::Graphics& g)
{
    if (!tabsArea.isEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        for (int tab = 0; tab < 3; ++tab)
        {
            const auto r = tabBounds (tab).toFloat();
            const bool current = tab == rowFilter;
            if (current)
            {
                // The error tab is red when selected, the other two take the accent colour.
                g.setColour (juce::Colour (tab == 1 ? 0xffe04040 : accent));
                g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
                g.setColour (juce::Colour (tab == 1 ? 0xfff6ecec : 0xff1c1206));
            }
            else
            {
                g.setColour (juce::Colour (0xff1a1d21));
                g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
                g.setColour (juce::Colour (line));
                g.drawRoundedRectangle (r.reduced (0.5f), r.getHeight() / 2.0f, 1.0f);
                g.setColour (juce::Colour (0xffb4b9c0));
            }
            g.drawText (tabText (tab), r, juce::Justification::centred, false);
        }
    }
    // The rest belongs to the view before the end of a read; when done, its areas are empty.
    if (done)
        return;

    const auto bar = barArea.toFloat();
    g.setColour (juce::Colour (track));
    g.fillRoundedRectangle (bar, 3.0f);
    if (progress.hasTotal && progress.fraction > 0.0)
    {
        const int filled = juce::jmax (0, (int) std::lround (barArea.getWidth() * juce::jmin (1.0, progress.fraction)));
        const auto fill = bar.withWidth ((float) filled);
        g.setColour (juce::Colour (accent));
        g.fillRoundedRectangle (fill, 3.0f);
        if (progress.running && filled > 0)
        {
            // A 30 px band runs from 60 px left of the fill to its right end in 66 ticks, about 2
            // s. With barArea at x = 0 and 132 px filled, tick 0 puts it at -60 and tick 33 at 33
            // * 192 / 66 - 60 = 36.
            const int p = barArea.getX() + ((int) counter % 66) * (filled + 60) / 66 - 60;
            juce::ColourGradient shimmer (juce::Colours::white.withAlpha (0.0f), (float) p, bar.getCentreY(),
                                          juce::Colour (0x61ffffff), (float) p + 30.0f, bar.getCentreY(), false);
            shimmer.addColour (0.999, juce::Colour (0x61ffffff));
            // The clip keeps the band inside the filled part and its round corners. The saved
            // state lifts it again at the end of the block, otherwise the status and the tiles
            // would be clipped too.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (fill, 3.0f);
            g.reduceClipRegion (clip);
            g.setGradientFill (shimmer);
            g.fillRect ((float) p, bar.getY(), 30.0f, bar.getHeight());
        }
    }
    else if (progress.running && !progress.hasTotal)
    {
        // Without a total there is no length to show, so the whole bar pulses between alpha 0.08
        // and 0.30. The factor is 5 degrees per tick, 72 ticks a round.
        g.setColour (juce::Colour (accent).withAlpha ((float) (std::sin (counter * 0.0872665) * 0.11 + 0.19)));
        g.fillRoundedRectangle (bar, 3.0f);
    }

    auto status = statusArea;
    if (progress.running)
    {
        const float cx = (float) status.getX() + 5.5f, cy = (float) status.getCentreY();
        g.setColour (juce::Colour (line));
        g.drawEllipse (cx - 5.5f, cy - 5.5f, 11.0f, 11.0f, 2.0f);
        juce::Path arc;
        // 27 ticks make one turn, about 0.8 s.
        const float a = counter * 0.2327106f;
        arc.addCentredArc (cx, cy, 4.5f, 4.5f, 0.0f, a, a + 4.35f, true);
        g.setColour (juce::Colour (accent));
        g.strokePath (arc, juce::PathStrokeType (2.0f));
        // The ring's 11 px and a gap of 8, taken off so that the texts start beside it.
        status.removeFromLeft (juce::jmin (19, status.getWidth()));
    }
    if (progress.currentName.isEmpty() && progress.running)
    {
        const auto found = foundText();
        const int foundWidth = widthOf (found, 9.0f) + 4;
        g.setFont (uiFont (9.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        // The counts take their width from the right first, then the label from the left. The
        // folder path gets what remains and is shortened in the middle to fit.
        g.drawText (found, status.removeFromRight (juce::jmin (foundWidth, status.getWidth())),
                    juce::Justification::centredRight, true);
        const auto searching = TRANS ("Searching...");
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xff8b9099));
        g.drawText (searching, status.removeFromLeft (juce::jmin (widthOf (searching, 11.0f) + 8, status.getWidth())),
                    juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (0xffb4b9c0));
        const auto font = uiFont (11.0f, false);
        g.drawText (elideMiddle (progress.currentFolder, font, juce::jmax (0, status.getWidth() - 4)),
                    status.withTrimmedLeft (2), juce::Justification::centredLeft, false);
    }
    else
    {
        // Two thirds for the file and its step, one third for the time left: 200 and 100 px of
        // 300. A long name can then push out the step but not the time.
        auto left = status.removeFromLeft (status.getWidth() * 2 / 3);
        const auto file = currentFileText();
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xffe6e8ea));
        g.drawText (file, left.removeFromLeft (juce::jmin (widthOf (file, 11.0f) + 12, left.getWidth())),
                    juce::Justification::centredLeft, true);
        g.setFont (uiFont (9.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        g.drawText (stepText(), left, juce::Justification::centredLeft, true);
        const auto left_ = timeLeftText();
        if (left_.isNotEmpty())
            g.drawText (left_, status, juce::Justification::centredRight, true);
    }

    const int W = statsArea.getWidth();
    const std::pair<juce::String, juce::String> tiles[] = {{interfaceCountText (progress.projects), TRANS ("Projects")},
                                                           {interfaceCountText (progress.tracks), TRANS ("Tracks")},
                                                           {interfaceCountText (progress.scenes), TRANS ("Scenes")},
                                                           {interfaceCountText (progress.notes), TRANS ("Notes")},
                                                           {interfaceCountText (progress.samples), TRANS ("Samples")}};
    for (int i = 0; i < 5 && statsArea.getHeight() > 0; ++i)
    {
        // The four gaps of 8 px make up the 32. Both edges come from the same division, so the
        // rounding is spread and the last tile ends at the right edge. For W = 500 the first tile
        // spans 0 to 93, the second 101 to 195.
        const int x0 = statsArea.getX() + i * (W - 32) / 5 + 8 * i;
        const int x1 = statsArea.getX() + (i + 1) * (W - 32) / 5 + 8 * i;
        const juce::Rectangle<int> tile (x0, statsArea.getY(), x1 - x0, statsArea.getHeight());
        g.setColour (juce::Colour (track));
        g.fillRoundedRectangle (tile.toFloat(), 6.0f);
        g.setColour (juce::Colour (line));
        g.drawRoundedRectangle (tile.toFloat().reduced (0.5f), 6.0f, 1.0f);
        // Two thirds of the height inside the 8 px margins go to the number: 25 of 38 px for a
        // full tile of 54.
        const int numberHeight = (tile.getHeight() - 16) * 2 / 3;
        g.setFont (uiFont (17.0f, true));
        g.setColour (juce::Colour (0xffe6e8ea));
        g.drawText (tiles[i].first, tile.getX() + 10, tile.getY() + 8, tile.getWidth() - 20, numberHeight,
                    juce::Justification::centred, true);
        g.setFont (uiFont (9.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        g.drawText (tiles[i].second, tile.getX(), tile.getY() + 8 + numberHeight, tile.getWidth(),
                    tile.getBottom() - (tile.getY() + 8 + numberHeight), juce::Justification::centredTop, true);
    }
    g.setColour (juce::Colour (line));
    g.fillRect (log.getX(), log.getY() - 8, log.getWidth(), 1);
}

// --- drop area -----------------------------------------------------------------

ImportDropArea::ImportDropArea (ImportClock c) : clock (std::move (c))
{
    // An opaque component must fill its whole area, which fillAll in paint does, including the
    // corners outside the rounded box.
    setOpaque (true);
    // Mouse events go through to what lies behind; the owner reports a drag through setDragState.
    setInterceptsMouseClicks (false, false);
}

// Allowing only lifts the block, the hint still needs startAnimation. Forbidding ends a running
// one at once.
void ImportDropArea::setAnimationAllowed (bool allowed)
{
    animationAllowed = allowed;
    if (!allowed)
    {
        stopTimer();
        repaint();
    }
}

void ImportDropArea::setDragState (bool over, bool isRefused)
{
    dragOver = over;
    refused = isRefused;
    // The hint gives way to the drag colours and doesn't resume when the drag leaves.
    if (dragOver)
        stopTimer();
    repaint();
}

void ImportDropArea::startAnimation()
{
    // A call during a running hint changes nothing, so repeated calls don't throw it back to its
    // beginning.
    if (!animationAllowed || dragOver || getHeight() < 160 || isTimerRunning())
        return;
    animationStart = clock();
    startTimer (30);
    repaint();
}

void ImportDropArea::timerCallback()
{
    if (clock() - animationStart >= 7800)
        stopTimer();
    // Also needed on the last tick: with the timer stopped, this repaint shows the resting frame.
    repaint();
}

void ImportDropArea::resized()
{
    // Below 160 px paint leaves out the tray and the folder, so the hint has nothing to move.
    if (getHeight() < 160)
    {
        stopTimer();
        repaint();
    }
}

void ImportDropArea::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (0xff212429));
    g.setColour (juce::Colour (track));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    // A stopped timer stands for the end of the animation, so the old animationStart is not used.
    const auto frame = dropHintFrame (isTimerRunning() ? clock() - animationStart : 7800u);
    juce::Colour border = dragOver ? juce::Colour (refused ? 0xffe04040 : accent)
                                   : juce::Colour (0xff454b56).interpolatedWith (juce::Colour (accent), frame.mix);
    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat().reduced (0.75f), 8.0f);
    juce::Path dashed;
    const float dashes[] = {6.0f, 4.0f};
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (border);
    g.fillPath (dashed);

    // The block is centred: 138 px with the picture, 46 with title and second line, 24 with the
    // title alone. For H = 200 it starts at y = 31, the title at 127 and the second line at 155,
    // with 14 px left for it.
    const int block = H >= 160 ? 138 : H >= 56 ? 46 : 24;
    int y = (H - block) / 2;
    const juce::Rectangle<int> content (8, y, W - 16, block);
    if (H >= 160)
    {
        // Centres a drawing 120 px wide within the content. The tray spans 20 to 100 in it, and
        // the folder has the same middle at 60.
        const float x0 = 8.0f + (W - 136) / 2.0f, y0 = (float) y;
        juce::Path tray;
        tray.startNewSubPath (x0 + 20, y0 + 54);
        tray.lineTo (x0 + 20, y0 + 72);
        tray.quadraticTo (x0 + 20, y0 + 78, x0 + 26, y0 + 78);
        tray.lineTo (x0 + 94, y0 + 78);
        tray.quadraticTo (x0 + 100, y0 + 78, x0 + 100, y0 + 72);
        tray.lineTo (x0 + 100, y0 + 54);
        g.setColour (juce::Colour (0xff8b9099));
        g.strokePath (tray, juce::PathStrokeType (2.0f));
        // Only the folder moves. At the resting offset of 40 its body lies between 43 and 70,
        // inside the tray, whose floor is at 78.
        const float fx = x0 + 38, fy = y0 + frame.offset;
        juce::Path back;
        back.startNewSubPath (fx + 2, fy + 6);
        back.quadraticTo (fx + 2, fy + 3, fx + 5, fy + 3);
        back.lineTo (fx + 16, fy + 3);
        back.lineTo (fx + 20, fy + 7);
        back.lineTo (fx + 39, fy + 7);
        back.quadraticTo (fx + 42, fy + 7, fx + 42, fy + 10);
        back.lineTo (fx + 42, fy + 27);
        back.quadraticTo (fx + 42, fy + 30, fx + 39, fy + 30);
        back.lineTo (fx + 5, fy + 30);
        back.quadraticTo (fx + 2, fy + 30, fx + 2, fy + 27);
        back.closeSubPath();
        juce::Path front;
        front.startNewSubPath (fx + 2, fy + 11);
        front.lineTo (fx + 42, fy + 11);
        front.lineTo (fx + 42, fy + 27);
        front.quadraticTo (fx + 42, fy + 30, fx + 39, fy + 30);
        front.lineTo (fx + 5, fy + 30);
        front.quadraticTo (fx + 2, fy + 30, fx + 2, fy + 27);
        front.closeSubPath();
        g.setColour (juce::Colour (accent).withMultipliedAlpha (frame.alpha));
        g.fillPath (back);
        g.setColour (juce::Colour (0xffffa12e).withMultipliedAlpha (frame.alpha));
        g.fillPath (front);
        y += 96;
    }
    const auto title = dragOver ? (refused ? TRANS ("Drop folders, not files") : TRANS ("Drop one or more folders here"))
                                : TRANS ("Drop project folders here");
    const int titleHeight = juce::jmin (content.getBottom() - y, 24);
    g.setFont (uiFont (15.0f, true));
    g.setColour (juce::Colour (dragOver && refused ? 0xffe04040 : 0xffe6e8ea));
    g.drawFittedText (title, {content.getX(), y, content.getWidth(), titleHeight}, juce::Justification::centred, 1);
    // The same limit as for the 46 px block: at 55 px and below there is room for the title only.
    if (H > 55)
    {
        y += titleHeight + 4;
        g.setFont (uiFont (12.0f, false));
        g.setColour (juce::Colour (0xff8b9099));
        g.drawText (TRANS ("or anywhere in this window"), content.getX(), y, content.getWidth(),
                    juce::jmax (0, content.getBottom() - y), juce::Justification::centredTop, true);
    }
}
} // namespace sarnik
