#pragma once

// One running program per data folder: a lock file whose name follows the data
// folder's path and which holds the id of the process that holds it, so that a
// second start can tell who holds it and ask a running program's window to come
// to the front. Only a holder that said its window answers is asked, and the
// second start waits for its answer instead of taking the request for done.

#include <juce_core/juce_core.h>

namespace sarnik
{
class SingleInstance
{
public:
    explicit SingleInstance (const juce::File& dataFolder);
    ~SingleInstance();

    /** True when this process now holds the lock (and has written its id into the lock file). */
    bool acquire();

    /** The id of the process that holds the lock: the system's record of the lock, else the id
        the holder wrote into the lock file while that process runs; 0 when it cannot be known. */
    int holderProcessId() const;

    /** The holder is a program whose window answers a request to come to the front. */
    bool holderAnswers() const;

    /** Asks the holder's window to come to the front and waits up to waitMs for its answer;
        false when the holder does not answer (a benchmark, another program, none). */
    bool askHolderToShowItself (int waitMs) const;

    /** The lock's name for a data folder. */
    static juce::String lockNameFor (const juce::File& dataFolder);

    /** The lock file of a data folder. */
    static juce::File lockFileFor (const juce::File& dataFolder);

    /** Marks the lock that this process holds as one whose window answers requests to come to
        the front (answerShowRequest). Nothing when this process holds no lock. */
    static void declareWindowAnswers();

    /** Tells a process that asked for the window that it came to the front. */
    static void answerShowRequest (int requesterProcessId);

private:
    juce::File file;
    int descriptor = -1;
};
} // namespace sarnik
