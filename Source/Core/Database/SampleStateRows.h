#pragma once

// The rows kept per sample file that stay valid while the file keeps its size
// and modification time (sound features, key fits): the one currency check
// both tables share.

#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <string>

namespace sarnik
{

/** Steps `sql`, a SELECT bound as (?1 key, ?2 version, ?3 size, ?4 modified),
    once: true when it yields a row; false also when it cannot be prepared. */
bool hasCurrentSampleRow (SarnikDatabase& connection, const char* sql, int version, const std::string& sampleKey,
                          std::int64_t sourceSize, std::int64_t sourceModified);

} // namespace sarnik
