/*
 * Keeps the library's sound list on screen by turning the owner's projects into painted head lines
 * and child track rows. The data runs one way: setProjects stores it, filter picks the entries
 * that fit the search, rebuild makes the row components, and layoutRows places heads and rows and
 * asks for the tracks in view. The heads component keeps just geometry and looks project data up
 * in the list, while clicks travel back through toggleExpanded or the owner's events. Per-track
 * state lives in maps keyed by track id, because rows are destroyed and made anew whenever the
 * layout changes. filter has to run before rebuild, which works from the entries it leaves behind.
 */
#include "UI/Views/PluginOverview/PluginSoundListView.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Export/ExportSoundRows.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
/** Text compared with both sides' characters in upper case. */
bool containsText (const juce::String& text, const juce::String& needle)
{
    return text.toUpperCase().contains (needle.toUpperCase());
}

int widthUp (const juce::Font& font, const juce::String& text)
{
    return (int)std::ceil (font.getStringWidthFloat (text));
}

// A running counter rather than the time of day, so changing the system clock doesn't disturb a
// playhead started from it.
double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

// ---- heads

PluginSoundHeads::PluginSoundHeads (PluginSoundListView& owner) : list (owner) {}

// Has to stay in step with paint, which gives the chevron 24 pixels, the badge 22 and the gap 8.
// With x = 0 and a title width of 100, the area runs from 24 to 154.
juce::Rectangle<int> PluginSoundHeads::linkArea (const Head& head)
{
    return {head.x + 24, head.y, head.titleWidth + 30, head.height};
}

// Hover colour, tooltip and mouse cursor all rest on this one test. A head with tracks answers in
// its link area alone, since the remainder of the line toggles the section; a head without tracks
// answers over its full width.
std::int64_t PluginSoundHeads::projectToOpenAt (juce::Point<int> point) const
{
    for (const auto& head : heads)
    {
        const auto* project = list.projectOf (head.projectId);
        // The bounds test comes first because the link area can be wider than a very narrow head.
        if (project == nullptr || !juce::Rectangle<int> (head.x, head.y, head.width, head.height).contains (point))
            continue;
        if (linkArea (head).contains (point) || !project->hasTracks)
            return head.projectId;
    }
    return 0;
}

// With no open handler set, a click on the link falls back to toggling, and on a project without
// tracks it does nothing.
void PluginSoundHeads::headClicked (const Head& head, juce::Point<int> point)
{
    const auto* project = list.projectOf (head.projectId);
    if (project == nullptr)
        return;
    // Taken by value before any callback runs, as toggling lays the heads out again and an open
    // handler may change the projects.
    const auto id = head.projectId;
    if (linkArea (head).contains (point))
    {
        if (list.onOpenProject)
            list.onOpenProject (id);
        else if (project->hasTracks)
            list.toggleExpanded (id);
        return;
    }
    if (project->hasTracks)
        list.toggleExpanded (id);
    else if (list.onOpenProject)
        list.onOpenProject (id);
}

// Stores the hovered project in the list, where paint reads it back to pick the head's background
// colour.
void PluginSoundHeads::mouseMove (const juce::MouseEvent& event)
{
    list.setHoveredProject (projectToOpenAt (event.getPosition()));
    repaint();
    setTooltip (list.hoveredProject() != 0 ? TRANS ("Open this project in the Project library") : juce::String());
    repaint();
}

void PluginSoundHeads::mouseExit (const juce::MouseEvent&)
{
    list.setHoveredProject (0);
    setTooltip ({});
    repaint();
}

juce::MouseCursor PluginSoundHeads::getMouseCursor()
{
    return projectToOpenAt (getMouseXYRelative()) != 0 ? juce::MouseCursor::PointingHandCursor
                                                       : juce::MouseCursor::NormalCursor;
}

// Acts on release and ignores drags, so pressing on a head and moving away doesn't open or toggle
// anything.
void PluginSoundHeads::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || event.mouseWasDraggedSinceMouseDown())
        return;
    const auto point = event.getPosition();
    for (const auto& head : heads)
        if (juce::Rectangle<int> (head.x, head.y, head.width, head.height).contains (point))
        {
            const auto copy = head; // the click may rebuild the heads
            headClicked (copy, point);
            // The loop must end here: the click can clear and refill the vector being iterated.
            return;
        }
}

