/*
 * Turns an export timeline, or preview notes timed in seconds, into Standard MIDI Files. On the
 * timeline path notes and curve events are converted to ticks, checked and sorted by
 * buildMidiFileData, and saveFileViaTemp then joins them with the tempo and metre events and puts
 * the file in place. The two writers above it, for one track or for the whole project, first check
 * the time signature, run buildMidiFileData once just to count notes, and create a folder only
 * when a track has content. The notices are worked out from the same tempo and metre courses as
 * the file's events, so the two must stay in step. The drag writer shares only the resolution, the
 * tempo check, the tick limit and the placing of the file.
 */
#include "Core/Export/MidiFileWriting.h"

#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Formats/NumberText.h"

#include "Core/Platform/SafeFileName.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Scales beats to ticks and is also the resolution given to the file, so beat 1.5 lies at tick
// 1440. Curve events arrive already in ticks and are not scaled by it: changing the number here
// alone would move notes against their curves.
constexpr int ticksPerQuarterNote = 960;

juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool usableTempo (double bpm)
{
    // The comparison alone turns away NaN, zero and negatives; isfinite is there for infinity,
    // which would pass it.
    return std::isfinite (bpm) && bpm > 0.0;
}

/** The exponent of the smallest power of two not below a denominator above 0. */
int denominatorExponent (std::int32_t denominator)
{
    // Counted in 64 bits: the framework's own search never ends for denominators above 2^30.
    int exponent = 0;
    // For 6 the powers 1, 2 and 4 are too small and 8 is not, which gives 3; 8 itself also gives
    // 3, and 1 gives 0.
    while (((std::int64_t) 1 << exponent) < denominator)
        ++exponent;
    return exponent;
}

juce::MidiMessage timeSignatureEvent (std::int32_t numerator, std::int32_t denominator)
{
    // 24 clocks per metronome click and 8 thirty-seconds per quarter note, as
    // the file format defines them.
    const juce::uint8 bytes[] = { 0xFF, 0x58, 0x04, (juce::uint8) (numerator & 0xFF),
                                  (juce::uint8) denominatorExponent (denominator), 24, 8 };
    // The format stores the denominator as an exponent, so 7/8 is written with the bytes 7 and 3.
    // The message takes its own copy of the bytes, so the local array may go.
    return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
}

/** A time signature from its tick on. */
struct MetreAt
{
    std::int64_t tick = 0;
    std::int32_t numerator = 0;
    // Kept as the timeline has it, not yet rounded to a power of two, so that addMetreNotice can
    // compare it with what is written.
    std::int32_t denominator = 0;
};

/** The starting signature at tick 0, then, when the metre changes, every
    usable signature row in time order. */
std::vector<MetreAt> metreCourse (const ExportTimeline& timeline)
{
    std::vector<MetreAt> course { { 0, timeline.numerator, timeline.denominator } };
    if (! timeline.metreAutomated)
        return course;
    for (const auto& row : timeline.tempoChanges)
    {
        if (row.kind != "signature" || row.numerator < 1 || row.denominator < 1)
            continue;
        // The position is optional text in beats; a row without one, or with one that does not
        // parse, is skipped.
        const auto beats = row.time ? parseNumberText (*row.time) : std::nullopt;
        // Written as a negated comparison so that NaN is turned away too. The upper limit has to
        // be checked before llround, whose result is unspecified for values that do not fit.
        if (! beats || ! (*beats >= 0.0) || *beats * ticksPerQuarterNote > (double) maxMidiFileTick)
            continue;
        course.push_back ({ std::llround (*beats * ticksPerQuarterNote), row.numerator, row.denominator });
    }
    // Sorting starts after the first element, so the starting signature stays in front even of a
    // row at tick 0. Rows at the same tick keep their order.
    std::stable_sort (course.begin() + 1, course.end(),
                      [] (const MetreAt& x, const MetreAt& y) { return x.tick < y.tick; });
    return course;
}

