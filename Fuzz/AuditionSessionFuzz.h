#pragma once

// What both Audition targets do with a parsed session, .ses or .sesx: the
// parse result is consistent, and a session that parsed converts, has its
// audio clips completed with files that were not found, and is checked.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Audition/AuditionConversion.h"
#include "Core/Readers/Audition/AuditionSession.h"

#include <vector>

namespace sarnik::fuzz
{

inline int fuzzAuditionSession (const AuditionParseResult& parsed)
{
    if (parsed.ok == !parsed.error.empty())
        __builtin_trap();
    if (!parsed.ok)
        return 0;
    if (parsed.session.sampleRate <= 0)
        __builtin_trap();

    auto conversion = convertAuditionSession (parsed.session);
    if (!conversion.document.has_value())
        __builtin_trap();
    const std::vector<AuditionResolvedFile> resolved (conversion.audioRefs.size());
    if (!convertAuditionAudio (conversion.audioRefs, resolved, *conversion.document, conversion.findings).empty())
        __builtin_trap();
    const auto check = validateDawProject (std::move (*conversion.document), nullptr);
    (void)check;
    return 0;
}

} // namespace sarnik::fuzz
