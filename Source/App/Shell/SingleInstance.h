#pragma once

// One running program per data folder: a lock whose name follows the data
// folder's path, and beside it the id of the process that holds it, so that a
// second start can ask the running one to show its window and then end.

#include <juce_core/juce_core.h>

#include <memory>

namespace sarnik
{
class SingleInstance
{
public:
    explicit SingleInstance (const juce::File& dataFolder);
    ~SingleInstance();

    /** True when this process now holds the lock (and has written its id). */
    bool acquire();

    /** The id of the process that holds the lock, 0 when unknown. */
    int holderProcessId() const;

    /** Asks the holder to show its window; false when there is none to ask. */
    bool askHolderToShowItself() const;

    /** The lock's name for a data folder. */
    static juce::String lockNameFor (const juce::File& dataFolder);

private:
    juce::String name;
    juce::File idFile;
    std::unique_ptr<juce::InterProcessLock> lock;
    bool held = false;
};
} // namespace sarnik
