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
    data.uidById.clear();
    std::unordered_map<juce::int64, std::size_t> indexById;

    return readVersionGroupRows (
        db,
        [&] (VersionProjectRow&& row)
        {
            VersionFile file;
            file.projectId = row.id;
            file.folder = versionFolderOf (row.path);
            file.sourceChecksum = std::move (row.sourceChecksum);
            const auto keys = songAutosaveInfo (row.path);
            file.songKey = keys.copyKey;
            file.autosaveOf = keys.ownerKey;

            indexById[file.projectId] = data.files.size();
            data.uidById[file.projectId] = std::move (row.uid);
            data.files.push_back (std::move (file));
        },
        [&] (const VersionHashRow& row)
        {
            // Clips of removed projects have no file to join.
            const auto found = indexById.find (row.projectId);
            if (found != indexById.end())
                data.files[found->second].contentHashes.push_back (row.contentHash);
        });
}

} // namespace sarnik
