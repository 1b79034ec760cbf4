#pragma once

// The six things the export panel can export to: plain MIDI and audio files and
// five workstation project formats. One constant table; the tiles, the option
// cards and the export run all read it.

#include <cstdint>

namespace sarnik
{
struct ExportTarget
{
    std::int32_t id;
    const char* badge;
    /** Selects the accent colour; empty for MIDI and audio. */
    const char* key;
    /** Also the value stored in "export_format". */
    const char* name;
    const char* detail;
    bool isFiles;
    bool unavailableHere;
    const char* copyTitle;
    const char* copyText;
    const char* referTitle;
    const char* referText;
    /** Shown on the second sample card instead of referText when not empty. */
    const char* note;
    /** The ExportFormat handed to the run; -1 for MIDI and audio. */
    std::int32_t format;
};

inline constexpr int exportTargetCount = 6;

/** The first row; count is set to 6. */
const ExportTarget* exportTargets (int& count);

/** The row with the id; the MIDI and audio row for any other value. */
const ExportTarget& exportTargetById (int id);

/** ARGB accent of the row's key. */
std::uint32_t exportTargetColour (const ExportTarget& row);

/** The id of the first row named exactly so; 0 when none is. */
int exportTargetByName (const char* text);
} // namespace sarnik
