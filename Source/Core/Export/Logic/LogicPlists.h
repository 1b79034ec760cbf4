#pragma once

// The fixed property lists of a Logic package, encoded as binary property
// lists ("bplist00") from their key tables by the program's one property-list
// writer. The values do not follow the project: Logic reads the project from
// its ProjectData.

#include <cstdint>
#include <vector>

namespace sarnik
{

std::vector<std::uint8_t> logicMetaDataPlist();
std::vector<std::uint8_t> logicDisplayStatePlist();
std::vector<std::uint8_t> logicDisplayStateArchive();
std::vector<std::uint8_t> logicProjectInformationPlist();

} // namespace sarnik
