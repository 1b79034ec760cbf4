/*
 * Lets the user choose an instrument, then a project and one of its tracks as the source of a
 * preset, and preview the tracks. The owner pushes data in through the setters and hears of
 * choices through callbacks. selectedProject and selectedTrack hold the selection, with -1 for
 * both meaning the default preset. refresh rebuilds the row components from that state and brings
 * previews, summary and layout up to date. setContext must come before setProjectRows, and the
 * selection before setInstrumentList, because the later call evaluates what the earlier one
 * stored.
 */
#include "UI/Views/Export/ExportSoundPickerWindow.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Both columnWidths and dragColumnDivider hold the second column to this.
constexpr int minimumSecondColumn = 200;

bool isDigitsOrMinus (const juce::String& text)
{
    // An empty token is refused, so that placeWindow does not take it for a 0.
    return text.isNotEmpty() && text.containsOnly ("-0123456789");
}
} // namespace

void ColumnDivider::mouseDrag (const juce::MouseEvent& event)
{
    // The divider moves while it is dragged, so its own coordinates would shift under the mouse.
    // The parent's stay fixed and are what dragColumnDivider expects.
    if (onDrag && getParentComponent() != nullptr)
        onDrag (event.getEventRelativeTo (getParentComponent()).x);
}

ExportSoundPickerWindow::ExportSoundPickerWindow (juce::Component* anchorComponent)
    // On the desktop only once presented: the native title bar, set on a window already on the
    // desktop, maps it on X11 though it is hidden.
    : juce::DocumentWindow (TRANS ("Instrument for MIDI tracks"), juce::Colour (0xff212429),
                            juce::DocumentWindow::closeButton, false),
      anchor (anchorComponent)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (760, 480, 10000, 10000);

    titleLabel.setText (TRANS ("Instrument for MIDI tracks"), juce::dontSendNotification);
    titleLabel.setFont (uiFont (19.0f, false));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe6e8ea));
    hintLabel.setFont (uiFont (12.0f, false));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8b9099));
    hintLabel.setMinimumHorizontalScale (1.0f);
    hintLabel.setJustificationType (juce::Justification::topLeft);
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8b9099));
    for (auto* note : {&projectsNoteLabel, &tracksNoteLabel})
    {
        note->setFont (uiFont (11.0f, false));
        note->setColour (juce::Label::textColourId, juce::Colour (0xff8b9099));
        note->setMinimumHorizontalScale (1.0f);
        note->setJustificationType (juce::Justification::topLeft);
    }
    projectsContent.addAndMakeVisible (projectsNoteLabel);
    tracksContent.addAndMakeVisible (tracksNoteLabel);

    search.setTextToShowWhenEmpty (TRANS ("Search projects and tracks"), juce::Colour (0xff8b9099));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff121417));
    search.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff333840));
    search.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffff8c00));
    search.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe6e8ea));
    search.onTextChange = [this]
    {
        // Kept in lower case, because refresh compares it with lower-cased titles and track names.
        searchText = search.getText().toLowerCase();
        refresh();
    };
    search.onEscapeKey = [this] { closePicker(); };

    for (auto* view : {&projectsView, &tracksView})
    {
        view->setScrollBarsShown (true, false);
        view->setScrollBarThickness (6);
        view->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff454b56));
    }
    projectsView.setViewedComponent (&projectsContent, false);
    tracksView.setViewedComponent (&tracksContent, false);

    for (int i = 0; i < 3; ++i)
    {
        steps[i].number = i + 1;
        content.addAndMakeVisible (steps[i]);
    }
    // The dividers are children of content, so x arrives in content coordinates.
    divider0.onDrag = [this] (int x) { dragColumnDivider (0, x); };
    divider1.onDrag = [this] (int x) { dragColumnDivider (1, x); };
    cancel.onClick = [this] { closePicker(); };
    useThis.onClick = [this] { useChosen(); };
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&titleLabel, &hintLabel, &search, &statusLabel, &projectsView,
                                                 &tracksView, &divider0, &divider1, &cancel, &useThis})
        content.addAndMakeVisible (child);

    setContentNonOwned (&content, false);
    setSize (900, 600);
    midiTrackCount = 0;
    rebuildSummary();
    // Even an empty list yields the default preset row, so the window has something selected from
    // the start.
    setProjectRows ({});
}

ExportSoundPickerWindow::~ExportSoundPickerWindow()
{
    // The owner saves before it deletes the window; hiding on the way out stores nothing.
    onSaveState = nullptr;
    stopTimer();
    // The contents are members that the viewports do not own; they are detached while both sides
    // still exist.
    projectsView.setViewedComponent (nullptr, false);
    tracksView.setViewedComponent (nullptr, false);
    clearContentComponent();
}

void ExportSoundPickerWindow::activity()
{
    // The owner's preview player stops on every user step.
    if (onStop)
        onStop();
}

std::int64_t ExportSoundPickerWindow::projectRowId (int index) const
{
    // The index counts projects as they were given, not the rows left by a search. Outside the
    // range the id is 0.
    return index >= 0 && index < (int)projects.size() ? projects[(size_t)index].projectId : 0;
}

bool ExportSoundPickerWindow::hasVst3OrClapChoice() const
{
    // For these two formats the default preset gets a track row with demo notes and is announced
    // through onPrepare.
    return choiceId.startsWith ("vst3:") || choiceId.startsWith ("clap:");
}

// ---- new projects and the rows

