// The pattern model: which clips group together, how the members' facts
// join (length, pitch, tempo, key, key fit, types, notes), the reasons of
// calculations a project did not record at the table's version, and the
// widening of clip ids to whole groups.

#include "App/FilterStudio/StudioModel.h"
#include "App/FilterStudio/StudioTypes.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using SarnikStudioQueries::ProjectCalcList;

// calcsOf stamps a project with these names in this order, so calcs[0] of a full list is
// "fingerabdruck"; the stale-stamp check in the first test raises that entry by its index and
// breaks if the order changes.
const char* const allCalcs[] = {"fingerabdruck", "wie-benutzt", "tonumfang", "tonart-c",
                                "tonart-passt",  "notenzahl",   "clip-typ"};

// Rows built with the defaults differ in id, project and name alone, so two of them share the
// fingerprint "f" and fall into one group. Passing std::nullopt gives a clip without a
// fingerprint. With these values the tests expect length "1" (3840 ticks at 4/4) and pitch range
// "2" (48 to 60).
StudioClipRow clip (std::int64_t id, std::int64_t project, std::optional<std::string> fingerprint = std::string ("f"))
{
    StudioClipRow row;
    row.id = id;
    row.projectId = project;
    row.name = "clip " + std::to_string (id);
    row.contentKind = "notes";
    row.applicationName = "Live";
    row.fingerprint = std::move (fingerprint);
    row.usedTicks = 3840;
    row.pitchLow = 48;
    row.pitchHigh = 60;
    row.key = "C major";
    row.noteCount = 4;
    row.timeSigNum = "4";
    row.timeSigDen = "4";
    row.tempo = "120";
    return row;
}

/** Every calculation at the table's version for the projects, those named left out. */
std::vector<ProjectCalcList> calcsOf (std::initializer_list<std::int64_t> projects,
                                      std::initializer_list<std::string> without = {})
{
    // One list per project, in the order given, so calcsOf ({2})[0] is the list of project 2.
    // currentCalc is asked at the time of the call, which the test that raises a version relies
    // on.
    std::vector<ProjectCalcList> lists;
    for (const auto project : projects)
    {
        ProjectCalcList list{project, {}};
        for (const auto* name : allCalcs)
            if (std::find (without.begin(), without.end(), name) == without.end())
                list.calcs.push_back (currentCalc (name));
        lists.push_back (std::move (list));
    }
    return lists;
}

StudioModel built (std::vector<StudioClipRow> clips, const std::vector<ProjectCalcList>& calcs, bool group = true)
{
    StudioModel model;
    model.build (std::move (clips), calcs, group);
    return model;
}

// A known value and the reason of an unknown one share one text form, so a case can state either
// in one string: "120" or "? mixed". The cast drops fractions: 120.5 would read "120" as well.
std::string describe (const KnownNumber& fact)
{
    return fact.known ? std::to_string ((int)fact.value) : "? " + fact.reason;
}

std::string describe (const KnownInt32& fact)
{
    return fact.known ? std::to_string (fact.value) : "? " + fact.reason;
}
} // namespace

TEST (StudioModel, clipsGroupByTheirCurrentFingerprintWhenTheOptionIsOn)
{
    // Clips 3, 5 and 7 hold the same fingerprint text, but project 3 has no stamp for it, so clip
    // 7 stays alone. Clip 9 sits in a stamped project and has no fingerprint. That gives {3, 5},
    // {7} and {9}.
    auto clips = std::vector<StudioClipRow>{clip (3, 1), clip (5, 2), clip (7, 3), clip (9, 1, std::nullopt)};
    const auto calcs = []
    {
        auto c = calcsOf ({1, 2});
        auto c3 = calcsOf ({3}, {"fingerabdruck"});
        c.push_back (c3[0]);
        return c;
    }();

    const auto grouped = built (clips, calcs);
    ASSERT_EQ (grouped.groups.size(), 3u) << "project 3 lacks the fingerprint, clip 9 has none";
    EXPECT_EQ (grouped.groups[0].members, (std::vector<std::int64_t>{3, 5}));
    EXPECT_EQ (grouped.groups[0].representativeId, 3);
    EXPECT_EQ (grouped.groups[0].projectCount, 2);
    EXPECT_EQ (grouped.groups[0].name, "clip 3");
    EXPECT_EQ (grouped.groups[1].members, (std::vector<std::int64_t>{7}));
    EXPECT_EQ (grouped.expandToGroups ({5}), (std::set<std::int64_t>{3, 5}));
    EXPECT_EQ (grouped.expandToGroups ({9, 42}), (std::set<std::int64_t>{9}));

    EXPECT_EQ (built (clips, calcs, false).groups.size(), 4u) << "every clip alone";

    // A stamp at another version or of an unknown name is dropped.
    auto stale = calcsOf ({1});
    stale[0].calcs.push_back ({"erfunden", 1});
    // Index 0 is the fingerprint stamp. One version too high must count as missing just as the
    // unknown name does, while the untouched "tonumfang" stays.
    stale[0].calcs[0].version += 1;
    const auto model = built ({clip (3, 1)}, stale);
    EXPECT_FALSE (model.projectHasCalc (1, "fingerabdruck"));
    EXPECT_FALSE (model.projectHasCalc (1, "erfunden"));
    EXPECT_TRUE (model.projectHasCalc (1, "tonumfang"));
}

