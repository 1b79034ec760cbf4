/*
 * Shows a project's devices either as chips in lines by track or as a sortable table, with the
 * controls around them. The rows given to setPlugins pass through visibleRows, which filters and
 * sorts them anew for each use: painting, line counts, copying and export. Painting also fills the
 * hit lists, and tooltips, cursor and chip clicks are answered from the areas of the last paint.
 * firstLine is the scroll position in whole lines; a change of mode, filters or rows resets it to
 * 0 and lays out again, so that the scroll range and the buttons follow.
 */
#include "UI/Views/Plugins/PluginsTabView.h"

#include "UI/Look/FolderIcon.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FormatBadge.h"
#include "UI/Views/PluginFilter.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Five fixed widths, 730 in all; the sixth column, the track, takes what is left of the table.
constexpr int columnWidths[] = {250, 130, 100, 140, 110};
constexpr int tableRowHeight = 40;
constexpr int trackLineHeight = 44;

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

int fitButtonWidth (const juce::String& text, int least, int most)
{
    // A plain 12-point font, as the buttons draw their text.
    const auto width = (int) std::lround (juce::Font (12.0f).getStringWidthFloat (text)) + 28;
    return std::clamp (width, least, most);
}

// Any kind other than 1 gets the second sentence, but 0 never reaches it: such a row has no badge
// and so no tooltip.
juce::String soundSettingsSentence (int kind)
{
    return kind == 1 ? TRANS ("The sound settings of this plugin are in the project file and Sarnik can read them.")
                     : TRANS ("This project file does not keep sound settings Sarnik can read.");
}

void addSoundSettingsTooltip (DeviceHitLists& hits, juce::Rectangle<int> badge, const ProjectDeviceRow& row)
{
    if (!badge.isEmpty())
        hits.badges.emplace_back (badge, soundSettingsSentence (row.soundSettings));
}

void strokeRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool dashed, float on, float off)
{
    if (dashed)
    {
        drawDashedOutline (g, r, corner, on, off);
        return;
    }
    juce::Path path;
    path.addRoundedRectangle (r, corner);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

// In a 100 by 40 cell the badge is 88 by 20 and its text gets 78. paintPluginTable uses the same
// 78 to tell whether the text is cut.
void paintDeviceFormatBadge (juce::Graphics& g, juce::Rectangle<int> cell, const ProjectDeviceRow& row)
{
    // A workstation's own device gets a dashed, lighter badge.
    const auto badge = cell.reduced (6, 10);
    FormatBadgeStyle style;
    style.fontHeight = 10.0f;
    style.bold = !row.isDawDevice;
    style.corner = 4.0f;
    style.dashed = row.isDawDevice;
    style.outline = juce::Colour (palette::lineHi);
    style.text = juce::Colour (row.isDawDevice ? palette::textDim : palette::textSoft);
    paintFormatBadge (g, badge.toFloat().reduced (0.5f), badge.reduced (5, 0), deviceFormatText (row), style);
}

void paintTableHeader (juce::Graphics& g, juce::Rectangle<int> header, int hoverColumn, int sortColumn, int sortDirection)
{
    g.setColour (juce::Colour (palette::line));
    g.fillRect (header);
    const auto font = uiFont (10.0f, true);
    for (int i = 0; i < 6; ++i)
    {
        const auto cell = tableColumnArea (header, i);
        if (i == hoverColumn)
        {
            g.setColour (juce::Colour (0x09ffffff));
            g.fillRect (cell);
        }
        const auto title = columnTitle (i);
        const bool sorted = i == sortColumn && sortDirection != 0;
        const int width = textWidth (font, title);
        // The arrow needs 14 pixels of gap and 13 of its own after the title; a narrower cell goes
        // without it. Columns that are not sorted pass 0 for the direction.
        if (cell.getWidth() >= width + 27)
            drawSortArrow (g, {cell.getX() + width + 14, cell.getY(), 13, cell.getHeight()}, sorted ? sortDirection : 0);
        g.setFont (font);
        g.setColour (juce::Colour (sorted ? palette::text : palette::textDim));
        g.drawText (title, cell.getX() + 8, cell.getY(), std::max (0, cell.getWidth() - 16), cell.getHeight(),
                    juce::Justification::centredLeft, true);
    }
}

// Returns the badge's area, which the callers use for the name's width and the tooltip. It is
// empty when soundSettings is 0, the one case with nothing drawn.
juce::Rectangle<int> paintPresetBadge (juce::Graphics& g, juce::Rectangle<int> area, const ProjectDeviceRow& row, float alpha)
{
    if (row.soundSettings == 0)
        return {};
    const auto font = uiFont (9.0f, false);
    const auto word = TRANS ("Preset");
    const int wordWidth = textWidth (font, word);
    const int b = wordWidth + 8;
    const juce::Rectangle<int> badge (area.getRight() - b - 5, area.getY() + 3, b, 16);
    const auto colour =
        juce::Colour (row.soundSettings == 1 ? palette::good : palette::lineHi).withMultipliedAlpha (alpha);
    g.setColour (colour);
    g.drawRoundedRectangle (badge.toFloat().reduced (0.5f), 3.0f, 1.0f);
    g.setFont (font);
    g.setColour (
        juce::Colour (row.soundSettings == 1 ? palette::good : palette::textFaint).withMultipliedAlpha (alpha));
    g.drawText (word, badge.getX() + 4, area.getY() + 3, wordWidth, 16, juce::Justification::centred, false);
    // Settings that can't be read keep the word but strike it through; 11 is the middle of a badge
    // that runs from 3 to 19.
    if (row.soundSettings != 1)
    {
        g.setColour (juce::Colour (palette::textFaint).withMultipliedAlpha (alpha));
        g.drawLine ((float) badge.getX() + 4.0f, (float) area.getY() + 11.0f, (float) (badge.getX() + b - 4),
                    (float) area.getY() + 11.0f, 1.0f);
    }
    return badge;
}

// The whole chip fades to half when the device is switched off, so each colour is multiplied by
// alpha. A missing device takes the warning colour even when it is the workstation's own.
juce::Rectangle<int> paintDeviceChip (juce::Graphics& g, juce::Rectangle<int> area, const ProjectDeviceRow& row, bool hovered,
                                      bool twoLine)
{
    const float alpha = row.switchedOff ? 0.5f : 1.0f;
    const bool missing = row.install == DeviceInstall::missing;
    const auto textColour = juce::Colour (missing           ? palette::warning
                                          : row.isDawDevice ? palette::textSoft
                                                            : palette::text)
                                .withMultipliedAlpha (alpha);
    const auto frame = juce::Colour (missing ? palette::warning : palette::lineHi).withMultipliedAlpha (alpha);
    g.setColour (juce::Colour (row.isDawDevice ? palette::panelLight : palette::panel).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
    if (!row.isDawDevice)
    {
        g.setColour (frame);
        strokeRounded (g, area.toFloat().reduced (0.5f), 4.0f, row.install == DeviceInstall::installedAsOther, 4.0f, 3.0f);
        auto icon = plugIconPath();
        icon.applyTransform (juce::AffineTransform::scale (0.7f).translated ((float) area.getX() + 6.0f,
                                                                              (float) area.getY() + 3.0f));
        g.setColour (textColour);
        g.strokePath (icon, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const auto badge = paintPresetBadge (g, area, row, alpha);
    // textArea is the room left for text. The folder icon takes 22 pixels from its right, then the
    // badge, if there is one, sets the right edge 6 pixels before itself. The max keeps a narrow
    // chip from ending left of its start.
    auto textArea = area;
    if (hovered)
    {
        auto folder = folderIconPath (false);
        folder.applyTransform (juce::AffineTransform::translation ((float) area.getRight() - 20.0f, (float) area.getBottom() - 16.0f));
        g.setColour (textColour);
        g.strokePath (folder, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        textArea.removeFromRight (std::min (textArea.getWidth(), 22));
    }
    if (!badge.isEmpty())
        textArea.setRight (std::max (textArea.getX(), badge.getX() - 6));
    // Plugins start their name 22 pixels in, clear of the plug icon, and keep as much free on the
    // right: a 246-pixel chip without badge or hover leaves 202. A workstation's own device has no
    // icon and needs 7 a side.
    const int inset = row.isDawDevice ? 7 : 22;
    const int narrower = row.isDawDevice ? 14 : 44;
    juce::Rectangle<int> nameArea (textArea.getX() + inset, twoLine ? area.getY() + 1 : area.getY(),
                                   std::max (0, textArea.getWidth() - narrower), twoLine ? 17 : area.getHeight());
    g.setColour (textColour);
    g.setFont (uiFont (12.0f, !twoLine || row.isInstrument));
    g.drawText (row.name, nameArea, juce::Justification::centredLeft, true);
    if (twoLine)
    {
        juce::String sub;
        if (row.isDawDevice)
        {
            sub = deviceFormatText (row);
            if (row.switchedOff)
                sub << " " << TRANS ("off");
        }
        else
            sub = (row.format + juce::String::fromUTF8 (" \xc2\xb7 ") + row.installState).toLowerCase();
        g.setColour (juce::Colour (missing ? palette::warning : palette::textDim).withMultipliedAlpha (alpha));
        g.setFont (uiFont (9.0f, false));
        g.drawText (sub, textArea.getX() + 7, area.getY() + 18, std::max (0, textArea.getWidth() - 14), 13,
                    juce::Justification::centredLeft, true);
    }
    return badge;
}

// Records the chip together with a copy of its row, because the hit list outlives the rows that
// paint works from. A chip without files is recorded for its tooltip but never shown as hovered.
void paintChip (juce::Graphics& g, juce::Rectangle<int> chip, const ProjectDeviceRow& row, juce::Point<int> hover,
                bool twoLine, DeviceHitLists& hits)
{
    hits.chips.emplace_back (chip, row);
    const bool hovered = !row.files.isEmpty() && chip.contains (hover);
    addSoundSettingsTooltip (hits, paintDeviceChip (g, chip, row, hovered, twoLine), row);
}
} // namespace

// In an area from 12 to 912, column 2 starts at 392 and is 100 wide; column 5 starts at 742 and
// gets the remaining 170. In a table narrower than 730 the last column shrinks to 0 and the fixed
// ones stick out.
juce::Rectangle<int> tableColumnArea (juce::Rectangle<int> area, int column)
{
    int x = area.getX();
    for (int i = 0; i < std::min (column, 5); ++i)
        x += columnWidths[i];
    const int width = column <= 4 ? columnWidths[std::max (0, column)] : std::max (0, area.getRight() - x);
    return {x, area.getY(), width, area.getHeight()};
}

void paintPluginTable (juce::Graphics& g, juce::Rectangle<int> tableArea, juce::Rectangle<int> rowsArea,
                       const std::vector<ProjectDeviceRow>& rows, int firstLine, juce::Point<int> hoverPoint,
                       int hoverColumn, int sortColumn, int sortDirection, DeviceHitLists& hits)
{
    hits.clear();
    // The 22 above the header and its own 28 make the 50 pixels that layoutControls trims off
    // above rowsArea; headerCell repeats the same position for the mouse.
    paintTableHeader (g, {tableArea.getX(), tableArea.getY() + 22, tableArea.getWidth(), 28}, hoverColumn, sortColumn,
                      sortDirection);
    g.saveState();
    g.reduceClipRegion (rowsArea);
    for (int i = std::max (0, firstLine); i < (int) rows.size(); ++i)
    {
        const juce::Rectangle<int> band (rowsArea.getX(), rowsArea.getY() + tableRowHeight * (i - firstLine),
                                         rowsArea.getWidth(), tableRowHeight);
        // A row that would be cut at the bottom is not drawn at all: 150 pixels hold three rows of
        // 40. visibleLineCount rounds down in the same way.
        if (band.getBottom() > rowsArea.getBottom())
            break;
        const auto& row = rows[(size_t) i];
        if (deviceStatus (row) == DeviceStatus::notInstalled)
        {
            g.setColour (juce::Colour (palette::error).withAlpha (0.06f));
            g.fillRect (band);
        }
        g.setColour (juce::Colour (palette::line));
        g.fillRect (band.getX(), band.getY() + tableRowHeight, band.getWidth(), 1);
        paintChip (g, {band.getX() + 2, band.getY() + 3, 246, 34}, row, hoverPoint, false, hits);
        // A cell cut short is whole in its tooltip.
        const auto isCut = [] (const juce::Font& font, const juce::String& text, int room)
        { return textWidth (font, text) > std::max (0, room); };
        const auto makerCell = tableColumnArea (band, 1);
        const bool makerCut = isCut (uiFont (11.0f, false), row.maker, makerCell.getWidth() - 16);
        // The maker's cell always gets an entry, its source, with the full name in front when the
        // cell cuts it. That is why textCell leaves column 1 out of the cut cells. 250 and 130 are
        // the first two column widths and must change with them.
        hits.makers.emplace_back (juce::Rectangle<int> (band.getX() + 250, band.getY(), 130, tableRowHeight),
                                  makerCut ? row.maker + "\n" + row.makerSource : row.makerSource);
        const auto textCell = [&] (int column, const juce::String& text, juce::Colour colour, bool bold)
        {
            const auto cell = tableColumnArea (band, column);
            g.setFont (uiFont (11.0f, bold));
            g.setColour (colour);
            g.drawText (text, cell.getX() + 8, cell.getY(), std::max (0, cell.getWidth() - 16), cell.getHeight(),
                        juce::Justification::centredLeft, true);
            if (column != 1 && isCut (uiFont (11.0f, bold), text, cell.getWidth() - 16))
                hits.cutCells.emplace_back (cell, text);
        };
        textCell (1, row.maker, juce::Colour (palette::textSoft), false);
        paintDeviceFormatBadge (g, tableColumnArea (band, 2), row);
        // The badge squeezes its text before it cuts it.
        if (const auto format = tableColumnArea (band, 2);
            isCut (uiFont (10.0f, !row.isDawDevice), deviceFormatText (row), format.reduced (11, 0).getWidth()))
            hits.cutCells.emplace_back (format, deviceFormatText (row));
        textCell (3, deviceStatusText (row), juce::Colour (statusColour (row)), deviceStatus (row) == DeviceStatus::notInstalled);
        textCell (4, row.role, juce::Colour (palette::textSoft), false);
        textCell (5, row.track, juce::Colour (palette::textSoft), false);
    }
    g.restoreState();
}

// Unlike paintPluginTable this doesn't clear hits; paint has done so before the call.
void paintTrackLines (juce::Graphics& g, const std::vector<ProjectDeviceRow>& rows, juce::Rectangle<int> rowsArea,
                      int firstLine, juce::Point<int> hoverPoint, DeviceHitLists& hits)
{
    const auto lines = deviceTrackLines (rows);
    g.saveState();
    g.reduceClipRegion (rowsArea);
    juce::String previousLoose;
    bool previousWasLoose = false;
    for (int i = 0; i < (int) lines.size(); ++i)
    {
        const auto& devices = lines[(size_t) i];
        const bool loose = !devices.empty() && !devices.front().onTrack;
        const auto label = devices.empty() ? juce::String() : devices.front().track;
        // Consecutive lines of devices whose track is not known show the label once.
        const bool repeatUnknown = loose && previousWasLoose && label == TRANS ("Track not known")
                                   && previousLoose == TRANS ("Track not known");
        previousWasLoose = loose;
        previousLoose = loose ? label : juce::String();
        // Skipped only here, after the label state is updated, so the first visible line still
        // knows what came before it.
        if (i < firstLine)
            continue;
        const int y = rowsArea.getY() + trackLineHeight * (i - firstLine);
        const int remains = rowsArea.getBottom() - y;
        if (remains < 43)
            break;
        const juce::Rectangle<int> line (rowsArea.getX(), y, rowsArea.getWidth(), std::min (trackLineHeight, remains));
        // Up to 150 pixels go to the label; on a narrower line nothing remains for chips.
        const int l = std::min (line.getWidth(), 150);
        g.setFont (uiFont (13.0f, true));
        g.setColour (juce::Colour (palette::text));
        if (!repeatUnknown)
            g.drawText (label, line.getX() + 5, line.getY(), std::max (0, l - 10), line.getHeight(),
                        juce::Justification::centredLeft, true);
        if (loose)
        {
            paintChip (g, {line.getX() + l, line.getY() + 3, std::min (line.getWidth() - l, 220), 34}, devices.front(),
                       hoverPoint, true, hits);
            continue;
        }
        int x = line.getX() + l;
        int remaining = line.getWidth() - l;
        for (size_t d = 0; d < devices.size(); ++d)
        {
            // With 80 pixels or fewer left, the rest of the chain is not drawn and so has no hit
            // areas either.
            if (remaining <= 80)
                break;
            const auto& row = devices[d];
            // Width is estimated from the name at 8 pixels a character. Without a badge, 12
            // characters give 126, raised to 150; 20 give 190; 30 give 270, held at 220. The
            // line's remaining room has the last word.
            const int extra = row.soundSettings != 0 ? textWidth (uiFont (9.0f, false), TRANS ("Preset")) + 44 : 30;
            const int width = std::min (remaining, std::min (220, std::max (150, 8 * row.name.length() + extra)));
            paintChip (g, {x, line.getY() + 3, width, 34}, row, hoverPoint, true, hits);
            x += width;
            remaining -= width;
            if (d + 1 < devices.size())
            {
                const int a = std::min (remaining, 18);
                g.setColour (juce::Colour (palette::textFaint));
                g.setFont (uiFont (9.0f, false));
                g.drawText (">", x, line.getY(), a, line.getHeight(), juce::Justification::centred, false);
                x += a;
                remaining -= a;
            }
        }
    }
    g.restoreState();
}

// --- scroll bar ----------------------------------------------------------------

PluginsTabScroll::PluginsTabScroll() : juce::ScrollBar (true)
{
    setAutoHide (true);
    addListener (this);
}

PluginsTabScroll::~PluginsTabScroll()
{
    // onScroll holds a pointer to the view, so it is dropped before the base class is torn down
    // and can't be called again.
    onScroll = nullptr;
    removeListener (this);
}

// The range is counted in lines, so the start rounds to a line index: 3.6 becomes 4.
void PluginsTabScroll::scrollBarMoved (juce::ScrollBar*, double start)
{
    if (onScroll)
        onScroll ((int) std::lround (start));
}

// --- view ----------------------------------------------------------------------

PluginsTabView::PluginsTabView()
    : byTrack (TRANS ("By track"), 1), byPluginBtn (TRANS ("By plugin"), 1), copy (TRANS ("Copy")),
      rescan (TRANS ("Rescan plugins")), webPage (TRANS ("Open as web page")), textFile (TRANS ("Open as text file"))
{
    setTitle (TRANS ("Plugins"));
    for (auto* child : std::initializer_list<juce::Component*>{&byTrack, &byPluginBtn, &onlyMissing, &showDaw, &copy, &rescan,
                                                                &webPage, &scroll, &textFile})
        addAndMakeVisible (child);
    byTrack.setSelected (true);
    onlyMissing.setTitle (TRANS ("Only missing"));
    showDaw.setTitle (TRANS ("Show DAW devices"));
    // Done before the handlers below are attached, so it can't trigger them.
    showDaw.setOn (true, false);
    copy.setTooltip (TRANS ("Copy this list as text. Paste it into a mail or a spreadsheet."));
    for (auto* button : {&copy, &rescan, &webPage, &textFile})
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (palette::panelLight));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (palette::text));
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (palette::lineHi));
    }
    rescan.setTooltip (rescanTooltip ({}, 0));
    byTrack.onClick = [this] { setMode (false); };
    byPluginBtn.onClick = [this] { setMode (true); };
    // resized runs although the size is unchanged, since it also recounts the lines and enables or
    // disables the buttons for the new selection.
    for (auto* toggle : {&onlyMissing, &showDaw})
        toggle->onToggle = [this] (bool)
        {
            firstLine = 0;
            resized();
            repaint();
        };
    rescan.onClick = [this]
    {
        if (onScanWanted)
            onScanWanted (true);
    };
    copy.onClick = [this]
    {
        juce::SystemClipboard::copyTextToClipboard (deviceRowsAsText (visibleRows()));
        copy.setButtonText (TRANS ("Copied"));
        copy.setColour (juce::TextButton::textColourOffId, juce::Colour (palette::good));
        // The changed caption stays for two seconds; another click meanwhile starts the time
        // again.
        startTimer (2000);
    };
    webPage.onClick = [this]
    {
        if (onOpenAsWebPage)
            onOpenAsWebPage (buildListExport());
    };
    textFile.onClick = [this]
    {
        if (onOpenAsTextFile)
            onOpenAsTextFile (buildListExport());
    };
    scroll.onScroll = [this] (int line)
    {
        firstLine = line;
        repaint();
    };
    refreshButtons();
}

