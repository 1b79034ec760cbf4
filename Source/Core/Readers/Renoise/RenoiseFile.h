#pragma once

// A Renoise song file (.xrns): a zip archive whose "Song.xml" holds the whole
// song and whose "SampleData/" entries hold the instruments' audio. The parse
// keeps the XML tree of the song, its document version and the names of the
// sample entries, and removes every copy of a pattern line whose index occurs
// more than once in its track (Renoise would play neither reliably).

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct RenoiseSong
{
    /** The root element "RenoiseSong", with the duplicate lines removed. */
    XmlNode root;
    std::int32_t docVersion = 0;
    /** The archive entries that begin with "SampleData/", in archive order. */
    std::vector<std::string> sampleEntries;
    /** Before the removal, a duplicated line carried a command that changes
        lines per beat or tempo or jumps in the sequence. */
    bool hasDuplicateTimingLines = false;
};

struct RenoiseSongResult
{
    std::optional<RenoiseSong> song;
    /** Empty on success, else "not a Renoise song file". */
    std::string error;
    /** In the order they were added. */
    std::vector<ImportFinding> findings;
};

/** Reads the archive from memory; bad input never throws. */
RenoiseSongResult parseRenoiseSong (const void* bytes, std::size_t size);

/** Some line whose index occurs twice in its lines list carries a global command. */
bool duplicateLinesCarryGlobalCommands (const XmlNode& root, std::int32_t docVersion);

/** Removes every line whose index text occurs more than once in its lines
    list, in every pattern track of every pattern; the number removed. */
std::uint64_t dropAllDuplicateLines (XmlNode& root);

std::uint64_t dropDuplicateLines (XmlNode& lines);

/** A command of an effect column changes lines per beat or tempo or jumps:
    ZL, ZT, ZB, ZD, and up to version 37 also F1, F0, FB, FD. */
bool lineHasGlobalCommand (const XmlNode& line, std::int32_t docVersion);

} // namespace sarnik
