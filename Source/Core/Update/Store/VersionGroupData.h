#pragma once

// The two ends of the version groups of the project list that are not the
// grouping itself: the read of everything the grouping needs from the library
// (per project not removed: id, uid, folder, checksum, clip content hashes and
// the song keys of its path), and the arrangement of the project list's rows
// once groups are known, where the newest version stands for its group and the
// other versions follow it while the group is open.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{
class SarnikDatabase;

/** One stored project as the version grouping sees it. */
struct VersionFile
{
    /** The id of the projects row. */
    juce::int64 projectId = 0;
    /** The stored path before its last "/" or "\"; empty without one, or when it is the first character. */
    std::string folder;
    /** Empty when the library holds none. */
    std::string sourceChecksum;
    /** The content hash of every clip that has one; repeats stay. */
    std::vector<std::string> contentHashes;
    /** The song the file belongs to: its folder, "/" and its stem. */
    std::string songKey;
    /** For a history or autosave copy, the song key of the song it copies; else empty. */
    std::string autosaveOf;
};

struct VersionGroupData
{
    /** In the order the project query returns them. */
    std::vector<VersionFile> files;
    std::unordered_map<juce::int64, juce::String> uidById;
};

/** Reads the data in one read transaction of its own; the empty text or the error. */
juce::String loadVersionGroupData (SarnikDatabase& db, VersionGroupData& data);

/** The same reads for a caller that already holds a transaction. After an error the
    data hold what was read so far, which callers do not use. */
juce::String queryVersionGroupData (SarnikDatabase& db, VersionGroupData& data);

/** The folder part of a stored path, as VersionFile::folder holds it. */
std::string versionFolderOf (const std::string& path);

/** What arrangeVersionGroups reads and writes of a project row. */
template <typename Row>
concept VersionGroupedRow = std::convertible_to<decltype (Row::uid), juce::String>
                            && std::convertible_to<decltype (Row::path), juce::String>
                            && std::convertible_to<decltype (Row::sourceModified), juce::int64>
                            && requires (Row row) {
                                   row.versionGroupId = juce::int64();
                                   row.otherVersions = int();
                                   row.isVersionMember = bool();
                                   row.versionGroupOpen = bool();
                               };

/** The rows to show, from the rows in the table's sort order: each group of two or
    more rows shows as its newest member (ties: the byte-wise greater path) at that
    member's place, with the count of the others, and the others right under it
    while the group is open. A group opens when the user opened it or one of its
    other members is the current project. */
template <VersionGroupedRow Row>
std::vector<Row> arrangeVersionGroups (std::vector<Row> rows,
                                       const std::unordered_map<juce::String, juce::int64>& groupByKey,
                                       const std::set<juce::int64>& openGroups, const juce::String& currentKey)
{
    std::map<juce::int64, std::vector<std::size_t>> members;
    std::vector<juce::int64> groupOfRow (rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (const auto found = groupByKey.find (rows[i].uid); found != groupByKey.end())
        {
            groupOfRow[i] = found->second;
            members[found->second].push_back (i);
        }
    }

    for (auto& [group, list] : members)
        std::sort (list.begin(), list.end(),
                   [&rows] (std::size_t a, std::size_t b)
                   {
                       if (rows[a].sourceModified != rows[b].sourceModified)
                           return rows[a].sourceModified > rows[b].sourceModified;
                       return rows[a].path.toStdString() > rows[b].path.toStdString();
                   });

    std::vector<Row> shown;
    shown.reserve (rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto group = groupOfRow[i];
        const auto found = group != 0 ? members.find (group) : members.end();
        if (found == members.end() || found->second.size() < 2)
        {
            shown.push_back (std::move (rows[i]));
            continue;
        }
        const auto& list = found->second;
        if (list.front() != i)
            continue; // shown under its head

        bool open = openGroups.count (group) > 0;
        for (std::size_t m = 1; m < list.size() && !open; ++m)
            open = rows[list[m]].uid == currentKey;

        auto head = std::move (rows[i]);
        head.versionGroupId = group;
        head.otherVersions = (int)list.size() - 1;
        head.versionGroupOpen = open;
        shown.push_back (std::move (head));
        if (!open)
            continue;
        for (std::size_t m = 1; m < list.size(); ++m)
        {
            auto member = std::move (rows[list[m]]);
            member.versionGroupId = group;
            member.isVersionMember = true;
            shown.push_back (std::move (member));
        }
    }
    return shown;
}

} // namespace sarnik
