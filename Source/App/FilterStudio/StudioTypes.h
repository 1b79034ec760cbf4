#pragma once

// The filter studio's fixed vocabulary of 23 types in four groups
// (instrument types, roles, drum parts, one-shot or loop): their keys, bits,
// titles and the texts of the sources they were found from; the type and
// one-shot or loop tests of the filters, their facet counts, the choice lists
// and type section of the filter panel, and the type texts of the details.
//
// Row i of the table owns bit i of a StudioTypeSet; every lookup and every
// list walks the rows in table order. Keys are compared byte for byte. Drum
// parts only mean something for items of the instrument types "drums" and
// "percussion" (the drum mask).

#include "App/FilterStudio/StudioFilters.h"
#include "Core/Database/Queries/StudioQueries.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{

using SarnikStudioQueries::StudioTypeTag;

/** The groups of the type table. */
enum StudioTypeGroup : int
{
    instrumentTypeGroup = 0,
    roleTypeGroup = 1,
    drumPartTypeGroup = 2,
    shotTypeGroup = 3
};

inline constexpr StudioTypeSet studioDrumMask = 0x3;
/** The instrument type and role bits together. */
inline constexpr StudioTypeSet studioInstrumentAndRoleMask = 0x7fff;

/** A one-shot or loop verdict: kind "oneshot", "loop" or empty, and the source
    key that decided it (empty together with the kind). */
struct ShotVerdict
{
    std::string kind;
    std::string source;

    bool operator== (const ShotVerdict&) const = default;
};

/** What one tile build counted for the filter panel: per facet how many items
    each choice would leave, the items hidden for want of a filtered fact, and
    the projects of every item that passed. */
struct StudioFacetCounts
{
    std::map<std::string, std::int32_t> kinds;
    /** Under the length count keys "Under 1 bar", "1", "2", "3-4", "5-8", "9-16", "More". */
    std::map<std::string, std::int32_t> lengths;
    /** Under "One pitch", "Low", "Middle", "High". */
    std::map<std::string, std::int32_t> pitches;
    /** Under the tempo as number text. */
    std::map<std::string, std::int32_t> tempos;
    /** Under the key name. */
    std::map<std::string, std::int32_t> keys;
    /** Under the application name. */
    std::map<std::string, std::int32_t> programs;
    /** Under "yes" and "no". */
    std::map<std::string, std::int32_t> several;
    std::int32_t unnamed = 0;
    std::map<std::int32_t, std::int32_t> tempoBands;
    std::int32_t hiddenAll = 0;
    std::int32_t hiddenWithoutLength = 0;
    std::int32_t hiddenWithoutPitch = 0;
    std::int32_t hiddenWithoutTempo = 0;
    std::int32_t hiddenWithoutKey = 0;
    std::int32_t hiddenWithoutNotes = 0;

    // The type members.
    /** Per type key, shared by all four groups. */
    std::map<std::string, std::int32_t> typeCounts;
    std::int32_t noType = 0;
    std::int32_t typesKnown = 0;
    std::int32_t typesTotal = 0;
    std::int32_t notReadAgain = 0;
    std::int32_t verdictKnown = 0;
    std::int32_t verdictTotal = 0;

    /** The projects of the passing items, ascending, each once. */
    std::vector<std::int64_t> matchingProjects;
};

/** One line of a type list in the filter panel. */
struct StudioTypeChoice
{
    juce::String title;
    juce::String countText;
    bool chosen = false;
    /** The count is 0. */
    bool empty = false;
    /** The type key for instrument types and roles, empty for the other groups. */
    juce::String key;
};

/** The type area of the filter panel. */
struct StudioTypeSection
{
    std::vector<StudioTypeChoice> instrumentTypes;
    std::vector<StudioTypeChoice> roles;
    /** Empty unless "drums" or "percussion" is chosen. */
    std::vector<StudioTypeChoice> drumParts;
    /** Files mode only. */
    std::vector<StudioTypeChoice> shotKinds;
    StudioTypeChoice noType;
    juce::String coverageText;
};

