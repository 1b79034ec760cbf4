// The pattern filter: which groups pass, how every facet counts the groups
// that pass all tests but its own, which groups count as hidden for want of a
// fact, the scope, restriction and no-notes rules, and the sort orders.

#include "App/FilterStudio/StudioModel.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

StudioClipGroup group (std::int64_t id, std::int64_t project, std::optional<std::int32_t> length,
                       std::optional<double> tempo, std::optional<std::int64_t> keyFit, const char* app = "Live")
{
    StudioClipGroup g;
    g.representativeId = id;
    g.members = {id};
    g.projectCount = 1;
    g.projects = {project};
    g.name = "clip " + std::to_string (id);
    g.kind = "notes";
    g.applications = {app};
    g.length = length.has_value() ? BucketFact::of (*length, ValueOrigin::computed) : BucketFact::unknown ("x");
    g.pitchRange = BucketFact::of (2, ValueOrigin::computed);
    g.tempo = tempo.has_value() ? KnownNumber::of (*tempo, ValueOrigin::file) : KnownNumber::unknown ("x");
    g.keyFit = keyFit.has_value() ? KnownInteger::of (*keyFit, ValueOrigin::computed) : KnownInteger::unknown ("x");
    return g;
}

std::vector<std::int64_t> idsOf (const std::vector<const StudioClipGroup*>& groups)
{
    std::vector<std::int64_t> ids;
    for (const auto* g : groups)
        ids.push_back (g->representativeId);
    return ids;
}

/** Five groups: C major bit 0, A minor bit 21. */
StudioModel sampleModel()
{
    StudioModel model;
    model.groups = {group (1, 10, 1, 120.0, 1 << 0),
                    group (2, 10, 2, 95.0, std::int64_t (1) << 21),
                    group (3, 11, std::nullopt, 120.0, std::nullopt, "Bitwig Studio"),
                    group (4, 12, 1, std::nullopt, 1 << 0),
                    group (5, 12, 1, 128.0, (1 << 0) | (std::int64_t (1) << 21))};
    model.groups[4].members = {5, 6, 7};
    model.groups[4].projects = {12, 13};
    model.groups[4].projectCount = 2;
    return model;
}
} // namespace

TEST (StudioPatternFilter, eachFilterPassesItsGroupsAndCountsWhatIsHiddenForWantOfAFact)
{
    struct Case
    {
        const char* what;
        std::function<void (StudioFilters&)> set;
        std::vector<std::int64_t> passing;
        std::int32_t hiddenAll, hiddenLength, hiddenTempo, hiddenKey;
    };
    const std::vector<Case> cases{
        {"no filter", [] (StudioFilters&) {}, {1, 2, 3, 4, 5}, 0, 0, 0, 0},
        {"length 1", [] (StudioFilters& f) { f.length = 1; }, {1, 4, 5}, 1, 1, 0, 0},
        {"tempo band 2", [] (StudioFilters& f) { f.tempoBand = 2; }, {1, 3, 5}, 1, 0, 1, 0},
        {"exact tempo 95", [] (StudioFilters& f) { f.tempo = 95.0; }, {2}, 1, 0, 1, 0},
        {"A minor", [] (StudioFilters& f) { f.key = "A minor"; }, {2, 5}, 1, 0, 0, 1},
        {"a key that is no key", [] (StudioFilters& f) { f.key = "H major"; }, {}, 1, 0, 0, 1},
        {"program", [] (StudioFilters& f) { f.program = "Bitwig Studio"; }, {3}, 0, 0, 0, 0},
        // Group 3 lacks the length but fails the program too: not hidden for want of a fact.
        {"length and program", [] (StudioFilters& f)
         {
             f.length = 1;
             f.program = "Live";
         },
         {1, 4, 5}, 0, 0, 0, 0},
        {"several", [] (StudioFilters& f) { f.several = true; }, {5}, 0, 0, 0, 0},
    };
    const auto model = sampleModel();
    for (const auto& c : cases)
    {
        StudioFilters filters;
        c.set (filters);
        StudioFacetCounts facets;
        const auto result = model.filterGroups (filters, 99, facets);
        EXPECT_EQ (idsOf (result), c.passing) << c.what;
        EXPECT_EQ (facets.hiddenAll, c.hiddenAll) << c.what;
        EXPECT_EQ (facets.hiddenWithoutLength, c.hiddenLength) << c.what;
        EXPECT_EQ (facets.hiddenWithoutTempo, c.hiddenTempo) << c.what;
        EXPECT_EQ (facets.hiddenWithoutKey, c.hiddenKey) << c.what;
    }
}

