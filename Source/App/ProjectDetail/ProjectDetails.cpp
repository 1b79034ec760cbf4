// The detail model's build: every member refilled from the loaded data in a
// fixed order, the head texts and the tabs with their counts.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/Workstations.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"
#include "Core/Model/CalcVersions.h"

namespace sarnik
{
namespace
{
// The length is passed along, so the text is read as UTF-8 by its byte count and not up to a
// terminator.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The part of the path after its last separator, up to its last dot. */
juce::String fileStem (const std::string& path)
{
    auto name = utf8 (path);
    // Either separator may occur, whichever system wrote the path. With none, both searches give
    // -1 and the name starts at 0. "C:\songs\a.b.flp" becomes "a.b.flp" and then "a.b".
    name = name.substring (std::max (name.lastIndexOfChar ('/'), name.lastIndexOfChar ('\\')) + 1);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

// Compares the format key exactly; a project of a format not listed gets no plugins tab, even if
// it has devices.
bool hasPluginsTab (const std::string& format)
{
    static const char* const formats[] = {"dawproject", "bitwig",  "ableton",   "reaper",  "studioone", "logic",
                                          "garageband", "flstudio", "cubase",   "nuendo",  "tracktion", "renoise",
                                          "mixcraft",   "maschine", "sonar",    "audition", "reason",   "protools"};
    for (const auto* entry : formats)
        if (format == entry)
            return true;
    return false;
}

juce::String captionWithCount (const char* caption, std::int64_t count)
{
    return translatedWith (caption, "COUNT", juce::String (count));
}
} // namespace

// Describes the devices against an empty installed list, so the rows exist before a scan is known.
// Both summary conditions go back to false, which keeps the head's line empty until
// refreshDeviceRows and setMissingSummaryShown have set them again.
void ProjectDetails::setDevices (const ProjectDetailData& data)
{
    plugins.showMissingSummary = false;
    plugins.listHasScan = false;
    plugins.devices = data.devices;
    plugins.sourceFormat = data.sourceFormat;
    plugins.isNuendo = data.sourceFormat == "nuendo";
    plugins.pluginCount = (std::uint32_t) data.devices.size();
    // Before any scan: no plugin is known to be installed or missing.
    plugins.storedStates.clear();
    // The stored states are cleared before this because refreshDeviceRows passes them on: states
    // of the project shown before would otherwise be matched with the new devices.
    plugins.deviceRows = describeProjectDevices (plugins.devices, InstalledPluginList(), plugins.isNuendo, plugins.sourceFormat);
    plugins.missingCount = (std::uint32_t) plugins.deviceRows.fullyMissingCount;
    updateMissingSummary();
}

// Describes the rows against an empty installed list again, which would discard the install states
// of a list already applied. Call it after setDevices and before refreshDeviceRows.
void ProjectDetails::setStoredStates (std::vector<StoredState> states)
{
    plugins.storedStates = std::move (states);
    plugins.deviceRows = describeProjectDevices (plugins.devices, InstalledPluginList(), plugins.isNuendo,
                                                 plugins.sourceFormat, plugins.storedStates);
    plugins.missingCount = (std::uint32_t) plugins.deviceRows.fullyMissingCount;
    updateMissingSummary();
}

void ProjectDetails::refreshDeviceRows (const InstalledPluginList& installed)
{
    // The stored states go in again, since the rows are made anew and would otherwise lose what
    // the project file kept.
    plugins.deviceRows =
        describeProjectDevices (plugins.devices, installed, plugins.isNuendo, plugins.sourceFormat, plugins.storedStates);
    plugins.missingCount = (std::uint32_t) plugins.deviceRows.fullyMissingCount;
    // Writes into clipRows, so build must have filled them before this can have an effect.
    listeningStatus (plugins.devices, &installed, plugins.sourceFormat, clipRows);
    plugins.listHasScan = hasScan (installed);
    updateMissingSummary();
}

void ProjectDetails::setMissingSummaryShown (bool shown)
{
    plugins.showMissingSummary = shown;
    updateMissingSummary();
}

void ProjectDetails::updateMissingSummary()
{
    auto& summary = header.missingPluginsSummary;
    // Cleared first, so that each early return leaves no line from an earlier state.
    summary.clear();
    const auto missing = plugins.deviceRows.fullyMissingCount;
    if (! plugins.showMissingSummary || ! plugins.listHasScan || missing <= 0)
        return;
    const auto missingWord = juce::translate ("Missing");
    juce::StringArray names;
    // Rows are recognised by their translated text, so the wording of the install state has to
    // begin with the same translated word. A name that occurs in several rows is listed once.
    for (const auto& row : plugins.deviceRows.rows)
        if (row.installState.startsWith (missingWord) && ! names.contains (row.name))
            names.add (row.name);
    // At most three names are spelled out. Five missing plugins with different names give three
    // names and a count of 2.
    names.removeRange (3, names.size());
    auto joined = names.joinIntoString (", ");
    if (missing > 3)
        joined = juce::translate ("NAMES, + COUNT")
                     .replace ("NAMES", joined)
                     .replace ("COUNT", interfaceCountText (missing - 3));
    summary = missing == 1 ? translatedWith ("1 plugin missing: NAMES", "NAMES", joined)
                           : juce::translate ("COUNT plugins missing: NAMES")
                                 .replace ("NAMES", joined)
                                 .replace ("COUNT", interfaceCountText (missing));
}

// Finds or makes the layout for one list of notes and one length. The key holds the list's
// address, not its content, so an entry is valid only while that list lives; build therefore
// empties the map at its start and end. A null list is laid out as an empty one. The returned
// reference survives later insertions, as unordered_map does not move its elements.
const ProjectDetails::NotesLayout& ProjectDetails::layoutOf (const SharedNotes& notes, std::int64_t length)
{
    static const std::vector<SoundingNote> none;
    const auto key = LayoutKey {notes.get(), length};
    auto found = layouts.find (key);
    if (found != layouts.end())
        return found->second;

    // The picture's boxes are dropped once copied: kept for every clip, they
    // doubled the memory a build writes first.
    const auto picture = soundingNotesPicture (notes != nullptr ? *notes : none, length);
    NotesLayout layout;
    layout.ok = picture.ok;
    layout.unreadableNotes = picture.unreadableNotes;
    layout.silentNotes = picture.silentNotes;
    layout.reason = picture.reason;
    if (picture.ok)
    {
        if (layoutBars == nullptr)
            layoutBars = std::make_shared<std::vector<NoteBar>>();
        auto& bars = *layoutBars;
        // Taken before the boxes are added: the layout's part of the shared store is given by
        // start and count, not by a pointer that growth of the vector would invalidate.
        const auto first = bars.size();
        // Velocity 127 becomes 1.0 and 64 about 0.5; a box without a velocity stays without one.
        for (const auto& box : picture.boxes)
            bars.push_back ({box.x, box.y, box.width, box.height,
                             box.velocity.has_value() ? std::optional<float> ((float) *box.velocity / 127.0f)
                                                      : std::nullopt});
        layout.bars = NoteBars (layoutBars, first, bars.size() - first);
        // Both end keys count, hence the + 1: keys 60 to 64 span 5 rows and are raised to 12, keys
        // 48 to 71 give 24.
        layout.rows = std::max (12, picture.highestKey - picture.lowestKey + 1);
    }
    return layouts.emplace (key, std::move (layout)).first->second;
}

// The order of the steps matters: the header is reset before setDevices writes its summary, the
// tabs read the rows and counts made before them, and the bar length must be known before the clip
// rows and the arrangement. The data must stay alive throughout, as the layouts are keyed by the
// addresses of its note lists.
void ProjectDetails::build (const ProjectDetailData& data)
{
    layouts.clear();
    // One store for the bars of all layouts, sized up front: at most one bar
    // per note of each distinct list of notes.
    {
        // Keyed by address, so a list shared by a clip fact and two placements is counted once:
        // 100 notes add 100, not 300.
        std::unordered_map<const void*, std::size_t> noteLists;
        const auto count = [&noteLists] (const SharedNotes& notes)
        {
            if (notes != nullptr)
                noteLists.emplace (notes.get(), notes->size());
        };
        for (const auto& fact : data.clipFacts)
            count (fact.usedNotes.notes);
        for (const auto& clip : data.arrangementClips)
            count (clip.usedNotes.notes);
        for (const auto& clip : data.sceneClips)
            count (clip.usedNotes.notes);
        std::size_t noteTotal = 0;
        for (const auto& [notes, size] : noteLists)
            noteTotal += size;
        // A new store instead of a cleared one, because bars handed out by an earlier build refer
        // to the former store.
        layoutBars = std::make_shared<std::vector<NoteBar>>();
        // This only sets the starting size. One list shown over two lengths has two layouts, and
        // the vector can then still grow.
        layoutBars->reserve (noteTotal);
        layouts.reserve (noteLists.size());
    }
    // 1. Reset.
    header = ProjectHeader();
    tabs.clear();
    laneClipRefs.clear();
    clipTextEntries.clear();
    laneTrackIds.clear();
    laneTrackDawIds.clear();
    clipNotes.clear();
    clipUsedNotes.clear();
    clipRows.clear();
    sessionGrid = SessionGrid();
    arrangement = ProjectArrangement();
    // An empty title counts as none and falls back to the file name.
    titleText = data.title.has_value() && ! data.title->empty() ? utf8 (*data.title) : fileStem (data.path);

    // 2. to 5.
    buildSamples (data.samples);
    // This step, the import notes and setDevices come before the tabs, which depend on
    // instrumentRows, importNotes and plugins.pluginCount.
    buildInstruments();
    buildImportNotes (data.importFindings);
    setDevices (data);

    // 6. Head texts.
    const auto& counts = data.tabCounts;
    // Unresolved missing samples are not part of sampleCount and are added: 10 samples and 2
    // unresolved ones give a total of 12, used in the head and in the tab caption.
    const auto sampleTotal = counts.sampleCount + counts.unresolvedMissingCount;
    header.name = titleText;
    if (data.tempo.has_value())
    {
        const auto tempo = utf8 (roundNumberText (*data.tempo));
        header.tempoText = data.tempoAutomated ? variesText (tempo) : tempo;
    }
    else
    {
        header.tempoText = juce::translate ("unknown");
    }
    // Half a time signature is not shown: with the numerator or the denominator absent the text is
    // "unknown".
    if (data.timeSigNumerator.has_value() && data.timeSigDenominator.has_value())
    {
        const auto signature = utf8 (*data.timeSigNumerator) + "/" + utf8 (*data.timeSigDenominator);
        header.timeSignatureText = data.timeSigAutomated ? variesText (signature) : signature;
    }
    else
    {
        header.timeSignatureText = juce::translate ("unknown");
    }
    // Set before the version text, which reads the format from the header.
    header.sourceFormat = utf8 (data.sourceFormat);
    header.applicationName = applicationNameText (utf8 (data.applicationName));
    header.applicationVersion = workstationVersionText (header.sourceFormat, utf8 (data.applicationVersion));
    header.path = utf8 (data.path);
    // One of one reads in the singular, as in the project list.
    if (counts.missingSampleCount > 0 && sampleTotal == 1)
        header.missingSamplesText = juce::translate ("1 of 1 sample missing");
    else if (counts.missingSampleCount > 0)
        header.missingSamplesText = juce::translate ("MISSING of TOTAL samples missing")
                                        .replace ("MISSING", interfaceCountText (counts.missingSampleCount))
                                        .replace ("TOTAL", interfaceCountText (sampleTotal));

    // 7. Tabs.
    tabs.push_back ({juce::translate ("Arrangement"), 0});
    // The second value is the tab's id and not its position. Some tabs are left out depending on
    // the project, so look a tab up by tabId.
    tabs.push_back ({captionWithCount ("Samples (COUNT)", sampleTotal), 1});
    // The count is a placeholder until the clip rows exist; step 10 replaces the caption.
    tabs.push_back ({captionWithCount ("MIDI (COUNT)", 0), 2});
    // Scenes decide whether the tab appears, their clips what it counts: four scenes without clips
    // show a count of 0.
    if (counts.sceneCount > 0)
        tabs.push_back ({captionWithCount ("Sessions (COUNT)", counts.sceneClipCount), 3});
    if (! instrumentRows.empty())
        tabs.push_back (instrumentsTab());
    if (hasPluginsTab (data.sourceFormat))
        tabs.push_back ({captionWithCount ("Plugins (COUNT)", plugins.pluginCount), 4});
    tabs.push_back ({captionWithCount ("Import notes (COUNT)", (std::int64_t) importNotes.size()), 5});

    // 8. Bar length.
    std::optional<std::int64_t> barLength;
    // An automated time signature has no single bar length, so barLength stays empty even when
    // numerator and denominator are given.
    if (data.timeSigAutomated)
    {
        arrangement.barGridText = juce::translate ("no bar grid: the time signature varies");
    }
    else if (data.timeSigNumerator.has_value() && data.timeSigDenominator.has_value())
    {
        const auto bar = ticksPerBar (*data.timeSigNumerator, *data.timeSigDenominator);
        if (! bar.known)
        {
            // One reason code has its own text; the others read as a missing time signature.
            arrangement.barGridText = juce::translate (bar.reason == "nicht_ganzzahlig"
                                                           ? "no bar grid: the time signature does not divide evenly"
                                                           : "no bar grid: no time signature");
        }
        else
        {
            barLength = bar.value;
            // A beat is a bar with the numerator 1: in 6/8 it is one eighth, a sixth of the bar.
            // If it is not known, ticksPerBeat keeps the value it got from the reset.
            const auto beat = ticksPerBar ("1", *data.timeSigDenominator);
            if (beat.known)
                arrangement.ticksPerBeat = beat.value;
        }
    }
    else
    {
        arrangement.barGridText = juce::translate ("no bar grid: no time signature");
    }

    // 9. and 10. Clip rows, and the MIDI tab's count.
    buildClipRows (data, barLength, data.songKey);
    // Searched by id, so the caption is found wherever the tab stands.
    for (auto& tab : tabs)
        if (tab.tabId == 2)
            tab.caption = captionWithCount ("MIDI (COUNT)", (std::int64_t) clipRows.size());

    // 11. Scenes.
    buildScenesAndClips (data);

    // 12. and 13. The arrangement with the calculations it depends on.
    CalcFlags calcs;
    // The flags tell buildArrangement which calculations are recorded for this project, so that it
    // can tell a value not yet calculated from one that is absent.
    calcs.usedTicks = calcRecorded (data.calcs, usedTicksCalc);
    calcs.soundingNotes = calcRecorded (data.calcs, soundingNotesCalc);
    calcs.noteCount = calcRecorded (data.calcs, noteCountCalc);
    calcs.pitchRange = calcRecorded (data.calcs, pitchRangeCalc);
    calcs.key = calcRecorded (data.calcs, clipKeyCalc);
    buildArrangement (data, barLength, calcs);
    // The keys are addresses of lists owned by the loaded data, and a later list could get the
    // same address. Resetting the store gives up the build's own share of the bars.
    layouts.clear();
    layoutBars.reset();
}

} // namespace sarnik
