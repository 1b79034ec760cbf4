#include "Core/Update/Store/ProjectVersionGrouping.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** Disjoint sets over record positions, with path halving. */
class RecordSets
{
public:
    explicit RecordSets (std::size_t count) : parent (count)
    {
        for (std::size_t i = 0; i < count; ++i)
            parent[i] = i;
    }

    std::size_t find (std::size_t x)
    {
        while (parent[x] != x)
        {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }

    void join (std::size_t a, std::size_t b)
    {
        const auto ra = find (a);
        const auto rb = find (b);
        if (ra != rb)
            parent[std::max (ra, rb)] = std::min (ra, rb);
    }

private:
    std::vector<std::size_t> parent;
};

void joinSameChecksum (const std::vector<VersionFile>& files, RecordSets& sets)
{
    std::unordered_map<std::string, std::size_t> anchors;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        if (files[i].sourceChecksum.empty())
            continue;
        const auto [anchor, first] = anchors.emplace (files[i].sourceChecksum, i);
        if (!first)
            sets.join (anchor->second, i);
    }
}

void joinAutosaveCopies (const std::vector<VersionFile>& files, RecordSets& sets)
{
    std::unordered_map<std::string, std::size_t> anchors;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        if (files[i].autosaveOf.empty())
            continue;
        const auto [anchor, first] = anchors.emplace (files[i].autosaveOf, i);
        if (!first)
            sets.join (anchor->second, i);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        if (!files[i].autosaveOf.empty() || files[i].songKey.empty())
            continue;
        if (const auto anchor = anchors.find (files[i].songKey); anchor != anchors.end())
            sets.join (anchor->second, i);
    }
}

/** Joins the folder's records that share enough content; false when the folder
    exceeds a limit and was not compared. */
bool joinSimilarInFolder (const std::vector<std::size_t>& records, const std::vector<std::vector<std::string>>& hashes,
                          const VersionGroupLimits& limits, RecordSets& sets)
{
    const std::size_t n = records.size();
    if ((std::uint64_t)n > limits.mostProjectsInFolder)
        return false;

    std::unordered_map<std::string, std::vector<std::uint32_t>> holders;
    for (std::size_t local = 0; local < n; ++local)
        for (const auto& hash : hashes[records[local]])
            holders[hash].push_back ((std::uint32_t)local);

    std::uint64_t pairTotal = 0;
    for (const auto& [hash, list] : holders)
    {
        const auto k = (std::uint64_t)list.size();
        pairTotal += k * (k - 1) / 2;
        if (pairTotal > limits.mostSharedPairsInFolder)
            return false;
    }

    // Pair (i, j) with i < j sits at j (j - 1) / 2 + i.
    std::vector<std::uint32_t> shared (n * (n - 1) / 2, 0);
    for (const auto& [hash, list] : holders)
        for (std::size_t b = 1; b < list.size(); ++b)
            for (std::size_t a = 0; a < b; ++a)
                ++shared[(std::size_t)list[b] * (list[b] - 1) / 2 + list[a]];

    for (std::size_t j = 1; j < n; ++j)
    {
        for (std::size_t i = 0; i < j; ++i)
        {
            const std::uint64_t count = shared[j * (j - 1) / 2 + i];
            const auto smaller = (std::uint64_t)std::min (hashes[records[i]].size(), hashes[records[j]].size());
            if (count >= 5 && 2 * count >= smaller)
                sets.join (records[i], records[j]);
        }
    }
    return true;
}
} // namespace

std::vector<std::string> sortedUniqueHashes (const VersionFile& file)
{
    auto hashes = file.contentHashes;
    std::sort (hashes.begin(), hashes.end());
    hashes.erase (std::unique (hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

VersionGroups groupProjectVersions (const std::vector<VersionFile>& files, const VersionGroupLimits& limits)
{
    VersionGroups groups;
    RecordSets sets (files.size());

    std::vector<std::vector<std::string>> hashes;
    hashes.reserve (files.size());
    for (const auto& file : files)
        hashes.push_back (sortedUniqueHashes (file));

    joinSameChecksum (files, sets);
    joinAutosaveCopies (files, sets);

    // Folders in the order they first appear, each with its records in input order.
    std::unordered_map<std::string, std::size_t> folderIndex;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> folders;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        if (hashes[i].empty())
            continue;
        const auto [entry, added] = folderIndex.emplace (files[i].folder, folders.size());
        if (added)
            folders.push_back ({files[i].folder, {}});
        folders[entry->second].second.push_back (i);
    }
    for (const auto& [folder, records] : folders)
        if (records.size() >= 2 && !joinSimilarInFolder (records, hashes, limits, sets))
            groups.tooLargeFolders.push_back (folder);
    std::sort (groups.tooLargeFolders.begin(), groups.tooLargeFolders.end());

    std::unordered_map<std::size_t, std::pair<std::size_t, juce::int64>> setSizeAndId;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const auto [entry, added] =
            setSizeAndId.emplace (sets.find (i), std::make_pair (std::size_t (0), files[i].projectId));
        entry->second.first += 1;
        entry->second.second = std::min (entry->second.second, files[i].projectId);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const auto& [size, id] = setSizeAndId[sets.find (i)];
        if (size >= 2)
            groups.groupOf[files[i].projectId] = id;
    }
    return groups;
}

} // namespace sarnik