void ExportSoundPickerWindow::setProjectRows (std::vector<SoundProjectRow> rows)
{
    activity();
    busy = false;
    // Status texts, notes and progress belong to tracks of the old rows and would show up on a new
    // track with the same id.
    previewKey = 0;
    previewText = {};
    statusByKey.clear();
    noteByKey.clear();
    progress = 0.0;
    stopTimer();
    projects = std::move (rows);
    statusText = {};
    readingSettings = false;
    selectedProject = selectedTrack = -1;
    // The project given to setContext is looked up by its id, and the first match wins.
    for (size_t i = 0; i < projects.size(); ++i)
        if (projects[i].projectId == preselectedProjectId)
        {
            selectedProject = (int)i;
            break;
        }
    selectedProjectRow = selectedProject;
    // The rows must exist before a track is selected, and they are needed as well when no
    // preselected track is found.
    refresh();
    if (selectedProject >= 0)
    {
        const auto& tracks = projects[(size_t)selectedProject].tracks;
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].trackId == preselectedTrackId)
            {
                // selectTrack refuses an unmatched track; the project then stays selected without
                // a track.
                selectTrack ((int)i);
                break;
            }
        // With a project selected the default preset is not in play, so it is not announced.
        return;
    }
    if (pluginChosen && hasVst3OrClapChoice() && onPrepare)
        onPrepare (-1, -1);
}

void ExportSoundPickerWindow::refresh()
{
    // The row components are rebuilt from scratch, so whatever they show has to come from the
    // window's own state. That is why updateTrackRows follows further down.
    for (auto& row : projectRows)
        projectsContent.removeChildComponent (row.get());
    for (auto& row : trackRows)
        tracksContent.removeChildComponent (row.get());
    projectRows.clear();
    trackRows.clear();
    visibleProjects.clear();

    // This row stands first and is not subject to the search. Row 0 is therefore the default
    // preset, and row n is projects[visibleProjects[n - 1]].
    projectRows.push_back (std::make_unique<ExportSoundProjectRow> (
        TRANS ("Default preset"), TRANS ("PLUGIN as it opens").replace ("PLUGIN", instrumentName),
        selectedProject == -1, [this] { selectDefaultPreset(); }, TRANS ("Plugin default")));
    if (pluginChosen)
        for (size_t i = 0; i < projects.size(); ++i)
        {
            const auto& project = projects[i];
            // A project stays if its title or one of its track names contains the text: "bass"
            // keeps a project "Night" with a track "Bass 1". A selected project that is filtered
            // out remains selected.
            if (searchText.isNotEmpty())
            {
                bool match = project.title.toLowerCase().contains (searchText);
                for (const auto& track : project.tracks)
                    match = match || track.name.toLowerCase().contains (searchText);
                if (!match)
                    continue;
            }
            visibleProjects.push_back ((int)i);
            const int index = (int)i;
            projectRows.push_back (std::make_unique<ExportSoundProjectRow> (
                project.title, project.subtitle, index == selectedProject, [this, index] { selectProject (index); }));
        }
    for (auto& row : projectRows)
        projectsContent.addAndMakeVisible (*row);

    // The default preset has no track of its own, so a single row with demo notes stands in. Its
    // callbacks pass -1, the same value that trackKey returns while no project is selected.
    if (pluginChosen && selectedProject < 0 && hasVst3OrClapChoice())
    {
        auto row = std::make_unique<ExportSoundTrackRow> (TRANS ("Default preset"), 2, demoNotes, TRANS ("Demo notes"),
                                                          true, true, juce::String(), [] {});
        row->onPlay = [this] { playRow (-1); };
        row->onStop = [this] { stopRow (-1); };
        trackRows.push_back (std::move (row));
    }
    else if (pluginChosen && selectedProject >= 0 && projects[(size_t)selectedProject].hasTracks)
    {
        const auto& tracks = projects[(size_t)selectedProject].tracks;
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const auto& track = tracks[i];
            // Tracks are not filtered, so the index of a row equals the index of its track. Other
            // methods rely on that.
            const int index = (int)i;
            auto row = std::make_unique<ExportSoundTrackRow> (track.name, track.previewKind, track.notePicture,
                                                              track.previewLabel, track.matched, index == selectedTrack,
                                                              track.matchNote, [this, index] { selectTrack (index); });
            row->onPlay = [this, index] { playRow (index); };
            row->onStop = [this, index] { stopRow (index); };
            trackRows.push_back (std::move (row));
        }
    }
    for (auto& row : trackRows)
        tracksContent.addAndMakeVisible (*row);

    juce::String projectsNoteText;
    // Held back while projects are still loading, when an empty list says nothing about the
    // library.
    if (!loadingProjects && projects.empty() && pluginChosen)
        projectsNoteText = TRANS ("No project in your library uses PLUGIN yet. The default preset is the only choice.")
                               .replace ("PLUGIN", instrumentName);
    projectsNoteLabel.setText (projectsNoteText, juce::dontSendNotification);
    juce::String tracksNoteText;
    // The previewKind of 2 is also what the demo row above is built with.
    if (pluginChosen && selectedProject >= 0 && selectedTrack >= 0 &&
        selectedTrack < (int)projects[(size_t)selectedProject].tracks.size() &&
        projects[(size_t)selectedProject].tracks[(size_t)selectedTrack].previewKind == 2)
        tracksNoteText =
            TRANS ("This track has no notes of its own. Play uses demo notes, so you can still hear the preset.");
    tracksNoteLabel.setText (tracksNoteText, juce::dontSendNotification);
    statusLabel.setText (statusText, juce::dontSendNotification);
    // The new rows get back the status and note stored under their keys. The layout comes last, as
    // it depends on the rows and on whether the two notes have text.
    updateTrackRows();
    rebuildSummary();
    layoutBody();
}

