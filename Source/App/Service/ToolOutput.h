#pragma once

// The standard output of a program started with an argument vector (no shell), read
// until it ends or a deadline passes; then its process group is ended, so a tool that
// hangs never holds the caller longer than the time given.

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{
struct ToolOutput
{
    bool started = false;
    /** The deadline passed and the tool was ended. */
    bool timedOut = false;
    /** The output went past the cap; what was read is kept. */
    bool truncated = false;
    std::string output;
};

/** Standard input and error are the null device. */
ToolOutput readToolOutput (const juce::StringArray& argv, int timeoutMs, size_t outputCap);
} // namespace sarnik
