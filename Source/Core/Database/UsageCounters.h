#pragma once

// The counters of the anonymous usage report and their copy on disk, usage.json
// in the data folder: what was counted since the last report, when a report was
// last delivered, the report built and not yet delivered, and which unreadable
// files were already counted. Also the stored usage consent and the library
// numbers the report carries. Message thread only; nothing here is thread-safe.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <map>

namespace sarnik
{
/** The setting that holds the usage consent: "granted", "denied", else not asked. */
inline constexpr const char* usageConsentKey = "usage_consent";

/** Consent values: 0 not asked, 1 granted, 2 denied. */
enum UsageConsent : int
{
    consentNotAsked = 0,
    consentGranted = 1,
    consentDenied = 2
};

/** "granted" -> 1, "denied" -> 2, any other text -> 0. */
int usageConsentFromText (const juce::String& stored);

/** 1 -> "granted", 2 -> "denied", anything else -> the empty text. */
juce::String consentName (int consent);

/** The most bytes of usage.json that are read; a larger file reads as unreadable. */
inline constexpr std::size_t usageFileLimit = 4 * 1024 * 1024;

/** The most file keys kept of unreadable files already counted; a longer list is cut to its newest when read. */
inline constexpr int usageCountedFilesLimit = 5000;

/** The most keys read of the error and of the feature counts: the program counts a few hundred. */
inline constexpr int usageCountKeysLimit = 4096;

/** The most values of a pending package that is read back; a larger one is dropped as not the program's. */
inline constexpr std::size_t usagePackageValuesLimit = 10000;

/** The only package layout kept in the file. */
inline constexpr int usagePackageSchema = 2;

struct UsageCounters
{
    std::map<juce::String, std::int32_t> errors;
    std::map<juce::String, std::int32_t> features;
    /** Wall-clock ms of the last delivery that ended the pending package; 0 = never. */
    std::int64_t lastSendMs = 0;
    /** Still true at the next start: the previous run did not end cleanly. */
    bool running = false;
    /** The package built and not yet delivered; void when none. */
    juce::var pending;
    std::int32_t attempts = 0;
    /** Oldest first, at most usageCountedFilesLimit. */
    juce::StringArray countedFiles;
    /** Not stored: counting is allowed. */
    bool enabled = false;
    /** Not stored: differs from what was last written. */
    bool changed = false;

    bool hasPending() const { return pending.isObject(); }

    /** Takes over a loaded record at program start; counts an unclean end when enabled. */
    void beginRun (UsageCounters loaded, std::int64_t nowMs, bool enable);
    void countError (const juce::String& key);
    /** Counts each key once per new file key; a known file key changes nothing. */
    void countFileErrors (const juce::String& fileKey, const juce::StringArray& keys);
    void countFeature (const juce::String& key, int amount);
    /** False empties the record as clear does. */
    void setEnabled (bool enable);
    /** A package is pending, or a full day has passed since the last delivery. */
    bool isSendDue (std::int64_t nowMs) const;
    /** The package becomes pending; the counts start again from zero. */
    void setPendingPackage (juce::var package);
    /** 2 (failed, to be retried) raises attempts; anything else ends the package at now. */
    void noteSendResult (int outcome, std::int64_t nowMs);
    void noteCleanExit();
    /** Empties errors, features, pending, attempts and the counted files; keeps lastSendMs and running. */
    void clear();
};

/** Reads usage.json. No file gives the empty record silently; a file that is not a
    JSON object (or is too large to be one of ours) gives the empty record and
    "Usage | usage.json not readable, starting fresh". */
UsageCounters loadUsageCounters (const juce::File& file);

/** The record of a file's text by the same rules (the same log line when it is not an object). */
UsageCounters usageCountersFromText (const char* text, std::size_t length);

/** The file's text: the stored members in their order, indented, CR LF line ends. */
juce::String usageCountersText (const UsageCounters& counters);

/** Writes the file through a temporary file; false and "Usage | usage.json not written"
    when that failed. Leaves changed as it is. */
bool saveUsageCounters (const juce::File& file, const UsageCounters& counters);

/** A JSON value as the framework writes it, indented, with CR LF line ends. */
juce::String usageJsonText (const juce::var& value);

/** Writes the text whole through a temporary file beside the target; false on failure. */
bool replaceFileWithText (const juce::File& file, const juce::String& text);

/** Available projects the user has not removed, per stored source format (NULL as the
    empty key). The empty text on success, else the connection's error; the map is
    only filled when the query ran to its end. */
juce::String usageLibraryNumbers (SarnikDatabase& reader, std::map<juce::String, int>& numbers);
} // namespace sarnik
