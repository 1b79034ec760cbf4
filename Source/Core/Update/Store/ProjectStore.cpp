#include "Core/Update/Store/ProjectStore.h"

#include "Core/Database/ProjectStoreRows.h"
#include "Core/Update/Store/ImportWriter.h"

#include <algorithm>
#include <utility>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}
} // namespace

juce::String storeScannedProject (SarnikDatabase& connection, const Project& project, ProjectWriter::Result& result,
                                  juce::int64 readStartedMs, const StoreEncoding* encoded)
{
    result.reset();
    ImportWriter writer (connection, project, result);
    if (readStartedMs > 0)
        writer.importedAt = readStartedMs;
    if (encoded != nullptr && encoded->fits (project))
        writer.encoded = encoded;

    if (project.path.empty())
        return "Das Projekt hat keinen Fundort";
    if (project.sourceChecksum.empty())
        return "Das Projekt hat keine Pruefsumme";

    // Only a lookup that finds nothing makes a new project: a failed one ends
    // the store, or a retry could give one file a second uid.
    StoredPathRow older;
    if (auto error = findProjectOfPath (connection, project.path, older); error.isNotEmpty())
        return error;

    juce::String copySource;
    if (older.found)
    {
        // The cascades take every row of the older import; the user's data, keyed
        // by uid, use keys and sample keys, stays for the rows written anew.
        writer.uid = older.uid;
        if (auto error = deleteProjectRow (connection, older.id); error.isNotEmpty())
            return error;
    }
    else
    {
        writer.uid = juce::Uuid().toDashedString().toLowerCase().toStdString();
        if (auto error = findCopySourceUid (connection, project.sourceChecksum, copySource); error.isNotEmpty())
            return error;
    }

    for (auto* step : {insertProjectRow, writeProjectModel})
        if (auto error = step (writer); error.isNotEmpty())
            return error;

    if (copySource.isNotEmpty())
    {
        if (auto error = carryOverUserData (writer, copySource); error.isNotEmpty())
            return error;
        result.copiedFrom = copySource;
        if (auto error = writeImportLogRow (writer, "copied_from", "eigene Angaben uebernommen von " + copySource);
            error.isNotEmpty())
            return error;
    }

    if (auto error = flagAmbiguousUseKeys (writer, older.found || copySource.isNotEmpty()); error.isNotEmpty())
        return error;

    result.projectId = writer.projectId;
    result.uid = utf8 (writer.uid);
    return writeImportLogRow (writer, "ok", older.found ? "ersetzt" : "neu");
}

juce::String insertProjectRow (ImportWriter& writer)
{
    return writeProjectRow (writer.connection, writer.project, writer.uid, writer.importedAt, writer.projectId);
}

juce::String writeImportLogRow (ImportWriter& writer, const char* outcome, const juce::String& message)
{
    return writeImportLog (writer.connection, writer.project.path, writer.importedAt, outcome, message);
}

juce::String carryOverUserData (ImportWriter& writer, const juce::String& sourceUid)
{
    if (auto error = copyUserDataOfUid (writer.connection, writer.uid, sourceUid, writer.result.carriedClipData);
        error.isNotEmpty())
        return error;
    return carryOverEmbeddedSampleData (writer, sourceUid);
}

juce::String carryOverEmbeddedSampleData (ImportWriter& writer, const juce::String& sourceUid)
{
    if (writer.embeddedSamplePaths.empty())
        return {};

    const auto source = sourceUid.toStdString();
    std::vector<std::pair<std::string, std::string>> newAndOldKeys;
    newAndOldKeys.reserve (writer.embeddedSamplePaths.size());
    for (const auto& path : writer.embeddedSamplePaths)
        newAndOldKeys.emplace_back ("emb:" + writer.uid + ":" + path, "emb:" + source + ":" + path);
    return copySampleDataToKeys (writer.connection, newAndOldKeys);
}

juce::String flagAmbiguousUseKeys (ImportWriter& writer, bool uidHasUserData)
{
    auto& result = writer.result;
    // The project's clips are this store's: a use key can name two contents only
    // when the store gave it to more than one clip.
    const bool keyRepeated = std::any_of (writer.useKeyCounters.begin(), writer.useKeyCounters.end(),
                                          [] (const auto& counted) { return counted.second > 1; });
    if (keyRepeated)
        if (auto error = logAmbiguousUseKeys (writer.connection, writer.projectId, writer.project.path,
                                              writer.importedAt, result.ambiguousUseKeys);
            error.isNotEmpty())
            return error;
    // A uid made for this store has no clip data to match.
    if (! uidHasUserData)
        return {};
    return matchUserClipData (writer.connection, writer.projectId, writer.uid, writer.importedAt,
                              result.activeClipData, result.orphanedClipData);
}

} // namespace sarnik