// Each part of a line takes what the parts before it left over, so narrow widths shrink to zero
// instead of going negative. At width 300 the title starts at 54 and 236 pixels remain for title
// and DAW name after the right margin of 10. A name 60 wide takes 62, and after a gap of 8 the
// title gets 166. headTitleWidth repeats this sum for the link area, so change both together.
void PluginSoundHeads::paint (juce::Graphics& g)
{
    const auto needle = list.searchText();
    for (const auto& head : heads)
    {
        const auto* project = list.projectOf (head.projectId);
        if (project == nullptr)
            continue;
        const int x = head.x, y = head.y, w = head.width, h = head.height;
        g.setColour (juce::Colour (head.projectId == list.hoveredProject() ? 0xff2a1f10 : 0xff212429));
        g.fillRect (x, y, w, h);
        g.setColour (juce::Colour (0xff333840));
        g.fillRect (x, y + h - 1, w, 1);

        const int c = std::min (w, 24);
        // The chevron sits in an 8 by 8 box centred in its column and points down when open, right
        // when closed. Projects without tracks leave the column empty, which keeps the badges
        // aligned.
        if (project->hasTracks)
        {
            const float gx = (float)x + (float)(c - 8) / 2.0f, gy = (float)y + (float)(h - 8) / 2.0f;
            juce::Path chevron;
            if (list.isExpanded (head.projectId))
                chevron.addTriangle (gx, gy + 1.5f, gx + 8.0f, gy + 1.5f, gx + 4.0f, gy + 7.5f);
            else
                chevron.addTriangle (gx + 1.5f, gy, gx + 1.5f, gy + 8.0f, gx + 7.5f, gy + 4.0f);
            g.setColour (juce::Colour (0xff8b9099));
            g.fillPath (chevron);
        }
        const int d = std::min (w - c, 22);
        drawDawBadge (g,
                      juce::Rectangle<float> ((float)(x + c + (d - 22) / 2), (float)(y + (h - 14) / 2), 22.0f, 14.0f),
                      project->sourceFormat, 9.0f);
        const int afterBadge = x + c + d;
        const int gap = std::min (8, std::max (0, x + w - afterBadge));
        const int u = afterBadge + gap;
        const int r = std::max (0, x + w - u);
        const int m = std::min (r, 10);
        const int rr = r - m;
        const auto small = uiFont (11.0f, false);
        // The DAW name gets at most half of the shared width, so a long one can't push the title
        // out.
        const int q = std::min ({rr, widthUp (small, project->dawName) + 2, rr / 2});
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (small);
        g.drawText (project->dawName, juce::Rectangle<int> (u + rr - q, y, q, h), juce::Justification::centredRight,
                    true);
        const int n = (rr - q) - std::min (rr - q, 8);
        drawTrackRowText (g, project->title, needle, juce::Rectangle<int> (u, y, n, h), uiFont (13.0f, true),
                          juce::Colour (0xffe6e8ea));
    }
}

// ---- the list

void PluginSoundListView::ScrollView::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}

void PluginSoundListView::Magnifier::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (list.search.getText().isNotEmpty() ? 0xffffa12e : 0xff8b9099));
    g.drawEllipse (2.0f, 2.0f, 9.0f, 9.0f, 1.5f);
    g.drawLine (10.0f, 10.0f, 14.0f, 14.0f, 1.5f);
}

// Wires the child controls to the list. The heads component is a member, so the viewport is told
// not to delete it.
PluginSoundListView::PluginSoundListView()
{
    scroll.setScrollBarsShown (true, false);
    scroll.setViewedComponent (&heads, false);
    // Runs for every change of the visible area, including those caused by resizing the content,
    // not just for the user's scrolling.
    scroll.onVisibleAreaChanged = [this]
    {
        if (onUserActivity)
            onUserActivity();
        requestVisibleTracks();
    };
    // Leaves room for the magnifier, which resized places 7 pixels into the field with a width of
    // 16 and so ends at 23.
    search.setLeftIndent (28);
    search.refresh();
    search.onTextChanged = [this] (const juce::String&) { searchEdited(); };
    search.onSearchCommitted = [this] (const juce::String& text)
    {
        // The list is filtered to the committed text before the owner hears of it, so a handler
        // sees matching entries.
        searchEdited();
        if (onSearchCommitted)
            onSearchCommitted (text);
    };
    search.onClearRecent = [this]
    {
        if (onClearRecentSearches)
            onClearRecentSearches();
    };
    // The icon lies over the search field; letting clicks through means a click on it still
    // reaches the field.
    magnifier.setInterceptsMouseClicks (false, false);
    useInNewProject.setCompact (true);
    useInNewProject.onClick = [this] { useSelection(); };
    useInNewProject.setEnabled (false);
    addAndMakeVisible (scroll);
    addAndMakeVisible (search);
    addAndMakeVisible (magnifier);
    addAndMakeVisible (useInNewProject);
}

