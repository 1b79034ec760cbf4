#pragma once

// Songs, not project files: the versions of one song (copies, autosaves,
// exports to DAWproject, history copies) count once. The projects of a
// DnaLibrary are grouped into songs, each with the version that stands for it,
// a name, a foreign-look word and a dated year; then the whole library is
// summarised. loadDnaLibrary gives the order of the whole build.

#include "App/MusicDna/DnaLibrary.h"

#include <set>
#include <unordered_set>

namespace sarnik
{
struct VersionFile;

/** kind 0 set by hand, 1 date in the file, 2 plausible file year, 3 not reliable. */
struct DnaSongYear
{
    std::int32_t year = 0;
    std::int32_t kind = 3;
    bool operator== (const DnaSongYear&) const = default;
};

struct DnaVersionGroups
{
    std::unordered_map<std::int64_t, std::int64_t> groupOf;
    std::unordered_set<std::int64_t> compared;
};

/** The newest year a year by hand or a date in the file may name. */
std::int32_t latestDnaYear();

juce::String loadDnaLibrary (SarnikDatabase& db, DnaLibrary& library, const DnaCancelTest& cancelled);

DnaVersionGroups buildVersionGroups (const std::vector<VersionFile>& records, const DnaLibrary& library);
std::vector<DnaSong> buildDnaSongs (const DnaLibrary& library, const DnaVersionGroups& groups);
std::vector<std::string> assignSongKeys (const DnaLibrary& library, const DnaVersionGroups& groups,
                                         const std::set<std::string>& folderSongFolders);
bool isFolderSong (const DnaProject& project, const std::set<std::string>& folderSongFolders);
/** The lower-case words of a name without the counters at its end ("Beat 2" gives "beat"). */
std::vector<std::string> songNameWords (const std::string& name);
/** Two names of one song: the same words, or the words of one begin the other's ("Tune" and
    "Tune export"); two names that are only counters match each other. */
bool songNamesMatch (const std::string& a, const std::string& b);
bool isFolderSongFormat (const std::string& sourceFormat);
/** The folder of the project file; for a history copy, the folder above History. */
std::string songFolder (const DnaProject& project);

struct DnaVersionFacts
{
    std::optional<std::int64_t> noteCount;
    std::int64_t trackCount = 0;
    std::int64_t sourceModified = 0;
};
std::size_t chooseRepresentative (const std::vector<DnaVersionFacts>& versions);

std::string foreignLookWord (const std::string& name);
std::string songForeignLookWord (const DnaProject& project);

DnaSongYear songYear (const DnaSong& song, const DnaLibrary& library, const std::optional<std::int64_t>& firstImportDate);
/** The same over the library's projects alone. */
DnaSongYear songYear (const DnaSong& song, const std::vector<DnaProject>& projects,
                      const std::optional<std::int64_t>& firstImportDate);
std::string songDawKey (const DnaSong& song, const DnaLibrary& library);

DnaLibrarySummary summarizeDnaLibrary (const std::vector<DnaSong>& songs, const DnaLibrary& library,
                                       const std::optional<std::int64_t>& firstImportDate,
                                       const std::vector<std::string>& importFolders);

/** Local-time calendar year of a time in milliseconds. */
std::int32_t localYearOf (std::int64_t milliseconds);
/** The file name of a stored path without its extension. */
std::string fileStemOfPath (const std::string& path);
/** A stored path inside a folder at any depth, as the file system compares names. */
bool pathIsInside (const std::string& path, const std::string& folder);

} // namespace sarnik
