/*
 * Turns the notes of one track into Live MIDI clips. writeTrackClips sorts the notes by section
 * and settles each clip's span, writeClip copies the prototype clip and fills in its header, and
 * writeAbletonNotes rebuilds the key tracks inside that copy. Invalid notes are passed along
 * instead of being dropped early, so that every note of the track ends up either in notesWritten
 * or as an omission in the shared result.
 */
#include "Core/Export/Writers/Ableton/AbletonMidiClips.h"

#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Formats/AbletonColours.h"

#include <array>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// Adds one omission per note and raises the count with it, so the list and itemsOmitted stay in
// step.
void omitNote (const ExportTrack& track, const char* reason, ProjectWriteResult& result)
{
    result.omissions.push_back ({track.name, translatedReason (reason), {}});
    ++result.itemsOmitted;
}

constexpr const char* invalidNoteReason = "Note has an invalid position, pitch, length, or velocity";
} // namespace

// NaN fails here as well as infinity. The sum is tested apart because two finite numbers can
// overflow: a start and a length of 1e308 each add up to infinity. Velocity 0 is refused, and
// channels count from 0.
bool isLiveNoteValid (const ExportNote& note)
{
    return std::isfinite (note.start) && note.start >= 0.0 && std::isfinite (note.length) && note.length > 0.0
           && std::isfinite (note.start + note.length) && note.key >= 0 && note.key <= 127 && note.velocity >= 1
           && note.velocity <= 127 && note.channel >= 0 && note.channel <= 15;
}

void writeAbletonNotes (juce::XmlElement& clip, const ExportTrack& track, const std::vector<const ExportNote*>& notes,
                        double start, double end, ProjectWriteResult& result)
{
    auto* keyTracks = findXmlPath (&clip, "Notes/KeyTracks");
    auto* keyTrack = keyTracks != nullptr ? keyTracks->getChildByName ("KeyTrack") : nullptr;
    if (keyTrack == nullptr || keyTrack->getChildByName ("Notes") == nullptr)
    {
        // Without a key track to copy no note can be placed: say so for each.
        for (size_t i = 0; i < notes.size(); ++i)
            omitNote (track, "Note could not be written because the Live template has no key track", result);
        return;
    }
    // A copy by value, because deleteAllChildElements below destroys the element keyTrack points
    // to.
    const juce::XmlElement keyTrackPrototype (*keyTrack);

    // One bucket per pitch, as each key track holds the notes of a single MidiKey. The validity
    // check before the push keeps the index within 0 to 127.
    std::array<std::vector<const ExportNote*>, 128> byKey;
    for (const auto* note : notes)
    {
        if (! isLiveNoteValid (*note))
        {
            omitNote (track, invalidNoteReason, result);
            continue;
        }
        byKey[(size_t) note->key].push_back (note);
        ++result.notesWritten;
    }

    keyTracks->deleteAllChildElements();
    int keyTrackId = 0;
    int firstNoteId = 1;
    for (int key = 0; key < 128; ++key)
    {
        const auto& group = byKey[(size_t) key];
        if (group.empty())
            continue;
        auto* copy = new juce::XmlElement (keyTrackPrototype);
        copy->setAttribute ("Id", keyTrackId++);
        setXmlPathValue (copy, "MidiKey", juce::String (key));
        auto* noteList = copy->getChildByName ("Notes");
        noteList->deleteAllChildElements();
        // Names made once: a name from a text is looked up in JUCE's locked string pool
        // on every use, which a set of many notes pays for every note and attribute.
        static const juce::Identifier eventTag ("MidiNoteEvent"), timeName ("Time"), durationName ("Duration"),
            velocityName ("Velocity"), offVelocityName ("OffVelocity"), enabledName ("IsEnabled"), noteIdName ("NoteId");
        // Prepended from the last, so that a long key track is built in linear time.
        for (size_t i = group.size(); i-- > 0;)
        {
            const auto& note = *group[i];
            auto* event = new juce::XmlElement (eventTag);
            event->setAttribute (timeName, liveNumberText (note.start - start));
            event->setAttribute (durationName, liveNumberText (note.length));
            event->setAttribute (velocityName, (int) note.velocity);
            // Release velocity is scaled from a fraction to MIDI steps: 1.0 gives 127, 0.5 gives
            // 63.5 and rounds to 64. A note without one also gets 64.
            const auto release = note.releaseVelocity ? (int) std::lround (*note.releaseVelocity * 127.0) : 64;
            event->setAttribute (offVelocityName, release);
            event->setAttribute (enabledName, note.disabled ? "false" : "true");
            // Ids run on across key tracks although each group is built backwards: groups of three
            // and two notes get 1 to 3 and 4 to 5.
            event->setAttribute (noteIdName, firstNoteId + (int) i);
            noteList->prependChildElement (event);
        }
        firstNoteId += (int) group.size();
        keyTracks->addChildElement (copy);
    }

    // Only CurrentStart and CurrentEnd are in song time; loop and note times count from the clip's
    // start. A clip from 8 to 12 gets a LoopEnd of 4, and a note at 9 gets the time 1.
    const auto length = liveNumberText (end - start);
    setXmlPathValue (&clip, "CurrentStart", liveNumberText (start));
    setXmlPathValue (&clip, "CurrentEnd", liveNumberText (end));
    setXmlPathValue (&clip, "Loop/LoopStart", "0");
    setXmlPathValue (&clip, "Loop/LoopEnd", length);
    setXmlPathValue (&clip, "Loop/LoopOn", "false");
    setXmlPathValue (&clip, "Loop/OutMarker", length);
    setXmlPathValue (&clip, "Loop/HiddenLoopStart", "0");
    setXmlPathValue (&clip, "Loop/HiddenLoopEnd", length);
    setXmlPathValue (&clip, "Disabled", "false");
}

