/*
 * Small lookups over the parsed project, with linear searches that keep entries in order of first
 * occurrence.
 */
#include "Core/Readers/FlStudio/FlpProject.h"

#include <iterator>

namespace sarnik
{

void tallyReason (ReasonTally& tally, const std::string& text)
{
    for (auto& entry : tally)
        if (entry.first == text)
        {
            ++entry.second;
            return;
        }
    tally.emplace_back (text, 1);
}

FlpPattern& findOrAddFlpPattern (std::int32_t number, FlpProject& project)
{
    for (auto& pattern : project.patterns)
        if (pattern.number == number)
            return pattern;
    // The returned reference is valid only until another pattern is appended, since the list may
    // then move its elements.
    auto& added = project.patterns.emplace_back();
    added.number = number;
    return added;
}

const char* flMarkerActionName (std::uint32_t action)
{
    // By kind; 6 and 7 have not been seen in a file, 8 is a time signature.
    static const char* const names[] = {nullptr, "Marker loop", "Marker skip", "Marker pause", "Loop",     "Start",
                                        nullptr, nullptr,       nullptr,       "Punch in",     "Punch out"};
    // The size test covers any byte above 10, so callers may pass an unchecked kind.
    return action < std::size (names) ? names[action] : nullptr;
}

} // namespace sarnik
