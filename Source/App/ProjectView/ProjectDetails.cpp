// The detail model of the open project: filling sample rows with their wave
// summaries and carrying the pictures over to the instrument rows.

#include "App/ProjectView/ProjectDetails.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

juce::StringArray ProjectDetails::samplesAwaitingWaves() const
{
    juce::StringArray ids;
    for (const auto& row : samples)
        if (row.isAwaitingWave())
            ids.add (row.key);
    return ids;
}

const SampleDetailRow* ProjectDetails::findSample (const juce::String& id) const
{
    for (const auto& row : samples)
        if (row.key == id)
            return &row;
    return nullptr;
}

SampleDetailRow* ProjectDetails::findSampleRow (const juce::String& id)
{
    // The cast is sound because this method is not const and the row belongs to its own samples.
    return const_cast<SampleDetailRow*> (findSample (id));
}

bool ProjectDetails::fillSampleDetail (const juce::String& id, const WaveSummary& summary)
{
    auto* row = findSampleRow (id);
    // A result for a row that is gone or already filled is dropped, so a repeated summary changes
    // nothing.
    if (row == nullptr || !row->isAwaitingWave())
        return false;

    // A failed read leaves the row without a picture but returns true, since its texts changed.
    if (summary.message.isNotEmpty())
    {
        row->lengthText = "unknown";
        row->message = juce::translate (summary.message);
        return true;
    }

    auto picture = std::make_shared<WavePicture>();
    picture->peaks = peakRecordsOf (summary);
    // Takes the larger magnitude of both sides: a minimum of -0.8 and a maximum of 0.5 count as
    // 0.8.
    for (const auto& peak : picture->peaks)
        picture->largestPeak = std::max (picture->largestPeak, std::max (std::abs (peak.min), std::abs (peak.max)));

    // A summary without a usable rate has no length to show.
    if (summary.sampleRate > 0.0 && std::isfinite (summary.sampleRate))
    {
        // For example, 441000 frames at a rate of 44100 give 10 seconds.
        picture->seconds = (double)summary.frames / summary.sampleRate;
        row->lengthSeconds = picture->seconds;
        row->lengthSource = "computed from the audio file";
    }
    else
    {
        row->lengthText = "unknown";
    }

    row->wavePicture = std::move (picture);
    return true;
}

void ProjectDetails::buildInstruments()
{
    for (auto& instrument : instruments)
    {
        instrument.wavePictures.clear();
        for (const auto& id : instrument.sampleIds)
        {
            const auto* row = findSample (id);
            // A null entry keeps the pictures in step with sampleIds by index. Pictures filled in
            // later reach the instruments only when this method runs again.
            instrument.wavePictures.push_back (row != nullptr ? row->wavePicture : nullptr);
        }
    }
}

} // namespace sarnik
