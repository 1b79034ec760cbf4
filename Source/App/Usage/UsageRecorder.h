#pragma once

// The usage recorder: counts errors and features for the rest of the program,
// keeps them in usage.json, builds the usage package, sends at most one a day
// on a UsageSender while the consent is "granted", and writes the preview of
// the next package. Errors count whenever the consent is not "denied", features
// only when it is "granted". Message thread only.

#include "App/Content/Library/LibraryPort.h"
#include "App/Usage/UsageReport.h"
#include "App/Usage/UsageSender.h"
#include "Core/Database/UsageCounters.h"
#include "Core/Update/Scan/FolderScan.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace sarnik
{
/** Where the recorder's ticks come from: the framework's timer in the program, the test itself in tests. */
class UsageTicker
{
public:
    virtual ~UsageTicker() = default;
    /** The tick is due once after the delay; a new call replaces the earlier one. */
    virtual void schedule (int delayMs) = 0;
    virtual void stop() = 0;
};

/** A ticker over a framework timer that calls the function. */
std::unique_ptr<UsageTicker> makeTimerUsageTicker (std::function<void()> tick);

/** What the recorder uses of the world beside the library; the program's defaults. */
struct UsageEnvironment
{
    std::function<juce::int64()> wallClockMs = [] { return juce::Time::currentTimeMillis(); };
    std::function<UsageFacts()> facts = [] { return currentUsageFacts(); };
    std::function<bool()> developerFlag = [] { return developerFlagPresent(); };
    ServiceTransportFactory transports = [] { return makeServiceTransport(); };
    /** Null: a framework timer. */
    std::unique_ptr<UsageTicker> ticker;
};

class UsageRecorder
{
public:
    /** Reads the consent and the counters of usage.json in the data folder, counts an
        unclean end of the last run, saves at once and schedules the first tick in 10 s. */
    UsageRecorder (LibraryPort& library, const juce::File& dataFolder, UsageEnvironment environment = {});
    /** Stops the ticks and a running sender, records a clean end and saves. */
    ~UsageRecorder();

    void countError (const juce::String& key);
    void countFileErrors (const juce::String& fileKey, const juce::StringArray& keys);
    /** Only with the consent "granted" and an amount above 0. */
    void countFeature (const juce::String& key, int amount);

    /** 1 granted or 2 denied: stored, logged, applied; granting decides about a send at once. */
    void setConsent (int consent);
    int consent() const { return consentValue; }

    /** The timer's work: at most one send decision an hour, then a save when something changed. */
    void tick();
    /** Sends the pending or a new package when one is due and the consent is granted. */
    void sendIfDue();
    /** The package that would be sent next, into the file; false when writing failed. */
    bool writePreview (const juce::File& file);
    /** A new package from the current counters; the counters stay as they are. */
    juce::var buildPackage();

    const UsageCounters& counters() const { return record; }
    juce::File countersFile() const { return file; }
    bool isSending() const { return sender != nullptr; }
    juce::int64 lastAttemptMs() const { return lastAttempt; }

    /** The first delay and the later ones of the tick. */
    static constexpr int firstTickMs = 10000;
    static constexpr int tickMs = 300000;

private:
    void onSendResult (int status);
    juce::var bodyPackage() const;

    LibraryPort& library;
    const juce::File file;
    UsageEnvironment env;
    UsageCounters record;
    int consentValue = consentNotAsked;
    std::unique_ptr<UsageSender> sender;
    juce::int64 lastAttempt = 0;
    std::unique_ptr<UsageTicker> ticker;

    JUCE_DECLARE_NON_COPYABLE (UsageRecorder)
};

/** Counts a finished library update for the report: each unreadable file once per file
    key (its format's unreadable key and reason key), then each project not written. */
void countScanOutcomes (UsageRecorder& recorder, const FolderScan::Progress& progress);
} // namespace sarnik