PluginSoundListView::~PluginSoundListView()
{
    stopTimer();
    // Detaches the heads without deleting them. The rows go next, while the heads component that
    // is their parent still exists.
    scroll.setViewedComponent (nullptr, false);
    rows.clear();
}

juce::String PluginSoundListView::searchText() const
{
    // Because of the trimming, a field holding only spaces counts as no search throughout the
    // list.
    return const_cast<SearchField&> (search).getText().trim();
}

bool PluginSoundListView::hasSearchText() const
{
    return searchText().isNotEmpty();
}

int PluginSoundListView::trackCount() const
{
    int count = 0;
    for (const auto& project : projects)
        count += (int)project.tracks.size();
    return count;
}

// Returns a pointer into the project vector, valid until setProjects or setMessage replaces its
// contents. Don't hold it across a callback to the owner.
const SoundProjectRow* PluginSoundListView::projectOf (std::int64_t projectId) const
{
    for (const auto& project : projects)
        if (project.projectId == projectId)
            return &project;
    return nullptr;
}

const SoundTrackRow* PluginSoundListView::trackOf (std::int64_t projectId, std::int64_t trackId) const
{
    if (const auto* project = projectOf (projectId))
        for (const auto& track : project->tracks)
            if (track.trackId == trackId)
                return &track;
    return nullptr;
}

// Null means the search hides the project. The pointer goes stale with the next filter.
const PluginSoundListView::ShownEntry* PluginSoundListView::shownEntryOf (std::int64_t projectId) const
{
    for (const auto& entry : shown)
        if (entry.projectId == projectId)
            return &entry;
    return nullptr;
}

// Null is normal here: a track in a closed or filtered section has no row, which is why the
// setters below store a value first and update the row only if there is one.
ExportSoundTrackRow* PluginSoundListView::rowOf (std::int64_t trackId) const
{
    for (const auto& [id, row] : rows)
        if (id == trackId)
            return row.get();
    return nullptr;
}

// A title match keeps all of the project's tracks, otherwise only those whose names match.
// Searching "bass" shows "Bass demos" with its track "Pad", but "Night" with "Bass 1" and without
// its "Pad". With no search, projects without tracks are listed too.
void PluginSoundListView::filter()
{
    const auto needle = searchText();
    shown.clear();
    for (const auto& project : projects)
    {
        ShownEntry entry;
        entry.projectId = project.projectId;
        entry.nameMatched = needle.isNotEmpty() && containsText (project.title, needle);
        for (const auto& track : project.tracks)
            if (needle.isEmpty() || entry.nameMatched || containsText (track.name, needle))
                entry.trackIds.push_back (track.trackId);
        if (needle.isEmpty() || entry.nameMatched || !entry.trackIds.empty())
            shown.push_back (std::move (entry));
    }
}

// In a search the user's own toggles win, then a project found only through its tracks is open so
// that the hits can be seen. A project found by its title falls through to the state it has
// outside the search.
bool PluginSoundListView::isExpanded (std::int64_t projectId) const
{
    if (hasSearchText())
    {
        if (const auto found = searchOverrides.find (projectId); found != searchOverrides.end())
            return found->second;
        if (const auto* entry = shownEntryOf (projectId); entry != nullptr && !entry->nameMatched)
            return true;
    }
    return expandedIds.count (projectId) != 0;
}