/** The tempo steps the file holds: the changes when the tempo changes, else
    the starting tempo alone; none without a usable tempo. */
std::vector<TempoStep> tempoCourse (const ExportTimeline& timeline)
{
    if (! usableTempo (timeline.tempo))
        return {};
    if (! timeline.tempoAutomated)
        return { { 0, timeline.tempo } };
    return tempoStepsOf (timeline.tempoChanges, timeline.tempo, maxMidiFileTick);
}

/** The tempo and time-signature events of the file, in tick order; a step
    whose tempo the file would write as the one before is left out. */
juce::MidiMessageSequence tempoAndMetreEvents (const ExportTimeline& timeline)
{
    juce::MidiMessageSequence events;
    // No tempo event reads back as a negative length, so the first step is always written.
    std::int64_t lastMicroseconds = -1;
    for (const auto& step : tempoCourse (timeline))
    {
        auto event = midiTempoEvent (step.bpm);
        // Read back from the event rather than worked out from bpm, so that steps are compared as
        // the file stores them, in whole microseconds: 120 bpm is 500000. Rounding removes the
        // error of going through seconds.
        if (const auto microseconds = std::llround (event.getTempoSecondsPerQuarterNote() * 1e6);
            microseconds != lastMicroseconds)
        {
            lastMicroseconds = microseconds;
            event.setTimeStamp ((double) step.tick);
            events.addEvent (event);
        }
    }
    juce::MidiMessageSequence metres;
    for (const auto& metre : metreCourse (timeline))
        metres.addEvent (timeSignatureEvent (metre.numerator, metre.denominator), (double) metre.tick);
    // One stable sort: at equal ticks a tempo stays ahead of a signature.
    events.addSequence (metres, 0.0);
    return events;
}

/** Says so when a tempo of the course lies outside what the file's tempo event holds. */
void addTempoLimitNotice (const ExportTimeline& timeline, juce::StringArray& notices)
{
    // Takes the tempos as the timeline has them, since the finished events no longer show what was
    // asked for.
    std::vector<double> tempos;
    for (const auto& step : tempoCourse (timeline))
        tempos.push_back (step.bpm);
    if (const auto notice = midiTempoLimitNotice (tempos); notice.isNotEmpty())
        notices.add (notice);
}

/** Says so when a denominator the file holds is not the timeline's own: the
    first such signature of the course. */
void addMetreNotice (const ExportTimeline& timeline, juce::StringArray& notices)
{
    for (const auto& metre : metreCourse (timeline))
    {
        // Held in 64 bits because a denominator above 2^30 is written as 2^31, which a 32-bit
        // signed number cannot hold.
        const auto written = (std::int64_t) 1 << denominatorExponent (metre.denominator);
        if (written == metre.denominator)
            continue;
        // For 7/6 the text names 7/6 and 7/8. The placeholders are matched by case, so the
        // lower-case "written" in the sentence is left alone; a translation has to keep all three
        // placeholders in capitals.
        notices.add (juce::translate ("The time signature NUMERATOR/DENOMINATOR was written as NUMERATOR/WRITTEN, "
                                      "since a MIDI file holds only denominators that are powers of two.")
                         .replace ("NUMERATOR", juce::String (metre.numerator))
                         .replace ("DENOMINATOR", juce::String (metre.denominator))
                         .replace ("WRITTEN", juce::String (written)));
        return;
    }
}

bool validMetre (const ExportTimeline& timeline)
{
    // Both numbers have to be positive before metreCourse runs, since it takes the starting
    // signature unchecked. A timeline that is not ok is reported with the same error text.
    return timeline.ok && timeline.numerator > 0 && timeline.denominator > 0;
}

juce::String invalidMetreText()
{
    return juce::translate ("The time signature is missing or invalid");
}

juce::String tempoNotice()
{
    return juce::translate ("Tempo changes are not written to MIDI files; the starting tempo is used.");
}

