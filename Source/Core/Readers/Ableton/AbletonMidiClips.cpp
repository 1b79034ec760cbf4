/*
 * Converts a MIDI clip in three steps: timing, notes, then controller envelopes. The timing step
 * creates the clip element, which the later steps fill, so it has to come first and its error ends
 * the conversion. Notes that cannot be used do not fail the clip but are counted in the tally that
 * the caller passes through all steps. The groove and per-note counters stand apart and touch
 * nothing but that tally.
 */
#include "Core/Readers/Ableton/AbletonMidiClips.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonEnvelopes.h"
#include "Core/Readers/Ableton/AbletonValues.h"

namespace sarnik
{

namespace
{
/** The attributes of a MidiNoteEvent that the conversion looks at, each the
    first of its name; found in one walk over the attributes. */
struct NoteEventFields
{
    // The fields point into the event's own attributes and are valid only while that event exists
    // unchanged. Null means that the attribute is absent, which differs from an empty text.
    const std::string* isEnabled = nullptr;
    const std::string* probability = nullptr;
    const std::string* velocityDeviation = nullptr;
    const std::string* time = nullptr;
    const std::string* duration = nullptr;
    const std::string* velocity = nullptr;
    const std::string* offVelocity = nullptr;
};

NoteEventFields noteEventFields (const XmlNode& event)
{
    NoteEventFields fields;
    for (const auto& [name, value] : event.attributes)
    {
        const std::string_view n (name);
        const std::string** slot = nullptr;
        if (n == "Time")
            slot = &fields.time;
        else if (n == "Duration")
            slot = &fields.duration;
        else if (n == "Velocity")
            slot = &fields.velocity;
        else if (n == "OffVelocity")
            slot = &fields.offVelocity;
        else if (n == "IsEnabled")
            slot = &fields.isEnabled;
        else if (n == "Probability")
            slot = &fields.probability;
        else if (n == "VelocityDeviation")
            slot = &fields.velocityDeviation;
        // Filling a slot only while it is null makes the first of several equal names win.
        if (slot != nullptr && *slot == nullptr)
            *slot = &value;
    }
    return fields;
}

const XmlNode* keyTrackNotes (const XmlNode& keyTrack)
{
    return findChild (keyTrack, "Notes");
}
} // namespace

// An empty return text means success, also for a clip without key tracks. After an error, the
// notes and counts of the earlier key tracks remain in the caller's vector and tally.
std::string readAbletonNotes (const XmlNode& midiClip, AbletonClipTally& tally, std::vector<XmlNode>& notes)
{
    const auto* keyTracks = xmlChildAtPath (&midiClip, {"Notes", "KeyTracks"});
    if (keyTracks == nullptr)
        return {};

    // A first pass adds up the list sizes so that the vector grows once. The sum is an upper
    // bound, because it includes children that are later skipped.
    std::size_t events = 0;
    for (const auto& keyTrack : keyTracks->children)
        if (keyTrack.name == "KeyTrack")
            if (const auto* list = keyTrackNotes (keyTrack))
                events += list->children.size();
    notes.reserve (notes.size() + events);

    for (const auto& keyTrack : keyTracks->children)
    {
        if (keyTrack.name != "KeyTrack")
            continue;
        // Tested before the note list, so a key track without a key fails the clip even when it
        // holds no notes.
        const auto* key = findValueAttribute (findChild (keyTrack, "MidiKey"));
        if (key == nullptr)
            return "KeyTrack: MidiKey is missing";
        const auto* list = keyTrackNotes (keyTrack);
        if (list == nullptr)
            continue;

        for (const auto& event : list->children)
        {
            if (event.name != "MidiNoteEvent")
                continue;
            const auto fields = noteEventFields (event);
            // Disabled notes leave the loop first, so their missing attributes are not counted.
            if (const auto* enabled = fields.isEnabled; enabled != nullptr && (*enabled == "false" || *enabled == "0"))
            {
                ++tally.disabledNotes;
                continue;
            }
            // A missing IsEnabled is only counted, and the note is treated as enabled. The two
            // attributes below are likewise not needed for the output.
            if (fields.isEnabled == nullptr)
                countName (tally.missingNoteAttributes, "IsEnabled");
            if (fields.probability == nullptr)
                countName (tally.missingNoteAttributes, "Probability");
            if (fields.velocityDeviation == nullptr)
                countName (tally.missingNoteAttributes, "VelocityDeviation");

            // Without any one of these three no complete note can be written, so it is left out
            // and counted once, however many are absent.
            if (fields.time == nullptr || fields.duration == nullptr || fields.velocity == nullptr)
            {
                ++tally.excludedNotes;
                continue;
            }
            // The range is checked before the conversion, so "200" or a text that is no number
            // gives no value and excludes the note, while 0 and 127 still pass.
            const auto velocity = parseNumberText (*fields.velocity);
            auto vel = (velocity && *velocity >= 0.0 && *velocity <= 127.0) ? velocityFractionText (*velocity)
                                                                            : std::optional<std::string>();
            if (!vel)
            {
                ++tally.excludedNotes;
                continue;
            }

            XmlAttributes attributes;
            // Five attributes are always written and the release velocity may be the sixth.
            attributes.reserve (6);
            attributes.emplace_back ("time", *fields.time);
            attributes.emplace_back ("duration", *fields.duration);
            attributes.emplace_back ("key", *key);
            attributes.emplace_back ("channel", "0");
            attributes.emplace_back ("vel", std::move (*vel));
            // The release velocity is optional: if it is absent or gives no text, the note is kept
            // without "rel".
            if (fields.offVelocity != nullptr)
                if (auto rel = releaseVelocityText (*fields.offVelocity))
                    attributes.emplace_back ("rel", std::move (*rel));
            notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
        }
    }
    return {};
}

// On failure the result carries an error text and, for a notes error, no clip. The tally may
// already hold counts from the steps that ran before it.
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

    // Relies on the timing step having set the clip whenever its error text is empty.
    auto& clip = *timing.clip;
    // Without envelopes the notes sit directly in the clip. With two envelopes the clip gets one
    // "Lanes" element with three children, the notes first and the envelopes in their read order.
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

// A clip without a GrooveId is passed over just like one with "-1"; other values are counted
// separately by their text.
void countGrooveAssignment (const XmlNode& midiClip, AbletonClipTally& tally)
{
    const auto* groove = findValueAttribute (xmlChildAtPath (&midiClip, {"GrooveSettings", "GrooveId"}));
    if (groove != nullptr && *groove != "-1")
        countName (tally.grooveAssignments, *groove);
}

// The two attributes form one key, so lists with NoteId 3 and CC 1 share a count, while NoteId 3
// with CC 2 gets its own. A list that lacks either one is counted under a single common entry.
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
