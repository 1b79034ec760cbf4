/*
 * Walks the records once and drops each state that is too large by itself or no longer fits the
 * project's total.
 */
#include "Core/Export/PluginStates/PluginStateLimits.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"

namespace sarnik
{

void applyPluginStateLimits (std::vector<PluginStateRecord>& records)
{
    std::size_t total = 0;
    for (auto& record : records)
    {
        if (!record.omission.empty() || record.state.empty())
            continue;
        const auto size = record.state.size();
        // total never exceeds the project limit, so the subtraction cannot wrap. A dropped state
        // adds nothing, so a smaller one later in the list may still fit.
        if (size > maxPluginStateBytes || size > maxProjectStateBytes - total)
        {
            record.state.clear();
            record.state.shrink_to_fit();
            record.omission = pluginStateReason::tooLarge;
            continue;
        }
        total += size;
    }
}

} // namespace sarnik
