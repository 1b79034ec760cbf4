#pragma once

// What to tell a user whose export folder takes no files: which folder, why
// (missing, read-only, full) and what to do about it.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The translated text for a folder that nothing could be written into, with its path,
    the cause as the system gives it and what the user can do. */
juce::String folderNotWritableText (const juce::File& folder);

/** The translated text for files of an export that the folder did not take
    whole, with its path and the cause: the system's error number of the
    failed write (0 when it gave none) or, failing that, what the folder says. */
juce::String filesNotWrittenText (const juce::File& folder, int systemError);

} // namespace sarnik