void ExportSoundPickerWindow::rebuildProjectRows()
{
    refresh();
}

ExportSoundProjectRow* ExportSoundPickerWindow::projectRow (int index) const
{
    // The index counts the rows on show, with the default preset at 0, so during a search it
    // differs from the index in projects.
    return index >= 0 && index < (int)projectRows.size() ? projectRows[(size_t)index].get() : nullptr;
}

ExportSoundTrackRow* ExportSoundPickerWindow::trackRow (int index) const
{
    return index >= 0 && index < (int)trackRows.size() ? trackRows[(size_t)index].get() : nullptr;
}

std::int64_t ExportSoundPickerWindow::trackKey (int index) const
{
    // The default preset answers to -1 whatever the index, and an index outside the tracks gives
    // 0. Status, note and progress are stored and matched by this key rather than by row, so they
    // survive a rebuild.
    if (selectedProject < 0)
        return -1;
    const auto& tracks = projects[(size_t)selectedProject].tracks;
    return index >= 0 && index < (int)tracks.size() ? tracks[(size_t)index].trackId : 0;
}

juce::String ExportSoundPickerWindow::playButtonText (int index) const
{
    if (trackRow (index) == nullptr)
        return {};
    // One preview runs at a time, so at most the row with the current key offers "Stop".
    return busy && trackKey (index) == previewKey ? TRANS ("Stop") : TRANS ("Play");
}

// ---- selection

void ExportSoundPickerWindow::selectDefaultPreset()
{
    // The selection is frozen while settings are being read; selectProject and selectTrack refuse
    // in the same way.
    if (readingSettings)
        return;
    activity();
    statusByKey.clear();
    selectedProject = selectedTrack = -1;
    selectedProjectRow = -1;
    busy = false;
    // The rows are rebuilt before the owner hears of the selection, so its callback finds the
    // window up to date.
    refresh();
    announceSelection();
}

void ExportSoundPickerWindow::selectProject (int index)
{
    if (readingSettings || index < 0 || index >= (int)projects.size())
        return;
    activity();
    busy = false;
    previewText = {};
    statusByKey.clear();
    selectedProject = index;
    selectedProjectRow = index;
    previewKey = 0;
    progress = 0.0;
    // A track index from the previous project must not carry over. Until a track is picked, the
    // refresh that follows disables the button for using the choice.
    selectedTrack = -1;
    refresh();
    // Copied before selectTrack runs the owner's onPrepare, so that onProjectRow names the project
    // picked here even if that callback changes the rows.
    const auto projectId = projects[(size_t)index].projectId;
    // A project with a single track leaves nothing to choose; selectTrack still refuses it when
    // the track is unmatched.
    if (projects[(size_t)index].tracks.size() == 1)
        selectTrack (0);
    if (onProjectRow)
        onProjectRow (projectId);
}

void ExportSoundPickerWindow::selectTrack (int index)
{
    if (readingSettings || selectedProject < 0)
        return;
    const auto& tracks = projects[(size_t)selectedProject].tracks;
    // Unmatched tracks are listed but cannot be selected.
    if (index < 0 || index >= (int)tracks.size() || !tracks[(size_t)index].matched)
        return;
    activity();
    busy = false;
    previewText = {};
    statusByKey.clear();
    selectedTrack = index;
    previewKey = 0;
    progress = 0.0;
    refresh();
    rebuildSummary();
    useThis.setEnabled (!choiceUnavailable);
    announceSelection();
}

void ExportSoundPickerWindow::announceSelection()
{
    if (!onPrepare || !pluginChosen)
        return;
    // A track is announced by its two ids and the default preset by -1 and -1. A project without a
    // selected track is not announced, as there is no preset to prepare yet.
    if (selectedProject >= 0 && selectedTrack >= 0)
        onPrepare (projects[(size_t)selectedProject].projectId,
                   projects[(size_t)selectedProject].tracks[(size_t)selectedTrack].trackId);
    else if (selectedProject < 0 && hasVst3OrClapChoice())
        onPrepare (-1, -1);
}

void ExportSoundPickerWindow::stopShownPreview()
{
    // The text of a preview that has already ended stays; a running one loses its text, its
    // progress and its timer.
    if (busy)
        previewStatus (previewKey, {}, false);
}

void ExportSoundPickerWindow::useChosen()
{
    activity();
    stopShownPreview();
    // Checked here as well as in the button's enabled state, because the method does not rely on
    // how it was reached.
    if (readingSettings || choiceUnavailable)
        return;
    // A project without a selected track falls through both branches and reports nothing. The
    // window stays open unless a callback hides it.
    if (selectedProject < 0)
    {
        if (onUseDefault)
            onUseDefault();
    }
    else if (selectedTrack >= 0 && onUseTrack)
        onUseTrack (projects[(size_t)selectedProject].projectId,
                    projects[(size_t)selectedProject].tracks[(size_t)selectedTrack].trackId);
}

void ExportSoundPickerWindow::closePicker()
{
    activity();
    stopShownPreview();
    // The owner is told while the window is still visible. Hiding it afterwards makes
    // visibilityChanged store position and column widths.
    if (onClosed)
        onClosed();
    setVisible (false);
}

void ExportSoundPickerWindow::closeButtonPressed()
{
    closePicker();
}

bool ExportSoundPickerWindow::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so that they can travel on to further handlers.
    if (key != juce::KeyPress::escapeKey)
        return false;
    closePicker();
    return true;
}

void ExportSoundPickerWindow::updateUseButton()
{
    // The default preset needs no track, so the lack of one blocks the button just for a selected
    // project.
    const bool projectWithoutTrack = selectedProject >= 0 && selectedTrack < 0;
    useThis.setEnabled (!readingSettings && !choiceUnavailable && !projectWithoutTrack);
}

