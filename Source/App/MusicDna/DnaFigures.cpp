/*
 * Computes the song statistics from a library that is already in memory. The songs are filtered
 * first, then get their years; the years form the periods, and series, counts and lists are filled
 * from these into one DnaFigures. Songs refer to projects by index into library.projects, and the
 * vector of years runs parallel to the vector of songs, so neither may be reordered alone. A year
 * of kind 3 counts as no year: the song stays in the totals but out of whatever is split by year.
 */
#include "App/MusicDna/DnaFigures.h"

#include "Core/Update/Store/VersionGroupData.h"

#include <algorithm>

#include "Core/Readers/Common/AutosaveCopies.h"

namespace sarnik
{

namespace
{
constexpr std::int64_t msPerDay = 86400000;
constexpr std::int64_t msPerWeek = 7 * msPerDay;
// Must match the unit of usedTicks, which is divided by it to get beats.
constexpr double ticksPerBeat = 960.0;
// With fewer dates than this, no work months are given.
constexpr std::size_t leastWorkDates = 20;

std::string folderNameOf (const std::string& path)
{
    return fileNameOf (versionFolderOf (path));
}

// juce::File expects absolute paths, so other texts are compared as they are. The File comparison
// ignores case on platforms whose file names do.
bool sameFolder (const std::string& a, const std::string& b)
{
    const auto first = juce::String::fromUTF8 (a.c_str());
    const auto second = juce::String::fromUTF8 (b.c_str());
    if (! juce::File::isAbsolutePath (first) || ! juce::File::isAbsolutePath (second))
        return a == b;
    return juce::File (first) == juce::File (second);
}
} // namespace

// Highest count first; equal counts stay in the name order of the map because the sort is stable.
// Whoever cuts the list short therefore gets the same entries each time.
std::vector<DnaNamedCount> countsByName (const std::map<std::string, std::int64_t>& counts)
{
    std::vector<DnaNamedCount> result;
    result.reserve (counts.size());
    for (const auto& [name, count] : counts)
        result.push_back ({name, count});
    std::stable_sort (result.begin(), result.end(),
                      [] (const DnaNamedCount& a, const DnaNamedCount& b) { return a.count > b.count; });
    return result;
}

// Slides a window over dates that must be in ascending order; start only moves forward, so one
// pass is enough. The window is shorter than seven full days: dates on days 0, 1 and 7 give 2, as
// day 7 pushes day 0 out. An empty list gives 0.
std::int64_t mostDatesWithinWeek (const std::vector<std::int64_t>& sortedDates)
{
    std::int64_t most = 0;
    std::size_t start = 0;
    for (std::size_t end = 0; end < sortedDates.size(); ++end)
    {
        while (sortedDates[end] - sortedDates[start] >= msPerWeek)
            ++start;
        most = std::max (most, (std::int64_t) (end - start + 1));
    }
    return most;
}

// A song must pass each criterion that is set; an empty one lets it through. DAW and year are
// judged for the song, the folder by the path of its representative project.
DnaFilteredSongs filterDnaSongs (const std::vector<DnaSong>& songs, const DnaLibrary& library,
                                 const std::optional<std::int64_t>& firstImportDate, const DnaFilter& filter)
{
    DnaFilteredSongs result;
    for (const auto& song : songs)
    {
        const auto& representative = library.projects[song.representative];
        if (! filter.daws.empty() && filter.daws.count (songDawKey (song, library)) == 0)
            continue;
        if (! filter.folders.empty()
            && std::none_of (filter.folders.begin(), filter.folders.end(),
                             [&] (const std::string& folder) { return pathIsInside (representative.path, folder); }))
            continue;
        // One favorite version is enough, even if it is not the representative.
        if (filter.favoritesOnly
            && std::none_of (song.versions.begin(), song.versions.end(),
                             [&] (std::size_t index) { return library.projects[index].favorite; }))
            continue;
        // The year comes last, so yearlessDropped counts just the songs that passed the other
        // criteria and failed for want of a year. Both bounds are inclusive: 2015 to 2018 keeps
        // songs of 2015 and of 2018.
        if (filter.fromYear || filter.untilYear)
        {
            const auto year = songYear (song, library, firstImportDate);
            if (year.kind == 3)
            {
                ++result.yearlessDropped;
                continue;
            }
            if ((filter.fromYear && year.year < *filter.fromYear) || (filter.untilYear && year.year > *filter.untilYear))
                continue;
        }
        result.songs.push_back (song);
    }
    return result;
}

// Gives exactly 1.0 or 0.0, so that the share of minor songs can be found by counting the ones.
// Texts shorter than five characters can hold neither word.
std::optional<double> minorShareValue (const DnaProject& project)
{
    if (! project.songKey || project.songKey->size() < 5)
        return std::nullopt;
    if (project.songKey->find ("minor") != std::string::npos)
        return 1.0;
    if (project.songKey->find ("major") != std::string::npos)
        return 0.0;
    return std::nullopt;
}

// For example, 480 notes over 92160 ticks are 480 / 96 beats = 5 notes per beat. A length of zero
// is refused, as it would divide by zero, while a note count of zero is a valid value.
std::optional<double> notesPerBeatValue (const DnaProject& project)
{
    if (! project.noteCount || ! project.usedTicks || *project.usedTicks <= 0)
        return std::nullopt;
    return (double) *project.noteCount / ((double) *project.usedTicks / ticksPerBeat);
}

// Fills one series and returns its values grouped by period for the change tests. Songs without a
// year still enter the count, the central value and the distribution, but neither the points nor
// the periods. years[i] must belong to songs[i].
DnaPeriodValues dnaYearlyValues (const DnaLibrary& library, const std::vector<DnaSong>& songs,
                                 const std::vector<DnaSongYear>& years, const std::vector<DnaPeriod>& periods,
                                 std::int32_t kind, const DnaValueFunction& value, DnaSeries& series)
{
    DnaPeriodValues result;
    result.kind = kind;
    // One list per period from the start, so that positions match the periods even where a list
    // stays empty.
    result.periods.assign (periods.size(), {});
    std::vector<double> all;
    for (std::size_t i = 0; i < songs.size(); ++i)
    {
        const auto v = value (library.projects[songs[i].representative]);
        if (! v)
            continue;
        all.push_back (*v);
        if (years[i].kind == 3)
            continue;
        series.points.push_back ({years[i].year, *v, years[i].kind == 2});
        // A negative index means that the year lies in no period; its point stays in the series.
        if (const int p = periodIndexOfYear (years[i].year, periods); p >= 0)
            result.periods[(std::size_t) p].push_back (*v);
    }
    series.count = (std::int64_t) all.size();
    // Kind 1 takes the median, otherwise it is the share of ones: 1, 0, 1, 1 gives 0.75. The exact
    // comparison works because minorShareValue returns those constants.
    if (! all.empty())
        series.central = kind == 1 ? median (all)
                                   : (double) std::count (all.begin(), all.end(), 1.0) / (double) all.size();
    if (kind == 1)
        series.distribution = describeDistribution (all);
    series.periodValues = result.periods;
    return result;
}

// Songs with a single version are left out, so the median of versions is at least 2 when it is
// set. Spans are fractional days: 36 hours between the oldest and newest version count as 1.5.
// Without values the medians stay untouched.
void versionFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs)
{
    std::vector<double> versions, spans;
    for (const auto& song : songs)
    {
        if (song.versions.size() < 2)
            continue;
        versions.push_back ((double) song.versions.size());
        // Undated versions would stretch the span to 1970; a song needs two dated ones.
        std::vector<std::int64_t> dates;
        for (const auto index : song.versions)
            if (library.projects[index].sourceModified > 0)
                dates.push_back (library.projects[index].sourceModified);
        if (dates.size() < 2)
            continue;
        const auto [oldest, newest] = std::minmax_element (dates.begin(), dates.end());
        spans.push_back ((double) (*newest - *oldest) / (double) msPerDay);
    }
    figures.multiVersionSongs = (std::int64_t) versions.size();
    if (! versions.empty())
        figures.medianVersions = median (versions);
    if (! spans.empty())
        figures.medianVersionDays = median (spans);
}

void keyFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs)
{
    std::map<std::string, std::int64_t> counts;
    for (const auto& song : songs)
        if (const auto& key = library.projects[song.representative].songKey)
            ++counts[*key];
    figures.keys = countsByName (counts);
}

void countFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs,
                   const std::vector<DnaSongYear>& years, const std::vector<DnaPeriod>& periods,
                   const std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs)
{
    std::map<std::string, std::int64_t> signatures, samples, daws;
    std::vector<std::map<std::string, std::int64_t>> dawsPerPeriod (periods.size());
    std::vector<std::int64_t> dates;

    for (std::size_t i = 0; i < songs.size(); ++i)
    {
        const auto& song = songs[i];
        const auto& representative = library.projects[song.representative];
        // Automation is checked first, so a song with a changing signature is not also counted
        // under its stored one. Each song ends in exactly one of the three groups.
        if (representative.timeSignatureAutomated)
            ++figures.changingSignatureCount;
        else if (! representative.timeSignature.empty())
            ++signatures[representative.timeSignature];
        else
            ++figures.noSignatureCount;

        if (const auto found = sampleRefs.find (representative.id); found != sampleRefs.end())
        {
            figures.relativeSampleCount += found->second.relativeCount;
            for (const auto& path : found->second.absolutePaths)
                ++samples[path];
        }

        const auto daw = songDawKey (song, library);
        ++daws[daw];
        if (years[i].kind != 3)
            if (const int p = periodIndexOfYear (years[i].year, periods); p >= 0)
                ++dawsPerPeriod[(std::size_t) p][daw];

        // Takes the dates of the whole version list, not just of the representative; versions
        // without a date are skipped.
        for (const auto index : song.versions)
            if (library.projects[index].sourceModified > 0)
                dates.push_back (library.projects[index].sourceModified);

        const auto count = song.versions.size();
        // The buckets hold up to 1, 2 to 3, 4 to 9, and 10 or more versions.
        ++figures.versionBuckets[count <= 1 ? 0 : count <= 3 ? 1 : count <= 9 ? 2 : 3];
    }

    figures.signatures = countsByName (signatures);
    // Samples are counted and cut to ten by full path and shortened to the file name afterwards.
    // Two files of the same name in different folders thus stay separate entries and may show the
    // same name.
    auto topSamples = countsByName (samples);
    if (topSamples.size() > 10)
        topSamples.resize (10);
    for (auto& sample : topSamples)
        sample.name = fileNameOf (sample.name);
    figures.topSamples = std::move (topSamples);

    // Periods without songs get an empty list too, which keeps the positions in line with the
    // periods.
    for (const auto& period : dawsPerPeriod)
        figures.dawsByPeriod.push_back (countsByName (period));
    figures.daws = countsByName (daws);

    figures.modifiedCount = (std::int64_t) dates.size();
    if (dates.size() >= leastWorkDates)
    {
        std::sort (dates.begin(), dates.end());
        // Bunched means that more than half of the dates fall within one week: of 30 dates, 16 are
        // enough and 15 are not. The months are then withheld, since a single week would decide
        // them. The window count needs the sort above.
        figures.modifiedBunched = 2 * mostDatesWithinWeek (dates) > figures.modifiedCount;
        if (! figures.modifiedBunched)
        {
            // getMonth counts from 0 to 11 in local time, which fits the array index.
            for (const auto date : dates)
                ++figures.workMonths[(std::size_t) (juce::Time (date).getMonth())];
            figures.hasWorkMonths = true;
        }
    }
}

