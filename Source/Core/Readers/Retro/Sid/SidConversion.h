#pragma once

// The recorded sound-chip writes of one run turned into notes: per voice the
// gate bit, the waveform and the frequency are followed frame by frame, each
// gate period becomes a note with the pitch the voice mostly played in it,
// arpeggios are counted, and voices that play noise in a drum pattern become
// drum voices. The chip's sound (filters, envelopes, pulse width) is not
// looked at, so the notes only approximate the music.

#include "Core/Readers/Retro/Sid/SidTuneRuns.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sarnik
{

struct SidNote
{
    /** 0, 1 or 2. */
    int voice = 0;
    /** MIDI key; 36, 38 or 42 for drum notes. */
    int key = 0;
    /** Seconds from the start of the run. */
    double start = 0.0;
    /** Seconds, above 0. */
    double duration = 0.0;
    /** The voice's frequency high byte in the first noise frame near the start, or -1. */
    int noiseByte = -1;
    bool isDrum = false;
};

struct SidVoiceNotes
{
    /** By start, then voice, stable. */
    std::vector<SidNote> notes;
    /** Notes with noise but no pitch, before drum assignment. */
    std::vector<SidNote> noiseNotes;
    std::int32_t noiseOnlyOmitted = 0;
    std::int32_t tooShortOmitted = 0;
    std::int32_t arpeggios = 0;
    /** Frames at whose end the voice's gate was set. */
    std::array<std::int32_t, 3> gateFrames {};
    /** Frames at whose end the gate and the noise waveform were both set. */
    std::array<std::int32_t, 3> noiseFrames {};
};

/** The notes of a run; nothing when it has no frames. */
SidVoiceNotes transcribeSidRun (const SidRunResult& run);

/** Turns drum voices' notes into drum notes, adds the noise notes as hi-hats where they belong, sorts again. */
void assignSidDrums (SidVoiceNotes& notes);

/** The pitch mostly played over the frames' pitches (-1 for none): the first pitch held
    three frames in a row, else the most frequent, the earliest among equals; the
    fallback when there is none. Sets the flag when more than one pitch occurred more than once. */
int dominantPitch (const std::vector<int>& pitches, int fallback, bool& arpeggio);

/** At least 70 % of the windows of 20 notes have two keys that make up 14 of them. */
bool isDrumPattern (const std::vector<const SidNote*>& notes);

} // namespace sarnik