TEST (StudioPatternFilter, aFacetCountsTheGroupsThatPassEveryTestButItsOwn)
{
    const auto model = sampleModel();
    StudioFilters filters;
    filters.length = 1;
    filters.key = "C major";
    StudioFacetCounts facets;
    EXPECT_EQ (idsOf (model.filterGroups (filters, 99, facets)), (std::vector<std::int64_t>{1, 4, 5}));

    // Lengths leave the length filter out: group 2 (C major? no) is not counted, 1, 4, 5 are.
    EXPECT_EQ (facets.lengths, (std::map<std::string, std::int32_t>{{"1", 3}}));
    // Keys leave the key filter out but keep the length: groups 1, 4 (C), 5 (C and A minor).
    EXPECT_EQ (facets.keys, (std::map<std::string, std::int32_t>{{"A minor", 1}, {"C major", 3}}));
    // Tempos need a known tempo: group 4 has none.
    EXPECT_EQ (facets.tempos, (std::map<std::string, std::int32_t>{{"120", 1}, {"128", 1}}));
    EXPECT_EQ (facets.tempoBands, (std::map<std::int32_t, std::int32_t>{{2, 2}}));
    EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Live", 3}}));
    EXPECT_EQ (facets.several, (std::map<std::string, std::int32_t>{{"no", 2}, {"yes", 1}}));
    EXPECT_EQ (facets.kinds, (std::map<std::string, std::int32_t>{{"notes", 3}}));
    EXPECT_EQ (facets.matchingProjects, (std::set<std::int64_t>{10, 12, 13}));
    EXPECT_EQ (facets.typesTotal, 3);
}

