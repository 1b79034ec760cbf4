#pragma once

// The structures of version-12 Digital Performer files (version byte 0xDE):
// track headers that mark where each track's data begins, the note blocks of
// a track with their float velocities, the audio settings header with its
// tempo descriptor and tempo curve, the meter map behind it and the marker
// list behind that.

#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct DpTrackSpan
{
    std::string name;
    /** The header's offset + 28. */
    std::size_t contentStart = 0;
    /** The next track's name length byte (never before contentStart), or the file end. */
    std::size_t contentEnd = 0;
};

struct DpNoteBlocks
{
    /** In file order. */
    std::vector<DpNote> notes;
    std::uint64_t unreadableBlocks = 0;
    std::uint64_t dropped = 0;
};

struct DpTempo
{
    bool ok = false;
    std::vector<DpTempoPoint> points;
    /** Where the meter map of the one header lies. */
    std::size_t meterOffset = 0;
    /** Exactly one header passed, so meterOffset may be read. */
    bool meterUsable = false;
};

struct DpMeterMap
{
    bool ok = false;
    /** Begins with {0, 4, 4}. */
    std::vector<DpMeterPoint> points;
    std::size_t markerOffset = 0;
};

/** The tracks in file order. */
std::vector<DpTrackSpan> findDpTracks (const DpBytes& bytes, DpWorkBudget& budget);

/** The note blocks of one track range. */
DpNoteBlocks readDpNoteBlocks (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                               DpWorkBudget& budget);

/** A velocity 1 to 127 from the four big-endian bytes of a float, or 0 when
    the float gives none (not finite, negative, or above 127 once scaled). */
std::uint8_t dpVelocityFromFloat (const std::uint8_t* fourBytes);

/** The tempo of the audio settings headers: every header must agree. */
DpTempo readDpTempo (const DpBytes& bytes, DpWorkBudget& budget);

DpMeterMap readDpMeterMap (const DpBytes& bytes, std::size_t offset);

/** The markers, or none when any entry fails. */
std::vector<DpMarker> readDpMarkers (const DpBytes& bytes, std::size_t offset);

} // namespace sarnik