// Recreates the rows only when the sequence of visible heads and tracks differs from the last one.
// Code that changes row contents under the same ids must clear layoutList first, or the old rows
// stay.
void PluginSoundListView::rebuild()
{
    const auto needle = searchText();
    std::vector<std::pair<std::int64_t, std::int64_t>> layout;
    for (const auto& entry : shown)
    {
        // Track id 0 marks the head line. An open project 7 with tracks 3 and 4 gives (7,0),
        // (7,3), (7,4); closed, it gives just (7,0).
        layout.emplace_back (entry.projectId, 0);
        if (isExpanded (entry.projectId))
            for (const auto id : entry.trackIds)
                layout.emplace_back (entry.projectId, id);
    }
    // Typing often leaves the same tracks visible, so the rows are kept and only receive the new
    // search text.
    if (layout == layoutList)
    {
        for (auto& [id, row] : rows)
        {
            row->searchText = needle;
            row->repaint();
        }
        layoutRows();
        return;
    }
    layoutList = std::move (layout);
    // The rows are taken out of their parent before the vector that owns them is cleared.
    for (auto& [id, row] : rows)
        heads.removeChildComponent (row.get());
    rows.clear();

    const auto warning = TRANS ("This project has tempo or time signature changes that are not known. The start "
                                "values are used, so the track may not line up with the original.");
    // Follows the order of the projects and their tracks, not of the shown entries. layoutRows
    // walks the same order and pairs rows by position, so the two loops must match.
    for (const auto& project : projects)
    {
        const auto* entry = shownEntryOf (project.projectId);
        if (entry == nullptr || !isExpanded (project.projectId))
            continue;
        for (const auto& track : project.tracks)
        {
            if (std::find (entry->trackIds.begin(), entry->trackIds.end(), track.trackId) == entry->trackIds.end())
                continue;
            // The callbacks capture the ids by value. References to the project or track would
            // dangle once the vectors are replaced.
            const auto projectId = project.projectId, trackId = track.trackId;
            auto row = std::make_unique<ExportSoundTrackRow> (
                track.name, track.previewKind, track.notePicture, track.previewLabel, track.matched,
                projectId == selectedProject && trackId == selectedTrack, track.matchNote,
                [this, projectId, trackId] { selectTrack (projectId, trackId, true); });
            row->onPlay = [this, projectId, trackId] { playTrack (projectId, trackId); };
            row->onStop = [this, trackId] { stopTrack (trackId); };
            row->onSeek = [this, projectId, trackId] (double f) { playTrackFrom (projectId, trackId, f); };
            row->onDragAudio = [this, projectId, trackId] (juce::Component* source)
            {
                if (onRenderOrDrag)
                    onRenderOrDrag (projectId, trackId, source);
            };
            row->onDragMidi = [this, projectId, trackId] (juce::Component* source)
            {
                if (onDragMidi)
                    onDragMidi (projectId, trackId, source);
            };
            // Raises the same event as an audio drag but with a null component, so a handler must
            // cope with having no drag source.
            row->onAudioPress = [this, projectId, trackId]
            {
                if (onRenderOrDrag)
                    onRenderOrDrag (projectId, trackId, nullptr);
            };
            row->showPlayhead = notesMotion;
            row->build();
            row->badgeText = track.formatLabel;
            if (track.picturePossible)
            {
                row->attachLookTile (track.matched);
                row->onLook = [this, projectId, trackId]
                {
                    if (onShowPicture)
                        onShowPicture (projectId, trackId);
                };
                // From here on, the state reported earlier is put back from the maps, since this
                // row is new and knows nothing of renders, pictures or notes that arrived before
                // it existed.
                if (const auto state = lookStates.find (trackId); state != lookStates.end())
                    row->setLookState (state->second);
                if (const auto picture = lookPictures.find (trackId); picture != lookPictures.end())
                    row->setLookPicture (picture->second);
            }
            row->searchText = needle;
            const auto rowWarning = project.tempoMapMissing ? warning : juce::String();
            if (rowWarning.isNotEmpty())
                row->setCellTooltips (rowWarning);
            // The audio cell gets its own text with the tempo warning on a second line, so that
            // neither message is lost.
            if (track.infoText.isNotEmpty())
                row->setAudioCellTooltip (track.infoText +
                                          (rowWarning.isNotEmpty() ? "\n" + rowWarning : juce::String()));
            if (const auto length = previewLengths.find (trackId); length != previewLengths.end())
                row->previewLength = length->second;
            if (const auto note = soundNotes.find (trackId); note != soundNotes.end())
                row->setPreviewNote (note->second);
            // An entry in the map means a render is running; setPreviewState removes it when the
            // render ends.
            if (const auto render = renderProgress.find (trackId); render != renderProgress.end())
                row->setRenderState (render->second, true);
            if (readyIds.count (trackId) != 0)
                row->setReadyToDrag (true);
            heads.addAndMakeVisible (*row);
            rows.emplace_back (trackId, std::move (row));
        }
    }
    // A changed preview kind can make the selected track usable or not, so the button is checked
    // again.
    updateUseButton();
    // Also gives the new rows their bounds, because it ends in layoutRows.
    refreshRowStatus();
}

// The 72 is the sum of 24 chevron, 22 badge, 8 gap, 8 before the DAW name and 10 margin. At width
// 300 with a name 60 wide, at most 300 - (62 + 72) = 166 is left; a shorter title takes its own
// width plus 2.
int PluginSoundListView::headTitleWidth (const SoundProjectRow& project, int width)
{
    const int a = widthUp (uiFont (11.0f, false), project.dawName);
    const int b = widthUp (uiFont (13.0f, true), project.title);
    return std::max (0, std::min (b + 2, width - (std::min (a + 2, (width - 64) / 2) + 72)));
}

