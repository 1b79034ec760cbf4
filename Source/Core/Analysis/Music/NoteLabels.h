#pragma once

// Role labels from a clip's notes: the statistics of its sounding notes, the
// verdicts drawn from them ("drums", "bass", "pad", "pluck", "melody",
// "chords"), the drum-element labels of General MIDI drum keys, and the
// combination with the labels from the names around the clip.

#include "Core/Model/RoleLabel.h"
#include "Core/Model/SoundingNote.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The names around a clip: its own, its track's, and those of the enclosing
    folder tracks from the nearest outward. Empty texts for missing names. */
struct ClipNames
{
    std::string clipName;
    std::string trackName;
    std::vector<std::string> folderNames;
};

struct NoteOnset
{
    std::int64_t time = 0;
    std::int32_t key = 0;
};

/** Statistics of the notes with a positive duration, taken in order of start
    time, then key. Times and durations in beats. */
struct NoteStatistics
{
    std::int32_t count = 0;
    double keySum = 0;
    double durationSum = 0;
    double durationMax = 0;
    std::int32_t keyLow = 127;
    std::int32_t keyHigh = 0;
    /** Integral over time of the number of sounding notes. */
    double polyTime = 0;
    /** Time in which at least one note sounds. */
    double soundTime = 0;
    /** Time in which at least two notes sound. */
    double chordTime = 0;
    /** Time inside the span in which nothing sounds. */
    double silentTime = 0;
    /** From the earliest start to the latest end. */
    double span = 0;
    /** MIDI velocities 1..127; emptied for good by the first unreadable one. */
    std::vector<std::int32_t> velocities;
    bool velocitiesKnown = true;
    /** Key of each note minus the key of the note before it. */
    std::vector<std::int32_t> intervals;
    std::vector<std::int32_t> keys;
    std::vector<NoteOnset> onsets;
    /** Every note names channel 9 (MIDI channel 10); true for no notes. */
    bool allOnDrumChannel = true;
};

/** The drum verdict and the note words, each at most once, in the order
    "drums" alone, or else "bass", "pad", "pluck", "melody", "chords". */
struct NoteRoleWords
{
    bool drums = false;
    std::vector<std::string> words;
};

/** The labels of a clip: from its names (with the notes' drum verdict as a
    hint), its note words with source "notes", and for drum notes without a
    drum element among the name labels the elements of their keys with source
    "key_layout". Without notes (flattening failed) from the names alone.
    Sorted by labelOrderKey. */
std::vector<RoleLabel> trackRoleFromNotes (const std::optional<std::vector<SoundingNote>>& notes,
                                           const ClipNames& names);

class NameRoleCache;

/** As trackRoleFromNotes, with the name work shared through the cache. */
std::vector<RoleLabel> trackRoleFromNotes (const std::optional<std::vector<SoundingNote>>& notes,
                                           const ClipNames& names, NameRoleCache& cache);

/** The note words alone, each as {word, "notes"}. */
std::vector<RoleLabel> trackRoleWords (const std::vector<SoundingNote>& notes);

NoteRoleWords noteRoleWords (const std::vector<SoundingNote>& notes);

// The steps, each usable on its own.

NoteStatistics noteStatistics (const std::vector<SoundingNote>& notes);

/** Velocities known and their population standard deviation below the limit
    (true for fewer than two). */
bool velocitySpreadBelow (const NoteStatistics& statistics, double limit);

/** At least 4 distinct absolute intervals, at least 3 of them other than 0, 7 and 12. */
bool variedIntervals (const NoteStatistics& statistics);

/** More than 0.6 of at least 4 intervals rise, or more than 0.6 fall. */
bool mostlyOneDirection (const NoteStatistics& statistics);

/** How much the notes look like a single line, 0 to 4. */
double melodyScore (const NoteStatistics& statistics);

/** Drum-map keys with at least three elements, not fitting a major scale (or,
    when they do, played in a drum pattern). */
bool looksLikeDrumKit (const NoteStatistics& statistics);

/** Kick, snare and hihat dominate, hits are stacked, and the three rarely all
    fall on the same eighth-beat slot. */
bool drumPatternConfirmed (const std::vector<NoteOnset>& onsets);

/** The General MIDI drum element of a key ("kick", "snare", "hihat", "tom",
    "cymbal", "perc"), or none. */
std::optional<std::string> drumElementOfKey (std::int32_t key);

/** Index of the label in roleVocabulary x 10 + index of the source in
    "clip_name", "track_name", "folder_name", "notes", "key_layout" (5 for any
    other). A label outside the vocabulary sorts after all others. */
int labelOrderKey (const RoleLabel& label);

} // namespace sarnik
