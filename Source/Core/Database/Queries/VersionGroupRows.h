#pragma once

// The rows the version grouping of the project list reads: every project the
// user has not removed, then every clip content hash, each handed over as it
// is stepped.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <string_view>

namespace sarnik
{

struct VersionProjectRow
{
    juce::int64 id = 0;
    /** Empty when NULL. */
    juce::String uid;
    /** Empty when NULL. */
    std::string path;
    std::string sourceChecksum;
};

struct VersionHashRow
{
    juce::int64 projectId = 0;
    /** Valid only while the row is handed over. */
    std::string_view contentHash;
};

/** Both queries in the caller's transaction; the empty text or the error, which
    is also left as the connection's last error. Rows read before a failure have
    been handed over. */
juce::String readVersionGroupRows (SarnikDatabase& db, const std::function<void (VersionProjectRow&&)>& onProject,
                                   const std::function<void (const VersionHashRow&)>& onHash);

/** BEGIN, the reads, COMMIT whatever they returned (they only read); the error
    of BEGIN or the reads' result. */
juce::String inReadTransaction (SarnikDatabase& db, const std::function<juce::String()>& reads);

} // namespace sarnik
