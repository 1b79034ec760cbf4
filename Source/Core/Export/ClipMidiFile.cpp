/*
 * Turns a clip's notes and curves into one event sequence and hands it to a single-track MIDI
 * file. writeClipMidiFile checks length and folder first, then fills the sequence in a fixed
 * order: tempo, curve steps, notes, end of track. That order matters, because
 * juce::MidiMessageSequence keeps events of equal time in the order they were added, so a curve
 * value at a note's start takes effect before the note. The tempo helpers share the rounding in
 * heldMicroseconds, so the event written and the limit reported name the same tempo.
 */
#include "Core/Export/ClipMidiFile.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Platform/SafeFileName.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
/** The microseconds per quarter note asked, kept in double: a tempo near 0 asks for more than an integer holds. */
double askedMicroseconds (double bpm)
{
    return 60000000.0 / bpm;
}

std::int64_t heldMicroseconds (double bpm)
{
    // Below about 3.58 BPM a quarter note lasts longer than the event's three bytes can say.
    const auto asked = askedMicroseconds (bpm);
    // Written as a negated less-than so that infinity and NaN land here too; std::llround has no
    // usable result for them.
    if (! (asked < (double) maxMidiTempoMicroseconds))
        return maxMidiTempoMicroseconds;
    // The floor of 1 catches tempos above 120000000 BPM, whose quarter note would round to 0.
    return std::clamp<std::int64_t> (std::llround (asked), 1, maxMidiTempoMicroseconds);
}

juce::String bpmText (double bpm)
{
    // Two decimals without trailing zeros; more only where two would say 0.
    int decimals = 2;
    // Goes on until rounding leaves a digit: 0.004 lies below 0.005 at two decimals but not below
    // 0.0005 at three, so it reads 0.004.
    while (decimals < 9 && std::abs (bpm) < 0.5 * std::pow (10.0, -decimals))
        ++decimals;
    auto text = juce::String (bpm, decimals);
    // Zeros go only as far as the point, so 120.00 becomes 120 and not 12.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}
} // namespace

juce::MidiMessage midiTempoEvent (double bpm)
{
    return juce::MidiMessage::tempoMetaEvent ((int) heldMicroseconds (bpm));
}

std::optional<double> midiTempoLimit (double bpm)
{
    const auto asked = askedMicroseconds (bpm);
    // The bounds lie half a unit out to match the rounding: 16777215.3 still rounds to the largest
    // value and counts as fitting. 2 BPM asks for 30000000, so about 3.58 comes back.
    if (asked < (double) maxMidiTempoMicroseconds + 0.5 && asked >= 0.5)
        return std::nullopt;
    return 60000000.0 / (double) heldMicroseconds (bpm);
}

juce::String midiTempoLimitNotice (const std::vector<double>& tempos)
{
    int count = 0;
    juce::String text;
    for (const auto bpm : tempos)
    {
        const auto limit = midiTempoLimit (bpm);
        if (! limit)
            continue;
        // Later misfits only raise the count: 2, 120 and 1 BPM put 2 and 3.58 in the text, then a
        // count of 2.
        if (++count == 1)
            text = juce::translate ("The tempo of TEMPO BPM lies outside what a MIDI file can hold; LIMIT BPM was written")
                       .replace ("TEMPO", bpmText (bpm))
                       .replace ("LIMIT", bpmText (*limit));
    }
    if (count > 1)
        text << " " << juce::translate ("(COUNT tempos in all)").replace ("COUNT", juce::String (count));
    return text;
}

namespace
{
constexpr const char* allowedNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.";

ClipMidiFileResult failed (ClipMidiFileResult result, const char* text)
{
    // The result came in by value, so counts gathered before the failure still reach the caller.
    result.file = juce::File();
    result.error = text;
    return result;
}
} // namespace

juce::String defaultClipMidiFileName (const juce::String& clipName, std::int64_t clipId)
{
    auto kept = clipName.retainCharacters (allowedNameCharacters).trim();
    if (kept.isEmpty())
        kept = "clip";
    // Added after the fallback, so clips whose names lose every character still differ: Bass/1
    // with id 7 gives "Bass1 7", an empty name "clip 7".
    kept << " " << juce::String (clipId);
    return juce::String (safeFileName (kept.toStdString(), "clip")) + ".mid";
}