// Expects fresh figures, as most counters are added to without a reset. Years come before the
// periods, and the periods before the series and the counts that are split by them.
void computeSongFigures (DnaFigures& figures, const DnaLibrary& library, const std::vector<DnaSong>& songs,
                         const std::optional<std::int64_t>& firstImportDate,
                         const std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs)
{
    figures.projectCount = (std::int64_t) library.projects.size();
    figures.songCount = (std::int64_t) songs.size();
    figures.shownProjectCount = 0;
    for (const auto& song : songs)
        figures.shownProjectCount += (std::int64_t) song.versions.size();

    std::vector<DnaSongYear> years;
    years.reserve (songs.size());
    std::vector<std::int32_t> datedYears;
    for (const auto& song : songs)
    {
        const auto& representative = library.projects[song.representative];
        if (! song.foreignWord.empty())
            ++figures.foreignCount;
        const auto year = songYear (song, library, firstImportDate);
        years.push_back (year);
        // Kinds up to 1 are dated, 2 is plausible and the rest unsure, so the three counters add
        // up to the number of songs.
        if (year.kind <= 1)
            ++figures.datedCount;
        else if (year.kind == 2)
            ++figures.plausibleCount;
        else
            ++figures.unsureCount;

        DnaSongEntry entry;
        entry.name = song.name;
        entry.folderName = folderNameOf (representative.path);
        entry.sourceFormat = representative.sourceFormat;
        for (const auto index : song.versions)
            entry.versionUids.push_back (library.projects[index].uid);
        entry.year = year;
        entry.fileYear = representative.sourceModified > 0 ? localYearOf (representative.sourceModified) : 0;
        figures.songs.push_back (std::move (entry));
        if (year.kind != 3)
            datedYears.push_back (year.year);
    }

    // Years of kind 2 help to form the periods as well; only kind 3 was kept out.
    figures.periods = formDnaPeriods (datedYears);
    // Sorts the list for display alone. The songs and years vectors keep their common order, on
    // which the calls below depend.
    std::sort (figures.songs.begin(), figures.songs.end(),
               [] (const DnaSongEntry& a, const DnaSongEntry& b) { return a.name < b.name; });

    const DnaValueFunction tempo = [] (const DnaProject& p) { return p.tempo; };
    const DnaValueFunction tracks = [] (const DnaProject& p) { return std::optional<double> ((double) p.trackCount); };
    const auto& periods = figures.periods;
    // The order of the four entries must match the series array below, since the test results are
    // assigned back by position. Braces guarantee evaluation from first to last.
    const std::vector<DnaPeriodValues> values {
        dnaYearlyValues (library, songs, years, periods, 1, tempo, figures.tempo),
        dnaYearlyValues (library, songs, years, periods, 0, minorShareValue, figures.minorShare),
        dnaYearlyValues (library, songs, years, periods, 1, tracks, figures.tracks),
        dnaYearlyValues (library, songs, years, periods, 1, notesPerBeatValue, figures.notesPerBeat),
    };
    const auto tests = testPeriodChanges (values);
    DnaSeries* series[] = {&figures.tempo, &figures.minorShare, &figures.tracks, &figures.notesPerBeat};
    for (std::size_t i = 0; i < 4; ++i)
    {
        series[i]->comparisons = tests[i].comparisons;
        series[i]->trend = tests[i].trend;
    }

    versionFigures (figures, library, songs);
    keyFigures (figures, library, songs);
    countFigures (figures, library, songs, years, periods, sampleRefs);
}

