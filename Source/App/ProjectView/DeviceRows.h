#pragma once

// The rows of a project's plugins tab: one per plugin or workstation device
// the project uses. What the rules below decide on (install state, switched
// off, instrument, known format) travels as codes and flags; the texts of a
// row are for display only, so filters, sorts and colours hold in every
// language.

#include "App/ProjectDetail/DeviceSummary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

/** The status column's word, in the order of an ascending sort by status. */
enum class DeviceStatus
{
    notInstalled = 0,
    unknown = 1,
    installed = 2,
    builtIn = 3,
};

DeviceStatus deviceStatus (const ProjectDeviceRow& row);
juce::String deviceStatusText (const ProjectDeviceRow& row);
juce::String deviceFormatText (const ProjectDeviceRow& row);
int statusOrder (const ProjectDeviceRow& row);
juce::uint32 statusColour (const ProjectDeviceRow& row);

/** The columns of the By plugin table: 0 plugin, 1 maker, 2 format, 3 status, 4 role, 5 track. */
juce::String columnTitle (int column);
juce::String deviceColumnText (const ProjectDeviceRow& row, int column);

/** Direction 1 ascending, 2 descending; the status column sorts by status order,
    the others by their text in natural order without letter case. */
bool compareDeviceRows (const ProjectDeviceRow& a, const ProjectDeviceRow& b, int column, int direction);

/** The rows as shown: DAW devices and all but missing rows left out as the
    switches say; in By plugin mode the uses of one plugin become one row that
    names every track; sorted stably when the direction is not 0. */
std::vector<ProjectDeviceRow> visibleDeviceRows (const std::vector<ProjectDeviceRow>& rows, bool showDawDevices,
                                                 bool onlyMissing, bool byPlugin, int sortColumn, int sortDirection);

/** The shown rows as tab-separated lines under a header line, for the clipboard. */
juce::String deviceRowsAsText (const std::vector<ProjectDeviceRow>& rows);

/** In a track's chain: instruments first, then by the chain position. */
bool chainOrderLess (const ProjectDeviceRow& a, const ProjectDeviceRow& b);

/** The By track layout's lines: per track key of the rows on a track (in order
    of first appearance) its devices in chain order, then one line per row
    that is on no track. */
std::vector<std::vector<ProjectDeviceRow>> deviceTrackLines (const std::vector<ProjectDeviceRow>& rows);

// The texts and counts of the plugins tab around its list.

/** "COUNT plugins and devices · COUNT third-party · COUNT missing". */
juce::String deviceSummaryText (const ProjectDeviceRows& rows);

/** "No missing plugins found" when only missing rows are shown, none is,
    no scan runs, no row's state is unknown and some plugin is installed;
    else empty. */
juce::String deviceEmptyStateText (const std::vector<ProjectDeviceRow>& allRows, std::size_t visibleCount,
                                   bool onlyMissing, bool scanning);

/** A chip's tooltip: why an unknown state is unknown, else name, format and state. */
juce::String deviceChipTooltip (const ProjectDeviceRow& row);

/** The lines of a layout: one per row By plugin; By track one per track and one per row on no track. */
int deviceLineCount (const std::vector<ProjectDeviceRow>& visibleRows, bool byPlugin);

/** The Rescan button's tooltip, with the last scan's line once there was one. */
juce::String rescanTooltip (const juce::String& checkedAt, int foundCount);

/** One row of a saved plugin list; the status code 0 installed, 1 not installed, 2 unknown, 3 built in. */
struct PluginListRow
{
    juce::String name, maker, format, status, role, track;
    std::int32_t statusCode = 0;
};

/** What the plugins tab hands over to be written as a web page or a text file. */
struct PluginListExport
{
    juce::String title, subtitle, sortNote, checkedAt, foundCount;
    std::int32_t totalCount = 0, distinctPluginCount = 0, installedCount = 0, missingCount = 0;
    std::vector<PluginListRow> rows;
};

/** The list as shown (visible rows in display order) with the project's counts;
    the sort note only when the By plugin table is sorted. */
PluginListExport buildListExport (const ProjectDeviceRows& all, const std::vector<ProjectDeviceRow>& visibleRows,
                                  const juce::String& projectName, const juce::String& workstationName,
                                  const juce::String& checkedAt, int foundCount, bool byPlugin, int sortColumn,
                                  int sortDirection);

/** A click on the sorted column's header: ascending, descending, unsorted, ascending again. */
int nextSortDirection (int direction);

} // namespace sarnik
