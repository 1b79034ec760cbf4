#include "Core/Export/Runs/ProjectExport.h"

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/FlStudio/FlSourceOmissions.h"
#include "Core/Export/ImportLosses.h"
#include "Core/Export/FlStudio/FlStudioExport.h"
#include "Core/Export/Logic/LogicExport.h"
#include "Core/Export/Mixing/SourceMixing.h"
#include "Core/Export/PluginStates/ExportInstrumentSettings.h"
#include "Core/Export/PluginStates/TransferPluginStates.h"
#include "Core/Export/Runs/ExportNameClaim.h"
#include "Core/Export/Runs/ExportPluginNotes.h"
#include "Core/Export/Runs/ExportReport.h"
#include "Core/Export/Runs/ExportSamples.h"
#include "Core/Export/Runs/ExportWorkFolder.h"
#include "Core/Export/Runs/FolderProblem.h"
#include "Core/Export/SavedFiles.h"
#include "Core/Export/Writers/Ableton/AbletonExport.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Dawproject/DawprojectExport.h"
#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/SampleUnpacking.h"
#include "Core/Model/WorkstationTable.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PluginStateTransfer.h"
#include "Core/Plugins/StockDevices.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <optional>
#include <system_error>

#if JUCE_WINDOWS
 #include <direct.h>
#else
 #include <cstdio>
 #include <sys/stat.h>
#endif

