#pragma once

// The settings window's "Look and Feel" page: the interface language, used from
// the next start, and four switches that take effect at once through the
// page's events. Unlike the sound pages it reads and writes its own settings.

#include "Core/Database/AppConfig.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class LookAndFeelPage : public juce::Component
{
public:
    /** The settings must outlive the page. */
    explicit LookAndFeelPage (AppConfig& settings);
    ~LookAndFeelPage() override;

    std::function<void (bool)> onTooltipsChanged;
    std::function<void (bool)> onSearchWhileTypingChanged;
    /** Both switches' states, whichever of them changed. */
    std::function<void (bool movingWaveforms, bool movingNotes)> onMotionChanged;

    /** Shows the stored language and switches. */
    void refresh();

    /** The language items as shown, in the order of the stored codes. */
    static juce::StringArray languageItems();
    /** The item of a stored language: empty is "auto", an unknown code shows English. */
    static int languageItemFor (const juce::String& stored);
    /** A switch is off only for exactly "0". */
    static bool switchOn (const juce::String& stored) { return stored != "0"; }

    SarnikChoice& languageChoice() { return language; }
    SarnikToggle& tooltipsSwitch() { return tooltips; }
    SarnikToggle& searchSwitch() { return search; }
    SarnikToggle& wavesSwitch() { return waves; }
    SarnikToggle& notesSwitch() { return notes; }
    SettingRow& rowAt (int index) { return rows[index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void switched (const char* key, bool on);

    AppConfig& settings;
    SarnikChoice language;
    SarnikToggle tooltips, search, waves, notes;
    SettingRow rows[5];
};
} // namespace sarnik