PluginsTabView::~PluginsTabView()
{
    // timerCallback touches the Copy button, so the timer must be stopped before the members go.
    stopTimer();
}

void PluginsTabView::timerCallback()
{
    stopTimer();
    copy.setButtonText (TRANS ("Copy"));
    copy.setColour (juce::TextButton::textColourOffId, juce::Colour (palette::text));
}

void PluginsTabView::setPlugins (const ProjectDeviceRows& given)
{
    rows = given;
    // Each new set of rows starts sorted by column 3, the status, whatever header was clicked
    // before.
    sortColumn = 3;
    sortDirection = 1;
    firstLine = 0;
    resized();
    repaint();
}

// Every call with isScanning false counts as a finished scan and stamps the current time. While a
// scan runs, found is ignored and the tooltip keeps the time and count of the last one.
void PluginsTabView::setScanState (bool isScanning, int found)
{
    scanning = isScanning;
    if (scanning)
    {
        rescan.setButtonText (TRANS ("Scanning..."));
        rescan.setEnabled (false);
    }
    else
    {
        rescan.setButtonText (TRANS ("Rescan plugins"));
        rescan.setEnabled (true);
        checkedAt = juce::Time::getCurrentTime().formatted ("%H:%M");
        foundCount = found;
    }
    rescan.setTooltip (rescanTooltip (checkedAt, foundCount));
    refreshButtons();
    repaint();
}