namespace sarnik
{

namespace
{
constexpr int temporaryFolderAttempts = 10000;
const char* const reportFileName = "Export report.txt";
/** Bytes kept free in every file name made from a project name, for a number
    in brackets and the temporary names the writers give their files. */
constexpr int writerNameRoom = 48;

std::string translatedText (const char* english)
{
    return juce::translate (english).toStdString();
}

const char* stockWorkstationOf (ExportFormat format)
{
    switch (format)
    {
    case ExportFormat::abletonLiveSet: return "ableton";
    case ExportFormat::reaperProject: return "reaper";
    case ExportFormat::logicProProject: return "logic";
    case ExportFormat::flStudioProject: return "flstudio";
    case ExportFormat::dawProject:
    default: return "";
    }
}

/** The chosen instrument's records for the target: a CLAP pick is not for Live
    or Logic Pro, and DAWproject takes only VST3 and CLAP picks. A sound picked
    for the instrument goes to its records; else the stored default state where
    the target needs one (CLAP on REAPER, DAWproject and FL Studio, VST3 on
    DAWproject). */
void addExportInstrument (ExportTimeline& timeline, const DawExportRequest& request)
{
    const auto& choice = request.instrument.choice;
    if (choice.pluginId.empty())
        return;
    const auto format = (ExportFormat) request.format;
    std::string stockKey;
    const bool stock = juce::String (choice.pluginId).startsWith ("stock:");
    // A stock pick names its workstation; another target's device could only be refused.
    if (stock && ! isStockDeviceId (choice.pluginId, stockWorkstationOf (format), stockKey))
        return;
    const bool clap = ! stock && choice.format == "clap";
    const bool vst3 = ! stock && choice.format == "vst3";
    if (clap && (format == ExportFormat::abletonLiveSet || format == ExportFormat::logicProProject))
        return;
    if (format == ExportFormat::dawProject && ! clap && ! vst3)
        return;
    chooseExportDevices (timeline, choice);
    if (request.instrument.sharedState)
        applyExportInstrumentState (timeline, *request.instrument.sharedState);
    const bool needsDefault = (clap && (format == ExportFormat::reaperProject || format == ExportFormat::dawProject
                                        || format == ExportFormat::flStudioProject))
                              || (vst3 && format == ExportFormat::dawProject);
    if (needsDefault)
        applyExportInstrumentState (timeline, loadExportInstrumentState (exportInstrumentStateFile (request.dataFolder),
                                                                         choice.pluginId));
}

/** What the timeline holds of the mixer that the FL Studio and Logic Pro
    writers do not carry: one omission each, so the report names it. */
void omitUnwrittenMixing (const ExportTimeline& timeline, ExportOmissions& omissions)
{
    for (const auto& track : timeline.tracks)
    {
        for (const auto& send : track.sends)
            omissions.push_back ({exportSendItem (timeline, track.name, send), translatedText ("Send was not exported"), {}});
        for (const auto& automation : track.automation)
            if (! automation.points.empty())
                omissions.push_back ({automation.laneName (track.name),
                                      automation.parameter == "volume" ? translatedText ("Volume automation was not exported")
                                      : automation.parameter == "pan"  ? translatedText ("Pan automation was not exported")
                                      : automation.parameter == "device"
                                          ? translatedText ("Device parameter automation was not exported")
                                          : translatedText ("Mute automation was not exported"),
                                      {}});
        for (const auto& section : track.audioSections)
        {
            const auto& item = section.name.empty() ? section.samplePath : section.name;
            if (section.gain && std::abs (*section.gain - 1.0) > 1e-9)
                omissions.push_back ({item, translatedText ("Clip gain was not exported"), {}});
            if (section.pan && std::abs (*section.pan - 0.5) > 1e-9)
                omissions.push_back ({item, translatedText ("Clip pan was not exported"), {}});
        }
    }
}

ProjectWriteResult flProjectWriteResult (FlExportResult written)
{
    ProjectWriteResult result;
    result.error = std::move (written.error);
    result.notesWritten = (std::int32_t)written.notesWritten;
    result.audioClipsWritten = (std::int32_t)written.audioClipsWritten;
    result.pluginsWritten = (std::int32_t)written.pluginsIncluded;
    result.pluginsOmitted = (std::int32_t)written.pluginsOmitted;
    result.tracksWritten = (std::int32_t)written.tracksWritten;
    result.pluginsHeld = std::move (written.pluginsHeld);
    result.pluginsRefused = std::move (written.pluginsRefused);
    result.devicesAdded = std::move (written.devicesAdded);
    result.omissions = std::move (written.omissions);
    result.notices = std::move (written.notices);
    return result;
}

ProjectWriteResult logicProjectWriteResult (const ExportTimeline& timeline, const juce::File& package)
{
    auto written = writeLogicExport (timeline, package);
    ProjectWriteResult result;
    result.error = std::move (written.error);
    result.notesWritten = written.itemsWritten - written.audioRegionsWritten;
    result.audioClipsWritten = written.audioRegionsWritten;
    result.itemsOmitted = written.notesNotWritten;
    result.pluginsWritten = written.pluginsWritten;
    result.tracksWritten = written.tracksWritten;
    result.pluginsHeld = std::move (written.pluginsHeld);
    result.pluginsRefused = std::move (written.pluginsRefused);
    result.omissions = std::move (written.omissions);
    result.notices = std::move (written.notices);
    return result;
}

/** A number text of a time-signature part that is a whole number 1..2^31-1. */
bool isUsableSignaturePart (const OptionalText& text)
{
    const auto value = parseOptionalNumber (text);
    return value && *value > 0.0 && *value <= (double) std::numeric_limits<std::int32_t>::max()
           && std::floor (*value) == *value;
}

/** What the tempo step decided. */
struct TempoDecision
{
    bool startTempo = false;
    /** The starting tempo stands in for a tempo that changes or is missing, so audio placed
        in time no longer plays where it did; a metre left out moves nothing. */
    bool tempoReplaced = false;
    bool assumed = false;
    juce::String error;
};

TempoDecision settleTempo (Project& project, int tempoMode)
{
    if (tempoChangesKnown (project))
    {
        // The rows are the whole course: the timeline may take them as known.
        project.tempoMapComplete = true;
        dropUnchangingTempoRows (project);
    }
    const bool changes = project.tempoAutomated || project.timeSigAutomated;
    const bool known = tempoChangesKnown (project);
    const auto tempo = parseOptionalNumber (project.tempo);
    const bool missing = ! tempo || ! (*tempo > 0.0);
    // Changes need a readable tempo and, for a metre that changes, a signature to start from; the
    // fallbacks are only for a fixed tempo and metre.
    const bool metreUnusable = project.timeSigAutomated
                               && (! isUsableSignaturePart (project.timeSigNum) || ! isUsableSignaturePart (project.timeSigDen));
    const bool unknown = changes && (! known || metreUnusable || missing);

    TempoDecision decision;
    if (unknown && tempoMode == 0)
        decision.error = known ? TRANS ("The tempo or time signature that the changes start from is missing or "
                                        "invalid. Choose the starting tempo to export a partial arrangement.")
                               : TRANS ("Tempo changes are not known. Choose the starting tempo to export a partial "
                                        "arrangement.");
    decision.startTempo = tempoMode != 0 && (unknown || (changes && (tempoMode == 1 || missing)));
    if (decision.startTempo)
        decision.tempoReplaced = missing || project.tempoAutomated
                                 || std::any_of (project.tempoChanges.begin(), project.tempoChanges.end(),
                                                 [] (const TempoChangeRow& row) { return row.kind != "signature"; });
    decision.assumed = decision.tempoReplaced || (missing && ! changes);
    if (decision.startTempo)
    {
        project.tempoAutomated = false;
        project.timeSigAutomated = false;
        project.tempoChanges.clear();
    }
    if (decision.assumed && missing)
        project.tempo = std::string ("120");
    return decision;
}

/** The display name of the source format in the workstation table; empty when unknown. */
juce::String sourceFormatDisplayName (const std::string& key)
{
    const auto* row = findWorkstation (key);
    return row != nullptr ? juce::String::fromUTF8 (row->displayName) : juce::String();
}

juce::String numberOrEmpty (std::int64_t value)
{
    return value > 0 ? juce::String (value) : juce::String();
}

void appendNotice (ExportTimeline& timeline, const juce::String& notice)
{
    timeline.notices.push_back (notice.toStdString());
}

/** The tempos a target's own project holds; DAWproject holds any tempo above 0. */
struct TempoRange
{
    double lowest = 0.0;
    double highest = 0.0;
};

std::optional<TempoRange> targetTempoRange (ExportFormat format)
{
    switch (format)
    {
    case ExportFormat::abletonLiveSet: return TempoRange { 20.0, 999.0 };
    case ExportFormat::reaperProject: return TempoRange { 1.0, 960.0 };
    case ExportFormat::logicProProject: return TempoRange { 5.0, 990.0 };
    case ExportFormat::flStudioProject: return TempoRange { 10.0, 522.0 };
    case ExportFormat::dawProject:
    default: return std::nullopt;
    }
}

juce::String tempoText (double bpm)
{
    return juce::String (formatNumberPlain (bpm).value_or (std::string()));
}

/** The tempo and the tempo changes moved into the target's range, each kind
    with one notice: a tempo the target cannot hold is written at its nearest
    limit, and everything is placed on that tempo. */
void fitTempoToTarget (ExportTimeline& timeline, ExportFormat format)
{
    const auto range = targetTempoRange (format);
    if (! range)
        return;
    const auto clamp = [&range] (double bpm) { return std::clamp (bpm, range->lowest, range->highest); };
    const auto withRange = [&] (juce::String text)
    {
        return text.replace ("TARGET", juce::translate (exportFormatName (format)))
            .replace ("LOW", tempoText (range->lowest))
            .replace ("HIGH", tempoText (range->highest));
    };
    if (timeline.tempo > 0.0 && clamp (timeline.tempo) != timeline.tempo)
    {
        const auto written = clamp (timeline.tempo);
        appendNotice (timeline, withRange (TRANS ("The tempo of TEMPO BPM lies outside the range of TARGET (LOW to HIGH "
                                                  "BPM); LIMIT BPM was written"))
                                    .replace ("TEMPO", tempoText (timeline.tempo))
                                    .replace ("LIMIT", tempoText (written)));
        timeline.tempo = written;
    }
    int moved = 0;
    for (auto& row : timeline.tempoChanges)
    {
        const auto bpm = row.kind == "tempo" ? parseOptionalNumber (row.tempo) : std::nullopt;
        if (! bpm || ! (*bpm > 0.0) || clamp (*bpm) == *bpm)
            continue;
        row.tempo = formatNumberPlain (clamp (*bpm));
        ++moved;
    }
    if (moved > 0)
        appendNotice (timeline, withRange (TRANS ("Tempo changes outside the range of TARGET (LOW to HIGH BPM) were "
                                                  "written at the nearest limit: COUNT"))
                                    .replace ("COUNT", juce::String (moved)));
}

/** The notices the export adds before the writer runs, in their fixed order. */
void appendExportNotices (ExportTimeline& timeline, const Project& project, const DawExportRequest& request,
                          bool fourFour, const TempoDecision& tempo)
{
    const auto& instrument = request.instrument;
    if (instrument.presetSource.isNotEmpty())
        appendNotice (timeline, TRANS ("Preset taken from SOURCE").replace ("SOURCE", instrument.presetSource));
    if (instrument.couldNotBeVerified && request.format >= 0 && request.format <= 4)
    {
        const auto name = juce::String::fromUTF8 (instrument.choice.name.c_str());
        const auto text = request.format == (int) ExportFormat::flStudioProject
                              ? TRANS ("Instrument NAME could not be verified as installed; 3x Osc was used")
                              : TRANS ("Instrument NAME could not be verified as installed; none was added");
        appendNotice (timeline, text.replace ("NAME", name));
    }
    if (project.scenesWithoutArrangement)
        appendNotice (timeline, TRANS ("The project has no arrangement; its scenes were placed one after another in the "
                                       "order of the scene list"));
    if (project.scenesAfterArrangement)
        appendNotice (timeline, TRANS ("The scenes were placed after the arrangement, one after another in the order of "
                                       "the scene list"));
    if (project.sceneLengthsFromNotes)
        appendNotice (timeline, TRANS ("Some scenes have no length; it was taken from the end of their last note, "
                                       "rounded up to a full bar"));
    if (project.scenesLeftOut)
        appendNotice (timeline, TRANS ("The project has scenes next to its arrangement; the scenes were not exported"));
    if (! project.instrumentSamples.empty())
        appendNotice (timeline, TRANS ("The project has instrument samples; they were not exported"));
    if (fourFour)
        appendNotice (timeline, fourFourNotice());
    if (tempo.startTempo && ! tempo.tempoReplaced)
        appendNotice (timeline, TRANS ("The starting time signature was used after time signature changes were left out"));
    else if (tempo.assumed)
        appendNotice (timeline, tempo.startTempo ? TRANS ("The starting tempo was used after tempo changes were left out")
                                                 : TRANS ("120 BPM was used because the project has no tempo"));
}

/** The audio that the assumed starting tempo would misplace, left out. */
void dropTempoDependentAudio (ExportTimeline& timeline)
{
    const auto reason = translatedText ("Audio that depends on the assumed tempo was left out");
    for (auto& track : timeline.tracks)
    {
        for (const auto& section : track.audioSections)
            timeline.omissions.push_back ({section.samplePath, reason, {}});
        track.audioSections.clear();
    }
}

/** A Live set refers to its samples relative to its own folder too; a file on
    another drive has no such path. The absolute paths stay as they are. */
bool livePathsReachable (const ExportTimeline& timeline, const juce::File& folder)
{
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
        {
            const auto path = juce::String::fromUTF8 (section.samplePath.c_str());
            if (! platform::isAbsolutePath (path, platform::currentPathStyle()))
                continue;
            if (platform::isAbsolutePath (juce::File (path).getRelativePathFrom (folder), platform::currentPathStyle()))
                return false;
        }
    return true;
}

/** A sample unpacked from the project lies only in the folder it was
    unpacked into, which the exported project cannot name. */
bool playsFileInside (const ExportTimeline& timeline, const juce::File& folder)
{
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            if (const auto file = exportSampleFile (section.samplePath); file.isAChildOf (folder))
                return true;
    return false;
}

/** The written counts; the plugins' are taken from their lists before. Every target's written
    items are the notes, audio clips, automation lanes and plugins its file holds. */
void takeCounts (DawExportResult& result, const ProjectWriteResult& written, ExportFormat format)
{
    result.tracksWritten = written.tracksWritten;
    result.notes = written.notesWritten;
    result.audioClips = written.audioClipsWritten;
    result.pluginsAssumedEnabled = written.pluginsAssumedEnabled;
    result.automationLanes = format == ExportFormat::logicProProject ? 0 : written.automationLanesWritten;
    result.writtenItems = written.notesWritten + written.audioClipsWritten + result.automationLanes + result.pluginsIncluded;
}

/** Unpacks the audio stored inside the project file into root, so that it
    plays from files of its own, and notes each file's place in the project. */
void unpackEmbeddedAudio (Project& project, const juce::File& root, const std::function<bool()>& shouldCancel,
                          ExportSampleOrigins& origins)
{
    std::vector<std::string> before;
    const std::function<void (const std::vector<Clip>&, std::vector<std::string>&)> paths =
        [&paths] (const std::vector<Clip>& clips, std::vector<std::string>& into)
    {
        for (const auto& clip : clips)
        {
            for (const auto& content : clip.contents)
                into.push_back (content.filePath);
            paths (clip.innerClips, into);
        }
    };
    paths (project.clips, before);
    unpackProjectSamples (project.clips, juce::File (juce::String::fromUTF8 (project.path.c_str())), root, shouldCancel);
    std::vector<std::string> after;
    paths (project.clips, after);
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (after[i] != before[i])
            origins[after[i]] = before[i];
}

/** Leaves out every section that plays a file which is there but not a
    regular file: a device or a FIFO never ends or blocks whoever opens it. */
void dropIrregularSamples (ExportTimeline& timeline)
{
    const auto reason = translatedText ("The sample is not a regular file");
    const auto irregular = [] (const std::string& path)
    {
        const auto file = exportSampleFile (path);
        return file.existsAsFile() && ! isRegularFile (file);
    };
    for (auto& track : timeline.tracks)
    {
        std::vector<ExportAudioSection> kept;
        for (auto& section : track.audioSections)
            if (irregular (section.samplePath))
                timeline.omissions.push_back ({section.samplePath, reason, {}});
            else
                kept.push_back (std::move (section));
        track.audioSections = std::move (kept);
        std::vector<ExportInstrumentSample> keptSamples;
        for (auto& sample : track.instrumentSamples)
            if (irregular (sample.path))
                timeline.omissions.push_back ({sample.path, reason, {}});
            else
                keptSamples.push_back (std::move (sample));
        track.instrumentSamples = std::move (keptSamples);
    }
}

/** Without copied samples a Live set, a REAPER project and an FL Studio
    project name their samples where they lie; audio unpacked from the
    project lies only in Sarnik's own folder, so it is left out. */
void dropUnpackedAudio (ExportTimeline& timeline, const juce::File& root, const ExportSampleOrigins& origins)
{
    const auto reason = translatedText ("The sample is stored inside the project; it is exported only with copied samples");
    for (auto& track : timeline.tracks)
    {
        std::vector<ExportAudioSection> kept;
        for (auto& section : track.audioSections)
            if (exportSampleFile (section.samplePath).isAChildOf (root))
                timeline.omissions.push_back ({exportSampleOrigin (origins, section.samplePath), reason, {}});
            else
                kept.push_back (std::move (section));
        track.audioSections = std::move (kept);
    }
}

ExportPluginName pluginNameOf (const ExportTimeline& timeline, const std::string& name, const std::string& trackKey)
{
    return {name.empty() ? std::string ("Plugin") : name, exportTrackNameOf (timeline, trackKey)};
}

/** Per refused record, the words that tell its line apart from another of the same plugin, reason and
    place ("track Master, device 3", from its place on its track), written into that line too. A writer
    names a refused record by its name (another word when it has none) on its track or nowhere. */
std::vector<std::string> placeRepeatedRefusals (ProjectWriteResult& written, const ExportTimeline& timeline)
{
    std::vector<std::string> places (written.pluginsRefused.size());
    std::vector<bool> taken (written.omissions.size(), false);
    std::vector<std::ptrdiff_t> lineOf (written.pluginsRefused.size(), -1);
    for (std::size_t r = 0; r < written.pluginsRefused.size(); ++r)
    {
        const auto& record = *written.pluginsRefused[r];
        const auto track = exportTrackNameOf (timeline, record.trackKey);
        for (std::size_t k = 0; k < written.omissions.size(); ++k)
        {
            const auto& omission = written.omissions[k];
            const bool named = record.name.empty() ? omission.item == "Plugin" || omission.item == "Plug-in"
                                                         || omission.item == track
                                                   : omission.item == record.name;
            if (taken[k] || ! named || ! (omission.location.empty() || omission.location == "track " + track))
                continue;
            taken[k] = true;
            lineOf[r] = (std::ptrdiff_t) k;
            break;
        }
    }
    const auto sameLine = [&written] (std::ptrdiff_t a, std::ptrdiff_t b)
    {
        const auto &x = written.omissions[(std::size_t) a], &y = written.omissions[(std::size_t) b];
        return x.item == y.item && x.reason == y.reason && x.location == y.location;
    };
    for (std::size_t r = 0; r < places.size(); ++r)
    {
        const bool repeated = lineOf[r] >= 0
                              && std::any_of (lineOf.begin(), lineOf.end(), [&] (std::ptrdiff_t other)
                                              { return other >= 0 && other != lineOf[r] && sameLine (other, lineOf[r]); });
        if (repeated)
            places[r] = ", device " + std::to_string ((std::int64_t) written.pluginsRefused[r]->position + 1);
    }
    for (std::size_t r = 0; r < places.size(); ++r)
        if (! places[r].empty())
        {
            auto& location = written.omissions[(std::size_t) lineOf[r]].location;
            location = location.empty() ? places[r].substr (2) : location + places[r];
        }
    return places;
}

/** The plugins the written file holds and those left out, from the records the writer placed or refused
    and the project's devices without a record; the counts are theirs, so that a report names what it counts. */
void takePluginLists (DawExportResult& result, ProjectWriteResult& written, const Project& project,
                      const ExportTimeline& timeline)
{
    result.pluginsHeld.clear();
    result.pluginsLeftOut.clear();
    for (const auto* record : written.pluginsHeld)
        result.pluginsHeld.push_back (pluginNameOf (timeline, record->name, record->trackKey));
    for (const auto& device : written.devicesAdded)
        result.pluginsHeld.push_back (pluginNameOf (timeline, device.name, device.trackKey));
    const auto refusedPlaces = placeRepeatedRefusals (written, timeline);
    for (std::size_t r = 0; r < written.pluginsRefused.size(); ++r)
    {
        const auto* record = written.pluginsRefused[r];
        auto name = pluginNameOf (timeline, record->name, record->trackKey);
        name.place = refusedPlaces[r];
        result.pluginsLeftOut.push_back (std::move (name));
    }
    // After a failed transfer every device of the project is left out, under one line.
    auto left = devicesWithoutRecord (project, timeline);
    if (timeline.pluginsLost > 0)
        for (const auto& device : project.devices)
            left.push_back (&device);
    const auto places = devicePlaces (project, left);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        auto name = pluginNameOf (timeline, left[i]->name, left[i]->track.value_or (std::string()));
        if (! name.track.empty())
            name.place = places[i];
        result.pluginsLeftOut.push_back (std::move (name));
    }
    result.pluginsIncluded = (std::int32_t) result.pluginsHeld.size();
    result.pluginsOmitted = (std::int32_t) result.pluginsLeftOut.size();
}

/** Calls the format's writer and takes over its counts, omissions and notices. */
void writeProjectFile (DawExportResult& result, ExportOmissions& omissions, ExportTimeline& timeline,
                       const Project& project, const DawExportRequest& request, const juce::File& projectFile,
                       const juce::File& temporary, const juce::File& finalFolder, const juce::File& unpacked)
{
    ProjectWriteResult written;
    switch ((ExportFormat) request.format)
    {
    case ExportFormat::abletonLiveSet:
        written = writeAbletonExport (timeline, projectFile, abletonExportTemplate());
        break;
    case ExportFormat::reaperProject:
        written = writeReaperExport (timeline, projectFile);
        break;
    case ExportFormat::logicProProject:
        written = logicProjectWriteResult (timeline, projectFile);
        omitUnwrittenMixing (timeline, written.omissions);
        exportSamplesFolder (temporary).deleteRecursively();
        break;
    case ExportFormat::flStudioProject:
        written = flProjectWriteResult (writeFlExport (timeline, projectFile, finalFolder));
        omitUnwrittenMixing (timeline, written.omissions);
        break;
    case ExportFormat::dawProject:
    default:
        // Without copies the archive names its samples by absolute path, which
        // a sample unpacked from the project may not keep: those travel inside.
        written = writeDawprojectExport (timeline, projectFile,
                                         ! request.copySamples && ! playsFileInside (timeline, unpacked));
        break;
    }
    takePluginLists (result, written, project, timeline);
    takeCounts (result, written, (ExportFormat) request.format);
    result.itemsOmitted = (std::int32_t) written.omissions.size();
    // The Logic writer's notices are its own; the others carry the timeline's on.
    if (request.format != (int) ExportFormat::logicProProject)
        timeline.notices = std::move (written.notices);
    else
        timeline.notices.insert (timeline.notices.end(), written.notices.begin(), written.notices.end());
    omissions = std::move (written.omissions);
    if (! written.error.empty())
        result.error = juce::String::fromUTF8 (written.error.c_str());
}

bool hasGaps (const DawExportResult& result, const ExportOmissions& omissions, bool assumed,
              const ExportTimeline& timeline)
{
    return result.itemsOmitted > 0 || ! omissions.empty() || assumed || ! timeline.notices.empty();
}

ExportReportInfo reportInfo (const Project& project, const DawExportRequest& request, const juce::File& finalFolder,
                             const juce::File& projectFile, const ExportTimeline& timeline, bool assumed,
                             bool withGaps)
{
    ExportReportInfo info;
    info.projectName = request.projectName;
    info.sourceFormat = sourceFormatDisplayName (project.sourceFormat);
    info.sourceVersion = juce::String::fromUTF8 (project.applicationVersion.value_or (std::string()).c_str());
    info.sourceFile = juce::String::fromUTF8 (project.path.c_str());
    info.sourceFileExists = info.sourceFile.isNotEmpty() && juce::File::isAbsolutePath (info.sourceFile)
                            && juce::File (info.sourceFile).existsAsFile();
    info.sourceChecksum = juce::String::fromUTF8 (project.sourceChecksum.c_str());
    info.sourceSize = numberOrEmpty (project.sourceSize);
    if (project.sourceModified > 0)
        info.sourceModified = juce::Time (project.sourceModified).toString (true, true, true, false);
    info.targetFormat = exportFormatName ((ExportFormat) request.format);
    info.targetFolder = finalFolder.getFullPathName();
    info.targetFile = projectFile.getFileName();
    info.options = exportOptionsText (request, timeline.tempo, timeline.numerator, timeline.denominator, assumed);
    info.result = withGaps ? "finished, with gaps" : "finished";
    return info;
}
} // namespace

