#pragma once

// The MIDI clip count of every project for the project list, counted on a worker
// thread with a read-only connection of its own each time the list is loaded.
// Every start and every reload of the list raises a generation number; a
// result that arrives for an older generation, or after the owner is gone, is
// dropped, so the newest count always wins.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace sarnik
{

/** Project id to its MIDI clip count; a project without counted clips has no entry. */
using MidiCountMap = std::map<juce::int64, juce::int64>;

/** Fills the map on an open connection; returns the empty text or the error. The
    library's own count is queryNoteClipCounts (Core/Database/Queries/NoteClipCounts.h). */
using MidiCountQuery = std::function<juce::String (SarnikDatabase& reader, MidiCountMap& counts)>;

/** One count: opens its own read-only connection on the file, runs the query and logs
    the outcome. Empty after a failure, which is logged ("could not open database" or
    "read failed"). */
std::optional<MidiCountMap> countLibraryMidi (const juce::File& databaseFile, const MidiCountQuery& query);

class MidiCounts
{
public:
    /** Receives the counts of the current generation on the message thread. */
    using Receiver = std::function<void (MidiCountMap counts)>;

    MidiCounts (MidiCountQuery query, Receiver receiver);

    /** Drops a queued job and waits for a running one; results still on their way are dropped. */
    ~MidiCounts();

    /** Makes every count under way stale; called when the project list begins to load. */
    void invalidate();

    /** Starts a count when the library is open: raises the generation and replaces a
        job that has not begun yet. A running job is neither stopped nor awaited. */
    void start (const LibraryStore& store);

    /** The current generation (message thread). */
    int generation() const { return generations; }

    /** Jobs queued or running; a job has posted its result once it no longer counts. */
    int pendingJobs() const { return worker.pendingRequests(); }

private:
    int generations = 0;
    LatestRequestWorker<juce::File, MidiCountMap> worker;

    JUCE_DECLARE_NON_COPYABLE (MidiCounts)
};

} // namespace sarnik