// Both texts are used only for the export, so nothing is repainted.
void PluginsTabView::setHeadTexts (const juce::String& project, const juce::String& workstation)
{
    projectName = project;
    workstationName = workstation;
}

// The rows start lower in the table than in the track view, 50 pixels against 22, so the layout
// has to be done again.
void PluginsTabView::setMode (bool plugin)
{
    byPlugin = plugin;
    byTrack.setSelected (!plugin);
    byPluginBtn.setSelected (plugin);
    firstLine = 0;
    resized();
    repaint();
}

// The track view passes direction 0, the same value the header treats as unsorted; sortDirection
// itself is kept for the return to the table.
std::vector<ProjectDeviceRow> PluginsTabView::visibleRows() const
{
    return visibleDeviceRows (rows.rows, showDaw.isOn(), onlyMissing.isOn(), byPlugin, sortColumn,
                              byPlugin ? sortDirection : 0);
}

juce::String PluginsTabView::summaryText() const
{
    return deviceSummaryText (rows);
}

juce::String PluginsTabView::emptyStateText() const
{
    return deviceEmptyStateText (rows.rows, visibleRows().size(), onlyMissing.isOn(), scanning);
}

// A line is a table row in one mode and a track line in the other; firstLine and the scroll range
// use the same unit.
int PluginsTabView::lineCount() const
{
    return deviceLineCount (visibleRows(), byPlugin);
}

