/*
 * Stands in for the export card without drawing anything. A test sets the target and visibility,
 * the logic under test writes rows, choice and flags through the overrides, and its later reads
 * get those same values back. Rows have to be shown before use counts or vendors arrive, since
 * both are matched to them by index.
 */
#pragma once

// An export panel for the instrument logic that keeps what it is told, as
// the real card does, and records the calls that matter to the tests.

#include "App/Export/ExportInstrumentPanel.h"

#include <string>
#include <utility>
#include <vector>

namespace sarnik::test
{

class RecordingInstrumentPanel : public ExportInstrumentPanel
{
public:
    int exportTarget() const override { return target; }
    bool isPanelVisible() const override { return visible; }
    const std::vector<ExportInstrumentItem>& instrumentRows() const override { return rows; }

    void showInstruments (std::vector<ExportInstrumentItem> list) override
    {
        rows = std::move (list);
        ++listsShown;
    }

    void setInstrumentUses (const std::vector<int>& counts) override
    {
        usesGiven.push_back (counts);
        // Counts of another length than the rows are recorded but not applied, which keeps the
        // index below in range.
        if (counts.size() == rows.size())
            for (std::size_t i = 0; i < counts.size(); ++i)
                rows[i].projectCount = counts[i];
    }

    void setReaderVendors (const juce::StringArray& vendors) override
    {
        ++vendorUpdates;
        if (vendors.size() == (int) rows.size())
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i].fileVendor = vendors[(int) i];
    }

    ExportInstrumentSelection currentInstrument() const override { return current; }

    void setCurrentInstrument (const juce::String& pluginId, const juce::String& name, const juce::String& vendor,
                               bool notFound) override
    {
        // Cleared first so that no field of an earlier choice survives.
        current = {};
        current.pluginId = pluginId;
        current.name = name;
        current.vendor = vendor;
        current.choiceMissing = notFound;
    }

    // Appended and not overwritten, so a test can check the order: a read that succeeds leaves
    // (true, false), then (false, false).
    void setInstrumentFlags (bool busy, bool failed) override { flags.emplace_back (busy, failed); }

    std::vector<std::string> rowIds() const
    {
        std::vector<std::string> ids;
        for (const auto& row : rows)
            ids.push_back (row.pluginId.toStdString());
        return ids;
    }

    int target = 1;
    bool visible = true;
    std::vector<ExportInstrumentItem> rows;
    ExportInstrumentSelection current;
    std::vector<std::pair<bool, bool>> flags;
    std::vector<std::vector<int>> usesGiven;
    int listsShown = 0;
    int vendorUpdates = 0;
};

} // namespace sarnik::test
