// The studio types: bits of the table's keys, the type filter with its drum
// parts and no-type switch, the one-shot or loop filter, the facet counts and
// choice lists, the type section's coverage text, clicks on choices and the
// type texts of the details.

#include "App/FilterStudio/StudioTypes.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// A key outside the table adds no bit, because studioTypeBit gives 0 for it. A misspelled key in a
// case therefore shrinks the set without any error.
StudioTypeSet bits (std::initializer_list<const char*> keys)
{
    StudioTypeSet set = 0;
    for (const auto* key : keys)
        set |= studioTypeBit (key);
    return set;
}

// Spreads one flat key list over the four fields by masking it with each group, so callers need
// not know which group a key is in. For {"drums", "kick"} the masks leave the drums bit in
// instrumentTypes, the kick bit in drumPartTypes and 0 in the other two.
StudioFilters chosen (std::initializer_list<const char*> keys, bool noType = false)
{
    StudioFilters filters;
    const auto set = bits (keys);
    filters.instrumentTypes = set & studioTypeGroupMask (instrumentTypeGroup);
    filters.roleTypes = set & studioTypeGroupMask (roleTypeGroup);
    filters.drumPartTypes = set & studioTypeGroupMask (drumPartTypeGroup);
    filters.shotTypes = set & studioTypeGroupMask (shotTypeGroup);
    filters.noType = noType;
    return filters;
}
} // namespace

TEST (StudioTypes, keysAreComparedExactlyAndOwnTheirRowsBit)
{
    EXPECT_EQ (studioTypeBit ("drums"), 0x1u);
    EXPECT_EQ (studioTypeBit ("loop"), 0x400000u);
    EXPECT_EQ (studioTypeBit ("Drums"), 0u);
    EXPECT_EQ (studioTypeBit (""), 0u);
    EXPECT_EQ (studioTypeBit ("drum"), 0u);
    // The four groups are adjoining runs of bits that never overlap: ten bits from 0x1, five from
    // 0x400, six from 0x8000 and two from 0x200000. This lets one StudioTypeSet hold all groups
    // and be split again by mask. A row added to the table shifts these values.
    EXPECT_EQ (studioTypeGroupMask (instrumentTypeGroup), 0x3ffu);
    EXPECT_EQ (studioTypeGroupMask (roleTypeGroup), 0x7c00u);
    EXPECT_EQ (studioTypeGroupMask (drumPartTypeGroup), 0x1f8000u);
    EXPECT_EQ (studioTypeGroupMask (shotTypeGroup), 0x600000u);
    EXPECT_EQ (studioTypeGroupMask (4), 0u);
    EXPECT_EQ (studioTypesOfGroup (shotTypeGroup), (std::vector<std::string>{"oneshot", "loop"}));
    EXPECT_EQ (studioTypeTitle ("snare"), "Snare / Clap");
    // An unknown key is shown as it stands, and so is an unknown source below. A set has no bit
    // for such a key, so "banjo" drops out there.
    EXPECT_EQ (studioTypeTitle ("banjo"), "banjo");
    EXPECT_EQ (studioTypeSourceText ("key_layout"), "from the General MIDI drum layout");
    EXPECT_EQ (studioTypeSourceText ("elsewhere"), "elsewhere");
    EXPECT_EQ (studioTypeSetOf ({{"drums", "notes"}, {"kick", "key_layout"}, {"banjo", "notes"}}),
               bits ({"drums", "kick"}));
}

