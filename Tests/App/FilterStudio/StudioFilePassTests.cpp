// The file filter pass: the key set of a sample from its name and its sound,
// which rows pass each filter, the facets that leave their own filter out,
// the rows hidden for want of a key, and the sort orders of files.

#include "App/FilterStudio/StudioFilePass.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using SarnikStudioQueries::StudioSampleRow;

// Makes one sample row. An empty soundKeys leaves soundKeyFits at its default, so such a row has
// no computed key list at all, not a computed list without entries.
StudioSampleRow row (const char* key, const char* name, std::vector<std::int64_t> projects, std::int64_t clips,
                     std::int64_t instruments, std::optional<std::string> keyName, std::vector<Key> soundKeys,
                     std::optional<double> seconds)
{
    StudioSampleRow r;
    r.sampleKey = key;
    r.fileName = name;
    r.path = std::string ("C:\\Samples\\") + name;
    r.projectIds = std::move (projects);
    // Counts the member, because the parameter has been moved from by now.
    r.projectCount = (std::int64_t) r.projectIds.size();
    r.clipCount = clips;
    r.instrumentCount = instruments;
    r.keyFromName = std::move (keyName);
    if (!soundKeys.empty())
        r.soundKeyFits = ListOutcome<Key>::of (std::move (soundKeys), ValueOrigin::computed);
    r.headerDuration = seconds;
    return r;
}

// Four rows in the order of their keys, at positions 0 to 3, which the expected lists name. Their
// uses, clips plus instruments, are 2, 4, 1 and 0. Row "c" has no length, row "d" no project, and
// item 100 ties a search hit to sample "b".
StudioData sampleData()
{
    StudioData data;
    data.samples = {row ("a", "Kick.wav", {1}, 2, 0, "A minor", {Key{0, false}}, 0.5),
                    row ("b", "pad.wav", {1, 2}, 1, 3, std::nullopt, {}, 2.0),
                    row ("c", "Loop 10.wav", {2}, 1, 0, "C major", {}, std::nullopt),
                    row ("d", "loop 2.wav", {}, 0, 0, "not a key", {}, 1.0)};
    data.projectApplications = {{1, "Live"}, {2, "Bitwig Studio"}};
    data.itemSampleKeys = {{100, {"b"}}};
    return data;
}
} // namespace

// The set is a bit mask: a major key takes the bit of its root counted from C, a minor key that
// number plus 12. A minor is 9 + 12 = 21, and the key the sound of "a" fits is C major, bit 0. The
// flag tells whether any key is known.
TEST (StudioFilePass, theKeySetJoinsTheNamedKeyAndTheKeysTheSoundFits)
{
    const auto data = sampleData();
    EXPECT_EQ (sampleKeySet (data.samples[0]), std::make_pair ((std::uint64_t (1) << 21) | 1u, true));
    EXPECT_EQ (sampleKeySet (data.samples[1]), std::make_pair (std::uint64_t (0), false));
    EXPECT_EQ (sampleKeySet (data.samples[3]), std::make_pair (std::uint64_t (0), false)) << "a name that is no key";
}

TEST (StudioFilePass, eachFilterPassesItsRowsAndTheFacetsLeaveTheirOwnFilterOut)
{
    struct Case
    {
        const char* what;
        // Changes a fresh StudioFilters, so no case inherits a choice from the one before.
        std::function<void (StudioFilters&)> set;
        std::vector<std::size_t> positions;
        std::int32_t keyHidden;
        std::map<std::string, std::int32_t> keys, programs;
        std::int32_t several;
    };
    const std::map<std::string, std::int32_t> allKeys{{"A minor", 1}, {"C major", 2}};
    // Traced for "C major": row 0 passes by its sound and row 2 by its name, while rows 1 and 3
    // have no key and make up keyHidden. The key counts stay as without the filter, because they
    // ignore it; the program counts cover just the two rows left. Under "Live" it is the other way
    // round: the programs keep their counts and the keys shrink to those of row 0.
    const std::vector<Case> cases{
        {"no filter", [] (StudioFilters&) {}, {1, 0, 2, 3}, 0, allKeys, {{"Bitwig Studio", 2}, {"Live", 2}}, 1},
        {"C major", [] (StudioFilters& f) { f.key = "C major"; }, {0, 2}, 2, allKeys,
         {{"Bitwig Studio", 1}, {"Live", 1}}, 0},
        // A row without projects has no program: the program filter leaves it out.
        {"Live", [] (StudioFilters& f) { f.program = "Live"; }, {1, 0}, 0, {{"A minor", 1}, {"C major", 1}},
         {{"Bitwig Studio", 2}, {"Live", 2}}, 1},
        {"several", [] (StudioFilters& f) { f.several = true; }, {1}, 0, {}, {{"Bitwig Studio", 1}, {"Live", 1}}, 1},
        {"scope of project 2", [] (StudioFilters& f)
         {
             // The scope picks rows, not programs: row 1 lies in projects 1 and 2, so "Live" is
             // still counted once although project 1 is outside the scope.
             f.projectScopeActive = true;
             f.projectScope = {2};
         },
         {1, 2}, 0, {{"C major", 1}}, {{"Bitwig Studio", 2}, {"Live", 1}}, 1},
    };
    const auto data = sampleData();
    for (const auto& c : cases)
    {
        StudioFilters filters;
        c.set (filters);
        StudioFilePassInput input;
        input.filters = &filters;
        const auto result = runStudioFilePass (data, input);
        EXPECT_EQ (result.positions, c.positions) << c.what;
        EXPECT_EQ (result.keyHidden, c.keyHidden) << c.what;
        EXPECT_EQ (result.facets.keys, c.keys) << c.what;
        EXPECT_EQ (result.facets.programs, c.programs) << c.what;
        const auto yes = result.facets.several.find ("yes");
        // A value no row has may be missing from the facet map, which here means 0.
        EXPECT_EQ (yes == result.facets.several.end() ? 0 : yes->second, c.several) << c.what;
    }
}

