#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::schema
{
/** A search document's row id carries its kind and ref id: ref_id * 4 + code, the code
    0 for a project, 1 for a track, 2 for a clip and 3 for a sample, so a search reads
    both from the full-text row id alone. Ref ids beyond this limit either way would
    overflow the id. */
constexpr std::int64_t searchRefIdLimit = std::int64_t (1) << 60;

/** The app_config key whose row says that every search document's id is coded. Step 25
    writes it; an insert of a document with another id deletes it, and the search then
    reads kind and ref id from the documents' rows. */
constexpr const char* codedSearchIdsKey = "search_ids_coded";

/** The SQL texts of the upgrade step that leads from version fromVersion to
    fromVersion + 1, in the order they run; each text may hold several
    statements. Empty for any number outside 0 to 26.

    Step 4 has its three texts here; its data move (moveFoldersToImportFolders)
    and the skip tests of steps 20 to 23 are run by SarnikDatabase::runUpgradeStep. */
const std::vector<std::string>& upgradeStepSql (int fromVersion);
} // namespace sarnik::schema
