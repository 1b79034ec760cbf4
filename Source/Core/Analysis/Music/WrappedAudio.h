#pragma once

// Small conversions around the clips of the project model: an outer clip that
// only wraps one audio clip flattened into a single clip; the tempo of a
// sample from its warp markers, reconciled with the tempo in its file name;
// and MIDI controller values against the unit-range number texts of the
// model. All are pure functions; none throws for bad input.

#include "Core/Model/Known.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The warp markers of one audio content that uses a sample. */
struct WarpMarkerList
{
    /** Absent units are empty texts. */
    std::string timeUnit;
    std::string contentTimeUnit;
    std::vector<WarpPoint> markers;
};

/** The inner audio clip of an outer clip that wraps nothing else, with the
    outer clip's place, length, play range, loop and enable taken over and
    converted to the inner clip's content unit at bpm. None for any other shape
    and for any value that does not convert. */
std::optional<Clip> flattenWrappedAudioClip (const Clip& clip, double bpm);

/** The tempo in BPM that the warp markers of every content using one sample
    agree on (within 0.01 BPM), origin computed; otherwise the reason. */
KnownNumber warpMarkerTempo (const std::vector<WarpMarkerList>& lists);

/** The file name's tempo when it is known and agrees with the warp markers'
    within 0.05 BPM, else the markers' tempo, else the more telling reason. */
KnownNumber combineSampleTempo (const KnownNumber& fromName, const KnownNumber& fromWarps);

/** A 7-bit controller value 0..127 as its number text in 0..1. */
std::optional<std::string> midiValueText (std::int32_t value);

/** A 14-bit pitch bend 0..16383 as its number text in 0..1; the centre 8192 is exactly 0.5. */
std::optional<std::string> pitchBendText (std::int32_t value);

// The way back, unitTo7Bit and unitTo14Bit, lives with the musical-time helpers.

} // namespace sarnik
