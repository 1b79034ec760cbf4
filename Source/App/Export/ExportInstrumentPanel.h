#pragma once

// What the export instrument logic sees of the export panel and its
// instrument card: the target, whether the panel shows, the card's rows, its
// current instrument and its two flags, and the hooks the logic installs. The
// window implements it over its views; tests give recording ones.

#include "App/Export/ExportInstruments.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace sarnik
{

class ExportInstrumentPanel
{
public:
    virtual ~ExportInstrumentPanel() = default;

    /** 0 MIDI and audio, 1 Ableton Live, 2 REAPER, 3 Logic Pro, 4 FL Studio, 5 DAWproject. */
    virtual int exportTarget() const = 0;
    virtual bool isPanelVisible() const = 0;

    /** The card's rows as it keeps them. */
    virtual const std::vector<ExportInstrumentItem>& instrumentRows() const = 0;
    virtual void showInstruments (std::vector<ExportInstrumentItem> rows) = 0;
    /** Ignored unless there is one count per row. */
    virtual void setInstrumentUses (const std::vector<int>& counts) = 0;
    /** Ignored unless there is one text per row. */
    virtual void setReaderVendors (const juce::StringArray& vendors) = 0;

    /** The card's current instrument (pluginId, name, vendor, choiceMissing). */
    virtual ExportInstrumentSelection currentInstrument() const = 0;
    virtual void setCurrentInstrument (const juce::String& pluginId, const juce::String& name,
                                       const juce::String& vendor, bool notFound) = 0;
    /** busy: "Reading settings"; failed: the plugin is not written to DAWproject. */
    virtual void setInstrumentFlags (bool busy, bool failed) = 0;

    /** Hooks the instrument logic sets; an empty one is skipped. */
    std::function<void (int target)> onTargetChanged;
    std::function<void()> onShownOrHidden;
    std::function<void()> onClosed;
    /** The card's pick (row index, -1 no instrument); true when taken. */
    std::function<bool (int index)> onPick;
    /** The same pick without the instrument-changed notification. */
    std::function<bool (int index)> onQuietPick;

    /** Listeners of the panel's own (the sound picker sets them). */
    std::function<void (int target)> targetListener;
    std::function<void()> instrumentListener;
    /** Told of the use counts, one per card row, once they are known. */
    std::function<void (const std::vector<int>&)> onUseCounts;
};

} // namespace sarnik
