/*
 * Turns an export timeline into a package on disk. Template images are read into block lists, the
 * timeline is planned into rows and regions, and then the steps edit one shared base list in
 * place, which is serialised once at the end as ProjectData with a matching MetaData.plist. The
 * order matters: tracks must exist before regions, and the metadata reads facts back from the
 * finished base. A text in the result's error means the export failed, while omissions only report
 * what was left behind.
 */
#include "Core/Export/Logic/LogicExport.h"

#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/Logic/LogicAudioRegions.h"
#include "Core/Export/Logic/LogicAudioTracks.h"
#include "Core/Export/Logic/LogicExportPlan.h"
#include "Core/Export/Logic/LogicInstrumentTracks.h"
#include "Core/Export/Logic/LogicMidiRegions.h"
#include "Core/Export/Logic/LogicPackage.h"
#include "Core/Export/Logic/LogicPlists.h"
#include "Core/Export/Logic/LogicPlugins.h"
#include "Core/Export/Logic/LogicStacks.h"
#include "Core/Export/Logic/LogicTemplates.h"
#include "Core/Export/Logic/LogicTimeline.h"

#include <algorithm>

namespace sarnik
{
namespace
{
const char* const tracksError = "The Logic project tracks could not be created";

// The base is the list that the steps edit and that is finally serialised. The others are handed
// only to the steps that create tracks and regions.
struct Templates
{
    LogicTemplateBlocks base, instrument, instrumentMany, audio, regions;
};

// Creates tracks first and regions second, because the planned regions name their track by number.
// A false return has already set the error text. The audio region step reports through the result
// instead, so the caller has to look at the error again later.
bool writeLogicTracks (Templates& t, const LogicExportPlan& plan, LogicExportResult& result)
{
    std::string detail;
    const auto audioCount = (std::int32_t) plan.audioTrackNames.size();
    if (audioCount > 0 && ! writeLogicAudioTracks (t.base, t.audio, audioCount, plan.audioTrackNames, detail))
    {
        juce::Logger::writeToLog ("Logic export | audio tracks " + juce::String (audioCount) + " | " + juce::String (detail));
        result.error = tracksError;
        return false;
    }
    const auto instrumentCount = (std::int32_t) plan.instrumentTracks.size();
    if (instrumentCount > 0
        && ! writeLogicInstrumentTracks (t.base, t.instrument, t.instrumentMany, instrumentCount, detail))
    {
        juce::Logger::writeToLog ("Logic export | instrument tracks " + juce::String (instrumentCount) + " | "
                                  + juce::String (detail));
        result.error = tracksError;
        return false;
    }
    // Runs even without instrument tracks, then with an empty list of names.
    nameLogicInstrumentChannelStrips (t.base, plan.instrumentTrackNames);
    // Counts regions dropped at the limit. They become one omission and do not fail the export.
    std::int32_t leftOut = 0;
    if (! writeLogicMidiRegions (t.base, t.regions, plan.midiRegions, detail, leftOut))
    {
        result.error = "The Logic MIDI regions could not be created";
        return false;
    }
    if (leftOut > 0)
        result.omissions.push_back ({ "MIDI regions", "Logic export: MIDI regions beyond the limit of Logic were left out", {} });
    writeLogicAudioRegions (t.base, t.regions, plan, result);
    return true;
}

/** The package's facts: the project's tempo (the song's own when the project has none), the
    track count of the finished ProjectData (where stacks count as tracks), the project signature,
    and the placed audio files. */
LogicMetaData logicMetaDataOf (const LogicTemplateBlocks& base, const ExportTimeline& timeline,
                               const LogicExportPlan& plan)
{
    LogicMetaData facts;
    for (const auto& block : base.blocks)
    {
        // A 32-bit value at 110 needs 114 bytes and a 16-bit one at 210 needs 212, so a shorter
        // payload keeps the default fact. The tempo is stored in ten-thousandths: 1205000 reads as
        // 120.5.
        if (block.tag != "gnoS")
            continue;
        // Payload offsets of the song tempo and of the track count.
        if (block.payload.size() >= 114)
            facts.beatsPerMinute = leU32At (block.payload, 110) / 10000.0;
        if (block.payload.size() >= 212)
            facts.tracks = leU16At (block.payload, 210);
        // Only the first such block counts.
        break;
    }
    // A tempo change at the start plays instead of the project tempo, but the project keeps its own.
    if (timeline.tempo > 0.0)
        facts.beatsPerMinute = timeline.tempo;
    facts.numerator = timeline.numerator;
    facts.denominator = timeline.denominator;
    for (const auto& region : plan.audioRegions)
    {
        const auto name = "Audio Files/" + region.fileName;
        // Several regions may play the same file, which is listed once, in the order of first use.
        if (std::find (facts.audioFiles.begin(), facts.audioFiles.end(), name) == facts.audioFiles.end())
            facts.audioFiles.push_back (name);
    }
    return facts;
}

bool writeBytes (const juce::File& file, const LogicBytes& bytes)
{
    // No bytes is a list that could not be encoded; writing them would delete the file.
    return ! bytes.empty() && writeFileIntoPlace (file, bytes.data(), bytes.size()) == FilePlacing::placed;
}
} // namespace

// The handled flags run parallel to the timeline's plug-in states, and a device past their end
// counts as not handled. The result keeps pointers to those states, so the timeline must outlive
// it.
void reportLogicPluginOmissions (const ExportTimeline& timeline, const LogicExportPlan& plan,
                                 const std::vector<bool>& handled, LogicExportResult& result)
{
    const auto planned = [] (const std::vector<const ExportTrack*>& tracks, const std::string& key)
    { return std::any_of (tracks.begin(), tracks.end(), [&key] (const ExportTrack* t) { return t->id == key; }); };
    const auto& devices = timeline.pluginStates;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        if (i < handled.size() && handled[i])
            continue;
        const auto& device = devices[i];
        const auto track = std::find_if (timeline.tracks.begin(), timeline.tracks.end(),
                                         [&device] (const ExportTrack& t) { return t.id == device.trackKey; });
        // Guards the use of the iterator below: without a matching track it is the end iterator
        // and must not be dereferenced.
        const bool onTrack = ! device.trackKey.empty() && track != timeline.tracks.end();
        // The plug-in step takes the instruments of every instrument track and the effects of every
        // written track: one of them left here sat on a track that was left out or holds audio only.
        const bool written = planned (plan.instrumentTracks, device.trackKey) || planned (plan.audioTracks, device.trackKey);
        const bool stack = planned (plan.stackTracks, device.trackKey);
        const bool placeable = device.role == "instrument" || device.role == "audioFX";
        result.pluginsRefused.push_back (&device);
        // The first matching reason wins, the device's own omission before all others. An
        // instrument on a track planned as audio only passes the stack and track tests and gets
        // the audio track text; a role other than the two placeable ones falls through to the last
        // text.
        result.omissions.push_back ({ device.name.empty() ? std::string ("Plug-in") : device.name,
                                      ! device.omission.empty()  ? device.omission
                                      : placeable && stack       ? std::string ("Logic export: plug-ins of track stacks are not written")
                                      : placeable && ! written   ? std::string ("Track was not exported")
                                      : device.role == "instrument" ? std::string ("Instrument plugins cannot be placed on an audio track")
                                                                 : std::string ("Logic export: this kind of plug-in is not written yet"),
                                      onTrack && ! track->name.empty() ? "track " + track->name : std::string() });
    }
    // The lost plug-ins have no device entry to name: one line, as the other writers give it.
    if (timeline.pluginsLost > 0)
        result.omissions.push_back ({ "Plugins", "Source project changed or is unavailable; plugins were omitted", {} });
}

