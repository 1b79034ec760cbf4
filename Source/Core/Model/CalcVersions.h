#pragma once

// The calculations the program knows, each with its current version, and the
// rule of which calculation applies to which source format. A stored value
// counts as current only when its project recorded the calculation at this
// version; raising a version here makes the library read every project of the
// formats it applies to again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct CalcVersion
{
    std::string name;
    std::int32_t version = 0;

    bool operator== (const CalcVersion&) const = default;
};

/** The calculations that code outside the table writes or asks for. Their
    versions are the table's (currentCalcVersion), never written out where the
    stamp is written or asked for: a raised version reaches every such place. */
inline constexpr const char* noteCountCalc = "notenzahl";
inline constexpr const char* pitchRangeCalc = "tonumfang";
inline constexpr const char* clipKeyCalc = "tonart-c";
inline constexpr const char* fingerprintCalc = "fingerabdruck";
inline constexpr const char* usedTicksCalc = "wie-benutzt";
inline constexpr const char* soundingNotesCalc = "klingende-noten";
inline constexpr const char* markerUnitCalc = "marker-einheit";
inline constexpr const char* audioHeaderCalc = "audio-header";
inline constexpr const char* soundFeaturesCalc = "klang-merkmale";
inline constexpr const char* sampleKeyFitsCalc = "tonart-klang-passt";
inline constexpr const char* trackLevelCalc = "spur-pegel";
inline constexpr const char* trackOutputCalc = "spur-ausgang";

/** The calculation of a project's tempo course: not in the table, but required
    of the formats whose readers can give the course (see calcsForFormat). */
inline constexpr const char* tempoCourseCalcName = "tempo-verlauf";
/** 4: recorded for every format whose reader gives the course, and a metre
    course that only repeats the starting signature is no change. */
inline constexpr std::int32_t tempoCourseCalcVersion = 4;

/** The one table, in its fixed order, built on first use and changed only by
    a RaisedCalcVersion; safe to read from any thread. Names are unique. */
const std::vector<CalcVersion>& calcVersions();

/** The table's version of the calculation with exactly this name (bytes,
    case-sensitive); 0 when the table has no such name. */
std::int32_t currentCalcVersion (std::string_view name);

/** The calculation with this name at the table's version. */
CalcVersion currentCalc (std::string_view name);

/** Appends the calculation at the table's version unless the list holds it
    at that version already. */
void recordCurrentCalc (std::vector<CalcVersion>& calcs, std::string_view name);

/** Raises one table entry by one while it lives, as a program update that
    changes the calculation would; for tests. Not thread-safe: make it before
    other threads read the table and let it end after they are done. */
class RaisedCalcVersion
{
public:
    explicit RaisedCalcVersion (std::string_view name);
    ~RaisedCalcVersion();
    RaisedCalcVersion (const RaisedCalcVersion&) = delete;
    RaisedCalcVersion& operator= (const RaisedCalcVersion&) = delete;

private:
    std::string name;
};

/** The text form of one calculation: its name, "@" and its version in decimal
    ("tonart-c@2"). */
std::string calcVersionText (const CalcVersion& calc);

/** The reason of a value whose calculation the project did not record at its
    current version: "Rechenweg NAME@VERSION nicht vermerkt". */
std::string notRecordedReason (std::string_view calcName);

/** The reason of a value whose stored input of that calculation is missing: "NAME@VERSION fehlt". */
std::string calcMissingReason (std::string_view calcName);

/** The text forms of the calculations, in list order, joined with ",". */
std::string calcVersionsText (const std::vector<CalcVersion>& calcs);

/** The text of the whole table, in table order; what a finished library
    update remembers having brought the library up to. */
std::string currentCalcVersionsText();

/** True for the workstations whose readers take track levels over (the calculation
    "spur-pegel"), as the workstation table flags them. Exact, case-sensitive. */
bool isTrackLevelFormat (std::string_view format) noexcept;

/** True for the workstations whose readers take track outputs over (the calculation
    "spur-ausgang"), as the workstation table flags them. Exact, case-sensitive. */
bool isTrackOutputFormat (std::string_view format) noexcept;

/** True for the workstations whose readers can give the tempo course, as the
    workstation table flags them. */
bool isTempoCourseFormat (std::string_view format) noexcept;

/** Whether the calculation applies to projects of the source format. Names of
    format-specific calculations apply to their formats only; every other name,
    also one that is not in the table, applies to all. Both texts are compared
    exactly, byte for byte. */
bool calcAppliesToFormat (std::string_view name, std::string_view format) noexcept;

/** The calculations a project of the format must have recorded to be current:
    every table entry that applies to it, in table order, followed by
    ("tempo-verlauf", 3) for the tempo-course formats. A new list each time.
    The format is a project's `sourceFormat` text. */
std::vector<CalcVersion> calcsForFormat (const std::string& format);

} // namespace sarnik