DawExportInstrument dawExportInstrument (ExportInstrumentChoice choice)
{
    DawExportInstrument instrument;
    instrument.couldNotBeVerified = choice.notInstalled;
    if (choice.preset != nullptr && ! choice.preset->empty())
    {
        instrument.sharedState = *choice.preset;
        instrument.presetSource = juce::String::fromUTF8 (choice.presetLabel.c_str());
    }
    instrument.choice = std::move (choice);
    return instrument;
}

bool assumeFourFour (Project& project)
{
    if (project.timeSigAutomated
        || (isUsableSignaturePart (project.timeSigNum) && isUsableSignaturePart (project.timeSigDen)))
        return false;
    project.timeSigNum = std::string ("4");
    project.timeSigDen = std::string ("4");
    return true;
}

juce::String fourFourNotice()
{
    return TRANS ("4/4 was used because the project has no time signature");
}

juce::String exportFolderName (const juce::String& projectName, ExportFormat format)
{
    const auto formatPart = " - " + juce::translate (exportFormatName (format));
    const auto room = fileNameByteLimit - writerNameRoom
                      - (int) (formatPart + exportFormatExtension (format)).getNumBytesAsUTF8();
    auto stem = shortenFileName (juce::String::fromUTF8 (safeFileName (projectName.toStdString(), "Project").c_str()), room);
    if (stem.isEmpty())
        stem = "Project";
    return stem + formatPart;
}

