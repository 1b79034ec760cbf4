#pragma once

// The rows and counts of a project's plugins tab: one row per plugin or
// workstation device the project uses, with its install state against a list
// of installed plugins. What the rules decide on (install state, switched off,
// instrument, known format) travels as codes and flags; the texts of a row
// are for display only, so filters, sorts and colours hold in every language.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/StoredPluginStates.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

enum class DeviceInstall
{
    installed,
    /** Installed, but in another format than the project asks for. */
    installedAsOther,
    missing,
    unknown,
    dawDevice,
};

struct ProjectDeviceRow
{
    juce::String name;
    juce::String maker;
    juce::String makerSource;
    juce::String role;
    /** The plugin format in capitals, or for a workstation device the workstation's name. */
    juce::String format;
    juce::String track;
    /** The install state as shown, with similar installed names and "Off". */
    juce::String installState;
    juce::String groupKey;
    juce::String trackKey;
    juce::StringArray files;
    /** 0 no badge, 1 readable sound settings in the project, 2 none readable (also where the
        file kept none for this device). */
    std::int32_t soundSettings = 0;
    /** 0 cannot tell, 1 no plugin scan yet, 2 no VST2 or VST3 given, 3 hidden in a Waves shell. */
    std::int32_t unknownReason = 0;
    /** The place in its chain for ordering: the slot, else the device's position. */
    std::int32_t chainPosition = 0;
    /** The slot as the project gives it, 0 when it gives none. */
    std::int32_t slot = 0;
    DeviceInstall install = DeviceInstall::unknown;
    bool switchedOff = false;
    bool isInstrument = false;
    /** False when the project gives no format (or, for a workstation device, no workstation). */
    bool formatKnown = false;
    bool isDawDevice = false;
    bool onTrack = false;
};

struct ProjectDeviceRows
{
    std::vector<ProjectDeviceRow> rows;
    std::int32_t deviceCount = 0;
    /** Rows whose state is missing. */
    std::int32_t missingCount = 0;
    /** Plugin groups in which every device is missing. */
    std::int32_t fullyMissingCount = 0;
    /** Plugin groups with at least one device that is no workstation device. */
    std::int32_t distinctPluginCount = 0;
};

/** The rows of a project's devices, one per device in their order, with the
    counts of the tab. Without a list from a plugin scan (or before one ran)
    every plugin reads "Unknown if installed". */
ProjectDeviceRows describeProjectDevices (const std::vector<DetailDevice>& devices, const InstalledPluginList* installed,
                                          const std::string& sourceFormat);

/** The rows of a project's devices, one per device in their order, with the
    counts of the tab. Without a scanned list every plugin reads "Unknown if
    installed"; a workstation's own device always reads "DAW device". storedStates, index for
    index with the devices where given, says what the project file kept for each. */
ProjectDeviceRows describeProjectDevices (const std::vector<DetailDevice>& devices, const InstalledPluginList& installed,
                                          bool isNuendo, const std::string& sourceFormat,
                                          const std::vector<StoredState>& storedStates = {});

} // namespace sarnik