// ---- preview

void ExportSoundPickerWindow::playRow (int index)
{
    // A preview that is still running is stopped before the next one claims the shared key and
    // progress.
    if (busy)
        activity();
    const auto key = index < 0 ? -1 : trackKey (index);
    // Set before onPlay, so that a status which the owner reports from inside the callback is not
    // overwritten by this one.
    previewStatus (key, TRANS ("Preparing preview"), true);
    if (onPlay)
    {
        if (index < 0)
            onPlay (-1, -1);
        else
            onPlay (projects[(size_t)selectedProject].projectId, key);
    }
}

void ExportSoundPickerWindow::stopRow (int index)
{
    activity();
    previewStatus (index < 0 ? -1 : trackKey (index), {}, false);
}

void ExportSoundPickerWindow::previewStatus (std::int64_t key, const juce::String& text, bool isBusy)
{
    previewKey = key;
    previewText = text;
    // Texts are kept per key, whereas the busy state is shared. A call with key 7, a message and
    // false leaves the message on that row while its button returns to "Play".
    if (text.isNotEmpty())
        statusByKey[key] = text;
    else
        statusByKey.erase (key);
    busy = isBusy;
    // The timer calls onTick about every 30 ms and runs while a preview is busy.
    if (busy)
        startTimer (30);
    else
    {
        progress = 0.0;
        stopTimer();
    }
    updateTrackRows();
}

void ExportSoundPickerWindow::previewNote (std::int64_t key, const juce::String& text)
{
    // Notes are kept apart from status texts: choosing another row clears the status texts, while
    // notes last until they are emptied or new project rows arrive.
    if (text.isNotEmpty())
        noteByKey[key] = text;
    else
        noteByKey.erase (key);
    updateTrackRows();
}

void ExportSoundPickerWindow::previewProgress (std::int64_t key, double fraction)
{
    // Late progress of a preview that was stopped or replaced is dropped. What is accepted is held
    // between 0 and 1, so 1.2 becomes 1.
    if (key != previewKey || !busy)
        return;
    progress = juce::jlimit (0.0, 1.0, fraction);
    updateTrackRows();
}

void ExportSoundPickerWindow::timerCallback()
{
    if (onTick)
        onTick();
}

void ExportSoundPickerWindow::updateTrackRows()
{
    for (int i = 0; i < (int)trackRows.size(); ++i)
    {
        const auto key = trackKey (i);
        const auto found = statusByKey.find (key);
        // A key without an entry gets an empty text, which clears whatever the row showed before.
        trackRows[(size_t)i]->setPreviewStatus (found != statusByKey.end() ? found->second : juce::String(),
                                                busy && key == previewKey, progress);
        const auto note = noteByKey.find (key);
        trackRows[(size_t)i]->setPreviewNote (note != noteByKey.end() ? note->second : juce::String());
    }
    // The rows are measured again after their texts were set, and those below move accordingly.
    layoutTrackRows();
}

// ---- setters

void ExportSoundPickerWindow::setTrackPresets (std::int64_t projectId, const std::vector<TrackPreview>& previews)
{
    // The previews are matched by project and track id and written into the stored tracks, so they
    // outlast later rebuilds. Tracks without a matching preview keep what they had.
    for (auto& project : projects)
        if (project.projectId == projectId)
            for (auto& track : project.tracks)
                for (const auto& preview : previews)
                    if (preview.trackId == track.trackId)
                    {
                        track.notePicture = preview.notePicture;
                        track.previewLabel = preview.label;
                        track.previewKind = preview.kind;
                    }
    refresh();
}

void ExportSoundPickerWindow::setLoadingProjects (bool loading)
{
    // setProjectRows does not reset this flag. It ends with a call with false or with
    // setStatusText; until then the note about a library without projects is held back.
    loadingProjects = loading;
    statusText = loading ? TRANS ("Loading projects") : juce::String();
    statusLabel.setText (statusText, juce::dontSendNotification);
    refresh();
}

void ExportSoundPickerWindow::setReadingSettings (bool reading)
{
    // While this is set, no preset can be selected or used. New project rows clear it too.
    readingSettings = reading;
    statusText = reading ? TRANS ("Reading settings") : juce::String();
    statusLabel.setText (statusText, juce::dontSendNotification);
    updateUseButton();
}

void ExportSoundPickerWindow::setStatusText (const juce::String& text)
{
    statusText = text;
    statusLabel.setText (text, juce::dontSendNotification);
    // A status text of the owner's replaces the loading message, so loading counts as finished.
    loadingProjects = false;
}

void ExportSoundPickerWindow::setInstrumentName (const juce::String& name)
{
    // The project rows and the note take the new name at the next refresh.
    instrumentName = name;
    hintLabel.setText (TRANS ("Pick an instrument, then a preset from one of your projects. Presets are used exactly "
                              "as they were saved there."),
                       juce::dontSendNotification);
}

ExportInstrumentSelection ExportSoundPickerWindow::currentChoice() const
{
    return {choiceId, choiceName, choiceVendor, choiceMissing, defaultSynthAvailable, choiceUnavailable};
}

void ExportSoundPickerWindow::setSelection (const juce::String& pluginId, const juce::String& name,
                                            const juce::String& vendor)
{
    choiceId = pluginId;
    choiceName = name;
    choiceVendor = vendor;
    // Whether the new choice is on offer is not known until setInstrumentList compares it with the
    // items.
    choiceUnavailable = false;
    if (instrumentListView != nullptr)
        instrumentListView->setSelection (currentChoice());
    updateUseButton();
}

