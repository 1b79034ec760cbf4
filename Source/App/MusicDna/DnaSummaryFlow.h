#pragma once

// The controller behind "Describe my music": it opens the describe dialog, in
// which the user chooses the kind of text and what may leave the computer and
// sees exactly what would be sent; on "Send" it posts the request, checks and
// saves the reply and keeps the view's description box and the daily quota up
// to date. Everything here runs on the message thread; the requests and the
// extras job report back to it. The panel, the dialog and the clipboard are
// reached through the small interfaces below, which the window layer implements.

#include "App/MusicDna/DnaFilterTexts.h"
#include "App/MusicDna/DnaSummaryCache.h"

#include <memory>

namespace sarnik
{

struct DnaSummaryChoices
{
    std::int32_t mode = 0;
    bool aboutOn = false, sampleNames = false, projectNames = false;
    juce::String aboutMusic, aboutExplore;
    bool operator== (const DnaSummaryChoices&) const = default;
};

/** 0 nothing, 1 being written, 2 a description, 3 a notice. */
struct MusicDnaSummaryView
{
    std::int32_t state = 0;
    juce::String headline;
    juce::StringArray paragraphs, reasons;
    juce::String footnote, notice;
};

/** The mode names sent and stored, index 0 to 2. */
juce::String dnaSummaryModeName (std::int32_t mode);
juce::String dnaSummaryModeLabel (const juce::String& modeName);
std::int32_t dnaSummaryModeIndex (const juce::String& modeName);

/** The describe panel of the dialog, as the flow sees it. */
class MusicDnaDescribePanel
{
public:
    virtual ~MusicDnaDescribePanel() = default;
    virtual void setPayload (const DnaFilterSummary& summary) = 0;
    virtual void setNote (const juce::String& note) = 0;
    /** A message in place of the send table. */
    virtual void setPreview (const juce::String& message) = 0;
    virtual void setRows (const std::vector<DnaSendRow>& rows, const juce::String& countText) = 0;
    virtual void setStatus (const juce::String& first, const juce::String& second) = 0;
    /** Why the last "Send" gave no description, shown in the dialog; empty: none. */
    virtual void setNotice (const juce::String& notice) = 0;
    virtual DnaSummaryChoices getChoices() = 0;

    std::function<void()> onChoicesChanged;
    std::function<void()> onCopyAllAsText;
};

/** What the flow asks of the window: the panel, the dialog around it and the clipboard. */
class DnaSummaryHost
{
public:
    virtual ~DnaSummaryHost() = default;
    virtual std::shared_ptr<MusicDnaDescribePanel> makeDescribePanel (const DnaSummaryChoices& choices, int height) = 0;
    /** Width and height of the main content's top-level window; empty without one. */
    virtual std::optional<std::pair<int, int>> topWindowSize() = 0;
    struct Dialog
    {
        juce::String title, message, confirm, cancel;
        int width = 640;
        std::function<bool()> canConfirm;
        /** The confirm button; false keeps the dialog open. */
        std::function<bool()> onConfirm;
        std::function<void (bool confirmed)> onResult;
    };
    virtual void showDialog (std::shared_ptr<MusicDnaDescribePanel> panel, Dialog dialog) = 0;
    /** Asks the dialog of the panel to re-evaluate its confirm button. */
    virtual void refreshConfirmOf (MusicDnaDescribePanel& panel) = 0;
    /** Closes the dialog of the panel as its "Cancel" does. */
    virtual void closeDialogOf (MusicDnaDescribePanel& panel) = 0;
    virtual void copyText (const juce::String& text) = 0;
};

/** Settings read and write; reads must see the flow's own earlier writes. */
struct DnaSummarySettings
{
    std::function<juce::String (const juce::String& key)> read;
    std::function<void (const juce::String& key, const juce::String& value)> write;
};

struct DnaSummaryService
{
    juce::String address = defaultDnaSummaryAddress;
    std::function<juce::String()> token;
    ServiceTransportFactory transports;
};

class DnaSummaryFlow
{
public:
    struct Callbacks
    {
        std::function<void()> countUsage;
        std::function<void (const MusicDnaSummaryView&)> onSummary;
        std::function<void (bool)> onSampleNamesChanged;
        std::function<void (const juce::String&)> onDescribeStatus;
    };

    DnaSummaryFlow (juce::File databaseFile, juce::File summaryFile, DnaSummarySettings settings, DnaSummaryService service,
                    DnaSummaryHost& host, Callbacks callbacks);
    ~DnaSummaryFlow();

    void open (std::shared_ptr<const DnaFigures> figures);
    void refresh (const DnaFilter& filter);
    void libraryChanged();
    bool sampleNamesAllowed() const;
    void setSampleNamesAllowed (bool allowed);

    /** Clock, language and one-shot timer; the program's by default, tests replace them. */
    std::function<juce::int64()> now = [] { return juce::Time::currentTimeMillis(); };
    std::function<juce::String()> language;
    std::function<void (int delayMs, std::function<void()>)> afterDelay;

    /** The saved description of a filter in the current language, as the box shows it. */
    MusicDnaSummaryView summaryFor (const DnaFilter& filter) const { return summaryForView (filter); }

    bool isDialogOpen() const { return openState != nullptr; }
    bool isSending() const { return sender != nullptr; }
    bool canSend() const;
    const DnaQuota& quota() const { return quotaState; }

private:
    struct Open;

    void showPanel (std::shared_ptr<const DnaFigures> figures);
    void updatePreview();
    void onChoicesChanged();
    void saveChoices (const DnaSummaryChoices& next, const DnaSummaryChoices& previous, bool withTexts);
    void copyAllAsText();
    void onExtras (std::vector<DnaSongExtras> extras, const juce::String& error);
    void onDialogClosed (bool sendPressed);
    /** "Send": the request goes out and the dialog stays open until a description has come. */
    bool onSendPressed();
    juce::var buildPage (const Open& state) const;
    juce::String buildRequest (const Open& state) const;
    void send (const Open& state);
    void showNoticeInDialog();
    void onReply (int status, const std::string& body, const juce::var& page, const juce::String& language,
                  const DnaFilter& filter);
    MusicDnaSummaryView summaryForView (const DnaFilter& filter) const;
    void askQuota();
    void onQuotaReply (int status, const std::string& body, int generation);
    void showQuota();
    juce::String languageNow() const;
    ServiceRequest requestTo (const juce::String& address, const juce::String& body) const;

    juce::File databaseFile, summaryFile;
    DnaSummarySettings settings;
    DnaSummaryService service;
    DnaSummaryHost& host;
    Callbacks callbacks;

    std::unique_ptr<DnaSummarySender> sender, quotaSender;
    std::shared_ptr<Open> openState;
    std::weak_ptr<MusicDnaDescribePanel> panel;
    DnaQuota quotaState;
    std::int32_t requestGeneration = 0;
    std::optional<DnaSummaryChoices> rememberedChoices;
    bool quotaTimerArmed = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    juce::String pendingKey, noticeKey, noticeText;
    DnaFilter currentFilter;

    JUCE_DECLARE_NON_COPYABLE (DnaSummaryFlow)
};

} // namespace sarnik