// 330 pixels give 8 table rows or 7 track lines. The result is at least 1, even for an area too
// low for one line.
int PluginsTabView::visibleLineCount() const
{
    return std::max (1, rowsArea.getHeight() / (byPlugin ? tableRowHeight : trackLineHeight));
}

PluginListExport PluginsTabView::buildListExport() const
{
    // The namespace is needed: the member of the same name hides the free function, and a plain
    // call wouldn't find it.
    return sarnik::buildListExport (rows, visibleRows(), projectName, workstationName, checkedAt, foundCount, byPlugin,
                                    sortColumn, sortDirection);
}

// Rescan takes its width at the right first, and the controls on the left share the rest in order.
void PluginsTabView::layoutControls()
{
    const int x0 = 12, y0 = 12;
    const int W = std::max (0, getWidth() - 24), H = std::max (0, getHeight() - 24);
    const int h1 = std::min (H, 28);
    // Sized for the longer of both captions, so the button keeps its width when a scan starts or
    // ends.
    const int rescanWant = std::max (fitButtonWidth (TRANS ("Scanning..."), 130, 220), fitButtonWidth (TRANS ("Rescan plugins"), 130, 220));
    const int r = std::min (rescanWant, W);
    rescan.setBounds (x0 + W - r, y0, r, 28);
    int left = W - r;
    int x = x0;
    // Hands out the width still left, never less than 0: with 50 left, a wish for 80 gets 50 and
    // the next gets 0. A narrow window thus squeezes the later controls first.
    const auto take = [&] (int want) {
        const int got = std::max (0, std::min (want, left));
        left -= got;
        return got;
    };
    const int trackWidth = take (byTrack.getIdealWidth());
    byTrack.setBounds (x, y0, trackWidth, 28);
    x += trackWidth + take (6);
    const int pluginWidth = take (byPluginBtn.getIdealWidth());
    byPluginBtn.setBounds (x, y0, pluginWidth, 28);
    x += pluginWidth + take (8);
    const auto labelFont = uiFont (11.0f, false);
    const int l1 = textWidth (labelFont, TRANS ("Only missing")) + 2;
    const int l2 = textWidth (labelFont, TRANS ("Show DAW devices")) + 2;
    onlyMissing.setBounds (x, y0 + 4, take (34), 20);
    // A label gets its full width as soon as any room beyond the 7-pixel gap is left, otherwise
    // none.
    onlyMissingLabelArea = {onlyMissing.getRight() + 7, y0 + 4, take (7 + l1) > 7 ? l1 : 0, 20};
    x = onlyMissing.getRight() + l1 + 23;
    take (16);
    showDaw.setBounds (x, y0 + 4, take (34), 20);
    showDawLabelArea = {showDaw.getRight() + 7, y0 + 4, take (7 + l2) > 7 ? l2 : 0, 20};

    const int y2 = std::min (y0 + h1 + 4, y0 + H);
    const int h2 = std::max (0, std::min (y0 + H - y2, 28));
    // Reckons with the caption "Copied" too, so it can change without a new layout, and is no
    // narrower than Rescan above it.
    const int c = std::max (rescanWant, fitButtonWidth (TRANS ("Copied"), 76, 110) + 22);
    // 316 is two buttons of 150 with 8 after each. With W 976 and c 130 they start at 542, 700 and
    // 858, and Copy ends at 988, level with Rescan.
    const int webX = x0 + W - c - 316;
    webPage.setBounds (webX, y2, 150, 28);
    textFile.setBounds (webX + 158, y2, 150, 28);
    copy.setBounds (webX + 316, y2, c, 28);
    // The space of the two export buttons stays reserved in the track view, where they are hidden.
    summaryArea = {std::min (x0, webX - 12), y2, std::max (0, webX - 12 - x0), h2};

    tableTop = y2 + h2 + 8;
    tableArea = {12, tableTop, W, std::max (0, getHeight() - tableTop - 12)};
    rowsArea = tableArea.withTrimmedTop (std::min (tableArea.getHeight(), byPlugin ? 50 : 22));
    updateScrollBar();
}

