/*
 * Holds the state of the export panel and passes it between the owner's setters, the child
 * controls and the owner's callbacks. A chosen tile leads to applyTarget, which sets the card
 * texts and reports the options; scope, mode, sample and folder choices have methods of their own.
 * The panel is idle, running or finished, and setStatusDetail, showReport, setTarget and reset
 * move it between these. Target, scope and state changes call refit, which measures the content
 * again and rescales the whole panel before laying it out.
 */
#include "UI/Views/Export/ExportWindow.h"

#include "App/Shell/InterfaceNumbers.h"

#include <cmath>

namespace sarnik
{
// The position in the table is the section number that sectionsFor returns, so both must change
// together. A number outside 0 to 6 gives an empty string.
juce::String exportSectionTitle (int section)
{
    static const char* titles[] = { "What to export?", "Where to?", "Instrument", "Tempo",
                                    "Samples",         "What goes in?", "Storage location" };
    return section >= 0 && section < 7 ? TRANS (titles[section]) : juce::String();
}

// The tighter ratio wins: an area of 1000 x 600 with a content height of 730 gives 600 / 750 =
// 0.8, as 1000 / 900 is larger. Shrinking stops at 0.6 even if the content then still does not
// fit.
double exportContentScale (int areaWidth, int areaHeight, int contentHeight)
{
    const double factor = std::min ((double) areaHeight / (double) (contentHeight + 20), (double) areaWidth / 900.0);
    return juce::jlimit (0.6, 1.0, factor);
}

ExportWindow::ExportWindow()
{
    setWantsKeyboardFocus (true);
    for (auto* button : { &choose, &exportButtonChild, &cancel, &stop })
        addAndMakeVisible (button);
    addChildComponent (exportAs);
    exportAs.setItems ({ TRANS ("Clips"), TRANS ("Tracks") }, 0);
    for (auto* toggle : { &startTempo, &midi, &allInOne, &audio, &samples, &masters })
        addChildComponent (toggle);
    midi.setOn (true, false);
    samples.setOn (true, false);
    addChildComponent (targetTiles);
    addChildComponent (band);
    addChildComponent (instrument);
    addChildComponent (report);
    addChildComponent (list);
    addChildComponent (stationStrip);
    for (auto& badge : steps)
        addChildComponent (badge);
    for (auto& scope : scopes)
        addChildComponent (scope);
    addAndMakeVisible (beta);
    for (auto* optionCard : { &clips, &tracksMode, &copy, &refer, &perProject, &oneFolder })
        addChildComponent (optionCard);
    // Whoever wires the sound picker enables "Change..."; until then the default instrument stands.
    instrument.changeButton().setEnabled (false);

    // setTarget and setSingleProject raise selectingTile around selectTile, so a callback arising
    // there applies the target without reporting it as a choice through onTargetChosen.
    targetTiles.onTileChosen = [this] (int id)
    {
        applyTarget (id);
        if (!selectingTile && onTargetChosen)
            onTargetChosen (id);
    };
    for (int i = 0; i < (int) scopes.size(); ++i)
        scopes[(size_t) i].onClick = [this, i] { chooseScope (i); };
    clips.onClick = [this] { chooseMode (0); };
    tracksMode.onClick = [this] { chooseMode (1); };
    exportAs.onChange = [this] (int index) { chooseMode (index); };
    copy.onClick = [this] { chooseSamples (true); };
    refer.onClick = [this] { chooseSamples (false); };
    perProject.onClick = [this] { chooseFolders (true); };
    oneFolder.onClick = [this] { chooseFolders (false); };
    startTempo.onToggle = [this] (bool on)
    {
        if (onOptionsChanged)
            onOptionsChanged (targetId, copySamples, on);
        resized();
        repaint();
    };
    stationStrip.onTick = [this] { repaintProgress(); };
    list.onStationsStep = [this] { repaintProgress(); };
    report.onAnotherExport = [this] { reset(); };
    report.onDone = [this] { close(); };

    // One button with three roles, tested in this order: back to the options after a finished
    // export, stop during a run, start otherwise.
    exportButtonChild.onClick = [this]
    {
        if (finished)
            reset();
        else if (running)
        {
            if (onStop)
                onStop();
        }
        else if (onExport)
            onExport();
    };
    stop.onClick = [this]
    {
        if (onStop)
            onStop();
    };
    choose.onClick = [this]
    {
        if (onChooseDestination)
            onChooseDestination();
    };
    cancel.onClick = [this] { close(); };
}

// Both callbacks run while the members still exist, onDestroying first, so a listener can still
// read the panel.
ExportWindow::~ExportWindow()
{
    if (onDestroying)
        onDestroying();
    if (onDestroyingLast)
        onDestroyingLast();
}

bool ExportWindow::showsInstrument (int target)
{
    return target == 1 || target == 2 || target == 4 || target == 5;
}

std::vector<int> ExportWindow::listedSections() const
{
    return sectionsFor (targetId);
}

// Target 0 has a fixed list. Target 1 with three projects gives 0, 1, 2, 3, 4, 6; target 3 with
// one project and no open tempo changes gives 0, 1, 4, 6.
std::vector<int> ExportWindow::sectionsFor (int target) const
{
    if (target == 0)
        return { 0, 1, 5, 6 };
    std::vector<int> sections { 0, 1 };
    // The current target uses the stored flag and another one the static rule, so targets can be
    // compared without switching.
    if (target == targetId ? instrumentShown : showsInstrument (target))
        sections.push_back (2);
    if (hasOpenTempoChanges() || projectCount >= 2)
        sections.push_back (3);
    sections.push_back (4);
    sections.push_back (6);
    return sections;
}

// Names, descriptions and index must be in place before updateCounts, which reads all three.
// setTarget gets a count of 0 here; a later setSingleProject brings the real one.
void ExportWindow::setProjects (juce::Component* parent, const juce::StringArray& names, int selectedIndex,
                                const juce::String& newDestination, bool tempoChanges, bool tempoKnown,
                                const std::vector<int>& projectCounts, const juce::String& newSubtitle)
{
    scopeNames = names;
    scopeDescriptions.clear();
    for (int i = 0; i < names.size(); ++i)
    {
        // projectCounts may be shorter than names. A missing count is taken as 0, and only counts
        // of 2 or more get a description.
        const int count = i < (int) projectCounts.size() ? projectCounts[(size_t) i] : 0;
        scopeDescriptions.add (count >= 2 ? interfaceCountedText (TRANS ("COUNT projects"), count) : juce::String());
    }
    subtitle = newSubtitle;
    scopeIndex = names.isEmpty() ? 0 : juce::jlimit (0, names.size() - 1, selectedIndex);
    updateCounts();
    setTarget (parent, names.isEmpty() ? TRANS ("All projects") : names[scopeIndex], 0, newDestination, tempoChanges,
               tempoKnown);
    refit();
    repaint();
}

// Row 0 is left as it is. This must run before isTileEnabled is asked about a target, or the
// answer may be out of date.
void ExportWindow::updateTargetAvailability()
{
    int count = 0;
    const auto* rows = exportTargets (count);
    for (int i = 1; i < count; ++i)
        targetTiles.setTileEnabled (rows[i].id, !rows[i].unavailableHere,
                                    rows[i].unavailableHere ? TRANS ("Logic Pro runs on macOS only") : juce::String());
}

// Puts the run state, the project rows and the switches back to their defaults before a target is
// selected. folderPerProject is not reset, so the folder choice outlives a new opening.
void ExportWindow::setTarget (juce::Component* parent, const juce::String& label, int count,
                              const juce::String& newDestination, bool tempoChanges, bool tempoKnown)
{
    scopeLabel = label;
    projectCount = count;
    destination = newDestination;
    hasTempoChanges = tempoChanges;
    tempoChangesKnown = tempoKnown;
    updateTargetAvailability();
    running = false;
    finished = false;
    progress = 0.0;
    status = {};
    routeText = {};
    copySamples = true;
    list.setProjects ({});
    startTempo.setOn (false, false);
    exportAs.setItems ({ TRANS ("Clips"), TRANS ("Tracks") }, 0);
    midi.setOn (true, false);
    allInOne.setOn (false, false);
    audio.setOn (false, false);
    samples.setOn (true, false);
    masters.setOn (false, false);

    // A pending target wins over the remembered one and is used up here, even if its tile is
    // disabled and target 0 is taken instead.
    int target = pendingTarget.value_or (exportTargetByName (rememberedTarget.toRawUTF8()));
    pendingTarget.reset();
    if (!targetTiles.isTileEnabled (target))
        target = 0;
    selectingTile = true;
    targetTiles.selectTile (target);
    selectingTile = false;

    setVisible (true);
    // Without a parent, refit goes on using the area of the last fitting.
    if (parent != nullptr)
        fitExportContentScale (parent->getLocalBounds());
    toFront (true);
    // An empty, unfinished status means idle; this also restores the "Export" button text and
    // clears the detail.
    setStatusDetail ({}, 0.0, false, {});
    refit();
    resized();
    repaint();
}

// Updates the facts of the chosen scope on an open panel. The target stays unless its tile is now
// disabled, in which case 0 is selected.
void ExportWindow::setSingleProject (const juce::String& label, int count, bool tempoChanges, bool tempoKnown)
{
    scopeLabel = label;
    projectCount = count;
    hasTempoChanges = tempoChanges;
    tempoChangesKnown = tempoKnown;
    updateTargetAvailability();
    const int target = targetTiles.isTileEnabled (targetId) ? targetId : 0;
    selectingTile = true;
    targetTiles.selectTile (target);
    selectingTile = false;
    refit();
    repaint();
}

void ExportWindow::setDestination (const juce::String& text)
{
    destination = text;
    repaint();
}

void ExportWindow::setStatus (const juce::String& text, double fraction, bool isFinished)
{
    setStatusDetail (text, fraction, isFinished, {});
}

// The state follows from the arguments: "Writing" at 0.4 and not finished means running, while an
// empty text that is not finished ends the run. A fraction that is not finite counts as 0.
void ExportWindow::setStatusDetail (const juce::String& text, double fraction, bool isFinished,
                                    const juce::String& newDetail)
{
    const bool wasRunning = running;
    const bool wasFinished = finished;
    if (!isFinished && text.isNotEmpty())
        running = true;
    else
    {
        running = false;
        finished = isFinished;
    }
    status = text;
    progress = std::isfinite (fraction) ? juce::jlimit (0.0, 1.0, fraction) : 0.0;
    detail = newDetail;
    exportButtonChild.setButtonText (finished ? TRANS ("Done") : TRANS ("Export"));
    // Layout runs only when the state changes; a new text or fraction costs just a repaint.
    if (running != wasRunning || finished != wasFinished)
    {
        refit();
        resized();
    }
    repaint();
}

void ExportWindow::setStations (const ExportStationSet& given, const juce::String& text)
{
    stationStrip.setStations (given.stations, given.current);
    runTime = text;
    resized();
    repaint();
}

void ExportWindow::setProjectRows (std::vector<ExportProjectRow> rows)
{
    list.setProjects (std::move (rows));
    resized();
    repaint();
}

void ExportWindow::setOptionRows (std::vector<ExportFeature> features)
{
    band.setFeatures (std::move (features));
    refit();
    resized();
    repaint();
}

void ExportWindow::showReport (ExportReportSummary summary)
{
    running = false;
    finished = true;
    // The title must be copied before summary is moved into the report below.
    status = summary.title;
    report.setReport (std::move (summary));
    report.setVisible (true);
    refit();
    resized();
    // Hidden after resized, so that the layout does not have the last word on this button.
    exportButtonChild.setVisible (false);
    repaint();
}

// Leaves target, switches and destination alone, so the user returns to the same choices, and
// fireOptions tells the owner of them again.
void ExportWindow::reset()
{
    running = false;
    finished = false;
    progress = 0.0;
    status = {};
    exportButtonChild.setButtonText (TRANS ("Export"));
    report.setVisible (false);
    fireOptions();
    refit();
    resized();
    repaint();
}

// An empty argument keeps the present descriptions. juce::StringArray gives an empty string for an
// index past its end, so cards without a name lose any texts of an earlier list.
void ExportWindow::updateCounts (const juce::StringArray& descriptions)
{
    if (!descriptions.isEmpty())
        scopeDescriptions = descriptions;
    for (int i = 0; i < (int) scopes.size(); ++i)
    {
        scopes[(size_t) i].setTexts (scopeNames[i], scopeDescriptions[i]);
        scopes[(size_t) i].setSelected (i == scopeIndex);
    }
    refit();
}

// Until a first fitting has stored an area, only the layout and the repaint happen.
void ExportWindow::refit()
{
    if (fitArea.getWidth() > 0 && fitArea.getHeight() > 0)
        fitExportContentScale (fitArea);
    resized();
    repaint();
}

void ExportWindow::fitExportContentScale (juce::Rectangle<int> area)
{
    fitArea = area;
    const double factor = exportContentScale (area.getWidth(), area.getHeight(), contentHeightFor (area.getWidth()));
    if (factor >= 1.0)
    {
        setTransform ({});
        setBounds (area);
        return;
    }
    // The bounds grow by as much as the transform shrinks them, so the panel still covers the
    // area: at 0.8, 1000 x 600 becomes 1250 x 750, and the layout can work in unscaled sizes.
    setTransform (juce::AffineTransform::scale ((float) factor));
    setBounds (area.getX(), area.getY(), juce::roundToInt (area.getWidth() / factor),
               juce::roundToInt (area.getHeight() / factor));
}

void ExportWindow::applyTarget (int id)
{
    // Stores the id of the row that was found, which need not be the one asked for.
    targetId = exportTargetById (id).id;
    instrumentShown = showsInstrument (targetId);
    instrument.setDefaultSynthAvailable (targetId == 4);
    // The owner hears of the new target before fireOptions sends the options that belong to it.
    if (onTargetChanged)
        onTargetChanged (targetId);
    clips.setTexts (TRANS ("Clips"), TRANS ("Each clip on its own, without its place in the song"));
    tracksMode.setTexts (TRANS ("Tracks"), TRANS ("One file per track, from bar 1, every clip in place"));
    const auto& row = exportTargetById (targetId);
    copy.setTexts (TRANS (row.copyTitle), TRANS (row.copyText));
    // A non-empty note takes the place of referText.
    refer.setTexts (TRANS (row.referTitle), TRANS (*row.note != 0 ? row.note : row.referText));
    perProject.setTexts (TRANS ("One folder per project"), {});
    oneFolder.setTexts (TRANS ("Everything in one folder"), {});
    perProject.setSelected (folderPerProject);
    oneFolder.setSelected (!folderPerProject);
    clips.setSelected (exportAs.getSelectedIndex() == 0);
    tracksMode.setSelected (exportAs.getSelectedIndex() == 1);
    copy.setSelected (copySamples);
    refer.setSelected (!copySamples);
    fireOptions();
    refit();
    resized();
    repaint();
}

void ExportWindow::fireOptions()
{
    if (onOptionsChanged)
        onOptionsChanged (targetId, copySamples, startTempo.isOn());
}

void ExportWindow::chooseScope (int index)
{
    // An index needs both a name and a card: with two names, index 2 does nothing.
    if (index < 0 || index >= std::min (scopeNames.size(), (int) scopes.size()))
        return;
    scopeIndex = index;
    for (int i = 0; i < (int) scopes.size(); ++i)
        scopes[(size_t) i].setSelected (i == index);
    // Called before refit, so that a count or text the owner sets in reply is part of the measured
    // height.
    if (onScopeChosen)
        onScopeChosen (index);
    refit();
    resized();
    repaint();
}

// Keeps the choice control and the two cards in step, whichever was used. The comparison ends the
// round when the control's own onChange led here. No event is sent; the mode is read through
// exportAsIndex.
void ExportWindow::chooseMode (int index)
{
    if (exportAs.getSelectedIndex() != index)
        exportAs.setSelectedIndex (index);
    clips.setSelected (index == 0);
    tracksMode.setSelected (index == 1);
    refit();
}

void ExportWindow::chooseSamples (bool copyThem)
{
    copySamples = copyThem;
    copy.setSelected (copyThem);
    refer.setSelected (!copyThem);
    fireOptions();
}

// Unlike chooseSamples this sends no event, as onOptionsChanged does not carry the folder choice.
void ExportWindow::chooseFolders (bool perProjectFolders)
{
    folderPerProject = perProjectFolders;
    perProject.setSelected (perProjectFolders);
    oneFolder.setSelected (!perProjectFolders);
}

// The corner cross, Escape, "Cancel" and the report's onDone all end here, so a run blocks them
// all. The panel is already hidden when onClosing and then onCancel are called.
void ExportWindow::close()
{
    if (running)
        return;
    setVisible (false);
    if (onClosing)
        onClosing();
    if (onCancel)
        onCancel();
}

void ExportWindow::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // With the card's right edge at 900 and its top at 20, the closing corner covers x from 858
    // and y below 64.
    if (card.contains (p) && p.x >= card.getRight() - 42 && p.y < card.getY() + 44)
        close();
}

// Returning true consumes the key. Escape is consumed during a run as well, though it then closes
// nothing.
bool ExportWindow::keyPressed (const juce::KeyPress& key)
{
    // While the panel is open no key reaches the window behind it; Tab still moves between its controls.
    if (key != juce::KeyPress::escapeKey)
        return key.getKeyCode() != juce::KeyPress::tabKey;
    if (!running)
        close();
    return true;
}

// Runs on animation ticks, so it repaints only the bar and 2 px around it: 300 x 6 becomes 304 x
// 10.
void ExportWindow::repaintProgress()
{
    repaint (progressRect.expanded (2).withHeight (progressRect.getHeight() + 4));
}
} // namespace sarnik
