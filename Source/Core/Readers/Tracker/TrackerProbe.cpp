#include "Core/Readers/Tracker/TrackerProbe.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include <vector>

namespace sarnik
{

bool failsTrackerHeadCheck (const juce::File& file)
{
    if (! hasFormatExtension (file, "tracker"))
        return false;
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return false;
    std::vector<char> head (trackerProbeSize());
    const auto got = stream->read (head.data(), (int) head.size());
    if (got < 0)
        return false;
    return ! probeTrackerHeader (head.data(), (std::size_t) got,
                                 (std::uint64_t) juce::jmax ((juce::int64) 0, stream->getTotalLength()));
}

const char* trackerHeadRefusal (const juce::File& file)
{
    return failsTrackerHeadCheck (file) ? "Tracker-Datei nicht lesbar: Kein Tracker-St\xC3\xBC" "ck" : nullptr;
}

} // namespace sarnik
