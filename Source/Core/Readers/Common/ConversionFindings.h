#pragma once

// The findings a format converter collects: single findings built in one
// call, and counts per finding code for problems met many times in one file,
// turned into one finding per code at the end. Also what such a converter
// returns, and the budget of notes and events that bounds how far one import
// may expand content the file shares between many places.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** A finding with the code and detail moved in and the count copied. */
ImportFinding makeImportFinding (std::string code, std::string detail, std::optional<std::int64_t> count);

/** Counts by finding code, ordered by the code's bytes. */
using FindingCounts = std::map<std::string, std::int64_t>;

/** Adds n to the code's count; nothing (and no entry) for n of 0 or less. */
void addFindingCount (FindingCounts& counts, const std::string& code, std::int64_t n);

/** The code's count, created with 0 when missing; the caller adds to it. */
std::int64_t& findingCount (FindingCounts& counts, const std::string& code);

/** One finding per code in map order: the count in decimal as detail, and the
    count. Codes whose count is 0 or less give none. */
void appendFindingCounts (std::vector<ImportFinding>& findings, const FindingCounts& counts);

/** What a converter of one file gives back. */
struct ConversionResult
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

/** The most notes and MIDI events one import writes into its document. Content
    a file names from many places (a shared part, a ghost, a pattern played
    again) is written once per place; past this budget the expansion stops with
    a finding instead of filling the memory. */
constexpr std::int64_t importNoteBudget = 2000000;

} // namespace sarnik
