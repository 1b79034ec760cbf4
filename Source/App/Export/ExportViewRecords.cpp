/*
 * Turns the run's own records into the plain ones the panel's views draw, copying field by field
 * without keeping references to the source.
 */
#include "App/Export/ExportViewRecords.h"

namespace sarnik
{
ExportStationSet stationsFromSteps (const ExportStepList& steps)
{
    ExportStationSet set;
    // Stops at the shorter of the two, so stations without a step keep their waiting defaults and
    // surplus steps are dropped.
    for (size_t i = 0; i < set.stations.size() && i < steps.rows.size(); ++i)
    {
        const auto& row = steps.rows[i];
        auto& station = set.stations[i];
        station.label = row.title;
        station.shortLabel = row.label;
        station.rightText = row.detail;
        station.detail = row.countText;
        station.state = row.state;
        station.progress = row.fraction;
        station.hasProgress = row.hasFraction;
    }
    set.current = steps.current;
    return set;
}

std::vector<ExportFeature> featuresFromOptionRows (const std::vector<ExportOptionRow>& rows)
{
    std::vector<ExportFeature> features;
    features.reserve (rows.size());
    // A kind of 3 or -1 becomes level 2.
    for (const auto& row : rows)
        features.push_back ({ (row.kind == 0 || row.kind == 1) ? row.kind : 2, row.title, row.detail });
    return features;
}
} // namespace sarnik
