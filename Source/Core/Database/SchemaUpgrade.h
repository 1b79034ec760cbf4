#pragma once

#include "Core/Database/SarnikDatabase.h"

namespace sarnik
{

/** Why a file of a newer schema version is refused; nothing in such a file is changed. */
juce::String newerFileText (int version);

/** The data move at the end of upgrade step 4: the folder of the setting
    last_folder becomes an import folder when a stored project lies in it; a folder
    already listed keeps its row. */
bool moveFoldersToImportFolders (SarnikDatabase& writer);

/** The folder "backup" beside the database file. */
juce::File upgradeBackupFolder (const juce::File& databaseFile);

/** backup/sarnik-vor-fassung-(fromVersion + 1)-(local time "%Y-%m-%d-%H%M%S").db */
juce::File makeUpgradeBackupName (const juce::File& databaseFile, int fromVersion, juce::int64 nowMillis);

/** Writes a compact copy with VACUUM INTO; an error text, empty on success. */
juce::String writeUpgradeBackup (SarnikDatabase& writer, const juce::File& backupFile);

/** Keeps the newest `keep` copies "sarnik-vor-fassung-*.db" in the folder; returns how many were deleted. */
int pruneUpgradeBackups (const juce::File& folder, int keep);

} // namespace sarnik