/** The notice is due when the tempo changes but the file holds none of its
    changes: the timeline has no tempo rows, or no tempo to start them from. */
bool tempoLeftOut (const ExportTimeline& timeline)
{
    const auto& rows = timeline.tempoChanges;
    // A timeline marked as automated whose rows are all signatures gets the notice, since those
    // rows hold no tempo.
    return timeline.tempoAutomated
           && (! usableTempo (timeline.tempo)
               || std::none_of (rows.begin(), rows.end(), [] (const TempoChangeRow& row) { return row.kind == "tempo"; }));
}

/** The track has something to write: a note taken or any curve event. */
bool hasContent (const ExportTrack& track, int notesTaken)
{
    return notesTaken > 0 || ! track.curveEvents.empty();
}
} // namespace

juce::MidiMessageSequence buildMidiFileData (const ExportTrack& track, int& noteCount)
{
    std::vector<MidiFileEvent> events;
    events.reserve (track.notes.size() * 2 + track.curveEvents.size());

    for (const auto& note : track.notes)
    {
        if (note.disabled || ! std::isfinite (note.start) || ! std::isfinite (note.length) || note.start < 0.0
            || note.length <= 0.0)
            continue;
        const double startTicks = note.start * ticksPerQuarterNote;
        const double lengthTicks = note.length * ticksPerQuarterNote;
        // Positions past the furthest tick are garbage, and would not survive llround or the file's deltas.
        if (startTicks + lengthTicks > (double) maxMidiFileTick)
            continue;
        // Start and length are rounded apart, and the note-off lies at their sum: start 0.5 and
        // length 0.25 give 480 and 240, so the note ends at 720. A length under half a tick rounds
        // to 0 and the note is dropped below.
        const auto a = std::llround (startTicks);
        const auto b = std::llround (lengthTicks);
        // The unsigned casts turn negatives into huge numbers, so one comparison covers both ends
        // of a range. Velocity 0 is refused because MIDI reads a note-on with velocity 0 as a
        // note-off.
        if (a < 0 || b <= 0 || (std::uint32_t) note.key > 127 || (std::uint32_t) note.velocity < 1
            || (std::uint32_t) note.velocity > 127 || (std::uint32_t) note.channel > 15)
            continue;
        // The track counts channels from 0 to 15, the framework from 1 to 16.
        const int channel = note.channel + 1;
        // The length is at least one tick here, so a note's own end can never be sorted ahead of
        // its start.
        events.push_back ({ a + b, true, juce::MidiMessage::noteOff (channel, note.key, (juce::uint8) 0) });
        events.push_back ({ a, false, juce::MidiMessage::noteOn (channel, note.key, (juce::uint8) note.velocity) });
        ++noteCount;
    }

    for (const auto& curve : track.curveEvents)
    {
        if (curve.tick < 0 || curve.tick > maxMidiFileTick)
            continue;
        const int channel = (curve.status & 0x0F) + 1;
        const int data1 = curve.data1 & 0x7F;
        const int data2 = curve.data2 & 0x7F;
        switch (curve.status & 0xF0)
        {
            // The wheel position has 14 bits, data1 the low seven and data2 the high seven: 0 and
            // 64 give 8192, the centre.
            case 0xE0: events.push_back ({ curve.tick, false, juce::MidiMessage::pitchWheel (channel, data2 * 128 + data1) }); break;
            case 0xB0: events.push_back ({ curve.tick, false, juce::MidiMessage::controllerEvent (channel, data1, data2) }); break;
            case 0xD0: events.push_back ({ curve.tick, false, juce::MidiMessage::channelPressureChange (channel, data1) }); break;
            case 0xA0: events.push_back ({ curve.tick, false, juce::MidiMessage::aftertouchChange (channel, data1, data2) }); break;
            // Other kinds of message are dropped, note messages among them: notes come from the
            // track's note list alone.
            default: break;
        }
    }

    std::stable_sort (events.begin(), events.end(), [] (const MidiFileEvent& x, const MidiFileEvent& y)
    {
        if (x.tick != y.tick)
            return x.tick < y.tick;
        // When a key ends at tick 960 and is struck again there, the end has to come first or it
        // would cut off the new note. Otherwise the stable sort keeps the order of adding, so
        // note-ons precede curve events at the same tick.
        return x.isNoteOff && ! y.isNoteOff;
    });

    juce::MidiMessageSequence sequence;
    for (const auto& event : events)
        sequence.addEvent (event.message, (double) event.tick);
    return sequence;
}