// Stacks heads 32 pixels high and rows of their preferred height from the top down, and sets the
// content height to the total. Safe to call with no rows or before rebuild has caught up with a
// new filter.
void PluginSoundListView::layoutRows()
{
    // The scroll bar's width is set aside even when no bar shows, so the rows don't change width
    // as sections open.
    int width = scroll.getWidth() - scroll.getScrollBarThickness();
    if (width < 2)
        width = 1;
    heads.heads.clear();
    int y = 0;
    size_t next = 0;
    for (const auto& project : projects)
    {
        const auto* entry = shownEntryOf (project.projectId);
        if (entry == nullptr)
            continue;
        heads.heads.push_back ({project.projectId, 0, y, width, 32, headTitleWidth (project, width)});
        y += 32;
        if (!isExpanded (project.projectId))
            continue;
        for (const auto& track : project.tracks)
        {
            // Rows are consumed in order. A track without a row at this position, such as one the
            // search hides, is skipped without advancing.
            if (next >= rows.size() || rows[next].first != track.trackId)
                continue;
            auto& row = *rows[next].second;
            const int height = row.preferredHeight (width);
            row.setBounds (0, y, width, height);
            y += height;
            ++next;
        }
    }
    // The head list must be complete by now: resizing the content can make the viewport report a
    // new visible area, which reads that list.
    heads.setSize (width, y);
    heads.repaint();
    requestVisibleTracks();
}

// Asks the owner once per project for track data, and only for open sections that touch the
// visible area. The ids stay in the requested set until setProjects clears it.
void PluginSoundListView::requestVisibleTracks()
{
    if (!onLoadTrackRows)
        return;
    const auto area = scroll.getViewArea();
    std::vector<std::int64_t> collected;
    const auto& list = heads.heads;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto id = list[i].projectId;
        const int top = list[i].y;
        // A section reaches to the next head, or to the end of the content for the last one. With
        // heads at 0 and 232 and a view from 200 to 500, both sections count as visible.
        const int end = i + 1 < list.size() ? list[i + 1].y : heads.getHeight();
        if (!isExpanded (id) || requested.count (id) != 0)
            continue;
        if (top < area.getBottom() && area.getY() < end)
            collected.push_back (id);
    }
    // The ids are collected first because a handler may answer at once and rebuild the head list.
    // Marking each one before its call stops such a nested pass from asking again.
    for (const auto id : collected)
    {
        requested.insert (id);
        if (onLoadTrackRows)
            onLoadTrackRows (id);
    }
}

// Looks in all projects, not just the shown ones, so a selection hidden by the search or a closed
// section still counts.
bool PluginSoundListView::selectionUsable() const
{
    const auto* track = trackOf (selectedProject, selectedTrack);
    return track != nullptr && track->matched && track->previewKind != 0;
}

void PluginSoundListView::updateUseButton()
{
    useInNewProject.setEnabled (selectionUsable());
}

// Selecting another track ends a running preview and drops all status texts. Selecting the current
// track again returns early and leaves its preview playing.
void PluginSoundListView::selectTrack (std::int64_t projectId, std::int64_t trackId, bool byUser)
{
    if (projectId == selectedProject && trackId == selectedTrack)
        return;
    // The stop event goes out while the old selection and preview key still stand; they are reset
    // afterwards.
    if (previewActive && onStop)
        onStop();
    stopTimer();
    statusTexts.clear();
    previewActive = false;
    previewKey = 0;
    progress = 0.0;
    selectedProject = projectId;
    selectedTrack = trackId;
    for (auto& [id, row] : rows)
        row->setSelected (id == trackId);
    refreshRowStatus();
    if (onCurrentTrackChanged)
        onCurrentTrackChanged (projectId, trackId);
    updateUseButton();
    // byUser is false when playTrack selects, so starting a preview changes the current track
    // without counting as a choice.
    if (selectionUsable() && byUser && onTrackChosen)
        onTrackChosen (projectId, trackId);
}

void PluginSoundListView::playTrack (std::int64_t projectId, std::int64_t trackId)
{
    selectTrack (projectId, trackId, false);
    // Matters when the track was already selected, as selectTrack then returned without stopping.
    // After a real change the preview is already inactive and no second stop is sent.
    if (previewActive && onStop)
        onStop();
    // The key is set before the owner starts, since previewProgress drops reports for other
    // tracks.
    previewStatus (trackId, TRANS ("Preparing preview"), true);
    if (onPlayLooped)
        onPlayLooped (projectId, trackId);
}

void PluginSoundListView::stopTrack (std::int64_t trackId)
{
    if (onStop)
        onStop();
    previewStatus (trackId, {}, false);
}

// Moves the playhead at once instead of waiting for the owner. If this track is already playing,
// the owner just gets the new position; otherwise the other preview is stopped first. The
// selection stays as it is.
void PluginSoundListView::playTrackFrom (std::int64_t projectId, std::int64_t trackId, double fraction)
{
    if (auto* row = rowOf (trackId))
        row->restartPlayhead (fraction, nowSeconds());
    if (!(previewActive && previewKey == trackId))
    {
        if (previewActive && onStop)
            onStop();
        previewStatus (trackId, TRANS ("Preparing preview"), true);
    }
    if (onPlayFrom)
        onPlayFrom (projectId, trackId, fraction);
}

