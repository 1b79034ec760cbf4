#include "App/ProjectDetail/PluginGroups.h"

#include <algorithm>

namespace sarnik
{

std::int32_t PluginFilterGroup::installState() const
{
    if (isDawDevice)
        return 0;
    if (installStates.empty())
        return 3;
    if (std::any_of (installStates.begin(), installStates.end(), [] (auto s) { return s == 0 || s == 1; }))
        return 1;
    if (std::all_of (installStates.begin(), installStates.end(), [] (auto s) { return s == 2; }))
        return 2;
    return 3;
}

juce::String mostFrequentName (const std::map<std::string, std::int32_t>& counts)
{
    const std::pair<const std::string, std::int32_t>* best = nullptr;
    for (const auto& entry : counts)
        if (best == nullptr || entry.second > best->second)
            best = &entry;
    if (best == nullptr)
        return "unknown";
    return juce::String::fromUTF8 (best->first.data(), (int) best->first.size());
}

juce::String pluginGroupVendor (const PluginFilterGroup& group)
{
    return mostFrequentName (group.vendorCounts);
}

} // namespace sarnik
