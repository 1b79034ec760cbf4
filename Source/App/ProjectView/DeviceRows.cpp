/*
 * Turns a project's device rows into what the plugins tab shows, copies and exports. deviceStatus
 * reduces the install state and the DAW flag to one status, on which the status text, colour, sort
 * order and export code rest. visibleDeviceRows filters, merges and sorts copies of the rows,
 * while deviceTrackLines groups rows by track for the other layout. The functions keep no state
 * between calls, so the switches and the sort come in as arguments each time.
 */
#include "App/ProjectView/DeviceRows.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/FileBrowserLabel.h"

#include <algorithm>
#include <map>

namespace sarnik
{

DeviceStatus deviceStatus (const ProjectDeviceRow& row)
{
    // Either mark is enough, so a row flagged as a DAW device is built in whatever its install
    // state says.
    if (row.isDawDevice || row.install == DeviceInstall::dawDevice)
        return DeviceStatus::builtIn;
    switch (row.install)
    {
        case DeviceInstall::installed:
        case DeviceInstall::installedAsOther: return DeviceStatus::installed;
        case DeviceInstall::unknown: return DeviceStatus::unknown;
        // A missing plugin leaves the switch for the return below it; dawDevice has already been
        // answered above.
        case DeviceInstall::missing:
        case DeviceInstall::dawDevice: break;
    }
    return DeviceStatus::notInstalled;
}

juce::String deviceStatusText (const ProjectDeviceRow& row)
{
    switch (deviceStatus (row))
    {
        case DeviceStatus::installed: return TRANS ("Installed");
        case DeviceStatus::unknown: return TRANS ("Unknown");
        case DeviceStatus::builtIn: return TRANS ("Built in");
        case DeviceStatus::notInstalled: break;
    }
    return TRANS ("Not installed");
}

juce::String deviceFormatText (const ProjectDeviceRow& row)
{
    // NAME is a placeholder that a translation has to keep, or the format would not appear in the
    // text.
    if (row.isDawDevice)
        return row.formatKnown && row.format.isNotEmpty() ? TRANS ("NAME device").replace ("NAME", row.format)
                                                          : TRANS ("DAW device");
    return row.formatKnown && row.format.isNotEmpty() ? row.format : juce::String ("?");
}

int statusOrder (const ProjectDeviceRow& row)
{
    // Relies on the numbers of DeviceStatus, so renumbering the enum changes the sort order.
    return (int) deviceStatus (row);
}

juce::uint32 statusColour (const ProjectDeviceRow& row)
{
    switch (deviceStatus (row))
    {
        case DeviceStatus::installed: return 0xff4caf50;
        case DeviceStatus::unknown: return 0xffecd23c;
        case DeviceStatus::builtIn: return 0xff6a7078;
        case DeviceStatus::notInstalled: break;
    }
    return 0xffe04040;
}

juce::String columnTitle (int column)
{
    switch (column)
    {
        case 0: return TRANS ("Plugin");
        case 1: return TRANS ("Maker");
        case 2: return TRANS ("Format");
        case 3: return TRANS ("Status");
        case 4: return TRANS ("Role");
        case 5: return TRANS ("Track");
        default: return {};
    }
}

juce::String deviceColumnText (const ProjectDeviceRow& row, int column)
{
    switch (column)
    {
        case 0: return row.name;
        case 1: return row.maker;
        case 2: return deviceFormatText (row);
        case 3: return deviceStatusText (row);
        case 4: return row.role;
        case 5: return row.track;
        default: return {};
    }
}

bool compareDeviceRows (const ProjectDeviceRow& a, const ProjectDeviceRow& b, int column, int direction)
{
    // Statuses are compared as numbers: installed against not installed gives 2 - 0 = 2, so an
    // ascending sort puts the row that is not installed first.
    const int order = column == 3 ? statusOrder (a) - statusOrder (b)
                                  : deviceColumnText (a, column).compareNatural (deviceColumnText (b, column), false);
    if (direction == 1)
        return order < 0;
    if (direction == 2)
        return order > 0;
    // Any other direction treats all pairs as equal. Like the strict comparisons above, this gives
    // stable_sort the ordering it needs.
    return false;
}

std::vector<ProjectDeviceRow> visibleDeviceRows (const std::vector<ProjectDeviceRow>& rows, bool showDawDevices,
                                                 bool onlyMissing, bool byPlugin, int sortColumn, int sortDirection)
{
    std::vector<ProjectDeviceRow> shown;
    for (const auto& row : rows)
    {
        if (row.isDawDevice && ! showDawDevices)
            continue;
        if (onlyMissing && row.install != DeviceInstall::missing)
            continue;
        if (byPlugin)
        {
            // Searches only rows that passed the filters, so a merged row names no track of a
            // hidden use. The first use supplies all other fields.
            const auto same = std::find_if (shown.begin(), shown.end(),
                                            [&] (const ProjectDeviceRow& r) { return r.groupKey == row.groupKey; });
            if (same != shown.end())
            {
                // The row in shown is a copy, so the caller's row keeps its own track. Uses on
                // "Bass" and "Lead" become "Bass, Lead"; a track that holds the plugin twice is
                // named twice.
                same->track << ", " << row.track;
                continue;
            }
        }
        shown.push_back (row);
    }
    // Sorts after merging, so the track column is compared by its joined text. Ties keep the order
    // of the incoming rows.
    if (sortDirection != 0)
        std::stable_sort (shown.begin(), shown.end(), [&] (const ProjectDeviceRow& a, const ProjectDeviceRow& b) {
            return compareDeviceRows (a, b, sortColumn, sortDirection);
        });
    return shown;
}

juce::String deviceRowsAsText (const std::vector<ProjectDeviceRow>& rows)
{
    juce::StringArray lines;
    // The header and the rows share this loop, which keeps cells under their titles. Its limit of
    // 6 has to follow the columns that columnTitle and deviceColumnText know.
    auto line = [] (auto textOf) {
        juce::StringArray cells;
        for (int column = 0; column < 6; ++column)
            cells.add (textOf (column));
        return cells.joinIntoString ("\t");
    };
    lines.add (line ([] (int column) { return columnTitle (column); }));
    for (const auto& row : rows)
        lines.add (line ([&] (int column) { return deviceColumnText (row, column); }));
    return lines.joinIntoString ("\n");
}

bool chainOrderLess (const ProjectDeviceRow& a, const ProjectDeviceRow& b)
{
    // An instrument at position 3 still comes before an effect at position 1; positions count only
    // within the same kind.
    if (a.isInstrument != b.isInstrument)
        return a.isInstrument;
    return a.chainPosition < b.chainPosition;
}

std::vector<std::vector<ProjectDeviceRow>> deviceTrackLines (const std::vector<ProjectDeviceRow>& rows)
{
    std::vector<std::vector<ProjectDeviceRow>> lines;
    juce::StringArray keys;
    for (const auto& row : rows)
    {
        if (! row.onTrack)
            continue;
        // keys and lines grow together, so the index of a key is also the index of its line.
        const int index = keys.indexOf (row.trackKey);
        if (index < 0)
        {
            keys.add (row.trackKey);
            lines.push_back ({row});
        }
        else
        {
            lines[(std::size_t) index].push_back (row);
        }
    }
    for (auto& line : lines)
        std::stable_sort (line.begin(), line.end(), chainOrderLess);
    // Rows on no track wait until the grouping is finished, because adding their lines earlier
    // would shift the indices shared with keys.
    for (const auto& row : rows)
        if (! row.onTrack)
            lines.push_back ({row});
    return lines;
}

juce::String deviceSummaryText (const ProjectDeviceRows& rows)
{
    // The two bytes are UTF-8, so they need fromUTF8; the plain constructor of juce::String
    // expects ASCII.
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    return (rows.deviceCount == 1 ? TRANS ("1 plugin or device")
                                  : interfaceCountedText (TRANS ("COUNT plugins and devices"), rows.deviceCount)) +
           dot + interfaceCountedText (TRANS ("COUNT third-party"), rows.distinctPluginCount) + dot +
           interfaceCountedText (TRANS ("COUNT missing"), rows.missingCount);
}

juce::String deviceEmptyStateText (const std::vector<ProjectDeviceRow>& allRows, std::size_t visibleCount,
                                   bool onlyMissing, bool scanning)
{
    // Any visible row, a running scan or a list that is not limited to missing rows makes the
    // message pointless or premature.
    if (! onlyMissing || scanning || visibleCount != 0)
        return {};
    bool anyUnknown = false, anyInstalled = false;
    for (const auto& row : allRows)
    {
        anyUnknown = anyUnknown || row.install == DeviceInstall::unknown;
        // DAW devices do not count as installed plugins here, so a project with nothing but
        // built-in devices gets no message. A single unknown row also suppresses it, as that
        // plugin might be missing.
        anyInstalled = anyInstalled || (! row.isDawDevice && deviceStatus (row) == DeviceStatus::installed);
    }
    return ! anyUnknown && anyInstalled ? TRANS ("No missing plugins found") : juce::String();
}

juce::String deviceChipTooltip (const ProjectDeviceRow& row)
{
    if (row.install == DeviceInstall::unknown)
    {
        switch (row.unknownReason)
        {
            case 0: return TRANS ("Sarnik can't tell whether this plugin is installed.");
            case 1: return TRANS ("Sarnik has not looked for installed plugins yet.");
            case 2: return TRANS ("The project does not say whether this is a VST2 or VST3 plugin, so Sarnik can't look for it.");
            case 3: return TRANS ("A Waves shell is installed. Sarnik can't see which plugins are inside it.");
            // A reason without a text of its own falls through to the general tooltip below.
            default: break;
        }
    }
    auto text = row.name + " | " + row.format + " | " + row.installState;
    if (! row.files.isEmpty())
        text << "\n" << revealInFileBrowserLabel();
    return text;
}

int deviceLineCount (const std::vector<ProjectDeviceRow>& visibleRows, bool byPlugin)
{
    // Expects rows that are already merged, since each one counts as a line.
    if (byPlugin)
        return (int) visibleRows.size();
    juce::StringArray keys;
    int loose = 0;
    for (const auto& row : visibleRows)
    {
        if (row.onTrack)
            keys.addIfNotAlreadyThere (row.trackKey);
        else
            ++loose;
    }
    // Agrees with the number of lines deviceTrackLines makes from the same rows: two rows on one
    // track and one on no track give 1 + 1 = 2.
    return keys.size() + loose;
}

juce::String rescanTooltip (const juce::String& checkedAt, int foundCount)
{
    auto text = TRANS ("Look again for the plugins installed on this computer, for example after you installed one.");
    // An empty time means there is no scan to report. The outer parentheses make the TIME
    // replacement apply to both the singular and the counted text.
    if (checkedAt.isNotEmpty())
        text << "\n"
             << (foundCount == 1
                     ? TRANS ("Checked TIME, 1 plugin found on this computer")
                     : interfaceCountedText (TRANS ("Checked TIME, COUNT plugins found on this computer"), foundCount))
                    .replace ("TIME", checkedAt);
    return text;
}

int nextSortDirection (int direction)
{
    // Any value other than 1 and 2 leads to ascending, so the cycle is 0, 1, 2, 0.
    return direction == 1 ? 2 : direction == 2 ? 0 : 1;
}

} // namespace sarnik

