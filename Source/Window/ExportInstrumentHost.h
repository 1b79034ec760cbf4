#pragma once

// The export panel's instrument card as the instrument logic of App reaches
// it: the window's target and visibility, the card's rows, current
// instrument and flags, and the window's and card's events routed to the
// hooks the logic installs.

#include "App/Export/ExportInstrumentPanel.h"
#include "UI/Views/Export/ExportWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{

class ExportInstrumentHost : public ExportInstrumentPanel, private juce::ComponentListener
{
public:
    /** The window must outlive this object. */
    explicit ExportInstrumentHost (ExportWindow& window);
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

private:
    void componentVisibilityChanged (juce::Component&) override;

    ExportWindow& window;
};

} // namespace sarnik
