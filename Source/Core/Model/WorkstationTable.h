#pragma once

// The workstation table: the 26 workstations whose projects the library knows,
// each with its key (the `sourceFormat` its readers store), the name the user
// reads, its two-character badge and colour, the calculations its readers give,
// and the kinds of project file it writes with their extensions. Everything
// that asks "which workstation, which extension, which badge" reads this one
// table: the reader dispatch, the folder walk, the badges, the display names,
// the support list and the format rules of the calculations.
//
// The table is plain data and knows no reader. A project format names its
// reader by its key: the reader table in Core/Readers holds one row per key
// with the import entry and, where the extension alone does not decide, the
// probe, both as plain function pointers. So the table stays below the readers
// and a reader joins by its folder and one row there; the table test holds the
// two together (every format marked `read` has an entry, every probed one a
// probe, no reader row without its format here).
//
// Invariants, checked by the table's tests:
// - keys of workstations and of formats are unique, lower-case ASCII;
// - badges are two characters, colours opaque;
// - extensions are lower case, without dots, separated by ';';
// - an extension listed by several formats is declared shared: all of them
//   but at most one are `probed`, and the dispatch tries the probed ones first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** What a workstation's readers give, and how its badge and name are shown. */
namespace workstationFlag
{
/** The badge colour is dark: its text is light. */
inline constexpr unsigned lightBadgeText = 1u << 0;
/** The badge is an outline in the colour, not filled with it. */
inline constexpr unsigned outlinedBadge = 1u << 5;
/** The display name is a brand that is never translated. */
inline constexpr unsigned untranslatedName = 1u << 1;
/** The readers take track levels over (the calculation "spur-pegel"). */
inline constexpr unsigned trackLevels = 1u << 2;
/** The readers take track outputs over ("spur-ausgang"). */
inline constexpr unsigned trackOutputs = 1u << 3;
/** The readers give the tempo course ("tempo-verlauf"). */
inline constexpr unsigned tempoCourse = 1u << 4;
} // namespace workstationFlag

/** How a project format is found and read. */
namespace formatFlag
{
/** This build has the format's reader. */
inline constexpr unsigned read = 1u << 0;
/** A folder with the extension is one project: the walk hands it on and never enters it. */
inline constexpr unsigned package = 1u << 1;
/** The extension alone does not decide: the reader table's probe must hold too. */
inline constexpr unsigned probed = 1u << 2;
/** Found and read, but not named in the support list (old or demo files). */
inline constexpr unsigned unlisted = 1u << 3;
} // namespace formatFlag

/** One kind of project file a workstation writes. */
struct ProjectFormat
{
    /** The key of the format's row in the reader table; null marks an unused slot. */
    const char* key = nullptr;
    /** The name in the texts of the dispatch ("Format noch nicht lesbar: Pro-24"). */
    const char* name = nullptr;
    /** Lower case, without dots, separated by ';': "all;arr". */
    const char* extensions = nullptr;
    /** Files read beside the project and never found on their own ("str"), in the same form; may be empty. */
    const char* companions = "";
    unsigned flags = 0;

    bool has (unsigned flag) const noexcept { return (flags & flag) != 0; }
};

inline constexpr std::size_t maxFormatsPerWorkstation = 3;

/** One workstation. */
struct Workstation
{
    /** Lower-case ASCII; what its readers store as a project's source format. */
    const char* key = nullptr;
    /** English; the views translate it unless it is untranslatedName. */
    const char* displayName = nullptr;
    /** Two characters. */
    const char* badge = nullptr;
    /** ARGB. */
    std::uint32_t colour = 0;
    unsigned flags = 0;
    /** Its formats, in the order the support list names their extensions; unused slots last. */
    std::array<ProjectFormat, maxFormatsPerWorkstation> formats {};

    bool has (unsigned flag) const noexcept { return (flags & flag) != 0; }

    /** The used slots of formats. */
    std::span<const ProjectFormat> projectFormats() const noexcept;
};

/** The 26 rows in the order of the support list; never changes, safe from any thread. */
std::span<const Workstation> workstationTable() noexcept;

/** The row of a key (exact comparison); null for any other text. */
const Workstation* findWorkstation (std::string_view key) noexcept;

/** This build reads projects of the workstation: one of its formats is `read`. What the
    program says it reads (the add dialog, the tour) asks this, as the dispatch does. */
bool workstationIsRead (std::string_view key) noexcept;

/** The format of a key (exact comparison); null for any other text. */
const ProjectFormat* findProjectFormat (std::string_view key) noexcept;

/** The extensions of a list as separate views into it, in their order. */
std::vector<std::string_view> splitExtensions (std::string_view list);

/** The list holds the extension (lower case, without its dot); the empty extension never. */
bool listsExtension (std::string_view list, std::string_view extension) noexcept;

/** A format of some workstation lists the extension (lower case, without its dot). */
bool isProjectExtension (std::string_view extension) noexcept;

/** Every extension of every format, each once, in table order. */
std::vector<std::string> projectExtensions();

/** The extensions the support list names for the workstation: those of its
    formats that are not unlisted, each followed by its companions, with their
    dots and separated by single blanks (".mus .str .sng .sid"). */
std::string listedExtensionsText (const Workstation& row);

/** The workstation whose formats include the format (by address); null for one not in the table. */
const Workstation* workstationOf (const ProjectFormat& format) noexcept;

/** The format a file of the extension is when no probe holds: the one format
    listing it that is not probed; null when there is none. */
const ProjectFormat* plainFormatOf (std::string_view extension) noexcept;

} // namespace sarnik
