// Fuzzes the Logic and GarageBand import. The first byte chooses the form: 0
// hands the rest over as the package's ProjectData; 1 cuts the rest into
// blocks (a kind byte, two id bytes and a length byte before each payload)
// and lays them into a well-formed ProjectData file, so that mutations pass
// the block walk and reach the song reader, the conversion and the plugin
// devices. The package is the one folder of this process; a second input
// replaces its ProjectData.

#include "Core/Readers/Logic/LogicImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

const char* const kinds[] { "qeSM", "qSvE", "karT", "ivnE", "OCuA", "UCuA", "gRuA", "lFuA", "qSxT", "gnoS" };

void le32 (Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + (std::size_t) i] = std::uint8_t (value >> (8 * i));
}

Bytes blockFile (const std::uint8_t* data, std::size_t size)
{
    Bytes out { 0x23, 0x47, 0xC0, 0xAB, 0xCF, 0x09, 3, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    std::size_t at = 0;
    while (at + 4 <= size)
    {
        const auto kind = kinds[data[at] % 10];
        // Groups and objects the reader files by: small numbers, 0 to 31, and the marker group.
        const std::uint32_t group = data[at + 1] % 33;
        const std::uint32_t object = data[at + 2];
        const std::size_t length = std::min<std::size_t> (std::size_t (data[at + 3]) * 4, size - at - 4);
        at += 4;
        Bytes head (36, 0);
        for (int i = 0; i < 4; ++i)
            head[(std::size_t) i] = (std::uint8_t) kind[i];
        head[4] = 1;
        le32 (head, 6, group);
        le32 (head, 10, object);
        le32 (head, 14, object);
        le32 (head, 18, object);
        le32 (head, 28, (std::uint32_t) length);
        out.insert (out.end(), head.begin(), head.end());
        out.insert (out.end(), data + at, data + at + length);
        at += length;
    }
    le32 (out, 16, (std::uint32_t) (out.size() - 24));
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    static const auto package = harness.file ("song.logicx");
    static const bool made = package.getChildFile ("Alternatives/000").createDirectory().wasOk();
    if (size == 0 || ! made)
        return 0;
    const auto file = data[0] % 2 == 0 ? Bytes (data + 1, data + size) : blockFile (data + 1, size - 1);
    if (! sarnik::fuzz::writeFileBytes (package.getChildFile ("Alternatives/000/ProjectData"), file.data(), file.size()))
        return 0;
    sarnik::ScanResult result;
    sarnik::importLogicProject (result, package, nullptr, nullptr, {}, nullptr);
    if (result.error.isNotEmpty() && ! result.project.tracks.empty())
        __builtin_trap();
    if (result.error.isEmpty() && result.project.path.empty())
        __builtin_trap();
    return 0;
}
