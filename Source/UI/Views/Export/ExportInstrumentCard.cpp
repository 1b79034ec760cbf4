/*
 * Turns pushed-in state into a title, a preset line and a ready selection for the instrument list.
 * The setters store values, and those that affect the drawing ask for a repaint; the texts are
 * worked out afresh at each paint. The list built here reads the card's own item vector by
 * reference but gets a copy of the selection, so a later choice has to be handed to it separately.
 */
#include "UI/Views/Export/ExportInstrumentCard.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
ExportInstrumentCard::ExportInstrumentCard()
{
    addAndMakeVisible (change);
    // Looks up onChange at click time, so the owner can set or replace it after construction.
    change.onClick = [this]
    {
        if (onChange)
            onChange();
    };
}

void ExportInstrumentCard::setInstruments (std::vector<ExportInstrumentItem> list)
{
    items = std::move (list);
    repaint();
}

// Counts pair with items by position, so call this after setInstruments. A list of another length
// is ignored whole. No repaint is needed, as the card itself draws no counts.
void ExportInstrumentCard::setCounts (const std::vector<int>& counts)
{
    if (counts.size() != items.size())
        return;
    for (size_t i = 0; i < items.size(); ++i)
        items[i].projectCount = counts[i];
}

void ExportInstrumentCard::setFileVendors (const juce::StringArray& vendors)
{
    if ((size_t) vendors.size() != items.size())
        return;
    for (size_t i = 0; i < items.size(); ++i)
        items[i].fileVendor = vendors[(int) i];
}

void ExportInstrumentCard::setChoice (const juce::String& pluginId, const juce::String& name,
                                      const juce::String& vendor, bool missing)
{
    choiceId = pluginId;
    choiceName = name;
    choiceVendor = vendor;
    choiceMissing = missing;
    repaint();
}

void ExportInstrumentCard::setFlags (bool reading, bool notWritten)
{
    readingSettings = reading;
    settingsNotWritten = notWritten;
    repaint();
}

void ExportInstrumentCard::setDefaultSynthAvailable (bool available)
{
    defaultSynthAvailable = available;
    repaint();
}

void ExportInstrumentCard::setShowPreset (bool show)
{
    showPreset = show;
    repaint();
}

void ExportInstrumentCard::setPresetSource (const juce::String& source)
{
    presetSource = source;
    repaint();
}

// The first state that applies wins: reading, not written, missing, chosen, default. A missing
// choice that still has an id therefore shows as not found, not under its plain name.
juce::String ExportInstrumentCard::titleText() const
{
    if (readingSettings)
        return TRANS ("Reading settings");
    if (settingsNotWritten)
        return TRANS ("Settings not available, plugin is not written to DAWproject");
    if (choiceMissing)
        return TRANS ("NAME not found").replace ("NAME", instrumentDisplayName (choiceName));
    if (choiceId.isNotEmpty())
        return instrumentDisplayName (choiceName);
    return defaultSynthAvailable ? TRANS ("3x Osc (default)") : TRANS ("No instrument (default)");
}

juce::String ExportInstrumentCard::presetText() const
{
    if (!showPreset)
        return {};
    return TRANS ("Preset: SOURCE").replace ("SOURCE", presetSource.isNotEmpty() ? presetSource : TRANS ("Default preset"));
}

juce::Colour ExportInstrumentCard::titleColour() const
{
    return juce::Colour (choiceMissing || settingsNotWritten ? 0xffecd23c : 0xffe6e8ea);
}

// Depends on the button's bounds, so it holds only after resized. At width 400 the button ends at
// 122, the text starts at 134 and is 254 wide.
juce::Rectangle<int> ExportInstrumentCard::textBounds() const
{
    const int x = change.getRight() + 12;
    return { x, 0, getWidth() - x - 12, getHeight() };
}

void ExportInstrumentCard::resized()
{
    change.setBounds (10, (getHeight() - 30) / 2, 112, 30);
}

void ExportInstrumentCard::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff121417));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colour (0xff333840));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);
    const int x = change.getRight() + 12;
    const int w = getWidth() - x - 12;
    g.setColour (titleColour());
    g.setFont (uiFont (14.0f, true));
    const auto preset = presetText();
    // With a preset the two lines take y 8 to 28 and 29 to 47; without one the title is centred
    // over the full height.
    if (preset.isNotEmpty())
    {
        g.drawText (titleText(), juce::Rectangle<int> { x, 8, w, 20 }, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (12.0f, false));
        g.drawText (preset, juce::Rectangle<int> { x, 29, w, 18 }, juce::Justification::centredLeft, true);
    }
    else
        g.drawText (titleText(), juce::Rectangle<int> { x, 0, w, getHeight() }, juce::Justification::centredLeft, true);
}
ExportInstrumentSelection ExportInstrumentCard::selection() const
{
    ExportInstrumentSelection chosen { choiceId, choiceName, choiceVendor, choiceMissing, defaultSynthAvailable, false };
    // A choice that is named but matches no item is flagged unavailable, which keeps the list from
    // marking its default row instead. With no items, every named choice that isn't missing gets
    // the flag.
    if ((choiceId.isNotEmpty() || choiceName.isNotEmpty()) && !choiceMissing)
    {
        bool offered = false;
        for (int i = 0; i < (int) items.size() && !offered; ++i)
            offered = isInstrumentItemSelected (items, i, chosen);
        chosen.choiceUnavailable = !offered;
    }
    return chosen;
}

// The callback captures this and reads onChoose at each pick; without a handler a pick counts as
// accepted.
std::unique_ptr<ExportInstrumentList> ExportInstrumentCard::makeInstrumentList (std::function<void()> onCancel)
{
    return std::make_unique<ExportInstrumentList> (
        items, selection(), [this] (int index) { return onChoose ? onChoose (index) : true; }, std::move (onCancel),
        nullptr);
}
} // namespace sarnik