TEST (StudioModel, clipsSharingOneFingerprintTextGroupWithEqualTextsHeldApart)
{
    // As a read hands them out: one value per fingerprint shared by its clips, interleaved.
    const SharedText a ("fa"), b ("fb");
    std::vector<StudioClipRow> clips;
    for (std::int64_t id = 1; id <= 6; ++id)
    {
        // Ids 1 to 6 land in projects 2, 3, 1, 2, 3, 1. The odd ids take a, the even ones b, so
        // with clip 7 the first group reaches projects 1, 2 and 3.
        clips.push_back (clip (id, 1 + id % 3));
        clips.back().fingerprint = id % 2 == 1 ? a : b;
    }
    // The same text in a value of its own, and an empty one, which groups with the other empty one.
    clips.push_back (clip (7, 1, std::string ("fa")));
    clips.push_back (clip (8, 2, std::string()));
    clips.push_back (clip (9, 3, std::string()));

    const auto model = built (clips, calcsOf ({1, 2, 3}));
    ASSERT_EQ (model.groups.size(), 3u);
    EXPECT_EQ (model.groups[0].members, (std::vector<std::int64_t>{1, 3, 5, 7}));
    EXPECT_EQ (model.groups[1].members, (std::vector<std::int64_t>{2, 4, 6}));
    EXPECT_EQ (model.groups[2].members, (std::vector<std::int64_t>{8, 9}));
    EXPECT_EQ (model.groups[0].projectCount, 3);
    EXPECT_EQ (model.groups[1].representativeId, 2);
    EXPECT_EQ (model.groups[1].name, "clip 2");
}

TEST (StudioModel, membersFactsJoinIntoTheGroupsFacts)
{
    // The expected texts are in the form describe gives: a plain value when the group's fact is
    // known, "? " and the reason when it is not.
    struct Case
    {
        const char* name;
        std::vector<StudioClipRow> clips;
        const char* length;
        const char* tempo;
        std::string key;
    };
    auto otherSignature = clip (2, 2);
    otherSignature.timeSigNum = "3";
    auto automated = clip (3, 3);
    automated.tempoAutomated = true;
    auto faster = clip (2, 2);
    faster.tempo = "128";
    // One member without a tempo makes the group's tempo unknown, though the other gives 120. A
    // missing key, in keyless below, does not: the group keeps the one key it has.
    auto noTempo = clip (1, 1);
    noTempo.tempo.clear();
    auto minor = clip (2, 2);
    minor.key = "A minor";
    auto keyless = clip (2, 2);
    keyless.key.reset();
    const Case cases[] = {
        {"same everything", {clip (1, 1), clip (2, 2)}, "1", "120", "C major"},
        {"other time signature", {clip (1, 1), otherSignature}, "? mixed", "120", "C major"},
        {"120, 120, automated", {clip (1, 1), clip (2, 2), automated}, "1", "? tempo varies", "C major"},
        {"120 and 128", {clip (1, 1), faster}, "1", "? mixed", "C major"},
        {"none then 120", {noTempo, clip (2, 2)}, "1", "? tempo unknown", "C major"},
        {"two keys", {clip (1, 1), minor}, "1", "120", "? mixed"},
        {"one key only", {clip (1, 1), keyless}, "1", "120", "C major"},
    };
    for (const auto& c : cases)
    {
        const auto model = built (c.clips, calcsOf ({1, 2, 3}));
        ASSERT_EQ (model.groups.size(), 1u) << c.name;
        const auto& group = model.groups[0];
        EXPECT_EQ (describe (group.length), c.length) << c.name;
        EXPECT_EQ (describe (group.tempo), c.tempo) << c.name;
        EXPECT_EQ (group.key.known ? group.key.value : "? " + group.key.reason, c.key) << c.name;
        EXPECT_EQ (describe (group.pitchRange), "2") << c.name;
    }
}

