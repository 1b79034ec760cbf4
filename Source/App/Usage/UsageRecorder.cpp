/*
 * Counts errors and feature use, keeps the counters in a file and sends them as a package when
 * consent and time allow. The ticker drives it: each tick sets up the next, decides about a send
 * at most hourly and saves changed counters. A send runs from sendIfDue through the sender to
 * onSendResult. The package waits in the record meanwhile, and one still pending is sent again
 * rather than built anew.
 */
#include "App/Usage/UsageRecorder.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

class TimerUsageTicker : public UsageTicker, private juce::Timer
{
public:
    explicit TimerUsageTicker (std::function<void()> t) : tick (std::move (t)) {}
    ~TimerUsageTicker() override { stopTimer(); }
    void schedule (int delayMs) override { startTimer (delayMs); }
    void stop() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // The framework's timer repeats, and this makes it fire once. It has to stop before tick
        // runs, since tick may schedule the next round, which a later stop would cancel.
        stopTimer();
        if (tick)
            tick();
    }

    std::function<void()> tick;
};
} // namespace

std::unique_ptr<UsageTicker> makeTimerUsageTicker (std::function<void()> tick)
{
    return std::make_unique<TimerUsageTicker> (std::move (tick));
}

UsageRecorder::UsageRecorder (LibraryPort& libraryPort, const juce::File& dataFolder, UsageEnvironment environment)
    : library (libraryPort), file (dataFolder.getChildFile ("usage.json")), env (std::move (environment))
{
    ticker = env.ticker != nullptr ? std::move (env.ticker) : makeTimerUsageTicker ([this] { tick(); });
    consentValue = usageConsentFromText (library.read (usageConsentKey));
    record.beginRun (loadUsageCounters (file), env.wallClockMs(), consentValue != consentDenied);
    // At once, so that a crash from now on leaves "running": true on disk.
    if (saveUsageCounters (file, record))
        record.changed = false;
    ticker->schedule (firstTickMs);
}

UsageRecorder::~UsageRecorder()
{
    // The ticker stops before the sender is dropped, so that no tick can start another send while
    // the recorder goes down. The clean end is noted before the last save to be part of it.
    ticker->stop();
    sender.reset();
    record.noteCleanExit();
    saveUsageCounters (file, record);
}

void UsageRecorder::countError (const juce::String& key)
{
    record.countError (key);
}

void UsageRecorder::countFileErrors (const juce::String& fileKey, const juce::StringArray& keys)
{
    record.countFileErrors (fileKey, keys);
}

void UsageRecorder::countFeature (const juce::String& key, int amount)
{
    if (consentValue == consentGranted)
        record.countFeature (key, amount);
}

void UsageRecorder::setConsent (int value)
{
    consentValue = value == consentGranted ? consentGranted : consentDenied;
    library.write (usageConsentKey, consentName (consentValue));
    log ("Usage | consent " + consentName (consentValue));
    if (consentValue == consentDenied)
        sender.reset();
    record.setEnabled (consentValue != consentDenied);
    if (saveUsageCounters (file, record))
        record.changed = false;
    if (consentValue == consentGranted)
        sendIfDue();
}

void UsageRecorder::tick()
{
    ticker->schedule (tickMs);
    // Until the first decision lastAttempt is 0, which lets a tick go ahead at once. Later a gap
    // of exactly 3600000 ms passes the test.
    const auto now = env.wallClockMs();
    // Also when the clock went back: then the next decision would wait too long.
    if (now - lastAttempt > 3599999 || now < lastAttempt)
        sendIfDue();
    if (record.changed)
    {
        record.changed = false;
        saveUsageCounters (file, record);
    }
}

void UsageRecorder::sendIfDue()
{
    const auto now = env.wallClockMs();
    // Noted even when nothing is sent, so the hourly limit counts decisions, not requests.
    lastAttempt = now;
    if (sender != nullptr || consentValue != consentGranted || !record.isSendDue (now))
        return;
    if (!record.hasPending())
        record.setPendingPackage (buildPackage());
    // The pending package is saved before the request leaves, and a failed save calls the send
    // off. Otherwise a restart could build a second package with another batch id for the same
    // counts.
    if (!saveUsageCounters (file, record))
        return;
    record.changed = false;

    auto address = library.read (usageReportAddressKey);
    if (address.isEmpty())
        address = defaultUsageReportAddress;
    auto token = library.read (usageIngestTokenKey);
    if (token.isEmpty())
        token = defaultUsageIngestToken;
    auto transport = env.transports ? env.transports() : nullptr;
    sender = std::make_unique<UsageSender> (usageRequestFor (usageJsonText (bodyPackage()), address, token),
                                            std::move (transport), [this] (int status) { onSendResult (status); });
}

void UsageRecorder::onSendResult (int status)
{
    sender.reset();
    record.noteSendResult (usageSendOutcome (status, record.attempts), env.wallClockMs());
    if (saveUsageCounters (file, record))
        record.changed = false;
}

juce::var UsageRecorder::bodyPackage() const
{
    return withDevFlag (record.pending, env.developerFlag ? env.developerFlag() : false);
}

juce::var UsageRecorder::buildPackage()
{
    std::optional<std::map<juce::String, int>> numbers;
    if (auto* reader = library.isOpen() ? library.reader() : nullptr)
    {
        std::map<juce::String, int> read;
        // On an error the partly read numbers are dropped and the package goes without projects,
        // rather than with counts that look complete.
        if (const auto error = usageLibraryNumbers (*reader, read); error.isEmpty())
            numbers = std::move (read);
        else
            log ("Usage | library numbers not readable | " + error);
    }
    return buildUsagePackage (record, env.facts ? env.facts() : UsageFacts{}, numbers, newBatchId());
}

bool UsageRecorder::writePreview (const juce::File& target)
{
    // A package built here is not stored as pending, so a later send builds its own with another
    // batch id.
    const auto package = record.hasPending() ? bodyPackage() : buildPackage();
    return replaceFileWithText (target, usageJsonText (package));
}

void countScanOutcomes (UsageRecorder& recorder, const FolderScan::Progress& progress)
{
    for (const auto& failure : progress.failures)
    {
        // Extension ".als" with category "xml" gives "scan.unreadable.ableton" and
        // "scan.reason.ableton.xml".
        const auto format = usageFormatKey (failure.extension);
        recorder.countFileErrors (failure.key,
                                  {"scan.unreadable." + format, "scan.reason." + format + "." + failure.category});
    }
    for (int i = 0; i < progress.notWritten; ++i)
        recorder.countError ("scan.not_written");
}
} // namespace sarnik
