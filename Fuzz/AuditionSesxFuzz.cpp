// Fuzzes the Audition parser of the .sesx document, the conversion of the session, the
// completion of the audio clips with files that were not found, and the check
// of the converted document; then the whole import of the same file.

#include "AuditionSessionFuzz.h"
#include "ImportHarness.h"

#include "Core/Readers/Audition/AuditionImport.h"
#include "Core/Readers/Audition/AuditionSesx.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("session.sesx", data, size, &sarnik::importAuditionSession);
    return sarnik::fuzz::fuzzAuditionSession (sarnik::parseAuditionSession (size > 0 ? data : nullptr, size));
}