TEST (StudioModel, keyFitTypesAndNotesTakeEveryMember)
{
    auto a = clip (1, 1);
    a.keyFits = 0x1;
    a.labels = {{"bass", "track_name"}};
    a.noteCount = 0;
    auto b = clip (2, 2);
    b.keyFits = 0x1000;
    b.labels = {{"pad", "notes"}};
    b.noteCount = 0;
    auto model = built ({a, b}, calcsOf ({1, 2}));
    // This reference points into the model's groups, which the next assignment to model replaces;
    // the later checks therefore go through model.groups[0] again.
    const auto& group = model.groups[0];
    ASSERT_TRUE (group.keyFit.known);
    // The masks are joined by or: 0x1 | 0x1000 = 0x1001, so a key that fits one member stays set
    // for the group.
    EXPECT_EQ (group.keyFit.value, 0x1001);
    EXPECT_EQ (group.typeBits, studioTypeBit ("bass") | studioTypeBit ("pad"));
    EXPECT_TRUE (group.hasTypes);
    EXPECT_TRUE (group.noNotes);

    auto unread = calcsOf ({1});
    unread.push_back (calcsOf ({2}, {"clip-typ"})[0]);
    // A missing count is not a count of 0: clip 1 still has 0 notes, but the group may no longer
    // be called empty.
    b.noteCount.reset();
    model = built ({a, b}, unread);
    EXPECT_FALSE (model.groups[0].hasTypes);
    EXPECT_EQ (model.groups[0].typeBits, 0u) << "one member's types were never read";
    EXPECT_FALSE (model.groups[0].noNotes) << "a member without a note count";

    a.keyFits.reset();
    b.keyFits.reset();
    model = built ({a, b}, calcsOf ({1, 2}));
    EXPECT_EQ (describe (model.groups[0].length), "1");
    EXPECT_FALSE (model.groups[0].keyFit.known);
    EXPECT_EQ (model.groups[0].keyFit.reason, "unknown");
}

TEST (StudioModel, aCalculationNotRecordedAtTheTablesVersionGivesItsStamp)
{
    struct Case
    {
        const char* calc;
        const char* reason;
    };
    const Case cases[] = {
        {"wie-benutzt", "Rechenweg wie-benutzt@2 nicht vermerkt"},
        {"tonumfang", "Rechenweg tonumfang@2 nicht vermerkt"},
        {"tonart-c", "Rechenweg tonart-c@4 nicht vermerkt"},
        {"tonart-passt", "Rechenweg tonart-passt@3 nicht vermerkt"},
    };
    for (const auto& c : cases)
    {
        // The order matters: stored is stamped before the raise and keeps the old version,
        // calcs[1] is stamped after it and carries the new one. So with "tonart-c" project 1 lacks
        // version 4 and project 2 has it.
        const auto stored = calcsOf ({1, 2});
        // A program update raised the calculation; project 2 was read again since.
        RaisedCalcVersion raised (c.calc);
        auto calcs = stored;
        calcs[1] = calcsOf ({2})[0];

        // Without fingerprints the two clips stay in groups of their own, so the old and the fresh
        // project can be read apart.
        const auto model = built ({clip (1, 1, std::nullopt), clip (2, 2, std::nullopt)}, calcs);
        ASSERT_EQ (model.groups.size(), 2u);
        const auto& old = model.groups[0];
        const auto& fresh = model.groups[1];
        // A name matched by none of the three tests falls to keyFit, so a further case needs a
        // branch of its own here.
        const auto reasonOf = [&c] (const StudioClipGroup& group)
        {
            const std::string name = c.calc;
            return name == "wie-benutzt" ? group.length.reason
                   : name == "tonumfang" ? group.pitchRange.reason
                   : name == "tonart-c"  ? group.key.reason
                                         : group.keyFit.reason;
        };
        EXPECT_EQ (reasonOf (old), c.reason) << c.calc;
        EXPECT_NE (reasonOf (fresh), c.reason) << c.calc;
        EXPECT_EQ (reasonOf (fresh).find ("Rechenweg"), std::string::npos) << c.calc << ": " << reasonOf (fresh);
    }

    // A member of a group whose project lacks the used-notes calculation makes the whole length unknown.
    auto calcs = calcsOf ({1});
    // The fingerprint stamp is kept, so both clips still group. The stamps read @1 again, as the
    // raised version lasted no longer than the loop.
    calcs.push_back (calcsOf ({2}, {"wie-benutzt", "tonumfang"})[0]);
    const auto model = built ({clip (1, 1), clip (2, 2)}, calcs);
    EXPECT_EQ (model.groups[0].length.reason, "Rechenweg wie-benutzt@1 nicht vermerkt");
    EXPECT_EQ (model.groups[0].pitchRange.reason, "Rechenweg tonumfang@1 nicht vermerkt");
}
