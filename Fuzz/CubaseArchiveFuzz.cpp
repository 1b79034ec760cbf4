// Fuzzes the Cubase and Nuendo container, its archive readers and the
// conversion, with the audio clips completed as if no file were found. First
// byte even: the rest is the file; odd: the rest with its RIFF body length
// made right, so that mutations reach the chunks and archives. The same file
// then goes through the whole import, audio looked for.

#include "Core/Readers/Cubase/CubaseConversion.h"
#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Readers/Cubase/CubaseImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes (data + 1, data + size);
    if ((data[0] & 1) != 0 && bytes.size() >= 12)
    {
        const auto wide = bytes[3] == '2';
        const std::size_t width = wide ? 8 : 4;
        if (bytes.size() >= width + 8)
        {
            const auto length = (std::uint64_t) (bytes.size() - width - 8);
            for (std::size_t i = 0; i < width; ++i)
                bytes[4 + i] = (std::uint8_t) ((length >> (8 * (width - 1 - i))) & 0xFF);
        }
    }
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("project.cpr", bytes.data(), bytes.size(), &sarnik::importCubaseProject);
    const auto parsed = sarnik::parseCubaseArchive (bytes.data(), bytes.size());
    if (parsed.error.empty() != parsed.archive.has_value())
        __builtin_trap();
    if (! parsed.archive)
        return 0;
    auto conversion = sarnik::convertCubaseProject (*parsed.archive);
    if (conversion.error.empty() != conversion.document.has_value())
        __builtin_trap();
    if (conversion.document)
    {
        std::vector<sarnik::CubaseAudioFile> files (conversion.audioClips.size());
        sarnik::convertCubaseAudio (conversion.audioClips, files, conversion.constantTempo, *conversion.document,
                                    conversion.findings);
    }
    return 0;
}