MidiClipWriter::MidiClipWriter (const juce::XmlElement& clipPrototype, const ExportTrack& track_,
                                const ExportTimeline& timeline_, juce::XmlElement& events_, ProjectWriteResult& result_)
    : prototype (clipPrototype), track (track_), timeline (timeline_), events (events_), result (result_)
{
}

void MidiClipWriter::writeClip (const std::vector<const ExportNote*>& notes, double start, double end,
                                const juce::String& name, int id, bool disabled, const std::string& colour)
{
    // Also refuses an empty span, where start equals end. No clip is added then, and each note is
    // reported, an invalid one with its own reason.
    if (! (std::isfinite (start) && std::isfinite (end) && start < end))
    {
        for (const auto* note : notes)
            omitNote (track, isLiveNoteValid (*note) ? "MIDI section has an invalid position or length" : invalidNoteReason,
                      result);
        return;
    }
    auto* clip = new juce::XmlElement (prototype);
    clip->setAttribute ("Id", id);
    clip->setAttribute ("Time", liveNumberText (start));
    if (name.isNotEmpty())
        setXmlPathValue (clip, "Name", name);
    if (const auto index = abletonPaletteIndex (colour))
        setXmlPathValue (clip, "ColorIndex", juce::String (*index));
    writeAbletonNotes (*clip, track, notes, start, end, result);
    // Has to follow writeAbletonNotes, which sets Disabled to false.
    setXmlPathValue (clip, "Disabled", track.muted || disabled ? "true" : "false");
    setXmlPathValue (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator",
                     juce::String (timeline.numerator));
    setXmlPathValue (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Denominator",
                     juce::String (timeline.denominator));
    events.addChildElement (clip);
}

void MidiClipWriter::writeTrackClips()
{
    const auto noteEnd = [] (const ExportNote& note) { return note.start + note.length; };
    // Without sections, one clip from 0 holds everything. It is at least 1 long, so a track with
    // no notes still gets a valid, empty clip.
    if (track.midiSections.empty())
    {
        std::vector<const ExportNote*> all;
        double end = 1.0;
        for (const auto& note : track.notes)
        {
            all.push_back (&note);
            if (isLiveNoteValid (note))
                end = std::max (end, noteEnd (note));
        }
        writeClip (all, 0.0, end, {}, 0, false, {});
        return;
    }

    const auto sectionCount = (int) track.midiSections.size();
    std::vector<std::vector<const ExportNote*>> bySection ((size_t) sectionCount);
    std::vector<const ExportNote*> unplaced;
    for (const auto& note : track.notes)
    {
        if (note.section >= 0 && note.section < sectionCount)
            bySection[(size_t) note.section].push_back (&note);
        else if (note.section == -1)
            unplaced.push_back (&note);
        else
            omitNote (track, "Note refers to a missing MIDI section", result);
    }
    for (int k = 0; k < sectionCount; ++k)
    {
        const auto& section = track.midiSections[(size_t) k];
        double end = section.end;
        // A negative end means the section is open and reaches to its last valid note: start 4
        // with notes ending at 6 and 9 gives 9. With no valid note the end stays at the start, and
        // writeClip adds no clip.
        if (end < 0.0)
        {
            end = section.start;
            for (const auto* note : bySection[(size_t) k])
                if (isLiveNoteValid (*note))
                    end = std::max (end, noteEnd (*note));
        }
        writeClip (bySection[(size_t) k], section.start, end, juce::String::fromUTF8 (section.name.c_str()), k,
                   section.disabled, section.color);
    }
    if (unplaced.empty())
        return;
    // If no unplaced note is valid, the infinities remain and writeClip reports each note instead
    // of adding a clip.
    double start = std::numeric_limits<double>::infinity();
    double end = -std::numeric_limits<double>::infinity();
    for (const auto* note : unplaced)
        if (isLiveNoteValid (*note))
        {
            start = std::min (start, note->start);
            end = std::max (end, noteEnd (*note));
        }
    // Sections used the ids 0 to sectionCount - 1, so this clip takes the next one.
    writeClip (unplaced, start, end, juce::String::fromUTF8 (track.name.c_str()), sectionCount, false, {});
}

} // namespace sarnik
