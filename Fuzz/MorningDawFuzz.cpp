// Fuzzes the MorningDAW project reader (songs, patterns, audio, devices) and
// the conversion of its chosen song, with the audio left unresolved; then the
// whole import of the same file, audio looked for.

#include "Core/Readers/MorningDaw/MorningDawConversion.h"
#include "Core/Readers/MorningDaw/MorningDawImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("project.mdproject", data, size, &sarnik::importMorningDawProject);
    const auto parsed = sarnik::parseMorningDawProject (data, size);
    if (parsed.error.empty() != parsed.project.has_value())
        __builtin_trap();
    if (! parsed.project)
        return 0;
    auto conversion = sarnik::convertMorningDawProject (*parsed.project);
    if (conversion.document)
    {
        std::vector<sarnik::MorningDawAudioFile> files (conversion.audioRefs.size());
        if (! sarnik::convertMorningDawAudio (conversion.audioRefs, files, *conversion.document, conversion.findings).empty())
            __builtin_trap();
    }
    return 0;
}
