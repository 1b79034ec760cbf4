/*
 * Maps type keys to bits, titles and groups through one constant table, and builds the filter
 * tests, facet counts, panel lists and detail texts on top of it. Tags become a bit set, the set
 * is tested against the chosen types, and items that pass the other filters are counted into
 * StudioFacetCounts, from which the panel section is then made. The matching and counting paths
 * both go through effectiveTypeChoice, so that drum parts weigh in only while a drum type is
 * chosen. No state is kept here: the filters and counts belong to the caller.
 */
#include "App/FilterStudio/StudioTypes.h"

#include "App/FilterStudio/StudioTexts.h"

#include <array>

namespace sarnik
{
namespace
{
// One type of the vocabulary. The title is the untranslated text; it goes through juce::translate
// at each use, so it follows the language set at that moment.
struct TypeRow
{
    std::string_view key;
    int group;
    const char* title;
};

// The position of a row is its bit, so inserting or moving rows changes the meaning of every set
// and of the two masks written as numbers in the header: 0x3 needs drums and percussion at rows 0
// and 1, and 0x7fff needs the instrument types and roles to fill rows 0 to 14. The panel also
// addresses rows by their order within the group.
constexpr std::array<TypeRow, 23> typeTable{{
    {"drums", instrumentTypeGroup, "Drums"},
    {"percussion", instrumentTypeGroup, "Percussion"},
    {"bass", instrumentTypeGroup, "Bass"},
    {"keys", instrumentTypeGroup, "Keys"},
    {"guitar", instrumentTypeGroup, "Guitar"},
    {"strings", instrumentTypeGroup, "Strings"},
    {"brass", instrumentTypeGroup, "Brass"},
    {"vocal", instrumentTypeGroup, "Vocal"},
    {"synth", instrumentTypeGroup, "Synth"},
    {"fx", instrumentTypeGroup, "FX"},
    {"chords", roleTypeGroup, "Chords"},
    {"pad", roleTypeGroup, "Pad"},
    {"melody", roleTypeGroup, "Melody"},
    {"pluck", roleTypeGroup, "Pluck"},
    {"arp", roleTypeGroup, "Arpeggio"},
    {"kick", drumPartTypeGroup, "Kick"},
    {"snare", drumPartTypeGroup, "Snare / Clap"},
    {"hihat", drumPartTypeGroup, "Hihat"},
    {"tom", drumPartTypeGroup, "Tom"},
    {"cymbal", drumPartTypeGroup, "Cymbals"},
    {"perc", drumPartTypeGroup, "Perc"},
    {"oneshot", shotTypeGroup, "One-shot"},
    {"loop", shotTypeGroup, "Loop"},
}};

constexpr std::array<std::pair<std::string_view, const char*>, 10> sourceTexts{{
    {"clip_name", "from the clip name"},
    {"track_name", "from the track name"},
    {"folder_name", "from a folder track name"},
    {"notes", "from the notes"},
    {"key_layout", "from the General MIDI drum layout"},
    {"file_name", "from the file name"},
    {"folder_path", "from the folder name"},
    {"tempo_length", "from the tempo in the name and a length of whole bars"},
    {"audible_length", "the audible part is shorter than 1 s"},
    {"file_length", "the file is shorter than 1 s"},
}};

// Row 0 gives 0x1 and row 16 (snare) gives 0x10000, so StudioTypeSet must have at least 23 bits
// for the last row, loop.
constexpr StudioTypeSet bitOfRow (std::size_t row)
{
    return StudioTypeSet (1) << row;
}

// The length is passed along because a string_view need not end in a zero byte.
juce::String utf8 (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

/** The rows of a group, in table order. */
std::vector<std::size_t> rowsOfGroup (int group)
{
    // A group number that no row carries leaves the list empty, which is what gives the callers an
    // empty list or a mask of 0.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < typeTable.size(); ++i)
        if (typeTable[i].group == group)
            rows.push_back (i);
    return rows;
}

/** Whether an item with these types meets the chosen instrument types: one
    outside the drum mask, or one inside it together with every chosen drum part. */
bool meetsInstrumentTypes (StudioTypeSet types, const EffectiveTypeChoice& choice)
{
    // Example: with drums, bass and the part kick chosen, an item of bass alone passes by the
    // first test, drums with kick passes by the second, and drums with only a snare fails. With no
    // part chosen the second test holds for any item of a chosen drum type.
    const auto chosen = types & choice.instrumentTypes;
    return (chosen & ~choice.drumMask) != 0 ||
           ((chosen & choice.drumMask) != 0 && (types & choice.drumParts) == choice.drumParts);
}

bool meetsRoles (StudioTypeSet types, const EffectiveTypeChoice& choice)
{
    // One shared role is enough; unlike the drum parts, the chosen roles need not all be present.
    return choice.roles == 0 || (types & choice.roles) != 0;
}

juce::String placed (const char* text, const juce::String& placeholder, const juce::String& value)
{
    return juce::translate (text).replace (placeholder, value);
}
} // namespace

StudioTypeSet studioTypeBit (std::string_view key)
{
    for (std::size_t i = 0; i < typeTable.size(); ++i)
        if (typeTable[i].key.size() == key.size() && typeTable[i].key == key)
            return bitOfRow (i);
    // A key outside the table adds nothing to a union, so studioTypeSetOf passes over such tags.
    return 0;
}

juce::String studioTypeTitle (std::string_view key)
{
    for (const auto& row : typeTable)
        if (row.key == key)
            return juce::translate (row.title);
    // An unlisted key is shown as it is, untranslated, rather than as an empty text.
    return utf8 (key);
}

juce::String studioTypeSourceText (std::string_view source)
{
    for (const auto& [key, text] : sourceTexts)
        if (key == source)
            return juce::translate (text);
    return utf8 (source);
}

std::vector<std::string> studioTypesOfGroup (int group)
{
    std::vector<std::string> keys;
    for (const auto row : rowsOfGroup (group))
        keys.emplace_back (typeTable[row].key);
    return keys;
}

StudioTypeSet studioTypeGroupMask (int group)
{
    StudioTypeSet mask = 0;
    for (const auto row : rowsOfGroup (group))
        mask |= bitOfRow (row);
    return mask;
}

StudioTypeSet studioTypeSetOf (const std::vector<StudioTypeTag>& tags)
{
    StudioTypeSet set = 0;
    for (const auto& tag : tags)
        set |= studioTypeBit (tag.key);
    return set;
}

EffectiveTypeChoice effectiveTypeChoice (const StudioFilters& filters)
{
    EffectiveTypeChoice choice;
    choice.instrumentTypes = filters.instrumentTypes;
    choice.roles = filters.roleTypes;
    // Drum parts left in the filters without drums or percussion are ignored here, so they can
    // neither hide an item nor count as a choice.
    choice.drumParts = (filters.instrumentTypes & studioDrumMask) != 0 ? filters.drumPartTypes : 0;
    return choice;
}

bool studioTypeMatches (const StudioFilters& filters, StudioTypeSet set, bool known)
{
    // Bits of an item whose types are not known are dropped, so it can pass a type filter only
    // through the no-type switch.
    const auto types = known ? set : 0;
    const auto choice = effectiveTypeChoice (filters);
    if (choice.instrumentTypes == 0 && choice.roles == 0 && !filters.noType)
        return true;

    // The first condition matters when only the no-type switch is on: both tests below hold for an
    // empty choice, so without it every item would pass. Between the two groups the choices
    // combine as "and": bass with the role melody needs an item that has both.
    const bool typeMatch = (choice.instrumentTypes != 0 || choice.roles != 0) &&
                           (choice.instrumentTypes == 0 || meetsInstrumentTypes (types, choice)) &&
                           meetsRoles (types, choice);
    if (typeMatch)
        return true;
    if (!filters.noType)
        return false;
    // Only instrument types and roles count as a type here. An item with nothing but kick (row 15,
    // above the mask) still passes as having no type.
    return !known || (types & studioInstrumentAndRoleMask) == 0;
}

bool studioShotMatches (const StudioFilters& filters, StudioTypeSet set)
{
    return filters.shotTypes == 0 || (set & filters.shotTypes) != 0;
}

// Each row's count leaves out the choice made in its own group where the choices are alternatives,
// so the numbers beside the unchosen rows stay meaningful. The other groups' choices still apply.
// The totals after the loop ignore the type choice altogether.
void countStudioTypes (const StudioFilters& filters, StudioTypeSet set, bool known, StudioFacetCounts& counts,
                       std::int32_t times)
{
    const auto types = known ? set : 0;
    const auto choice = effectiveTypeChoice (filters);
    const bool rolesMet = meetsRoles (types, choice);
    // With no effective drum part this is true for every item, since the empty set is contained in
    // any other.
    const bool drumsComplete = (types & choice.drumParts) == choice.drumParts;
    const bool drumTypeChosen = (types & choice.instrumentTypes & choice.drumMask) != 0 && drumsComplete;
    for (std::size_t i = 0; i < typeTable.size(); ++i)
    {
        const auto bit = bitOfRow (i);
        if ((types & bit) == 0)
            continue;
        bool counted = false;
        switch (typeTable[i].group)
        {
        case instrumentTypeGroup:
            // The chosen instrument types are not asked, because choosing one more widens the
            // result. Only the drum rows depend on the drum parts: with drums and kick chosen, an
            // item of drums, bass and snare counts for bass but not for drums.
            counted = rolesMet && ((bit & choice.drumMask) == 0 || drumsComplete);
            break;
        case roleTypeGroup:
            // The chosen roles are left out for the same reason: a further role is an alternative
            // to them.
            counted = choice.instrumentTypes == 0 || meetsInstrumentTypes (types, choice);
            break;
        case drumPartTypeGroup:
            // Chosen parts must all be present, so a part's count is what remains when it is added
            // to them. With drums and kick chosen, an item of drums, kick and snare counts for
            // kick and snare, while one of drums and snare counts for neither.
            counted = rolesMet && drumTypeChosen;
            break;
        // One-shot and loop bits are not counted here but by countStudioShot; doing both would
        // double them.
        default:
            break;
        }
        if (counted)
            counts.typeCounts[std::string (typeTable[i].key)] += times;
    }

    // Each call raises typesTotal by as much as typesKnown and noType together; notReadAgain is a
    // part of noType. Three items not known add 3 to typesTotal, noType and notReadAgain.
    counts.typesTotal += times;
    if (known && (types & studioInstrumentAndRoleMask) != 0)
    {
        counts.typesKnown += times;
        return;
    }
    counts.noType += times;
    if (!known)
        counts.notReadAgain += times;
}

void countStudioShot (StudioTypeSet set, StudioFacetCounts& counts, std::int32_t times)
{
    for (const auto row : rowsOfGroup (shotTypeGroup))
        if ((set & bitOfRow (row)) != 0)
            counts.typeCounts[std::string (typeTable[row].key)] += times;
    counts.verdictTotal += times;
    // Raised once per file even if the set should hold both kinds, whereas the loop above counts
    // each kind held.
    if ((set & studioTypeGroupMask (shotTypeGroup)) != 0)
        counts.verdictKnown += times;
}

std::vector<StudioTypeChoice> studioTypeChoices (int group, StudioTypeSet chosen, const StudioFacetCounts& counts)
{
    std::vector<StudioTypeChoice> choices;
    // Rows with a count of 0 are kept, so a position in this list is the same index that
    // toggleStudioTypeChoice expects.
    for (const auto row : rowsOfGroup (group))
    {
        // The counts are const and hold only keys that were counted, so a missing key is read as 0
        // instead of being inserted.
        const auto found = counts.typeCounts.find (std::string (typeTable[row].key));
        const auto count = found != counts.typeCounts.end() ? found->second : 0;
        StudioTypeChoice choice;
        choice.title = studioTypeTitle (typeTable[row].key);
        choice.countText = formatCount (count);
        choice.chosen = (chosen & bitOfRow (row)) != 0;
        choice.empty = count == 0;
        if (group == instrumentTypeGroup || group == roleTypeGroup)
            choice.key = utf8 (typeTable[row].key);
        choices.push_back (std::move (choice));
    }
    return choices;
}

StudioTypeSection studioTypeSection (int mode, const StudioFilters& filters, const StudioFacetCounts& counts)
{
    StudioTypeSection section;
    section.instrumentTypes = studioTypeChoices (instrumentTypeGroup, filters.instrumentTypes, counts);
    section.roles = studioTypeChoices (roleTypeGroup, filters.roleTypes, counts);
    // The raw filter is asked, with the same mask as in effectiveTypeChoice, so the part list is
    // shown exactly when chosen parts take effect.
    if ((filters.instrumentTypes & studioDrumMask) != 0)
        section.drumParts = studioTypeChoices (drumPartTypeGroup, filters.drumPartTypes, counts);
    section.noType.title = juce::translate ("No type");
    section.noType.countText = formatCount (counts.noType);
    section.noType.chosen = filters.noType;
    section.noType.empty = counts.noType == 0;

    const bool files = mode == 1;
    if (files)
        section.shotKinds = studioTypeChoices (shotTypeGroup, filters.shotTypes, counts);
    // The whole sentence is translated first and the numbers are put in afterwards, so a
    // translation has to keep the words KNOWN and TOTAL. The singular texts have no TOTAL, and the
    // second replacement then changes nothing. Untranslated, 3 known of 10 in patterns mode reads
    // "Type known for 3 of 10 patterns".
    section.coverageText =
        juce::translate (counts.typesTotal == 1 ? (files ? "Type known for KNOWN of 1 file" : "Type known for KNOWN of 1 pattern")
                         : files                 ? "Type known for KNOWN of TOTAL files"
                                                 : "Type known for KNOWN of TOTAL patterns")
            .replace ("KNOWN", formatCount (counts.typesKnown))
            .replace ("TOTAL", formatCount (counts.typesTotal));
    if (counts.notReadAgain > 0)
        section.coverageText << ", " << placed ("COUNT not read again yet", "COUNT", formatCount (counts.notReadAgain));
    if (files)
        section.coverageText << "\n"
                             << juce::translate (counts.verdictTotal == 1 ? "One-shot or loop known for KNOWN of 1 file"
                                                                          : "One-shot or loop known for KNOWN of TOTAL files")
                                    .replace ("KNOWN", formatCount (counts.verdictKnown))
                                    .replace ("TOTAL", formatCount (counts.verdictTotal));
    return section;
}

void toggleStudioTypeChoice (StudioTypeSet& chosen, int group, int index)
{
    const auto rows = rowsOfGroup (group);
    // The exclusive or makes a second click undo the first. Index 1 among the roles is pad, row
    // 11, so bit 0x800 flips.
    if (index >= 0 && index < (int)rows.size())
        chosen ^= bitOfRow (rows[(std::size_t)index]);
}

void toggleStudioType (StudioFilters& filters, int section, int index)
{
    // Section numbers match the type groups only for 0 to 2: the one-shot or loop kinds are group
    // 3 but section 4, and section 3 falls through to the no-type switch, where the index is
    // ignored.
    if (section < 0)
    {
        filters.instrumentTypes = filters.roleTypes = filters.drumPartTypes = filters.shotTypes = 0;
        filters.noType = false;
    }
    else if (section == 0)
        toggleStudioTypeChoice (filters.instrumentTypes, instrumentTypeGroup, index);
    else if (section == 1)
        toggleStudioTypeChoice (filters.roleTypes, roleTypeGroup, index);
    else if (section == 2)
        toggleStudioTypeChoice (filters.drumPartTypes, drumPartTypeGroup, index);
    else if (section == 4)
        toggleStudioTypeChoice (filters.shotTypes, shotTypeGroup, index);
    else
        filters.noType = !filters.noType;

    // Runs after every click, whichever section it was in. With drums, percussion and kick chosen,
    // switching off drums keeps kick; switching off percussion as well clears it, so it does not
    // come back when drums is chosen again.
    if ((filters.instrumentTypes & studioDrumMask) == 0)
        filters.drumPartTypes = 0;
}

StudioTypeTexts studioTypeTexts (const std::vector<StudioTypeTag>& tags, bool known)
{
    StudioTypeTexts texts;
    juce::StringArray explanation;
    // Indexed by the group number, so the order must follow StudioTypeGroup from 0 to 2.
    juce::String* groupTexts[] = {&texts.instrumentTypes, &texts.roles, &texts.drumParts};
    for (int group = instrumentTypeGroup; group <= drumPartTypeGroup; ++group)
    {
        juce::StringArray titles;
        for (const auto row : rowsOfGroup (group))
        {
            juce::StringArray sources;
            // Several tags may name the same type from different sources. They become one title
            // with all its sources, such as "Bass: from the clip name, from the notes", in the
            // order of the tags.
            for (const auto& tag : tags)
                if (tag.key == typeTable[row].key)
                    sources.add (studioTypeSourceText (tag.source));
            if (sources.isEmpty())
                continue;
            const auto title = studioTypeTitle (typeTable[row].key);
            titles.add (title);
            // Filled from the tags even when known is false; only the three group texts are then
            // replaced by "not read again yet".
            explanation.add (title + ": " + sources.joinIntoString (", "));
        }
        *groupTexts[group] = known && !titles.isEmpty() ? titles.joinIntoString (", ")
                             : known                    ? juce::translate ("unknown")
                                                        : juce::translate ("not read again yet");
    }
    texts.explanation = explanation.joinIntoString ("\n");
    return texts;
}

void studioTypeLabels (const std::vector<StudioTypeTag>& tags, bool known, StudioTypeLabelList& instrumentTypes,
                       StudioTypeLabelList& roles)
{
    instrumentTypes.clear();
    roles.clear();
    if (!known)
        return;
    // Going through the set removes repeated keys and puts the labels in table order, whatever the
    // order of the tags.
    const auto named = studioTypeSetOf (tags);
    for (std::size_t i = 0; i < typeTable.size(); ++i)
    {
        if ((named & bitOfRow (i)) == 0)
            continue;
        auto label = std::make_pair (utf8 (typeTable[i].key), studioTypeTitle (typeTable[i].key));
        // Drum part and one-shot or loop bits match neither branch and get no label.
        if (typeTable[i].group == instrumentTypeGroup)
            instrumentTypes.push_back (std::move (label));
        else if (typeTable[i].group == roleTypeGroup)
            roles.push_back (std::move (label));
    }
}

std::vector<juce::String> studioTypeKeys (const std::vector<StudioTypeTag>& tags, bool known)
{
    StudioTypeLabelList instrumentTypes, roles;
    studioTypeLabels (tags, known, instrumentTypes, roles);
    std::vector<juce::String> keys;
    for (const auto* list : {&instrumentTypes, &roles})
        for (const auto& [key, title] : *list)
            keys.push_back (key);
    return keys;
}

std::pair<juce::String, juce::String> studioShotTexts (const ShotVerdict& verdict)
{
    // Without this case the empty kind would come back from studioTypeTitle as an empty title.
    if (verdict.kind.empty())
        return {juce::translate ("unknown"), {}};
    return {studioTypeTitle (verdict.kind), studioTypeSourceText (verdict.source)};
}

} // namespace sarnik
