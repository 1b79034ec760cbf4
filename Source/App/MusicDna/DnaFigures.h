#pragma once

// The figures of one filter over the cached library: how many songs pass and
// how reliably they are dated, their periods of years, four per-song figures
// followed over the years and tested between periods, the common keys and
// signatures, versions, samples, DAWs, working months and go-to devices.
// Counted per song through its representative project; made new per load and
// shared read-only afterwards.

#include "App/MusicDna/DnaGoTo.h"
#include "App/MusicDna/DnaStatistics.h"

#include <array>
#include <memory>
#include <map>
#include <set>

namespace sarnik
{

struct DnaFilter
{
    std::set<std::string> daws;
    std::set<std::string> folders;
    bool favoritesOnly = false;
    std::optional<std::int32_t> fromYear, untilYear;
    bool operator== (const DnaFilter&) const = default;
};

struct DnaPoint
{
    std::int32_t year = 0;
    double value = 0.0;
    bool plausibleYear = false;
};

struct DnaSeries
{
    std::int64_t count = 0;
    double central = 0.0;
    std::vector<DnaComparison> comparisons;
    std::int32_t trend = 0;
    std::vector<std::vector<double>> periodValues;
    std::vector<DnaPoint> points;
    DnaDistribution distribution;
};

struct DnaSongEntry
{
    std::string name;
    std::string folderName;
    std::string sourceFormat;
    std::vector<std::string> versionUids;
    DnaSongYear year;
    std::int32_t fileYear = 0;
};

struct DnaSongRow
{
    std::int64_t projectId = 0;
    std::string songName;
    std::string timeSignature;
    bool looksForeign = false;
    bool genericName = false;
    std::int64_t modified = 0;
};

struct DnaFigures
{
    std::int64_t projectCount = 0;
    /** The projects of the songs the filter keeps, every version counted. */
    std::int64_t shownProjectCount = 0;
    std::int64_t songCount = 0;
    std::int64_t foreignCount = 0;
    std::int64_t excludedCount = 0;
    std::int64_t datedCount = 0;
    std::int64_t plausibleCount = 0;
    std::int64_t unsureCount = 0;
    std::vector<DnaPeriod> periods;
    DnaSeries tempo;
    DnaSeries minorShare;
    DnaSeries tracks;
    DnaSeries notesPerBeat;
    std::vector<DnaNamedCount> keys;
    std::vector<DnaSongEntry> songs;
    std::int64_t multiVersionSongs = 0;
    double medianVersions = 0.0;
    double medianVersionDays = 0.0;
    std::vector<DnaNamedCount> signatures;
    std::int64_t noSignatureCount = 0;
    std::int64_t changingSignatureCount = 0;
    std::vector<DnaNamedCount> topSamples;
    std::int64_t relativeSampleCount = 0;
    std::vector<std::vector<DnaNamedCount>> dawsByPeriod;
    std::vector<DnaNamedCount> daws;
    std::array<std::int64_t, 4> versionBuckets {};
    std::array<std::int64_t, 12> workMonths {};
    bool hasWorkMonths = false;
    std::int64_t modifiedCount = 0;
    bool modifiedBunched = false;
    DnaFilter filter;
    std::int64_t yearlessDropped = 0;
    std::vector<DnaNamedCount> libraryDaws;
    std::vector<std::string> importFolders;
    std::vector<DnaNamedCount> folderSongCounts;
    std::vector<DnaYearCount> years;
    std::vector<DnaPeriod> libraryPeriods;
    std::vector<DnaSongRow> songRows;
    DnaGoToFigures goTo;
};

using DnaValueFunction = std::function<std::optional<double> (const DnaProject&)>;

std::shared_ptr<DnaFigures> makeDnaFigures (const DnaLibrary& library, const DnaFilter& filter);
DnaFigures computeDnaFigures (const DnaLibrary& library, const DnaFilter& filter);

struct DnaFilteredSongs
{
    std::vector<DnaSong> songs;
    std::int64_t yearlessDropped = 0;
};
DnaFilteredSongs filterDnaSongs (const std::vector<DnaSong>& songs, const DnaLibrary& library,
                                 const std::optional<std::int64_t>& firstImportDate, const DnaFilter& filter);

void computeSongFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs,
                         const std::optional<std::int64_t>& firstImportDate,
                         const std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs);

DnaPeriodValues dnaYearlyValues (const DnaLibrary& library, const std::vector<DnaSong>& songs,
                                 const std::vector<DnaSongYear>& years, const std::vector<DnaPeriod>& periods,
                                 std::int32_t kind, const DnaValueFunction& value, DnaSeries& series);

std::optional<double> minorShareValue (const DnaProject& project);
std::optional<double> notesPerBeatValue (const DnaProject& project);

void versionFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs);
void keyFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs);
void countFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs,
                   const std::vector<DnaSongYear>& years, const std::vector<DnaPeriod>& periods,
                   const std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs);

/** Highest count first; equal counts keep the map's ascending text order. */
std::vector<DnaNamedCount> countsByName (const std::map<std::string, std::int64_t>& counts);

/** The most dates that lie within less than a week of each other (dates sorted ascending). */
std::int64_t mostDatesWithinWeek (const std::vector<std::int64_t>& sortedDates);

} // namespace sarnik
