/*
 * Runs a count query against the library's database file on a worker and hands the resulting map
 * to a receiver. A start passes on just the file, and the job opens its own reader there, which
 * closes with the job. Failure at either step gives no map, unlike a count that found nothing.
 */
#include "Core/Update/Store/MidiCounts.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog ("Library | midi counts | " + text);
}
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
    // A missing query becomes an error text, so it ends as a failed read and not as an empty map.
    const auto error = query != nullptr ? query (reader, counts) : juce::String ("no count query");
    if (error.isNotEmpty())
    {
        log ("read failed | " + error);
        return std::nullopt;
    }

    // The unsigned difference is taken before widening, so it survives the counter's wrap:
    // 4294967290 to 10 gives 16 ms.
    log ("projects " + juce::String ((int)counts.size()) + " | ms " +
         juce::String ((juce::int64) (juce::Time::getMillisecondCounter() - started)));
    return counts;
}

MidiCounts::MidiCounts (MidiCountQuery countQuery, Receiver receiver)
    : worker (
          "Sarnik-MidiCounts",
          [query = std::move (countQuery)] (juce::File& databaseFile, const std::function<bool()>&)
          { return countLibraryMidi (databaseFile, query); },
          [deliver = std::move (receiver)] (MidiCountMap&& counts)
          {
              if (deliver != nullptr)
                  deliver (std::move (counts));
          })
{
}

MidiCounts::~MidiCounts() = default;

void MidiCounts::invalidate()
{
    ++generations;
    worker.cancel();
}

void MidiCounts::start (const LibraryStore& store)
{
    // With a closed library the generation and the worker's jobs stay as they are.
    if (!store.isOpen())
        return;
    ++generations;
    worker.submit (store.databaseFile());
}

} // namespace sarnik
