#pragma once

// The structures of classic Digital Performer files (every version byte but
// 0xDE): the one tempo map, the chunk lists that hold the note tracks (a header,
// typed entries, the name before the header), the classic note events and the
// 4/4 test of the audio settings of version 0xD5.

#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct DpChunkEntry
{
    /** 0 note events, 11 audio events, 12 and 13 other audio data. */
    std::uint32_t type = 0;
    std::size_t payloadOffset = 0;
    std::size_t payloadLength = 0;
};

struct DpChunkList
{
    std::uint32_t id = 0;
    /** Empty when none is found before the header. */
    std::string name;
    std::vector<DpChunkEntry> entries;
    /** The entry list ran past the end of the file; the entries before the cut are kept. */
    bool cutShort = false;
};

/** What one section of note events gave. */
struct DpNoteSection
{
    bool ok = false;
    std::vector<DpNote> notes;
    /** Notes dropped for a duration of 0. */
    std::uint64_t dropped = 0;
};

/** The tempo map when exactly one offset of the file holds one; else empty. */
std::vector<DpTempoPoint> findDpClassicTempoMap (const DpBytes& bytes, DpWorkBudget& budget);

/** Every chunk list of the file, in file order. */
std::vector<DpChunkList> findDpChunkLists (const DpBytes& bytes, DpWorkBudget& budget);

/** The note events of one entry's payload; any failure discards the whole
    section. extraBytes: the two bytes more per note of version 0xD5 and above. */
DpNoteSection readDpClassicNotes (const DpBytes& bytes, std::size_t payloadOffset, std::size_t payloadLength,
                                  bool extraBytes, DpWorkBudget& budget);

/** The point {0, 4, 4} when exactly one classic audio settings header passes
    and it carries the 4/4 pattern; else empty. */
std::vector<DpMeterPoint> detectDpClassicMeter (const DpBytes& bytes, DpWorkBudget& budget);

} // namespace sarnik
