// Fuzzes the Digital Performer import. The first byte chooses the layout: the
// file signature with the version byte 0xDE (odd) or 0xD5 (even) is put in
// front of the rest, so that mutations reach the searched structures, the
// converter and the audio file lookup behind the signature test.

#include "Core/Readers/DigitalPerformer/DigitalPerformerImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes { 0x08, (std::uint8_t) ((data[0] & 1) != 0 ? 0xDE : 0xD5) };
    for (const auto c : { 'M', 'o', 'l', 'b', 'T', 'a', 'r', 'n' })
        bytes.push_back ((std::uint8_t) c);
    bytes.insert (bytes.end(), data + 1, data + size);
    harness.import ("project.perf", bytes.data(), bytes.size(), &sarnik::importDigitalPerformerProject);
    return 0;
}
