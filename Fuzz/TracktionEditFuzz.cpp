// Fuzzes the loading of a Tracktion edit (the binary value tree and the
// repaired XML text), the edit record, the conversion, the completion of the
// audio clips with files that were not found, and the check of the document.
// The first byte chooses the form: odd values put the binary magic in front
// of the rest, so that mutations reach the value tree; even values load the
// rest as it is. The same file then goes through the whole import.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Tracktion/TracktionConversion.h"
#include "Core/Readers/Tracktion/TracktionImport.h"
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
    {
        static const std::uint8_t magic[] = {'E', 'D', 'I', 'T', 0};
        bytes.assign (magic, magic + 5);
    }
    bytes.insert (bytes.end(), data + 1, data + size);

    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("project.tracktionedit", bytes.data(), bytes.size(), &sarnik::importTracktionEdit);
    const auto parsed = sarnik::parseTracktionEdit (bytes.empty() ? nullptr : bytes.data(), bytes.size());
    if (parsed.edit.has_value() == !parsed.error.empty())
        __builtin_trap();
    if (!parsed.edit.has_value())
        return 0;

    auto conversion = sarnik::convertTracktionEdit (*parsed.edit);
    if (!conversion.document.has_value())
        __builtin_trap();
    const std::vector<sarnik::TracktionResolvedAudio> resolved (conversion.audioSources.size());
    if (!sarnik::convertTracktionAudio (conversion.audioSources, resolved, conversion, conversion.findings).empty())
        __builtin_trap();
    const auto check = sarnik::validateDawProject (std::move (*conversion.document), nullptr);
    (void)check;
    return 0;
}
