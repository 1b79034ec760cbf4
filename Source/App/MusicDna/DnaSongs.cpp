/*
 * Groups the projects of a library into songs and condenses them into a summary. loadDnaLibrary
 * reads the projects, drops the excluded ones, then derives version groups, song keys, songs and
 * the summary in that order, as each step builds on the one before. Songs refer to their versions
 * by index into library.projects, so that vector must not be reordered or shortened once songs
 * exist.
 */
#include "App/MusicDna/DnaSongs.h"

#include "App/MusicDna/DnaStatistics.h"
#include "Core/Analysis/Music/NameWords.h"
#include "Core/Readers/Common/AutosaveCopies.h"
#include "Core/Update/Store/ProjectVersionGrouping.h"
#include "Core/Update/Store/VersionGroupData.h"

#include <algorithm>
#include <array>
#include <map>

namespace sarnik
{

std::int32_t latestDnaYear()
{
    // One year ahead of the local clock: during 2025 a year of 2026 still passes, 2027 does not.
    return juce::Time::getCurrentTime().getYear() + 1;
}

std::int32_t localYearOf (std::int64_t milliseconds)
{
    return juce::Time (milliseconds).getYear();
}

std::string fileStemOfPath (const std::string& path)
{
    return fileStem (fileNameOf (path));
}

bool pathIsInside (const std::string& path, const std::string& folder)
{
    const auto pathText = juce::String::fromUTF8 (path.c_str());
    const auto folderText = juce::String::fromUTF8 (folder.c_str());
    // juce::File expects an absolute path, so a relative path on either side is answered with
    // false before a File is built from it.
    if (! juce::File::isAbsolutePath (pathText) || ! juce::File::isAbsolutePath (folderText))
        return false;
    return juce::File (pathText).isAChildOf (juce::File (folderText));
}

bool isFolderSongFormat (const std::string& sourceFormat)
{
    static const std::array<const char*, 6> formats {"bitwig", "ableton", "cubase", "nuendo", "studioone", "protools"};
    for (const auto* format : formats)
        if (sourceFormat == format)
            return true;
    return false;
}

std::string songFolder (const DnaProject& project)
{
    auto folder = versionFolderOf (project.path);
    if (isStudioOneHistoryCopy (project.path))
        folder = versionFolderOf (folder);
    return folder;
}

// A DAWproject export counts only when its song folder also holds a project in one of the folder
// formats. The set must therefore cover the whole library before the first call.
bool isFolderSong (const DnaProject& project, const std::set<std::string>& folderSongFolders)
{
    if (isFolderSongFormat (project.sourceFormat))
        return true;
    return project.sourceFormat == "dawproject" && folderSongFolders.count (songFolder (project)) > 0;
}

DnaVersionGroups buildVersionGroups (const std::vector<VersionFile>& records, const DnaLibrary& library)
{
    // Records of projects that are not in the library, such as the excluded ones erased by
    // loadDnaLibrary, are left out so that they cannot tie other versions together.
    std::unordered_set<std::int64_t> known;
    for (const auto& project : library.projects)
        known.insert (project.id);

    std::vector<VersionFile> kept;
    for (const auto& record : records)
        if (known.count (record.projectId) > 0)
            kept.push_back (record);

    const auto grouped = groupProjectVersions (kept, VersionGroupLimits {5000, 100000000});
    const std::set<std::string> skipped (grouped.tooLargeFolders.begin(), grouped.tooLargeFolders.end());

    DnaVersionGroups groups;
    for (const auto& [project, group] : grouped.groupOf)
        groups.groupOf[project] = group;
    // Compared means that the record has content hashes and that its folder was not skipped as too
    // large. This lets assignSongKeys tell a project that was compared but has no group from one
    // that the content says nothing about.
    for (const auto& record : kept)
        if (! record.contentHashes.empty() && skipped.count (record.folder) == 0)
            groups.compared.insert (record.projectId);
    return groups;
}

std::vector<std::string> songNameWords (const std::string& name)
{
    auto words = nameWords (name);
    // The counters a new version adds at the end: "Beat 2", "Song-01", "Tune v3", "Song (2)".
    bool counted = false;
    // Words fall off the end while they are numbers, and a version word falls only once a number
    // after it has gone. The words "tune", "v", "3" leave "tune", but "tune", "version" stays
    // whole. A name of numbers alone ends up empty.
    while (! words.empty())
    {
        const auto& last = words.back();
        if (isAllDigits (last))
            counted = true;
        else if (! counted || (last != "v" && last != "ver" && last != "version"))
            break;
        words.pop_back();
    }
    return words;
}

namespace
{
// True when the shorter list begins the longer one. An empty list would begin every name, so it
// matches only another empty one. The relation is not transitive: "tune" matches both "tune bass"
// and "tune export", which do not match each other.
bool songWordsMatch (const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    if (first.empty() || second.empty())
        return first.empty() && second.empty();
    const auto& shorter = first.size() <= second.size() ? first : second;
    const auto& longer = first.size() <= second.size() ? second : first;
    return std::equal (shorter.begin(), shorter.end(), longer.begin());
}
} // namespace

bool songNamesMatch (const std::string& a, const std::string& b)
{
    return songWordsMatch (songNameWords (a), songNameWords (b));
}

std::vector<std::string> assignSongKeys (const DnaLibrary& library, const DnaVersionGroups& groups,
                                         const std::set<std::string>& folderSongFolders)
{
    const auto& projects = library.projects;
    // One key per project, index for index; equal keys make one song. The first letter keeps the
    // kinds of key apart: g for a content group, p for a project path, f for a folder.
    std::vector<std::string> keys (projects.size());
    // The folder-song projects keyed by content, by song folder.
    std::map<std::string, std::vector<std::size_t>> keyedInFolder;

    for (std::size_t i = 0; i < projects.size(); ++i)
    {
        const auto& project = projects[i];
        // A content group comes first. A project that was compared but has no group is a song of
        // its own, except a DAWproject export, which stays open for the matching by name below.
        if (const auto found = groups.groupOf.find (project.id); found != groups.groupOf.end())
            keys[i] = "g" + std::to_string (found->second);
        else if (groups.compared.count (project.id) > 0 && project.sourceFormat != "dawproject")
            keys[i] = "p" + project.path;
        else
            continue;
        if (isFolderSong (project, folderSongFolders))
            keyedInFolder[songFolder (project)].push_back (i);
    }

    // A separate pass, because a project without a key may belong to a keyed one that stands later
    // in the list. Projects that are not folder songs get their own path here and are not matched
    // by name.
    std::map<std::string, std::vector<std::size_t>> pendingInFolder;
    for (std::size_t i = 0; i < projects.size(); ++i)
    {
        if (! keys[i].empty())
            continue;
        if (isFolderSong (projects[i], folderSongFolders))
            pendingInFolder[songFolder (projects[i])].push_back (i);
        else
            keys[i] = "p" + projects[i].path;
    }

    // A folder holds the versions of one song only where their names say so: a project that the
    // content could not place joins the one song of its folder whose names match its own, else
    // the others of its folder whose names match. Matching names begin with the same word.
    using Named = std::pair<std::size_t, std::vector<std::string>>;
    const auto named = [&] (std::size_t i) { return Named {i, songNameWords (fileStemOfPath (projects[i].path))}; };
    // Names that match share their first word, so only names in the same bucket need comparing.
    // Names that were only counters have no words and meet under the empty word.
    const auto firstWord = [] (const Named& n) { return n.second.empty() ? std::string() : n.second.front(); };
    for (const auto& [folder, pending] : pendingInFolder)
    {
        std::map<std::string, std::vector<Named>> keyedByWord;
        if (const auto keyed = keyedInFolder.find (folder); keyed != keyedInFolder.end())
            for (const auto j : keyed->second)
            {
                auto n = named (j);
                keyedByWord[firstWord (n)].push_back (std::move (n));
            }

        std::vector<Named> left;
        for (const auto i : pending)
        {
            auto n = named (i);
            // Collects keys, not projects, so several versions of one song count as one match. If
            // "Tune 1" and "Tune 2" both have the key g7, "Tune export" joins g7. If they have two
            // different keys, the name is ambiguous and the project goes to the rest.
            std::set<std::string> matching;
            if (const auto same = keyedByWord.find (firstWord (n)); same != keyedByWord.end())
                for (const auto& other : same->second)
                    if (songWordsMatch (n.second, other.second))
                        matching.insert (keys[other.first]);
            if (matching.size() == 1)
                keys[i] = *matching.begin();
            else
                left.push_back (std::move (n));
        }

        // The rest of the folder, joined by their names; positions into left.
        std::vector<std::size_t> cluster (left.size());
        // Each leftover starts as its own cluster; an entry that points to itself is a root.
        for (std::size_t a = 0; a < left.size(); ++a)
            cluster[a] = a;
        const auto root = [&] (std::size_t x)
        {
            // Shortens the chain while walking it, so later lookups take fewer steps.
            while (cluster[x] != x)
                x = cluster[x] = cluster[cluster[x]];
            return x;
        };
        std::map<std::string, std::vector<std::size_t>> leftByWord;
        for (std::size_t a = 0; a < left.size(); ++a)
            leftByWord[firstWord (left[a])].push_back (a);
        // Joining carries over: when "tune", "tune bass" and "tune export" are all left, the plain
        // name links the other two into one cluster.
        for (const auto& [word, members] : leftByWord)
            for (std::size_t b = 1; b < members.size(); ++b)
                for (std::size_t a = 0; a < b; ++a)
                    if (songWordsMatch (left[members[a]].second, left[members[b]].second))
                    {
                        // The smaller root wins, so the root of a cluster is its earliest position
                        // in left. The path used as key below then does not depend on the order of
                        // the joins.
                        const auto ra = root (members[a]), rb = root (members[b]);
                        cluster[std::max (ra, rb)] = std::min (ra, rb);
                    }

        std::set<std::size_t> roots;
        for (std::size_t a = 0; a < left.size(); ++a)
            roots.insert (root (a));
        // When all leftovers form one cluster, even a single project, they share the folder's key.
        // Otherwise each cluster takes the path of its root, which keeps the songs of one folder
        // apart.
        for (std::size_t a = 0; a < left.size(); ++a)
            keys[left[a].first] = roots.size() == 1 ? "f" + folder : "p" + projects[left[root (a)].first].path;
    }
    return keys;
}

// Picks the most recently modified version among those that hold at least 60 percent of the
// highest note count and of the highest track count, so that a late but nearly empty version does
// not stand for the song. Without any note count the tracks decide alone.
std::size_t chooseRepresentative (const std::vector<DnaVersionFacts>& versions)
{
    std::int64_t mostNotes = 0, mostTracks = 0;
    bool anyNotes = false;
    for (const auto& v : versions)
    {
        if (v.noteCount)
        {
            mostNotes = anyNotes ? std::max (mostNotes, *v.noteCount) : *v.noteCount;
            anyNotes = true;
        }
        mostTracks = std::max (mostTracks, v.trackCount);
    }

    std::optional<std::size_t> choice;
    // With equal times the later index wins.
    const auto better = [&] (std::size_t i)
    { return ! choice || versions[i].sourceModified >= versions[*choice].sourceModified; };

    for (std::size_t i = 0; i < versions.size(); ++i)
    {
        const auto& v = versions[i];
        // Whole-number form of the 60 percent test: with 1000 notes as the highest count, 600
        // passes (6000 >= 6000) and 599 does not (5990).
        const bool tracksEnough = v.trackCount * 10 >= mostTracks * 6;
        const bool candidate = anyNotes ? (v.noteCount && *v.noteCount * 10 >= mostNotes * 6 && tracksEnough) : tracksEnough;
        if (candidate && better (i))
            choice = i;
    }
    if (choice)
        return *choice;

    // Reached when no version passes both tests, as with 100 notes on 1 track beside 10 notes on
    // 10 tracks. The version with the most notes is then taken.
    for (std::size_t i = 0; i < versions.size(); ++i)
        if (versions[i].noteCount && *versions[i].noteCount == mostNotes && better (i))
            choice = i;
    // An empty list also gives 0, so a caller must not use the result as an index without knowing
    // that there are versions.
    return choice.value_or (versions.empty() ? 0 : versions.size() - 1);
}

// Returns the first word of the name that equals a listed word as a whole. "new" counts only when
// "project" follows directly.
std::string foreignLookWord (const std::string& name)
{
    static const std::array<const char*, 12> words {"remake", "remade", "feat", "ft",       "pack",    "untitled",
                                                    "test",   "probe",  "example", "template", "vorlage", "demo"};
    const auto split = nameWords (name);
    for (std::size_t i = 0; i < split.size(); ++i)
    {
        for (const auto* word : words)
            if (split[i] == word)
                return split[i];
        if (split[i] == "new" && i + 1 < split.size() && split[i + 1] == "project")
            return "new project";
    }
    return {};
}

// The folder's name goes first; the file name is asked only when the folder gives no word.
std::string songForeignLookWord (const DnaProject& project)
{
    auto word = foreignLookWord (fileNameOf (songFolder (project)));
    if (word.empty())
        word = foreignLookWord (fileStemOfPath (project.path));
    return word;
}

std::vector<DnaSong> buildDnaSongs (const DnaLibrary& library, const DnaVersionGroups& groups)
{
    const auto& projects = library.projects;
    // Gathered in a loop of its own, since an export can stand in the list before the project
    // whose folder it shares.
    std::set<std::string> folderSongFolders;
    for (const auto& project : projects)
        if (isFolderSongFormat (project.sourceFormat))
            folderSongFolders.insert (songFolder (project));

    const auto keys = assignSongKeys (library, groups, folderSongFolders);
    // Ordered by key, so the songs come out in key order and not in the order of the projects.
    std::map<std::string, std::vector<std::size_t>> members;
    // The distinct song keys found in each song folder, needed below to see whether a folder holds
    // just one song.
    std::map<std::string, std::set<std::string>> folderKeys;
    for (std::size_t i = 0; i < projects.size(); ++i)
    {
        members[keys[i]].push_back (i);
        if (isFolderSong (projects[i], folderSongFolders))
            folderKeys[songFolder (projects[i])].insert (keys[i]);
    }

    std::vector<DnaSong> songs;
    songs.reserve (members.size());
    for (auto& [key, versions] : members)
    {
        DnaSong song;
        song.versions = versions;
        std::vector<DnaVersionFacts> facts;
        for (const auto index : versions)
            facts.push_back ({projects[index].noteCount, projects[index].trackCount, projects[index].sourceModified});
        // Every entry of members has at least one version, so the index is valid.
        song.representative = versions[chooseRepresentative (facts)];
        const auto& representative = projects[song.representative];
        song.foreignWord = songForeignLookWord (representative);

        const auto folder = songFolder (representative);
        const auto found = folderKeys.find (folder);
        // The folder's name can stand for the song only when the folder holds a single song; with
        // two, both would get the same name. A representative that is a DAWproject export is named
        // after its file.
        if (isFolderSongFormat (representative.sourceFormat) && found != folderKeys.end() && found->second.size() == 1)
            song.name = fileNameOf (folder);
        else
            song.name = fileStemOfPath (representative.path);
        songs.push_back (std::move (song));
    }
    return songs;
}

DnaSongYear songYear (const DnaSong& song, const DnaLibrary& library, const std::optional<std::int64_t>& firstImportDate)
{
    return songYear (song, library.projects, firstImportDate);
}

// Tries the sources from most to least reliable: a year set by hand, the date in the file, then
// the file time. The first two are passed over when outside 1950 to latestDnaYear(), not clamped
// to it.
DnaSongYear songYear (const DnaSong& song, const std::vector<DnaProject>& projects,
                      const std::optional<std::int64_t>& firstImportDate)
{
    const auto latest = latestDnaYear();
    const auto usable = [latest] (std::int32_t year) { return year >= 1950 && year <= latest; };
    const auto& representative = projects[song.representative];

    if (representative.userYear && usable (*representative.userYear))
        return {*representative.userYear, 0};
    // The representative's own hand year has been tried; now the first usable one among the other
    // versions counts, in the order of song.versions.
    for (const auto index : song.versions)
        if (const auto& year = projects[index].userYear; year && usable (*year))
            return {*year, 0};

    // A stored 0 or a garbled date is no date: only a year a hand year could be counts.
    if (representative.dateInFile && *representative.dateInFile > 0)
    {
        // The date in the file is in seconds, while localYearOf takes milliseconds.
        const auto year = localYearOf (*representative.dateInFile * 1000);
        if (usable (year))
            return {year, 1};
    }

    const auto fileYear = localYearOf (representative.sourceModified);
    // A file year is believed only if it lies before the year of the first import and the song has
    // two or more versions. With a first import in 2024, a file year of 2019 gives kind 2 for two
    // versions and kind 3 for one; a file year of 2024 gives kind 3.
    const bool plausible = firstImportDate && fileYear < localYearOf (*firstImportDate) && song.versions.size() >= 2;
    return {fileYear, plausible ? 2 : 3};
}

// A song represented by an export is credited to the newest version in another format. Only a song
// made up of exports alone stays "dawproject".
std::string songDawKey (const DnaSong& song, const DnaLibrary& library)
{
    const auto& representative = library.projects[song.representative];
    if (representative.sourceFormat != "dawproject")
        return representative.sourceFormat;
    const DnaProject* newest = nullptr;
    for (const auto index : song.versions)
    {
        const auto& project = library.projects[index];
        if (project.sourceFormat == "dawproject")
            continue;
        // Strictly newer, so with equal times the earlier version in the song is kept.
        if (newest == nullptr || project.sourceModified > newest->sourceModified)
            newest = &project;
    }
    return newest != nullptr ? newest->sourceFormat : std::string ("dawproject");
}

DnaLibrarySummary summarizeDnaLibrary (const std::vector<DnaSong>& songs, const DnaLibrary& library,
                                       const std::optional<std::int64_t>& firstImportDate,
                                       const std::vector<std::string>& importFolders)
{
    DnaLibrarySummary summary;
    std::map<std::string, std::int64_t> perDaw;
    std::map<std::int32_t, std::int64_t> perYear;
    std::vector<std::int32_t> reliableYears;
    for (const auto& song : songs)
    {
        ++perDaw[songDawKey (song, library)];
        const auto year = songYear (song, library, firstImportDate);
        // Songs without a reliable year are missing from the yearly counts and the periods, so the
        // yearly counts can add up to less than the number of songs.
        if (year.kind != 3)
            ++perYear[year.year];
    }
    for (const auto& [key, count] : perDaw)
        summary.dawSongs.push_back ({key, count});
    for (const auto& [year, count] : perYear)
    {
        summary.yearSongs.push_back ({year, count});
        // formDnaPeriods expects one entry per song, so a year with three songs is added three
        // times.
        reliableYears.insert (reliableYears.end(), (std::size_t) count, year);
    }
    summary.periods = formDnaPeriods (reliableYears);

    for (const auto& folder : importFolders)
    {
        // Decides by all projects, while the count below goes by representatives alone. A folder
        // that holds only other versions is therefore listed with 0 songs.
        bool holdsProject = false;
        for (const auto& project : library.projects)
            if (pathIsInside (project.path, folder))
            {
                holdsProject = true;
                break;
            }
        if (! holdsProject)
            continue;
        std::int64_t count = 0;
        // Import folders may lie inside one another; a song is then counted in each of them.
        for (const auto& song : songs)
            if (pathIsInside (library.projects[song.representative].path, folder))
                ++count;
        summary.projectFolders.push_back (folder);
        summary.folderSongs.push_back ({folder, count});
    }
    return summary;
}

juce::String loadDnaLibrary (SarnikDatabase& db, DnaLibrary& library, const DnaCancelTest& cancelled)
{
    // Clears what an earlier load left, including the lists that the queries fill.
    library = DnaLibrary();
    // The test may be an empty function, which means that the load cannot be cancelled.
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };

