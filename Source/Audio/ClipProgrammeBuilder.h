#pragma once

// Stored notes to a clip programme: every note resolved to seconds (through a
// tempo map, or at one tempo text), unusable notes skipped and counted, the
// channels chosen by the voicing, overlapping notes of one key joined, curves
// turned into controller messages, bank, program and reset messages added and
// everything sorted into one list. At most 200,000 notes per programme.

#include "Audio/Programme.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Model/Project.h"
#include "Core/Model/SoundingNote.h"
#include "Core/Model/UsedExpressions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** One kept note inside the builder. */
struct NoteSpan
{
    double start = 0.0;
    double end = 0.0;
    std::int32_t channel = 0;
    std::int32_t key = 0;
    std::int32_t velocity = 64;
    std::int32_t order = 0;
};

constexpr std::size_t maxProgrammeNotes() noexcept { return 200000; }

/** The core: notes in their document form (beats as texts). */
ClipProgramme buildClipProgrammeFromNotes (const std::vector<sarnik::TextNote>& notes, const std::string& tempoText,
                                           TrackInstrument instrument, bool* tempoDefaulted,
                                           std::vector<sarnik::MidiStep> steps,
                                           const sarnik::TempoMap* tempoMap = nullptr);

/** Sounding notes in ticks with the clip's length, its curves and expressions. */
ClipProgramme buildClipProgramme (const std::vector<sarnik::SoundingNote>& notes, std::int64_t clipLengthTicks,
                                  const std::string& tempoText, TrackInstrument instrument, bool* tempoDefaulted,
                                  const sarnik::UsedExpressions* expressions = nullptr,
                                  const sarnik::TempoMap* tempoMap = nullptr);

ClipProgramme buildClipProgrammeFromTextNotes (const std::vector<sarnik::TextNote>& notes,
                                               const std::string& tempoText, TrackInstrument instrument,
                                               bool* tempoDefaulted);

/** Detects drums from the notes when neither kind nor guess says anything. */
TrackInstrument resolveTrackInstrument (TrackInstrument instrument, const std::vector<sarnik::SoundingNote>& notes);

/** Keeps one channel per controller lane (the one with most notes) and moves
    it to the target channel; the number of lanes dropped. */
std::int32_t mergeControllerLanes (std::vector<sarnik::MidiStep>& steps, const std::int32_t (&noteCounts)[16],
                                   std::int32_t target);

/** Joins notes of one channel and key that overlap; the number joined. */
std::int32_t joinOverlappingNotes (std::vector<NoteSpan>& notes);

} // namespace sarnik
