#pragma once

// The project files that the last read of their folder could not read, kept as
// the "failed" rows of import_log with the reader's own text, so that the
// library still shows them after the reading dialog is closed and after a
// restart. A read replaces what it has seen: a read of a whole folder all
// failures inside it, any other read those of the files it looked at.

#include "Core/Database/SarnikDatabase.h"

#include <vector>

namespace sarnik
{

/** One file a read could not read. */
struct ImportFailure
{
    juce::String path;
    /** The reader's or writer's text as it reported it. */
    juce::String message;
    juce::int64 attemptedAt = 0;
};

/** What one read found: the folder it read whole (empty for none), every file it looked at
    and the files it could not read. */
struct ReadFailures
{
    juce::String wholeFolder;
    std::vector<juce::String> seen;
    std::vector<ImportFailure> failed;
};

/** Replaces the failures the read saw by those it found; runs in a writer job. */
juce::String recordReadFailures (SarnikDatabase& db, const ReadFailures& read);

/** Every kept failure, ordered by path; rows read before a failed step stay in the list. */
juce::String listImportFailures (SarnikDatabase& db, std::vector<ImportFailure>& failures);

} // namespace sarnik
