#pragma once

// What the usage report holds and how it is built from the counters: the keys
// that may leave the computer, the rough counts, the facts of the program and
// system, and the format key of an unreadable file. Pure functions.

#include "Core/Database/UsageCounters.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>

namespace sarnik
{
/** 0 for counts of 0 or less; else the largest power of ten not above the count, at most 10,000. */
int roughCount (juce::int64 count);

/** The error keys a package may carry: "scan.not_written", "app.unclean_exit" and the
    unreadable and reason keys of the 26 reported formats. */
const std::set<juce::String>& reportedErrorKeys();

/** The eleven feature keys a package may carry. */
const std::set<juce::String>& reportedFeatureKeys();

/** "Windows" or "macOS" with the first run of digits of the full name, "Linux", else empty. */
juce::String usageOsName (juce::SystemStats::OperatingSystemType type, const juce::String& fullName);

/** The facts of the program and system a package states. */
struct UsageFacts
{
    juce::String appVersion = "1.4.2";
    juce::String os;
    juce::String arch = "x86_64";
    juce::String uiLanguage;
    bool developer = false;
};

/** The facts of this machine now (the developer flag is the file .sarnik-dev in the home folder). */
UsageFacts currentUsageFacts();

/** Whether the developer flag file exists now. */
bool developerFlagPresent();

/** A new package from the counters; "projects" only when the numbers were read. */
juce::var buildUsagePackage (const UsageCounters& counters, const UsageFacts& facts,
                             const std::optional<std::map<juce::String, int>>& projectNumbers,
                             const juce::String& batchId);

/** A copy of the package with "dev": true when the flag is set, without "dev" otherwise. */
juce::var withDevFlag (const juce::var& package, bool developer);

/** A fresh version-4 UUID, lower-case and dashed. */
juce::String newBatchId();

/** The format key of a file extension for the error counts ("ableton", "tracker", ... "other"). */
juce::String usageFormatKey (const juce::String& extension);

/** Whether to ask for consent: 0 ask now, 1 do not ask, 2 ask later. */
int consentPromptDecision (int consent, bool libraryHoldsProject, bool windowBusy);

/** The outcome of a delivery by its HTTP status and the attempts already failed:
    0 delivered, 1 refused or given up, 2 failed and to be retried. */
int usageSendOutcome (int status, int attempts);
} // namespace sarnik
