// Fuzzes the FL Studio event stream and the project reader behind it (see
// FlWrap.h for the input forms). A read that succeeds must hold only events
// whose payloads lie inside the data chunk, and a failed read none at all.

#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProjectReader.h"
#include "FlWrap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto bytes = sarnik::fuzz::flFileBytes (data, size);
    static const std::uint8_t noBytes = 0;
    const auto* start = bytes.empty() ? &noBytes : bytes.data();
    const auto read = sarnik::readFlpEventStream (start, bytes.size());
    if (read.events.has_value() != read.error.empty())
        __builtin_trap();
    if (!read.events.has_value())
        return 0;
    for (const auto& event : read.events->events)
        if (event.offset < 22 || event.offset > bytes.size() || event.size > bytes.size() - event.offset)
            __builtin_trap();

    sarnik::FlpProject project;
    std::vector<sarnik::ImportFinding> findings;
    const auto error = sarnik::FlpProjectReader (*read.events, start, bytes.size(), project, findings);
    if (!error.empty() && !findings.empty())
        __builtin_trap();
    for (const auto& pattern : project.patterns)
        for (const auto& note : pattern.notes)
            if (note.channel < 0 || (std::size_t)note.channel >= project.channels.size())
                __builtin_trap();
    return 0;
}
