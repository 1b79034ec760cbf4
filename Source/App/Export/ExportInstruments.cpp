/*
 * Orders the instruments offered for an export, decides which item counts as the current choice
 * and trims file names for display. The sort mode is one value in this file that the whole program
 * shares. setSortMode stores it and then calls the one registered handler, which gets the value
 * already stored. sortedInstrumentIndices takes its mode from the caller and returns positions in
 * the caller's list, so the items themselves stay where they are.
 */
#include "App/Export/ExportInstruments.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace sarnik
{
juce::String instrumentDisplayName (const juce::String& text)
{
    return text.endsWithIgnoreCase (".vst3") ? text.dropLastCharacters (5) : text;
}

bool isInstrumentItemSelected (const std::vector<ExportInstrumentItem>& items, int index,
                               const ExportInstrumentSelection& selection)
{
    if (index < 0 || index >= (int) items.size())
        return false;
    const auto& item = items[(size_t) index];
    if (selection.pluginId.isNotEmpty() && selection.pluginId == item.pluginId)
        return true;
    if (selection.pluginId.isEmpty() && selection.name.isEmpty())
        return false;
    if (item.pluginId.isNotEmpty() || item.name != selection.name || item.vendor != selection.vendor)
        return false;
    // Items with an id are counted here too, so a name and vendor shared with one of them select
    // nothing.
    const auto same = std::count_if (items.begin(), items.end(), [&] (const ExportInstrumentItem& other)
                                     { return other.name == selection.name && other.vendor == selection.vendor; });
    return same == 1;
}

namespace ExportInstrumentPicker
{
namespace
{
SortMode currentMode = alphabetic;

std::function<void (SortMode)>& handler()
{
    static std::function<void (SortMode)> stored;
    return stored;
}

int compareUpper (const juce::String& a, const juce::String& b)
{
    return a.toUpperCase().compare (b.toUpperCase());
}
} // namespace

SortMode sortMode()
{
    return currentMode;
}

void setSortModeQuietly (SortMode mode)
{
    currentMode = mode;
}

void setSortMode (SortMode mode)
{
    currentMode = mode;
    notifySortMode();
}

void setSortModeHandler (std::function<void (SortMode)> newHandler)
{
    handler() = std::move (newHandler);
}

void notifySortMode()
{
    if (handler())
        handler() (currentMode);
}

bool instrumentComesFirst (const ExportInstrumentItem& a, int indexA, const ExportInstrumentItem& b, int indexB,
                           SortMode mode)
{
    if (a.isStock() != b.isStock())
        return a.isStock();
    if (a.isStock())
        return indexA < indexB;
    if (mode == mostUsed)
    {
        // Zero and uncounted rank alike, so counts of 5, 0 and -1 put the 5 first and leave the
        // other two to their names.
        const int countA = a.projectCount < 1 ? -1 : a.projectCount;
        const int countB = b.projectCount < 1 ? -1 : b.projectCount;
        if (countA != countB)
            return countA > countB;
    }
    if (const int byName = compareUpper (a.name, b.name); byName != 0)
        return byName < 0;
    // Names equal but for case are ordered by bytes, "Pad" before "pad"; identical names give
    // false both ways, so the stable sort keeps their offered order.
    return std::strcmp (a.name.toRawUTF8(), b.name.toRawUTF8()) < 0;
}

std::vector<int> sortedInstrumentIndices (const std::vector<ExportInstrumentItem>& items, SortMode mode)
{
    std::vector<int> order (items.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&] (int a, int b)
                      { return instrumentComesFirst (items[(size_t) a], a, items[(size_t) b], b, mode); });
    return order;
}
} // namespace ExportInstrumentPicker
} // namespace sarnik
