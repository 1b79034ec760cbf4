#include "Core/Update/Store/VersionGroupData.h"

#include "Core/Database/Queries/VersionGroupRows.h"
#include "Core/Readers/Common/AutosaveCopies.h"

namespace sarnik
{

std::string versionFolderOf (const std::string& path)
{
    const auto last = path.find_last_of ("/\\");
    if (last == std::string::npos || last == 0)
        return {};
    return path.substr (0, last);
}

juce::String loadVersionGroupData (SarnikDatabase& db, VersionGroupData& data)
{
    return inReadTransaction (db, [&] { return queryVersionGroupData (db, data); });
}

juce::String queryVersionGroupData (SarnikDatabase& db, VersionGroupData& data)
{
    data.files.clear();
    std::unordered_map<juce::int64, std::size_t> indexById;
    // A project's clips mostly come one after another.
    juce::int64 lastId = 0;
    VersionFile* last = nullptr;

    return readVersionGroupRows (
        db,
        [&] (VersionProjectRow&& row)
        {
            VersionFile file;
            file.projectId = row.id;
            file.uid = std::move (row.uid);
            file.folder = versionFolderOf (row.path);
            file.sourceChecksum = std::move (row.sourceChecksum);
            auto keys = songAutosaveInfo (row.path);
            file.songKey = std::move (keys.copyKey);
            file.autosaveOf = std::move (keys.ownerKey);

            indexById[file.projectId] = data.files.size();
            data.files.push_back (std::move (file));
        },
        [&] (const VersionHashRow& row)
        {
            // Clips of removed projects have no file to join.
            if (last == nullptr || row.projectId != lastId)
            {
                const auto found = indexById.find (row.projectId);
                lastId = row.projectId;
                last = found != indexById.end() ? &data.files[found->second] : nullptr;
                if (last == nullptr)
                    return;
            }
            last->contentHashes.emplace_back (row.contentHash);
        });
}

} // namespace sarnik
