#pragma once

// The property lists of a Logic package, encoded as binary property lists
// ("bplist00") from their key tables by the program's one property-list
// writer. MetaData.plist carries the project's tempo, track count, time
// signature and audio files (Logic shows them without opening the
// ProjectData); every other value is fixed.

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** What MetaData.plist tells of one package. The defaults are those of the empty base template. */
struct LogicMetaData
{
    double beatsPerMinute = 120.0;
    std::int32_t tracks = 2;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    /** Below the package's "Media" folder, as "Audio Files/NAME", each once. */
    std::vector<std::string> audioFiles;
};

std::vector<std::uint8_t> logicMetaDataPlist (const LogicMetaData& facts = {});
std::vector<std::uint8_t> logicDisplayStatePlist();
std::vector<std::uint8_t> logicDisplayStateArchive();
std::vector<std::uint8_t> logicProjectInformationPlist();

} // namespace sarnik
