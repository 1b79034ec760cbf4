#include "Core/Readers/Ableton/AbletonMidiClips.h"

#include "Core/Document/NumberText.h"
#include "Core/Export/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonEnvelopes.h"
#include "Core/Readers/Ableton/AbletonValues.h"

namespace sarnik
{

std::string readAbletonNotes (const XmlNode& midiClip, AbletonClipTally& tally, std::vector<XmlNode>& notes)
{
    for (const auto* keyTrack : xmlChildrenNamed (xmlChildAtPath (&midiClip, {"Notes", "KeyTracks"}), "KeyTrack"))
    {
        const auto* key = findValueAttribute (xmlFirstChild (keyTrack, "MidiKey"));
        if (key == nullptr)
            return "KeyTrack: MidiKey is missing";

        for (const auto* event : xmlChildrenNamed (xmlFirstChild (keyTrack, "Notes"), "MidiNoteEvent"))
        {
            if (const auto* enabled = findAttribute (*event, "IsEnabled");
                enabled != nullptr && (*enabled == "false" || *enabled == "0"))
            {
                ++tally.disabledNotes;
                continue;
            }
            for (const char* name : {"IsEnabled", "Probability", "VelocityDeviation"})
                if (findAttribute (*event, name) == nullptr)
                    countName (tally.missingNoteAttributes, name);

            const auto* time = findAttribute (*event, "Time");
            const auto* duration = findAttribute (*event, "Duration");
            const auto* velocityText = findAttribute (*event, "Velocity");
            if (time == nullptr || duration == nullptr || velocityText == nullptr)
            {
                ++tally.excludedNotes;
                continue;
            }
            const auto velocity = parseNumberText (*velocityText);
            const auto vel = (velocity && *velocity >= 0.0 && *velocity <= 127.0)
                                 ? velocityFractionText (*velocity)
                                 : std::optional<std::string>();
            if (!vel)
            {
                ++tally.excludedNotes;
                continue;
            }

            XmlAttributes attributes{
                {"time", *time}, {"duration", *duration}, {"key", *key}, {"channel", "0"}, {"vel", *vel}};
            if (const auto* offVelocity = findAttribute (*event, "OffVelocity"))
                if (auto rel = releaseVelocityText (*offVelocity))
                    attributes.emplace_back ("rel", std::move (*rel));
            notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
        }
    }
    return {};
}

ClipConversion convertAbletonMidiClip (const XmlNode& midiClip, const XmlNode* midiControllers,
                                       std::uint64_t trackNumber, std::uint64_t clipNumber, AbletonClipTally& tally,
                                       const std::string& notesId)
{
    auto timing = readAbletonClipTiming (midiClip, trackNumber, clipNumber, tally);
    if (!timing.error.empty())
        return timing;

    std::vector<XmlNode> noteList;
    if (auto error = readAbletonNotes (midiClip, tally, noteList); !error.empty())
        return {std::nullopt, std::move (error)};
    auto notes = makeXmlNode ("Notes", {{"id", notesId}}, std::move (noteList));

    std::vector<XmlNode> envelopes;
    readAbletonClipEnvelopes (midiClip, midiControllers, tally, envelopes);

    auto& clip = *timing.clip;
    if (envelopes.empty())
    {
        clip.children.push_back (XmlNode::move (notes));
    }
    else
    {
        std::vector<XmlNode> lanes;
        lanes.push_back (XmlNode::move (notes));
        for (auto& points : envelopes)
            lanes.push_back (XmlNode::move (points));
        clip.children.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    }
    return timing;
}

void countGrooveAssignment (const XmlNode& midiClip, AbletonClipTally& tally)
{
    const auto* groove = findValueAttribute (xmlChildAtPath (&midiClip, {"GrooveSettings", "GrooveId"}));
    if (groove != nullptr && *groove != "-1")
        countName (tally.grooveAssignments, *groove);
}

void countPerNoteEvents (const XmlNode& midiClip, AbletonClipTally& tally)
{
    const auto* lists = xmlChildAtPath (&midiClip, {"Notes", "PerNoteEventStore", "EventLists"});
    for (const auto* list : xmlChildrenNamed (lists, "PerNoteEventList"))
    {
        const auto* noteId = findAttribute (*list, "NoteId");
        const auto* cc = findAttribute (*list, "CC");
        if (noteId != nullptr && cc != nullptr)
            countName (tally.noteExpressions, "NoteId " + *noteId + ", CC " + *cc);
        else
            countName (tally.missingNoteAttributes, "PerNoteEventList NoteId/CC fehlt");
    }
}

} // namespace sarnik
