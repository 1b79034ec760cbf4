#pragma once

// The container of a Maschine project file (".mxprj"): nested items and
// blocks in a fixed little-endian layout whose innermost data block holds the
// serialization archive. Tested byte by byte; nothing of the archive is read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnik::maschine
{

struct MaschineContainer
{
    std::uint64_t archiveOffset = 0;
    std::uint64_t archiveSize = 0;
    /** The saving application's version; empty when it is not plain ASCII. */
    std::string versionText;
    /** Empty on success, else "not a Maschine project" or "corrupt Maschine container". */
    std::string errorText;
};

/** Never throws. */
MaschineContainer openMaschineContainer (const std::uint8_t* bytes, std::uint64_t size);

/** The text of n UTF-16LE units, one character each, when every unit is 1 to
    127; empty otherwise. */
std::string asciiFromUtf16le (const std::uint8_t* bytes, std::uint64_t units);

} // namespace sarnik::maschine
