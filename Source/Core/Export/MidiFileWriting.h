#pragma once

// The Standard MIDI Files that exports and drags write: one track of an
// export timeline as a file of its own, every MIDI track of a project (and
// one combined file of them all), and a drag file from preview notes timed in
// seconds. All are format 1 at 960 ticks per quarter note. A file is written
// under a hidden name beside its target, synced and moved into place only when
// complete (writeFileIntoPlace), so a failed write, a full disk too, leaves no
// partial target and no temporary file.
// No state is kept; calls may run on any thread as long as they do not write
// the same target.

#include "Core/Export/ExportTimeline.h"
#include "Core/Model/PreviewNote.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace sarnik
{

/** One event of a track before the events are put in file order. */
struct MidiFileEvent
{
    std::int64_t tick = 0;
    bool isNoteOff = false;
    juce::MidiMessage message;
};

struct TrackMidiResult
{
    /** Unset when no file was written. */
    juce::File file;
    int noteCount = 0;
    /** Empty on success, and when the track had nothing to write. */
    juce::String error;
    /** What the file says differently: tempo changes left out, a denominator
        that is not a power of two written as the next one. */
    juce::StringArray notices;
};

struct MidiTracksResult
{
    /** Counts the combined file too. */
    int filesWritten = 0;
    /** Summed over the single-track files. */
    int notesWritten = 0;
    juce::String error;
    juce::StringArray notices;
};

/** The furthest tick an event may lie at; beyond it positions are taken as unusable. */
inline constexpr std::int64_t maxMidiFileTick = 0x0FFFFFFF;

/** The track's notes and curve events in file order, at 960 ticks per beat.
    Unusable notes (disabled, not finite, negative, of no length, or with a
    key, velocity or channel out of range) are skipped; noteCount grows by the
    notes taken. At equal ticks a note-off goes first. */
juce::MidiMessageSequence buildMidiFileData (const ExportTrack& track, int& noteCount);

/** Builds one file of the given tracks and publishes it at target through
    writeFileIntoPlace. With one track and not combined, the tempo and time
    signature go into that track; combined, they make a tempo track of their
    own ahead of the others. Returns the error text, empty on success. */
juce::String saveFileViaTemp (const ExportTimeline& timeline, const juce::File& target,
                              const std::vector<std::reference_wrapper<const ExportTrack>>& tracks, bool combined);

/** Writes one track into folder as safeFileName (name, "Track") + ".mid",
    replacing an earlier file of that name (or taking the next free numbered
    name when it cannot be deleted). A track with nothing to write gives no
    file and no error. */
TrackMidiResult writeTrackMidiFile (const ExportTimeline& timeline, std::size_t trackIndex, const juce::File& folder);

/** Writes each MIDI track into projectFolder / "MIDI tracks" under free names
    (never replacing a file) and, when combined, one "All MIDI tracks" file.
    shouldStop (may be empty) is asked before each file; when it says stop,
    nothing more is written and no notice is added. */
MidiTracksResult writeMidiTracks (const ExportTimeline& timeline, const juce::File& projectFolder, bool combined,
                                  const std::function<bool()>& shouldStop);

/** Writes the notes on channel 1 with the tempo at tick 0. False, with the
    target untouched, when bpm is not a positive finite number or the file
    could not be written and put in place. */
bool writeDragMidiFile (const juce::File& target, const std::vector<PreviewNote>& notes, double bpm);

} // namespace sarnik
