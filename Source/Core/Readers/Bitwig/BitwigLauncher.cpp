/*
 * Turns the cue markers and the clip launcher's scenes of an object table into XML elements. Both
 * converters look up a holder object first and return an empty list when they find nothing to
 * convert. The launcher converter gathers one row of slots per track, sends each filled slot
 * through the audio or note clip converter, and files the result under the scene at the same
 * position. The audio context passed in carries the note budget from clip to clip, so the order in
 * which slots are visited decides which note clips still fit.
 */
#include "Core/Readers/Bitwig/BitwigLauncher.h"

#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Bitwig/BitwigNoteClips.h"
#include "Core/Readers/Common/ConversionFindings.h"

namespace sarnik
{

std::vector<XmlNode> convertBitwigCueMarkers (const BwObjectTable& table, const BwObject* trackGroup,
                                              const BwObject* transport, std::vector<ImportFinding>& findings)
{
    std::vector<XmlNode> markers;
    const auto* holder = bwFindChildOfClassVia (table, trackGroup, 618, { 121 });
    // The transport is searched only when the track group yields no holder, so markers of the
    // track group win when both have some.
    if (holder == nullptr)
        holder = bwFindChildOfClass (table, transport, 618);
    if (holder == nullptr)
        return markers;
    std::int64_t skipped = 0;
    for (const auto* marker : bwListedObjectsOfClass (table, holder, 543, 614))
    {
        const auto time = bwNumberField (table, marker, 687);
        // A time that cannot be written as number text is treated like a missing one, so no marker
        // goes out with an unusable position.
        if (! time || numberTextOrEmpty (*time).empty())
        {
            ++skipped;
            continue;
        }
        auto element = makeXmlNode ("Marker", {}, {});
        addNumberAttribute (element, "time", time);
        addTextAttribute (element, "name", bwTextField (table, marker, 2443));
        auto colour = bwColourText (table, marker, 3666);
        if (! colour.empty())
            element.attributes.emplace_back ("color", std::move (colour));
        markers.push_back (std::move (element));
    }
    // The skipped markers share one finding that carries their number, instead of one finding per
    // marker.
    if (skipped > 0)
        findings.push_back (
            makeImportFinding ("marker_ohne_zeit", std::to_string (skipped) + " Cue-Marker ohne Zeit ausgelassen", skipped));
    return markers;
}

std::vector<XmlNode> convertBitwigClipLauncher (const BwObjectTable& table, const BwObject* trackGroup,
                                                const std::vector<BitwigTrackEntry>& tracks,
                                                BitwigAudioContext& context, std::vector<ImportFinding>& findings)
{
    std::vector<XmlNode> scenes;
    const auto* holder = bwFindChildOfClassVia (table, trackGroup, 269, { 3833 });
    const auto sceneObjects = bwListedObjectsOfClass (table, holder, 659, 109);
    if (sceneObjects.empty())
        return scenes;

    struct SlotRow
    {
        const BitwigTrackEntry* entry;
        std::vector<const BwObject*> slots;
    };
    std::vector<SlotRow> rows;
    for (const auto& entry : tracks)
    {
        if (entry.channel == nullptr)
            continue;
        // The row keeps a pointer into the caller's track list, which stays unchanged while the
        // rows are in use.
        if (const auto* slots = bwFindChildOfClassVia (table, entry.channel, 30, { 225, 3831 }))
            rows.push_back ({ &entry, bwListedObjectsOfClass (table, slots, 561, 227) });
    }

    // Slot by slot, each track in track order: the scenes' slot lists come out
    // in track order without visiting a track once per scene.
    BwNoteClipTally tally;
    // One list per scene, with the same index as sceneObjects; it is filled track by track below
    // and moved into the scenes at the end.
    std::vector<std::vector<XmlNode>> slotElements (sceneObjects.size());
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.slots.size() && i < sceneObjects.size(); ++i)
        {
            // A slot object without fields holds no clip, but it still takes up its index, so the
            // slots after it keep their scenes.
            if (row.slots[i]->fieldCount == 0)
                continue;
            const auto* clip = bwObjectRefField (table, row.slots[i], 576);
            if (clip == nullptr)
                continue;
            // Scene index and track id together keep the ids apart: slot 2 of a track with the id
            // "t5" becomes "bw_slot_2_t5".
            const auto slotId = "bw_slot_" + std::to_string (i) + "_" + row.entry->id;
            std::optional<XmlNode> element;
            if (clip->classId == 238)
                element = convertBitwigAudioClip (table, clip, row.entry->id, slotId, context);
            else if (clip->classId == 71)
                element = convertBitwigNoteClip (table, clip, tally, context);
            if (! element)
                continue;
            std::vector<XmlNode> inner;
            inner.push_back (std::move (*element));
            slotElements[i].push_back (
                makeXmlNode ("ClipSlot", { { "id", slotId }, { "track", row.entry->id } }, std::move (inner)));
        }
    for (std::size_t i = 0; i < sceneObjects.size(); ++i)
    {
        auto scene = makeXmlNode ("Scene", { { "id", "bw_scene_" + std::to_string (i) } }, {});
        addTextAttribute (scene, "name", bwTextField (table, sceneObjects[i], 265));
        auto colour = bwColourText (table, sceneObjects[i], 9708);
        if (! colour.empty())
            scene.attributes.emplace_back ("color", std::move (colour));
        // A scene without clips still gets its empty "Lanes" element, so the number of scenes
        // written matches the number found.
        scene.children.push_back (makeXmlNode ("Lanes", {}, std::move (slotElements[i])));
        scenes.push_back (std::move (scene));
    }
    tally.report (findings, "Clip-Ansicht");
    return scenes;
}

} // namespace sarnik
