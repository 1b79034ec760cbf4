#include "App/Window/ProjectDetailView.h"

#include "Core/Platform/WorkerPool.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t background = 0xff17191c;
constexpr std::uint32_t panel = 0xff1e2125;
constexpr std::uint32_t line = 0xff333840;
constexpr std::uint32_t text = 0xffe6e8ea;
constexpr std::uint32_t textDim = 0xff8b9099;
constexpr std::uint32_t missingRed = 0xffe0524a;
constexpr std::uint32_t playHead = 0xffff8c00;
constexpr std::uint32_t missingBand = 0xff101214;
constexpr int topBarHeight = 40;
constexpr int headHeight = 56;
constexpr int tabHeight = 30;

juce::String cellOf (const DetailFact& fact)
{
    return fact.value;
}
} // namespace

// ---------------------------------------------------------------------------

void ArrangementView::setArrangement (const ProjectArrangement& data)
{
    arrangement = data;
    repaint();
}

void ArrangementView::setZoom (double zoom)
{
    const double clamped = std::clamp (zoom, 1.0, 128.0);
    if (clamped == zoomFactor)
        return;
    zoomFactor = clamped;
    scrollTo (scrollOffset.x, scrollOffset.y);
    if (onZoomChanged)
        onZoomChanged (zoomFactor);
    repaint();
}

void ArrangementView::zoomAt (double zoom, int anchorX)
{
    const auto area = timelineArea();
    const double before = pixelsPerTick();
    if (before <= 0.0 || area.getWidth() <= 0)
    {
        setZoom (zoom);
        return;
    }
    const double tick = (anchorX + scrollOffset.x - area.getX()) / before;
    const double fraction = (double) (anchorX - area.getX()) / area.getWidth();
    setZoom (zoom);
    scrollTo ((int) std::lround (tick * pixelsPerTick() - fraction * area.getWidth()), scrollOffset.y);
}

void ArrangementView::scrollTo (int x, int y)
{
    const auto area = timelineArea();
    const double content = pixelsPerTick() * (double) arrangement.endTick;
    const int maxX = std::max (0, (int) std::ceil (content) - area.getWidth());
    const int maxY = std::max (0, (int) arrangement.lanes.size() * laneHeight - area.getHeight());
    scrollOffset = {std::clamp (x, 0, maxX), std::clamp (y, 0, maxY)};
    repaint();
}

void ArrangementView::setPlayPosition (std::optional<std::int64_t> ticks)
{
    playTicks = ticks;
    repaint();
}

juce::Rectangle<int> ArrangementView::timelineArea() const
{
    return getLocalBounds().withTrimmedLeft (headerWidth).withTrimmedTop (rulerHeight);
}

double ArrangementView::pixelsPerTick() const
{
    const auto area = timelineArea();
    if (!arrangement.hasEnd || arrangement.endTick <= 0 || area.getWidth() <= 0)
        return 0.0;
    return (double) area.getWidth() / (double) arrangement.endTick * zoomFactor;
}

int ArrangementView::xOfTicks (std::int64_t ticks) const
{
    return timelineArea().getX() + (int) std::lround ((double) ticks * pixelsPerTick()) - scrollOffset.x;
}

juce::Rectangle<int> ArrangementView::laneArea (int lane) const
{
    const auto area = timelineArea();
    return {area.getX(), area.getY() + lane * laneHeight - scrollOffset.y, area.getWidth(), laneHeight};
}

juce::Rectangle<int> ArrangementView::tileArea (size_t index) const
{
    if (index >= arrangement.placements.size())
        return {};
    const auto& clip = arrangement.placements[index];
    const auto lane = laneArea (clip.lane);
    const int left = xOfTicks (clip.start);
    const int right = xOfTicks (clip.start + clip.length);
    return {left, lane.getY() + 3, std::max (2, right - left), laneHeight - 6};
}

bool ArrangementView::isLaneSilenced (int lane) const
{
    for (int guard = 0; lane >= 0 && lane < (int) arrangement.lanes.size() && guard < 64; ++guard)
    {
        const auto& entry = arrangement.lanes[(size_t) lane];
        if (entry.muted || entry.playMuted)
            return true;
        lane = entry.parentLane;
    }
    return false;
}

