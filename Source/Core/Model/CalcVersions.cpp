/*
 * Keeps one table of named calculations with their version numbers, and answers which of them
 * count for a project of a given format. Lookups, texts and the per-format list all read the same
 * table, so a version raised by a RaisedCalcVersion shows in each of them until that object is
 * destroyed. Which formats a calculation belongs to is decided apart from the table, by
 * workstation flags for three calculations and by a short rule list for others. The tempo course
 * calculation is added per format from its own constants.
 */
#include "Core/Model/CalcVersions.h"

#include "Core/Model/WorkstationTable.h"

#include <algorithm>
#include <array>

namespace sarnik
{

namespace
{
// Built on the first call and shared from then on. It is not const because RaisedCalcVersion
// changes versions in place; nothing here adds or removes entries, so pointers from entryNamed
// stay valid.
std::vector<CalcVersion>& table()
{
    // Order matters: projects record the entries in this order and the text of
    // the whole table is compared after a program update.
    static std::vector<CalcVersion> entries {
        { noteCountCalc, 1 },
        { pitchRangeCalc, 1 },
        { clipKeyCalc, 3 },
        { fingerprintCalc, 1 },
        { usedTicksCalc, 1 },
        { soundingNotesCalc, 1 },
        { "clip-eingeschaltet", 1 },
        { "tempo-aus-dateiname", 2 },
        { "tonart-aus-dateiname", 2 },
        { "tonart-song", 3 },
        { markerUnitCalc, 1 },
        { "ableton-farbe", 1 },
        { "spur-stumm", 1 },
        { "cubase-audio", 2 },
        { audioHeaderCalc, 4 },
        { "logic-tempo", 1 },
        { "logic-midi", 2 },
        { "logic-audio", 1 },
        { "tonart-projekt", 1 },
        { "aehnlichkeit-c", 2 },
        { soundFeaturesCalc, 1 },
        { "tonart-passt", 2 },
        { sampleKeyFitsCalc, 1 },
        { "fehlende-samples", 3 },
        { "clip-typ", 3 },
        { "sample-typ", 2 },
        { "klingende-ausdruecke", 1 },
        { "midi-zu-normiert", 1 },
        { "fl-ausdruecke", 2 },
        { "spur-kurven", 1 },
        { "tempo-fest", 1 },
        { "ableton-voller-samplepfad", 1 },
        { "bitwig-samples-ordner", 1 },
        { "reaper-marker", 1 },
        { "logic-marker", 1 },
        { "cubase-zeitbasis", 1 },
        { "cubase-marker", 1 },
        { "datum-in-datei", 1 },
        { "instrument-samples", 3 },
        { "bitwig-multisample", 1 },
        { "bitwig-instrument", 2 },
        { "project-devices", 14 },
        { "fl-playlist", 3 },
        { "reason-seiten", 2 },
        { "fl-schritte", 1 },
        { "ableton-windowspfad", 1 },
        { "bitwig-einfacher-dateiverweis", 1 },
        { "cubase-song-atari", 1 },
        { "cubase-song-kanal", 1 },
        { "tracktion-sekunden-noten", 1 },
        { "sonar-audio-versatz", 1 },
        { "ableton-startmarke", 2 },
        { "ableton-ungedehnt", 1 },
        { "bitwig-schleife", 1 },
        { "bitwig-clap-geraete", 1 },
        { "cubase-spurverweis", 1 },
        { "dawproject-sekunden", 1 },
        { "cubase-drumspur", 1 },
        { "sonar-audio-stuecke", 1 },
        { trackLevelCalc, 1 },
        { "fl-testfassung", 1 },
        { "fl-taktart-nenner", 2 },
        { "reason-schleife", 1 },
        { trackOutputCalc, 2 },
        { "cubase16-panorama", 1 },
        { "taktversatz", 1 },
        { "sonar-plugin-art", 3 },
        { "protools-plugins", 1 },
        { "protools-pegel", 1 },
        { "acid-plugins", 1 },
        { "mixcraft-pegel-alt", 1 },
        { "reason-plugins", 1 },
        { "reason-audio", 1 },
        { "logic-panorama", 1 },
        { "acid-oneshot", 1 },
        { "digitalperformer-audio-plugins", 2 },
        // REAPER's note of a plugin's channels is no maker: the device names of REAPER projects change.
        { "reaper-pluginnamen", 1 },
        // A looped REAPER item whose offset lies past its source's end starts where the repeat stands.
        { "reaper-schleifenstart", 1 },
    };
    return entries;
}

// Linear search for the exact name; null when the table has no such entry.
CalcVersion* entryNamed (std::string_view name)
{
    auto& entries = table();
    const auto found =
        std::find_if (entries.begin(), entries.end(),
                      [name] (const CalcVersion& entry) { return std::string_view (entry.name) == name; });
    return found != entries.end() ? &*found : nullptr;
}
} // namespace

// Hands out the live table, not a copy: a reference kept by a caller shows later raises too.
const std::vector<CalcVersion>& calcVersions()
{
    return table();
}

std::int32_t currentCalcVersion (std::string_view name)
{
    const auto* entry = entryNamed (name);
    // The listed versions begin at 1, so 0 marks a name that is not in the table.
    return entry != nullptr ? entry->version : 0;
}

// An unlisted name is not refused; it comes back with version 0.
CalcVersion currentCalc (std::string_view name)
{
    return {std::string (name), currentCalcVersion (name)};
}

void recordCurrentCalc (std::vector<CalcVersion>& calcs, std::string_view name)
{
    auto calc = currentCalc (name);
    // Compares whole entries, so recording the same calculation twice adds it once. Nothing
    // already in the list is replaced or removed.
    if (std::find (calcs.begin(), calcs.end(), calc) == calcs.end())
        calcs.push_back (std::move (calc));
}

// Raises the entry by one for the lifetime of the object; a name not in the table changes nothing.
RaisedCalcVersion::RaisedCalcVersion (std::string_view raised) : name (raised)
{
    if (auto* entry = entryNamed (name))
        ++entry->version;
}

RaisedCalcVersion::~RaisedCalcVersion()
{
    // Looks the entry up again and counts down instead of restoring a saved number. Two objects on
    // one name can therefore end in either order: 3, 4, 5, then 4, 3.
    if (auto* entry = entryNamed (name))
        --entry->version;
}

std::string calcVersionText (const CalcVersion& calc)
{
    // For example "clip-typ@3".
    return calc.name + "@" + std::to_string (calc.version);
}

std::string notRecordedReason (std::string_view calcName)
{
    // Names the version current at the time of the call, so the text changes when the version is
    // raised.
    return "Rechenweg " + calcVersionText (currentCalc (calcName)) + " nicht vermerkt";
}

std::string calcMissingReason (std::string_view calcName)
{
    return calcVersionText (currentCalc (calcName)) + " fehlt";
}

std::string calcVersionsText (const std::vector<CalcVersion>& calcs)
{
    std::string text;

    for (const auto& calc : calcs)
    {
        // The comma goes before each entry but the first. An entry's text holds at least the "@",
        // so an empty text means that none was added yet. No entries give an empty text.
        if (!text.empty())
            text += ',';

        text += calcVersionText (calc);
    }

    return text;
}

// Changes whenever an entry, a version or the order of the table changes. The tempo course entry
// that calcsForFormat appends is not part of it.
std::string currentCalcVersionsText()
{
    return calcVersionsText (calcVersions());
}

namespace
{
/** The format is a workstation key whose row carries the flag. */
bool workstationHas (std::string_view format, unsigned flag) noexcept
{
    const auto* row = findWorkstation (format);
    // A format without a workstation row has no flags, so the answer is false.
    return row != nullptr && row->has (flag);
}

/** A calculation that belongs to the readers of a few formats only. */
struct FormatRule
{
    std::string_view name;
    std::string_view format;
    /** A second format, or empty. */
    std::string_view otherFormat;
};

// A name missing here counts for all formats, whatever format its own text mentions:
// "ableton-farbe" has no rule and applies everywhere. The names must match the table letter for
// letter, or the rule has no effect. The array size has to grow with the list.
constexpr std::array<FormatRule, 22> formatRules{{
    {"sonar-audio-versatz", "sonar", {}},   {"sonar-audio-stuecke", "sonar", {}},
    {"sonar-plugin-art", "sonar", {}},      {"ableton-startmarke", "ableton", {}},
    {"ableton-ungedehnt", "ableton", {}},   {"bitwig-schleife", "bitwig", {}},
    {"bitwig-clap-geraete", "bitwig", {}},  {"fl-testfassung", "flstudio", {}},
    {"fl-taktart-nenner", "flstudio", {}},  {"cubase16-panorama", "cubase", {}},
    {"taktversatz", "cubase", {}},          {"protools-plugins", "protools", {}},
    {"protools-pegel", "protools", {}},     {"acid-plugins", "acid", {}},
    {"acid-oneshot", "acid", {}},           {"digitalperformer-audio-plugins", "digitalperformer", {}},
    {"mixcraft-pegel-alt", "mixcraft", {}}, {"reason-plugins", "reason", {}},
    {"reason-audio", "reason", {}},         {"logic-panorama", "logic", "garageband"},
    {"reaper-pluginnamen", "reaper", {}},   {"reaper-schleifenstart", "reaper", {}},
}};
} // namespace

bool isTrackLevelFormat (std::string_view format) noexcept
{
    return workstationHas (format, workstationFlag::trackLevels);
}

bool isTrackOutputFormat (std::string_view format) noexcept
{
    return workstationHas (format, workstationFlag::trackOutputs);
}

bool isTempoCourseFormat (std::string_view format) noexcept
{
    return workstationHas (format, workstationFlag::tempoCourse);
}

// The three calculations tied to workstation flags are settled first, then the rule list; a name
// found in neither applies to every format, even one the table does not know.
bool calcAppliesToFormat (std::string_view name, std::string_view format) noexcept
{
    if (name == trackLevelCalc)
        return isTrackLevelFormat (format);

    if (name == trackOutputCalc)
        return isTrackOutputFormat (format);

    if (name == tempoCourseCalcName)
        return isTempoCourseFormat (format);

    // The first rule with the name gives the answer, so a second format belongs in otherFormat,
    // not in a second row: "logic-panorama" is true for "logic" and "garageband" and false for
    // "reaper".
    for (const auto& rule : formatRules)
        if (rule.name == name)
            return format == rule.format || (!rule.otherFormat.empty() && format == rule.otherFormat);

    return true;
}

// Keeps the table's order, leaves out what does not apply to the format, and puts the tempo course
// entry last.
std::vector<CalcVersion> calcsForFormat (const std::string& format)
{
    std::vector<CalcVersion> calcs;
    const auto& table = calcVersions();
    // One place more than the table, for the tempo course entry below.
    calcs.reserve (table.size() + 1);

    for (const auto& entry : table)
        if (calcAppliesToFormat (entry.name, format))
            calcs.push_back (entry);

    // Name and version come from constants, not from the table, so a RaisedCalcVersion does not
    // reach this entry.
    if (isTempoCourseFormat (format))
        calcs.push_back ({tempoCourseCalcName, tempoCourseCalcVersion});

    return calcs;
}

} // namespace sarnik
