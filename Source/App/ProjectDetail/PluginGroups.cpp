/*
 * Decides which plugin references count as one plugin, and sums up a group's install state and
 * maker. groupSamePlugins first joins rows by id, and by AAX prefix together with the name key; it
 * then joins the resulting groups and the rows without a usable id by name key, where the facts of
 * that name do not contradict each other. The second pass reads the roots the first one left, so
 * the two cannot be swapped. isMeaningfulPluginId decides in both passes, and in
 * pluginIdentityKey, whether an id may identify a plugin.
 */
#include "App/ProjectDetail/PluginGroups.h"

#include "Core/Plugins/PluginIdentity.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace sarnik
{

std::int32_t PluginFilterGroup::installState() const
{
    if (isDawDevice)
        return 0;
    // The all_of test below also holds for an empty list: without this exit a group with no uses
    // would read as missing.
    if (installStates.empty())
        return 3;
    if (std::any_of (installStates.begin(), installStates.end(), [] (auto s) { return s == 0 || s == 1; }))
        return 1;
    if (std::all_of (installStates.begin(), installStates.end(), [] (auto s) { return s == 2; }))
        return 2;
    // A mix such as {2, 3} ends here: one use of unknown state keeps the group from counting as
    // missing.
    return 3;
}

juce::String mostFrequentName (const std::map<std::string, std::int32_t>& counts)
{
    const std::pair<const std::string, std::int32_t>* best = nullptr;
    // The map runs in byte order and only a strictly higher count replaces the best, so {"A": 2,
    // "B": 2} gives "A".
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

bool isMeaningfulPluginId (const std::string& pluginId)
{
    return ! pluginId.empty() && pluginId != "vst2:0";
}

std::string pluginIdentityKey (const ProjectDevice& device)
{
    if (isMeaningfulPluginId (device.pluginId))
        return device.pluginId;
    return device.format + ":" + pluginBundleName (device.name) + ":" + device.vendor;
}

std::string aaxIdPrefix (const std::string& pluginId)
{
    if (pluginId.rfind ("aax:", 0) != 0 || pluginId.size() == 4)
        return {};
    // The search starts behind "aax:". "aax:A:B:C" has its next colons at 5 and 7 and is cut to
    // "aax:A:B"; "aax:A:B" itself has no colon after B and gives an empty text.
    const auto first = pluginId.find (':', 4);
    if (first == std::string::npos)
        return {};
    const auto second = pluginId.find (':', first + 1);
    return second == std::string::npos ? std::string() : pluginId.substr (0, second);
}

PluginGroups groupSamePlugins (const std::vector<PluginKeyRow>& rows)
{
    const auto count = rows.size();
    std::vector<std::size_t> parent (count);
    for (std::size_t i = 0; i < count; ++i)
        parent[i] = i;
    // Union-find: follows the parents up to the row that stands for the group, and shortens the
    // path on the way so later lookups are quick.
    auto root = [&] (std::size_t i)
    {
        while (parent[i] != i)
        {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    auto join = [&] (std::size_t first, std::size_t second)
    {
        const auto a = root (first), b = root (second);
        if (a != b)
            parent[b] = a;
    };

    // Looked up once a row: hashed, as neither the first row of an id nor a name's facts
    // depend on the order of the keys.
    std::unordered_map<std::string, std::size_t> firstOfId;
    std::map<std::pair<std::string, std::string>, std::size_t> firstOfAax;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        if (isMeaningfulPluginId (row.pluginId))
        {
            const auto [found, added] = firstOfId.try_emplace (row.pluginId, i);
            if (! added)
                join (found->second, i);
        }
        const auto aax = aaxIdPrefix (row.pluginId);
        // The prefix alone does not join two rows, the name key has to match as well.
        if (! aax.empty() && ! row.nameKey.empty())
        {
            const auto [found, added] = firstOfAax.try_emplace ({aax, row.nameKey}, i);
            if (! added)
                join (found->second, i);
        }
    }

    struct KeyFacts
    {
        std::set<std::string> vendors;
        std::map<std::string, std::set<std::string>> idsByFormat;
        std::set<std::size_t> groups;
        std::vector<std::size_t> idless;
    };
    std::unordered_map<std::string, KeyFacts> byKey;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        // Built-in devices are joined by id alone, in the pass above.
        if (row.format == "builtin" || row.nameKey.empty())
            continue;
        auto& facts = byKey[row.nameKey];
        if (isMeaningfulPluginId (row.pluginId))
        {
            const auto aax = aaxIdPrefix (row.pluginId);
            // The prefix stands in for the full AAX id, so "aax:A:B:C" and "aax:A:B:D" under one
            // name are no conflict.
            facts.idsByFormat[row.format].insert (aax.empty() ? row.pluginId : aax);
            facts.groups.insert (root (i));
        }
        else
        {
            facts.idless.push_back (i);
        }
        if (! row.vendor.empty())
            facts.vendors.insert (row.vendor);
    }

    std::vector<const KeyFacts*> candidates;
    std::map<std::size_t, int> timesInCandidates;
    for (const auto& [key, facts] : byKey)
    {
        // Two makers, or two ids within one format, mean that the name alone does not identify one
        // plugin. Ids of different formats are expected to differ and do not count.
        bool conflict = facts.vendors.size() > 1;
        for (const auto& [format, ids] : facts.idsByFormat)
            conflict = conflict || ids.size() >= 2;
        if (conflict || facts.groups.size() + facts.idless.size() <= 1)
            continue;
        candidates.push_back (&facts);
        // Counted for all candidates before the first join, so the result does not depend on the
        // hash map's order. A group turns up under two names when rows with one id carry different
        // names.
        if (facts.groups.size() >= 2)
            for (const auto group : facts.groups)
                ++timesInCandidates[group];
    }
    for (const auto* facts : candidates)
    {
        // A group that two names would each join elsewhere stays where it is.
        const bool blocked = std::any_of (facts->groups.begin(), facts->groups.end(),
                                          [&] (std::size_t g) { return timesInCandidates[g] >= 2; });
        if (blocked)
            continue;
        std::vector<std::size_t> members (facts->groups.begin(), facts->groups.end());
        members.insert (members.end(), facts->idless.begin(), facts->idless.end());
        // The stored groups are roots from before this loop; join looks up the current root again,
        // so earlier joins do no harm.
        for (std::size_t m = 1; m < members.size(); ++m)
            join (members.front(), members[m]);
    }

    PluginGroups out;
    out.groupOf.resize (count);
    // Groups are numbered in the order of their first row.
    std::vector<std::int32_t> numberOfRoot (count, -1);
    std::vector<std::map<std::string, int>> nameCounts;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& number = numberOfRoot[root (i)];
        // Rows whose roots are A, B, A get the numbers 0, 1, 0; the number is also the index into
        // nameCounts.
        if (number < 0)
        {
            number = (std::int32_t) nameCounts.size();
            nameCounts.emplace_back();
        }
        out.groupOf[i] = number;
        ++nameCounts[(std::size_t) number][rows[i].name];
    }
    for (const auto& names : nameCounts)
    {
        // No map here is empty, since the row that creates it also counts its name. max_element
        // returns the first of equal counts, which is the smallest name in byte order.
        const auto best = std::max_element (names.begin(), names.end(),
                                            [] (const auto& a, const auto& b) { return a.second < b.second; });
        out.groupNames.push_back (best->first);
    }
    return out;
}

} // namespace sarnik
