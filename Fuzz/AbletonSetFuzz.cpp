// Fuzzes the loading of a Live set file's bytes and the conversion of the
// element tree it gives. The first byte chooses the form: odd values gzip the
// rest first, so mutations reach the XML and the converter behind the
// checksum; even values load the rest unchanged (gzip, binary sets, junk).
// The same file then goes through the whole import, samples looked for.

#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "FuzzSupport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    std::vector<std::uint8_t> bytes;
    if ((data[0] & 1) != 0)
        bytes = sarnik::fuzz::gzipBytes (data + 1, size - 1);
    else
        bytes.assign (data + 1, data + size);

    static const std::uint8_t noBytes = 0;
    juce::String error;
    std::vector<sarnik::ImportFinding> findings;
    bool oldFormat = false;
    auto document = sarnik::loadAbletonSetDocument (bytes.empty() ? &noBytes : bytes.data(), bytes.size(), error,
                                                    findings, oldFormat);
    if (document.has_value() != error.isEmpty())
        __builtin_trap();
    if (document.has_value())
    {
        const auto conversion = sarnik::convertAbletonSet (*document, "/fuzz/Project/Set.als");
        if (conversion.document.has_value() == !conversion.message.empty())
            __builtin_trap();
    }

    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("Set.als", bytes.data(), bytes.size(), &sarnik::importAbletonSet);
    return 0;
}