void PluginSoundListView::useSelection()
{
    if (trackOf (selectedProject, selectedTrack) != nullptr && onUseInNewProject)
        onUseInNewProject (selectedProject, selectedTrack);
}

void PluginSoundListView::toggleExpanded (std::int64_t projectId)
{
    const bool open = isExpanded (projectId);
    if (onUserActivity)
        onUserActivity();
    // In a search the toggle goes into the overrides only, so clearing the search brings back the
    // sections as they were before.
    if (hasSearchText())
        searchOverrides[projectId] = !open;
    else if (open)
        expandedIds.erase (projectId);
    else
        expandedIds.insert (projectId);
    rebuild();
    if (!open)
        requestVisibleTracks();
}

void PluginSoundListView::setAllExpanded (bool open)
{
    // Kept for the next setProjects, which opens the new sections or leaves them closed by this
    // flag.
    expandByDefault = open;
    if (hasSearchText())
        for (const auto& entry : shown)
            searchOverrides[entry.projectId] = open;
    else
    {
        expandedIds.clear();
        if (open)
            for (const auto& project : projects)
                expandedIds.insert (project.projectId);
    }
    rebuild();
    requestVisibleTracks();
    if (onAllExpandedChanged)
        onAllExpandedChanged (open);
}

bool PluginSoundListView::allExpanded() const
{
    // all_of is true for an empty range, so the empty list needs its own answer.
    if (shown.empty())
        return false;
    return std::all_of (shown.begin(), shown.end(), [this] (const ShownEntry& e) { return isExpanded (e.projectId); });
}

void PluginSoundListView::searchEdited()
{
    // The overrides last while one search text is edited into another and are dropped once the
    // field is empty.
    if (!hasSearchText())
        searchOverrides.clear();
    // resized reads the filtered entries to decide whether the scroll view shows, so the filter
    // must come before it.
    filter();
    magnifier.repaint();
    resized();
    rebuild();
    heads.repaint();
    repaint();
    if (onContentChanged)
        onContentChanged();
}

// Starts over with new projects: everything keyed by the old ids is dropped, while the search text
// stays and is applied to the new ones.
void PluginSoundListView::setProjects (std::vector<SoundProjectRow> given)
{
    stopTimer();
    for (auto& project : given)
        project.hasTracks = !project.tracks.empty();
    projects = std::move (given);
    hovered = 0;
    messageText = {};
    expandedIds.clear();
    selectedProject = selectedTrack = 0;
    previewKey = 0;
    statusTexts.clear();
    soundNotes.clear();
    previewLengths.clear();
    renderProgress.clear();
    readyIds.clear();
    lookStates.clear();
    lookPictures.clear();
    requested.clear();
    previewActive = false;
    progress = 0.0;
    if (expandByDefault)
        for (const auto& project : projects)
            expandedIds.insert (project.projectId);
    filter();
    layoutList.clear();
    rebuild();
    resized();
    scroll.setViewPosition (0, 0);
    requestVisibleTracks();
    if (onContentChanged)
        onContentChanged();
}

// A text takes the place of the whole list and empties it. An empty text only removes the message;
// the projects have to come back through setProjects.
void PluginSoundListView::setMessage (const juce::String& text)
{
    messageText = text;
    hovered = 0;
    if (text.isNotEmpty() && !projects.empty())
    {
        if (previewActive && onStop)
            onStop();
        stopTimer();
        projects.clear();
        shown.clear();
        // The old layout stays for the rebuild to compare, so that it removes the rows.
        expandedIds.clear();
        statusTexts.clear();
        soundNotes.clear();
        previewLengths.clear();
        previewActive = false;
        previewKey = 0;
        selectedProject = selectedTrack = 0;
        rebuild();
    }
    scroll.setVisible (messageText.isEmpty());
    resized();
    repaint();
    if (onContentChanged)
        onContentChanged();
}

void PluginSoundListView::setNote (const juce::String& text)
{
    noteText = text;
    repaint();
}

juce::String PluginSoundListView::noteShown() const
{
    return noteText.isNotEmpty() ? noteText : TRANS ("Instrument only, without the track's effects.");
}

