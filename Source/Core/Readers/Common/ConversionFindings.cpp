/*
 * Builds single findings and tallies repeated problems per code, so that appendFindingCounts can
 * report each code once at the end.
 */
#include "Core/Readers/Common/ConversionFindings.h"

namespace sarnik
{

ImportFinding makeImportFinding (std::string code, std::string detail, std::optional<std::int64_t> count)
{
    return { std::move (code), std::move (detail), count };
}

void addFindingCount (FindingCounts& counts, const std::string& code, std::int64_t n)
{
    if (n <= 0)
        return;
    counts[code] += n;
}

std::int64_t& findingCount (FindingCounts& counts, const std::string& code)
{
    // A map keeps its entries in place, so the returned reference stays valid while other codes
    // are added.
    return counts[code];
}

void appendFindingCounts (std::vector<ImportFinding>& findings, const FindingCounts& counts)
{
    // Entries still at 0, as findingCount creates them, are passed over.
    for (const auto& [code, count] : counts)
        if (count > 0)
            findings.push_back ({ code, std::to_string (count), count });
}

} // namespace sarnik