void ExportSoundPickerWindow::setChoiceMissing (bool missing)
{
    // A missing choice is not marked unavailable as well; setInstrumentList keeps the two states
    // apart in the same way.
    choiceMissing = missing;
    choiceUnavailable = false;
    if (instrumentListView != nullptr)
        instrumentListView->setSelection (currentChoice());
    updateUseButton();
}

void ExportSoundPickerWindow::setFlStudioTarget (bool flStudio)
{
    defaultSynthAvailable = flStudio;
    if (instrumentListView != nullptr)
        instrumentListView->setSelection (currentChoice());
}

void ExportSoundPickerWindow::setProjectListShown (bool shown)
{
    // Set before the rows are emptied, because the refresh inside setProjectRows already reads it.
    // Without a chosen plugin it lists the default preset alone.
    pluginChosen = shown;
    if (!shown)
        setProjectRows ({});
    refresh();
}

void ExportSoundPickerWindow::setContext (std::optional<std::int64_t> projectId, std::optional<std::int64_t> trackId)
{
    // Stored for the next setProjectRows, with 0 standing for no preselection; the present
    // selection does not change.
    preselectedProjectId = projectId.value_or (0);
    preselectedTrackId = trackId.value_or (0);
}

void ExportSoundPickerWindow::setDemoPicture (NotePicture picture)
{
    demoNotes = std::move (picture);
    refresh();
}

bool ExportSoundPickerWindow::isChoiceOffered (const std::vector<ExportInstrumentItem>& items) const
{
    for (const auto& item : items)
    {
        // An equal id settles the match at once, without a look at name or vendor.
        if (choiceId.isNotEmpty() && item.pluginId == choiceId)
            return true;
        // An item without an id is matched by name, format and vendor: format "vst3" fits a choice
        // id that starts with "vst3:". If the item knows no vendor at all, name and format are
        // enough.
        if (choiceId.isNotEmpty() && item.pluginId.isEmpty() && item.name == choiceName &&
            choiceId.startsWith (item.format + ":") &&
            (item.shownVendor() == choiceVendor || (item.vendor.isEmpty() && item.fileVendor.isEmpty())))
            return true;
        // A choice without an id has just its name and vendor to go by.
        if (choiceId.isEmpty() && item.name == choiceName && item.shownVendor() == choiceVendor)
            return true;
    }
    return false;
}

void ExportSoundPickerWindow::setInstrumentList (std::vector<ExportInstrumentItem> items,
                                                 std::function<bool (int)> choose)
{
    const bool hasChoice = choiceId.isNotEmpty() || choiceName.isNotEmpty();
    const bool offered = isChoiceOffered (items);
    // Worked out before the new list is built, as currentChoice passes it on. An empty choice is
    // not unavailable, and a missing one is already reported as such.
    choiceUnavailable = hasChoice && !offered && !choiceMissing;
    if (instrumentListView != nullptr)
        content.removeChildComponent (instrumentListView.get());
    // The old list is destroyed before the items it was built from are replaced.
    instrumentListView.reset();
    instruments = std::move (items);
    onChooseInstrument = std::move (choose);
    instrumentListView = std::make_unique<ExportInstrumentList> (
        instruments, currentChoice(),
        [this] (int index) { return onChooseInstrument ? onChooseInstrument (index) : false; },
        [this] { closePicker(); }, nullptr);
    content.addAndMakeVisible (*instrumentListView);
    // The new list was added on top and covers the left 3 pixels of the first divider, which would
    // no longer take the mouse there.
    divider0.toFront (false);
    divider1.toFront (false);
    updateUseButton();
    layoutBody();
}

bool ExportSoundPickerWindow::hasSameInstruments (const std::vector<ExportInstrumentItem>& items) const
{
    // The comparison goes position by position, so the same items in another order count as
    // different. Usage counts are left out, as setUsageCounts can update them without a new list.
    if (items.size() != instruments.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& a = items[i];
        const auto& b = instruments[i];
        if (a.name != b.name || a.pluginId != b.pluginId || a.file != b.file || a.format != b.format ||
            a.shownVendor() != b.shownVendor() || a.usable != b.usable)
            return false;
    }
    return true;
}

void ExportSoundPickerWindow::setUsageCounts (const std::vector<std::int32_t>& counts)
{
    // The counts belong to the instruments by position; with another length they cannot be
    // assigned and are ignored.
    if (counts.size() != instruments.size())
        return;
    for (size_t i = 0; i < counts.size(); ++i)
        instruments[i].projectCount = counts[i];
    if (instrumentListView != nullptr)
        instrumentListView->rebuildRows (true);
}

// ---- the summary

void ExportSoundPickerWindow::rebuildSummary()
{
    summary.clear();
    const bool hasProject = selectedProject >= 0 && selectedProject < (int)projects.size();
    const auto* project = hasProject ? &projects[(size_t)selectedProject] : nullptr;
    const bool hasTrack = project != nullptr && selectedTrack >= 0 && selectedTrack < (int)project->tracks.size();
    // A project without a track is no complete choice, so the summary stays empty until one is
    // selected.
    if (project != nullptr && !hasTrack)
    {
        content.repaint();
        return;
    }
    summary.emplace_back (TRANS ("Instrument"), choiceName);
    if (hasTrack)
    {
        summary.emplace_back (TRANS ("Preset from track"), project->tracks[(size_t)selectedTrack].name);
        summary.emplace_back (TRANS ("In project"), project->title);
    }
    else
        summary.emplace_back (TRANS ("Preset"), TRANS ("Default preset"));
    // A negative count leaves this entry out; 0 is shown as a number of tracks, and 1 has a text
    // of its own.
    if (midiTrackCount >= 0)
        summary.emplace_back (TRANS ("Used for"),
                              midiTrackCount == 1
                                  ? TRANS ("1 MIDI track")
                                  : TRANS ("COUNT MIDI tracks").replace ("COUNT", juce::String (midiTrackCount)));
    content.repaint();
}