void ArrangementView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
    const auto area = timelineArea();

    // Ruler with its bar numbers.
    g.setColour (juce::Colour (panel));
    g.fillRect (area.getX(), 0, area.getWidth(), rulerHeight);
    g.setFont (uiFont (10.0f, false));
    int lastX = INT_MIN;
    for (const auto& bar : arrangement.barLines)
    {
        const int x = xOfTicks (bar.tick);
        // Lines closer than a few pixels would only grey the timeline.
        if (x < area.getX() || x > area.getRight() || x - lastX < (bar.isBar ? 24 : 8))
            continue;
        lastX = x;
        g.setColour (juce::Colour (bar.isBar ? line : 0xff262a30));
        g.drawVerticalLine (x, 0.0f, (float) getHeight());
        if (bar.isBar && bar.number.isNotEmpty())
        {
            g.setColour (juce::Colour (textDim));
            g.drawText (bar.number, x + 3, 0, 40, rulerHeight, juce::Justification::centredLeft);
        }
    }

    // Lanes: header names, silenced lanes dimmed.
    for (int i = 0; i < (int) arrangement.lanes.size(); ++i)
    {
        const auto lane = laneArea (i);
        if (lane.getBottom() < area.getY() || lane.getY() > getHeight())
            continue;
        const bool silenced = isLaneSilenced (i);
        g.setColour (juce::Colour (silenced ? 0xff141517 : (i % 2 == 0 ? 0xff1b1e22 : 0xff191b1f)));
        g.fillRect (lane.getIntersection (area));
    }
    g.saveState();
    g.reduceClipRegion (area);
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
    {
        const auto& clip = arrangement.placements[i];
        const auto tile = tileArea (i);
        if (!tile.intersects (area))
            continue;
        const bool silenced = clip.disabled || isLaneSilenced (clip.lane);
        auto colour = juce::Colour (clip.colour);
        if (silenced)
            colour = colour.withSaturation (0.0f).withMultipliedBrightness (0.45f);
        g.setColour (colour.withAlpha (0.85f));
        g.fillRoundedRectangle (tile.toFloat(), 3.0f);
        if (clip.sampleMissing)
        {
            // A dark band with a red line along the bottom: whatever the clip's colour.
            const auto band = tile.withTop (tile.getBottom() - missingBandHeight);
            g.setColour (juce::Colour (missingBand));
            g.fillRect (band);
            g.setColour (juce::Colour (missingRed));
            g.fillRect (band.withSizeKeepingCentre (band.getWidth(), 2));
        }
        g.setColour (juce::Colour (0xff101214));
        g.setFont (uiFont (11.0f, true));
        g.drawText (clip.name, tile.reduced (5, 2), juce::Justification::topLeft, true);
    }
    if (playTicks)
    {
        const int x = xOfTicks (*playTicks);
        g.setColour (juce::Colour (playHead));
        g.fillRect (x - 1, area.getY(), 2, area.getHeight());
    }
    g.restoreState();

    // Header column over everything that scrolled under it.
    g.setColour (juce::Colour (panel));
    g.fillRect (0, 0, headerWidth, getHeight());
    for (int i = 0; i < (int) arrangement.lanes.size(); ++i)
    {
        const auto lane = laneArea (i).withX (0).withWidth (headerWidth);
        if (lane.getBottom() < area.getY() || lane.getY() > getHeight())
            continue;
        const auto& entry = arrangement.lanes[(size_t) i];
        g.setColour (juce::Colour (entry.colour));
        g.fillRect (lane.getX(), lane.getY() + 4, 4, laneHeight - 8);
        g.setColour (juce::Colour (isLaneSilenced (i) ? textDim : text));
        g.setFont (uiFont (12.0f, false));
        g.drawText (entry.name, lane.reduced (12 + 12 * entry.depth, 0), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (line));
        g.drawHorizontalLine (lane.getBottom() - 1, 0.0f, (float) getWidth());
    }
    if (arrangement.lanes.empty())
    {
        g.setColour (juce::Colour (textDim));
        g.setFont (uiFont (13.0f, false));
        g.drawText (TRANS ("The arrangement holds no clips."), area, juce::Justification::centred);
    }
}

