/*
 * Reads projects and their sample paths from the database and sums clip values per project. The
 * project load runs in a fixed order: clips are assigned to projects, note counts are summed and
 * mark the clips that have notes, used ticks are summed over those marked clips, tracks are
 * counted, and the project rows finally collect it all. Errors come back as text. A cancelled
 * project load returns an empty text as well, so the caller has to ask the cancel test itself to
 * tell it from success.
 */
#include "App/MusicDna/DnaLibrary.h"

#include "Core/Database/Queries/DnaLibraryReads.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace sarnik
{
namespace
{
// One clip without a value makes the whole project's sum unknown, whatever the other clips add to
// it.
struct ClipSum
{
    std::int64_t sum = 0;
    bool incomplete = false;
};

using ProjectSums = std::unordered_map<std::int64_t, ClipSum>;

/** Each clip's project, and whether its notes count: millions of clips are looked up twice
    each. The ids of a library's clips lie close together, so they are kept by their place
    from the lowest id; ids far apart are kept in a map. */
class ClipProjects
{
public:
    // In the dense form, known tells a real clip from a gap between ids, which would otherwise
    // look like a clip of project 0.
    struct Entry
    {
        std::int64_t project = 0;
        bool known = false;
        bool withNotes = false;
    };

    void add (std::int64_t clipId, std::int64_t projectId) { added.push_back ({ clipId, projectId }); }

    /** Arranges the added clips for their look-ups; call once, after the last add. */
    void arrange()
    {
        if (added.empty())
            return;
        const auto [low, high] = std::minmax_element (added.begin(), added.end(),
                                                      [] (const auto& a, const auto& b) { return a.first < b.first; });
        first = low->first;
        // Subtracted as unsigned numbers, because the distance between two signed ids can be too
        // large for a signed result.
        const auto span = (std::uint64_t) high->first - (std::uint64_t) low->first;
        // Limits the space spent on gaps. With 1000 clips the dense form is used for a span below
        // 3024: ids 5000 to 7000 span 2000 and take 2001 places, while a single id far away moves
        // all clips to the map.
        if (span < 2 * (std::uint64_t) added.size() + 1024)
        {
            dense.resize ((std::size_t) span + 1);
            for (const auto& [clip, project] : added)
                dense[(std::size_t) ((std::uint64_t) clip - (std::uint64_t) first)] = { project, true, false };
        }
        else
            for (const auto& [clip, project] : added)
                sparse[clip] = { project, true, false };
        // Swapping with an empty vector gives the memory back, which clear() would not do. The
        // iterators low and high are invalid from here on.
        std::vector<std::pair<std::int64_t, std::int64_t>>().swap (added);
    }

    /** The clip's entry; null for a clip of no project. */
    Entry* find (std::int64_t clipId)
    {
        // The dense form has at least one place whenever it is in use, so an empty one means the
        // map holds the clips, or that there are none.
        if (! dense.empty())
        {
            // An id below the first one wraps round to a huge number here, hence the separate test
            // against first. The pointer returned stays valid because neither container changes
            // after arrange().
            const auto place = (std::uint64_t) clipId - (std::uint64_t) first;
            if (clipId < first || place >= dense.size())
                return nullptr;
            auto& entry = dense[(std::size_t) place];
            return entry.known ? &entry : nullptr;
        }
        const auto found = sparse.find (clipId);
        return found != sparse.end() ? &found->second : nullptr;
    }

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> added;
    std::int64_t first = 0;
    std::vector<Entry> dense;
    std::unordered_map<std::int64_t, Entry> sparse;
};

using ClipValueRead = juce::String (*) (SarnikDatabase&,
                                        const std::function<void (std::int64_t, std::optional<std::int64_t>)>&);

// One figure of clip_analysis summed per project; onlyNoteClips limits the rows to the
// clips marked before, and markNoteClips marks the clips above 0.
juce::String sumClipValues (SarnikDatabase& db, ClipValueRead read, ClipProjects& clipProject, ProjectSums& sums,
                            bool onlyNoteClips, bool markNoteClips)
{
    return read (db,
                 [&] (std::int64_t clipId, std::optional<std::int64_t> value)
                 {
                     auto* const clip = clipProject.find (clipId);
                     if (clip == nullptr)
                         return;
                     // Has to come before the test for a missing value: a clip without notes that
                     // also lacks ticks must not make its project's sum incomplete.
                     if (onlyNoteClips && ! clip->withNotes)
                         return;
                     auto& entry = sums[clip->project];
                     if (! value)
                     {
                         entry.incomplete = true;
                         return;
                     }
                     entry.sum += *value;
                     // A clip with a missing note count returned above and stays unmarked, so a
                     // later pass over note clips skips it.
                     if (markNoteClips && *value > 0)
                         clip->withNotes = true;
                 });
}

// Tells "nothing" from "unknown": clips of 10 and 5 give 15, 10 and a missing value give no value,
// and a project without any counted clip gives 0.
std::optional<std::int64_t> knownSum (const ProjectSums& sums, std::int64_t projectId)
{
    const auto found = sums.find (projectId);
    if (found == sums.end())
        return std::int64_t { 0 };
    if (found->second.incomplete)
        return std::nullopt;
    return found->second.sum;
}

// Accepts "4" and "04"; refuses empty text, "0", "00", "-4" and "4.0". The text is never turned
// into a number, so its length cannot cause an overflow.
bool isPositiveDigits (const std::string& text)
{
    if (text.empty())
        return false;
    bool nonZero = false;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

std::string withoutLeadingZeros (const std::string& digits)
{
    const auto first = digits.find_first_not_of ('0');
    return first == std::string::npos ? std::string ("0") : digits.substr (first);
}
} // namespace

// "04" and "4" give "4/4". If either part is not a positive whole number, the result is empty text
// instead of half a signature.
std::string dnaTimeSignature (const std::string& numerator, const std::string& denominator)
{
    if (! isPositiveDigits (numerator) || ! isPositiveDigits (denominator))
        return {};
    return withoutLeadingZeros (numerator) + "/" + withoutLeadingZeros (denominator);
}

// The cancel test may be empty and is asked only between the queries, so a running query is
// finished first. On cancelling, projects is left empty; if the last query fails, it may already
// hold some rows.
juce::String queryDnaProjects (SarnikDatabase& db, std::vector<DnaProject>& projects, const DnaCancelTest& cancelled)
{
    projects.clear();

    ClipProjects clipProject;
    if (auto error = queryDnaClipProjects (db, [&] (std::int64_t clipId, std::int64_t projectId)
                                           { clipProject.add (clipId, projectId); });
        error.isNotEmpty())
        return error;
    clipProject.arrange();
    if (cancelled && cancelled())
        return {};

    ProjectSums notes, ticks;
    // This pass marks the clips with notes, and the pass over the ticks relies on those marks. Run
    // the other way round, no clip would be marked and the ticks of every project would come out
    // as 0.
    if (auto error = sumClipValues (db, queryDnaClipNoteCounts, clipProject, notes, false, true);
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    if (auto error = sumClipValues (db, queryDnaClipUsedTicks, clipProject, ticks, true, false);
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    std::unordered_map<std::int64_t, std::int64_t> trackCounts;
    if (auto error = queryDnaTrackCounts (db, [&] (std::int64_t projectId, std::int64_t count)
                                          { trackCounts[projectId] = count; });
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    return queryDnaProjectRows (db,
                                [&] (DnaProjectRow&& row)
                                {
                                    DnaProject project;
                                    project.id = row.id;
                                    project.path = std::move (row.path);
                                    project.uid = std::move (row.uid);
                                    project.sourceFormat = std::move (row.sourceFormat);
                                    project.sourceModified = row.sourceModified;
                                    // Only projects with a track count are found here; the others
                                    // keep the default of DnaProject.
                                    if (const auto found = trackCounts.find (project.id); found != trackCounts.end())
                                        project.trackCount = found->second;
                                    project.noteCount = knownSum (notes, project.id);
                                    project.usedTicks = knownSum (ticks, project.id);
                                    project.tempo = row.tempo;
                                    project.songKey = std::move (row.songKey);
                                    project.dateInFile = row.dateInFile;
                                    project.userYear = row.userYear;
                                    project.dnaExcluded = row.dnaExcluded;
                                    project.favorite = row.favorite;
                                    project.timeSignatureAutomated = row.timeSignatureAutomated;
                                    project.timeSignature =
                                        dnaTimeSignature (row.timeSignatureNumerator, row.timeSignatureDenominator);
                                    projects.push_back (std::move (project));
                                });
}

// "/a.wav", "\\\\host\\a.wav", "C:\\a.wav" and "C:/a.wav" are absolute, on whatever system this
// runs. "C:a.wav" is not, as a slash has to follow the colon. The length is tested first so that
// the three characters can be read.
bool isAbsoluteSamplePath (const std::string& path)
{
    if (path.starts_with ("/") || path.starts_with ("\\\\"))
        return true;
    const auto isAsciiLetter = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return path.size() > 2 && isAsciiLetter (path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

juce::String querySampleRefs (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                              std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs,
                              const DnaCancelTest& cancelled)
{
    sampleRefs.clear();
    // The set drops repeated paths and keeps them in ascending order. Relative paths are counted
    // per row instead, so a repeated one counts again.
    std::unordered_map<std::int64_t, std::set<std::string>> absolute;
    // Gives each requested project an entry, even when no external sample is found for it.
    for (const auto id : projectIds)
        sampleRefs[id];
    auto error = queryDnaExternalSamplePaths (db, projectIds, cancelled,
                                              [&] (std::int64_t id, std::string path)
                                              {
                                                  if (isAbsoluteSamplePath (path))
                                                      absolute[id].insert (std::move (path));
                                                  else
                                                      ++sampleRefs[id].relativeCount;
                                              });
    // Runs after a failed query too, so the result then holds the paths read up to that point,
    // next to the error returned.
    for (auto& [id, paths] : absolute)
        sampleRefs[id].absolutePaths.assign (paths.begin(), paths.end());
    return error;
}

} // namespace sarnik
