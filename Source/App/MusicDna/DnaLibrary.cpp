#include "App/MusicDna/DnaLibrary.h"

#include "Core/Database/Queries/DnaLibraryReads.h"

#include <set>
#include <unordered_set>

namespace sarnik
{
namespace
{
struct ClipSum
{
    std::int64_t sum = 0;
    bool incomplete = false;
};

using ClipProjects = std::unordered_map<std::int64_t, std::int64_t>;
using ProjectSums = std::unordered_map<std::int64_t, ClipSum>;

using ClipValueRead = juce::String (*) (SarnikDatabase&,
                                        const std::function<void (std::int64_t, std::optional<std::int64_t>)>&);

// One figure of clip_analysis summed per project; onlyClips, when given, limits
// the rows to those clips, and collectNoteClips gathers the clips above 0.
juce::String sumClipValues (SarnikDatabase& db, ClipValueRead read, const ClipProjects& clipProject, ProjectSums& sums,
                            const std::unordered_set<std::int64_t>* onlyClips,
                            std::unordered_set<std::int64_t>* collectNoteClips)
{
    return read (db,
                 [&] (std::int64_t clipId, std::optional<std::int64_t> value)
                 {
                     const auto found = clipProject.find (clipId);
                     if (found == clipProject.end())
                         return;
                     if (onlyClips != nullptr && onlyClips->count (clipId) == 0)
                         return;
                     auto& entry = sums[found->second];
                     if (! value)
                     {
                         entry.incomplete = true;
                         return;
                     }
                     entry.sum += *value;
                     if (collectNoteClips != nullptr && *value > 0)
                         collectNoteClips->insert (clipId);
                 });
}

std::optional<std::int64_t> knownSum (const ProjectSums& sums, std::int64_t projectId)
{
    const auto found = sums.find (projectId);
    if (found == sums.end())
        return std::int64_t { 0 };
    if (found->second.incomplete)
        return std::nullopt;
    return found->second.sum;
}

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

std::string dnaTimeSignature (const std::string& numerator, const std::string& denominator)
{
    if (! isPositiveDigits (numerator) || ! isPositiveDigits (denominator))
        return {};
    return withoutLeadingZeros (numerator) + "/" + withoutLeadingZeros (denominator);
}

juce::String queryDnaProjects (SarnikDatabase& db, std::vector<DnaProject>& projects, const DnaCancelTest& cancelled)
{
    projects.clear();

    ClipProjects clipProject;
    if (auto error = queryDnaClipProjects (db, [&] (std::int64_t clipId, std::int64_t projectId)
                                           { clipProject[clipId] = projectId; });
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    ProjectSums notes, ticks;
    std::unordered_set<std::int64_t> noteClips;
    if (auto error = sumClipValues (db, queryDnaClipNoteCounts, clipProject, notes, nullptr, &noteClips);
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    if (auto error = sumClipValues (db, queryDnaClipUsedTicks, clipProject, ticks, &noteClips, nullptr);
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
    std::unordered_map<std::int64_t, std::set<std::string>> absolute;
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
    for (auto& [id, paths] : absolute)
        sampleRefs[id].absolutePaths.assign (paths.begin(), paths.end());
    return error;
}

} // namespace sarnik