juce::StringArray ExportSoundPickerWindow::summaryTexts() const
{
    juce::StringArray texts;
    for (const auto& [label, value] : summary)
        texts.add (label + "=" + value);
    return texts;
}

// ---- showing, hiding and the saved state

void ExportSoundPickerWindow::present()
{
    // The screen of the anchor decides where the window may go. Without one, the area found
    // earlier stays in force and placeWindow falls back to the primary display.
    if (anchor != nullptr)
        if (const auto* display =
                juce::Desktop::getInstance().getDisplays().getDisplayForRect (anchor->getScreenBounds()))
            screenArea = display->userArea;
    // Runs when the window is first presented; the size set here holds unless placeWindow finds a
    // stored one.
    if (!isOnDesktop())
    {
        setSize (900, 600);
        addToDesktop();
    }
    // A window that is already open stays where the user has put it and is merely brought to the
    // front.
    if (!isVisible())
        placeWindow();
    rebuildSummary();
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
}

void ExportSoundPickerWindow::hidePicker()
{
    // Unlike closePicker, this neither stops the preview nor calls onClosed. The window state is
    // still saved, through visibilityChanged.
    setVisible (false);
}

void ExportSoundPickerWindow::repaintPicker()
{
    content.repaint();
}

void ExportSoundPickerWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    // Saving hangs on the window being hidden, so it covers the different ways of closing it.
    if (!isVisible())
        saveWindowState();
}

void ExportSoundPickerWindow::saveWindowState()
{
    // Also kept in the member, so that the next present places the window here without help from
    // the owner.
    windowState = getWindowStateAsString();
    if (onSaveState)
        onSaveState (windowState, columnsText());
}

juce::String ExportSoundPickerWindow::columnsText() const
{
    // Empty as long as the default widths apply, so that they keep adapting to the window after a
    // restart.
    return columnWidth1 > 0 ? juce::String (columnWidth1) + "," + juce::String (columnWidth2) : juce::String();
}

void ExportSoundPickerWindow::restoreState (const juce::String& state, const juce::String& columns)
{
    windowState = state;
    // Reset first, so that a text which fails the checks below leaves the default widths.
    columnWidth1 = columnWidth2 = 0;
    juce::StringArray parts;
    parts.addTokens (columns, ",", {});
    if (parts.size() == 2)
    {
        const auto a = parts[0].trim(), b = parts[1].trim();
        const bool whole =
            a.containsOnly ("-0123456789") && b.containsOnly ("-0123456789") && a.isNotEmpty() && b.isNotEmpty();
        const auto first = a.getLargeIntValue(), second = b.getLargeIntValue();
        // Both values must be numbers of at least 200: "270,260" is accepted, while "270" alone or
        // "150,260" is not. The upper cap keeps the sum within an int, and columnWidths later fits
        // the pair to the window.
        if (whole && first >= 200 && second >= 200)
        {
            columnWidth1 = (int)std::min<juce::int64> (first, 1000000);
            columnWidth2 = (int)std::min<juce::int64> (second, 1000000);
        }
    }
    layoutBody();
}

bool ExportSoundPickerWindow::placeWindow()
{
    juce::StringArray parts;
    parts.addTokens (windowState, " \t\r\n", {});
    parts.removeEmptyStrings();
    // JUCE puts "fs" in front of the state of a full-screen window; without it the four numbers
    // for position and size come first.
    if (!parts.isEmpty() && parts[0].startsWithIgnoreCase ("fs"))
        parts.remove (0);
    std::optional<juce::Point<int>> storedPosition;
    std::optional<juce::Point<int>> storedSize;
    if (parts.size() >= 4 && isDigitsOrMinus (parts[0]) && isDigitsOrMinus (parts[1]) && isDigitsOrMinus (parts[2]) &&
        isDigitsOrMinus (parts[3]))
    {
        storedPosition = juce::Point<int> (parts[0].getIntValue(), parts[1].getIntValue());
        storedSize = juce::Point<int> (parts[2].getIntValue(), parts[3].getIntValue());
    }
    auto area = screenArea;
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            area = main->userArea;
    if (area.isEmpty())
        area = screenArea;
    // The size goes first, because the position is then fitted to the screen with the window's
    // actual width and height.
    if (storedPosition && storedSize && storedSize->x > 0 && storedSize->y > 0)
        setSize (storedSize->x, storedSize->y);
    const auto position = keepWindowOnScreen (storedPosition, getWidth(), getHeight(), area);
    setTopLeftPosition (position);
    // True when a stored position was used unchanged, false when there was none or it had to be
    // moved.
    return storedPosition.has_value() && position == *storedPosition;
}

// ---- layout

int ExportSoundPickerWindow::minimumInstrumentColumnWidth() const
{
    // The 52 are the 44 before the heading's text and the 8 after it, as in headingBounds. The two
    // sort buttons share that line, so a longer translation widens the column.
    int minimum = (int)std::ceil (uiFont (14.0f, true).getStringWidthFloat (TRANS ("Instrument"))) + 52;
    if (instrumentListView != nullptr)
        minimum += ExportInstrumentList::sortButtonWidth (instrumentListView->alphabeticButton()) +
                   ExportInstrumentList::sortButtonWidth (instrumentListView->mostUsedButton()) + 12;
    return std::max (200, minimum);
}

