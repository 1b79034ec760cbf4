/*
 * Rewrites the paths stored in the library database after a folder or a single project has moved
 * from an old root to a new one. applyLibraryRelocation drives the job: it first reads the planned
 * project and folder moves, counts the targets that are already taken, and writes only when there
 * are none. The helpers rebase paths and leave those outside the old root alone. The id list built
 * from the project moves links the later steps, which carry sample user data to new keys and drop
 * calculation records.
 */
#include "Core/Update/Relocation/RelocationUpdates.h"

#include "Core/Platform/PathRebase.h"

#include <set>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{
using platform::rebasePath;

/** The stored path names the file at onlyPath. A path that is not absolute here
    cannot name it and is never handed to juce::File. */
bool namesFile (const juce::String& storedPath, const juce::String& onlyPath)
{
    if (!juce::File::isAbsolutePath (storedPath))
        return false;
    // The comparison is exact text, so onlyPath has to be in the form that getFullPathName
    // returns.
    return juce::File (storedPath).getFullPathName() == onlyPath;
}

juce::String collectProjectMoves (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                  const juce::String& onlyPath, std::vector<ProjectMove>& moves)
{
    return readProjectMoves (
        db,
        [&] (const juce::String& path) -> std::optional<juce::String>
        {
            // A project filtered out here counts as not moving, just like one outside the old
            // root.
            if (onlyPath.isNotEmpty() && !namesFile (path, onlyPath))
                return std::nullopt;
            return rebasePath (path, oldRoot, newRoot);
        },
        moves);
}

juce::String collectFolderMoves (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                 std::vector<PathMove>& moves, std::int32_t& conflicts)
{
    // Every stored folder path goes into the set, moved or not, and the targets are tested only
    // after the read, because the folder that blocks a move may be read later than the one that
    // moves.
    std::set<juce::String> stored;
    const auto error = readImportFolderPaths (db,
                                              [&] (const juce::String& path)
                                              {
                                                  stored.insert (path);
                                                  if (const auto moved = rebasePath (path, oldRoot, newRoot))
                                                      moves.emplace_back (path, *moved);
                                              });
    if (error.isNotEmpty())
        return error;
    // A target counts as taken even when the folder holding it would itself move in the same job.
    // The number is added to the conflicts already counted for projects.
    for (const auto& move : moves)
        if (stored.count (move.second) > 0)
            ++conflicts;
    return {};
}

juce::String moveMasterPaths (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                              const std::set<juce::String>* onlyUids)
{
    std::vector<PathMove> updates; // uid, new master path
    const auto error = readMasterPaths (db,
                                        [&] (const juce::String& uid, const juce::String& path)
                                        {
                                            // A null onlyUids lets the master paths of all
                                            // projects through; a set, even an empty one, limits
                                            // the rewrite to its uids.
                                            if (onlyUids != nullptr && onlyUids->count (uid) == 0)
                                                return;
                                            if (const auto moved = rebasePath (path, oldRoot, newRoot))
                                                updates.emplace_back (uid, *moved);
                                        });
    if (error.isNotEmpty())
        return error;
    return writeMasterPaths (db, updates);
}

juce::String moveLastFolder (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot)
{
    juce::String value;
    if (const auto error = readLastFolder (db, value); error.isNotEmpty())
        return error;
    // A last folder outside the old root gives no value and stays as stored, which is not an
    // error.
    const auto moved = rebasePath (value, oldRoot, newRoot);
    if (!moved)
        return {};
    return writeLastFolder (db, *moved);
}

juce::String joinIds (const std::vector<ProjectMove>& moves)
{
    // relocateSampleKeys refuses an empty list, so a job that moves no project passes "0". Ids 7
    // and 12 give "7,12".
    if (moves.empty())
        return "0";
    juce::StringArray ids;
    for (const auto& move : moves)
        ids.add (juce::String (move.id));
    return ids.joinIntoString (",");
}
} // namespace

