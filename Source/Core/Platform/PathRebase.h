#pragma once

// Moving a stored path from one root folder to another, for the relocation of
// a library whose projects the user moved on disk. Stored paths come from
// either system, so "/" and "\" both separate and nothing here asks the file
// system; both functions are pure and may run on any thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace sarnik::platform
{
/** The text without its trailing "/" and "\": drops the last character while
    the text is longer than one character, ends with a separator and the
    character before that is not ":". So "C:\" and "/" stay as they are. */
juce::String trimTrailingSeparators (juce::String text);

/** The path moved from under oldRoot to under newRoot, or nothing when it does
    not lie at or under oldRoot (always nothing for an empty oldRoot).

    The prefix test reads every backslash as "/" and is case-sensitive, and the
    root must end at a separator of the path ("C:\Music2" is not under
    "C:\Music"). The new root takes the path's separator style when it uses
    only the other kind; the seam gets exactly one separator, a "/" when
    neither side has one. */
std::optional<juce::String> rebasePath (const juce::String& path, const juce::String& oldRoot,
                                        const juce::String& newRoot);
} // namespace sarnik::platform
