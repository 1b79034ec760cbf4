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
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnik
{
class SarnikDatabase;

/** A project's clip content hashes, each after its length in one text: one buffer
    for the project however many clips it has. */
class VersionHashes
{
public:
    VersionHashes() = default;
    VersionHashes (const std::vector<std::string>& hashes)
    {
        for (const auto& hash : hashes)
            add (hash);
    }

    void add (std::string_view hash)
    {
        const auto length = (std::uint32_t)hash.size();
        bytes.append ((const char*)&length, sizeof (length));
        bytes.append (hash);
    }
    /** The other's hashes after these. */
    void append (const VersionHashes& other) { bytes += other.bytes; }
    void clear() { bytes.clear(); }
    bool empty() const { return bytes.empty(); }
    bool operator== (const VersionHashes&) const = default;

    class Iterator
    {
    public:
        explicit Iterator (const char* position) : at (position) {}
        std::string_view operator*() const { return {at + sizeof (std::uint32_t), length()}; }
        Iterator& operator++()
        {
            at += sizeof (std::uint32_t) + length();
            return *this;
        }
        bool operator== (const Iterator&) const = default;

    private:
        std::size_t length() const
        {
            std::uint32_t length = 0;
            std::memcpy (&length, at, sizeof (length));
            return length;
        }
        const char* at;
    };
    Iterator begin() const { return Iterator (bytes.data()); }
    Iterator end() const { return Iterator (bytes.data() + bytes.size()); }

private:
    std::string bytes;
};

/** One stored project as the version grouping sees it. */
struct VersionFile
{
    /** The id of the projects row. */
    juce::int64 projectId = 0;
    /** Empty when NULL. */
    juce::String uid;
    /** The stored path before its last "/" or "\"; empty without one, or when it is the first character. */
    std::string folder;
    /** Empty when the library holds none. */
    std::string sourceChecksum;
    /** The content hash of every clip that has one; repeats stay. */
    VersionHashes contentHashes;
    /** The song the file belongs to: its folder, "/" and its stem. */
    std::string songKey;
    /** For a history or autosave copy, the song key of the song it copies; else empty. */
    std::string autosaveOf;
};

struct VersionGroupData
{
    /** In the order the project query returns them. */
    std::vector<VersionFile> files;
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
    // The rows of groups, sorted by group and, within one, newest first: each run
    // is a group's members, its head first.
    struct Member
    {
        juce::int64 group;
        juce::int64 modified;
        std::size_t row;
    };
    std::vector<Member> members;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const auto found = groupByKey.find (rows[i].uid); found != groupByKey.end())
            members.push_back ({found->second, (juce::int64)rows[i].sourceModified, i});
    std::sort (members.begin(), members.end(),
               [&rows] (const Member& a, const Member& b)
               {
                   if (a.group != b.group)
                       return a.group < b.group;
                   if (a.modified != b.modified)
                       return a.modified > b.modified;
                   const auto paths = std::strcmp (rows[a.row].path.toRawUTF8(), rows[b.row].path.toRawUTF8());
                   return paths != 0 ? paths > 0 : a.row < b.row;
               });

    // For each row of a group of two or more, where its group's run starts and ends.
    constexpr auto none = std::numeric_limits<std::size_t>::max();
    std::vector<std::pair<std::size_t, std::size_t>> runOfRow (rows.size(), {none, none});
    for (std::size_t from = 0, to = 0; from < members.size(); from = to)
    {
        for (to = from + 1; to < members.size() && members[to].group == members[from].group;)
            ++to;
        if (to - from >= 2)
            for (auto m = from; m < to; ++m)
                runOfRow[members[m].row] = {from, to};
    }

    std::vector<Row> shown;
    shown.reserve (rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto [from, to] = runOfRow[i];
        if (from == none)
        {
            shown.push_back (std::move (rows[i]));
            continue;
        }
        if (members[from].row != i)
            continue; // shown under its head

        const auto group = members[from].group;
        bool open = openGroups.count (group) > 0;
        for (auto m = from + 1; m < to && !open; ++m)
            open = rows[members[m].row].uid == currentKey;

        auto head = std::move (rows[i]);
        head.versionGroupId = group;
        head.otherVersions = (int)(to - from) - 1;
        head.versionGroupOpen = open;
        shown.push_back (std::move (head));
        if (!open)
            continue;
        for (auto m = from + 1; m < to; ++m)
        {
            auto member = std::move (rows[members[m].row]);
            member.versionGroupId = group;
            member.isVersionMember = true;
            shown.push_back (std::move (member));
        }
    }
    return shown;
}

} // namespace sarnik
