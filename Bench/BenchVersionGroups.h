#pragma once

// The bare work of grouping a library's projects into versions, for the floors
// of the benches whose work includes it: the projects and their clips' content
// hashes stepped by bare SELECTs, and a plain union of the projects that share
// a checksum, or, in one folder, at least 5 distinct content hashes and at
// least half of the smaller one's.

#include "Core/Database/SarnikDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnik::bench
{

/** Groups the library's projects bare; gives the count of projects in a group of two or more. */
inline std::size_t bareVersionGrouping (SarnikDatabase& db)
{
    std::vector<std::size_t> parent;
    const auto find = [&parent] (std::size_t a)
    {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    const auto unite = [&] (std::size_t a, std::size_t b) { parent[find (a)] = find (b); };
    const auto text = [] (sqlite3_stmt* statement, int column)
    {
        const auto* bytes = (const char*) sqlite3_column_text (statement, column);
        return bytes == nullptr ? std::string_view() : std::string_view (bytes, (std::size_t) sqlite3_column_bytes (statement, column));
    };

    std::unordered_map<std::int64_t, std::size_t> indexOf;
    std::unordered_map<std::string, std::uint64_t> folders;
    std::vector<std::uint64_t> folderOf;
    {
        SarnikDatabase::Statement projects (db, "SELECT p.id, p.path, p.source_checksum FROM projects p LEFT JOIN "
                                                "user_project_data u ON u.project_uid = p.uid WHERE u.removed_at IS NULL");
        std::unordered_map<std::string, std::size_t> byChecksum;
        while (projects.stmt != nullptr && sqlite3_step (projects.stmt) == SQLITE_ROW)
        {
            const auto index = parent.size();
            parent.push_back (index);
            indexOf.emplace (sqlite3_column_int64 (projects.stmt, 0), index);
            const auto path = text (projects.stmt, 1);
            const auto folder = std::string (path.substr (0, path.find_last_of ('/') + 1));
            folderOf.push_back (folders.try_emplace (folder, folders.size()).first->second);
            if (const auto checksum = text (projects.stmt, 2); ! checksum.empty())
                if (const auto [at, added] = byChecksum.try_emplace (std::string (checksum), index); ! added)
                    unite (index, at->second);
        }
    }

    // Folder and hash as one number beside the project, sorted: the runs of one number
    // are the projects that hold it.
    std::vector<std::pair<std::uint64_t, std::size_t>> held;
    {
        SarnikDatabase::Statement hashes (db, "SELECT project_id, content_hash FROM clips WHERE content_hash IS NOT NULL");
        while (hashes.stmt != nullptr && sqlite3_step (hashes.stmt) == SQLITE_ROW)
            if (const auto found = indexOf.find (sqlite3_column_int64 (hashes.stmt, 0)); found != indexOf.end())
                held.emplace_back (std::hash<std::string_view>() (text (hashes.stmt, 1)) * 1000003u ^ folderOf[found->second],
                                   found->second);
    }
    std::sort (held.begin(), held.end());
    held.erase (std::unique (held.begin(), held.end()), held.end());
    std::vector<std::uint32_t> distinct (parent.size(), 0);
    for (const auto& entry : held)
        ++distinct[entry.second];
    std::unordered_map<std::uint64_t, std::uint32_t> shared;
    for (std::size_t run = 0, end = 0; run < held.size(); run = end)
    {
        for (end = run + 1; end < held.size() && held[end].first == held[run].first;)
            ++end;
        for (auto i = run; i < end; ++i)
            for (auto j = i + 1; j < end; ++j)
                ++shared[(std::uint64_t) held[i].second << 32 | held[j].second];
    }
    for (const auto& [pair, count] : shared)
    {
        const auto a = (std::size_t) (pair >> 32), b = (std::size_t) (pair & 0xffffffffu);
        if (count >= 5 && 2 * count >= std::min (distinct[a], distinct[b]))
            unite (a, b);
    }

    std::vector<std::size_t> members (parent.size(), 0);
    for (std::size_t i = 0; i < parent.size(); ++i)
        ++members[find (i)];
    return std::accumulate (members.begin(), members.end(), std::size_t { 0 },
                            [] (std::size_t sum, std::size_t count) { return sum + (count >= 2 ? count : 0); });
}

} // namespace sarnik::bench