TEST (StudioFilePass, totalsKnownKeysSearchAndSimilarRestrictions)
{
    const auto data = sampleData();
    StudioFilters filters;
    StudioFilePassInput input;
    input.filters = &filters;
    auto result = runStudioFilePass (data, input);
    // Rows "a" and "c": the name of "d" holds a text that is no key, so it does not count.
    EXPECT_EQ (result.filesWithKnownKey, 2);
    // The uses are summed over the rows that pass: 2 + 1 + 1 + 0 clips, and 3 instruments from row
    // "b" alone.
    EXPECT_EQ (result.clipUses, 4);
    EXPECT_EQ (result.instrumentUses, 3);
    EXPECT_EQ (result.facets.matchingProjects, (std::vector<std::int64_t>{1, 2}));

    // The search found item 100, which plays sample "b".
    filters.clipRestrictionActive = true;
    const std::set<std::int64_t> hits{100};
    // The input holds pointers, so the set has to outlive the runs, and a later change to filters
    // reaches the next run without setting them again.
    input.searchHits = &hits;
    EXPECT_EQ (runStudioFilePass (data, input).positions, (std::vector<std::size_t>{1}));

    filters.clipRestrictionActive = false;
    // A file stands in the similarity map under the complement of its position: row 2 under -3,
    // row 3 under -4. Code that fills this map has to use the same form.
    const std::map<std::int64_t, std::int32_t> similar{{~std::int64_t (2), 80}, {~std::int64_t (3), 95}};
    input.similarity = &similar;
    // Order 4 goes by similarity, highest first: 95 for row 3, then 80 for row 2. The search hits
    // are still set but have no effect while the restriction is off; otherwise row 1 alone could
    // pass.
    input.sortOrder = 4;
    EXPECT_EQ (runStudioFilePass (data, input).positions, (std::vector<std::size_t>{3, 2}));
}

TEST (StudioFilePass, sortOrdersOfFiles)
{
    const auto data = sampleData();
    struct Case
    {
        int order;
        std::vector<std::size_t> positions;
    };
    // Order 0 goes by uses, most first. Order 1 goes by name without regard to case and with
    // numbers by value: Kick, loop 2, Loop 10, pad. Orders 2 and 3 go by length, shortest and
    // longest first, and both put row 2, whose length is unknown, last. Order 4 needs a similarity
    // map and is left out.
    for (const auto& c : {Case{0, {1, 0, 2, 3}}, Case{1, {0, 3, 2, 1}}, Case{2, {0, 3, 1, 2}}, Case{3, {1, 3, 0, 2}},
                          Case{5, {1, 0, 2, 3}}})
    {
        StudioFilters filters;
        StudioFilePassInput input;
        input.filters = &filters;
        input.sortOrder = c.order;
        EXPECT_EQ (runStudioFilePass (data, input).positions, c.positions) << "order " << c.order;
    }
}

