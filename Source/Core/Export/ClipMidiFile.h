#pragma once

// One note clip written as a Standard MIDI File (format 1, one track, 960
// ticks per quarter note): its sounding notes and, where they belong to these
// notes, its channel curves. What cannot be written is counted, never a
// failure. The file is written under a hidden name beside its target, synced
// and moved into place only when complete (writeFileIntoPlace), so a failed
// write, a full disk too, leaves the earlier file as it was.

#include "Core/Model/SoundingNote.h"
#include "Core/Model/UsedExpressions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

struct ClipMidiFileResult
{
    /** The file written; unset on failure. */
    juce::File file;
    juce::String error;
    std::int32_t unreadableNotes = 0;
    std::int32_t notesWithoutVelocity = 0;
    std::int32_t curveValuesLeftOut = 0;
    std::int32_t curvesNotMapped = 0;
    std::int32_t notesWithExpressions = 0;
    /** 1 when the clip's expressions are missing or belong to other notes, so no curve was written. */
    std::int32_t curvesUnknown = 0;
};

/** The largest microseconds per quarter note that the tempo event holds. */
inline constexpr std::int64_t maxMidiTempoMicroseconds = 0xFFFFFF;

/** The tempo event of a BPM above 0, held to what its three bytes can say. */
juce::MidiMessage midiTempoEvent (double bpm);

/** The BPM that midiTempoEvent's event holds where a BPM above 0 lies outside what the
    event can say (slower than about 3.58 BPM); none where it fits. */
std::optional<double> midiTempoLimit (double bpm);

/** The report's notice for the tempos, each above 0, of which some lie outside what a MIDI
    file holds: the first such tempo asked and the tempo written, with the count where
    there are more; empty when every tempo fits. */
juce::String midiTempoLimitNotice (const std::vector<double>& tempos);

/** The name a clip's file gets in the clips folder: the clip's name in the
    characters every file system takes, the clip id so that clips never share
    a file, and ".mid". */
juce::String defaultClipMidiFileName (const juce::String& clipName, std::int64_t clipId);

/** Writes the clip into the clips folder under its default name, or to the
    target file when one is given. Fails with "Clip has no positive
    duration", "The clips folder could not be created", "The previous MIDI
    file could not be replaced" or "The MIDI file could not be written". */
ClipMidiFileResult writeClipMidiFile (const juce::File& clipsFolder, const juce::String& clipName, std::int64_t clipId,
                                      const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                                      std::optional<double> tempo, const juce::File& target,
                                      const KnownUsedExpressions& expressions);

} // namespace sarnik
