#pragma once

// The instruments that the MIDI tracks of a workstation export can get, as the
// instrument card keeps them and the instrument lists order and mark them: the
// offered item, the current choice, and the one program-wide list order.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace sarnik
{
struct ExportInstrumentItem
{
    juce::String name;
    juce::String vendor;
    /** With its prefix "vst3:", "clap:" or "stock:". */
    juce::String pluginId;
    /** Empty for stock instruments. */
    juce::String file;
    bool usable = false;
    /** "stock", "vst3" or "clap". */
    juce::String format;
    /** Read from the plugin file; shown when vendor is empty. */
    juce::String fileVendor;
    /** -1 while not counted. */
    std::int32_t projectCount = -1;

    juce::String shownVendor() const { return vendor.isNotEmpty() ? vendor : fileVendor; }
    bool isStock() const { return format == "stock"; }
};

struct ExportInstrumentSelection
{
    juce::String pluginId;
    juce::String name;
    juce::String vendor;
    bool choiceMissing = false;
    bool defaultSynthAvailable = false;
    bool choiceUnavailable = false;
};

/** The text without a trailing ".vst3", in any case. */
juce::String instrumentDisplayName (const juce::String& text);

/** Whether item index counts as the selection: by plugin id, or, without one, by a name and
    vendor that only this item of the list has. */
bool isInstrumentItemSelected (const std::vector<ExportInstrumentItem>& items, int index,
                               const ExportInstrumentSelection& selection);

namespace ExportInstrumentPicker
{
enum SortMode : std::int32_t
{
    alphabetic = 0,
    mostUsed = 1,
};

SortMode sortMode();
/** Without calling the handler: for the stored setting applied at start. */
void setSortModeQuietly (SortMode mode);
void setSortMode (SortMode mode);
void setSortModeHandler (std::function<void (SortMode)> handler);
void notifySortMode();

/** Stock items first in offered order, then by use (mostUsed), name without case, name bytes. */
bool instrumentComesFirst (const ExportInstrumentItem& a, int indexA, const ExportInstrumentItem& b, int indexB,
                           SortMode mode);

/** 0..n-1 in that order, by a stable sort. */
std::vector<int> sortedInstrumentIndices (const std::vector<ExportInstrumentItem>& items, SortMode mode);
} // namespace ExportInstrumentPicker
} // namespace sarnik
