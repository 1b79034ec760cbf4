#pragma once

// A file's modification time to the millisecond. The framework's own answer is
// whole seconds here, so two files written within one second would look alike.
// Beside it, what one look at a file tells, for a walk that has already looked.

#include <juce_core/juce_core.h>

#include <cstdint>

struct stat;

namespace sarnik::platform
{

/** Milliseconds since 1970; 0 when the file cannot be read. */
juce::int64 modificationTimeMs (const juce::File& file);

/** What one look at a file (its stat) says of it. */
struct FileFacts
{
    /** Milliseconds since 1970, as modificationTimeMs gives them. */
    juce::int64 modifiedMs = 0;
    juce::int64 sizeBytes = 0;
    /** Which file it is on its file system: another file put under the same name has another. */
    std::uint64_t inode = 0;
};

/** The facts of a stat's answer. */
FileFacts fileFactsOf (const struct stat& facts);

} // namespace sarnik::platform
