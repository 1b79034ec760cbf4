#pragma once

// The calculations the program knows, each with its current version. A stored
// value counts as current only when its project recorded the calculation at
// this version; raising a version here makes the library read every project
// of the formats it applies to again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct CalcVersion
{
    std::string name;
    std::int32_t version = 0;
};

/** The one table, in its fixed order, built on first use and never changed;
    safe to read from any thread. Names are unique. */
const std::vector<CalcVersion>& calcVersions();

/** The table's version of the calculation with exactly this name (bytes,
    case-sensitive); 0 when the table has no such name. */
std::int32_t currentCalcVersion (std::string_view name);

} // namespace sarnik