namespace sarnik
{

PluginListExport buildListExport (const ProjectDeviceRows& all, const std::vector<ProjectDeviceRow>& visibleRows,
                                  const juce::String& projectName, const juce::String& workstationName,
                                  const juce::String& checkedAt, int foundCount, bool byPlugin, int sortColumn,
                                  int sortDirection)
{
    PluginListExport out;
    out.title = projectName;
    out.subtitle = workstationName;
    out.checkedAt = checkedAt;
    // Without a scan time the count stays empty, which keeps "not checked" apart from a scan that
    // found 0.
    out.foundCount = checkedAt.isEmpty() ? juce::String() : juce::String (foundCount);
    out.totalCount = all.deviceCount;
    out.distinctPluginCount = all.distinctPluginCount;
    out.missingCount = all.missingCount;
    // Counts every row of the project, hidden ones included, so a plugin with three installed rows
    // adds 3.
    for (const auto& row : all.rows)
        out.installedCount += deviceStatus (row) == DeviceStatus::installed ? 1 : 0;
    for (const auto& row : visibleRows)
    {
        const auto status = deviceStatus (row);
        // These codes differ from the values of DeviceStatus, where notInstalled is 0 and
        // installed is 2, so a plain cast would mislabel rows.
        const std::int32_t code = status == DeviceStatus::builtIn ? 3
                                  : status == DeviceStatus::installed ? 0
                                  : status == DeviceStatus::notInstalled ? 1
                                                                          : 2;
        out.rows.push_back ({row.name, row.maker, deviceFormatText (row), deviceStatusText (row), row.role, row.track, code});
    }
    // Only direction 1 reads as ascending; any other value that is not 0 reads as descending.
    if (byPlugin && sortDirection != 0)
        out.sortNote = TRANS ("sorted by COLUMN DIRECTION")
                           .replace ("COLUMN", columnTitle (sortColumn))
                           .replace ("DIRECTION", sortDirection == 1 ? TRANS ("ascending") : TRANS ("descending"));
    return out;
}

} // namespace sarnik