juce::String saveFileViaTemp (const ExportTimeline& timeline, const juce::File& target,
                              const std::vector<std::reference_wrapper<const ExportTrack>>& tracks, bool combined)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);

    if (combined)
    {
        auto tempoTrack = tempoAndMetreEvents (timeline);
        tempoTrack.addEvent (juce::MidiMessage::endOfTrack(), tempoTrack.getEndTime());
        midi.addTrack (tempoTrack);
    }
    for (const auto& track : tracks)
    {
        int notes = 0;
        auto sequence = buildMidiFileData (track.get(), notes);
        // Merged in one sort: added one by one, each event would walk back over every later note.
        if (! combined && tracks.size() == 1)
            sequence.addSequence (tempoAndMetreEvents (timeline), 0.0);
        // Added after the tempo and metre events are merged, because these may lie beyond the last
        // note and the end marker has to close the track.
        sequence.addEvent (juce::MidiMessage::endOfTrack(), sequence.getEndTime());
        midi.addTrack (sequence);
    }

    switch (writeFileIntoPlace (target, target.getSiblingFile (target.getFileName() + ".teil"), [&midi] (juce::OutputStream& out) { return midi.writeTo (out, 1); }))
    {
        case FilePlacing::placed: return {};
        case FilePlacing::notWritten: return juce::translate ("The MIDI file could not be written");
        // Leaves the switch for the return below it: the data was written but did not reach the
        // target's name.
        case FilePlacing::notMoved: break;
    }
    return juce::translate ("The MIDI file could not be published");
}

TrackMidiResult writeTrackMidiFile (const ExportTimeline& timeline, std::size_t trackIndex, const juce::File& folder)
{
    TrackMidiResult result;
    if (! validMetre (timeline))
    {
        result.error = invalidMetreText();
        return result;
    }
    if (trackIndex >= timeline.tracks.size())
    {
        result.error = juce::translate ("The track could not be matched");
        return result;
    }
    const auto& track = timeline.tracks[trackIndex];
    int notes = 0;
    // Only the count is wanted here; saveFileViaTemp builds the events again. Counting before the
    // folder is made keeps a track without content from leaving an empty one.
    buildMidiFileData (track, notes);
    if (! hasContent (track, notes))
        return result;

    if (! folder.createDirectory().wasOk())
    {
        result.error = juce::translate ("The target folder could not be created");
        return result;
    }
    auto file = folder.getChildFile (utf8 (safeFileName (track.name, "Track")) + ".mid");
    if (file.exists() && ! file.deleteFile())
        file = file.getNonexistentSibling (false);

    result.error = saveFileViaTemp (timeline, file, { std::cref (track) }, false);
    if (result.error.isNotEmpty())
        return result;
    // Set only after the file is in place, so a failed save returns an unset file and a count of
    // 0.
    result.file = file;
    result.noteCount = notes;
    if (tempoLeftOut (timeline))
        result.notices.add (tempoNotice());
    addMetreNotice (timeline, result.notices);
    return result;
}

