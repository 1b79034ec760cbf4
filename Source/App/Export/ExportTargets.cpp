/*
 * Holds one constant table of export targets and the lookups over it, by id, by name and for the
 * accent colour. Callers get pointers and references into that table, so they stay valid for the
 * whole run and nobody frees them. A failed lookup by id or name ends at the MIDI and audio row,
 * so callers need no error path.
 */
#include "App/Export/ExportTargets.h"

#include <cstring>

namespace sarnik
{
namespace
{
// The last column is numbered apart from the id: REAPER has id 2 but format 1, and DAWproject has
// id 5 but format 2. Passing one where the other is expected picks another workstation.
constexpr ExportTarget table[exportTargetCount] = {
    {0, "MID", "", "MIDI and audio", ".mid and .wav", true, false, "Copy next to the project",
     "Folder can be moved and shared. Needs disk space.", "Refer to the originals",
     "Fast. Breaks if files or project are moved.", "", -1},
    {1, "AL", "dawAbleton", "Ableton Live", ".als, Live 10 and newer", false, false, "Copy next to the project",
     "Folder can be moved and shared. Needs disk space.", "Refer to the originals",
     "Fast. Breaks if files or project are moved.", "", 0},
    {2, "RP", "dawReaper", "REAPER", ".rpp", false, false, "Copy next to the project",
     "Folder can be moved and shared. Needs disk space.", "Refer to the originals", "Fast. Breaks if files are moved.",
     "", 1},
    {3, "LO", "dawLogic", "Logic Pro", ".logicx, Logic Pro 11", false, false, "Copy next to the project",
     "Folder can be moved and shared. Needs disk space.", "Refer to the originals",
     "Samples are left out of Logic exports.", "", 3},
    {4, "FL", "dawFlStudio", "FL Studio", ".flp, FL Studio 2025 and newer", false, false, "Copy next to the project",
     "Folder can be moved and shared. Needs disk space.", "Refer to the originals", "",
     "Tracks arrive with their drum samples where Sarnik knows them, otherwise with 3x Osc. Audio clips keep their "
     "files.",
     4},
    {5, "DP", "dawDawproject", "DAWproject", "Bitwig, Studio One, Cubase", false, false, "Inside the file",
     "One file that holds everything. Can get large.", "Refer to the originals",
     "Small file. Breaks if samples are moved.", "", 2},
};
} // namespace

const ExportTarget* exportTargets (int& count)
{
    count = exportTargetCount;
    return table;
}

const ExportTarget& exportTargetById (int id)
{
    for (const auto& row : table)
        if (row.id == id)
            return row;
    return table[0];
}

std::uint32_t exportTargetColour (const ExportTarget& row)
{
    struct Accent
    {
        const char* key;
        std::uint32_t argb;
    };
    // Matched by key text, not by position. The empty key of MIDI and audio matches no entry and
    // gets the grey below.
    static constexpr Accent accents[] = { { "dawAbleton", 0xffe8eaedu },
                                          { "dawReaper", 0xff6cc234u },
                                          { "dawLogic", 0xff8e969fu },
                                          { "dawFlStudio", 0xfff2b633u },
                                          { "dawDawproject", 0xff9aa3adu } };
    for (const auto& accent : accents)
        if (row.key != nullptr && std::strcmp (row.key, accent.key) == 0)
            return accent.argb;
    return 0xff8b9099u;
}

int exportTargetByName (const char* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    // The match is exact and case-sensitive: "REAPER" gives 2, "Reaper" gives 0. Renaming a row
    // therefore sends a name stored earlier to MIDI and audio.
    for (const auto& row : table)
        if (std::strcmp (row.name, text) == 0)
            return row.id;
    return 0;
}
} // namespace sarnik
