#pragma once

// Which stored projects are versions of one song: byte-identical copies (same
// checksum), the autosave and history copies a workstation writes beside a
// project, and saved-as versions in one folder that share most of their clips.
// A pure computation over records the caller loaded from the library; it keeps
// no state, so several calls may run at once on any threads.

#include "Core/Update/Store/VersionGroupData.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{

/** Bounds of the content comparison in one folder, which is quadratic in its projects. */
struct VersionGroupLimits
{
    std::uint64_t mostProjectsInFolder = 5000;
    std::uint64_t mostSharedPairsInFolder = 100000000;
};

struct VersionGroups
{
    /** Project id to group id, for exactly the projects in a group of two or more; a
        group's id is the smallest project id in it. */
    std::unordered_map<juce::int64, juce::int64> groupOf;
    /** Folders whose projects were not compared by content for exceeding a limit,
        sorted byte-wise. */
    std::vector<std::string> tooLargeFolders;
};

/** Groups the files: same non-empty checksum; copies with the same owner, and the
    copies with the project they copy; and, within one folder, projects that share
    at least 5 distinct content hashes and at least half of the smaller one's. */
VersionGroups groupProjectVersions (const std::vector<VersionFile>& files, const VersionGroupLimits& limits);

} // namespace sarnik
