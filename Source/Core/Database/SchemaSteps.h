#pragma once

#include <string>
#include <vector>

namespace sarnik::schema
{
/** The SQL texts of the upgrade step that leads from version fromVersion to
    fromVersion + 1, in the order they run; each text may hold several
    statements. Empty for any number outside 0 to 24.

    Step 4 has its three texts here; its data move (moveFoldersToImportFolders)
    and the skip tests of steps 20 to 23 are run by SarnikDatabase::runUpgradeStep. */
const std::vector<std::string>& upgradeStepSql (int fromVersion);
} // namespace sarnik::schema
