// The pattern filter: which groups pass, how every facet counts the groups
// that pass all tests but its own, which groups count as hidden for want of a
// fact, the scope, restriction and no-notes rules, and the sort orders.

#include "App/FilterStudio/StudioModel.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// An optional left empty becomes an unknown fact with the reason "x", the case the hidden counts
// are about. keyFit is a mask with one bit per key. Project slots, application bits and packed
// facts are left unset, so groups from here are the ones "made by hand".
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
    // Each kind of gap appears once: group 3 has neither length nor key fit and is the one of
    // another program, group 4 has no tempo. Groups 1 and 4 fit C major, 2 fits A minor, 5 fits
    // both.
    model.groups = {group (1, 10, 1, 120.0, 1 << 0),
                    group (2, 10, 2, 95.0, std::int64_t (1) << 21),
                    group (3, 11, std::nullopt, 120.0, std::nullopt, "Bitwig Studio"),
                    group (4, 12, 1, std::nullopt, 1 << 0),
                    group (5, 12, 1, 128.0, (1 << 0) | (std::int64_t (1) << 21))};
    // Group 5 is the one with more than one member and project: it alone passes "several", and its
    // members 6 and 7 are ids that are no representative.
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
    // With length 1, group 2 fails on a known length of 2 and is not hidden, while group 3 has no
    // length and is counted as hidden. "H major" lets no group pass, yet group 3 still counts as
    // hidden, because its key fit is unknown.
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
    // Group 2 fails both the length and the key, and group 3 lacks both, so neither shows up in
    // the facets checked below; the counts come from groups 1, 4 and 5.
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
    EXPECT_EQ (facets.matchingProjects, (std::vector<std::int64_t>{10, 12, 13}));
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
    // The scope is left out of this list, as a facet leaves out its own filter: groups 4 and 5 add
    // projects 12 and 13. Project 10 comes from group 2, since group 1 is held back.
    EXPECT_EQ (facets.matchingProjects, (std::vector<std::int64_t>{10, 11, 12, 13}));
    // Unlike the projects, the programs do keep to the scope: of the Live groups, group 2 alone
    // counts.
    EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Bitwig Studio", 1}, {"Live", 1}}));

    filters.includeWithoutNotes = true;
    EXPECT_EQ (idsOf (model.filterGroups (filters, 99, facets)), (std::vector<std::int64_t>{1, 2, 3}));

    StudioFilters restricted;
    restricted.clipRestrictionActive = true;
    // 6 is a member of group 5 and not its representative: one listed member is enough to let the
    // whole group in.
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
    // Order 0 puts group 5 with its three members first. Order 1 goes by name, where 2 and 4 share
    // "a". Order 2 goes by length: 1, 4 and 5 have 1, group 2 has 2, and group 3 without a length
    // comes last. Orders 4 and 6 fall back to the id here.
    for (const auto& c : {Case{0, {5, 1, 2, 3, 4}}, Case{1, {2, 4, 1, 3, 5}}, Case{2, {1, 4, 5, 2, 3}},
                          Case{3, {2, 1, 4, 5, 3}}, Case{4, {1, 2, 3, 4, 5}}, Case{6, {1, 2, 3, 4, 5}}})
    {
        StudioFacetCounts facets;
        EXPECT_EQ (idsOf (model.filterGroups ({}, c.order, facets)), c.ids) << "order " << c.order;
    }

    StudioFilters similar;
    similar.groupRestrictionActive = true;
    // Order 4 sorts by these numbers, highest first: 5 with 90, then 1 and 3, which tie at 70 and
    // go by id although 3 is listed first. Groups not listed are left out.
    similar.groupRestriction = {{3, 70}, {5, 90}, {1, 70}};
    StudioFacetCounts facets;
    EXPECT_EQ (idsOf (model.filterGroups (similar, 4, facets)), (std::vector<std::int64_t>{5, 1, 3}));

    // Groups out of representative order, and groups with their packed facts, keep the count
    // order and its ties.
    auto reversed = model;
    std::reverse (reversed.groups.begin(), reversed.groups.end());
    // The copies are taken before the facts are made, so that model and reversed stay without
    // them. packedReversed is packed after the reversal, since facts belong to the groups as they
    // then stand.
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
    // A slot is an index into this list, so project 12 is slot 2 and 13 is slot 3.
    placed.projectIds = {10, 11, 12, 13};
    placed.applicationNames = {"Live", "Bitwig Studio"};
    placed.kindNames = {"notes"};
    for (std::size_t g = 2; g < placed.groups.size(); ++g)
    {
        auto& group = placed.groups[g];
        for (const auto project : group.projects)
            group.projectSlots.push_back (
                (std::uint32_t) (std::find (placed.projectIds.begin(), placed.projectIds.end(), project) - placed.projectIds.begin()));
        // One bit per entry of applicationNames: Live is bit 0, so 1, and Bitwig Studio bit 1, so
        // 2. A group of sampleModel has one application, so a choice between the two is enough.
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
    // The band keeps groups 1, 3 and 5, which already cover the four projects. The scope of
    // project 11 narrows the groups, but the project list ignores it. "audio" fails every group on
    // its kind, a test the project list does apply, so no project is left.
    const struct
    {
        const char* what;
        const StudioFilters* filters;
        std::vector<std::int64_t> projects;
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
    // No calculation is passed, so no fingerprint counts as recorded and each clip forms its own
    // group though grouping is on.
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
    // projectIds is ascending, so project 7 of clip 2 takes slot 0 although clip 1 brought project
    // 40 first.
    EXPECT_EQ (built.groups[1].projectSlots, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ (built.groups[1].applicationBits, 2u);
    // Kinds keep the order they are met in: "notes" comes with clip 1 and takes slot 0, "audio"
    // with clip 3 takes slot 1.
    EXPECT_EQ (built.groups[2].kindSlot, 1);
    StudioFacetCounts facets;
    built.filterGroups ({}, 0, facets);
    EXPECT_EQ (facets.matchingProjects, (std::vector<std::int64_t>{7, 40}));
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
    // A second project for group 1 makes it the one "yes" under several, and lets the project list
    // show that a passing group gives all its projects.
    model.groups[0].projects = {10, 16};
    model.groups[0].projectCount = 2;
    model.groups[5].name.clear();
    auto packed = model;
    // The ids run from 10 to 16 without a gap, so project - 10 below is the slot: project 16 is
    // slot 6.
    packed.projectIds = {10, 11, 12, 13, 14, 15, 16};
    for (auto& g : packed.groups)
        for (const auto project : g.projects)
            g.projectSlots.push_back ((std::uint32_t) (project - 10));
    // Called after the slots are set, since the facts are made from the groups as they stand; a
    // later change to a group would need another call.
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
        // Without the length test groups 1 and 2 pass, with lengths 1 and 2. Group 4 has length 3
        // but fails the tempo too, and 6 fails the key, so 3 and 4 are missing.
        EXPECT_EQ (facets.lengths, (std::map<std::string, std::int32_t>{{"1", 1}, {"2", 1}})) << m.what;
        EXPECT_EQ (facets.tempos, (std::map<std::string, std::int32_t>{{"120", 1}, {"95", 1}})) << m.what;
        // Group 3 fails the tempo alone, so its 95 counts here as band 1 beside band 2 of group 1.
        EXPECT_EQ (facets.tempoBands, (std::map<std::int32_t, std::int32_t>{{1, 1}, {2, 1}})) << m.what;
        // Group 5 fails the key alone and brings in A minor; the key of group 6 is missing because
        // its length fails as well.
        EXPECT_EQ (facets.keys, (std::map<std::string, std::int32_t>{{"A minor", 1}, {"C major", 1}})) << m.what;
        EXPECT_EQ (facets.programs, (std::map<std::string, std::int32_t>{{"Live", 1}})) << m.what;
        EXPECT_EQ (facets.several, (std::map<std::string, std::int32_t>{{"yes", 1}})) << m.what;
        EXPECT_EQ (facets.kinds, (std::map<std::string, std::int32_t>{{"notes", 1}})) << m.what;
        EXPECT_EQ (facets.unnamed, 0) << m.what << ": the unnamed group fails two tests";
        EXPECT_EQ (facets.typesTotal, 1) << m.what;
        EXPECT_EQ (facets.matchingProjects, (std::vector<std::int64_t>{10, 16})) << m.what;
        EXPECT_EQ (facets.hiddenAll, 0) << m.what;
    }

    // Every filter alone gives the same counts from the packed facts as from the groups.
    StudioFilters none, tempo, program, several, unnamed, kind, length;
    tempo.tempo = 95.0;
    program.program = "Live";
    several.several = true;
    unnamed.hideUnnamed = true;
    kind.kind = "notes";
    // Length 7 is held by no group: the result is empty, yet the length facets must still agree,
    // as they leave that filter out.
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

namespace
{
/** The model's groups as the model forms them: every project, kind and application placed,
    and the packed facts made. */
StudioModel placedCopy (const StudioModel& plain)
{
    auto placed = plain;
    // Gathered from the groups, sorted and freed of duplicates, because the slots below are found
    // with lower_bound and must be the same for the same project.
    placed.projectIds.clear();
    for (const auto& g : placed.groups)
        placed.projectIds.insert (placed.projectIds.end(), g.projects.begin(), g.projects.end());
    std::sort (placed.projectIds.begin(), placed.projectIds.end());
    placed.projectIds.erase (std::unique (placed.projectIds.begin(), placed.projectIds.end()), placed.projectIds.end());
    // Gives a name's index and appends the name if it is new: Live, REAPER, Live give 0, 1, 0. The
    // list only grows, so an index given out stays good.
    const auto placeOf = [] (std::vector<std::string>& names, const std::string& name)
    {
        const auto at = std::find (names.begin(), names.end(), name);
        if (at != names.end())
            return (int) (at - names.begin());
        names.push_back (name);
        return (int) names.size() - 1;
    };
    for (auto& g : placed.groups)
    {
        g.projectSlots.clear();
        for (const auto project : g.projects)
            g.projectSlots.push_back ((std::uint32_t) (std::lower_bound (placed.projectIds.begin(), placed.projectIds.end(), project)
                                                       - placed.projectIds.begin()));
        g.kindSlot = (std::int16_t) placeOf (placed.kindNames, g.kind);
        // The bits are cleared first, then set one per application. The word has 64 of them, so
        // the shift needs an index below 64; the tests here use at most three names.
        g.applicationBits = 0;
        for (const auto& application : g.applications)
            g.applicationBits |= std::uint64_t (1) << placeOf (placed.applicationNames, application);
    }
    buildStudioGroupFacts (placed);
    return placed;
}

// Compares the counts field by field with EXPECT, so one run names each facet that differs. A new
// field needs a line here, or a difference in it goes unseen. The text in what tells which filter
// and order failed.
void expectSameFacets (const StudioFacetCounts& a, const StudioFacetCounts& b, const std::string& what)
{
    EXPECT_EQ (a.kinds, b.kinds) << what;
    EXPECT_EQ (a.lengths, b.lengths) << what;
    EXPECT_EQ (a.pitches, b.pitches) << what;
    EXPECT_EQ (a.tempos, b.tempos) << what;
    EXPECT_EQ (a.tempoBands, b.tempoBands) << what;
    EXPECT_EQ (a.keys, b.keys) << what;
    EXPECT_EQ (a.programs, b.programs) << what;
    EXPECT_EQ (a.several, b.several) << what;
    EXPECT_EQ (a.unnamed, b.unnamed) << what;
    EXPECT_EQ (a.typeCounts, b.typeCounts) << what;
    EXPECT_EQ (a.typesKnown, b.typesKnown) << what;
    EXPECT_EQ (a.typesTotal, b.typesTotal) << what;
    EXPECT_EQ (a.noType, b.noType) << what;
    EXPECT_EQ (a.hiddenAll, b.hiddenAll) << what;
    EXPECT_EQ (a.hiddenWithoutLength, b.hiddenWithoutLength) << what;
    EXPECT_EQ (a.hiddenWithoutPitch, b.hiddenWithoutPitch) << what;
    EXPECT_EQ (a.hiddenWithoutTempo, b.hiddenWithoutTempo) << what;
    EXPECT_EQ (a.hiddenWithoutKey, b.hiddenWithoutKey) << what;
    EXPECT_EQ (a.hiddenWithoutNotes, b.hiddenWithoutNotes) << what;
    EXPECT_EQ (a.matchingProjects, b.matchingProjects) << what;
}
} // namespace

TEST (StudioPatternFilter, aLibraryOfManyGroupsCountsAndKeepsAlikeFromItsPackedFactsAndFromTheGroups)
{
    // 600 groups in 40 projects: each group in three projects that share the tempo, so that
    // whole projects pass or fail a tempo; lengths, pitches, keys, names, types, applications
    // and empty groups vary at other strides. Groups made by hand are counted one by one; the
    // same groups placed count by their classes and find their projects by either road.
    StudioModel plain;
    const char* const applications[] = {"Live", "REAPER", "Bitwig Studio"};
    for (std::int64_t i = 1; i <= 600; ++i)
    {
        const auto project = 100 + i % 40;
        // Indexed by project % 5. The other projects of a group lie at steps of 10 and 20, wrapped
        // at 40, all multiples of 5, so they share its tempo: group 1 in project 101 takes 98.
        const double tempos[] = {86.0, 98.0, 120.0, 128.0, 140.0};
        // Facts are missing at strides 9, 11 and 13, which share no factor, so gaps occur alone
        // and together: group 99 has neither length nor tempo. The key fit is kept below 2 to the
        // 24th and so uses bits 0 to 23.
        auto g = group (i, project, i % 9 == 0 ? std::optional<std::int32_t>() : std::optional<std::int32_t> ((std::int32_t) (i % 7)),
                        i % 11 == 0 ? std::optional<double>() : std::optional<double> (tempos[project % 5]),
                        i % 13 == 0 ? std::optional<std::int64_t>() : std::optional<std::int64_t> ((i * 2654435761) % 16777216),
                        applications[project % 3]);
        g.projects = {project, 100 + (project + 10) % 40, 100 + (project + 20) % 40};
        std::sort (g.projects.begin(), g.projects.end());
        // Every fourth group is cut down to one project. After the sort that is the one with the
        // lowest id, and the loop below then adds the application for that one alone.
        g.projectCount = i % 4 == 0 ? 1 : 3;
        if (g.projectCount == 1)
            g.projects.resize (1);
        for (const auto p : g.projects)
            g.applications.insert (applications[p % 3]);
        // Just the number of members matters, for order 0 and the member sum, so the id is
        // repeated: group 4 gets five copies of 4.
        g.members.assign ((std::size_t) (1 + i % 5), i);
        g.pitchRange = i % 17 == 0 ? BucketFact::unknown ("x") : BucketFact::of ((std::int32_t) (i % 4), ValueOrigin::computed);
        if (i % 6 == 0)
            g.name.clear();
        g.typeBits = (StudioTypeSet) (i % 3 == 0 ? 1u : 2u);
        g.hasTypes = i % 19 != 0;
        // Groups at multiples of 23 are empty and held back unless a filter sets
        // includeWithoutNotes, as the case with hideUnnamed does.
        g.noNotes = i % 23 == 0;
        plain.groups.push_back (std::move (g));
    }
    const auto placed = placedCopy (plain);
    ASSERT_EQ (placed.groupFacts.size(), placed.groups.size());
    // Every third group without its places, as a group set by hand beside the model's: both
    // kinds give projects, which each count once.
    auto mixed = placed;
    // The slots are cleared after placing, so the facts copied from placed no longer match and are
    // made anew below.
    for (std::size_t g = 0; g < mixed.groups.size(); g += 3)
        mixed.groups[g].projectSlots.clear();
    buildStudioGroupFacts (mixed);

    const struct
    {
        const char* what;
        std::function<void (StudioFilters&)> set;
    } cases[] = {
        {"no filter", [] (StudioFilters&) {}},
        {"the kind", [] (StudioFilters& f) { f.kind = "notes"; }},
        {"a kind no group has", [] (StudioFilters& f) { f.kind = "audio"; }},
        {"tempo band", [] (StudioFilters& f) { f.tempoBand = 2; }},
        {"tempo band and key", [] (StudioFilters& f)
         {
             f.tempoBand = 2;
             f.key = "C major";
         }},
        {"an exact tempo few projects have", [] (StudioFilters& f) { f.tempo = 86.0; }},
        {"length and pitch", [] (StudioFilters& f)
         {
             f.length = 3;
             f.pitch = 1;
         }},
        {"program and several", [] (StudioFilters& f)
         {
             f.program = "REAPER";
             f.several = true;
         }},
        {"unnamed hidden, with the empty ones", [] (StudioFilters& f)
         {
             f.hideUnnamed = true;
             f.includeWithoutNotes = true;
         }},
        {"scope", [] (StudioFilters& f)
         {
             f.projectScopeActive = true;
             f.projectScope = {101, 102, 117};
             f.key = "A minor";
         }},
        {"similar groups", [] (StudioFilters& f)
         {
             f.groupRestrictionActive = true;
             f.groupRestriction = {{5, 80}, {42, 95}, {300, 80}};
         }},
    };
    for (const auto& c : cases)
    {
        StudioFilters filters;
        c.set (filters);
        // By member count, by name, and by the numbers of the group restriction; in the other
        // cases order 4 comes down to the id.
        for (const int order : {0, 1, 4})
        {
            const auto what = std::string (c.what) + ", order " + std::to_string (order);
            StudioFacetCounts a, b, byId;
            const auto plainIds = idsOf (plain.filterGroups (filters, order, a));
            EXPECT_EQ (plainIds, idsOf (placed.filterGroups (filters, order, b))) << what;
            expectSameFacets (a, b, what);
            StudioFacetCounts m;
            EXPECT_EQ (plainIds, idsOf (mixed.filterGroups (filters, order, m))) << what;
            expectSameFacets (a, m, what + ", partly placed");
            // By id, as the tiles view takes them: the same groups in the same order, and their members.
            StudioKeptGroups kept;
            // When kept is passed, the groups are written there by id and the returned list stays
            // empty.
            EXPECT_TRUE (placed.filterGroups (filters, order, byId, &kept).empty()) << what;
            EXPECT_EQ (kept.ids, plainIds) << what;
            std::int64_t members = 0;
            // Ids start at 1 and the groups were added in that order, so the group with a given id
            // sits at index id - 1.
            for (const auto id : plainIds)
                members += (std::int64_t) plain.groups[(std::size_t) (id - 1)].members.size();
            EXPECT_EQ (kept.members, members) << what;
            expectSameFacets (a, byId, what);
        }
    }
}

TEST (StudioPatternFilter, groupsPastTheCountClassesTheFactsHoldAreCountedOneByOne)
{
    // Every group a type set of its own: past a few thousand classes the later groups count by
    // themselves, and the counts stay those of the groups made by hand.
    StudioModel plain;
    for (std::int64_t i = 1; i <= 5000; ++i)
    {
        auto g = group (i, 10 + i % 7, 1, 120.0, 1);
        // i differs for each group, so no two groups can share a class and 5000 are asked for.
        g.typeBits = (StudioTypeSet) i;
        plain.groups.push_back (std::move (g));
    }
    const auto placed = placedCopy (plain);
    // Shows that the classes ran out; were there as many as groups, the one-by-one path would not
    // be tested.
    EXPECT_LT (placed.countClassGroups.size(), placed.groups.size());
    StudioFilters none, length;
    // No group has length 2, so nothing passes, but the length facet still counts all 5000 groups
    // under "1".
    length.length = 2;
    for (const auto* filters : {&none, &length})
    {
        StudioFacetCounts a, b;
        EXPECT_EQ (idsOf (plain.filterGroups (*filters, 0, a)), idsOf (placed.filterGroups (*filters, 0, b)));
        expectSameFacets (a, b, filters == &none ? "no filter" : "length");
    }
}
