#pragma once

// The card in the export panel that says which instrument the MIDI tracks of a
// workstation export get and with which preset, with "Change..." to pick
// another. A view: its owner pushes every value in.

#include "App/Export/ExportInstruments.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Views/Export/ExportInstrumentList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
class ExportInstrumentCard : public juce::Component
{
public:
    ExportInstrumentCard();

    /** Stored here for the owner, which calls it itself. */
    std::function<bool (int)> onChoose;
    std::function<void()> onChange;

    void setInstruments (std::vector<ExportInstrumentItem> list);
    void setCounts (const std::vector<int>& counts);
    void setFileVendors (const juce::StringArray& vendors);
    void setChoice (const juce::String& pluginId, const juce::String& name, const juce::String& vendor, bool missing);
    void setFlags (bool reading, bool notWritten);
    void setDefaultSynthAvailable (bool available);
    void setShowPreset (bool show);
    void setPresetSource (const juce::String& source);

    const std::vector<ExportInstrumentItem>& instruments() const { return items; }
    bool isDefaultSynthAvailable() const { return defaultSynthAvailable; }
    juce::String titleText() const;
    juce::String presetText() const;
    juce::Colour titleColour() const;
    /** The choice as the instrument list shows it. */
    ExportInstrumentSelection selection() const;
    /** The instrument list over this card's items and choice, picking through onChoose. The
        card must outlive it. */
    std::unique_ptr<ExportInstrumentList> makeInstrumentList (std::function<void()> onCancel);
    juce::Rectangle<int> textBounds() const;
    SarnikButton& changeButton() { return change; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<ExportInstrumentItem> items;
    juce::String choiceId, choiceName, choiceVendor, presetSource;
    bool choiceMissing = false;
    bool defaultSynthAvailable = true;
    bool readingSettings = false;
    bool settingsNotWritten = false;
    bool showPreset = false;
    SarnikButton change { TRANS ("Change..."), 1 };
};
} // namespace sarnik
