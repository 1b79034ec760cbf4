/*
 * Decides from a stored time whether the database needs a check and runs a due one on a background
 * thread with its own connection. The worker opens, checks and closes, then posts the result to
 * the message thread, where the completion stores the new time or asks for the warning. Posted
 * calls carry copies of the completion and its data, so they can still run once the probe is gone.
 */
#include "Core/Update/Store/IntegrityProbe.h"


#include "Core/Platform/MessageDispatch.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::int64 checkIntervalSeconds = 604800;
constexpr int stopSliceMs = 20;

void log (const juce::String& text)
{
    juce::Logger::writeToLog ("Database | integrity_check | " + text);
}
} // namespace

IntegrityProbe::IntegrityProbe (const juce::File& file, Completion done)
    : juce::Thread ("Sarnik Schadenspruefung"), databaseFile (file), completion (std::move (done))
{
}

IntegrityProbe::~IntegrityProbe()
{
    // The worker uses the members of this object, so it must have ended before they are destroyed.
    stop();
    const juce::ScopedLock guard (connectionLock);
    connection.close();
}

bool IntegrityProbe::start()
{
    return startThread (juce::Thread::Priority::background);
}

bool IntegrityProbe::stop()
{
    signalThreadShouldExit();
    while (isThreadRunning())
    {
        if (waitForThreadToExit (stopSliceMs))
            break;
        // Waits while the worker is opening or closing. The check itself runs without this lock,
        // or no interrupt could reach it. An interrupt that comes before the check has begun may
        // stop nothing, hence the repetition.
        const juce::ScopedLock guard (connectionLock);
        if (connection.connection != nullptr)
            connection.interrupt();
    }
    return true;
}

void IntegrityProbe::run()
{
    {
        const juce::ScopedLock guard (connectionLock);
        // A stop that came before the opening ends the run without a completion call.
        if (threadShouldExit())
            return;
        if (!connection.open (databaseFile, SarnikDatabase::readerConnection))
        {
            const auto error = connection.lastError();
            log ("not started | " + error);
            platform::postToMessageThread (
                [done = completion, error]
                {
                    if (done)
                        done (Outcome::notChecked, error);
                });
            return;
        }
    }

    if (beforeCheckHook != nullptr)
        beforeCheckHook();

    const double started = juce::Time::getMillisecondCounterHiRes();
    const bool intact = connection.integrityCheck();
    const auto details = connection.lastError();
    const auto elapsed = (juce::int64)std::llround (juce::Time::getMillisecondCounterHiRes() - started);

    {
        const juce::ScopedLock guard (connectionLock);
        connection.close();
    }

    // Asked before the result is used, since an interrupted check may look like a failed one and
    // would be reported as damage.
    if (threadShouldExit())
    {
        log ("stopped | ms " + juce::String (elapsed));
        return;
    }

    log ((intact ? "ok" : "damaged") + juce::String (" | ms ") + juce::String (elapsed) +
         (intact ? juce::String() : " | " + details));
    platform::postToMessageThread (
        [done = completion, intact, details]
        {
            if (done)
                done (intact ? Outcome::ok : Outcome::damaged, details);
        });
}

bool isIntegrityCheckDue (const juce::String& lastCheck, juce::int64 nowSeconds, bool force)
{
    if (force || lastCheck.isEmpty() || !lastCheck.containsOnly ("0123456789"))
        return true;

    // Digits only, but possibly more of them than a 64-bit number holds: such a
    // time lies far in the future, which makes the check due.
    const auto digits = lastCheck.trimCharactersAtStart ("0");
    // Any 18 digits fit into 64 bits. Text of zeros alone is empty by now and reads as 0.
    if (digits.length() > 18)
        return true;
    const auto last = digits.getLargeIntValue();
    // With last at 1,000,000, a now of 1,604,799 is not due, while 1,604,800 and 999,999 both are.
    return !(nowSeconds >= last && nowSeconds - last < checkIntervalSeconds);
}

std::unique_ptr<IntegrityProbe> scheduleIntegrityCheck (const juce::File& databaseFile, bool force,
                                                        juce::int64 nowSeconds, IntegrityCheckHooks hooks)
{
    // Without a read hook the text is empty, which makes the check due.
    const auto last = hooks.readSetting != nullptr ? hooks.readSetting (integrityCheckedAtKey) : juce::String();
    if (!isIntegrityCheckDue (last, nowSeconds, force))
    {
        const juce::Time lastTime (last.getLargeIntValue() * 1000);
        log ("skipped | last " + lastTime.formatted ("%Y-%m-%d %H:%M"));
        return nullptr;
    }

    auto probe = std::make_unique<IntegrityProbe> (
        databaseFile,
        [hooks, nowSeconds] (IntegrityProbe::Outcome outcome, const juce::String&)
        {
            switch (outcome)
            {
            case IntegrityProbe::Outcome::ok:
                // Stores the time passed in when the check was scheduled, not the time it
                // finished.
                if (hooks.writeSetting != nullptr)
                    hooks.writeSetting (integrityCheckedAtKey, juce::String (nowSeconds));
                break;
            // The stored time stays as it was, so a check that was due by age remains due.
            case IntegrityProbe::Outcome::damaged:
                if (hooks.showDamageWarning != nullptr)
                    hooks.showDamageWarning();
                break;
            case IntegrityProbe::Outcome::notChecked:
                // The setting stays as it was, so the next start checks again.
                log ("could not be checked | again at the next start");
                break;
            }
        });
    probe->start();
    return probe;
}

} // namespace sarnik
