// Fuzzes the Audition parser of the binary .ses chunks, the conversion of the session, the
// completion of the audio clips with files that were not found, and the check
// of the converted document; then the whole import of the same file.

#include "AuditionSessionFuzz.h"
#include "ImportHarness.h"

#include "Core/Readers/Audition/AuditionImport.h"
#include "Core/Readers/Audition/AuditionSes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("session.ses", data, size, &sarnik::importAuditionSession);
    return sarnik::fuzz::fuzzAuditionSession (sarnik::parseAuditionSesFile (size > 0 ? data : nullptr, size));
}
