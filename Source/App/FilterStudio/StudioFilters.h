#pragma once

// What the user chose in the filter studio's panel, with the restrictions the
// controller sets while it runs, and the JSON text of the setting
// "filter_studio_filters" that keeps the choices (with the studio mode)
// across restarts. An unset filter lets everything pass.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace sarnik
{

/** The 23 type bits of a pattern or file (bit i for row i of the type table). */
using StudioTypeSet = std::uint32_t;

struct StudioFilters
{
    /** A group kind patterns must have; never stored. */
    std::optional<std::string> kind;
    /** A key name ("C major"); patterns pass when their key-fit set holds it. */
    std::optional<std::string> key;
    /** The application a pattern must come from. */
    std::optional<std::string> program;
    /** Bar-length bucket 0 to 6. */
    std::optional<std::int32_t> length;
    /** Pitch bucket 0 to 3. */
    std::optional<std::int32_t> pitch;
    /** An exact tempo in BPM. */
    std::optional<double> tempo;
    std::optional<std::string> plugin;
    /** 1 instrument, 2 audio effect, 0 any role. */
    std::int32_t pluginRole = 0;
    bool pluginMissing = false;
    /** Tempo band 0 to 4. */
    std::optional<std::int32_t> tempoBand;
    /** Only items used in two or more projects. */
    bool several = false;
    bool hideUnnamed = false;

    // Set by the controller, never stored.
    std::set<std::int64_t> clipRestriction;
    std::set<std::int64_t> projectScope;
    bool projectScopeActive = false;
    bool clipRestrictionActive = false;
    /** Representative clip id to its place in sort order 4. */
    std::map<std::int64_t, std::int32_t> groupRestriction;
    bool groupRestrictionActive = false;

    /** The chosen bits of the four type groups, stored together as "types". */
    StudioTypeSet instrumentTypes = 0;
    StudioTypeSet roleTypes = 0;
    StudioTypeSet drumPartTypes = 0;
    bool noType = false;
    StudioTypeSet shotTypes = 0;

    /** Patterns whose clips have no notes are not hidden; never stored. */
    bool includeWithoutNotes = false;
};

/** The setting's text: one JSON object on one line, the unset filters left out. */
juce::String studioFiltersToJson (const StudioFilters& filters, int mode);

/** Reads the setting's text into the filters and the mode; a key that is
    missing or not readable keeps its field. A text that is not a JSON object
    is logged ("Setting | filter_studio_filters unreadable | " and its first 80
    characters) and changes nothing; the empty text changes nothing silently. */
void studioFiltersFromJson (const juce::String& text, StudioFilters& filters, int& mode);

/** The value as an index when it is an integral number from 0 to largest, else -1. */
std::int32_t jsonIndex (const juce::var& value, std::int32_t largest);

} // namespace sarnik
