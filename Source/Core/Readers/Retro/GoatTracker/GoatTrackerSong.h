#pragma once

// The parser of GoatTracker songs. Two layouts: the legacy one of "GTS!"
// files (three voices, 31 instruments with their own table bytes, three-byte
// pattern rows, a fixed 256-byte tail) and the table layout of "GTS2" to
// "GTS5" (three or six voices, up to 63 instruments, shared tables, four-byte
// rows). A file must end exactly where its layout ends; only a "GTS3" to
// "GTS5" file read with three voices may have its pattern area cut off by the
// end of the file, which the result records as a finding. Every check ends in
// one of the failure texts; nothing throws for bad bytes.

#include "Core/Model/ImportFindings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One pattern row: note, instrument, command, command data. */
using GoatTrackerRow = std::array<std::uint8_t, 4>;

struct GoatTrackerSong
{
    /** The first four bytes of the file. */
    std::string identifier;
    std::string name;
    std::string author;
    std::string copyright;
    /** 3 or 6. */
    int voiceCount = 3;
    /** Each subtune's orderlists, one per voice: the entries (the last is 0xFF) and then the restart position;
        a voice left empty holds the 0xFF alone. */
    std::vector<std::vector<std::vector<std::uint8_t>>> subtunes;
    /** The rows of each pattern, without its end row; legacy rows in the four-byte form. */
    std::vector<std::vector<GoatTrackerRow>> patterns;
    std::vector<std::string> instrumentNames;
};

struct GoatTrackerParseResult
{
    std::optional<GoatTrackerSong> song;
    /** Empty when the song was read. */
    std::string error;
    /** At most the finding of a cut-off pattern area. */
    std::vector<ImportFinding> findings;
};

/** Parses the whole file. */
GoatTrackerParseResult parseGoatTrackerSong (const void* bytes, std::size_t length);

/** Reads the table layout into the song (empty at the start) with the number of
    voices (3 or 6) and tables (3 or 4). With the tolerance on, a pattern area cut
    off after at least one whole pattern keeps the patterns read and sets the
    flag. Returns whether the layout was read. */
bool readGoatTrackerLayout (const void* bytes, std::size_t length, int voices, GoatTrackerSong& song, bool& cutOff,
                            bool tolerateCutOff, int tables);

/** Reads the legacy layout of "GTS!" files into the song. */
bool readGoatTrackerLegacyLayout (const void* bytes, std::size_t length, GoatTrackerSong& song);

/** The four-byte row of a legacy row's three bytes. */
GoatTrackerRow goatTrackerLegacyRow (std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

} // namespace sarnik