TEST (StudioTypes, theTypeFilterNeedsEveryChosenDrumPartAndAddsItemsWithoutType)
{
    struct Case
    {
        const char* name;
        StudioFilters filters;
        StudioTypeSet item;
        // When this is false the item's bits are ignored: the "never read" case has the chosen
        // bass and still fails.
        bool known;
        bool passes;
    };
    const auto drumsKickSnare = chosen ({"drums", "kick", "snare"});
    // Instrument types are alternatives, while a chosen role must be met as well, so keys alone
    // fails {"keys", "pad"}. Drum parts bind only the drums alternative: with drums, bass, kick
    // and snare chosen, an item with just bass passes. Only instrument types and roles make an
    // item typed, so one with kick and loop still counts as having no type.
    const Case cases[] = {
        {"nothing chosen", {}, 0, false, true},
        {"all parts", drumsKickSnare, bits ({"drums", "kick", "snare"}), true, true},
        {"one part missing", drumsKickSnare, bits ({"drums", "kick"}), true, false},
        {"bass not chosen", drumsKickSnare, bits ({"bass"}), true, false},
        {"bass chosen too", chosen ({"drums", "kick", "snare", "bass"}), bits ({"bass"}), true, true},
        {"parts without drums count for nothing", chosen ({"bass", "kick"}), bits ({"bass"}), true, true},
        {"never read", chosen ({"bass"}), bits ({"bass"}), false, false},
        {"never read, no-type on", chosen ({"bass"}, true), bits ({"bass"}), false, true},
        {"only a drum part, no-type on", chosen ({}, true), bits ({"kick", "loop"}), true, true},
        {"a type, no-type on", chosen ({}, true), bits ({"keys"}), true, false},
        {"a role chosen", chosen ({"pad"}), bits ({"keys", "pad"}), true, true},
        {"a role missing", chosen ({"keys", "pad"}), bits ({"keys"}), true, false},
        {"shot kinds are not types", chosen ({"loop"}), 0, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (studioTypeMatches (c.filters, c.item, c.known), c.passes) << c.name;
}

TEST (StudioTypes, aFileWithoutVerdictFailsOnceAKindIsChosen)
{
    // An empty choice lets even a file without a verdict pass. Two chosen kinds are alternatives,
    // since a file with loop alone passes when both are chosen.
    EXPECT_TRUE (studioShotMatches ({}, 0));
    EXPECT_FALSE (studioShotMatches (chosen ({"oneshot"}), 0));
    EXPECT_FALSE (studioShotMatches (chosen ({"oneshot"}), bits ({"loop", "drums"})));
    EXPECT_TRUE (studioShotMatches (chosen ({"oneshot", "loop"}), bits ({"loop"})));
}

TEST (StudioTypes, aSetCountedTimesOverCountsAsThatManyItems)
{
    // The cases cover a match, an item never read, a drum part outside the choice, a drum part
    // alone and an empty set, so the weight is checked on the known, no-type and not-read
    // counters.
    const struct
    {
        StudioFilters filters;
        StudioTypeSet set;
        bool known;
    } cases[] = {{chosen ({"pad"}), bits ({"keys", "pad"}), true},
                 {chosen ({"pad"}), bits ({"keys"}), false},
                 {chosen ({"drums", "kick"}), bits ({"drums", "kick", "snare"}), true},
                 {{}, bits ({"kick"}), true},
                 {{}, 0, true}};
    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // Counting adds to what is already there, so both results start fresh for each case. Three
        // calls with the default weight must then equal one call with weight 3.
        StudioFacetCounts once, batched;
        for (int n = 0; n < 3; ++n)
            countStudioTypes (c.filters, c.set, c.known, once);
        countStudioTypes (c.filters, c.set, c.known, batched, 3);
        EXPECT_EQ (batched.typeCounts, once.typeCounts) << i;
        EXPECT_EQ (batched.typesTotal, once.typesTotal) << i;
        EXPECT_EQ (batched.typesKnown, once.typesKnown) << i;
        EXPECT_EQ (batched.noType, once.noType) << i;
        EXPECT_EQ (batched.notReadAgain, once.notReadAgain) << i;
    }
}

TEST (StudioTypes, countsFollowTheCrossConditionsOfTheGroups)
{
    StudioFacetCounts counts;
    const auto padChosen = chosen ({"pad"});
    // Only the first item has keys together with the chosen pad. The second has keys without pad,
    // so it adds to chords but not to keys. The third was never read, so its keys bit adds
    // nothing, and the fourth has no instrument type or role.
    countStudioTypes (padChosen, bits ({"keys", "pad"}), true, counts);
    countStudioTypes (padChosen, bits ({"keys", "chords"}), true, counts);
    countStudioTypes (padChosen, bits ({"keys"}), false, counts);
    countStudioTypes (padChosen, bits ({"kick"}), true, counts);
    // With a role chosen and no instrument type, instrument types count only items with that role.
    EXPECT_EQ (counts.typeCounts["keys"], 1);
    // Role counts are not narrowed by instrument types.
    EXPECT_EQ (counts.typeCounts["pad"], 1);
    EXPECT_EQ (counts.typeCounts["chords"], 1);
    // The lookup uses count because operator[] would insert a zero entry, and the test wants no
    // entry at all.
    EXPECT_EQ (counts.typeCounts.count ("kick"), 0u) << "no drum type chosen";
    EXPECT_EQ (counts.typesTotal, 4);
    // The first two items are known and the other two go to noType, which together make the total
    // of 4. The never read item is in both noType and notReadAgain.
    EXPECT_EQ (counts.typesKnown, 2);
    EXPECT_EQ (counts.noType, 2) << "the never read item and the drum part alone";
    EXPECT_EQ (counts.notReadAgain, 1);

    StudioFacetCounts drums;
    const auto drumsKick = chosen ({"drums", "kick"});
    // The second item lacks the chosen kick, so it adds to neither drums nor snare. Snare is 1
    // from the first item alone: a part not chosen yet shows how many items would remain if it
    // were added.
    countStudioTypes (drumsKick, bits ({"drums", "kick", "snare"}), true, drums);
    countStudioTypes (drumsKick, bits ({"drums", "snare"}), true, drums);
    EXPECT_EQ (drums.typeCounts["drums"], 1);
    EXPECT_EQ (drums.typeCounts["kick"], 1);
    EXPECT_EQ (drums.typeCounts["snare"], 1);

    StudioFacetCounts files;
    // Only shot kinds are counted here, so the drums bit leaves no entry. The empty set raises
    // verdictTotal but not verdictKnown, giving 1 of 2.
    countStudioShot (bits ({"loop", "drums"}), files);
    countStudioShot (0, files);
    EXPECT_EQ (files.typeCounts["loop"], 1);
    EXPECT_EQ (files.typeCounts.count ("drums"), 0u);
    EXPECT_EQ (files.verdictTotal, 2);
    EXPECT_EQ (files.verdictKnown, 1);
}

TEST (StudioTypes, theTypeSectionListsEveryRowAndTellsItsCoverage)
{
    // The section is built from counts and filters alone, so the numbers are set by hand. Types
    // without an entry, such as drums in row 0, must still be listed and marked empty.
    StudioFacetCounts counts;
    counts.typeCounts["bass"] = 1500;
    counts.typeCounts["oneshot"] = 3;
    counts.typesKnown = 800;
    counts.typesTotal = 1204;
    counts.notReadAgain = 12;
    counts.noType = 404;
    counts.verdictKnown = 1000;
    counts.verdictTotal = 1204;

    // Kick is chosen without a drum type, so the drum part rows stay hidden although the filter
    // keeps the bit.
    auto filters = chosen ({"bass", "kick"}, true);
    // The first argument picks the wording and the rows: 1 is for files and 0 for patterns, which
    // have neither shot kinds nor a second coverage line.
    auto files = studioTypeSection (1, filters, counts);
    ASSERT_EQ (files.instrumentTypes.size(), 10u);
    EXPECT_EQ (files.instrumentTypes[2].title, "Bass");
    EXPECT_EQ (files.instrumentTypes[2].countText, "1,500");
    EXPECT_TRUE (files.instrumentTypes[2].chosen);
    EXPECT_FALSE (files.instrumentTypes[2].empty);
    EXPECT_EQ (files.instrumentTypes[2].key, "bass");
    EXPECT_TRUE (files.instrumentTypes[0].empty);
    EXPECT_EQ (files.roles.size(), 5u);
    EXPECT_TRUE (files.drumParts.empty()) << "no drum type chosen";
    ASSERT_EQ (files.shotKinds.size(), 2u);
    EXPECT_EQ (files.shotKinds[0].key, "") << "drum parts and shot kinds carry no key";
    EXPECT_EQ (files.noType.title, "No type");
    EXPECT_EQ (files.noType.countText, "404");
    EXPECT_TRUE (files.noType.chosen);
    EXPECT_EQ (files.coverageText, "Type known for 800 of 1,204 files, 12 not read again yet\n"
                                   "One-shot or loop known for 1,000 of 1,204 files");

    counts.notReadAgain = 0;
    // Percussion opens the drum parts just as drums does, and the kick chosen earlier shows up as
    // chosen again.
    filters.instrumentTypes |= studioTypeBit ("percussion");
    const auto patterns = studioTypeSection (0, filters, counts);
    EXPECT_EQ (patterns.drumParts.size(), 6u);
    EXPECT_TRUE (patterns.drumParts[0].chosen);
    EXPECT_TRUE (patterns.shotKinds.empty());
    EXPECT_EQ (patterns.coverageText, "Type known for 800 of 1,204 patterns");

    // One file or pattern in all reads in the singular.
    counts.typesKnown = counts.verdictKnown = 1;
    counts.typesTotal = counts.verdictTotal = 1;
    EXPECT_EQ (studioTypeSection (1, filters, counts).coverageText,
               "Type known for 1 of 1 file\nOne-shot or loop known for 1 of 1 file");
    EXPECT_EQ (studioTypeSection (0, filters, counts).coverageText, "Type known for 1 of 1 pattern");
}

TEST (StudioTypes, clicksFlipOneChoiceAndDropDrumPartsWithTheirDrumType)
{
    struct Case
    {
        const char* name;
        // Sections 0, 1, 2 and 4 are instrument types, roles, drum parts and shot kinds, with
        // index as the row inside them. Section 3 is the no-type switch and -1 clears everything.
        int section, index;
        StudioFilters expected;
    };
    const auto start = chosen ({"drums", "kick", "pad", "loop"});
    // Taking drums away leaves no drum type, so kick must go too, while pad and loop stay.
    auto withoutDrums = chosen ({"pad", "loop"});
    auto noTypeOn = start;
    noTypeOn.noType = true;
    const Case cases[] = {
        {"deselect drums", 0, 0, withoutDrums},
        {"add bass", 0, 2, chosen ({"drums", "bass", "kick", "pad", "loop"})},
        {"beyond the ten types", 0, 10, start},
        {"negative index", 1, -1, start},
        {"remove the role", 1, 1, chosen ({"drums", "kick", "loop"})},
        {"add a drum part", 2, 1, chosen ({"drums", "kick", "snare", "pad", "loop"})},
        {"flip the loop", 4, 1, chosen ({"drums", "kick", "pad"})},
        {"no-type switch", 3, 0, noTypeOn},
        {"clear all", -1, 0, {}},
    };
    for (const auto& c : cases)
    {
        // Each click works on its own copy of the start, so no case depends on the ones before it.
        auto filters = start;
        toggleStudioType (filters, c.section, c.index);
        EXPECT_EQ (filters.instrumentTypes, c.expected.instrumentTypes) << c.name;
        EXPECT_EQ (filters.roleTypes, c.expected.roleTypes) << c.name;
        EXPECT_EQ (filters.drumPartTypes, c.expected.drumPartTypes) << c.name;
        EXPECT_EQ (filters.shotTypes, c.expected.shotTypes) << c.name;
        EXPECT_EQ (filters.noType, c.expected.noType) << c.name;
    }
}

TEST (StudioTypes, detailTextsExplainEachShownTypeByItsSources)
{
    // Drums comes twice with different sources, banjo is not in the table, and the source of bass
    // is unknown.
    const std::vector<StudioTypeTag> tags{
        {"drums", "clip_name"}, {"kick", "key_layout"}, {"drums", "notes"},
        {"loop", "file_name"},  {"banjo", "notes"},     {"bass", "somewhere"},
    };
    const auto texts = studioTypeTexts (tags, true);
    EXPECT_EQ (texts.instrumentTypes, "Drums, Bass");
    EXPECT_EQ (texts.roles, "unknown");
    EXPECT_EQ (texts.drumParts, "Kick");
    // Repeated tags join into one line with their sources in tag order. Lines follow the groups
    // and not the tags, so Bass stands before Kick. Loop and banjo get no line.
    EXPECT_EQ (texts.explanation, "Drums: from the clip name, from the notes\nBass: somewhere\n"
                                  "Kick: from the General MIDI drum layout");
    // The flag wins over the tags: the same list that gave "Drums, Bass" is not shown while the
    // item waits to be read. "unknown" is kept for an item that was read and has nothing in the
    // group.
    EXPECT_EQ (studioTypeTexts (tags, false).roles, "not read again yet");
    EXPECT_EQ (studioTypeTexts (tags, false).instrumentTypes, "not read again yet");

    StudioTypeLabelList instrumentTypes, roles;
    studioTypeLabels ({{"pad", "notes"}, {"drums", "notes"}, {"drums", "clip_name"}}, true, instrumentTypes, roles);
    EXPECT_EQ (instrumentTypes, (StudioTypeLabelList{{"drums", "Drums"}}));
    EXPECT_EQ (roles, (StudioTypeLabelList{{"pad", "Pad"}}));
    // Instrument types come before roles here, although the pad tag is given first.
    EXPECT_EQ (studioTypeKeys ({{"pad", "notes"}, {"bass", "notes"}}, true),
               (std::vector<juce::String>{"bass", "pad"}));
    // Both lists still hold the labels from the call above, so this also checks that old content
    // is cleared and not merely left alone.
    studioTypeLabels ({{"pad", "notes"}}, false, instrumentTypes, roles);
    EXPECT_TRUE (instrumentTypes.empty() && roles.empty());

    EXPECT_EQ (
        studioShotTexts ({"loop", "tempo_length"}),
        std::make_pair (juce::String ("Loop"), juce::String ("from the tempo in the name and a length of whole bars")));
    EXPECT_EQ (studioShotTexts ({}), std::make_pair (juce::String ("unknown"), juce::String()));
}