ClipMidiFileResult writeClipMidiFile (const juce::File& clipsFolder, const juce::String& clipName, std::int64_t clipId,
                                      const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                                      std::optional<double> tempo, const juce::File& target,
                                      const KnownUsedExpressions& expressions)
{
    ClipMidiFileResult result;
    if (lengthTicks <= 0)
        return failed (result, "Clip has no positive duration");
    if (! clipsFolder.createDirectory().wasOk())
        return failed (result, "The clips folder could not be created");

    const auto file = target == juce::File() ? clipsFolder.getChildFile (defaultClipMidiFileName (clipName, clipId))
                                              : target;

    juce::MidiMessageSequence sequence;
    if (tempo.has_value() && *tempo > 0 && std::isfinite (*tempo))
        sequence.addEvent (midiTempoEvent (*tempo), 0.0);

    // Expressions pair with notes by index alone, so with differing counts neither they nor their
    // curves can be used.
    const bool useExpressions = expressions.known && expressions.value.notes.size() == notes.size();
    if (useExpressions)
    {
        for (const auto& note : expressions.value.notes)
            if (! note.expressions.empty())
                ++result.notesWithExpressions;
        const auto steps = curveToMidiSteps (expressions.value.curves, lengthTicks);
        result.curveValuesLeftOut = steps.badValues + steps.outsidePoints;
        result.curvesNotMapped = steps.unusableCurves;
        for (const auto& step : steps.steps)
        {
            // The status byte counts channels from 0, JUCE from 1.
            const int channel = (step.status & 0x0F) + 1;
            const auto tick = (double) step.tick;
            switch (step.status & 0xF0)
            {
                // The bend has 14 bits, the high seven in data2: 64 and 0 give 8192, the centre.
                case 0xE0: sequence.addEvent (juce::MidiMessage::pitchWheel (channel, step.data2 * 128 + step.data1), tick); break;
                case 0xB0: sequence.addEvent (juce::MidiMessage::controllerEvent (channel, step.data1, step.data2), tick); break;
                case 0xD0: sequence.addEvent (juce::MidiMessage::channelPressureChange (channel, step.data1), tick); break;
                case 0xA0: sequence.addEvent (juce::MidiMessage::aftertouchChange (channel, step.data1, step.data2), tick); break;
                default: break;
            }
        }
    }
    else
    {
        result.curvesUnknown = 1;
    }

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // A note that passes starts inside the clip and lasts at least a tick, so its note-off
        // lands after its note-on.
        if (note.key < 0 || note.key > 127 || note.time < 0 || note.duration < 1 || note.time >= lengthTicks
            || (note.channel.has_value() && (*note.channel < 0 || *note.channel > 15)))
        {
            ++result.unreadableNotes;
            continue;
        }

        auto velocity = velocityFromText (note.vel);
        if (! velocity.known)
        {
            velocity.value = 64;
            ++result.notesWithoutVelocity;
        }
        const int channel = note.channel.value_or (0) + 1;

        std::optional<std::int32_t> release;
        // The expressions' release wins; one that is missing, negative or not convertible gives
        // way to note.rel, then to 0.
        if (useExpressions && expressions.value.notes[i].rel.has_value())
            if (const auto value = unitTo7Bit (*expressions.value.notes[i].rel); value.has_value() && *value >= 0)
                release = value;
        if (! release.has_value() && note.rel.has_value())
            release = unitTo7Bit (*note.rel);

        // A note ringing past the clip is cut: start 900 and duration 200 in a clip of 960 ticks
        // end at 960.
        const auto end = (double) std::min (note.time + note.duration, lengthTicks);
        sequence.addEvent (juce::MidiMessage::noteOff (channel, note.key, (juce::uint8) release.value_or (0)), end);
        sequence.addEvent (juce::MidiMessage::noteOn (channel, note.key, (juce::uint8) velocity.value), (double) note.time);
    }

    // Placed at the clip's length, so silence after the last note stays part of the file.
    sequence.addEvent (juce::MidiMessage::endOfTrack(), (double) lengthTicks);
    // Besides linking the pairs, this adds a note-off where a note starts while the same key and
    // channel still sounds.
    sequence.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote ((int) ticksPerBeat);
    midi.addTrack (sequence);

    // A fresh name each time: two drags of one clip may write its file at once.
    switch (writeFileIntoPlace (file, file.getSiblingFile (file.getFileName() + "." + juce::Uuid().toDashedString() + ".teil"),
                                [&midi] (juce::OutputStream& out) { return midi.writeTo (out, 1); }))
    {
        case FilePlacing::placed: break;
        case FilePlacing::notWritten: return failed (result, "The MIDI file could not be written");
        case FilePlacing::notMoved: return failed (result, "The previous MIDI file could not be replaced");
    }
    result.file = file;
    return result;
}

} // namespace sarnik