void ArrangementView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCtrlDown() || event.mods.isCommandDown())
    {
        if (wheel.isInertial || wheel.deltaY == 0.0f)
            return;
        const auto area = timelineArea();
        const int anchor = area.contains (event.getPosition()) ? event.x : area.getCentreX();
        zoomAt (zoomFactor * std::pow (2.0, 4.0 * wheel.deltaY), anchor);
        return;
    }
    if (event.mods.isShiftDown())
    {
        const float d = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
        scrollTo (scrollOffset.x - (int) std::lround (d * 138.0f), scrollOffset.y);
    }
    else
    {
        scrollTo (scrollOffset.x - (int) std::lround (wheel.deltaX * 138.0f),
                  scrollOffset.y - (int) std::lround (wheel.deltaY * 138.0f));
    }
    if (onUserScroll)
        onUserScroll();
}

// ---------------------------------------------------------------------------

void DetailRowsPage::setColumns (juce::StringArray newTitles, juce::Array<int> newWidths)
{
    titles = std::move (newTitles);
    widths = std::move (newWidths);
    repaint();
}

void DetailRowsPage::setRows (std::vector<Row> rows, const juce::String& emptyText)
{
    shown = std::move (rows);
    empty = emptyText;
    selected = -1;
    scrollY = 0;
    repaint();
}

void DetailRowsPage::setSelectedRow (int row)
{
    selected = row >= 0 && row < (int) shown.size() ? row : -1;
    repaint();
}

juce::Rectangle<int> DetailRowsPage::rowArea (int row) const
{
    return {0, rowHeight + row * rowHeight - scrollY, getWidth(), rowHeight};
}

void DetailRowsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (panel));
    g.fillRect (0, 0, getWidth(), rowHeight);
    g.setFont (uiFont (11.0f, true));
    g.setColour (juce::Colour (textDim));
    int x = 8;
    for (int c = 0; c < titles.size(); ++c)
    {
        g.drawText (titles[c], x, 0, widths[c] - 8, rowHeight, juce::Justification::centredLeft, true);
        x += widths[c];
    }
    g.saveState();
    g.reduceClipRegion (0, rowHeight, getWidth(), getHeight() - rowHeight);
    for (int r = 0; r < (int) shown.size(); ++r)
    {
        const auto area = rowArea (r);
        if (area.getBottom() < rowHeight || area.getY() > getHeight())
            continue;
        const auto& row = shown[(size_t) r];
        if (r == selected)
        {
            g.setColour (juce::Colour (0xff2b3a4d));
            g.fillRect (area);
        }
        if (row.warn)
        {
            g.setColour (juce::Colour (missingRed));
            g.fillRect (area.getX(), area.getY() + 4, 3, area.getHeight() - 8);
        }
        g.setFont (uiFont (12.0f, false));
        x = 8;
        for (int c = 0; c < row.cells.size() && c < widths.size(); ++c)
        {
            g.setColour (juce::Colour (row.warn && c + 1 == row.cells.size() ? missingRed : (row.dim ? textDim : text)));
            g.drawText (row.cells[c], x, area.getY(), widths[c] - 8, rowHeight, juce::Justification::centredLeft, true);
            x += widths[c];
        }
        g.setColour (juce::Colour (line));
        g.drawHorizontalLine (area.getBottom() - 1, 0.0f, (float) getWidth());
    }
    g.restoreState();
    if (shown.empty())
    {
        g.setColour (juce::Colour (textDim));
        g.setFont (uiFont (13.0f, false));
        g.drawText (empty, getLocalBounds().withTrimmedTop (rowHeight), juce::Justification::centred);
    }
}

void DetailRowsPage::mouseDown (const juce::MouseEvent& event)
{
    if (event.y < rowHeight)
        return;
    const int row = (event.y + scrollY - rowHeight) / rowHeight;
    if (row < 0 || row >= (int) shown.size())
        return;
    setSelectedRow (row);
    if (onRowClicked)
        onRowClicked (row);
}

void DetailRowsPage::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int content = (int) shown.size() * rowHeight;
    const int maxY = std::max (0, content - (getHeight() - rowHeight));
    scrollY = std::clamp (scrollY - (int) std::lround (wheel.deltaY * 3.0f * rowHeight), 0, maxY);
    repaint();
}

// ---------------------------------------------------------------------------

