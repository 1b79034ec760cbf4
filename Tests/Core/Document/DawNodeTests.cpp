// Freeing a large checked tree on the analysis threads: which lists are emptied
// there, that the rest of the tree is left whole, and that nothing is freed twice
// or left behind wherever and however often the tree changes hands (the address
// sanitizer shows both).

#include "Core/Platform/WorkerPool.h"
#include "Core/Document/DawNode.h"
#include "Core/Document/DawTreeDifference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sarnik;

namespace
{
DawNode node (std::string name, int attributeCount = 0)
{
    DawNode result;
    result.name = std::move (name);
    for (int i = 0; i < attributeCount; ++i)
        result.attributes.emplace_back ("a" + std::to_string (i), "a value too long for the small-string buffer");
    return result;
}

DawNode notesOf (int count, int curveEvery = 0)
{
    auto notes = node ("Notes", 1);
    for (int n = 0; n < count; ++n)
    {
        auto& note = notes.children.emplace_back (node ("Note", 6));
        if (curveEvery > 0 && n % curveEvery == curveEvery - 1)
        {
            auto& points = note.children.emplace_back (node ("Points", 1));
            for (int p = 0; p < 3; ++p)
                points.children.push_back (node ("RealPoint", 3));
        }
    }
    return notes;
}

/** A project of clips whose notes were built on the analysis threads, as the check builds
    them, so that their storage lies in several threads' memory. Also: a note list whose
    first note holds a long curve (the walk goes into that list), a list of entries
    without attributes, and a short list. */
DawNode largeProject (int clipsPerLane, int lanes)
{
    auto project = node ("Project", 1);
    project.leftOut.push_back ("Tempo-Automation");
    auto& arrangement = project.children.emplace_back (node ("Arrangement", 1));
    auto& allLanes = arrangement.children.emplace_back (node ("Lanes", 2));
    allLanes.children.resize ((std::size_t) lanes);

    WorkerPool::parallelFor ((std::size_t) lanes,
                                  [&] (std::size_t l)
                                  {
                                      auto& lane = allLanes.children[l];
                                      lane = node ("Lanes", 2);
                                      auto& clips = lane.children.emplace_back (node ("Clips", 1));
                                      for (int c = 0; c < clipsPerLane; ++c)
                                      {
                                          auto& clip = clips.children.emplace_back (node ("Clip", 12));
                                          clip.children.push_back (notesOf (40, 9));
                                      }
                                  });

    auto& longCurveNote = allLanes.children.front().children.front().children.front().children.front().children[0];
    auto& longCurve = longCurveNote.children.emplace_back (node ("Points", 1));
    for (int p = 0; p < 100; ++p)
        longCurve.children.push_back (node ("RealPoint", 3));

    // Inside a list that is freed as a whole, a later entry may be large: its long curve goes with it.
    auto& laterNote = allLanes.children.front().children.front().children[1].children.front().children[5];
    auto& laterCurve = laterNote.children.emplace_back (node ("Points", 1));
    for (int p = 0; p < 100; ++p)
        laterCurve.children.push_back (node ("RealPoint", 3));

    auto& bare = arrangement.children.emplace_back (node ("Markers"));
    for (int m = 0; m < 20; ++m)
        bare.children.push_back (node ("Marker"));

    auto& shortList = arrangement.children.emplace_back (node ("Markers", 1));
    for (int m = 0; m < 5; ++m)
        shortList.children.push_back (node ("Marker", 2));

    return project;
}

/** The tree as freeDawTreeSideBySide should leave it: every list of at least 16 entries
    whose first entry has fewer than 16 nodes below it emptied, nothing inside such a list
    looked at, and everything else as it was. */
void emptyPieces (DawNode& tree)
{
    auto& children = tree.children;
    std::size_t below = 0;
    if (! children.empty())
    {
        std::vector<const DawNode*> open { &children.front() };
        while (! open.empty() && below < 16)
        {
            const auto* next = open.back();
            open.pop_back();
            for (const auto& child : next->children)
            {
                ++below;
                open.push_back (&child);
            }
        }
    }

    if (children.size() >= 16 && below < 16)
    {
        children.clear();
        return;
    }

    for (auto& child : children)
        emptyPieces (child);
}
} // namespace

TEST (DawTreeFreeing, aLargeTreeLosesItsLongListsOfSmallEntriesAndKeepsTheRest)
{
    auto tree = largeProject (25, 24);
    auto expected = tree;
    emptyPieces (expected);

    freeDawTreeSideBySide (tree);
    EXPECT_EQ (test::treeDifference (tree, expected), "");

    // Clip lists start with a large clip: the walk went into them and emptied the note lists,
    // except the first, which starts with the note that holds the long curve: only that
    // curve's points went.
    const auto& firstClips = tree.children.front().children.front().children.front().children.front();
    ASSERT_EQ (firstClips.children.size(), 25u);
    EXPECT_TRUE (firstClips.children[1].children.front().children.empty());
    const auto& firstNotes = firstClips.children.front().children.front();
    ASSERT_EQ (firstNotes.children.size(), 40u);
    EXPECT_TRUE (firstNotes.children.front().children.back().children.empty());
    ASSERT_EQ (firstNotes.children[8].children.size(), 1u);
    EXPECT_EQ (firstNotes.children[8].children.front().children.size(), 3u);
    EXPECT_EQ (tree.children.front().children[1].children.size(), 0u);
    EXPECT_EQ (tree.children.front().children[2].children.size(), 5u);
    EXPECT_EQ (tree.leftOut, std::vector<std::string> { "Tempo-Automation" });
}

TEST (DawTreeFreeing, aSmallTreeIsLeftAsItIs)
{
    auto tree = largeProject (4, 4);
    const auto before = tree;

    freeDawTreeSideBySide (tree);
    EXPECT_EQ (test::treeDifference (tree, before), "");
}

TEST (DawTreeFreeing, aCheckResultFreesItsTreeWholeOnAnyThreadAndAfterMoves)
{
    {
        DawDocumentCheck check;
        check.project = largeProject (25, 24);
        check.metadata = node ("MetaData");
    }

    // Freed inside the analysis threads' own work, several at once.
    WorkerPool::parallelFor (4,
                                  [] (std::size_t)
                                  {
                                      DawDocumentCheck check;
                                      check.project = largeProject (20, 20);
                                  });

    // Copied, moved, assigned over and moved from: every owner frees its own tree once.
    DawDocumentCheck source;
    source.project = largeProject (25, 24);
    const auto copy = source;
    DawDocumentCheck target;
    target.project = largeProject (10, 30);
    target = std::move (source);
    EXPECT_EQ (test::treeDifference (*target.project, *copy.project), "");

    source = DawDocumentCheck();
    source.project = largeProject (12, 40);
    EXPECT_EQ (source.project->children.front().children.front().children.size(), 40u);

    // Assigned over by a copy and by an empty result: the trees held before go.
    source = copy;
    EXPECT_EQ (test::treeDifference (*source.project, *copy.project), "");
    target = DawDocumentCheck();
    EXPECT_FALSE (target.project.has_value());
    target = target;
    EXPECT_FALSE (target.project.has_value());
}
