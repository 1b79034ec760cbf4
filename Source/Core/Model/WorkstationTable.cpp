/*
 * Holds the constant table of workstations with the project formats of each, and answers questions
 * about it by key, by file extension or by the address of an entry. The lookups walk the rows from
 * top to bottom and return at the first match, so row order matters wherever two entries fit. The
 * pointers they return lead into the table itself and stay valid for the whole run. Since the
 * table is never written, threads can use it at the same time without a lock. Extension lists are
 * single texts with semicolons between the items, taken apart by splitExtensions and
 * listsExtension.
 */
#include "Core/Model/WorkstationTable.h"

#include <algorithm>

namespace sarnik
{
namespace
{
using namespace workstationFlag;
using namespace formatFlag;

// For rows that carry both track flags; rows such as Sonar and Nuendo set trackLevels alone.
constexpr unsigned levelsAndOutputs = trackLevels | trackOutputs;

// Written like the other extension lists: lower case, no dots and no spaces, because the items are
// compared exactly and nothing is trimmed.
constexpr const char* trackerExtensions = "mod;stk;nst;m15;s3m;xm;it;mtm;mt2;med;mmd0;mmd1;mmd2;mmd3;mptm";

// The order is the support list's. A Logic package and a GarageBand one are
// one kind of folder, read by the one Logic reader.
constexpr std::array<Workstation, 26> rows {{
    { "acid", "ACID Pro", "AC", 0xffe0457b, levelsAndOutputs, { { { "acid", "ACID", "acd;acd-zip", "", read } } } },
    { "ableton", "Ableton Live", "AL", 0xffe8eaed, levelsAndOutputs | tempoCourse,
      { { { "ableton", "Ableton Live", "als", "", read } } } },
    { "audition", "Adobe Audition", "AU", 0xff79b8ff, levelsAndOutputs,
      { { { "audition", "Audition", "sesx;ses", "", read } } } },
    { "bitwig", "Bitwig Studio", "BW", 0xfff26a1b, lightBadgeText | levelsAndOutputs | tempoCourse,
      { { { "bitwig", "Bitwig Studio", "bwproject", "", read } } } },
    { "sonar", "Cakewalk Sonar", "SO", 0xffd88b3e, trackLevels,
      { { { "sonar", "Sonar", "cwp", "", read }, { "wrk", "Cakewalk WRK", "wrk", "", read } } } },
    { "cubase", "Cubase", "CB", 0xff2aa6c8, levelsAndOutputs,
      { { { "cubase", "Cubase", "cpr", "", read },
          { "cubase-song", "Cubase-Song", "all;arr", "", read },
          { "pro24", "Pro-24", "sng", "", read } } } },
    { "digitalperformer", "Digital Performer", "DG", 0xffe29bbd, tempoCourse,
      { { { "digitalperformer", "Digital Performer", "perf;dpdoc;dp", "", read } } } },
    // Every ".cub" is a KCS song; an ".all" only when the probe says so, else it is Cubase's.
    { "kcs", "Dr. T's KCS", "KC", 0xffb5c23a, 0, { { { "kcs", "KCS", "all;cub", "", read | probed } } } },
    { "flstudio", "FL Studio", "FL", 0xfff2b633, levelsAndOutputs | tempoCourse,
      { { { "flstudio", "FL Studio", "flp", "", read } } } },
    { "garageband", "GarageBand", "GB", 0xffa8552a, lightBadgeText | levelsAndOutputs | tempoCourse,
      { { { "garageband", "Logic Pro", "band", "", package | probed | read } } } },
    { "logic", "Logic Pro", "LO", 0xff8e969f, levelsAndOutputs | tempoCourse,
      { { { "logic", "Logic Pro", "logicx", "", package | probed | read },
          { "notator", "Notator", "son;pat", "", read } } } },
    // A LUNA session is a folder, but a plain ".luna" file is still taken as one.
    { "luna", "LUNA", "LU", 0xff8fa8ff, tempoCourse, { { { "luna", "LUNA", "luna", "", package | read } } } },
    { "maschine", "Maschine", "MA", 0xffc9a0ff, trackLevels, { { { "maschine", "Maschine", "mxprj", "", read } } } },
    { "mixcraft", "Mixcraft", "MX", 0xff00c400, trackLevels, { { { "mixcraft", "Mixcraft", "mx8;mx9;mx10", "", read } } } },
    { "morningdaw", "MorningDAW", "MD", 0xffff9a76, 0, { { { "morningdaw", "MorningDAW", "mdproject", "", read } } } },
    { "mpc", "MPC", "MP", 0xffd8262e, lightBadgeText | levelsAndOutputs, { { { "mpc", "MPC", "xpj;xpa", "", read } } } },
    { "nuendo", "Nuendo", "NU", 0xff4f7a86, lightBadgeText | trackLevels,
      { { { "nuendo", "Cubase", "npr", "", read } } } },
    // Sessions of Pro Tools 7 to 9 are found and reported like the later ones;
    // the support list names them as not read.
    { "protools", "Pro Tools", "PT", 0xff9150ec, lightBadgeText | levelsAndOutputs,
      { { { "protools", "Pro Tools", "ptx;ptxt" }, { "protools-old", "Pro Tools", "ptf", "", unlisted } } } },
    { "reaper", "REAPER", "RE", 0xff6cc234, levelsAndOutputs | tempoCourse,
      { { { "reaper", "REAPER", "rpp", "", read } } } },
    { "reason", "Reason", "RS", 0xffff5222, untranslatedName | trackLevels,
      { { { "reason", "Reason", "reason;reasonfree", "", read },
          { "reason-old", "Reason", "rns;rsndemo;reedemo", "", unlisted | read } } } },
    { "renoise", "Renoise", "RN", 0xffd44b5e, levelsAndOutputs | tempoCourse, { { { "renoise", "Renoise", "xrns", "", read } } } },
    { "studioone", "Studio One", "S1", 0xff3d63d6, lightBadgeText | levelsAndOutputs,
      { { { "studioone", "Studio One", "song" } } } },
    { "tracker", "Tracker", "TK", 0xff3fd0b0, 0, { { { "tracker", "Tracker-Modul", trackerExtensions, "", read } } } },
    { "tracktion", "Tracktion Waveform", "TW", 0xff2fb8c6, levelsAndOutputs,
      { { { "tracktion", "Tracktion", "tracktionedit;trkedit", "", read } } } },
    { "dawproject", "DAWproject", "DP", 0xff9aa3ad, outlinedBadge | levelsAndOutputs | tempoCourse,
      { { { "dawproject", "DAWproject", "dawproject", "", read } } } },
    // A ".sng" is a GoatTracker song by its first four bytes, else a Pro-24 song.
    { "c64", "Commodore 64", "64", 0xffb38b5c, 0,
      { { { "sidplayer", "Sidplayer", "mus", "str", read },
          { "goattracker", "GoatTracker", "sng", "", read | probed },
          { "sid", "SID", "sid", "", read } } } },
}};
} // namespace

std::span<const ProjectFormat> Workstation::projectFormats() const noexcept
{
    // The used formats stand at the front of the fixed array, and the first null key ends them, so
    // an entry behind a gap would not be seen. The size test comes first and stops the walk in a
    // row that fills the whole array. Cubase yields 3 formats, ACID Pro 1.
    std::size_t used = 0;
    while (used < formats.size() && formats[used].key != nullptr)
        ++used;
    // The span refers to this row's own array and must not outlive the row.
    return { formats.data(), used };
}

std::span<const Workstation> workstationTable() noexcept
{
    return rows;
}

// The key must match exactly, including case; an unknown key gives null, which callers have to
// test.
const Workstation* findWorkstation (std::string_view key) noexcept
{
    for (const auto& row : rows)
        if (key == row.key)
            return &row;
    return nullptr;
}

bool workstationIsRead (std::string_view key) noexcept
{
    const auto* row = findWorkstation (key);
    if (row == nullptr)
        return false;
    // One format with the read flag is enough for the whole workstation.
    for (const auto& format : row->projectFormats())
        if (format.has (formatFlag::read))
            return true;
    return false;
}

// Format keys are separate from workstation keys: "pro24" is found here, inside the Cubase row,
// while findWorkstation returns null for it.
const ProjectFormat* findProjectFormat (std::string_view key) noexcept
{
    for (const auto& row : rows)
        for (const auto& format : row.projectFormats())
            if (key == format.key)
                return &format;
    return nullptr;
}

// The parts are views into the given text, so that text must outlive them.
std::vector<std::string_view> splitExtensions (std::string_view list)
{
    std::vector<std::string_view> parts;
    while (! list.empty())
    {
        // Without a further semicolon find returns npos, and the minimum turns it into the rest of
        // the text. For "mod;stk" end is 3, then 4 characters go; for "stk" end is 3 again and all
        // 3 go.
        const auto end = std::min (list.find (';'), list.size());
        // Skips the empty items that doubled or leading semicolons leave.
        if (end > 0)
            parts.push_back (list.substr (0, end));
        // Removing more characters than the view has is undefined, so the step past the semicolon
        // is capped at the end of the text.
        list.remove_prefix (std::min (end + 1, list.size()));
    }
    return parts;
}

bool listsExtension (std::string_view list, std::string_view extension) noexcept
{
    // An empty item between two semicolons would otherwise match an empty extension.
    if (extension.empty())
        return false;
    // The same walk as in splitExtensions, but without building a vector, so nothing here
    // allocates. Whole items are compared: "mx1" is not found in "mx8;mx9;mx10".
    while (! list.empty())
    {
        const auto end = std::min (list.find (';'), list.size());
        if (list.substr (0, end) == extension)
            return true;
        list.remove_prefix (std::min (end + 1, list.size()));
    }
    return false;
}

// Probed and unlisted formats count too, so "ptf" is accepted. Companion extensions do not: "str"
// belongs to Sidplayer files but is no project by itself.
bool isProjectExtension (std::string_view extension) noexcept
{
    for (const auto& row : rows)
        for (const auto& format : row.projectFormats())
            if (listsExtension (format.extensions, extension))
                return true;
    return false;
}

std::vector<std::string> projectExtensions()
{
    // Some extensions occur in two rows, such as "all" for Cubase and KCS or "sng" for Pro-24 and
    // GoatTracker. Each is kept once, at the place where it first occurs.
    std::vector<std::string> all;
    for (const auto& row : rows)
        for (const auto& format : row.projectFormats())
            for (const auto extension : splitExtensions (format.extensions))
                if (std::find (all.begin(), all.end(), extension) == all.end())
                    all.emplace_back (extension);
    return all;
}

std::string listedExtensionsText (const Workstation& row)
{
    std::string text;
    for (const auto& format : row.projectFormats())
    {
        if (format.has (unlisted))
            continue;
        // Companions follow the extensions of their own format, so the Commodore 64 row gives
        // ".mus .str .sng .sid". The Reason row gives ".reason .reasonfree", its older format
        // being unlisted.
        for (const auto* list : { format.extensions, format.companions })
            for (const auto extension : splitExtensions (list))
                text.append (text.empty() ? "." : " .").append (extension);
    }
    return text;
}

const Workstation* workstationOf (const ProjectFormat& format) noexcept
{
    // Entries are compared by address, so the format must be the table's own, as findProjectFormat
    // and plainFormatOf return it. A copy gives null.
    for (const auto& row : rows)
        for (const auto& own : row.projectFormats())
            if (&own == &format)
                return &row;
    return nullptr;
}

const ProjectFormat* plainFormatOf (std::string_view extension) noexcept
{
    // Formats marked as probed are passed over because their extension alone does not settle the
    // matter: "sng" gives Pro-24 and "all" gives Cubase-Song. An extension that just probed
    // formats list, such as "cub" or "logicx", gives null.
    for (const auto& row : rows)
        for (const auto& format : row.projectFormats())
            if (! format.has (probed) && listsExtension (format.extensions, extension))
                return &format;
    return nullptr;
}

} // namespace sarnik
