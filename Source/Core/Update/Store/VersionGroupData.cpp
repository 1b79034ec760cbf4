#include "Core/Update/Store/VersionGroupData.h"

#include "Core/Database/Queries/VersionGroupRows.h"
#include "Core/Readers/Common/AutosaveCopies.h"

#include <algorithm>
#include <limits>

namespace sarnik
{

std::string versionFolderOf (const std::string& path)
{
    // A plain walk back: find_last_of calls memchr for every byte it passes.
    auto last = path.size();
    while (last > 0 && path[last - 1] != '/' && path[last - 1] != '\\')
        --last;
    if (last <= 1)
        return {};
    return path.substr (0, last - 1);
}

juce::String loadVersionGroupData (SarnikDatabase& db, VersionGroupData& data)
{
    return inReadTransaction (db, [&] { return queryVersionGroupData (db, data); });
}

juce::String queryVersionGroupData (SarnikDatabase& db, VersionGroupData& data)
{
    data.files.clear();
    // The files' positions by project id, made once all projects are read.
    // Project ids are row ids, so mostly dense: then a table by id, else a
    // sorted list searched by halves.
    constexpr auto none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> positionAt;
    juce::int64 lowestId = 0;
    std::vector<std::pair<juce::int64, std::size_t>> byId;
    bool indexed = false;
    const auto index = [&]
    {
        indexed = true;
        if (data.files.empty())
            return;
        const auto [low, high] = std::minmax_element (data.files.begin(), data.files.end(),
                                                      [] (const VersionFile& a, const VersionFile& b)
                                                      { return a.projectId < b.projectId; });
        lowestId = low->projectId;
        const auto span = (std::uint64_t)high->projectId - (std::uint64_t)lowestId;
        if (span < 4 * (std::uint64_t)data.files.size() + 1024)
        {
            positionAt.assign ((std::size_t)span + 1, none);
            for (std::size_t i = 0; i < data.files.size(); ++i)
                positionAt[(std::size_t)(data.files[i].projectId - lowestId)] = i;
            return;
        }
        byId.reserve (data.files.size());
        for (std::size_t i = 0; i < data.files.size(); ++i)
            byId.emplace_back (data.files[i].projectId, i);
        std::sort (byId.begin(), byId.end());
    };
    const auto positionOf = [&] (juce::int64 id)
    {
        if (!positionAt.empty())
        {
            const auto offset = (std::uint64_t)id - (std::uint64_t)lowestId;
            return id >= lowestId && offset < positionAt.size() ? positionAt[(std::size_t)offset] : none;
        }
        const auto found = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, std::size_t {0}));
        return found != byId.end() && found->first == id ? found->second : none;
    };

    // A project's clips mostly come one after another: their hashes gather here
    // and go over in one piece, so a file's buffer is made once per run.
    VersionHashes run;
    juce::int64 lastId = 0;
    VersionFile* last = nullptr;
    const auto moveRun = [&]
    {
        if (last != nullptr && !run.empty())
        {
            if (last->contentHashes.empty())
                last->contentHashes = run;
            else
                last->contentHashes.append (run);
        }
        run.clear();
    };

    auto error = readVersionGroupRows (
        db,
        [&] (VersionProjectRow&& row)
        {
            // Made in place: a record moved in would cost a move of every field.
            auto& file = data.files.emplace_back();
            file.projectId = row.id;
            file.uid = std::move (row.uid);
            file.folder = versionFolderOf (row.path);
            file.sourceChecksum = std::move (row.sourceChecksum);
            auto keys = songAutosaveInfo (row.path);
            file.songKey = std::move (keys.copyKey);
            file.autosaveOf = std::move (keys.ownerKey);
        },
        [&] (const VersionHashRow& row)
        {
            if (!indexed)
                index();
            if (last == nullptr || row.projectId != lastId)
            {
                moveRun();
                // Clips of removed projects have no file to join.
                const auto position = positionOf (row.projectId);
                lastId = row.projectId;
                last = position != none ? &data.files[position] : nullptr;
                if (last == nullptr)
                    return;
            }
            run.add (row.contentHash);
        });
    moveRun();
    return error;
}

} // namespace sarnik
