#pragma once

// The shapes the workstation writers need of a timeline: the tempo rows for
// one target (a ramp of the other kind cut into pieces on the source's curve,
// each with a middle point that makes it end where the source's piece ends,
// only as many as keep its timing within a tick and a millisecond), and the
// group structure of the tracks.

#include "Core/Model/Project.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct ExportTrack;

struct ExportTempoMap
{
    /** The rows to write, sorted by time (stable). */
    std::vector<TempoChangeRow> points;
    /** The origin of the first row of every ramp that was cut into steps, one per ramp; a ramp
        that the target's own kind plays within a tick of the source stays one ramp, unlisted. */
    std::vector<std::string> splitForms;
    /** Origins of ramps kept as ramps although their form is not known ("unknown" without any). */
    std::vector<std::string> unconvertedForms;
    /** What was left out; the writers report each as item "Tempo ramp". */
    std::vector<std::string> problems;
    /** The target's ramps are linear in beats; false for REAPER's, linear in time. */
    bool beatLinearTarget = true;
    /** How far, in seconds, the other reading of the ramps kept unconverted would move what follows them. */
    double unconvertedSeconds = 0.0;
    /** How far, in seconds, the steps of the ramps cut at the most pieces still stray from the source; 0 when
        every cut ramp keeps within a tick. */
    double splitSeconds = 0.0;
};

/** The rows for a target whose ramps are linear in beats (Live, DAWproject,
    FL Studio, Logic) or, with beatLinearTarget false, linear in time (REAPER).
    Never fails as a whole; every problem is one text of problems. */
ExportTempoMap buildExportTempoMap (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                    bool beatLinearTarget);

/** A point of ExportTempoCourse: its row and the row's time and tempo as read
    (none where absent or unreadable). */
struct ExportTempoPoint
{
    const TempoChangeRow* row = nullptr;
    std::optional<double> time;
    std::optional<double> tempo;
};

/** ExportTempoMap without copies of the rows, for the writers: a point names the
    input's own row, which must outlive the course, or one of the course's steps. */
struct ExportTempoCourse
{
    ExportTempoCourse() = default;
    // Moved only: the points name the steps, which keep their places as a deque moves.
    ExportTempoCourse (ExportTempoCourse&&) = default;
    ExportTempoCourse& operator= (ExportTempoCourse&&) = default;
    ExportTempoCourse (const ExportTempoCourse&) = delete;
    ExportTempoCourse& operator= (const ExportTempoCourse&) = delete;

    std::vector<ExportTempoPoint> points;
    /** The steps cut from ramps. */
    std::deque<TempoChangeRow> steps;
    std::vector<std::string> splitForms;
    std::vector<std::string> unconvertedForms;
    std::vector<std::string> problems;
    bool beatLinearTarget = true;
    double unconvertedSeconds = 0.0;
    double splitSeconds = 0.0;
};

/** buildExportTempoMap's points and reports, the rows referred to. */
ExportTempoCourse buildExportTempoCourse (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                          bool beatLinearTarget);

/** One constant tempo from its tick on (960 ticks per beat). */
struct TempoStep
{
    std::int64_t tick = 0;
    double bpm = 0.0;
};

/** The course for a target that holds only constant tempos (a MIDI file): a
    step at tick 0 and at every change, each ramp cut into steps. Every step
    lasts exactly as long as the source between its ticks, and a ramp is cut
    finely enough that inside a step the time never drifts more than a tick
    (at the ramp's fastest tempo) from the source's. Steps after lastTick are
    left out. Empty when the base tempo is not above 0. */
std::vector<TempoStep> tempoStepsOf (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                     std::int64_t lastTick);

/** The project's tempo and metre rows are its whole course: there are rows,
    and the library recorded the course as complete. */
bool tempoChangesKnown (const Project& project);

/** The rows in time order (stable) without those that change nothing: a
    signature row that repeats the signature in force, and a jump to the tempo
    in force where no ramp leads to it. Tempos are compared only with a base
    tempo above 0, signatures only with a base signature of at least 1/1. */
std::vector<TempoChangeRow> changingTempoRows (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                               std::int32_t numerator, std::int32_t denominator);

/** Leaves out the project's rows that change nothing (changingTempoRows with
    its tempo and signature) and clears an automation flag whose rows all went
    that way, so that a marker repeating the song's own time signature is no
    change; with no flag left the rows go too. For known rows only. */
void dropUnchangingTempoRows (Project& project);

/** The notices of a writer whose target holds the map's ramps, translated: one that
    counts the ramps cut into straight-line pieces of the target's own kind (that they
    play the same, or how far they still stray where the most pieces do not keep them
    within a tick), and one that names the origins of ramps kept although their form
    is unknown; each only when it has something to say. */
std::vector<std::string> tempoRampNotices (const ExportTempoMap& map);
std::vector<std::string> tempoRampNotices (const ExportTempoCourse& course);

/** The notice of a target that holds no ramps, that so many ramps were cut into
    steps that play as the ramps did, translated; empty for none. */
std::string rampsSplitNotice (std::size_t count);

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
