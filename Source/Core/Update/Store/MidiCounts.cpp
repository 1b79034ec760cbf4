#include "Core/Update/Store/MidiCounts.h"


#include "Core/Platform/MessageDispatch.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog ("Library | midi counts | " + text);
}

/** Picks the jobs that have not begun, so that removing them never waits. */
struct QueuedJobs : juce::ThreadPool::JobSelector
{
    bool isJobSuitable (juce::ThreadPoolJob* job) override { return !job->isRunning(); }
};
} // namespace

std::optional<MidiCountMap> countLibraryMidi (const juce::File& databaseFile, const MidiCountQuery& query)
{
    const auto started = juce::Time::getMillisecondCounter();
    SarnikDatabase reader;
    if (!reader.open (databaseFile, SarnikDatabase::readerConnection))
    {
        log ("could not open database | " + reader.lastError());
        return std::nullopt;
    }

    MidiCountMap counts;
    const auto error = query != nullptr ? query (reader, counts) : juce::String ("no count query");
    if (error.isNotEmpty())
    {
        log ("read failed | " + error);
        return std::nullopt;
    }

    log ("projects " + juce::String ((int)counts.size()) + " | ms " +
         juce::String ((juce::int64) (juce::Time::getMillisecondCounter() - started)));
    return counts;
}

MidiCounts::MidiCounts (MidiCountQuery countQuery, Receiver receiver)
    : query (std::move (countQuery)), shared (std::make_shared<Shared>())
{
    shared->receiver = std::move (receiver);
}

MidiCounts::~MidiCounts()
{
    pool.removeAllJobs (true, -1);
}

void MidiCounts::invalidate()
{
    ++shared->generation;
}

void MidiCounts::start (const LibraryStore& store)
{
    if (!store.isOpen())
        return;

    const int generation = ++shared->generation;
    QueuedJobs queued;
    pool.removeAllJobs (false, 0, &queued);

    std::weak_ptr<Shared> target = shared;
    pool.addJob (
        [target, generation, file = store.databaseFile(), countQuery = query]
        {
            auto counts = countLibraryMidi (file, countQuery);
            if (!counts.has_value())
                return;
            platform::postToMessageThread (
                [target, generation, map = std::move (*counts)]() mutable
                {
                    const auto owner = target.lock();
                    if (owner == nullptr || owner->generation != generation || owner->receiver == nullptr)
                        return;
                    owner->receiver (std::move (map));
                });
        });
}

int MidiCounts::generation() const
{
    return shared->generation;
}

} // namespace sarnik