ProjectDetailView::ProjectDetailView()
    : back (TRANS ("Back"), 2), tabBar ({}, TRANS ("Project tabs"))
{
    setOpaque (true);
    addAndMakeVisible (back);
    addAndMakeVisible (tabBar);
    for (auto* page : std::initializer_list<juce::Component*>{&arrangement, &samples, &clips, &session, &plugins, &notes,
                                                               &instruments})
        addChildComponent (page);
    back.onClick = [this]
    {
        if (onBack)
            onBack();
    };
    tabBar.onTabChanged = [this] (int index)
    {
        if (index < 0 || index >= (int) tabIds.size())
            return;
        keptTabId = tabIds[(size_t) index];
        showPageOf (keptTabId);
        if (onTabChanged)
            onTabChanged (keptTabId);
    };
    samples.setColumns ({TRANS ("Sample"), TRANS ("Length"), TRANS ("Used by"), TRANS ("State")}, {320, 90, 200, 180});
    clips.setColumns ({TRANS ("Clip"), TRANS ("Track"), TRANS ("Notes"), TRANS ("Length")}, {280, 200, 90, 120});
    session.setColumns ({TRANS ("Scene"), TRANS ("Track"), TRANS ("Clip")}, {200, 200, 280});
    plugins.setColumns ({TRANS ("Plugin"), TRANS ("Kind"), TRANS ("Track")}, {300, 140, 240});
    notes.setColumns ({TRANS ("Note"), TRANS ("Details")}, {420, 420});
    instruments.setColumns ({TRANS ("Track"), TRANS ("Samples")}, {300, 300});
    samples.onRowClicked = [this] (int row)
    {
        if (model != nullptr && row < (int) model->sampleRows.size() && model->sampleRows[(size_t) row].missing
            && onLocateSample)
            onLocateSample (row);
    };
    notes.onRowClicked = [this] (int row) { findings.rowSelected (row); };
}

ProjectDetailView::~ProjectDetailView() = default;

void ProjectDetailView::setBackTitle (const juce::String& title)
{
    back.setButtonText (title);
    resized();
}

void ProjectDetailView::showLoading (const juce::String& projectName)
{
    name = projectName;
    facts = TRANS ("Reading the project...");
    loading = true;
    unreadable = false;
    repaint();
}

void ProjectDetailView::showNameOnly (const juce::String& projectName, const juce::String& why)
{
    if (model != nullptr)
        WorkerPool::discard (std::move (model));
    name = projectName;
    reason = why;
    facts.clear();
    loading = false;
    unreadable = true;
    tabIds.clear();
    tabBar.setTabs ({});
    tabBar.setVisible (false);
    showPageOf (-1);
    repaint();
}

void ProjectDetailView::showProject (std::shared_ptr<const ProjectDetails> details)
{
    // A large model takes a while to free: not on the message thread.
    if (model != nullptr)
        WorkerPool::discard (std::move (model));
    model = std::move (details);
    loading = false;
    unreadable = false;
    reason.clear();
    const auto& head = model->header;
    name = head.name;
    juce::StringArray parts;
    for (const auto& part : {head.applicationName + (head.applicationVersion.isEmpty() ? "" : " " + head.applicationVersion),
                             head.tempoText, head.timeSignatureText, head.missingSamplesText})
        if (part.trim().isNotEmpty())
            parts.add (part.trim());
    facts = parts.joinIntoString ("  \xc2\xb7  ");

    juce::StringArray captions;
    tabIds.clear();
    for (const auto& tab : model->tabs)
    {
        captions.add (tab.caption);
        tabIds.push_back (tab.tabId);
    }
    tabBar.setTabs (captions);
    tabBar.setVisible (!tabIds.empty());
    fillPages();
    const auto kept = std::find (tabIds.begin(), tabIds.end(), keptTabId);
    const int index = kept != tabIds.end() ? (int) (kept - tabIds.begin()) : 0;
    if (!tabIds.empty())
    {
        tabBar.setCurrentTab (index);
        showPageOf (tabIds[(size_t) index]);
    }
    resized();
    repaint();
}