std::pair<int, int> ExportSoundPickerWindow::columnWidths() const
{
    const int width = content.getWidth();
    const int minimum = minimumInstrumentColumnWidth();
    // Below a width of 900 the default columns give up half of the lost width each, down to their
    // lower limits. At 760 the shrink is 70: the first column stops at 250, the second at 200.
    const int shrink = width < 900 ? (900 - width) / 2 : 0;
    int w1 = columnWidth1 > 0 ? columnWidth1 : std::max (250, 270 - shrink);
    w1 = std::max (minimum, w1);
    int w2 = columnWidth2 > 0 ? columnWidth2 : 260 - shrink;
    w2 = std::max (minimumSecondColumn, w2);
    // The 236 are two margins of 18 plus 200 that remain for the third column.
    const int available = width - 236;
    if (w1 + w2 > available)
    {
        const int divisor = w1 + w2 - minimum - minimumSecondColumn;
        if (divisor == 0)
            w1 = minimum;
        else
            w1 = minimum + (int)std::lround ((double)(available - minimum - minimumSecondColumn) *
                                             (double)(w1 - minimum) / (double)divisor);
        w2 = available - w1;
    }
    return {w1, w2};
}

void ExportSoundPickerWindow::dragColumnDivider (int which, int x)
{
    auto [w1, w2] = columnWidths();
    const int limit = content.getWidth() - 236;
    if (which == 0)
    {
        const int minimum = minimumInstrumentColumnWidth();
        // The column starts at 18, hence the subtraction. With a width of 900 and a second column
        // of 260 the limit is 664 - 260 = 404, so a drag to x 500 stops there. The inner max keeps
        // the upper bound from falling below the lower one.
        w1 = juce::jlimit (minimum, std::max (minimum, limit - w2), x - 18);
    }
    else
        w2 = juce::jlimit (minimumSecondColumn, std::max (minimumSecondColumn, limit - w1), x - (w1 + 18));
    // Both widths are stored even though one divider moved; from here on neither follows the
    // defaults.
    columnWidth1 = w1;
    columnWidth2 = w2;
    layoutBody();
    content.repaint();
}

void ExportSoundPickerWindow::resized()
{
    // The base class gives content its new size first, which layoutBody then reads.
    juce::DocumentWindow::resized();
    layoutBody();
}

void ExportSoundPickerWindow::Body::resized()
{
    picker.layoutBody();
}

void ExportSoundPickerWindow::Body::paint (juce::Graphics& g)
{
    picker.paintBody (g);
}

void ExportSoundPickerWindow::layoutBody()
{
    const int width = content.getWidth(), height = content.getHeight();
    const auto inner = content.getLocalBounds().reduced (18);
    titleLabel.setBounds (inner.getX(), inner.getY(), inner.getWidth(), 30);
    hintLabel.setBounds (inner.getX(), inner.getY() + 30, inner.getWidth(), 38);
    hintBottom = hintLabel.getBottom();
    // The columns end 8 above the bottom strip of 54. At a content height of 600 they run from 94
    // to 538; in a very low window the top is pulled up to the bottom, so the height does not turn
    // negative.
    const int top = std::min (hintBottom + 8, height - 62);
    const int bottom = height - 62;
    const int columnHeight = std::max (0, bottom - top);

    const int stripTop = height - 54;
    useThis.setBounds (width - 18 - 112, stripTop + 12, 112, 30);
    cancel.setBounds (useThis.getX() - 8 - 78, stripTop + 12, 78, 30);
    summaryArea = {18, height - 42, std::max (0, cancel.getX() - 16 - 18), 30};

    const auto [w1, w2] = columnWidths();
    const juce::Rectangle<int> column1 (18, top, std::min (inner.getWidth(), w1), columnHeight);
    // The second and third columns take what is left inside the margins, down to 0, so a narrow
    // window cuts them off instead of pushing them over the edge.
    const int rest2 = std::max (0, inner.getRight() - column1.getRight());
    const juce::Rectangle<int> column2 (column1.getRight(), top, std::min (rest2, w2), columnHeight);
    const juce::Rectangle<int> column3 (column2.getRight(), top, std::max (0, inner.getRight() - column2.getRight()),
                                        columnHeight);
    const juce::Rectangle<int> columns[] = {column1, column2, column3};
    for (int i = 0; i < 3; ++i)
        steps[i].setBounds (columns[i].getX() + 12, top + 8, 24, 24);
    if (instrumentListView != nullptr)
        instrumentListView->setBounds (column1);
    search.setBounds (column2.getX() + 12, top + 48, std::max (0, column2.getWidth() - 20), 30);
    statusLabel.setBounds (column3.getX() + 8, top + 48, std::max (0, column3.getWidth() - 16), 30);
    const int viewTop = top + 84;
    const int viewHeight = std::max (0, bottom - viewTop);
    projectsView.setBounds (column2.getX(), viewTop, column2.getWidth(), viewHeight);
    tracksView.setBounds (column3.getX(), viewTop, column3.getWidth(), viewHeight);

    // Room for the scroll bar is set aside whether it shows or not, so the rows keep their width
    // when it appears.
    const int projectsWidth = std::max (1, projectsView.getWidth() - projectsView.getScrollBarThickness());
    for (size_t i = 0; i < projectRows.size(); ++i)
        projectRows[i]->setBounds (0, (int)i * 48, projectsWidth, 48);
    const int rowsHeight = (int)projectRows.size() * 48;
    const bool noteShown = projectsNoteLabel.getText().isNotEmpty();
    projectsNoteLabel.setBounds (10, rowsHeight + 6, projectsWidth - 20, noteShown ? 64 : 0);
    projectsContent.setSize (projectsWidth, rowsHeight + (noteShown ? 64 : 0));
    layoutTrackRows();

    const int dividerTop = hintBottom + 8;
    const int dividerBottom = tracksView.getBottom();
    // Each divider is 6 wide and lies across the line that paintBody draws at w1 + 18, which gives
    // the mouse more to grab than one pixel.
    divider0.setBounds (w1 + 15, dividerTop, 6, std::max (0, dividerBottom - dividerTop));
    divider1.setBounds (w1 + w2 + 15, dividerTop, 6, std::max (0, dividerBottom - dividerTop));
    // refresh ends in this method, so a changed selection also reaches the button here.
    updateUseButton();
}

