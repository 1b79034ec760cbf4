/*
 * Adapts the export window and its instrument card to the panel interface that the instrument
 * logic and the sound state work through. The constructor points the window's and the card's
 * callbacks at small forwarders, which look up the host's hooks only when an event comes, so a
 * hook may be set or replaced later. Calls the other way go straight to the card, which holds the
 * rows and the choice.
 */
#include "Window/ExportInstrumentHost.h"

namespace sarnik
{

ExportInstrumentHost::ExportInstrumentHost (ExportWindow& exportWindow) : window (exportWindow)
{
    window.addComponentListener (this);
    window.onTargetChanged = [this] (int target)
    {
        if (onTargetChanged)
            onTargetChanged (target);
    };
    // The instrument logic closes first; the sound state's cancel runs after it.
    window.onClosing = [this]
    {
        if (onClosed)
            onClosed();
        if (onCancel)
            onCancel();
    };
    // With no hook installed the card gets false as its answer.
    window.instrumentCard().onChoose = [this] (int index) { return onPick ? onPick (index) : false; };
    window.instrumentCard().onChange = [this]
    {
        if (onChange)
            onChange();
    };
}

ExportInstrumentHost::~ExportInstrumentHost()
{
    // The hook runs before anything is taken off, so it can still reach the window and the card
    // through this object.
    if (onDestroyed)
        onDestroyed();
    window.removeComponentListener (this);
    // These callbacks capture this; left in place, the longer-lived window would call into a
    // destroyed host.
    window.onTargetChanged = nullptr;
    window.onClosing = nullptr;
    window.instrumentCard().onChoose = nullptr;
    window.instrumentCard().onChange = nullptr;
}

const std::vector<ExportInstrumentItem>& ExportInstrumentHost::instrumentRows() const
{
    return window.instrumentCard().instruments();
}

void ExportInstrumentHost::showInstruments (std::vector<ExportInstrumentItem> rows)
{
    window.instrumentCard().setInstruments (std::move (rows));
}

void ExportInstrumentHost::setInstrumentUses (const std::vector<int>& counts)
{
    window.instrumentCard().setCounts (counts);
    window.instrumentCard().repaint();
}

void ExportInstrumentHost::setReaderVendors (const juce::StringArray& vendors)
{
    window.instrumentCard().setFileVendors (vendors);
    window.instrumentCard().repaint();
}

ExportInstrumentSelection ExportInstrumentHost::currentInstrument() const
{
    return window.instrumentCard().selection();
}

void ExportInstrumentHost::setCurrentInstrument (const juce::String& pluginId, const juce::String& name,
                                                 const juce::String& vendor, bool notFound)
{
    window.instrumentCard().setChoice (pluginId, name, vendor, notFound);
}

void ExportInstrumentHost::setInstrumentFlags (bool busy, bool failed)
{
    window.instrumentCard().setFlags (busy, failed);
}

void ExportInstrumentHost::setSoundText (const juce::String& text)
{
    window.instrumentCard().setPresetSource (text);
}

void ExportInstrumentHost::setSoundShown (bool shown)
{
    window.instrumentCard().setShowPreset (shown);
}

// Showing and hiding both arrive here; isPanelVisible() tells which it was.
void ExportInstrumentHost::componentVisibilityChanged (juce::Component&)
{
    if (onShownOrHidden)
        onShownOrHidden();
}

} // namespace sarnik