TEST (StudioFilePass, tiesFallToTheSampleKeyAndEveryMatchingProjectCountsWhereverTheRowsLie)
{
    // Equal uses and lengths: the key decides, also for rows that do not come by key; project 7
    // has no application entry, project 3 an empty name, and the ids lie far apart.
    StudioData data;
    // Rows 0, 1 and 2 have one use each, made of a clip or an instrument, and the same length. Row
    // 3 has two uses and no length, so it leads by uses and comes last by length.
    data.samples = {row ("c", "c.wav", {7}, 1, 0, std::nullopt, {}, 1.0), row ("a", "a.wav", {3}, 1, 0, std::nullopt, {}, 1.0),
                    row ("b", "b.wav", {1, 7}, 0, 1, std::nullopt, {}, 1.0), row ("a2", "a2.wav", {1}, 2, 0, std::nullopt, {}, std::nullopt)};
    data.projectApplications = {{1, "Live"}, {3, ""}, {50000, "Bitwig Studio"}};
    struct Case
    {
        int order;
        std::vector<std::size_t> positions;
    };
    // The ties resolve to keys "a", "b", "c", at positions 1, 2, 0. Reversing the length order
    // does not reverse them: orders 2 and 3 give the same list.
    for (const auto& c : {Case{0, {3, 1, 2, 0}}, Case{2, {1, 2, 0, 3}}, Case{3, {1, 2, 0, 3}}})
    {
        StudioFilters filters;
        StudioFilePassInput input;
        input.filters = &filters;
        input.sortOrder = c.order;
        const auto result = runStudioFilePass (data, input);
        EXPECT_EQ (result.positions, c.positions) << "order " << c.order;
        // Projects 3 and 7 count as matching although neither adds a program: one has an empty
        // name, the other no entry. Project 50000 has an entry but no row and appears nowhere.
        EXPECT_EQ (result.facets.matchingProjects, (std::vector<std::int64_t>{1, 3, 7})) << "order " << c.order;
        EXPECT_EQ (result.facets.programs, (std::map<std::string, std::int32_t>{{"Live", 2}})) << "order " << c.order;
    }

    // The same rows by key keep that order through their places.
    std::sort (data.samples.begin(), data.samples.end(), [] (const auto& a, const auto& b) { return a.sampleKey < b.sampleKey; });
    StudioFilters filters;
    StudioFilePassInput input;
    input.filters = &filters;
    // The rows now stand as a, a2, b, c. With its two uses a2 still leads, at position 1, and the
    // others follow in the order of their places.
    EXPECT_EQ (runStudioFilePass (data, input).positions, (std::vector<std::size_t>{1, 0, 2, 3}));
}

TEST (StudioFilePass, theColumnsASnapshotHoldsGiveWhatRowsSetUpBareGiveInEveryOrderAndPassAgain)
{
    const auto bare = sampleData();
    auto held = sampleData();
    // The columns are worked out from the rows and applications of this same data. They are const
    // and shared, so samples must not change after this point or the two would no longer agree.
    held.fileColumns = std::make_shared<const StudioFileColumns> (held.samples, held.projectApplications);
    // The second round runs on the same columns again, which shows that a pass leaves nothing
    // behind in them that alters the next one.
    for (int round = 0; round < 2; ++round)
        for (const int order : {0, 1, 2, 3, 5})
            for (const bool inC : {false, true})
            {
                StudioFilters filters;
                if (inC)
                    filters.key = "C major";
                StudioFilePassInput input;
                input.filters = &filters;
                input.sortOrder = order;
                const auto expected = runStudioFilePass (bare, input);
                const auto result = runStudioFilePass (held, input);
                const auto what = "order " + std::to_string (order) + (inC ? " in C major" : "") + " round " + std::to_string (round);
                EXPECT_EQ (result.positions, expected.positions) << what;
                EXPECT_EQ (result.facets.keys, expected.facets.keys) << what;
                EXPECT_EQ (result.facets.programs, expected.facets.programs) << what;
                EXPECT_EQ (result.facets.matchingProjects, expected.facets.matchingProjects) << what;
                EXPECT_EQ (result.keyHidden, expected.keyHidden) << what;
            }
}

