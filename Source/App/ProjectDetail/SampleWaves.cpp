// The waves of the samples as their summaries arrive, handed on to the
// arrangement clips and session cells that play them, and the play ranges
// and wave slices that the players and the arrangement read.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/SampleTexts.h"
#include "App/ProjectDetail/WaveCrop.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

// Completes the sample rows once their audio has been read. samplesNeedingWave names the rows that
// still wait, and fillSampleDetail takes the summary for one of them, stores its wave and sets
// whether it can be played and dragged. The finished picture is also copied to the placements and
// session cells with the same sample id, so these have to exist before a summary arrives.
// playRangeOf and applyWaveSlices find the same placements by clip id.
juce::StringArray ProjectDetails::samplesNeedingWave() const
{
    juce::StringArray keys;
    for (const auto& row : sampleRows)
        if (row.needsWave())
            keys.add (row.key);
    return keys;
}

bool ProjectDetails::fillSampleDetail (const juce::String& key, const WaveSummary& summary, const std::string& playCode,
                                       const std::string& dragCode)
{
    auto row = std::find_if (sampleRows.begin(), sampleRows.end(),
                             [&] (const SampleRow& r) { return r.key == key && r.needsWave(); });
    // The row may be gone or already filled by the time a summary arrives; false tells the caller
    // that nothing was changed.
    if (row == sampleRows.end())
        return false;

    // A message is a reason code, and it means there is no wave. The code below the branches still
    // runs, so playing and dragging are decided separately from the picture.
    if (summary.message.isNotEmpty())
    {
        row->waveFact = DetailFact();
        row->waveFact.value = juce::translate ("unknown");
        row->waveFact.tooltip = row->waveFact.value + "\n" + fileNameReasonTextOf (summary.message);
        row->waveFact.known = false;
    }
    else
    {
        row->waveColumns.clear();
        const auto records = peakRecordsOf (summary);
        for (const auto& record : records)
            row->waveColumns.push_back ({record.min, record.max, record.low, record.mid, record.high});
        row->waveFact = DetailFact();
        row->waveFact.tooltip = juce::translate ("computed from the audio file");

        const auto sampleId = key.getLargeIntValue();
        // 88200 frames at a rate of 44100 give 2.0 seconds; a rate of zero gives 0.0 instead of a
        // division by zero.
        const double seconds = summary.sampleRate > 0 ? (double) summary.frames / summary.sampleRate : 0.0;
        row->wavePicture = makeWavePicture (row->waveColumns, seconds);

        for (auto& placement : arrangement.placements)
            if (placement.sampleId == sampleId)
                placement.wavePicture = row->wavePicture;
        // Placements get the whole picture, but a cell gets only the part its clip plays.
        for (auto& cell : sessionGrid.cells)
            if (cell.sampleId == sampleId)
                cell.wavePicture = cropWaveform (row->wavePicture, cell.playRange);
    }

    // An empty code means allowed; otherwise the code becomes the tooltip that explains the
    // refusal.
    row->canPlay = playCode.empty();
    row->canDrag = dragCode.empty();
    row->playFact = row->canPlay ? DetailFact() : reasonFact (playCode);
    if (row->canDrag)
    {
        row->dragFact = DetailFact();
        row->dragFact.tooltip = juce::translate ("Drag this sample into your DAW");
    }
    else
    {
        row->dragFact = reasonFact (dragCode);
    }
    return true;
}

// Placements are searched before cells, and the first match decides. An empty result can mean an
// unknown clip or a session clip without a play range.
std::optional<PlayRange> ProjectDetails::playRangeOf (std::int64_t clipId) const
{
    for (const auto& placement : arrangement.placements)
        if (placement.clipId == clipId)
            return placement.playRange;
    for (const auto& cell : sessionGrid.cells)
        if (cell.clipId == clipId)
            return cell.playRange;
    return std::nullopt;
}

void ProjectDetails::applyWaveSlices (const std::map<std::int64_t, std::vector<WaveSlice>>& slices)
{
    // Placements whose clip is not in the map keep the slices they had.
    for (auto& placement : arrangement.placements)
        if (const auto found = slices.find (placement.clipId); found != slices.end())
            placement.waveSlices = found->second;
}

} // namespace sarnik
