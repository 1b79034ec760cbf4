#pragma once

// The rows that finish one project store after its clip tree: the project's
// devices, its search documents, the analysis rows of its samples and of the
// project, the role labels of clips and samples, and the calculation records
// by which the library update knows whether the stored values are current.
// Each table goes through one statement prepared for the call.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

/** The rows of one store that its analysis rows and devices refer to. */
struct StoredRowIds
{
    juce::int64 projectId = 0;
    /** Milliseconds since 1970: computed_at of the calculation records. */
    juce::int64 importedAt = 0;
    /** Track daw id to tracks row id. */
    const std::map<std::string, juce::int64>& trackIds;
    /** Sample path to samples row id. */
    const std::map<std::string, juce::int64>& sampleIds;
    /** Row ids of the outer clips in writing order. */
    const std::vector<juce::int64>& outerClipIds;
};

/** A clip's shared set of labels: its key and its labels in key order. */
struct LabelSetKey
{
    std::string key;
    std::vector<RoleLabel> labels;
};

/** A project's shared set of calculations: its key and its names and versions in key order. */
struct CalcSetKey
{
    std::string key;
    std::vector<std::pair<std::string, juce::int64>> calcs;
};

/** The keys of the shared sets that one project's store names, with the entries of each:
    made beside its read, so that the writer only looks them up and binds. */
struct AnalysisSetKeys
{
    /** One per clip analysis row; an empty key for a clip without labels. */
    std::vector<LabelSetKey> clipLabels;
    /** Empty when the project records no calculation. */
    CalcSetKey calcs;
};

AnalysisSetKeys analysisSetKeys (const Project& project);

/** One project_devices row per device in model order; a device whose track
    is not written is stored without a track. nameKeyOf gives each device's
    name_key. */
juce::String writeProjectDevices (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids,
                                 const std::function<std::string (const ProjectDevice&)>& nameKeyOf);

/** Search documents, sample analysis, project analysis, labels and
    project_calcs, in this order. Refuses a sample analysis record whose path
    has no samples row in this store ("Analysewert fuer ein unbekanntes
    Sample: " + path). setKeys, when given, are analysisSetKeys (project);
    without them the store makes its own. */
juce::String writeAnalysisRows (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids,
                                const AnalysisSetKeys* setKeys = nullptr);

/** The search documents of the projects in connection.pendingSearchDocuments, in
    one statement; the connection's error text, or empty. The caller empties the list. */
juce::String writePendingSearchDocuments (SarnikDatabase& connection);

/** One project_calcs row: the calculation name at its version, computed at the
    given time. The connection's error text, or empty. */
juce::String writeProjectCalc (SarnikDatabase& connection, juce::int64 projectId, const char* name, int version,
                               juce::int64 computedAt);

} // namespace sarnik
