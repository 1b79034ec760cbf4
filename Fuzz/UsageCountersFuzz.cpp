// Fuzzes the reading of usage.json: whatever the text, the record it gives is
// written and read back to the same members.

#include "Core/Database/UsageCounters.h"

#include <cstddef>
#include <cstdint>

namespace
{
/** Keeps the reader's log lines out of the run's output. */
struct Silence : juce::Logger
{
    void logMessage (const juce::String&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Silence silence;
    juce::Logger::setCurrentLogger (&silence);
    const auto first = sarnik::usageCountersFromText (reinterpret_cast<const char*> (data), size);
    const auto text = sarnik::usageCountersText (first).toStdString();
    const auto again = sarnik::usageCountersFromText (text.data(), text.size());
    if (again.errors != first.errors || again.features != first.features || again.lastSendMs != first.lastSendMs
        || again.running != first.running || again.countedFiles != first.countedFiles
        || again.hasPending() != first.hasPending())
        __builtin_trap();
    return 0;
}