bool createNewFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    return _wmkdir (folder.getFullPathName().toWideCharPointer()) == 0;
#else
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0;
#endif
}

juce::File createFreeFolder (const juce::File& parent, const juce::String& name, int attempts)
{
    // Each name is tried once: one taken meanwhile, or held by a dangling link, passes to the next.
    for (int number = 1; number <= attempts; ++number)
    {
        const auto candidate = parent.getChildFile (numberedFolderName (name, number));
        if (! isNameTaken (candidate) && createNewFolder (candidate))
            return candidate;
        if (! parent.isDirectory())
            break;
    }
    return {};
}

juce::String publishExportFolder (const juce::File& finished, const juce::File& target,
                                  const std::function<void()>& claimed)
{
    if (! createNewFolder (target))
        return target.exists() ? TRANS ("The export folder name was taken during the export")
                               : TRANS ("The export folder could not be published");
    if (claimed)
        claimed();
    // Only the empty folder claimed just now is replaced.
#if JUCE_WINDOWS
    if (finished.moveFileTo (target))
        return {};
#else
    if (::rename (finished.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return {};
#endif
    if (target.isDirectory() && ! target.isSymbolicLink())
        target.deleteFile();
    return TRANS ("The export folder could not be published");
}

juce::String exportOptionsText (const DawExportRequest& request, double tempo, int numerator, int denominator,
                                bool tempoAssumed)
{
    juce::String text = "samples copied: ";
    text << (request.copySamples ? "yes" : "no") << "; tempo: "
         << (request.tempoMode == 0 ? "from project" : request.tempoMode == 1 ? "starting tempo" : "starting tempo if unknown");
    if (tempo > 0.0)
        text << " (" << (tempo == std::floor (tempo) ? juce::String ((std::int64_t) tempo) : juce::String (tempo, 2))
             << " BPM)";
    if (tempoAssumed)
        text << "; tempo assumed: yes";
    text << "; signature: " << numerator << "/" << denominator << "; instrument choice: ";
    const auto name = juce::String::fromUTF8 (request.instrument.choice.name.c_str());
    // FL Studio's tracks get 3x Osc when nothing was chosen, as the panel says.
    const auto fallback = request.format == (int) ExportFormat::flStudioProject ? "3x Osc (default)" : "none";
    text << (name.isEmpty() ? juce::String (fallback) : name);
    return text;
}

DawExportResult exportProjectToDaw (SarnikDatabase& db, const DawExportRequest& request,
                                    const std::function<bool()>& shouldCancel, const std::function<void()>& notify,
                                    const ExportProgressCallback& progress, const StretchedSectionRenderer& renderer)
{
    DawExportResult result;
    sarnikExportRun::ExportProgress state;
    const auto report = [&] { if (progress) progress (state); };
    const auto fail = [&] (const juce::String& text) { if (result.error.isEmpty()) result.error = text; };
    const auto running = [&] { return result.error.isEmpty() && ! result.cancelled; };
    // A file the disk did not take whole fails the export with the folder and the cause, whatever the step
    // that wrote it made of the failure.
    takeFileWriteFailure();
    const auto checkWrites = [&]
    {
        if (const auto failure = takeFileWriteFailure(); failure && result.error.isEmpty())
            result.error = filesNotWrittenText (request.targetFolder, failure->systemError);
    };
    const auto format = (ExportFormat) request.format;
    report();

    // A Live set's source is unpacked and parsed beside the library's load: each is a long step of a long set's
    // export, and the parse needs only the file's path and checksum.
    Project source;
    std::future<AbletonSourceFacts> sourceFacts;
    if (loadProjectSource (db, request.projectId, source) && source.sourceFormat == "ableton")
    {
        try
        {
            sourceFacts = std::async (std::launch::async, [&source] { return readAbletonSourceFacts (source); });
        }
        catch (const std::system_error&)
        {
            // No thread to spare: the transfer reads the file itself.
        }
    }

    Project project;
    if (const auto loadError = loadProjectFromDatabase (db, request.projectId, project); loadError.isNotEmpty())
    {
        juce::Logger::writeToLog ("Export | project data could not be read | " + loadError);
        fail (TRANS ("The project data could not be read"));
    }

    juce::File temporary;
    std::optional<ExportWorkFolder> work;
    if (result.error.isEmpty())
    {
        // The target folder is the user's: it may be made, never removed.
        request.targetFolder.createDirectory();
        work.emplace (request.targetFolder, temporaryFolderAttempts);
        temporary = work->folder();
        if (temporary == juce::File())
            fail (folderNotWritableText (request.targetFolder));
    }
    // Unpacked audio goes where the other exports keep theirs, never into the published folder.
    const auto unpacked = exportUnpackFolder (request.dataFolder, project.path);
    ExportSampleOrigins origins;
    if (result.error.isEmpty() && unpacked != juce::File())
        unpackEmbeddedAudio (project, unpacked, shouldCancel, origins);

    const auto tempo = settleTempo (project, request.tempoMode);
    fail (tempo.error);

    const bool fourFour = assumeFourFour (project);
    if (shouldCancel())
        result.cancelled = true;

    ExportTimeline timeline;
    if (running())
    {
        // The timeline takes the tempo rows over: nothing below reads the project's.
        timeline = buildExportTimelineTakingTempo (project, project.tempoAutomated || project.timeSigAutomated, true, false);
        for (auto& omission : flSourceOmissions (project))
            timeline.omissions.push_back (std::move (omission));
        if (! formatHasSourceMixing (project.sourceFormat))
            for (auto& omission : importLossOmissions (project))
                timeline.omissions.push_back (std::move (omission));
    }
    if (running())
    {
        // FL Studio and Logic exports write no master, so a source master without a track stays in the report.
        timeline.targetHasMaster = format == ExportFormat::reaperProject || format == ExportFormat::dawProject
                                   || format == ExportFormat::abletonLiveSet;
        // The facts read beside the load count only for the file the loaded project names.
        if (sourceFacts.valid() && project.sourceFormat == "ableton" && project.path == source.path
            && project.sourceChecksum == source.sourceChecksum)
            transferAbletonSourceForExport (project, timeline, sourceFacts.get());
        else
            transferSourceForExport (project, timeline);
        addExportInstrument (timeline, request);
    }
    for (auto& record : timeline.pluginStates)
        replaceControlChars (record.name);
    appendExportNotices (timeline, project, request, fourFour, tempo);
    if (tempo.tempoReplaced)
        dropTempoDependentAudio (timeline);
    dropIrregularSamples (timeline);
    const bool copying = request.copySamples && format != ExportFormat::dawProject && format != ExportFormat::logicProProject;
    if (! copying && unpacked != juce::File() && format != ExportFormat::dawProject && format != ExportFormat::logicProProject)
        dropUnpackedAudio (timeline, unpacked, origins);
    if (running() && timeline.ok)
        fitTempoToTarget (timeline, format);
    // Only a built timeline can be refused; a cancelled export has none.
    if (running() && ! timeline.ok)
        fail (TRANS ("The arrangement could not be exported safely"));

    const auto folderName = exportFolderName (request.projectName, format);
    const auto projectFile = temporary.getChildFile (folderName + exportFormatExtension (format));
    // Held until the export ends: another export running meanwhile takes the next free name.
    const ExportNameClaim finalName (request.targetFolder, folderName, temporaryFolderAttempts,
                                     work ? &*work : nullptr);
    const auto finalFolder = finalName.folder();
    if (const auto fullName = juce::String::fromUTF8 (safeFileName (request.projectName.toStdString(), "Project").c_str());
        ! folderName.startsWith (fullName + " - "))
        appendNotice (timeline, TRANS ("The project name is too long for a file name; the files are named NAME")
                                    .replace ("NAME", folderName));

    state.step = 1;
    if (running() && copying)
    {
        result.cancelled = collectExportSamples (timeline, temporary, format == ExportFormat::flStudioProject, shouldCancel,
                                                 notify, [&] (int done, int total)
                                                 {
                                                     state.samplesDone = done;
                                                     state.samplesTotal = total;
                                                     report();
                                                 }, &origins);
        checkWrites();
    }
    else
        report();

    if (running() && format != ExportFormat::dawProject)
    {
        state.step = 2;
        const auto rendered = renderStretchedAudio (timeline, temporary, projectFile.getFullPathName().toStdString(),
                                                    shouldCancel,
                                                    [&] (int done, int total)
                                                    {
                                                        state.sectionsDone = done;
                                                        state.sectionsTotal = total;
                                                        report();
                                                    },
                                                    renderer, &origins);
        checkWrites();
        result.cancelled = result.cancelled || rendered.cancelled;
        if (rendered.rendered > 0)
            appendNotice (timeline, TRANS ("Stretched audio was rendered to new WAV files at the project tempo"));
    }

    if (running() && format == ExportFormat::abletonLiveSet && ! request.copySamples
        && ! livePathsReachable (timeline, temporary))
        fail (TRANS ("Ableton Live Set needs copied samples when files are on another drive"));

    ExportOmissions omissions = timeline.omissions;
    if (running())
    {
        state.step = 3;
        report();
        if (format == ExportFormat::abletonLiveSet)
            applyLiveTimeSignature (timeline);
        writeProjectFile (result, omissions, timeline, project, request, projectFile, temporary, finalFolder, unpacked);
        if (const auto failure = takeFileWriteFailure())
            result.error = filesNotWrittenText (request.targetFolder, failure->systemError);
        keepWrittenSamples (timeline, timeline.omissions, omissions, temporary, finalFolder, origins);
    }
    if (result.error.isEmpty())
    {
        const auto notes = exportPluginNotes (project, timeline);
        omissions.insert (omissions.end(), notes.begin(), notes.end());
        // Every item left out is one position of one line, under one reason.
        result.itemsOmitted = (std::int32_t) omissions.size();
    }
    if (shouldCancel())
        result.cancelled = true;

    // A samples folder that nothing was copied into is not published.
    if (running())
        if (const auto samples = exportSamplesFolder (temporary); samples.isDirectory() && samples.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            samples.deleteFile();
    if (running())
    {
        const bool withGaps = hasGaps (result, omissions, tempo.assumed, timeline);
        const auto info = reportInfo (project, request, finalFolder, projectFile, timeline, tempo.assumed, withGaps);
        const bool transferable = canTransferPluginStates (juce::String::fromUTF8 (project.sourceFormat.c_str()));
        if (! writeExportReport (temporary.getChildFile (reportFileName), format, transferable, result,
                                 result.pluginsIncluded, result.pluginsOmitted, timeline, omissions, info))
        {
            checkWrites();
            fail (TRANS ("The export report could not be written"));
        }
    }
    if (running())
    {
        // The mark, which holds the claim for other processes, goes only once the name is held on disk.
        if (const auto error = publishExportFolder (temporary, finalFolder, [&] { work->release(); }); error.isNotEmpty())
            fail (error);
        else
            result.reportFile = finalFolder.getChildFile (reportFileName).getFullPathName();
    }

    state.step = 4;
    report();
    if (work)
        work->release();
    if (temporary != juce::File() && temporary.isDirectory())
        temporary.deleteRecursively();
    result.withGaps = hasGaps (result, omissions, tempo.assumed, timeline);
    result.done = true;
    result.projectName = request.projectName;
    return result;
}

} // namespace sarnik