    return runReadTransaction (db, [&]() -> juce::String
    {
        // A cancelled load returns the query's own result, which may be an empty string. An empty
        // return alone therefore does not prove that the library is complete.
        if (auto error = queryDnaProjects (db, library.projects, cancelled); error.isNotEmpty() || isCancelled())
            return error;
        if (auto error = firstImportDate (db, library.firstImportDate); error.isNotEmpty())
            return error;
        std::vector<std::string> folders;
        if (auto error = queryImportFolders (db, folders); error.isNotEmpty())
            return error;
        VersionGroupData records;
        if (auto error = queryVersionGroupData (db, records); error.isNotEmpty() || isCancelled())
            return error;

        // Must come before the grouping: songs keep indexes into this vector, and an excluded
        // version must neither link others nor represent a song.
        const auto before = library.projects.size();
        std::erase_if (library.projects, [] (const DnaProject& p) { return p.dnaExcluded; });
        library.excludedCount = (std::int64_t) (before - library.projects.size());

        const auto groups = buildVersionGroups (records.files, library);
        library.songs = buildDnaSongs (library, groups);
        library.summary = summarizeDnaLibrary (library.songs, library, library.firstImportDate, folders);

        // Sample references are asked for the representatives alone, so the other versions of a
        // song do not count its samples again.
        std::vector<std::int64_t> representatives;
        representatives.reserve (library.songs.size());
        for (const auto& song : library.songs)
            representatives.push_back (library.projects[song.representative].id);
        if (auto error = querySampleRefs (db, representatives, library.sampleRefs, cancelled); error.isNotEmpty() || isCancelled())
            return error;
        return queryDnaDevices (db, library.devices, cancelled);
    });
}

} // namespace sarnik
