#pragma once

// One project chosen for an export, as the export panel lists it and the
// export threads receive it by copy.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sarnik
{

struct ExportScopeEntry
{
    /** The project's key: the first column of its project list row. */
    juce::String key;
    /** The chosen master file; empty when none. */
    juce::String masterPath;
    /** 0 when the key has no stored id. */
    std::int64_t projectId = 0;
};

} // namespace sarnik