// Plans against the untouched base, creates the package, places the audio files, edits the base
// and writes the two data files last. A failed package or track step returns at once.
LogicExportResult writeLogicExport (const ExportTimeline& timeline, const juce::File& package)
{
    LogicExportResult result;
    result.omissions = timeline.omissions;
    const auto& images = logicTemplateImages();
    Templates t { readLogicTemplateBlocks (images.base), readLogicTemplateBlocks (images.instrument),
                  readLogicTemplateBlocks (images.instrumentMany), readLogicTemplateBlocks (images.audio),
                  readLogicTemplateBlocks (images.regions) };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Both capacities are read before any track is added, since the plan uses them to decide which
    // tracks fit.
    const auto instrumentLimit = logicInstrumentTrackCapacity (t.base);
    const auto audioLimit = logicAudioTrackCapacity (t.base);
    auto plan = planLogicExport (timeline, audioLimit, instrumentLimit, formats, result);

    if (! package.createDirectory() || ! createLogicPackage (package))
    {
        result.error = "The Logic project package could not be written";
        return result;
    }
    placeLogicAudioFiles (plan, package, formats, result);
    if (! writeLogicTracks (t, plan, result))
        return result;
    writeLogicTrackMix (t.base, plan, result);
    const auto handled = writeLogicPlugins (t.base, timeline, plan, result);
    writeLogicGroups (t.base, plan.trackRows, result);
    setLogicProjectEnd (t.base, timeline, plan);
    writeLogicTimeline (t.base, timeline, result);
    // The steps since the tracks were written return no status that is checked, so their errors
    // are caught here, before either data file is written.
    if (! result.error.empty())
        return result;

    const auto alternative = package.getChildFile ("Alternatives").getChildFile ("000");
    const auto bytes = writeLogicProjectData (t.base);
    // The order of the tests is the order of writing: MetaData.plist is attempted only once
    // ProjectData is in place. Its facts come from the edited base, so the track count includes
    // what the steps added.
    if (bytes.empty() || ! writeBytes (alternative.getChildFile ("ProjectData"), bytes)
        || ! writeBytes (alternative.getChildFile ("MetaData.plist"),
                         logicMetaDataPlist (logicMetaDataOf (t.base, timeline, plan))))
        result.error = "The Logic project data could not be written";
    reportLogicPluginOmissions (timeline, plan, handled, result);
    return result;
}

} // namespace sarnik
