#pragma once

// The settings window's "General" page: the diagnostic zip for bug reports, the
// data folder, the cached pictures with their size, the question before an
// export of several projects, the privacy switches and the privacy page, the
// tour, and the factory reset. It runs the zip, the clearing and the reset
// request itself; the rest leaves as its events. The usage and sample-name
// switches read no setting: their owners set them.

#include "App/Service/DiagnosticBundle.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Database/AppConfig.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class GeneralPage : public juce::Component
{
public:
    /** The settings may be null (then the export switch shows on and stores nothing); the
        shell must outlive the page. Every open, reveal and browse goes through the shell. */
    GeneralPage (const juce::File& dataFolder, AppConfig* settings, PlatformShell& shell,
                 const juce::String& privacyAddress);
    ~GeneralPage() override;

    /** The reset request was written (after the relaunch attempt). */
    std::function<void()> onFactoryResetRequested;
    std::function<void()> onStartTour;
    std::function<void (bool)> onUsageSharingChanged;
    std::function<void()> onShowUsageData;
    std::function<void (bool)> onSampleNamesChanged;

    /** Where the diagnostic zip goes and what crash sources it reads; tests replace them. */
    std::function<juce::File()> reportFolder;
    CrashSources crashSources;

    /** The export switch from its setting and the cached pictures' size again. */
    void refresh();
    void setUsageSharing (bool on);
    void setSampleNames (bool on);
    void setTourEnabled (bool on);

    void updateCacheButton();
    void clearPictures();
    void confirmDiagnosticReport();
    /** Writes the zip, shows it and says where, or says it failed. */
    void createDiagnosticReport();
    void confirmFactoryReset();
    void startFactoryReset();

    SarnikButton& createButton() { return create; }
    SarnikButton& showButton() { return show; }
    SarnikButton& clearButton() { return clear; }
    SarnikToggle& exportSwitch() { return askExport; }
    SarnikToggle& usageSwitch() { return usage; }
    SarnikButton& usageDataButton() { return usageData; }
    SarnikToggle& sampleNamesSwitch() { return sampleNames; }
    SarnikButton& tourButton() { return tour; }
    SarnikButton& resetButton() { return reset; }
    juce::HyperlinkButton& privacyLink() { return privacy; }
    SettingRow& rowAt (int index) { return rows[index]; }
    juce::Rectangle<int> recommendedBox() const { return recommended; }
    juce::Rectangle<int> resetBox() const { return resetArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::File folder;
    AppConfig* settings;
    PlatformShell& shell;
    juce::String privacyAddress;

    SarnikButton create, show, clear;
    SarnikToggle askExport, usage;
    SarnikButton usageData;
    SarnikToggle sampleNames;
    SarnikButton tour, reset;
    juce::HyperlinkButton privacy;
    SettingRow rows[8];

    juce::Rectangle<int> recommended, badge, filesTitle, privacyTitle, helpTitle, resetArea;
};
} // namespace sarnik
