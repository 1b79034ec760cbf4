/*
 * Judges a file by its first bytes and gives the reason when it is no readable module. Both public
 * functions run the same check and open the file anew each time. Whatever cannot be judged, such
 * as a failed open or read, passes.
 */
#include "Core/Readers/Tracker/TrackerProbe.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include <vector>

namespace sarnik
{

namespace
{
enum class HeadCheck
{
    kept,
    noModule,
    oldMed,
};

HeadCheck checkHead (const juce::File& file)
{
    if (! hasFormatExtension (file, "tracker"))
        return HeadCheck::kept;
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return HeadCheck::kept;
    std::vector<char> head (trackerProbeSize());
    const auto got = stream->read (head.data(), (int) head.size());
    if (got < 0)
        return HeadCheck::kept;
    // The length is held at 0 or above, since a negative one, such as -1 for unknown, would turn
    // into a huge unsigned size.
    if (probeTrackerHeader (head.data(), (std::size_t)got,
                            (std::uint64_t)juce::jmax ((juce::int64)0, stream->getTotalLength())))
        return HeadCheck::kept;
    // Reached only after the probe's refusal, so this merely picks the reason.
    return isOldMedHead (head.data(), (std::size_t)got) ? HeadCheck::oldMed : HeadCheck::noModule;
}
} // namespace

bool failsTrackerHeadCheck (const juce::File& file)
{
    return checkHead (file) != HeadCheck::kept;
}

const char* trackerHeadRefusal (const juce::File& file)
{
    switch (checkHead (file))
    {
    case HeadCheck::kept:
        return nullptr;
    case HeadCheck::oldMed:
        return "Tracker-Datei nicht lesbar: altes MED-Format";
    case HeadCheck::noModule:
        break;
    }
    return "Tracker-Datei nicht lesbar: Kein Tracker-St\xC3\xBC"
           "ck";
}

} // namespace sarnik
