#pragma once

// The shapes the workstation writers need of a timeline: the tempo rows for
// one target (a ramp of the other kind cut into 32 steps that follow the
// source's curve), and the group structure of the tracks.

#include "Core/Model/Project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct ExportTrack;

struct ExportTempoMap
{
    /** The rows to write, sorted by time (stable). */
    std::vector<TempoChangeRow> points;
    /** The origin of the first row of every ramp that was cut into steps, one per ramp. */
    std::vector<std::string> splitForms;
    /** Origins of ramps kept as ramps although their form is not known ("unknown" without any). */
    std::vector<std::string> unconvertedForms;
    /** What was left out; the writers report each as item "Tempo ramp". */
    std::vector<std::string> problems;
};

/** The rows for a target whose ramps are linear in beats (Live, DAWproject,
    FL Studio, Logic) or, with beatLinearTarget false, linear in time (REAPER).
    Never fails as a whole; every problem is one text of problems. */
ExportTempoMap buildExportTempoMap (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                    bool beatLinearTarget);

/** Plain decimal text without exponent; empty when the value is not finite. */
std::string formatSplitPointNumber (double value);

struct ExportTrackTree
{
    /** Per track: the index of its group track, or -1 (also when that group cannot be nested). */
    std::vector<std::int32_t> parent;
    /** Per track: it has child tracks and all its descendants directly follow it. */
    std::vector<bool> contiguousGroup;
    /** Tracks whose parent names no track, or the track itself. */
    std::vector<std::int32_t> unresolvedParents;
    /** Groups whose descendants are not one block directly after them. */
    std::vector<std::int32_t> brokenGroups;
};

ExportTrackTree buildExportTrackTree (const std::vector<ExportTrack>& tracks);

} // namespace sarnik
