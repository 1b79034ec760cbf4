#include "Core/Update/Store/ProjectVersionGrouping.h"

#include <algorithm>
#include <compare>
#include <functional>
#include <limits>
#include <string_view>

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
    // An open table of the first record of each checksum, kept with the text's hash so
    // that only equal hashes read the texts: no allocation per record.
    constexpr auto empty = std::numeric_limits<std::size_t>::max();
    struct Slot
    {
        std::size_t hash = 0;
        std::size_t record = empty;
    };
    std::size_t size = 16;
    while (size < 2 * files.size())
        size *= 2;
    std::vector<Slot> slots (size);
    const std::hash<std::string_view> hashOf;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string_view checksum = files[i].sourceChecksum;
        if (checksum.empty())
            continue;
        const auto hash = hashOf (checksum);
        for (auto at = hash & (size - 1);; at = (at + 1) & (size - 1))
        {
            auto& slot = slots[at];
            if (slot.record == empty)
            {
                slot = {hash, i};
                break;
            }
            if (slot.hash == hash && files[slot.record].sourceChecksum == checksum)
            {
                sets.join (slot.record, i);
                break;
            }
        }
    }
}

void joinAutosaveCopies (const std::vector<VersionFile>& files, RecordSets& sets)
{
    std::unordered_map<std::string_view, std::size_t> anchors;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        if (files[i].autosaveOf.empty())
            continue;
        const auto [anchor, first] = anchors.emplace (files[i].autosaveOf, i);
        if (!first)
            sets.join (anchor->second, i);
    }
    if (anchors.empty())
        return;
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
bool joinSimilarInFolder (const std::vector<std::size_t>& records, const std::vector<VersionFile>& files,
                          const VersionGroupLimits& limits, RecordSets& sets)
{
    const std::size_t n = records.size();
    if ((std::uint64_t)n > limits.mostProjectsInFolder)
        return false;

    // Hash beside the record's place in the folder, sorted, each pair once: each
    // run of one hash lists the records holding it in folder order. A number made
    // from the whole text decides most comparisons without reading the texts, also
    // where the hashes of a folder begin alike.
    struct Held
    {
        std::uint64_t head;
        std::string_view hash;
        std::uint32_t local;
        bool operator== (const Held&) const = default;
        auto operator<=> (const Held&) const = default;
    };
    const std::hash<std::string_view> headOf;
    std::vector<Held> held;
    for (std::size_t local = 0; local < n; ++local)
        for (const auto hash : files[records[local]].contentHashes)
            held.push_back ({(std::uint64_t)headOf (hash), hash, (std::uint32_t)local});
    std::sort (held.begin(), held.end());
    held.erase (std::unique (held.begin(), held.end()), held.end());

    std::vector<std::uint32_t> distinct (n, 0);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::uint64_t pairTotal = 0;
    for (std::size_t from = 0, to = 0; from < held.size(); from = to)
    {
        for (to = from + 1; to < held.size() && held[to].head == held[from].head && held[to].hash == held[from].hash;)
            ++to;
        const auto k = (std::uint64_t)(to - from);
        pairTotal += k * (k - 1) / 2;
        if (pairTotal > limits.mostSharedPairsInFolder)
            return false;
        for (auto at = from; at < to; ++at)
            ++distinct[held[at].local];
        if (k >= 2)
            runs.emplace_back (from, to);
    }

    // Pair (i, j) with i < j sits at j (j - 1) / 2 + i.
    std::vector<std::uint32_t> shared (n * (n - 1) / 2, 0);
    for (const auto& [from, to] : runs)
        for (auto b = from + 1; b < to; ++b)
        {
            const auto row = (std::size_t)held[b].local * (held[b].local - 1) / 2;
            for (auto a = from; a < b; ++a)
                ++shared[row + held[a].local];
        }

    for (std::size_t j = 1; j < n; ++j)
    {
        for (std::size_t i = 0; i < j; ++i)
        {
            const std::uint64_t count = shared[j * (j - 1) / 2 + i];
            if (count < 5)
                continue;
            const auto smaller = (std::uint64_t)std::min (distinct[i], distinct[j]);
            if (2 * count >= smaller)
                sets.join (records[i], records[j]);
        }
    }
    return true;
}
} // namespace

VersionGroups groupProjectVersions (const std::vector<VersionFile>& files, const VersionGroupLimits& limits)
{
    VersionGroups groups;
    RecordSets sets (files.size());

    joinSameChecksum (files, sets);
    joinAutosaveCopies (files, sets);

    // Folders in the order they first appear, each with its records in input order.
    std::unordered_map<std::string_view, std::size_t> folderIndex;
    std::vector<std::pair<std::string_view, std::vector<std::size_t>>> folders;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        if (files[i].contentHashes.empty())
            continue;
        const auto [entry, added] = folderIndex.emplace (files[i].folder, folders.size());
        if (added)
            folders.push_back ({files[i].folder, {}});
        folders[entry->second].second.push_back (i);
    }
    for (const auto& [folder, records] : folders)
        if (records.size() >= 2 && !joinSimilarInFolder (records, files, limits, sets))
            groups.tooLargeFolders.emplace_back (folder);
    std::sort (groups.tooLargeFolders.begin(), groups.tooLargeFolders.end());

    // A set's root is its smallest record position; its id the smallest project id in it.
    std::vector<std::size_t> setSize (files.size(), 0);
    std::vector<juce::int64> setId (files.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const auto root = sets.find (i);
        setId[root] = setSize[root]++ == 0 ? files[i].projectId : std::min (setId[root], files[i].projectId);
    }
    std::size_t grouped = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
        grouped += setSize[i] >= 2 ? setSize[i] : 0;
    groups.groupOf.reserve (grouped);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const auto root = sets.find (i); setSize[root] >= 2)
            groups.groupOf[files[i].projectId] = setId[root];
    return groups;
}

} // namespace sarnik
