#pragma once

// What the main content shows first when the library did not open: one of four
// texts, in this order of precedence. With the library open it shows the list.

#include <juce_core/juce_core.h>

#include <optional>

namespace sarnik
{
struct LibraryOutcome
{
    bool open = false;
    /** Bytes of free space a refused upgrade step needed, 0 when none was refused. */
    juce::int64 upgradeSpaceNeeded = 0;
    /** Why the data folder could not be used; empty when it could. */
    juce::String folderProblem;
    juce::File dataFolder;
    /** Where a library file of no bytes was put instead of being opened; none otherwise. */
    juce::File emptyLibraryKeptAs;
};

struct StartTexts
{
    juce::String headline;
    juce::String second;
};

/** The start view's texts, translated before their placeholders are filled; none when
    the library is open. */
std::optional<StartTexts> failureStartTexts (const LibraryOutcome& outcome);
} // namespace sarnik