DnaFigures computeDnaFigures (const DnaLibrary& library, const DnaFilter& filter)
{
    DnaFigures figures;
    const auto filtered = filterDnaSongs (library.songs, library, library.firstImportDate, filter);
    figures.yearlessDropped = filtered.yearlessDropped;
    computeSongFigures (figures, library, filtered.songs, library.firstImportDate, library.sampleRefs);
    // Needs the periods, so it has to follow computeSongFigures.
    figures.goTo = goToFigures (library.devices, library.projects, filtered.songs, library.firstImportDate, figures.periods);
    figures.excludedCount = library.excludedCount;
    figures.filter = filter;

    // These lists describe the whole library and are not narrowed by the filter, except for the
    // counts per year, which are replaced below.
    const auto& summary = library.summary;
    figures.libraryDaws = summary.dawSongs;
    figures.importFolders = summary.projectFolders;
    figures.folderSongCounts = summary.folderSongs;
    figures.years = summary.yearSongs;
    figures.libraryPeriods = summary.periods;

    // The songs of each year are counted again under the other criteria but without the year
    // bounds, so years outside the chosen range keep their counts. A listed year without a match
    // shows 0 instead of vanishing.
    auto unbounded = filter;
    unbounded.fromYear.reset();
    unbounded.untilYear.reset();
    std::map<std::int32_t, std::int64_t> perYear;
    for (const auto& song : filterDnaSongs (library.songs, library, library.firstImportDate, unbounded).songs)
        if (const auto year = songYear (song, library, library.firstImportDate); year.kind != 3)
            ++perYear[year.year];
    for (auto& entry : figures.years)
    {
        const auto found = perYear.find (entry.year);
        entry.count = found != perYear.end() ? found->second : 0;
    }

    // The rows follow the filtered songs, not the list sorted by name, so an index into one does
    // not fit the other.
    for (const auto& song : filtered.songs)
    {
        const auto& representative = library.projects[song.representative];
        DnaSongRow row;
        row.projectId = representative.id;
        row.songName = song.name;
        // A changing signature is passed on as empty, so that barsFromBeats gives no length for
        // the song instead of a wrong one.
        row.timeSignature = representative.timeSignatureAutomated ? std::string() : representative.timeSignature;
        row.looksForeign = ! song.foreignWord.empty();
        const auto folder = versionFolderOf (representative.path);
        // The name is generic when it merely repeats that of an import folder in which the project
        // lies directly, such as a song "Projects" in the import folder "Projects".
        row.genericName = song.name == fileNameOf (folder)
                          && std::any_of (figures.importFolders.begin(), figures.importFolders.end(),
                                          [&] (const std::string& f) { return sameFolder (f, folder); });
        row.modified = representative.sourceModified;
        figures.songRows.push_back (std::move (row));
    }
    return figures;
}

std::shared_ptr<DnaFigures> makeDnaFigures (const DnaLibrary& library, const DnaFilter& filter)
{
    return std::make_shared<DnaFigures> (computeDnaFigures (library, filter));
}

} // namespace sarnik
