/*
 * Walks the MIDI tracks slot by slot and puts a "ClipSlot" into the scene at the same position, so
 * the "Scene" elements must exist before the pass runs. Structural mismatches end it with an error
 * text, while a clip that cannot be converted only leaves its slot empty. What happens to the
 * clips is gathered in one tally, which becomes findings after the last track.
 */
#include "Core/Readers/Ableton/AbletonSessionMidi.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonMidiClips.h"
#include "Core/Readers/Ableton/AbletonTracks.h"

#include <algorithm>
#include <cstdint>

namespace sarnik
{
int abletonSceneCount (const XmlNode* liveSet)
{
    const auto a = xmlChildrenNamed (xmlFirstChild (liveSet, "SceneNames"), "Scene").size();
    const auto b = xmlChildrenNamed (xmlFirstChild (liveSet, "Scenes"), "Scene").size();
    // Past this check at least one count is 0, so the sum is the length of the filled list: 0 and
    // 8 give 8.
    if (a > 0 && b > 0)
        return -1;
    return (int)(a + b);
}

bool abletonSlotsCarryIds (const XmlNode* liveSet)
{
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
        for (const auto* slot :
             xmlChildrenNamed (xmlChildAtPath (track, {"DeviceChain", "MainSequencer", "ClipSlotList"}), "ClipSlot"))
            if (const auto* id = findAttribute (*slot, "Id"); id != nullptr && !id->empty())
                return true;
    return false;
}

const XmlNode* xmlUniqueChild (const XmlNode& node, std::string_view name, const std::string& label, std::string& error)
{
    const auto found = xmlChildrenNamed (&node, name);
    // None and several are both errors; the message carries the count, as in "Session MIDI track 1
    // slot 0: 2 Value nodes".
    if (found.size() == 1)
        return found.front();
    error = label + ": " + std::to_string (found.size()) + " " + std::string (name) + " nodes";
    return nullptr;
}

void addSessionMidiFindings (const AbletonClipTally& tally, std::vector<ImportFinding>& findings)
{
    if (tally.slotsWithoutId > 0)
        addCountFinding (findings, "session_midi_clipslot_id_fehlt", "ClipSlot-Id fehlt: ", tally.slotsWithoutId);
    for (const auto& entry : tally.grooveAssignments)
        addCountFinding (findings, "groove_zuweisung_nicht_uebernommen", "GrooveId " + entry.text + ": ", entry.count);
    for (const auto& entry : tally.noteExpressions)
        addCountFinding (findings, "notenausdruck_nicht_uebernommen", entry.text + ": ", entry.count);
    for (const auto& entry : tally.missingNoteAttributes)
        addCountFinding (findings, "notenattribut_unbekannt", entry.text + ": ", entry.count);
    if (tally.excludedNotes > 0)
        addCountFinding (findings, "ableton_noten_ausgeschlossen",
                  "Session MIDI notes with missing time, duration or valid velocity: ", tally.excludedNotes);
    addClipEnvelopeFindings (tally, findings);
}

std::string convertAbletonSessionMidi (const XmlNode& root, XmlNode& project, std::vector<ImportFinding>& findings)
{
    const auto* liveSet = xmlFirstChild (&root, "LiveSet");
    const int scenes = abletonSceneCount (liveSet);
    if (scenes < 0)
        return "both scene paths are present";

    // These pointers stay valid because the pass only appends below each scene's "Lanes" and never
    // adds or removes a "Scene".
    std::vector<XmlNode*> documentScenes;
    for (auto& child : project.children)
        if (child.name == "Scenes")
        {
            for (auto& scene : child.children)
                if (scene.name == "Scene")
                    documentScenes.push_back (&scene);
            break;
        }
    // Slot and scene are paired by index alone further down, so unequal counts would put clips
    // into the wrong scene or read past the end.
    if (documentScenes.size() != (std::size_t)scenes)
        return "Session MIDI: " + std::to_string (scenes) + " source scenes, " +
               std::to_string (documentScenes.size()) + " target scenes";

    AbletonClipTally tally;
    const bool slotsCarryIds = abletonSlotsCarryIds (liveSet);
    std::uint64_t trackIndex = 0;
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
    {
        if (!abletonTrackContentKind (track->name).has_value())
            continue;
        // The index advances for each track with a content kind, not just for MIDI tracks, because
        // it goes into the track id. With an audio track first and a MIDI track second, the MIDI
        // track has t = 1 and its first slot is "als_session_slot_1_0". A track without a content
        // kind uses up no index.
        const auto t = trackIndex++;
        if (track->name != "MidiTrack")
            continue;

        const auto slots =
            xmlChildrenNamed (xmlChildAtPath (track, {"DeviceChain", "MainSequencer", "ClipSlotList"}), "ClipSlot");
        if (slots.size() != (std::size_t)scenes)
            return "Session MIDI track " + std::to_string (t) + ": " + std::to_string (slots.size()) + " ClipSlots, " +
                   std::to_string (scenes) + " scenes";
        const auto* controllers = xmlChildAtPath (track, {"DeviceChain", "MainSequencer", "MidiControllers"});

        // Ids are compared within one track only; the same Id in two tracks is accepted. Slots
        // without an Id are left out of the comparison.
        std::vector<std::string> seenIds;
        for (std::size_t s = 0; s < slots.size(); ++s)
        {
            const auto& slot = *slots[s];
            const auto label = "Session MIDI track " + std::to_string (t) + " slot " + std::to_string (s);
            const auto* id = findAttribute (slot, "Id");
            const bool withoutId = id == nullptr || id->empty();
            if (!withoutId)
            {
                if (std::find (seenIds.begin(), seenIds.end(), *id) != seenIds.end())
                    return label + ": duplicate ID " + *id;
                seenIds.push_back (*id);
            }

            // Looked up anew for each slot, and the first "Lanes" is taken. The pointer is used
            // only within this turn of the loop.
            XmlNode* lanes = nullptr;
            for (auto& child : documentScenes[s]->children)
                if (child.name == "Lanes")
                {
                    lanes = &child;
                    break;
                }
            if (lanes == nullptr)
                return "Session MIDI scene " + std::to_string (s) + ": Lanes is missing";

            auto clipSlot = makeXmlNode ("ClipSlot",
                                         {{"id", "als_session_slot_" + std::to_string (t) + "_" + std::to_string (s)},
                                          {"track", abletonTrackId (t)}},
                                         {});
            std::string error;
            // A slot nests a second "ClipSlot" that holds "Value", and the clip sits in there.
            // Both levels must occur exactly once even in an empty slot; on failure, error holds
            // the text of the level that did not.
            const auto* inner = xmlUniqueChild (slot, "ClipSlot", label, error);
            const auto* value = inner != nullptr ? xmlUniqueChild (*inner, "Value", label, error) : nullptr;
            if (value == nullptr)
                return error;

            const auto clips = xmlChildrenNamed (value, "MidiClip");
            if (clips.size() > 1)
                return label + ": " + std::to_string (clips.size()) + " MidiClips";
            // Only a clip in a set whose slots carry Ids makes a missing one worth a note.
            if (withoutId && slotsCarryIds && clips.size() == 1)
                ++tally.slotsWithoutId;
            if (clips.size() == 1)
            {
                const auto notesId = "als_session_notes_" + std::to_string (t) + "_" + std::to_string (s);
                // The notes id uses the same track and slot numbers as the slot's own id, which
                // keeps the two matched: track 1, slot 0 gives "als_session_notes_1_0".
                auto result = convertAbletonMidiClip (*clips.front(), controllers, t, s, tally, notesId);
                if (!result.error.empty())
                {
                    // A failed conversion does not end the import: the clip is counted, its error
                    // text is dropped, and the slot is still written without a clip.
                    ++tally.excludedClips;
                }
                else
                {
                    clipSlot.children.push_back (XmlNode::move (*result.clip));
                    // Grooves and per-note events are counted only for clips that were taken over,
                    // so an excluded clip does not add to these two counts.
                    countGrooveAssignment (*clips.front(), tally);
                    countPerNoteEvents (*clips.front(), tally);
                }
            }
            // Empty slots are written too, so each scene gets one slot for each MIDI track, in
            // track order, since the tracks are the outer loop.
            lanes->children.push_back (XmlNode::move (clipSlot));
        }
    }

    // Reached only when no track returned an error. After an early return the scenes may already
    // hold slots, but no findings were added.
    addSessionMidiFindings (tally, findings);
    addClipBoundsFindings (tally, findings);
    return {};
}

} // namespace sarnik
