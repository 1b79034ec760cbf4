// Fuzzes the Bitwig object stream and the whole conversion of its table,
// without sample lookups. First byte even: the rest is the file; odd: the
// rest is the object stream (and meta block) behind a header made right.
// The same file then goes through the whole import.

#include "Core/Readers/Bitwig/BitwigConversion.h"
#include "Core/Readers/Bitwig/BitwigImport.h"
#include "Core/Readers/Bitwig/BitwigFile.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes;
    if ((data[0] & 1) == 0)
        bytes.assign (data + 1, data + size);
    else
    {
        const std::string header = "BtWg00010002000000000028" "0000000000000000";
        bytes.assign (header.begin(), header.end());
        bytes.insert (bytes.end(), data + 1, data + size);
    }
    const auto stream = sarnik::parseBitwigObjectStream (bytes.data(), bytes.size());
    if (stream.error.empty() != stream.table.has_value())
        __builtin_trap();
    if (stream.table)
    {
        const auto conversion = sarnik::convertBitwigProject (*stream.table, "/nowhere", {}, { "/nowhere" });
        if (conversion.error.empty() != conversion.document.has_value())
            __builtin_trap();
    }
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("project.bwproject", bytes.data(), bytes.size(), &sarnik::importBitwigProject);
    return 0;
}
