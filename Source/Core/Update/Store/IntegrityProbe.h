#pragma once

// The check of the library database file with SQLite's integrity check, on a
// thread and read-only connection of its own, at most once a week and at once
// after a run that did not end cleanly. It can be stopped at any moment: the
// running check is interrupted and ends as "stopped" without a result.
//
// A connection that cannot be opened (a locked or busy file, a file that is
// gone) says nothing about damage: that outcome is "not checked", shows no
// damage warning and leaves the check due for the next start.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace sarnik
{

class IntegrityProbe : public juce::Thread
{
public:
    enum class Outcome
    {
        /** The check ran and its single result row was "ok". */
        ok,
        /** The check ran and found problems, or failed while it ran. */
        damaged,
        /** The probe's connection did not open; nothing is known about the file. */
        notChecked
    };

    /** Runs on the message thread with the outcome and the connection's last error
        ("integrity_check: " and the result rows for a damaged file). */
    using Completion = std::function<void (Outcome, const juce::String& details)>;

    /** Not started. */
    IntegrityProbe (const juce::File& databaseFile, Completion completion);

    /** Stops as stop() does, then closes the connection. */
    ~IntegrityProbe() override;

    /** Starts the thread at background priority. */
    bool start();

    /** Asks the thread to exit and, until it has ended, interrupts the running check
        every 20 ms. Returns true. */
    bool stop();

    /** For tests: runs on the probe thread once the connection is open, just before
        the check; call before start. */
    void setBeforeCheckHook (std::function<void()> hook) { beforeCheckHook = std::move (hook); }

    void run() override;

private:
    const juce::File databaseFile;
    const Completion completion;
    // Covers opening and closing the connection here and the interrupt from the
    // stopping thread, so that an interrupt never meets a half-open connection.
    juce::CriticalSection connectionLock;
    SarnikDatabase connection;
    std::function<void()> beforeCheckHook;

    JUCE_DECLARE_NON_COPYABLE (IntegrityProbe)
};

/** Due when forced, when the stored text is empty or holds anything but the digits
    0-9, or unless the stored time lies at most 604,799 seconds before now (a time
    in the future makes the check due). */
bool isIntegrityCheckDue (const juce::String& lastCheck, juce::int64 nowSeconds, bool force);

/** The setting that holds the time of the last successful check, in seconds since 1970. */
inline constexpr const char* integrityCheckedAtKey = "integrity_checked_at";

/** The warning the user gets when the check found problems. */
inline constexpr const char* integrityDamageMessage = "The library database may be damaged. Details are in the log.";

/** What the start-up check needs from its owner; every call runs on the message thread. */
struct IntegrityCheckHooks
{
    std::function<juce::String (const juce::String& key)> readSetting;
    std::function<void (const juce::String& key, const juce::String& value)> writeSetting;
    /** Shows the damage warning (integrityDamageMessage, one "OK" button, no title). */
    std::function<void()> showDamageWarning;
};

/** Decides whether the check is due and, when it is, creates and starts the probe
    and returns it; the owner keeps it (deleting it stops it) and replaces an older
    one with it. When the check is not due it logs the skip and returns null.
    The completion writes the setting after a successful check, shows the warning
    for a damaged file and does neither when the file could not be checked; the
    hooks should guard their owner themselves (the completion may run after it
    is gone). */
std::unique_ptr<IntegrityProbe> scheduleIntegrityCheck (const juce::File& databaseFile, bool force,
                                                        juce::int64 nowSeconds, IntegrityCheckHooks hooks);

} // namespace sarnik
