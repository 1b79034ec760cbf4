#pragma once

// The clip side of the filter studio: patterns (groups of clips that play the
// same notes) with their facts, each known or carrying the reason why not, and
// the search for clips that resemble one clip by their stored similarity
// features. Built on the loader thread, rebuilt on the message thread when the
// grouping option changes; read by the pattern filter and the tiles.

#include "App/FilterStudio/StudioFilters.h"
#include "App/FilterStudio/StudioTypes.h"
#include "Core/Database/ProjectListQueries.h"
#include "Core/Database/Queries/StudioQueries.h"
#include "Core/Model/Known.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sarnik
{

using SarnikStudioQueries::StudioClipRow;

/** A bucket of a pattern (bar length 0 to 6, pitch range 0 to 3), origin 1 when known. */
using BucketFact = KnownInt32;

/** One pattern: the clips that play the same notes, or one clip alone. */
struct StudioClipGroup
{
    /** The smallest member id. */
    std::int64_t representativeId = 0;
    /** In clip id order. */
    std::vector<std::int64_t> members;
    std::int32_t projectCount = 0;
    /** The representative's name. */
    std::string name;
    /** The first clip's contents kind. */
    std::string kind;
    std::set<std::string> applications;
    BucketFact length = BucketFact::unknown ("fehlt");
    BucketFact pitchRange = BucketFact::unknown ("fehlt");
    KnownNumber tempo = KnownNumber::unknown ("fehlt");
    KnownText key = KnownText::unknown ("fehlt");
    /** Bit k: the major key on pitch class k; bit 12 + k: the minor one. */
    KnownInteger keyFit = KnownInteger::unknown ("fehlt");
    /** Ascending, each once; a vector, as a node per member's project cost a million nodes. */
    std::vector<std::int64_t> projects;
    /** The projects' places in the model's projectIds, when the model formed the group. */
    std::vector<std::uint32_t> projectSlots;
    /** Bit k: the application applicationNames[k] of the model; 0 when the model did not
        place them (more than 64 names, or a group made by hand). */
    std::uint64_t applicationBits = 0;
    /** The kind's place in the model's kindNames; -1 when not placed. */
    std::int16_t kindSlot = -1;
    std::int32_t disabledCount = 0;
    /** The union of the members' type bits; 0 unless hasTypes. */
    StudioTypeSet typeBits = 0;
    /** Every member's project recorded "clip-typ". */
    bool hasTypes = true;
    /** Every member has a stored note count of 0. */
    bool noNotes = false;
};

/** The facts of one group that the pattern filter tests and counts, packed together: a pass
    over every group reads this flat array instead of each group's fields spread over its
    record. */
struct StudioGroupFacts
{
    std::int64_t representativeId = 0;
    std::uint64_t keyFit = 0;
    std::uint64_t applicationBits = 0;
    std::uint32_t memberCount = 0;
    std::int32_t projectCount = 0;
    std::int32_t length = 0;
    std::int32_t pitchRange = 0;
    StudioTypeSet typeBits = 0;
    /** The tempo's place in the model's tempoValues; -1 when the tempo is not known. */
    std::int32_t tempoSlot = -1;
    /** The place among the model's countClassGroups of the groups that count alike into every
        facet but the tempo and the key; -1 for one counted by itself. */
    std::int32_t countClass = -1;
    std::uint32_t projectSlotCount = 0;
    std::int16_t kindSlot = -1;
    // Bits, so that the record fills one cache line.
    bool lengthKnown : 1 = false;
    bool pitchKnown : 1 = false;
    bool keyFitKnown : 1 = false;
    bool named : 1 = false;
    bool hasTypes : 1 = true;
    bool noNotes : 1 = false;
    /** The group's projectSlots place every project of it (then copied to the model's list). */
    bool projectsPlaced : 1 = false;
};

/** A group's place in the count order, with what a view that takes tiles by id needs of it. */
struct StudioGroupPlace
{
    std::int64_t representativeId = 0;
    std::uint32_t place = 0;
    std::uint32_t memberCount = 0;
};

/** The kept groups as the ids of their representatives, and their members in all. */
struct StudioKeptGroups
{
    std::vector<std::int64_t> ids;
    std::int64_t members = 0;
};

struct StudioModel
{
    /** Every clip of the snapshot, in clip id order. */
    std::vector<StudioClipRow> clips;
    /** Moved in by the controller; not used here. */
    std::vector<ProjectInfoRow> projects;
    /** Per project, the calculations it recorded at their current versions. */
    std::unordered_map<std::int64_t, std::unordered_set<std::string>> calcsByProject;
    /** In the order of their first clips. */
    std::vector<StudioClipGroup> groups;
    /** Every project of the clips, ascending, each once. */
    std::vector<std::int64_t> projectIds;
    /** The groups' applications and kinds, each once, in the order first met. */
    std::vector<std::string> applicationNames, kindNames;
    /** Per group (same place), its facts as the filter reads them; made with the groups. A
        list of another length than the groups is not used. */
    std::vector<StudioGroupFacts> groupFacts;
    /** The known tempos of the groups, each once, in the order first met. */
    std::vector<double> tempoValues;
    /** The projectSlots of every placed group one after the other: group g's are
        [groupSlotStarts[g], groupSlotStarts[g + 1]). */
    std::vector<std::uint32_t> groupProjectSlots, groupSlotStarts;
    /** Per count class, the place of its first group, whose facts stand for the class. */
    std::vector<std::uint32_t> countClassGroups;
    /** Project place p's placed groups, ascending, are [projectGroupStarts[p], projectGroupStarts[p + 1])
        of projectGroups: a pass finds a project's first kept group instead of marking every
        project of every kept group. */
    std::vector<std::uint32_t> projectGroupStarts, projectGroups;
    /** The places of the groups, most members first, ties by representative id; made with the
        facts, so that the count order's pass walks them sorted. */
    std::vector<StudioGroupPlace> groupsByMembers;
    /** Per group (same place), what a pass reads of a group of a count class whose projects
        are all placed, in one number: the facts of such a group need not be read. */
    std::vector<std::uint64_t> groupClassKeys;

    /** Takes the clips, keeps the current calculations and forms the groups. */
    void build (std::vector<StudioClipRow> newClips, const std::vector<SarnikStudioQueries::ProjectCalcList>& calcs,
                bool groupSameNotes);

    bool projectHasCalc (std::int64_t projectId, std::string_view calcName) const;

    /** Every member of each group that has a member among the ids. */
    std::set<std::int64_t> expandToGroups (const std::set<std::int64_t>& clipIds) const;

    /** The groups that pass the filters, in the sort order (ties by representative id);
        the facets are reset and filled. Valid until the groups change. With kept given, the
        groups come there as ids instead and the list returned is empty. */
    std::vector<const StudioClipGroup*> filterGroups (const StudioFilters& filters, int sortOrder,
                                                      StudioFacetCounts& facets, StudioKeptGroups* kept = nullptr) const;
};

/** Makes the model's groupFacts, tempoValues, project slots, count classes, project groups,
    groupsByMembers and groupClassKeys anew from its groups. */
void buildStudioGroupFacts (StudioModel& model);

/** The label a length bucket is counted under; empty outside 0 to 6. */
juce::String lengthCountKey (int bucket);
/** The label a pitch bucket is counted under; empty outside 0 to 3. */
juce::String pitchCountKey (int bucket);

/** Forms the groups anew from the model's clips: clips with the same current
    fingerprint together when the option is on, every other clip alone. */
void buildStudioClipFacts (StudioModel& model, bool groupSameNotes);

/** One hit of the similar-clip search. */
struct SimilarClipScore
{
    std::int64_t clipId = 0;
    float score = 0.0f;
    /** Either clip is unsuitable for melody: only the rhythms were compared. */
    bool rhythmOnly = false;
};

/** The clips whose similarity to the given clip is at least the threshold, best
    first, equal scores by clip id. Nothing when the clip has no row or no
    features. The stop function (may be empty) is asked before every 64th row;
    when it answers true the hits found so far are returned unsorted. The progress
    function (may be empty) hears the rows compared and the rows in all at the same
    checks and once at the end. */
std::vector<SimilarClipScore> findSimilarClips (std::int64_t clipId, const SarnikStudioQueries::SimilarityRows& rows,
                                                float threshold, const std::function<bool()>& stop,
                                                const std::function<void (std::size_t, std::size_t)>& progress = {});

} // namespace sarnik
