/*
 * Feeds hand-built project lists to groupProjectVersions and checks which ids end up in one group,
 * named by the smallest project id in it. Equal checksums and autosaveOf links are expected to
 * join projects across folders, while shared content hashes count only between projects of one
 * folder. Small helpers build the inputs and flatten the result to one sorted string, so a project
 * that joined nobody shows up as a missing entry. The later tests cover the two limits that switch
 * off content comparison for a folder, and independence from input order.
 */
#include "Core/Update/Store/ProjectVersionGrouping.h"

#include <gtest/gtest.h>

#include <map>

using sarnik::groupProjectVersions;
using sarnik::VersionFile;
using sarnik::VersionGroupLimits;

namespace
{
// Everything after the folder defaults to empty, which gives no reason to join, so a test spells
// out just the evidence it is about.
VersionFile file (juce::int64 id, const std::string& folder, const std::string& checksum = {},
                  std::vector<std::string> hashes = {}, const std::string& songKey = {},
                  const std::string& autosaveOf = {})
{
    VersionFile result;
    result.projectId = id;
    result.folder = folder;
    result.sourceChecksum = checksum;
    result.contentHashes = std::move (hashes);
    result.songKey = songKey;
    result.autosaveOf = autosaveOf;
    return result;
}

/** Hashes prefix + from .. prefix + (to - 1). */
std::vector<std::string> hashes (const std::string& prefix, int from, int to)
{
    // Two calls with the same prefix share exactly the overlap of their ranges, which is how the
    // tests set the number of shared hashes.
    std::vector<std::string> result;
    for (int i = from; i < to; ++i)
        result.push_back (prefix + std::to_string (i));
    return result;
}

// Takes a by value and appends to that copy. Duplicates are kept, which the cases about repeated
// hashes depend on.
std::vector<std::string> join (std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** The groups as "id>group" in id order. */
std::string groupsOf (const sarnik::VersionGroups& groups)
{
    // Copying into an ordered map makes the text independent of the order in which groupOf is
    // iterated.
    std::map<juce::int64, juce::int64> sorted (groups.groupOf.begin(), groups.groupOf.end());
    std::string out;
    for (const auto& [id, group] : sorted)
        out += (out.empty() ? "" : " ") + std::to_string (id) + ">" + std::to_string (group);
    return out;
}
} // namespace

TEST (ProjectVersionGrouping, checksumsAndCopiesJoinAcrossFolders)
{
    EXPECT_EQ (groupsOf (groupProjectVersions ({}, {})), "");
    EXPECT_TRUE (groupProjectVersions ({}, {}).tooLargeFolders.empty());

    // Id 5 comes before 3 in the input, so the expected group 3 shows that the smallest id names
    // the group, not the first one listed.
    const std::vector<VersionFile> files = {
        file (5, "/a", "sum-1"),
        file (3, "/b", "sum-1"),
        file (8, "/c", "sum-1"),
        file (1, "/a", ""), // empty checksums never join
        file (2, "/b", ""),
        // A project and its two history copies.
        file (10, "/s", "", {}, "/s/Song"),
        file (12, "/s/History", "", {}, "/s/History/Song (2)", "/s/Song"),
        file (11, "/s/History", "", {}, "/s/History/Song (3)", "/s/Song"),
        // Copies of a project that is no longer in the library.
        file (21, "/t/Autosaves", "", {}, "/t/Autosaves/Beat.autosave 1", "/t/Beat"),
        file (20, "/t/Autosaves", "", {}, "/t/Autosaves/Beat.autosave 2", "/t/Beat"),
        // Keys compare exactly.
        file (30, "/u", "", {}, "/u/beat"),
        file (31, "/u/Autosaves", "", {}, "/u/Autosaves/Beat.autosave 1", "/u/Beat"),
    };
    // Copies 11 and 12 name the songKey of 10 and join it. 20 and 21 name a song that no entry
    // has, yet join each other. 30 and 31 differ in one letter's case and stay out, as do 1 and 2.
    EXPECT_EQ (groupsOf (groupProjectVersions (files, {})), "3>3 5>3 8>3 10>10 11>10 12>10 20>20 21>20");
}

TEST (ProjectVersionGrouping, manyChecksumsEachJoinOnlyTheirOwnCopies)
{
    // Enough checksums that many share a place in any table of them; ids as a library scatters them.
    std::vector<VersionFile> files;
    // 7919 and 6007 have no common factor, so all 6000 ids differ. Each checksum name comes up at
    // i, i + 2000 and i + 4000. Exactly one of those three has i % 3 == 2 and gets an empty
    // checksum, which leaves 2000 checksums with two projects each.
    for (int i = 0; i < 6000; ++i)
        files.push_back (file ((i * 7919) % 6007 + 1, "/f" + std::to_string (i % 40),
                               i % 3 == 2 ? "" : "sum-" + std::to_string (i % 2000)));
    const auto groups = groupProjectVersions (files, {});
    std::map<std::string, juce::int64> smallest;
    for (const auto& f : files)
        if (!f.sourceChecksum.empty())
        {
            // emplace leaves an existing entry alone and returns its position, so the minimum on
            // the next line works for first and repeated checksums alike.
            const auto [at, added] = smallest.emplace (f.sourceChecksum, f.projectId);
            at->second = std::min (at->second, f.projectId);
        }
    std::size_t joined = 0;
    for (const auto& f : files)
    {
        const auto group = groups.groupOf.find (f.projectId);
        if (f.sourceChecksum.empty())
        {
            // A project without a partner must have no entry at all, not a group of its own.
            EXPECT_EQ (group, groups.groupOf.end()) << f.projectId;
            continue;
        }
        // Has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE (group, groups.groupOf.end()) << f.projectId;
        EXPECT_EQ (group->second, smallest[f.sourceChecksum]) << f.projectId;
        ++joined;
    }
    EXPECT_EQ (joined, 4000u);
    // The loop only looks up ids from the input, so the size check is what would reveal additional
    // entries.
    EXPECT_EQ (groups.groupOf.size(), 4000u);
}

TEST (ProjectVersionGrouping, projectsOfOneFolderJoinWhenTheyShareEnoughContent)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> a;
        std::vector<std::string> b;
        bool joined;
    };
    // The cases pin two conditions: at least 5 distinct shared hashes, and these must be at least
    // half of the smaller project's distinct hashes. 5 of 10 joins and 5 of 11 does not, whatever
    // the larger side holds. In the size-side repeat case, a has 15 entries but 10 distinct ones,
    // so it still joins.
    const std::vector<Case> cases = {
        {"4 shared of 4 and 4", hashes ("s", 0, 4), hashes ("s", 0, 4), false},
        {"5 shared of 5 and 5", hashes ("s", 0, 5), hashes ("s", 0, 5), true},
        {"5 shared of 10 and 100", join (hashes ("s", 0, 5), hashes ("a", 0, 5)),
         join (hashes ("s", 0, 5), hashes ("b", 0, 95)), true},
        {"5 shared of 11 and 100", join (hashes ("s", 0, 5), hashes ("a", 0, 6)),
         join (hashes ("s", 0, 5), hashes ("b", 0, 95)), false},
        {"repeats count once on the shared side", join (hashes ("s", 0, 1), hashes ("s", 0, 1)),
         join (hashes ("s", 0, 1), hashes ("s", 0, 1)), false},
        {"repeats count once on the size side",
         join (hashes ("s", 0, 5), join (hashes ("a", 0, 5), hashes ("a", 0, 5))),
         join (hashes ("s", 0, 5), hashes ("b", 0, 95)), true},
        // Stored hashes are 64 hexadecimal characters; long ones alike at the start stay apart.
        {"5 long hashes alike but for their end", hashes (std::string (63, 'e'), 0, 5),
         hashes (std::string (63, 'e'), 0, 5), true},
        {"long hashes alike at the start are not shared", hashes (std::string (62, 'e') + "a", 0, 5),
         hashes (std::string (62, 'e') + "b", 0, 5), false},
    };
    for (const auto& c : cases)
    {
        // No checksum or autosave link is set, so content alone decides. The larger id comes
        // first, and a join must still yield group 4.
        const auto groups = groupProjectVersions ({file (7, "/f", "", c.a), file (4, "/f", "", c.b)}, {});
        EXPECT_EQ (groupsOf (groups), c.joined ? "4>4 7>4" : "") << c.name;

        // In different folders the same clips never join.
        EXPECT_EQ (groupsOf (groupProjectVersions ({file (7, "/f", "", c.a), file (4, "/g", "", c.b)}, {})), "")
            << c.name;
    }

    // A with B and B with C join all three, though A shares too little with C.
    const std::vector<VersionFile> chain = {
        file (9, "/f", "", join (hashes ("x", 0, 5), hashes ("a", 0, 3))),
        file (6, "/f", "", join (hashes ("x", 0, 5), hashes ("y", 0, 5))),
        file (8, "/f", "", join (hashes ("y", 0, 5), hashes ("c", 0, 3))),
    };
    // 9 and 6 share the five x hashes, 6 and 8 the five y hashes, each time 5 of 8 on the smaller
    // side. 9 and 8 share none and meet only through 6.
    EXPECT_EQ (groupsOf (groupProjectVersions (chain, {})), "6>6 8>6 9>6");
}

