// Fuzzes the REAPER block text, the project record, the conversion and the
// completion of the audio clips with files that were not found, and the check
// of the converted document; then the whole import of the same file.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Reaper/ReaperConversion.h"
#include "Core/Readers/Reaper/ReaperImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("project.rpp", data, size, &sarnik::importReaperProject);
    const auto parsed = sarnik::parseReaperProject (size > 0 ? data : nullptr, size);
    if (parsed.project.has_value() == !parsed.error.empty())
        __builtin_trap();
    if (!parsed.project.has_value())
        return 0;

    auto conversion = sarnik::convertReaperProject (*parsed.project, "/fuzz/Project");
    if (conversion.document.has_value() == !conversion.error.empty())
        __builtin_trap();
    if (!conversion.document.has_value())
        return 0;

    const std::vector<sarnik::ResolvedAudioFile> files (conversion.audioJobs.size());
    if (!sarnik::convertReaperAudio (conversion.audioJobs, files, conversion, conversion.findings).empty())
        __builtin_trap();
    const auto check = sarnik::validateDawProject (std::move (*conversion.document), nullptr);
    (void)check;
    return 0;
}