TEST (StudioPatternFilter, scopeRestrictionsAndGroupsWithoutNotes)
{
    auto model = sampleModel();
    model.groups[0].noNotes = true;

    StudioFilters filters;
    filters.projectScopeActive = true;
    filters.projectScope = {10, 11};
    StudioFacetCounts facets;
    // Group 1 has no notes, 4 and 5 lie outside the scope but still give their projects.
    EXPECT_EQ (idsOf (model.filterGroups (filters, 99, facets)), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ (facets.hiddenWithoutNotes, 1);
    EXPECT_EQ (facets.matchingProjects, (std::set<std::int64_t>{10, 11, 12, 13}));
    EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Bitwig Studio", 1}, {"Live", 1}}));

    filters.includeWithoutNotes = true;
    EXPECT_EQ (idsOf (model.filterGroups (filters, 99, facets)), (std::vector<std::int64_t>{1, 2, 3}));

    StudioFilters restricted;
    restricted.clipRestrictionActive = true;
    restricted.clipRestriction = {6, 2};
    EXPECT_EQ (idsOf (model.filterGroups (restricted, 99, facets)), (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Live", 2}})) << "skipped groups count nowhere";
}

TEST (StudioPatternFilter, sortOrdersBreakTiesByRepresentativeId)
{
    auto model = sampleModel();
    model.groups[1].name = "a";
    model.groups[3].name = "a";
    struct Case
    {
        int order;
        std::vector<std::int64_t> ids;
    };
    for (const auto& c : {Case{0, {5, 1, 2, 3, 4}}, Case{1, {2, 4, 1, 3, 5}}, Case{2, {1, 4, 5, 2, 3}},
                          Case{3, {2, 1, 4, 5, 3}}, Case{4, {1, 2, 3, 4, 5}}, Case{6, {1, 2, 3, 4, 5}}})
    {
        StudioFacetCounts facets;
        EXPECT_EQ (idsOf (model.filterGroups ({}, c.order, facets)), c.ids) << "order " << c.order;
    }

    StudioFilters similar;
    similar.groupRestrictionActive = true;
    similar.groupRestriction = {{3, 70}, {5, 90}, {1, 70}};
    StudioFacetCounts facets;
    EXPECT_EQ (idsOf (model.filterGroups (similar, 4, facets)), (std::vector<std::int64_t>{5, 1, 3}));

    // Groups out of representative order, and groups with their packed facts, keep the count
    // order and its ties.
    auto reversed = model;
    std::reverse (reversed.groups.begin(), reversed.groups.end());
    auto packed = model, packedReversed = reversed;
    buildStudioGroupFacts (packed);
    buildStudioGroupFacts (packedReversed);
    const struct
    {
        const char* what;
        const StudioModel* model;
    } models[] = {{"reversed", &reversed}, {"packed", &packed}, {"packed and reversed", &packedReversed}};
    for (const auto& m : models)
    {
        StudioFacetCounts counts;
        EXPECT_EQ (idsOf (m.model->filterGroups ({}, 0, counts)), (std::vector<std::int64_t>{5, 1, 2, 3, 4})) << m.what;
    }
}

TEST (StudioPatternFilter, groupsFormedByTheModelGiveTheSameProjectsAndCountsAsGroupsMadeByHand)
{
    // The model's groups carry the places of their projects, applications and kind; groups
    // made without them (here: the first two) must count alike, and both together the same.
    const auto plain = sampleModel();
    auto placed = sampleModel();
    placed.projectIds = {10, 11, 12, 13};
    placed.applicationNames = {"Live", "Bitwig Studio"};
    placed.kindNames = {"notes"};
    for (std::size_t g = 2; g < placed.groups.size(); ++g)
    {
        auto& group = placed.groups[g];
        for (const auto project : group.projects)
            group.projectSlots.push_back (
                (std::uint32_t) (std::find (placed.projectIds.begin(), placed.projectIds.end(), project) - placed.projectIds.begin()));
        group.applicationBits = group.applications.count ("Live") > 0 ? 1 : 2;
        group.kindSlot = 0;
    }

    StudioFilters none, lengthAndKey, band, scoped, notes, audio;
    lengthAndKey.length = 1;
    lengthAndKey.key = "C major";
    band.tempoBand = 2;
    scoped.projectScopeActive = true;
    scoped.projectScope = {11};
    notes.kind = "notes";
    audio.kind = "audio";
    const struct
    {
        const char* what;
        const StudioFilters* filters;
        std::set<std::int64_t> projects;
    } cases[] = {{"no filter", &none, {10, 11, 12, 13}},
                 {"length and key", &lengthAndKey, {10, 12, 13}},
                 {"tempo band", &band, {10, 11, 12, 13}},
                 {"scope", &scoped, {10, 11, 12, 13}},
                 {"the kind of every group", &notes, {10, 11, 12, 13}},
                 {"a kind no group has", &audio, {}}};
    for (const auto& c : cases)
    {
        StudioFacetCounts a, b;
        EXPECT_EQ (idsOf (plain.filterGroups (*c.filters, 0, a)), idsOf (placed.filterGroups (*c.filters, 0, b))) << c.what;
        EXPECT_EQ (b.matchingProjects, c.projects) << c.what;
        EXPECT_EQ (a.matchingProjects, b.matchingProjects) << c.what;
        EXPECT_EQ (a.programs, b.programs) << c.what;
        EXPECT_EQ (a.kinds, b.kinds) << c.what;
        EXPECT_EQ (a.several, b.several) << c.what;
        EXPECT_EQ (a.tempos, b.tempos) << c.what;
    }

    // A model built from clips gives each group its places.
    StudioModel built;
    std::vector<StudioClipRow> clips (3);
    const std::int64_t projectOf[] = {40, 7, 40};
    for (std::size_t i = 0; i < clips.size(); ++i)
    {
        clips[i].id = (std::int64_t) i + 1;
        clips[i].projectId = projectOf[i];
        clips[i].contentKind = i == 2 ? "audio" : "notes";
        clips[i].applicationName = i == 1 ? "REAPER" : "Live";
    }
    built.build (std::move (clips), {}, true);
    EXPECT_EQ (built.projectIds, (std::vector<std::int64_t>{7, 40}));
    ASSERT_EQ (built.groups.size(), 3u);
    EXPECT_EQ (built.groups[1].projectSlots, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ (built.groups[1].applicationBits, 2u);
    EXPECT_EQ (built.groups[2].kindSlot, 1);
    StudioFacetCounts facets;
    built.filterGroups ({}, 0, facets);
    EXPECT_EQ (facets.matchingProjects, (std::set<std::int64_t>{7, 40}));
    EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Live", 2}, {"REAPER", 1}}));
    EXPECT_EQ (facets.kinds, (std::map<std::string, std::int32_t>{{"audio", 1}, {"notes", 2}}));
    EXPECT_EQ (idsOf (built.filterGroups (audio, 0, facets)), (std::vector<std::int64_t>{3}));
}

TEST (StudioPatternFilter, aGroupFailingOneTestCountsOnlyForThatFacetAndOneFailingTwoCountsNowhere)
{
    // Filters: length 1, tempo band 2 (110 to 129), C major. Group 1 passes all, 2 fails the
    // length, 3 the tempo, 4 the length and the tempo, 5 the key, 6 the length and the key.
    StudioModel model;
    model.groups = {group (1, 10, 1, 120.0, 1 << 0),
                    group (2, 11, 2, 125.0, 1 << 0),
                    group (3, 12, 1, 95.0, 1 << 0),
                    group (4, 13, 3, 140.0, 1 << 0),
                    group (5, 14, 1, 112.0, std::int64_t (1) << 21),
                    group (6, 15, 4, 128.0, std::int64_t (1) << 14)};
    model.groups[0].projects = {10, 16};
    model.groups[0].projectCount = 2;
    model.groups[5].name.clear();
    auto packed = model;
    packed.projectIds = {10, 11, 12, 13, 14, 15, 16};
    for (auto& g : packed.groups)
        for (const auto project : g.projects)
            g.projectSlots.push_back ((std::uint32_t) (project - 10));
    buildStudioGroupFacts (packed);
    ASSERT_EQ (packed.groupFacts.size(), packed.groups.size());
    EXPECT_EQ (packed.tempoValues, (std::vector<double>{120.0, 125.0, 95.0, 140.0, 112.0, 128.0}));

    StudioFilters filters;
    filters.length = 1;
    filters.tempoBand = 2;
    filters.key = "C major";
    const struct
    {
        const char* what;
        const StudioModel* model;
    } models[] = {{"groups made by hand", &model}, {"groups with their packed facts", &packed}};
    for (const auto& m : models)
    {
        StudioFacetCounts facets;
        EXPECT_EQ (idsOf (m.model->filterGroups (filters, 0, facets)), (std::vector<std::int64_t>{1})) << m.what;
        EXPECT_EQ (facets.lengths, (std::map<std::string, std::int32_t>{{"1", 1}, {"2", 1}})) << m.what;
        EXPECT_EQ (facets.tempos, (std::map<std::string, std::int32_t>{{"120", 1}, {"95", 1}})) << m.what;
        EXPECT_EQ (facets.tempoBands, (std::map<std::int32_t, std::int32_t>{{1, 1}, {2, 1}})) << m.what;
        EXPECT_EQ (facets.keys, (std::map<std::string, std::int32_t>{{"A minor", 1}, {"C major", 1}})) << m.what;
        EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Live", 1}})) << m.what;
        EXPECT_EQ (facets.several, (std::map<std::string, std::int32_t>{{"yes", 1}})) << m.what;
        EXPECT_EQ (facets.kinds, (std::map<std::string, std::int32_t>{{"notes", 1}})) << m.what;
        EXPECT_EQ (facets.unnamed, 0) << m.what << ": the unnamed group fails two tests";
        EXPECT_EQ (facets.typesTotal, 1) << m.what;
        EXPECT_EQ (facets.matchingProjects, (std::set<std::int64_t>{10, 16})) << m.what;
        EXPECT_EQ (facets.hiddenAll, 0) << m.what;
    }

    // Every filter alone gives the same counts from the packed facts as from the groups.
    StudioFilters none, tempo, program, several, unnamed, kind, length;
    tempo.tempo = 95.0;
    program.program = "Live";
    several.several = true;
    unnamed.hideUnnamed = true;
    kind.kind = "notes";
    length.length = 7;
    for (const auto* f : {&none, &tempo, &program, &several, &unnamed, &kind, &length})
    {
        StudioFacetCounts a, b;
        EXPECT_EQ (idsOf (model.filterGroups (*f, 0, a)), idsOf (packed.filterGroups (*f, 0, b)));
        EXPECT_EQ (a.lengths, b.lengths);
        EXPECT_EQ (a.tempos, b.tempos);
        EXPECT_EQ (a.tempoBands, b.tempoBands);
        EXPECT_EQ (a.keys, b.keys);
        EXPECT_EQ (a.programs, b.programs);
        EXPECT_EQ (a.several, b.several);
        EXPECT_EQ (a.unnamed, b.unnamed);
        EXPECT_EQ (a.matchingProjects, b.matchingProjects);
        EXPECT_EQ (a.hiddenAll, b.hiddenAll);
    }
}