TEST (ProjectVersionGrouping, foldersBeyondALimitAreListedAndStillJoinOtherwise)
{
    {
        SCOPED_TRACE ("too many projects in one folder");
        std::vector<VersionFile> files;
        // All 5001 projects carry the same five hashes and would join by content if the folder
        // were compared. Just the first two also share a checksum.
        for (int i = 0; i < 5001; ++i)
            files.push_back (file (i + 1, "/big", i < 2 ? "same" : "", hashes ("h", 0, 5)));
        files.push_back (file (9000, "/small", "", hashes ("h", 0, 5)));
        files.push_back (file (9001, "/small", "", hashes ("h", 0, 5)));
        // The 5001 projects would make 5 * 5001 * 5000 / 2 = 62,512,500 pairs, below the second
        // limit, so it is the project count that rules the folder out.
        const auto groups = groupProjectVersions (files, {5000, 100000000});
        EXPECT_EQ (groups.tooLargeFolders, std::vector<std::string>{"/big"});
        // The checksum still joins 1 and 2 inside the listed folder, and /small is compared as
        // usual.
        EXPECT_EQ (groupsOf (groups), "1>1 2>1 9000>9000 9001>9000");
    }
    {
        SCOPED_TRACE ("as many projects as the limit");
        std::vector<VersionFile> files;
        for (int i = 0; i < 5000; ++i)
            files.push_back (file (i + 1, "/big", "", hashes ("own" + std::to_string (i) + "-", 0, 1)));
        // Indexes 4998 and 4999 hold ids 4999 and 5000, so the only match sits at the very end of
        // a folder that is exactly full.
        files[4998].contentHashes = hashes ("s", 0, 5);
        files[4999].contentHashes = hashes ("s", 0, 5);
        const auto groups = groupProjectVersions (files, {5000, 100000000});
        EXPECT_TRUE (groups.tooLargeFolders.empty());
        EXPECT_EQ (groupsOf (groups), "4999>4999 5000>4999");
    }
    {
        SCOPED_TRACE ("the pair total");
        // Three projects sharing 5 hashes make 5 * 3 pairs.
        const std::vector<VersionFile> files = {
            file (1, "/z", "", hashes ("s", 0, 5)), file (2, "/z", "", hashes ("s", 0, 5)),
            file (3, "/z", "", hashes ("s", 0, 5)), file (4, "/a", "", hashes ("s", 0, 5)),
            file (5, "/a", "", hashes ("s", 0, 5)), file (6, "/a", "", hashes ("s", 0, 5)),
        };
        // Both folders make 15 pairs, 30 together, and still pass a limit of 15: the total is
        // counted per folder, and reaching it is allowed.
        const auto within = groupProjectVersions (files, {5000, 15});
        EXPECT_TRUE (within.tooLargeFolders.empty());
        EXPECT_EQ (groupsOf (within), "1>1 2>1 3>1 4>4 5>4 6>4");
        const auto beyond = groupProjectVersions (files, {5000, 14});
        // The folders are listed in sorted order, although /z comes first in the input.
        EXPECT_EQ (beyond.tooLargeFolders, (std::vector<std::string>{"/a", "/z"}));
        EXPECT_EQ (groupsOf (beyond), "");
    }
}

TEST (ProjectVersionGrouping, filesStandInAnyOrderAndFilesWithoutAFolderShareOne)
{
    // Copies and folders scattered through the input, as a library's ids leave them.
    const std::vector<VersionFile> files = {
        file (40, "", "", hashes ("s", 0, 5)),
        file (9, "/f", "sum-x"),
        file (41, "/f", "", hashes ("s", 0, 5)),
        file (3, "/g", "sum-y"),
        file (42, "", "", hashes ("s", 0, 5)),
        file (7, "/h", "sum-x"),
        file (43, "", "sum-y"),
        file (44, "/f", "", hashes ("s", 0, 5)),
        file (2, "/k", "sum-x"),
        file (45, "", ""), // no content: compared with none
    };
    // sum-x joins 2, 7 and 9 from three folders, and sum-y joins 3 and 43. 40 and 42 match in the
    // empty folder, 41 and 44 in /f. All four have the same hashes, but the two pairs stay apart
    // because their folders differ.
    EXPECT_EQ (groupsOf (groupProjectVersions (files, {})), "2>2 3>3 7>2 9>2 40>40 41>41 42>40 43>3 44>41");
}