/** The chosen types as the type test uses them. */
struct EffectiveTypeChoice
{
    StudioTypeSet instrumentTypes = 0;
    StudioTypeSet roles = 0;
    /** 0 unless the chosen instrument types meet the drum mask. */
    StudioTypeSet drumParts = 0;
    StudioTypeSet drumMask = studioDrumMask;
};

/** The bit of the row whose key equals key; 0 when none does. */
StudioTypeSet studioTypeBit (std::string_view key);

/** The row's shown title, or the key itself when no row has it. */
juce::String studioTypeTitle (std::string_view key);

/** The shown text of a source key, or the source itself. */
juce::String studioTypeSourceText (std::string_view source);

/** The keys of the group's rows in table order; none for another group. */
std::vector<std::string> studioTypesOfGroup (int group);

/** The group's bits; 0 for another group. */
StudioTypeSet studioTypeGroupMask (int group);

/** The union of the bits of the tags' keys. */
StudioTypeSet studioTypeSetOf (const std::vector<StudioTypeTag>& tags);

EffectiveTypeChoice effectiveTypeChoice (const StudioFilters& filters);

/** The type filter: an item whose types are not known has no types; the
    no-type switch adds the items without instrument type and role. */
bool studioTypeMatches (const StudioFilters& filters, StudioTypeSet set, bool known);

/** Passes when no one-shot or loop kind is chosen or the set holds a chosen one. */
bool studioShotMatches (const StudioFilters& filters, StudioTypeSet set);

/** Counts an item that passed every other filter into the type members, times over for
    as many items of the same set. */
void countStudioTypes (const StudioFilters& filters, StudioTypeSet set, bool known, StudioFacetCounts& counts,
                       std::int32_t times = 1);

/** Counts a file that passed every other filter into the verdict members, times over for as
    many files of the same set. */
void countStudioShot (StudioTypeSet set, StudioFacetCounts& counts, std::int32_t times = 1);

/** Every row of the group with its count (0 when the key has none). */
std::vector<StudioTypeChoice> studioTypeChoices (int group, StudioTypeSet chosen, const StudioFacetCounts& counts);

/** The type area of the panel for patterns mode (0) or files mode (1). */
StudioTypeSection studioTypeSection (int mode, const StudioFilters& filters, const StudioFacetCounts& counts);

/** Flips the bit of the index-th row of the group; nothing for an index outside it. */
void toggleStudioTypeChoice (StudioTypeSet& chosen, int group, int index);

/** A click on a type choice: section below 0 clears every choice, 0, 1, 2 and 4
    flip a row of the instrument types, roles, drum parts or one-shot or loop
    kinds, any other flips the no-type switch. Drum parts are cleared when
    neither "drums" nor "percussion" stays chosen. */
void toggleStudioType (StudioFilters& filters, int section, int index);

/** The type texts of a detail view. */
struct StudioTypeTexts
{
    juce::String instrumentTypes;
    juce::String roles;
    juce::String drumParts;
    /** One line per shown type: its title, ": " and its sources. */
    juce::String explanation;
};

StudioTypeTexts studioTypeTexts (const std::vector<StudioTypeTag>& tags, bool known);

using StudioTypeLabelList = std::vector<std::pair<juce::String, juce::String>>;

/** (key, title) once per named row of the instrument types and of the roles;
    both empty when the types are not known. */
void studioTypeLabels (const std::vector<StudioTypeTag>& tags, bool known, StudioTypeLabelList& instrumentTypes,
                       StudioTypeLabelList& roles);

/** The keys of studioTypeLabels: instrument types, then roles. */
std::vector<juce::String> studioTypeKeys (const std::vector<StudioTypeTag>& tags, bool known);

/** The verdict's title and source text; "unknown" and empty without a kind. */
std::pair<juce::String, juce::String> studioShotTexts (const ShotVerdict& verdict);

} // namespace sarnik