void ExportSoundPickerWindow::layoutTrackRows()
{
    const int width = std::max (1, tracksView.getWidth() - tracksView.getScrollBarThickness());
    int y = 0;
    for (auto& row : trackRows)
    {
        // Track rows differ in height, so each one is asked and stacked below the last. This part
        // is separate from layoutBody so that preview updates can move the track rows alone.
        const int height = row->preferredHeight (width);
        row->setBounds (0, y, width, height);
        y += height;
    }
    const bool noteShown = tracksNoteLabel.getText().isNotEmpty();
    tracksNoteLabel.setBounds (10, y + 6, width - 20, noteShown ? 48 : 0);
    tracksContent.setSize (width, y + (noteShown ? 48 : 0));
}

juce::Rectangle<int> ExportSoundPickerWindow::headingBounds (int column) const
{
    const auto [w1, w2] = columnWidths();
    const int width = content.getWidth();
    const int lefts[] = {18, w1 + 18, w1 + w2 + 18};
    if (column < 0 || column > 2)
        return {};
    int right = 0;
    // The first heading shares its line with the sort buttons of the list and ends before them;
    // the others may run to the end of their column.
    if (column == 0)
        right = instrumentListView != nullptr
                    ? instrumentListView->getX() + instrumentListView->alphabeticButton().getX()
                    : w1 + 18;
    else if (column == 1)
        right = w1 + w2 + 18;
    else
        right = width - 18;
    // The 44 leave room for the step badge. With columns of 270 and 260 the middle heading starts
    // at 332 and is 548 - 8 - 332 = 208 wide.
    const int x = lefts[column] + 44;
    return {x, hintBottom + 8, std::max (0, right - 8 - x), 40};
}

void ExportSoundPickerWindow::paintBody (juce::Graphics& g)
{
    const int width = content.getWidth();
    g.fillAll (juce::Colour (0xff17191c));
    const auto [w1, w2] = columnWidths();
    const int from = hintBottom + 8, to = tracksView.getBottom();
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (w1 + 18, from, 1, std::max (0, to - from));
    g.fillRect (w1 + w2 + 18, from, 1, std::max (0, to - from));
    // The line runs along the last pixel row of the headings, which are 40 high.
    g.fillRect (18, hintBottom + 47, std::max (0, width - 36), 1);
    const juce::String headings[] = {TRANS ("Instrument"), TRANS ("Preset from"), TRANS ("Track")};
    g.setColour (juce::Colour (0xffe6e8ea));
    g.setFont (uiFont (14.0f, true));
    for (int i = 0; i < 3; ++i)
        g.drawText (headings[i], headingBounds (i), juce::Justification::centredLeft, true);
    paintSummary (g);
}

void ExportSoundPickerWindow::paintSummary (juce::Graphics& g)
{
    const int width = content.getWidth(), height = content.getHeight();
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, height - 54, width, 1);
    const auto labelFont = uiFont (10.0f, false), valueFont = uiFont (12.0f, true);
    std::vector<int> widths;
    int total = 0;
    for (const auto& [label, value] : summary)
    {
        // An entry is as wide as the longer of its label and its value. The label is measured in
        // upper case, since that is how it is drawn.
        const int w = (int)std::ceil (
            std::max (valueFont.getStringWidthFloat (value), labelFont.getStringWidthFloat (upperCaseText (label))));
        widths.push_back (w);
        total += w;
    }
    if (!widths.empty())
        total += 22 * ((int)widths.size() - 1);
    int excess = total - summaryArea.getWidth();
    // The widest entry gives way first, down to 60. Widths of 100, 300 and 200 with two gaps of 22
    // need 644; in an area of 500 the widest gives up 144 and becomes 156, and the others stay
    // whole. Each pass uses up the excess or brings one entry to 60, so the loop ends.
    while (excess > 0 && !widths.empty())
    {
        auto widest = std::max_element (widths.begin(), widths.end());
        if (*widest <= 60)
            break;
        const int give = std::min (*widest - 60, excess);
        *widest -= give;
        excess -= give;
    }
    int x = summaryArea.getX();
    for (size_t i = 0; i < summary.size(); ++i)
    {
        // The widths were collected in the order of the summary, so both share the index. Text
        // that no longer fits is cut with an ellipsis.
        const int w = widths[i];
        g.setColour (juce::Colour (0xff6a7078));
        g.setFont (labelFont);
        g.drawText (upperCaseText (summary[i].first), juce::Rectangle<int> (x, summaryArea.getY(), w, 13),
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xffe6e8ea));
        g.setFont (valueFont);
        g.drawText (summary[i].second,
                    juce::Rectangle<int> (x, summaryArea.getY() + 13, w, std::max (0, summaryArea.getHeight() - 13)),
                    juce::Justification::centredLeft, true);
        x += w + 22;
    }
}

} // namespace sarnik
