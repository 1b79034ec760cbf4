#pragma once

// The export panel and its instrument card as the instrument logic and the
// sound state of App reach them: the window's target and visibility, the
// card's rows, current instrument, flags and sound line, and the window's and
// card's events routed to the hooks the two install.

#include "App/ExportSound/ExportSoundState.h"
#include "UI/Views/Export/ExportWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{

class ExportInstrumentHost : public ExportSoundPanel, private juce::ComponentListener
{
public:
    /** The window must outlive this object. */
    explicit ExportInstrumentHost (ExportWindow& window);
    /** Raises onDestroyed first, so that the sound state goes with the host. */
    ~ExportInstrumentHost() override;

    int exportTarget() const override { return window.targetId; }
    bool isPanelVisible() const override { return window.isVisible(); }
    const std::vector<ExportInstrumentItem>& instrumentRows() const override;
    void showInstruments (std::vector<ExportInstrumentItem> rows) override;
    void setInstrumentUses (const std::vector<int>& counts) override;
    void setReaderVendors (const juce::StringArray& vendors) override;
    ExportInstrumentSelection currentInstrument() const override;
    void setCurrentInstrument (const juce::String& pluginId, const juce::String& name, const juce::String& vendor,
                               bool notFound) override;
    void setInstrumentFlags (bool busy, bool failed) override;
    void setSoundText (const juce::String& text) override;
    void setSoundShown (bool shown) override;

    ExportWindow& exportWindow() { return window; }

private:
    void componentVisibilityChanged (juce::Component&) override;

    ExportWindow& window;
};

} // namespace sarnik