std::optional<std::string> relocateSampleKey (const std::string& key, const juce::String& oldRoot,
                                              const juce::String& newRoot)
{
    if (key.rfind ("ext:", 0) == 0)
    {
        const auto moved = rebasePath (juce::String::fromUTF8 (key.data() + 4, (int)key.size() - 4), oldRoot, newRoot);
        if (!moved)
            return std::nullopt;
        return "ext:" + moved->toStdString();
    }

    if (key.rfind ("arc:", 0) != 0)
        return std::nullopt;
    // The key holds "arc:", the byte length of the archive path, a colon, the path and then the
    // rest. The length must have one to nine digits, which also keeps the sum below from
    // overflowing.
    const auto colon = key.find (':', 4);
    if (colon == std::string::npos || colon == 4 || colon - 4 > 9)
        return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 4; i < colon; ++i)
    {
        if (key[i] < '0' || key[i] > '9')
            return std::nullopt;
        length = length * 10 + (std::size_t) (key[i] - '0');
    }
    // A length that reaches past the end marks the key as malformed; one that ends exactly there
    // is accepted and leaves member empty.
    if (key.size() < colon + 1 + length)
        return std::nullopt;

    // The stored length decides where the path ends, so a colon inside the path does not matter.
    // In a key starting with "arc:12:" the second colon is at 6 and the path fills bytes 7 to 18.
    const auto archivePath = key.substr (colon + 1, length);
    const auto member = key.substr (colon + 1 + length);
    const auto moved =
        rebasePath (juce::String::fromUTF8 (archivePath.data(), (int)archivePath.size()), oldRoot, newRoot);
    if (!moved)
        return std::nullopt;
    // The length is counted in UTF-8 bytes, not characters. A path of 12 bytes that becomes 14
    // bytes turns "arc:12:" into "arc:14:", and member follows unchanged.
    const auto newArchive = moved->toStdString();
    return "arc:" + std::to_string (newArchive.size()) + ":" + newArchive + member;
}

juce::String relocateSampleKeys (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                 const juce::String& idList)
{
    // The list goes into the SQL text, so it may hold nothing but ids.
    if (idList.isEmpty() || !idList.containsOnly ("0123456789,"))
        return "Id-Liste ungueltig: " + idList.substring (0, 60);

    return moveSampleUserData (db, idList,
                               [&] (const std::string& key) { return relocateSampleKey (key, oldRoot, newRoot); });
}

juce::String applyLibraryRelocation (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                     const juce::String& onlyPath, ProjectRelocate::Result& result)
{
    result = {};
    const bool wholeLibrary = onlyPath.isEmpty();

    // Without a new root every path would lose its folder.
    if (platform::trimTrailingSeparators (newRoot).isEmpty())
        return "Verschieben ohne neuen Ort";

    // The two calls test both directions, and a root equal to the other counts as nested too. A
    // move of one project is not tested, so it may go into a subfolder of its old place.
    if (wholeLibrary && (rebasePath (newRoot, oldRoot, newRoot) || rebasePath (oldRoot, newRoot, oldRoot)))
    {
        result.nested = true;
        return {};
    }

    std::vector<ProjectMove> moves;
    if (const auto error = collectProjectMoves (db, oldRoot, newRoot, onlyPath, moves); error.isNotEmpty())
        return error;
    const auto idList = joinIds (moves);

    if (const auto error = countTakenProjectPaths (db, moves, idList, result.conflicts); error.isNotEmpty())
        return error;

    std::vector<PathMove> folderMoves;
    if (wholeLibrary)
        if (const auto error = collectFolderMoves (db, oldRoot, newRoot, folderMoves, result.conflicts);
            error.isNotEmpty())
            return error;

    // Up to here the job has only read. The empty text together with a conflict count means
    // refused, so this check must stay ahead of the first write.
    if (result.conflicts != 0)
        return {};

    if (const auto error = writeProjectMoves (db, moves); error.isNotEmpty())
        return error;

    if (!folderMoves.empty())
        if (const auto error = writeImportFolderMoves (db, folderMoves); error.isNotEmpty())
            return error;

    std::set<juce::String> movedUids;
    for (const auto& move : moves)
        movedUids.insert (move.uid);
    // When one project moves, the master paths of other projects under the same old root must stay
    // as they are, hence the limit to the moved uids.
    if (const auto error = moveMasterPaths (db, oldRoot, newRoot, wholeLibrary ? nullptr : &movedUids);
        error.isNotEmpty())
        return error;

    if (wholeLibrary)
        if (const auto error = moveLastFolder (db, oldRoot, newRoot); error.isNotEmpty())
            return error;

    if (const auto error = relocateSampleKeys (db, oldRoot, newRoot, idList); error.isNotEmpty())
        return error;

    // Like the step before, this selects by id, because the stored paths have already been
    // rewritten.
    if (const auto error = dropProjectCalcs (db, idList); error.isNotEmpty())
        return error;

    result.moved = (std::int32_t)moves.size();
    return {};
}

} // namespace sarnik