// Fills in previews that arrive after the projects. Updates whose track id isn't in the project
// are ignored.
void PluginSoundListView::setTrackResult (std::int64_t projectId, const std::vector<TrackPreview>& updates)
{
    for (auto& project : projects)
    {
        if (project.projectId != projectId)
            continue;
        for (auto& track : project.tracks)
            for (const auto& update : updates)
                if (update.trackId == track.trackId)
                {
                    track.notePicture = update.notePicture;
                    track.previewLabel = update.label;
                    // An unmatched track keeps its kind, though it still takes the new note
                    // picture and label.
                    if (track.matched)
                        track.previewKind = update.kind;
                }
    }
    // The ids are unchanged, so without this rebuild would keep the rows with their old pictures
    // and labels.
    layoutList.clear();
    rebuild();
}

// A value means a render is running at that progress, and no value means it has ended.
void PluginSoundListView::setPreviewState (std::int64_t trackId, std::optional<double> value)
{
    if (value.has_value())
        renderProgress[trackId] = *value;
    else
        renderProgress.erase (trackId);
    if (auto* row = rowOf (trackId))
        row->setRenderState (value.value_or (0.0), value.has_value());
}

void PluginSoundListView::setReadyToDrag (std::int64_t trackId, bool ready)
{
    if (ready)
        readyIds.insert (trackId);
    else
        readyIds.erase (trackId);
    if (auto* row = rowOf (trackId))
        row->setReadyToDrag (ready);
}

// Track id 0 clears the texts of all tracks; any other id touches only its own. An empty text
// removes the entry.
void PluginSoundListView::previewStatus (std::int64_t trackId, const juce::String& text, bool active)
{
    if (trackId == 0)
        statusTexts.clear();
    else if (text.isNotEmpty())
        statusTexts[trackId] = text;
    else
        statusTexts.erase (trackId);
    previewKey = trackId;
    previewActive = active;
    // The timer runs just while a preview is active, and going inactive also resets the progress.
    if (active)
        startTimerHz (30);
    else
    {
        progress = 0.0;
        stopTimer();
    }
    refreshRowStatus();
}

void PluginSoundListView::previewProgress (std::int64_t trackId, double fraction)
{
    // Late reports from a preview that was stopped or replaced would otherwise move the wrong
    // row's progress.
    if (trackId != previewKey || !previewActive)
        return;
    progress = juce::jlimit (0.0, 1.0, fraction);
    refreshRowStatus();
}

void PluginSoundListView::previewLength (std::int64_t trackId, double seconds)
{
    previewLengths[trackId] = seconds;
    if (auto* row = rowOf (trackId))
        row->previewLength = seconds;
}

void PluginSoundListView::previewNote (std::int64_t trackId, const juce::String& text)
{
    if (text.isNotEmpty())
        soundNotes[trackId] = text;
    else
        soundNotes.erase (trackId);
    if (auto* row = rowOf (trackId))
        row->setPreviewNote (text);
    // Row heights are asked for again, as the note is part of what the row shows.
    layoutRows();
}

// At most one track id counts as playing, but other rows may still show a status text.
void PluginSoundListView::refreshRowStatus()
{
    for (auto& [id, row] : rows)
    {
        const auto found = statusTexts.find (id);
        const bool playing = previewActive && id == previewKey;
        row->setPreviewStatus (found != statusTexts.end() ? found->second : juce::String(), playing,
                               playing ? progress : 0.0);
    }
    layoutRows();
}

const std::vector<PreviewProject>& PluginSoundListView::lookProjects() const
{
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::vector<PreviewProject> none;
    return lookSource != nullptr ? *lookSource : none;
}

void PluginSoundListView::setLookState (std::int64_t trackId, int state)
{
    lookStates[trackId] = state;
    if (auto* row = rowOf (trackId))
        row->setLookState (state);
}

void PluginSoundListView::setLookPicture (std::int64_t trackId, const juce::Image& thumbnail)
{
    lookPictures[trackId] = thumbnail;
    if (auto* row = rowOf (trackId))
        row->setLookPicture (thumbnail);
}

std::optional<juce::Rectangle<int>> PluginSoundListView::topLevelScreenBounds() const
{
    const auto* top = getTopLevelComponent();
    if (top == nullptr || !top->isOnDesktop())
        return std::nullopt;
    return top->getScreenBounds();
}

void PluginSoundListView::setNotesMotion (bool on)
{
    notesMotion = on;
    for (auto& [id, row] : rows)
    {
        row->showPlayhead = on;
        row->repaint();
    }
}

// Raised about 30 times a second while a preview is active, not once at its end, so a handler must
// expect repeated calls.
void PluginSoundListView::timerCallback()
{
    if (onPreviewEnded)
        onPreviewEnded();
}