MidiTracksResult writeMidiTracks (const ExportTimeline& timeline, const juce::File& projectFolder, bool combined,
                                  const std::function<bool()>& shouldStop)
{
    MidiTracksResult result;
    if (! validMetre (timeline))
    {
        result.error = invalidMetreText();
        return result;
    }
    const auto folder = projectFolder.getChildFile ("MIDI tracks");
    // Made with the first file, so that a project without notes leaves no empty folder.
    const auto made = [&folder, &result]
    {
        if (folder.createDirectory().wasOk())
            return true;
        result.error = juce::translate ("The target folder could not be created");
        return false;
    };
    // An empty function is tested first, since calling one would throw.
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    // Refers to tracks inside the timeline without copying them, which holds because the timeline
    // outlives this call.
    std::vector<std::reference_wrapper<const ExportTrack>> written;
    for (const auto& track : timeline.tracks)
    {
        if (stopped())
            return result;
        int notes = 0;
        buildMidiFileData (track, notes);
        if (! hasContent (track, notes))
            continue;
        if (! made())
            return result;
        // Looked up once the file before it is in place, so two tracks of the same name get
        // different files.
        const auto file = folder.getNonexistentChildFile (utf8 (safeFileName (track.name, "Track")), ".mid", false);
        if (auto error = saveFileViaTemp (timeline, file, { std::cref (track) }, false); error.isNotEmpty())
        {
            result.error = error;
            return result;
        }
        ++result.filesWritten;
        result.notesWritten += notes;
        written.push_back (std::cref (track));
    }

    // Only tracks that got a file of their own go into the combined one. If it fails, the counts
    // of the earlier files stand and their notices are still added.
    if (combined && ! written.empty())
    {
        if (stopped())
            return result;
        const auto file = folder.getNonexistentChildFile ("All MIDI tracks", ".mid", false);
        if (auto error = saveFileViaTemp (timeline, file, written, true); error.isNotEmpty())
            result.error = error;
        else
            ++result.filesWritten;
    }
    if (tempoLeftOut (timeline))
        result.notices.add (tempoNotice());
    // These two notices describe what a file holds, so they need at least one written file; the
    // one above depends on the timeline alone.
    if (result.filesWritten > 0)
    {
        addMetreNotice (timeline, result.notices);
        addTempoLimitNotice (timeline, result.notices);
    }
    return result;
}

bool writeDragMidiFile (const juce::File& target, const std::vector<PreviewNote>& notes, double bpm)
{
    if (! usableTempo (bpm))
        return false;

    juce::MidiMessageSequence sequence;
    sequence.addEvent (midiTempoEvent (bpm), 0.0);
    // At 120 bpm this is 1920 ticks per second. The same bpm goes into the tempo event, so a
    // player gets the original seconds back.
    const double ticksPerSecond = bpm * ticksPerQuarterNote / 60.0;
    for (const auto& note : notes)
    {
        const double on = std::round (note.start * ticksPerSecond);
        // The end is rounded from its own position, not from the length, so a note ending where
        // the next one starts lands on the same tick.
        const double off = std::round ((note.start + note.duration) * ticksPerSecond);
        // Unusable times have no place in the file; the preview builder never makes them.
        if (! std::isfinite (on) || ! std::isfinite (off) || on < 0.0 || on >= (double) maxMidiFileTick
            || off > (double) maxMidiFileTick)
            continue;
        sequence.addEvent (juce::MidiMessage::noteOn (1, note.key & 0x7F, (juce::uint8) (note.velocity & 0x7F)), on);
        // A note that rounds to no length is held for one tick. Since the start lies below the
        // limit, that extra tick cannot pass it.
        sequence.addEvent (juce::MidiMessage::noteOff (1, note.key & 0x7F, (juce::uint8) 0), std::max (off, on + 1.0));
    }
    // Links each note-on to its note-off; where a key is struck again while still held, the
    // framework inserts a note-off at the new start.
    sequence.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);
    midi.addTrack (sequence);

    // The unique part of the temporary name keeps drags to the same target from writing into one
    // another's unfinished file.
    return writeFileIntoPlace (target, target.getSiblingFile (target.getFileName() + "." + juce::Uuid().toDashedString() + ".teil"),
                               [&midi] (juce::OutputStream& out) { return midi.writeTo (out, 1); })
           == FilePlacing::placed;
}

} // namespace sarnik
