// Fuzzes the Audition parser of the binary .ses chunks, the conversion of the session, the
// completion of the audio clips with files that were not found, and the check
// of the converted document.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Audition/AuditionConversion.h"
#include "Core/Readers/Audition/AuditionSes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = sarnik::parseAuditionSesFile (size > 0 ? data : nullptr, size);
    if (parsed.ok == !parsed.error.empty())
        __builtin_trap();
    if (!parsed.ok)
        return 0;
    if (parsed.session.sampleRate <= 0)
        __builtin_trap();

    auto conversion = sarnik::convertAuditionSession (parsed.session);
    if (!conversion.document.has_value())
        __builtin_trap();
    const std::vector<sarnik::AuditionResolvedFile> resolved (conversion.audioRefs.size());
    if (!sarnik::convertAuditionAudio (conversion.audioRefs, resolved, *conversion.document, conversion.findings)
             .empty())
        __builtin_trap();
    const auto check = sarnik::validateDawProject (std::move (*conversion.document), nullptr);
    (void)check;
    return 0;
}
