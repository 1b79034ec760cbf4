#pragma once

// The main content's part of the usage report: the recorder, the counting
// triggers of its views, the counts of each finished library update and the
// one-time consent question.

#include "App/Usage/UsageRecorder.h"
#include "UI/Views/Settings/SettingsWindow.h"
#include "Core/Update/Scan/FolderScan.h"

#include <memory>

namespace sarnik
{
class UsageReportingHost;

class UsageReporting : private juce::Timer
{
public:
    /** Connects the counting triggers and creates the recorder when the library is open. */
    explicit UsageReporting (UsageReportingHost& content);
    ~UsageReporting();

    /** Creates the usage recorder when the library is open, replacing an earlier one. */
    void createUsageRecorder();
    /** Counts a feature through the recorder, when there is one. */
    void countUsageFeature (const juce::String& name, int n);
    /** Counts a finished library update's outcomes for the report. */
    void countScanOutcomes (const FolderScan::Progress& progress);
    /** Writes usage_preview.json in the data folder and opens it. */
    void showUsagePreview();
    /** Asks for the usage consent once the library holds a project; while the window is busy (the
        user types in a text field among others) it only marks the question as postponed, and asks
        again once nothing keeps the window busy. */
    void askUsageConsent();
    /** Shows the consent on the settings window's switch and binds its switch and its preview button. */
    void connectUsageSettings (SettingsWindow& window);
    UsageRecorder* usageRecorder() const { return usage.get(); }
    bool isConsentPromptPending() const { return consentPromptPending; }

private:
    void countPluginsTab();
    void countMusicDna();
    void countUpdatesAndAsk();
    void askAfterImportDialog();
    bool isWindowBusy();
    bool isTyping();
    void timerCallback() override;

    UsageReportingHost& content;
    std::unique_ptr<UsageRecorder> usage;
    bool consentPromptPending = false;
    juce::Component::SafePointer<juce::TextEditor> watchedField;
    juce::String watchedText;
};
} // namespace sarnik
