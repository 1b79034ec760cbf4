/*
 * Turns the timeline's tracks into Live tracks by copying the set's one audio and one MIDI track,
 * and a parsed group track, once per need. Each copy gets fresh target ids, then its clips and
 * devices, then its header, and waits outside the set until the prototypes are removed. Two
 * counters run through the whole pass, one for track ids and one for target ids, and the latter is
 * written back as `NextPointeeId`. The source's main track makes no new track but is written onto
 * Live's master. Output routing comes last, as it needs the finished ids, and what Live cannot
 * take is listed in the result.
 */
#include "Core/Export/Writers/Ableton/AbletonTracks.h"

#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Writers/Ableton/AbletonAudioClips.h"
#include "Core/Export/Writers/Ableton/AbletonAutomation.h"
#include "Core/Export/Writers/Ableton/AbletonDeviceChain.h"
#include "Core/Export/Writers/Ableton/AbletonMidiClips.h"
#include "Core/Export/Writers/Ableton/AbletonRouting.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Formats/AbletonColours.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace sarnik
{
namespace
{
// Linear gains, not decibels: 20 * log10 (1.99526238) is about +6 dB and 0.0003162277571 is about
// -70 dB. The plugin templates give the same two numbers as the range of their side-chain volume.
constexpr double liveVolumeMax = 1.99526238;
constexpr double liveVolumeMin = 0.0003162277571;
constexpr const char* mainTrackKey = "als_main_track";

// Lists the omission and raises the count together, so the two stay in step. The reason is
// translated here, so callers pass the plain English text.
void omit (const std::string& item, const char* reason, ProjectWriteResult& result)
{
    result.omissions.push_back ({item, translatedReason (reason), {}});
    ++result.itemsOmitted;
}

// Visits the element itself first, then its children in document order. The same visitor object is
// passed down through the recursion, so what it captures is shared by the whole walk. It may
// change attributes but must not delete the element it is given, whose children are read next.
template <typename Visit>
void walkPreOrder (juce::XmlElement& element, Visit&& visit)
{
    visit (element);
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        walkPreOrder (*child, visit);
}

std::optional<double> optionalNumber (const OptionalText& text)
{
    // A missing text stays a missing value, which makes the mixer writer leave the template's
    // setting alone.
    if (! text)
        return std::nullopt;
    return parseNumberText (*text);
}

/** What every new Live track of one timeline track is given. */
struct TrackHeaderContext
{
    const ExportTrack& track;
    /** The group id when the track is written as a group, else -1. */
    int groupId = -1;
    /** The parent's group id, or -1 at top level. */
    int parentGroupId = -1;
    // Refers to the counter of the whole pass, so ids carry on from one track to the next.
    int& trackIdCounter;
    ProjectWriteResult& result;
};

void writeAbletonTrackHeader (const TrackHeaderContext& context, juce::XmlElement& element)
{
    // Group ids were handed out before the pass because children refer to them; other tracks draw
    // the next free id here.
    if (context.groupId >= 0)
        element.setAttribute ("Id", context.groupId);
    else
        element.setAttribute ("Id", context.trackIdCounter++);
    const auto name = juce::String::fromUTF8 (context.track.name.c_str());
    // The output routing later reads `EffectiveName` to label the tracks that feed this one.
    setXmlPathValue (&element, "Name/EffectiveName", name);
    setXmlPathValue (&element, "Name/UserName", name);
    // The parent id is -1 at top level and also when the parent was not written as a group; in
    // both cases the track goes to the master.
    const bool grouped = context.parentGroupId >= 0;
    setXmlPathValue (&element, "TrackGroupId", juce::String (grouped ? context.parentGroupId : -1));
    // This is the starting route; a track with another exported track as its destination may have
    // it replaced once every track is written.
    setXmlPathValue (&element, "DeviceChain/AudioOutputRouting/Target", grouped ? "AudioOut/GroupTrack" : "AudioOut/Master");
    setXmlPathValue (&element, "DeviceChain/AudioOutputRouting/UpperDisplayString", grouped ? "Group" : "Master");
    setXmlPathValue (&element, "DeviceChain/AudioOutputRouting/LowerDisplayString", "");
    // Live mutes a track by switching its activator off.
    setXmlPathValue (&element, "DeviceChain/Mixer/Speaker/Manual", context.track.muted ? "false" : "true");
    writeAbletonMixer (element, context.track.name, context.track.volume, context.track.pan, context.result);
    // A colour that yields no palette index leaves the prototype's colour in place.
    if (const auto colour = abletonPaletteIndex (context.track.color))
        setXmlPathValue (&element, "ColorIndex", juce::String (*colour));
    writeAbletonAutomation (element, context.track, context.result);
}

/** The source's main output: Live's master takes its mixer, effects and automation. */
bool isMainTrack (const ExportTrack& track)
{
    return track.id == mainTrackKey || track.role == "master";
}
} // namespace

juce::XmlElement* findMainTrack (juce::XmlElement& liveSet)
{
    // The same element goes by either of two names; the result is null when the set has neither.
    if (auto* master = liveSet.getChildByName ("MasterTrack"))
        return master;
    return liveSet.getChildByName ("MainTrack");
}

void writeAbletonMixer (juce::XmlElement& track, const std::string& name, std::optional<double> volume,
                        std::optional<double> pan, ProjectWriteResult& result)
{
    auto* mixer = findXmlPath (&track, "DeviceChain/Mixer");
    if (mixer == nullptr)
        return;
    // Without a value the `Volume` of the copied element stays as it is.
    if (volume)
    {
        double value = *volume;
        // A gain of 2.5 is written as 1.99526238 and a gain of 0 as 0.0003162277571, each with a
        // report, so full silence becomes the lowest level above.
        if (value > liveVolumeMax)
        {
            omit (name, "Volume above +6 dB was limited to +6 dB", result);
            value = liveVolumeMax;
        }
        else if (value < liveVolumeMin)
        {
            omit (name, "Volume below -70 dB was raised to -70 dB", result);
            value = liveVolumeMin;
        }
        const auto text = formatNumberPlain (value);
        // If the number cannot be put into text, a gain of 1 is written, which leaves the level
        // unchanged.
        setXmlPathValue (mixer, "Volume/Manual", text ? juce::String (*text) : juce::String ("1"));
    }
    if (pan)
    {
        // Maps a pan of 0..1 with its centre at 0.5 to Live's -1..1: 0 gives -1, 0.25 gives -0.5
        // and 0.5 gives 0. The value is not limited here.
        const auto text = formatNumberPlain (2.0 * *pan - 1.0);
        setXmlPathValue (mixer, "Pan/Manual", text ? juce::String (*text) : juce::String ("0"));
    }
}

void renumberTargetsInSubtree (juce::XmlElement& element, int& counter)
{
    // Maps old ids to new ones. Two walks are needed because a `PointeeId` may come before the
    // target it names. With the counter at 100, targets 8 and 10 become 100 and 101, and a
    // `PointeeId` of 8 then becomes 100.
    std::unordered_map<juce::String, juce::String> renamed;
    walkPreOrder (element, [&] (juce::XmlElement& e)
    {
        if (e.hasAttribute ("Id") && isAutomationTargetTag (e.getTagName()))
        {
            // The counter is the caller's, so copies of one prototype made one after another never
            // share a target id.
            const juce::String fresh (counter++);
            renamed[e.getStringAttribute ("Id")] = fresh;
            e.setAttribute ("Id", fresh);
        }
    });
    if (renamed.empty())
        return;
    walkPreOrder (element, [&] (juce::XmlElement& e)
    {
        if (! e.hasTagName ("PointeeId"))
            return;
        const auto found = renamed.find (e.getStringAttribute ("Value"));
        // A reference to a target outside this subtree is not in the map and keeps its value.
        if (found != renamed.end())
            e.setAttribute ("Value", found->second);
    });
}

void reportUnplacedPluginStates (const ExportTimeline& timeline, const std::vector<std::string>& chainKeys,
                                 ProjectWriteResult& result)
{
    for (const auto& record : timeline.pluginStates)
    {
        // A key is in the list once the device chain of its track was written, so the records of
        // that track are passed over here.
        if (std::find (chainKeys.begin(), chainKeys.end(), record.trackKey) != chainKeys.end())
            continue;
        ++result.pluginsOmitted;
        // Keeps a pointer into the timeline's own list, so the timeline must outlive the result
        // and its list must not be changed meanwhile.
        result.pluginsRefused.push_back (&record);
        // A reason already stored in the record goes before the general one.
        result.omissions.push_back ({record.name.empty() ? std::string ("Plugin") : record.name,
                                     record.omission.empty() ? translatedReason ("Track was not exported")
                                                             : record.omission,
                                     {}});
    }
}

bool writeAbletonTracks (juce::XmlElement& liveSet, const ExportTimeline& timeline, const juce::File& target,
                         std::string_view groupTemplate, ProjectWriteResult& result)
{
    auto* tracksElement = liveSet.getChildByName ("Tracks");
    auto* audioSource = tracksElement != nullptr ? tracksElement->getChildByName ("AudioTrack") : nullptr;
    auto* midiSource = tracksElement != nullptr ? tracksElement->getChildByName ("MidiTrack") : nullptr;
    auto* nextPointee = liveSet.getChildByName ("NextPointeeId");
    const auto groupParsed = juce::parseXML (juce::String::fromUTF8 (groupTemplate.data(), (int) groupTemplate.size()));
    // The parts the pass depends on are checked before anything in the set or the result is
    // changed.
    if (audioSource == nullptr || midiSource == nullptr || nextPointee == nullptr || groupParsed == nullptr
        || ! groupParsed->hasTagName ("GroupTrack"))
        return false;
    // Copies, since the originals are deleted from the set near the end.
    const juce::XmlElement audioPrototype (*audioSource);
    const juce::XmlElement midiPrototype (*midiSource);
    const juce::XmlElement& groupPrototype = *groupParsed;
    // Starts at the first target id the set declares as free; every renumbered copy draws from it.
    int pointeeCounter = liveIntValue (nextPointee, 0);
    // Starts above both prototypes: ids 8 and 12 make 13 the first new track id.
    int trackIdCounter = std::max (audioPrototype.getIntAttribute ("Id", 0), midiPrototype.getIntAttribute ("Id", 0)) + 1;

    const auto& tracks = timeline.tracks;
    const auto tree = buildExportTrackTree (tracks);
    // These tracks are still written; they only lose their group.
    for (const auto index : tree.unresolvedParents)
        omit (tracks[(size_t) index].name, "Track was not grouped because its parent is missing or invalid", result);
    for (const auto index : tree.brokenGroups)
        omit (tracks[(size_t) index].name, "Group track was written without grouping because its children are not contiguous",
              result);

    // Ids are given to groups before any track is written, so that a child can name its group.
    // With the counter at 13 and two groups, they get 13 and 14 and the first ordinary track gets
    // 15.
    std::vector<int> groupIds (tracks.size(), -1);
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tree.contiguousGroup[i])
            groupIds[i] = trackIdCounter++;

    // This list owns the new elements in their final order, while `written` holds plain pointers
    // to them per timeline track. The pointers stay valid when the set takes the elements over.
    std::vector<std::unique_ptr<juce::XmlElement>> created;
    WrittenLiveTracks written (tracks.size());
    std::vector<std::string> chainKeys;
    const auto exportFolder = target.getParentDirectory();

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& track = tracks[i];
        const int parent = tree.parent[i];
        // A parent that is no contiguous group has the id -1, which puts this track at top level.
        const TrackHeaderContext context { track, groupIds[i], parent >= 0 ? groupIds[(size_t) parent] : -1,
                                           trackIdCounter, result };
        // The plain pointer is taken before the move, which would leave `element` empty.
        const auto place = [&] (std::unique_ptr<juce::XmlElement> element)
        {
            writeAbletonTrackHeader (context, *element);
            written[i].push_back (element.get());
            created.push_back (std::move (element));
        };
        // Runs at most once per track. The noted key tells the final report that the plugins of
        // this track were dealt with.
        const auto withChain = [&] (juce::XmlElement& element)
        {
            writeAbletonDeviceChain (element, track, timeline, pointeeCounter, result);
            chainKeys.push_back (track.id);
        };
        const bool hasNotes = ! track.notes.empty(), hasAudio = ! track.audioSections.empty();

        if (tree.contiguousGroup[i])
        {
            // Every lost note and section is counted, as the other targets count theirs, on one line.
            for (auto& omission : trackContentOmissions (track, i, translatedReason ("Group track content was not exported")))
            {
                result.omissions.push_back (std::move (omission));
                ++result.itemsOmitted;
            }
            auto group = std::make_unique<juce::XmlElement> (groupPrototype);
            renumberTargetsInSubtree (*group, pointeeCounter);
            // A Live group holds audio effects as the source's group did.
            withChain (*group);
            place (std::move (group));
            continue;
        }
        // A group that could not be kept together must not be taken for a mere mixer strip below;
        // it goes on as an ordinary track.
        const bool brokenGroup = std::find (tree.brokenGroups.begin(), tree.brokenGroups.end(), (int) i)
                                 != tree.brokenGroups.end();
        const bool mixerOnly = track.contentType == "tracks" || ! track.role.empty();
        // A track that only mixes and holds no content gets no Live track: it is either the main
        // output or a return.
        if (! hasNotes && ! hasAudio && mixerOnly && ! brokenGroup)
        {
            if (isMainTrack (track))
            {
                // The source's main track effects go onto Live's master, after the template's own devices.
                if (auto* main = findMainTrack (liveSet))
                {
                    ++result.tracksWritten;
                    // Live's main track has no activator and no solo.
                    if (track.muted)
                        omit (track.name, "Mute was not exported", result);
                    if (track.soloed)
                        omit (track.name, "Solo was not exported", result);
                    // Mixer, automation and devices are written, but no header, so the master
                    // keeps its own id, name and routing.
                    writeAbletonMixer (*main, track.name, track.volume, track.pan, result);
                    writeAbletonAutomation (*main, track, result);
                    withChain (*main);
                }
            }
            else
                omit (track.name, "Return track was not exported", result);
            // The entry in `written` stays empty, so the routing pass and the count below skip
            // this track.
            continue;
        }
        // The set is written without return tracks, so nothing can receive a send.
        for (const auto& send : track.sends)
            omit (exportSendItem (timeline, track.name, send), "Send was not exported", result);
        // A track with both audio and notes becomes two Live tracks, the audio one first.
        if (hasAudio)
        {
            auto audio = std::make_unique<juce::XmlElement> (audioPrototype);
            renumberTargetsInSubtree (*audio, pointeeCounter);
            if (! writeAbletonAudioClips (*audio, track.audioSections, exportFolder, track.muted, timeline.tempo,
                                          timeline.numerator, timeline.denominator, result))
                return false;
            // The devices go to the MIDI track when one follows, so that each record is taken once.
            if (! hasNotes && track.midiSections.empty())
                withChain (*audio);
            place (std::move (audio));
        }
        // MIDI sections count even when they hold no note, so such a track still gets its MIDI
        // track and clips.
        if (! hasNotes && track.midiSections.empty())
        {
            if (hasAudio)
                continue;
            // An empty audio track stays an audio track, without the prototype's clip. Other empty
            // tracks fall through and become MIDI tracks.
            if (track.contentType == "audio")
            {
                auto audio = std::make_unique<juce::XmlElement> (audioPrototype);
                renumberTargetsInSubtree (*audio, pointeeCounter);
                if (auto* events = findXmlPath (audio.get(), "DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events"))
                    events->deleteAllChildElements();
                withChain (*audio);
                place (std::move (audio));
                continue;
            }
        }
        auto midi = std::make_unique<juce::XmlElement> (midiPrototype);
        renumberTargetsInSubtree (*midi, pointeeCounter);
        auto* events = findXmlPath (midi.get(), "DeviceChain/MainSequencer/ClipTimeable/ArrangerAutomation/Events");
        auto* clip = events != nullptr ? events->getChildByName ("MidiClip") : nullptr;
        if (clip == nullptr)
            return false;
        if (! hasNotes && track.midiSections.empty())
            events->deleteAllChildElements();
        else
        {
            // The clip has to be copied before the events are cleared, as clearing deletes the
            // element that `clip` points to.
            const juce::XmlElement clipPrototype (*clip);
            events->deleteAllChildElements();
            MidiClipWriter (clipPrototype, track, timeline, *events, result).writeTrackClips();
        }
        withChain (*midi);
        place (std::move (midi));
    }

    // Counts timeline tracks, so one split into audio and MIDI counts once. The main track was
    // counted above and has no entry here.
    result.tracksWritten += (std::int32_t) std::count_if (written.begin(), written.end(),
                                                          [] (const auto& elements) { return ! elements.empty(); });
    // The prototypes have to go before the new tracks come in, because the lookup by name takes
    // the first match and could otherwise delete a new track.
    tracksElement->removeChildElement (tracksElement->getChildByName ("AudioTrack"), true);
    tracksElement->removeChildElement (tracksElement->getChildByName ("MidiTrack"), true);
    // The set takes ownership of each released element. Position k keeps the timeline's order and
    // puts the new tracks ahead of anything left in `Tracks`.
    for (size_t k = 0; k < created.size(); ++k)
        tracksElement->insertChildElement (created[k].release(), (int) k);

    const bool mainTrackExported = std::any_of (tracks.begin(), tracks.end(), isMainTrack);
    // The master channel of the mixer is used when no track stands for the main output; otherwise
    // it would overwrite what that track wrote.
    if (! mainTrackExported)
        for (const auto& channel : timeline.channels)
            if (channel.role && *channel.role == "master")
                if (auto* main = findMainTrack (liveSet))
                    writeAbletonMixer (*main, channel.name ? *channel.name : std::string ("Master"),
                                       optionalNumber (channel.volume), optionalNumber (channel.pan), result);

    // A mixer channel without a track has no place in the set but the master.
    for (const auto& channel : timeline.channels)
        if (channel.role != "master")
            omit (channel.name.value_or (channel.id), "Mixer channel was not exported", result);

    // Needs the final ids and names of all tracks, since a track may feed one that comes after it.
    writeAbletonOutputRouting (timeline, tree, written, result);
    // Written after the last id was drawn: a counter that began at 100 and gave out 40 ids stores
    // 140, the next free one.
    nextPointee->setAttribute ("Value", pointeeCounter);
    // Has to follow the whole pass, as the list of keys is complete only then.
    reportUnplacedPluginStates (timeline, chainKeys, result);
    return true;
}

} // namespace sarnik
