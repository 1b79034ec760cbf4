// Fuzzes the Maschine import. The first byte chooses the form: odd values wrap
// the rest as the serialization archive in a well-formed container, so that
// mutations reach the archive's readers and the conversion; even values hand
// the rest over as the file, with the size fields at 0 and 210 made right so
// that mutations get past the container's first tests.

#include "Core/Readers/Maschine/MaschineImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void putLittle (std::string& bytes, std::size_t offset, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + (std::size_t)i] = (char)((value >> (8 * i)) & 0xff);
}

std::string little (std::uint64_t value, int width)
{
    std::string bytes ((std::size_t)width, '\0');
    putLittle (bytes, 0, value, width);
    return bytes;
}

/** The container's nested blocks around the archive, as the reader expects them. */
std::string wrapArchive (const char* archive, std::size_t size)
{
    const auto itemBlock = [] (std::uint32_t type, const std::string& body)
    {
        return "DSIN" + little (type, 4) + little (48 + body.size(), 8) + little (1, 4) + "hsin" + little (1, 8) +
               std::string (24, '\0') + body;
    };
    std::string innermost = "DSIN" + little (109, 4) + little (1, 4) + little (0, 8) + little (1, 4) +
                            little (size + 4, 8) + little (size, 4) + std::string (archive, size) + std::string (16, '\0');
    std::string inner = "DSIN" + little (116, 4) + little (1, 4) + little (0, 8) + std::string (1, '\0') + little (1, 4) +
                        little (0, 4) + itemBlock (109, innermost);
    std::string tail = "DSIN" + little (101, 4) + little (1, 4) + little (0, 8) + std::string (1, '\0') + little (1, 4) +
                       little (1, 4) + std::string ("3\0", 2) + little (1, 4) + little (3, 4) + little (0, 4);
    for (const std::uint32_t type : { 108u, 121u })
        tail += "DSIN" + little (type, 4) + little (40, 8) + little (1, 4) + std::string (28, '\0') +
                little (type == 108u ? 2 : 1, 4);
    tail += itemBlock (116, inner);
    const std::uint64_t total = 258 + tail.size();
    std::string file = little (total, 8) + little (1, 4) + "hsin" + little (1, 8) + std::string (24, '\0');
    file += "DSIN" + little (118, 4) + little (1, 4) + little (72, 8) + std::string (72 + 62, '\0') + "2SAMJORP";
    file += little (total - 210, 8) + little (1, 4) + "hsin" + little (1, 8) + std::string (24, '\0');
    return file + tail;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    const auto* rest = reinterpret_cast<const char*> (data + 1);
    if ((data[0] & 1) != 0)
    {
        const auto file = wrapArchive (rest, size - 1);
        harness.import ("project.mxprj", file.data(), file.size(), &sarnik::importMaschineProject);
        return 0;
    }
    std::string file (rest, size - 1);
    if (file.size() >= 8)
        putLittle (file, 0, file.size(), 8);
    if (file.size() >= 218)
        putLittle (file, 210, file.size() - 210, 8);
    harness.import ("project.mxprj", file.data(), file.size(), &sarnik::importMaschineProject);
    return 0;
}
