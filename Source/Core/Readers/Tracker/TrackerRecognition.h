#pragma once

// Which files are tracker modules, and which modules the library takes: the
// 15 extensions, libopenmpt's header probe over a file's head, and the gate
// that loads a module and accepts only the 8 types the converter is built for.

#include "Core/Readers/Tracker/TrackerModule.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

/** One of the tracker format's extensions in the workstation table (mod, stk, nst,
    m15, s3m, xm, it, mtm, med, mmd0 to mmd3, mt2, mptm), as given (lower case, without the dot). */
bool isTrackerExtension (const std::string& extension);

/** The module type the reader takes libopenmpt's "type" as: OpenMPT's own
    modules ("mptm") are Impulse Tracker modules with additions, whose headers
    and samples are those of "it". Any other type stays as it is. */
std::string trackerReadType (const std::string& libraryType);

/** The head bytes the probe wants (libopenmpt's recommendation, 2048). */
std::size_t trackerProbeSize();

/** True unless libopenmpt's probe of modules and containers answers failure
    (a wish for more data counts as true). */
bool probeTrackerHeader (const void* head, std::size_t count, std::uint64_t fileSize);

/** True for the head of an old MED song ("MED" and 2, 3 or 4), which libopenmpt does not read. */
bool isOldMedHead (const void* head, std::size_t count);

struct TrackerModuleCheck
{
    std::optional<TrackerModule> module;
    /** Empty with a module: "altes MED-Format" (isOldMedHead), "Kein Tracker-Stück", or
        "Tracker-Format nicht unterstützt: " and the type. */
    std::string message;
};

TrackerModuleCheck checkTrackerModule (const void* bytes, std::size_t size);

} // namespace sarnik