void PluginsTabView::updateScrollBar()
{
    scroll.setBounds (rowsArea.getRight() - 8, rowsArea.getY(), 8, rowsArea.getHeight());
    const int total = lineCount();
    const int visible = visibleLineCount();
    // Filters can shorten the list under the scroll position: with 20 lines and 8 visible, 12 is
    // the last valid start.
    firstLine = firstLine < 0 ? 0 : std::min (firstLine, std::max (0, total - visible));
    // No notification, or scrollBarMoved would call back into the view for a change the view made
    // itself.
    scroll.setRangeLimits (0.0, (double) std::max (1, total), juce::dontSendNotification);
    scroll.setCurrentRange ((double) firstLine, (double) std::max (1, visible), juce::dontSendNotification);
}

// Copying and exporting are disabled for an empty list, and the export buttons appear in the table
// view only.
void PluginsTabView::refreshButtons()
{
    const bool any = !visibleRows().empty();
    for (auto* button : {&copy, &webPage, &textFile})
        button->setEnabled (any);
    webPage.setVisible (byPlugin);
    textFile.setVisible (byPlugin);
}

void PluginsTabView::resized()
{
    layoutControls();
    refreshButtons();
}

juce::Rectangle<int> PluginsTabView::headerCell (int column) const
{
    return tableColumnArea ({12, tableTop + 22, std::max (0, getWidth() - 24), 28}, column);
}

