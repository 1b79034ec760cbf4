#pragma once

// Everything the Music DNA knows about the library, read once per reload on the
// loader's own connection inside one read transaction: the projects with their
// figures, the songs they are grouped into, the external samples of each
// song's representative project, the instrument and effect devices and a
// summary of the whole library. Texts are UTF-8; times are milliseconds since
// 1970 UTC unless a field says otherwise.

#include "Core/Database/Queries/DnaLibraryReads.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{
struct DnaNamedCount
{
    std::string name;
    std::int64_t count = 0;
    bool operator== (const DnaNamedCount&) const = default;
};

struct DnaYearCount
{
    std::int32_t year = 0;
    std::int64_t count = 0;
    bool operator== (const DnaYearCount&) const = default;
};

/** A range of years, both ends inclusive. */
struct DnaPeriod
{
    std::int32_t firstYear = 0;
    std::int32_t lastYear = 0;
    bool operator== (const DnaPeriod&) const = default;
};

struct DnaProject
{
    std::int64_t id = 0;
    std::string uid;
    std::string path;
    std::string sourceFormat;
    std::int64_t sourceModified = 0;
    /** Tracks whose content type names notes or audio. */
    std::int64_t trackCount = 0;
    /** Empty when a clip's note count is unknown. */
    std::optional<std::int64_t> noteCount;
    /** Over the clips with notes; empty when one of those is unknown. */
    std::optional<std::int64_t> usedTicks;
    std::optional<double> tempo;
    std::optional<std::string> songKey;
    /** Seconds. */
    std::optional<std::int64_t> dateInFile;
    std::optional<std::int32_t> userYear;
    bool dnaExcluded = false;
    bool favorite = false;
    /** Such as "3/4"; empty when unknown or malformed. */
    std::string timeSignature;
    bool timeSignatureAutomated = false;
};

struct DnaSong
{
    /** Indexes into DnaLibrary::projects, ascending. */
    std::vector<std::size_t> versions;
    std::size_t representative = 0;
    std::string foreignWord;
    std::string name;
};

struct DnaSampleRefs
{
    /** Sorted byte-wise, each once. */
    std::vector<std::string> absolutePaths;
    std::int64_t relativeCount = 0;
};

struct DnaLibrarySummary
{
    std::vector<DnaNamedCount> dawSongs;
    std::vector<std::string> projectFolders;
    std::vector<DnaNamedCount> folderSongs;
    std::vector<DnaYearCount> yearSongs;
    std::vector<DnaPeriod> periods;
};

struct DnaLibrary
{
    /** Not removed and not excluded, ascending id. */
    std::vector<DnaProject> projects;
    /** Ascending song key. */
    std::vector<DnaSong> songs;
    /** By representative project id. */
    std::unordered_map<std::int64_t, DnaSampleRefs> sampleRefs;
    std::vector<DnaDeviceRow> devices;
    std::optional<std::int64_t> firstImportDate;
    DnaLibrarySummary summary;
    std::int64_t excludedCount = 0;
};

/** True when the build should stop; called between statements and before rows. */
using DnaCancelTest = std::function<bool()>;

juce::String queryDnaProjects (SarnikDatabase& db, std::vector<DnaProject>& projects, const DnaCancelTest& cancelled);
juce::String querySampleRefs (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                              std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs,
                              const DnaCancelTest& cancelled);

/** A stored sample path that names its drive, share or root. */
bool isAbsoluteSamplePath (const std::string& path);

/** "num/den" of two stored texts of plain digits above 0 (leading zeros drop); else empty. */
std::string dnaTimeSignature (const std::string& numerator, const std::string& denominator);

} // namespace sarnik
