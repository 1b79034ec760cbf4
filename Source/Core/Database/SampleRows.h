#pragma once

// The sample rows a store writes beside the import's prepared statements: the
// instrument samples of a project, and the clean-up of the per-key sample data
// that no samples row refers to any more.

#include "Core/Database/RowWriter.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

/** One prepared INSERT of instrument_samples, re-bound for every row. */
class InstrumentSampleRows
{
public:
    explicit InstrumentSampleRows (SarnikDatabase& connection);

    /** A missing track or key range is stored as NULL; the error text, empty on success. */
    juce::String write (juce::int64 projectId, juce::int64 sampleId, std::optional<juce::int64> trackId,
                        juce::int64 position, const std::string& device, const std::string& part,
                        std::optional<std::int32_t> keyLow, std::optional<std::int32_t> keyHigh);

private:
    RowWriter rows;
};

/** Drops sound features and key fits of samples that no longer exist; a
    writer job. The connection's last error on failure, else empty. */
juce::String pruneOrphanSampleData (SarnikDatabase& database);

} // namespace sarnik