int PluginsTabView::headerColumnAt (juce::Point<int> p) const
{
    if (!byPlugin)
        return -1;
    for (int i = 0; i < 6; ++i)
        if (headerCell (i).contains (p))
            return i;
    return -1;
}

// The pointer leads into hits.chips and is good only until the next paint clears that list.
const std::pair<juce::Rectangle<int>, ProjectDeviceRow>* PluginsTabView::chipWithFilesAt (juce::Point<int> p) const
{
    if (!rowsArea.contains (p))
        return nullptr;
    for (const auto& chip : hits.chips)
        if (chip.first.contains (p) && !chip.second.files.isEmpty())
            return &chip;
    return nullptr;
}

void PluginsTabView::mouseMove (const juce::MouseEvent& event)
{
    const int column = headerColumnAt (event.getPosition());
    const auto* chip = chipWithFilesAt (event.getPosition());
    const auto area = chip != nullptr ? chip->first : juce::Rectangle<int>();
    if (column != hoverColumn || area != hoverChipArea)
    {
        hoverColumn = column;
        hoverChipArea = area;
        repaint();
    }
}

void PluginsTabView::mouseExit (const juce::MouseEvent&)
{
    hoverChipArea = {};
    hoverColumn = -1;
    repaint();
}

void PluginsTabView::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasDraggedSinceMouseDown())
        return;
    const int column = headerColumnAt (event.getPosition());
    // A header click is handled before the chips. The same column steps its direction on, another
    // starts at 1.
    if (column >= 0)
    {
        if (column == sortColumn)
            sortDirection = nextSortDirection (sortDirection);
        else
        {
            sortColumn = column;
            sortDirection = 1;
        }
        firstLine = 0;
        updateScrollBar();
        repaint();
        return;
    }
    if (const auto* chip = chipWithFilesAt (event.getPosition()); chip != nullptr && onShowFiles)
    {
        // Copied because the callback may lead to new hit lists, which would leave chip dangling
        // while the files are in use.
        const auto files = chip->second.files;
        onShowFiles (files);
    }
}