TEST (StudioFilePass, rowsOfManyTypeSetsAndVerdictsPassTheTypeAndShotFiltersAndCountTheirFacets)
{
    // Neighbours of one kind and kinds that come back after another, as a read gives them.
    StudioData data;
    // All rows lie in project 1 and differ in clip count, falling from 5 to 1, so the order by
    // uses equals the order of the positions and the expected lists show the filter alone.
    const auto typed = [] (const char* key, std::int64_t clips, std::vector<StudioTypeTag> labels, const char* shot)
    {
        auto r = row (key, key, {1}, clips, 0, std::nullopt, {}, 1.0);
        r.labels = std::move (labels);
        r.sampleTypeCurrent = true;
        r.shotKind = shot;
        return r;
    };
    // "a", "c" and "d" are bass, but "b" stands between them and "d" is a loop. Equal kinds are
    // thus not all neighbours, and a count that only looked at runs of like rows would come out
    // short.
    data.samples = {typed ("a", 5, {{"bass", "file_name"}}, "oneshot"), typed ("b", 4, {{"keys", "file_name"}}, "oneshot"),
                    typed ("c", 3, {{"bass", "file_name"}}, "oneshot"), typed ("d", 2, {{"bass", "file_name"}}, "loop"),
                    typed ("e", 1, {}, "")};
    data.projectApplications = {{1, "Live"}};
    StudioFilters oneShots, bass;
    oneShots.shotTypes = studioTypeBit ("oneshot");
    bass.instrumentTypes = studioTypeBit ("bass");
    struct Case
    {
        const char* what;
        const StudioFilters* filters;
        std::vector<std::size_t> positions;
        std::map<std::string, std::int32_t> typeCounts;
    };
    // Each group of types ignores its own filter. With one-shots chosen, the shot counts still
    // show the loop "d", while bass falls to 2 because "d" is no one-shot. With bass chosen,
    // "keys" keeps its 1, while one-shots fall to 2 because "b" is not bass.
    for (const auto& c : {Case{"one-shots", &oneShots, {0, 1, 2}, {{"bass", 2}, {"keys", 1}, {"loop", 1}, {"oneshot", 3}}},
                          Case{"bass", &bass, {0, 2, 3}, {{"bass", 3}, {"keys", 1}, {"loop", 1}, {"oneshot", 2}}}})
    {
        StudioFilePassInput input;
        input.filters = c.filters;
        const auto result = runStudioFilePass (data, input);
        EXPECT_EQ (result.positions, c.positions) << c.what;
        EXPECT_EQ (result.facets.typeCounts, c.typeCounts) << c.what;
    }
}

TEST (StudioFilePass, withoutAFilterTheRowsPassAndCountAsUnderATestEveryRowPasses)
{
    // A similar grid holding every row tests each row and keeps them all: its result must be
    // the bare one, in every count, also under the type and one-shot filters.
    auto data = sampleData();
    data.samples[0].labels = std::vector<StudioTypeTag>{{"bass", "file_name"}};
    data.samples[0].shotKind = "oneshot";
    data.samples[1].labels = std::vector<StudioTypeTag>{{"keys", "file_name"}};
    data.samples[2].shotKind = "loop";
    // Marks the type verdicts of all rows as current, also for the rows without a label or a shot
    // kind.
    for (auto& r : data.samples)
        r.sampleTypeCurrent = true;
    // All rows get the same value, so the grid neither drops a row nor prefers one.
    std::map<std::int64_t, std::int32_t> everyRow;
    for (std::size_t p = 0; p < data.samples.size(); ++p)
        everyRow[~static_cast<std::int64_t> (p)] = 50;
    StudioFilters none, oneShots, bass;
    oneShots.shotTypes = studioTypeBit ("oneshot");
    bass.instrumentTypes = studioTypeBit ("bass");
    // Order 4 is left out, since it sorts by the similarity that the bare run lacks.
    for (const auto* filters : {&none, &oneShots, &bass})
        for (const int order : {0, 1, 2, 3})
        {
            StudioFilePassInput input;
            input.filters = filters;
            input.sortOrder = order;
            // Has to run before the map is set: both runs share one input, and the map is the only
            // difference between them.
            const auto bare = runStudioFilePass (data, input);
            input.similarity = &everyRow;
            const auto tested = runStudioFilePass (data, input);
            const auto what = "filter " + std::to_string (filters == &none ? 0 : filters == &oneShots ? 1 : 2) + " order "
                              + std::to_string (order);
            EXPECT_EQ (tested.positions, bare.positions) << what;
            EXPECT_EQ (tested.facets.keys, bare.facets.keys) << what;
            EXPECT_EQ (tested.facets.programs, bare.facets.programs) << what;
            EXPECT_EQ (tested.facets.typeCounts, bare.facets.typeCounts) << what;
            EXPECT_EQ (tested.facets.several, bare.facets.several) << what;
            EXPECT_EQ (tested.facets.matchingProjects, bare.facets.matchingProjects) << what;
            EXPECT_EQ (std::make_tuple (tested.keyHidden, tested.clipUses, tested.instrumentUses, tested.filesWithKnownKey),
                       std::make_tuple (bare.keyHidden, bare.clipUses, bare.instrumentUses, bare.filesWithKnownKey))
                << what;
        }
    // Checks one result against a fixed list, because two runs that agree could still both be
    // wrong. The braces set the filters and leave the other members at their defaults.
    const auto result = runStudioFilePass (data, StudioFilePassInput{&bass});
    EXPECT_EQ (result.positions, (std::vector<std::size_t>{0})) << "the bass filter keeps the bass row alone";
}
