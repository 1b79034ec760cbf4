#pragma once

// What the library plugin count reads of the whole library, each in one
// statement: the present projects, every stored device and the projects whose
// stored devices were worked out by the current calculation.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** One stored device of a project; `channel` is also copied into the device. */
struct PluginDeviceRow
{
    std::int64_t id = 0;
    std::int64_t projectId = 0;
    std::optional<std::int64_t> trackId;
    std::string channel;
    ProjectDevice device;
    std::string nameKey;
};

/** A project the user has not removed, with its source format ("" for NULL). */
struct PresentProject
{
    std::int64_t id = 0;
    std::string sourceFormat;
};

/** Each read empties its output first and returns the connection's error text, empty on success. */
juce::String readPresentProjects (SarnikDatabase& db, std::vector<PresentProject>& projects);

/** Every device of every project, by project id, then row id. */
juce::String readAllProjectDevices (SarnikDatabase& db, std::vector<PluginDeviceRow>& rows);

/** The projects with the "project-devices" calculation at the version `calcVersions` gives it. */
juce::String projectsWithDeviceCalc (SarnikDatabase& db, std::set<std::int64_t>& projectIds);

/** The current version of "project-devices"; 0 when the table has none. */
std::int32_t projectDevicesCalcVersion();

} // namespace sarnik
