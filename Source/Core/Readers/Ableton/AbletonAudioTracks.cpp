/*
 * Converts a Live set's audio clips in two passes, arrangement first and then session, writing
 * into the same Project element and feeding one tally that becomes the summary findings at the
 * end. Each converted clip leaves a record in the references list with the child indices that lead
 * to it, so nothing may be inserted ahead of those elements afterwards. Tracks are numbered by
 * their position in the list of recognised tracks, and that number ties the new elements to a
 * track. A clip that cannot be converted is reported and skipped, while a session structure that
 * does not match stops the whole conversion.
 */
#include "Core/Readers/Ableton/AbletonAudioTracks.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonAudioPart.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonSessionMidi.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sarnik
{
namespace
{
std::string decimal (std::uint64_t n)
{
    return std::to_string (n);
}

// Zero counts are stored as well; a caller that wants to leave out an empty result has to test for
// it first, as is done for the missing slot ids.
void addCount (std::vector<ImportFinding>& findings, const char* code, std::string detail, std::int64_t n)
{
    findings.push_back ({code, std::move (detail), n});
}

// The indices arrive zero-based and are shown one-based: track 0 and clip 2 read "1/3". Each call
// stands for one clip, hence the fixed count of 1.
void excludeClip (std::vector<ImportFinding>& findings, const char* what, std::uint64_t track, std::uint64_t clip,
                  const std::string& error)
{
    findings.push_back ({"ableton_clip_ausgeschlossen",
                         std::string (what) + decimal (track + 1) + "/" + decimal (clip + 1) + " excluded: " + error,
                         1});
}

// Counts only direct AudioClip children of the element at the end of the path; clips nested deeper
// do not add to the number.
std::int32_t audioClipCount (const XmlNode* track, const std::vector<std::string_view>& path)
{
    return (std::int32_t)xmlChildrenNamed (xmlChildAtPath (track, path), "AudioClip").size();
}

} // namespace

// Unrecognised elements are dropped before numbering, but tracks of other kinds stay in. With a
// MIDI track ahead of an audio track, the audio track therefore has index 1, and the passes must
// skip by name instead of filtering this list.
std::vector<const XmlNode*> abletonTrackList (const XmlNode* liveSet)
{
    std::vector<const XmlNode*> tracks;
    for (const auto* child : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
        if (abletonTrackContentKind (child->name).has_value())
            tracks.push_back (child);
    return tracks;
}

std::vector<const XmlNode*> abletonArrangementAudioClips (const XmlNode& track)
{
    return xmlChildrenNamed (
        xmlChildAtPath (&track, {"DeviceChain", "MainSequencer", "Sample", "ArrangerAutomation", "Events"}),
        "AudioClip");
}

// The returned reference points into the children of project, so it holds only until elements are
// added to project or to the Arrangement.
XmlNode& arrangementLanes (XmlNode& project, std::size_t& position)
{
    auto arrangement = std::find_if (project.children.begin(), project.children.end(),
                                     [] (const XmlNode& child) { return child.name == "Arrangement"; });
    if (arrangement == project.children.end())
    {
        project.children.push_back (makeXmlNode ("Arrangement", {}, {}));
        // The append may have moved the children, so the iterator is taken anew from the end.
        arrangement = project.children.end() - 1;
    }
    auto& children = arrangement->children;
    auto lanes =
        std::find_if (children.begin(), children.end(), [] (const XmlNode& child) { return child.name == "Lanes"; });
    // Putting a new Lanes first shifts its siblings by one. No record can be affected, because the
    // arrangement records are written only after this function has found or made the Lanes.
    if (lanes == children.end())
        lanes = children.insert (children.begin(), makeXmlNode ("Lanes", {}, {}));
    position = (std::size_t) (lanes - children.begin());
    return *lanes;
}

// The first path that exists wins, so the order matters when a set holds several. The first one is
// also where the conversion of binary sets leaves the tempo after renaming MasterChain and
// MasterDevice.
const XmlNode* abletonTempoElement (const XmlNode* liveSet)
{
    if (const auto* tempo = xmlChildAtPath (liveSet, {"MasterTrack", "DeviceChain", "Mixer", "Tempo"}))
        return tempo;
    if (const auto* tempo = xmlChildAtPath (liveSet, {"MainTrack", "DeviceChain", "Mixer", "Tempo"}))
        return tempo;
    if (const auto* tempo = xmlChildAtPath (liveSet, {"MasterTrack", "MasterChain", "Mixer", "Tempo"}))
        return tempo;
    return xmlChildAtPath (liveSet, {"Mixer", "Tempo"});
}

namespace
{
/** The tempo's FloatEvents in the main track's automation envelopes, where
    Live 9 and later keep them (the Tempo then names its AutomationTarget). */
std::vector<const XmlNode*> tempoEnvelopeEvents (const XmlNode* liveSet, const XmlNode* tempo)
{
    std::vector<const XmlNode*> events;
    const auto* target = xmlFirstChild (tempo, "AutomationTarget");
    const auto* id = target != nullptr ? findAttribute (*target, "Id") : nullptr;
    const auto* mainTrack = liveSet != nullptr ? findAbletonMainTrack (*liveSet) : nullptr;
    if (id == nullptr || mainTrack == nullptr)
        return events;
    for (const auto* envelope : abletonEnvelopesTargeting (mainTrack, *id))
        for (const auto* event : xmlChildrenNamed (xmlChildAtPath (envelope, {"Automation", "Events"}), "FloatEvent"))
            events.push_back (event);
    return events;
}
} // namespace

// Both event sources are merged before the test, so a single differing event in either one is
// enough. With a manual value of 120, events of 120 and 120 give false, and 120 and 121 give true.
bool abletonTempoVaries (const XmlNode* tempo, const XmlNode* liveSet)
{
    auto events = xmlChildrenNamed (xmlChildAtPath (tempo, {"ArrangerAutomation", "Events"}), "FloatEvent");
    for (const auto* event : tempoEnvelopeEvents (liveSet, tempo))
        events.push_back (event);
    if (events.empty())
        return false;
    const auto* manualText = abletonParameterValue (tempo);
    const auto manual = manualText != nullptr ? parseNumberText (*manualText) : std::nullopt;
    // With events present but no readable manual value there is nothing to compare against, so the
    // tempo counts as varying.
    if (!manual)
        return true;
    for (const auto* event : events)
    {
        const auto* text = findAttribute (*event, "Value");
        const auto value = text != nullptr ? parseNumberText (*text) : std::nullopt;
        // The comparison is exact, without tolerance; an event that differs only in a late decimal
        // place already makes the tempo vary.
        if (!value || *value != *manual)
            return true;
    }
    return false;
}

std::string convertAbletonArrangementAudio (const std::vector<const XmlNode*>& tracks, XmlNode& project,
                                            std::string_view setPath, const AudioTempo& tempo, AudioClipTally& tally,
                                            std::vector<ImportFinding>& findings,
                                            std::vector<PendingAudioClip>& references)
{
    for (std::uint64_t k = 0; k < tracks.size(); ++k)
    {
        if (tracks[k]->name != "AudioTrack")
            continue;
        const auto clips = abletonArrangementAudioClips (*tracks[k]);
        // Leaving here before the lanes are requested keeps a set without arrangement audio from
        // gaining an empty Arrangement or Clips element.
        if (clips.empty())
            continue;

        std::size_t lanesPosition = 0;
        auto& lanes = arrangementLanes (project, lanesPosition);
        lanes.children.push_back (makeXmlNode ("Clips", {{"track", abletonTrackId (k)}}, {}));
        const auto clipsPosition = lanes.children.size() - 1;
        // This reference stays valid through the inner loop because only the children of the Clips
        // element grow there, not those of the Lanes.
        auto& clipsElement = lanes.children.back();

        for (std::uint64_t p = 0; p < clips.size(); ++p)
        {
            PendingAudioClip record;
            record.topElement = "Arrangement";
            const AudioClipContext context{
                k,          p,           "arrangement/" + decimal (k) + "/" + decimal (p), std::string (setPath),
                tempo.text, tempo.varies};
            auto result = convertAbletonAudioClip (*clips[p], context, tally, findings, record);
            if (!result.error.empty())
            {
                // The error ends only this clip. The Clips element remains even if all of its
                // clips are excluded.
                excludeClip (findings, "Arrangement audio clip ", k, p, result.error);
                continue;
            }
            // The child count is read before the append and so is the index the clip is about to
            // get. An excluded clip takes no index: if the second of three fails, the third gets
            // index 1, although its context still carries p = 2.
            record.indexPath = {lanesPosition, clipsPosition, clipsElement.children.size()};
            clipsElement.children.push_back (XmlNode::move (*result.clip));
            references.push_back (std::move (record));
        }
    }
    return {};
}

// Needs the Scenes of the target document to be there already, with as many Scene elements as the
// source has scenes. An error returned midway leaves the slots added so far in the project.
std::string convertAbletonSessionAudio (const XmlNode* liveSet, const std::vector<const XmlNode*>& tracks,
                                        XmlNode& project, std::string_view setPath, const AudioTempo& tempo,
                                        AudioClipTally& tally, std::vector<ImportFinding>& findings,
                                        std::vector<PendingAudioClip>& references)
{
    const int sceneCount = abletonSceneCount (liveSet);
    if (sceneCount < 0)
        return "both scene paths are present";
    const auto n = (std::size_t)sceneCount;
    const bool slotsCarryIds = abletonSlotsCarryIds (liveSet);

    XmlNode* scenes = nullptr;
    for (auto& child : project.children)
        if (child.name == "Scenes")
        {
            scenes = &child;
            break;
        }
    // Holds the real child positions of the Scene elements, since Scenes may have other children
    // in between. With Scene elements at positions 1 and 2, source slot 0 maps to child 1.
    std::vector<std::size_t> targets;
    if (scenes != nullptr)
        for (std::size_t i = 0; i < scenes->children.size(); ++i)
            if (scenes->children[i].name == "Scene")
                targets.push_back (i);
    // This also guards the pointer to Scenes. If it is null there are no targets, so n must be 0,
    // each audio track must then have 0 slots, and the loop that uses the pointer is not entered.
    if (targets.size() != n)
        return "Session audio: " + decimal (n) + " source scenes, " + decimal (targets.size()) + " target scenes";

    for (std::uint64_t k = 0; k < tracks.size(); ++k)
    {
        if (tracks[k]->name != "AudioTrack")
            continue;
        const auto slots =
            xmlChildrenNamed (xmlChildAtPath (tracks[k], {"DeviceChain", "MainSequencer", "ClipSlotList"}), "ClipSlot");
        // Slots are matched to scenes by position alone, so a differing count would put clips into
        // the wrong scene.
        if (slots.size() != n)
            return "Session audio track " + decimal (k) + ": " + decimal (slots.size()) + " ClipSlots, " + decimal (n) +
                   " scenes";

        // Ids must be unique within one track only; the list starts empty for each track, and
        // slots without an id are not compared.
        std::vector<std::string> seenIds;
        for (std::uint64_t p = 0; p < slots.size(); ++p)
        {
            const auto& slot = *slots[p];
            const auto label = "Session audio track " + decimal (k) + " slot " + decimal (p);
            const auto* id = findAttribute (slot, "Id");
            const bool withoutId = id == nullptr || id->empty();
            if (!withoutId)
            {
                if (std::find (seenIds.begin(), seenIds.end(), *id) != seenIds.end())
                    return label + ": duplicate ID " + *id;
                seenIds.push_back (*id);
            }

            auto& scene = scenes->children[targets[p]];
            auto lanes = std::find_if (scene.children.begin(), scene.children.end(),
                                       [] (const XmlNode& child) { return child.name == "Lanes"; });
            if (lanes == scene.children.end())
                return "Session audio scene " + decimal (p) + ": Lanes is missing";

            // The slot element is built for empty slots too and appended at the end of the loop
            // body, so each audio track has one ClipSlot in each scene.
            auto clipSlot = makeXmlNode (
                "ClipSlot",
                {{"id", "als_session_slot_" + decimal (k) + "_" + decimal (p)}, {"track", abletonTrackId (k)}}, {});
            std::string error;
            const auto* inner = xmlUniqueChild (slot, "ClipSlot", label, error);
            const auto* value = inner != nullptr ? xmlUniqueChild (*inner, "Value", label, error) : nullptr;
            if (value == nullptr)
                return error;
            const auto clips = xmlChildrenNamed (value, "AudioClip");
            if (clips.size() > 1)
                return label + ": " + decimal (clips.size()) + " AudioClips";
            // A missing id is worth reporting only if the set's slots carry ids at all and this
            // slot really holds a clip.
            if (withoutId && slotsCarryIds && clips.size() == 1)
                ++tally.missingClipSlotIds;

            if (clips.size() == 1)
            {
                PendingAudioClip record;
                record.topElement = "Scenes";
                // The steps are the scene, its Lanes, the slot and the clip. The slot index is the
                // current child count because the slot is appended further down, and the final 0
                // holds because the clip is the slot's first child.
                record.indexPath = {targets[p], (std::uint64_t) (lanes - scene.children.begin()),
                                    lanes->children.size(), 0};
                const AudioClipContext context{
                    k,          p,           "session/" + decimal (k) + "/" + decimal (p), std::string (setPath),
                    tempo.text, tempo.varies};
                auto result = convertAbletonAudioClip (*clips.front(), context, tally, findings, record);
                if (!result.error.empty())
                {
                    // The slot is still appended below, only without a clip, so a failed
                    // conversion leaves no gap in the scene.
                    excludeClip (findings, "Session audio clip ", k, p, result.error);
                }
                else
                {
                    clipSlot.children.push_back (XmlNode::move (*result.clip));
                    references.push_back (std::move (record));
                }
            }
            lanes->children.push_back (XmlNode::move (clipSlot));
        }
    }
    return {};
}

// Take lanes are looked up on audio tracks only, while the freeze sequencer is looked up on the
// tracks of other kinds as well.
void countTakeAndFreezeClips (const XmlNode* liveSet, AudioClipTally& tally)
{
    const auto* tracks = xmlFirstChild (liveSet, "Tracks");
    // Every take lane keeps clips of its own; all of them stay out of the document.
    for (const auto* track : xmlChildrenNamed (tracks, "AudioTrack"))
        for (const auto* lane : xmlChildrenNamed (xmlChildAtPath (track, {"TakeLanes", "TakeLanes"}), "TakeLane"))
            tally.takeLaneClips += audioClipCount (lane, {"ClipAutomation", "Events"});
    for (const auto* track : xmlChildrenNamed (tracks, ""))
        tally.freezeClips +=
            audioClipCount (track, {"DeviceChain", "FreezeSequencer", "Sample", "ArrangerAutomation", "Events"});
}

// Several findings share one code, for example the three on transposition, so a code alone does
// not identify a finding. Apart from the slot ids and the entries listed by name, findings are
// added even when their count is 0.
void appendAudioSummaryFindings (const AudioClipTally& tally, std::vector<ImportFinding>& findings)
{
    const auto n = [] (std::int64_t value) { return std::to_string (value); };
    if (tally.missingClipSlotIds > 0)
        addCount (findings, "session_audio_clipslot_id_fehlt", "ClipSlot-Id fehlt: " + n (tally.missingClipSlotIds),
                  tally.missingClipSlotIds);
    // A tally only: the clips whose warp markers were imported are counted where they are built.
    findings.push_back ({"audio_warp_zeit_uebernommen",
                         "IsWarped=true: " + n (tally.warpedClips) + "; IsWarped=false: " + n (tally.unwarpedClips),
                         0});
    // With 5 unwarped clips, 3 of them timed in seconds, 2 are reported here. The cast makes the
    // subtraction run in 64 bits.
    const std::int64_t withoutUnit = (std::int64_t)tally.unwarpedClips - tally.unwarpedInSeconds;
    addCount (findings, "audio_warp_zeit_nicht_uebernommen",
              "Unwarped clips without contentTimeUnit: " + n (withoutUnit) + "; content time unit unknown",
              withoutUnit);
    addCount (findings, "audio_warp_zeit_nicht_uebernommen",
              "Unwarped clips rejected by timing probe: " + n (tally.unwarpedRejected), tally.unwarpedRejected);
    // The finding's text lists each mode with its count, while its number is the sum: modes
    // counted 2 and 3 times give 5.
    std::int64_t warpModes = 0;
    for (const auto& entry : tally.warpModes)
        warpModes += entry.count;
    addCount (findings, "audio_warpmodus_nicht_uebernommen",
              "WarpMode nicht uebernommen: " + formatNameCounts (tally.warpModes), warpModes);
    addCount (findings, "audio_transponierung_nicht_uebernommen",
              "PitchCoarse ungleich 0: " + n (tally.pitchCoarseNonZero) +
                  "; Transponierung nicht uebernommen: Einheit von PitchFine nicht belegt",
              tally.pitchCoarseNonZero);
    addCount (findings, "audio_transponierung_nicht_uebernommen",
              "PitchFine ungleich 0: " + n (tally.pitchFineNonZero) +
                  "; Transponierung nicht uebernommen: Einheit von PitchFine nicht belegt",
              tally.pitchFineNonZero);
    addCount (findings, "audio_transponierung_nicht_uebernommen",
              "ClipEnvelope Ziel TranspositionModulationTarget: " + n (tally.transpositionEnvelopes) +
                  "; Transponierung nicht uebernommen: Einheit nicht belegt",
              tally.transpositionEnvelopes);
    addCount (findings, "audio_lautstaerke_nicht_uebernommen",
              "SampleVolume ungleich 1: " + n (tally.sampleVolumeNotOne), tally.sampleVolumeNotOne);
    addCount (findings, "audio_take_clips_ausgeschlossen", "Audio-Take-Clips: " + n (tally.takeLaneClips),
              tally.takeLaneClips);
    addCount (findings, "audio_freeze_clips_ausgeschlossen", "Audio-Freeze-Clips: " + n (tally.freezeClips),
              tally.freezeClips);
    addCount (findings, "sampleverweise",
              "Clips mit Sampleverweis: " + n (tally.sampleRefClips) + "; alt: " + n (tally.sampleRefOld) +
                  "; neu: " + n (tally.sampleRefNew) + "; unbekannt: " + n (tally.sampleRefOther) +
                  "; verschiedene: " + n ((std::int64_t)tally.sampleKeys.size()),
              tally.sampleRefClips);
    addCount (findings, "audio_inhalt_nicht_uebernommen",
              "Audio-Knoten: " + n (tally.audioNodes) + "; Grund: Kanalzahl steht nicht in der Quelle",
              tally.audioNodes);
    // These two loops add one finding per distinct text, so an empty list leaves no trace.
    for (const auto& entry : tally.clips.missingNoteAttributes)
        addCount (findings, "audioattribut_unbekannt", entry.text + ": " + n (entry.count), entry.count);
    for (const auto& entry : tally.clips.clipTimeSignatures)
        addCount (findings, "clip_taktart_nicht_uebernommen", "Clip-Taktart " + entry.text + ": " + n (entry.count),
                  entry.count);
    addClipBoundsFindings (tally.clips, findings);
}

// The tally lives only for this call and collects from both passes, which is why the summary comes
// last. After an error in either pass the summary is left out, but clips, records and findings
// added before it stay with the caller.
std::string convertAbletonAudioTracks (const XmlNode& root, XmlNode& project, std::string_view setPath,
                                       std::vector<ImportFinding>& findings, std::vector<PendingAudioClip>& references)
{
    const auto* liveSet = xmlFirstChild (&root, "LiveSet");
    const auto tracks = abletonTrackList (liveSet);

    AudioClipTally tally;
    // Only the address is kept, so the root has to outlive the tally, which it does within this
    // call.
    tally.transpositionSource = &root;

    const auto* tempoElement = abletonTempoElement (liveSet);
    AudioTempo tempo;
    // Without a manual value the text stays empty and is passed to the clips that way.
    if (const auto* manual = abletonParameterValue (tempoElement))
        tempo.text = *manual;
    tempo.varies = abletonTempoVaries (tempoElement, liveSet);

    if (auto error = convertAbletonArrangementAudio (tracks, project, setPath, tempo, tally, findings, references);
        !error.empty())
        return error;
    if (auto error = convertAbletonSessionAudio (liveSet, tracks, project, setPath, tempo, tally, findings, references);
        !error.empty())
        return error;

    countTakeAndFreezeClips (liveSet, tally);
    appendAudioSummaryFindings (tally, findings);
    return {};
}

} // namespace sarnik
