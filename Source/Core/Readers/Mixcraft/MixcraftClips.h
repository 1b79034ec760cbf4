#pragma once

// The clips, notes and channel values of a Mixcraft project. Positions are
// stored with 500 units to the beat and lengths scaled by the tempo in force
// against the first marker's tempo; clips that cannot be placed are counted
// and left out.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Mixcraft/MixcraftConversion.h"
#include "Core/Readers/Mixcraft/MixcraftFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

/** The first marker's tempo over the tempo in force at the position in beats;
    none without a sound first marker at 0 or a usable tempo there. */
std::optional<double> mixcraftTempoFactor (const MixcraftProject& project, double beats);

/** A marker with a tempo lies strictly between start and start + length (beats). */
bool mixcraftTempoChangeInside (const MixcraftProject& project, double start, double length);

/** The length in beats of a stored length (beats at the first tempo) from the
    start on, across the tempo entries; none where no tempo applies. */
std::optional<double> mixcraftClipBeats (const MixcraftProject& project, double start, double storedLength);

/** What one MIDI clip's conversion counted beside its element. */
struct MixcraftMidiCounts
{
    std::int64_t eventsNotRead = 0;
    std::int64_t notesWithoutEnd = 0;
    /** Keys or velocities above 127, which no note can carry. */
    std::int64_t invalidNotes = 0;
};

/** The Clip of a MIDI clip with its notes; an element with an empty name when
    the clip's header or events cannot be used. */
XmlNode convertMixcraftMidiClip (const MixcraftClip& clip, double factor, double start, MixcraftMidiCounts& counts);

/** The Volume and Pan of the track's Channel, when the project's form places them. */
std::vector<XmlNode> readMixcraftChannel (const MixcraftProject& project, const MixcraftTrack& track);

/** Appends one Clips lane per track with converted clips, in track order, and
    one audio reference per audio Clip whose path reads; raises the counts. */
void convertMixcraftClips (const MixcraftProject& project, std::vector<XmlNode>& lanes,
                           std::vector<MixcraftAudioRef>& audioRefs, MixcraftFindingCounts& counts);

} // namespace sarnik