void ProjectDetailView::fillPages()
{
    arrangement.setArrangement (model->arrangement);

    std::vector<DetailRowsPage::Row> rows;
    for (const auto& sample : model->sampleRows)
        rows.push_back ({{sample.name, cellOf (sample.lengthFact), cellOf (sample.usesFact),
                          sample.missing ? TRANS ("Missing - Locate...") : sample.statusText},
                         sample.missing, false});
    samples.setRows (std::move (rows), TRANS ("The project uses no samples."));

    rows.clear();
    for (const auto& clip : model->clipRows)
    {
        juce::String count;
        for (const auto& entry : model->clipTextEntries)
            if (entry.clipId == clip.clipId)
                count = entry.noteCountText;
        rows.push_back ({{clip.name, cellOf (clip.trackFact), count, cellOf (clip.lengthFact)}, false, false});
    }
    clips.setRows (std::move (rows), TRANS ("The project holds no MIDI clips."));

    rows.clear();
    const auto& grid = model->sessionGrid;
    for (const auto& cell : grid.cells)
    {
        const auto scene = cell.sceneIndex >= 0 && cell.sceneIndex < (int) grid.sceneCaptions.size()
                               ? grid.sceneCaptions[(size_t) cell.sceneIndex]
                               : juce::String();
        const auto track = cell.columnIndex >= 0 && cell.columnIndex < (int) grid.columns.size()
                               ? grid.columns[(size_t) cell.columnIndex].caption
                               : juce::String();
        rows.push_back ({{scene, track, cell.nameFact.value}, false, false});
    }
    session.setRows (std::move (rows), grid.emptyText.isNotEmpty() ? grid.emptyText : TRANS ("The project has no scenes."));

    rows.clear();
    for (const auto& device : model->plugins.devices)
        rows.push_back ({{juce::String::fromUTF8 (device.device.name.c_str()),
                          juce::String::fromUTF8 (device.device.role.value_or (device.device.format).c_str()),
                          device.trackName},
                         false, false});
    plugins.setRows (std::move (rows), TRANS ("The project uses no plugins."));

    findings.setNotes (model->importNotes);
    rows.clear();
    for (const auto& row : findings.shownRows())
        rows.push_back ({{row.text, row.detail}, false, !row.catalogued});
    notes.setRows (std::move (rows), TRANS ("The import reported nothing."));
    notes.setSelectedRow (findings.selectedRow());

    rows.clear();
    for (const auto& track : model->instrumentRows)
        rows.push_back ({{track.trackText, track.sampleCountText}, false, false});
    instruments.setRows (std::move (rows), TRANS ("No sampler instruments."));
}

juce::Component* ProjectDetailView::pageOf (int tabId)
{
    switch (tabId)
    {
        case 0: return &arrangement;
        case 1: return &samples;
        case 2: return &clips;
        case 3: return &session;
        case 4: return &plugins;
        case 5: return &notes;
        case 6: return &instruments;
        default: return nullptr;
    }
}

void ProjectDetailView::showPageOf (int tabId)
{
    auto* shown = pageOf (tabId);
    for (int id = 0; id <= 6; ++id)
        pageOf (id)->setVisible (pageOf (id) == shown);
}

int ProjectDetailView::currentTabId() const
{
    const int index = tabBar.getCurrentTab();
    return index >= 0 && index < (int) tabIds.size() ? tabIds[(size_t) index] : -1;
}

bool ProjectDetailView::showTab (int tabId)
{
    const auto found = std::find (tabIds.begin(), tabIds.end(), tabId);
    if (found == tabIds.end())
        return false;
    tabBar.setCurrentTab ((int) (found - tabIds.begin()));
    keptTabId = tabId;
    showPageOf (tabId);
    return true;
}

void ProjectDetailView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
    auto area = getLocalBounds().withTrimmedTop (topBarHeight).removeFromTop (headHeight).reduced (16, 4);
    g.setColour (juce::Colour (text));
    g.setFont (uiFont (18.0f, true));
    g.drawText (name, area.removeFromTop (28), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (unreadable ? missingRed : textDim));
    g.setFont (uiFont (12.0f, false));
    g.drawText (unreadable ? reason : facts, area, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (line));
    g.drawHorizontalLine (topBarHeight - 1, 0.0f, (float) getWidth());
}

void ProjectDetailView::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (topBarHeight).reduced (8, 6);
    back.setBounds (top.removeFromLeft (std::max (80, back.getIdealWidth())));
    area.removeFromTop (headHeight);
    tabBar.setBounds (area.removeFromTop (tabHeight).reduced (8, 0));
    for (int id = 0; id <= 6; ++id)
        pageOf (id)->setBounds (area);
}

} // namespace sarnik
