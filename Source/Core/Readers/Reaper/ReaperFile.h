#pragma once

// The record of a parsed REAPER project: its tree, the application version of
// the header, the tempo map of the TEMPO line and the TEMPOENVEX block, and the
// plugins; with the computations over the tempo map that the conversion and
// the import share. REAPER's tempo ramps are linear in time.
//
// Pure functions; a bad tempo never fails the parse, only a tokenizer fault does.

#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Reaper/ReaperText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct ReaperTempoPoint
{
    /** Seconds from the project start, 0 or more. */
    double time = 0.0;
    /** Quarter notes per minute, above 0. */
    double bpm = 0.0;
    /** 0: the tempo moves linearly in time to the next point's; 1: it stays until the next point. */
    std::int32_t shape = 1;
    /** The time signature from this point on; 0 when not given. */
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    /** The point was written with a curved shape (slow start and end, fast
        start, fast end or bezier) and is read as linear. */
    bool curved = false;
};

struct ReaperProject
{
    /** Named "REAPER_PROJECT". */
    ReaperNode root;
    /** Sorted by time; empty without a TEMPO line or when it could not be read. */
    std::vector<ReaperTempoPoint> tempo;
    /** Why the tempo could not be read; empty otherwise. */
    std::string tempoError;
    /** Header token 1 up to its first "/". */
    std::string version;
    std::vector<ProjectDevice> devices;
    /** The token lists of the tree. */
    std::shared_ptr<const ReaperTokenStore> store;
};

struct ReaperProjectResult
{
    std::optional<ReaperProject> project;
    /** The tokenizer's message when there is no project. */
    std::string error;
};

/** Tokenizes the bytes, which must outlive the project, and reads the record. */
ReaperProjectResult parseReaperProject (const void* bytes, std::size_t length);

/** Fills the tempo list from the root's TEMPO and TEMPOENVEX; false with a
    message when they cannot be read, true also without a TEMPO line. Curved
    points become linear ones; two points at one time keep both, in file
    order: the tempo jumps there from the first to the second. */
bool readReaperTempo (const ReaperNode& root, std::vector<ReaperTempoPoint>& tempo, std::string& error);

/** The position in quarter notes of a time in seconds. */
double reaperBeatsAt (const std::vector<ReaperTempoPoint>& tempo, double seconds);

/** Whether the tempo is the same everywhere from one time to the other. */
bool reaperTempoConstant (const std::vector<ReaperTempoPoint>& tempo, double from, double to);

/** reaperBeatsAt when the project has a tempo map, else the seconds unchanged. */
double reaperBeatsOrSeconds (bool hasTempo, const std::vector<ReaperTempoPoint>& tempo, double seconds);

/** The tempo at a time; none for an empty list. */
std::optional<double> reaperTempoAt (const std::vector<ReaperTempoPoint>& tempo, double seconds);

/** At least two points and some later bpm differs from the first. */
bool reaperHasTempoChanges (const std::vector<ReaperTempoPoint>& tempo);

/** At least two points and some later numerator or denominator differs from the first. */
bool reaperHasSignatureChanges (const std::vector<ReaperTempoPoint>& tempo);

/** The save time of the header when it lies from 2005 on and not after the
    latest acceptable time; otherwise unknown with the German reason. */
DateInFile readReaperTimestamp (const ReaperProject& project, std::int64_t latestSeconds);

/** A finite value truncated toward zero when it fits the range, else none. */
std::optional<std::int64_t> truncatedInRange (double value, std::int64_t lowest, std::int64_t highest);

} // namespace sarnik
