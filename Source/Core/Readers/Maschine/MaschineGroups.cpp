/*
 * Turns the distinct sound sets of the patterns into groups, ordered by the archive position of
 * the pattern each set was first met in. That pattern also ends the byte range searched for the
 * group's name and levels; the range begins at the header of the set's highest sound. A name or
 * level that can't be found unambiguously stays empty and the group is still returned.
 */
#include "Core/Readers/Maschine/MaschineGroups.h"

#include "Core/Readers/Maschine/MaschineLevels.h"

#include <algorithm>
#include <set>

namespace sarnik::maschine
{
namespace
{
std::optional<std::string> findGroupName (ArchiveView view, std::uint32_t version, const PatternRecord& pattern,
                                          const std::vector<std::int64_t>& sounds, const SoundTable& table)
{
    if (sounds.empty() || !table.nameOffsetFound)
        return std::nullopt;
    // The set arrives sorted, so this is its highest object number.
    const auto last = sounds.back();
    const auto header = table.positions.find (last);
    if (header == table.positions.end() || pattern.start <= header->second || pattern.objectNumber <= last)
        return std::nullopt;
    // The last sound's own name lies in the same range: with sound 500 and offset 3, the name
    // numbered 503 is left out.
    const auto ownName = checkedAdd (last, table.nameOffset);
    std::vector<std::string> candidates;
    for (auto j = header->second; j < pattern.start;)
    {
        const auto name = readObjectName (view, j, version);
        if (!name.ok)
        {
            // No name starts at this byte, so the search moves on by one; after a hit it continues
            // behind the name.
            ++j;
            continue;
        }
        if (name.end <= pattern.start && name.objectNumber > last && name.objectNumber < pattern.objectNumber &&
            (!ownName || name.objectNumber != *ownName))
            candidates.push_back (name.name);
        j = name.end;
    }
    if (candidates.size() != 1 || looksLikeSamplePath (candidates.front()))
        return std::nullopt;
    return candidates.front();
}
} // namespace

std::vector<MaschineGroup> readMaschineGroups (ArchiveView view, std::uint32_t version,
                                               const std::vector<PatternRecord>& patterns, const SoundTable& table)
{
    std::map<std::vector<std::int64_t>, const PatternRecord*> sets;
    for (const auto& pattern : patterns)
    {
        std::vector<std::int64_t> sounds;
        for (const auto& slot : pattern.slots)
            sounds.push_back (slot.sound);
        std::sort (sounds.begin(), sounds.end());
        sounds.erase (std::unique (sounds.begin(), sounds.end()), sounds.end());
        // emplace keeps the pattern already stored for an equal set, so a repeated set adds no
        // second group.
        sets.emplace (std::move (sounds), &pattern);
    }
    std::vector<std::pair<std::vector<std::int64_t>, const PatternRecord*>> entries (sets.begin(), sets.end());
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const auto& a, const auto& b) { return a.second->start < b.second->start; });
    // Two sets share a sound exactly when a sound is met twice over all sets.
    std::set<std::int64_t> seen;
    // Sets {1, 2} and {2, 3} meet 2 twice, so the result is empty.
    for (const auto& entry : entries)
        for (const auto sound : entry.first)
            if (!seen.insert (sound).second)
                return {};

    std::vector<MaschineGroup> groups;
    for (const auto& entry : entries)
    {
        const auto& pattern = *entry.second;
        MaschineGroup group;
        group.sounds = entry.first;
        group.name = findGroupName (view, version, pattern, group.sounds, table);
        if (!group.sounds.empty())
        {
            const auto header = table.positions.find (group.sounds.back());
            if (header != table.positions.end() && header->second < pattern.start)
            {
                const auto levels = readGroupLevels (view, version, group.sounds.back(), header->second, pattern.start);
                group.volume = levels.volume;
                group.pan = levels.pan;
            }
        }
        groups.push_back (std::move (group));
    }
    return groups;
}

} // namespace sarnik::maschine