// Splits the area into a panel and a bar of up to 30 pixels below it, 6 apart. At 400 by 300 the
// bar starts at 270 and the panel is 264 high.
void PluginSoundListView::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    if (messageText.isNotEmpty())
    {
        panelArea = bounds;
        footerArea = {};
        for (juce::Component* child : {(juce::Component*)&useInNewProject, (juce::Component*)&search,
                                       (juce::Component*)&magnifier, (juce::Component*)&scroll})
            child->setVisible (false);
        layoutRows();
        return;
    }
    const int b = std::min (h, 30);
    const int barTop = y + h - b;
    panelArea = {x, y, w, h - b - std::min (6, h - b)};
    search.setVisible (true);
    magnifier.setVisible (true);
    const int s = std::min (panelArea.getHeight(), 44);
    search.setBounds (panelArea.getX() + 10, panelArea.getY() + 6, std::max (0, panelArea.getWidth() - 20),
                      std::max (0, s - 12));
    magnifier.setBounds (search.getX() + 7, search.getY() + search.getHeight() / 2 - 8, 16, 16);
    // For a panel 264 high the scroll view gets 264 - 44 - 2 = 218 pixels from 45 down, ending at
    // 263, inside the panel's border line.
    scroll.setBounds (panelArea.getX() + 1, panelArea.getY() + 45, std::max (0, panelArea.getWidth() - 2),
                      std::max (0, panelArea.getHeight() - s - 2));
    scroll.setVisible (!shown.empty());
    // Projects that only use the plugin as an effect have no sound to take along.
    useInNewProject.setVisible (std::any_of (projects.begin(), projects.end(),
                                             [] (const SoundProjectRow& p) { return !p.tracks.empty(); }));
    // The button never takes more than half the width; the note gets the rest less a gap of 6.
    const int bw = std::min (useInNewProject.getIdealWidth(), w / 2);
    const int bh = SarnikButton::heightFor (true);
    useInNewProject.setBounds (x + w - bw, barTop + (b - bh) / 2, bw, bh);
    footerArea = {x, barTop, w - bw - std::min (6, w - bw), b};
    layoutRows();
}

void PluginSoundListView::paint (juce::Graphics& g)
{
    const auto needle = searchText();
    // Before there is a project, a message or a search, not even the panel frame is drawn.
    if (projects.empty() && messageText.isEmpty() && needle.isEmpty())
        return;
    const auto panel = panelArea.toFloat();
    g.setColour (juce::Colour (0xff17191c));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (juce::Colour (0xff333840));
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, std::max (0.0f, panel.getWidth() - 1.0f),
                            std::max (0.0f, panel.getHeight() - 1.0f), 4.0f, 1.0f);
    const int px = panelArea.getX(), py = panelArea.getY(), pw = panelArea.getWidth(), ph = panelArea.getHeight();
    if (messageText.isNotEmpty())
    {
        juce::AttributedString text;
        text.append (messageText, uiFont (11.0f, false), juce::Colour (0xff8b9099));
        text.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        layout.createLayout (text, (float)std::max (40, pw - 20));
        layout.draw (g,
                     juce::Rectangle<int> (px + 10, py + 10, std::max (0, pw - 20), std::max (0, ph - 20)).toFloat());
        return;
    }
    if (needle.isNotEmpty() && shown.empty())
    {
        // Measures what is left below the search bar. A panel 264 high gives 220 - 52 = 168: the
        // first line takes 20 and the hint the 144 after a gap of 4.
        const int a = std::max (0, std::max (0, ph - 44) - 52);
        const int t = std::min (20, a);
        const int width = std::max (0, pw - 28);
        g.setColour (juce::Colour (0xffb4b9c0));
        g.setFont (uiFont (13.0f, true));
        // The query is put in after translation, so each language can place it where its sentence
        // needs it.
        g.drawText (TRANS ("No project or track matches \"QUERY\".").replace ("QUERY", needle),
                    juce::Rectangle<int> (px + 14, py + 70, width, t), juce::Justification::centredTop, true);
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        g.drawText (TRANS ("Check the spelling or clear the search."),
                    juce::Rectangle<int> (px + 14, py + 70 + t + 4, width, std::max (0, a - t - 4)),
                    juce::Justification::centredTop, true);
    }
    juce::AttributedString note;
    note.append (noteShown(), uiFont (11.0f, false), juce::Colour (0xff8b9099));
    juce::TextLayout layout;
    layout.createLayout (note, (float)std::max (40, footerArea.getWidth()));
    // The note is centred as one 16 pixel line, which puts it 7 pixels down in a bar of 30.
    layout.draw (g, juce::Rectangle<int> (footerArea.getX(), footerArea.getY() + (footerArea.getHeight() - 16) / 2,
                                          footerArea.getWidth(), 16)
                        .toFloat());
}

} // namespace sarnik