void PluginsTabView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Three lines per unit of deltaY, rounded: 0.5 moves up by 2. The inner max keeps the upper
    // limit from falling below 0, which std::clamp doesn't allow.
    firstLine = std::clamp (firstLine - (int) std::round (wheel.deltaY * 3.0f), 0, std::max (0, lineCount() - visibleLineCount()));
    updateScrollBar();
    repaint();
}

void PluginsTabView::visibilityChanged()
{
    // Passes false where the Rescan button passes true, so the receiver can tell a shown tab from
    // an explicit request.
    if (isVisible() && onScanWanted)
        onScanWanted (false);
}

juce::MouseCursor PluginsTabView::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    return headerColumnAt (p) >= 0 || chipWithFilesAt (p) != nullptr ? juce::MouseCursor::PointingHandCursor
                                                                      : juce::MouseCursor::NormalCursor;
}

// The order matters: the badge lies inside the chip, so it is asked before the chip, whose tooltip
// would otherwise cover it. Makers are recorded by the table only.
juce::String PluginsTabView::tooltipAt (juce::Point<int> p) const
{
    if (!rowsArea.contains (p))
        return {};
    if (byPlugin)
        for (const auto& [area, text] : hits.makers)
            if (area.contains (p))
                return text;
    for (const auto& [area, text] : hits.badges)
        if (area.contains (p))
            return text;
    for (const auto& [area, text] : hits.cutCells)
        if (area.contains (p))
            return text;
    // The chip may cut a long name: its tooltip starts with the whole name.
    for (const auto& [area, row] : hits.chips)
        if (area.contains (p))
        {
            const auto tip = deviceChipTooltip (row);
            return tip.startsWith (row.name) ? tip : row.name + "\n" + tip;
        }
    return {};
}

juce::String PluginsTabView::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

void PluginsTabView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
    g.setColour (juce::Colour (palette::textSoft));
    g.setFont (uiFont (11.0f, false));
    g.drawText (TRANS ("Only missing"), onlyMissingLabelArea, juce::Justification::centredLeft, true);
    g.drawText (TRANS ("Show DAW devices"), showDawLabelArea, juce::Justification::centredLeft, true);
    const auto shown = visibleRows();
    // isMouseOver (true) counts child components too. Outside, (-1, -1) lies in no chip, since the
    // rows start at x 12.
    const auto hover = isMouseOver (true) ? getMouseXYRelative() : juce::Point<int> (-1, -1);
    // The track view and the empty state depend on this clear, or old areas would still answer the
    // mouse; paintPluginTable clears once more by itself.
    hits.clear();
    g.setColour (juce::Colour (palette::textSoft));
    g.drawText (summaryText(), summaryArea, juce::Justification::centredLeft, true);
    const auto empty = shown.empty() ? emptyStateText() : juce::String();
    // The table keeps its header when no row is left, so the sort can still be changed; the empty
    // text goes over the rows area.
    if (byPlugin)
    {
        paintPluginTable (g, tableArea, rowsArea, shown, firstLine, hover, hoverColumn, sortColumn, sortDirection, hits);
        if (empty.isNotEmpty())
        {
            g.setFont (uiFont (10.0f, true));
            g.setColour (juce::Colour (sortColumn == 5 && sortDirection != 0 ? palette::text : palette::textDim));
            g.drawText (empty, rowsArea, juce::Justification::centred, true);
        }
    }
    else if (shown.empty())
    {
        if (empty.isNotEmpty())
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::textSoft));
            g.drawText (empty, rowsArea, juce::Justification::centred, true);
        }
    }
    else
        paintTrackLines (g, shown, rowsArea, firstLine, hover, hits);
}

} // namespace sarnik
