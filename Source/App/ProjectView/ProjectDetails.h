#pragma once

// The project view's data as loaded from the library, and the detail model of
// the open project that the samples view shows. Only what the samples view's
// waveform control needs: the sample entries to summarise, and per sample row
// its waveform picture, length and message.

#include "Core/Analysis/Sound/WaveSummary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{

/** One sample entry of a project's view data. */
struct ProjectSampleEntry
{
    std::int64_t rowId = 0;
    juce::String sampleKey;
    juce::String path;
    /** "true" when the path names a file of its own on disk. */
    juce::String plainFile;
    /** The file that encloses the sample, or empty; when set it prefixes the
        path, followed by one separator. */
    juce::String enclosingFile;
    bool leaveOut = false;
};

/** The project view data. */
struct ProjectDetailData
{
    juce::File projectFile;
    std::vector<ProjectSampleEntry> samples;
};

/** A waveform as the views draw it. */
struct WavePicture
{
    std::vector<PeakRecord> peaks;
    /** The largest absolute peak value. */
    float largestPeak = 0.0f;
    double seconds = 0.0;
};

/** One row of the samples view. */
struct SampleDetailRow
{
    /** The sample's row id as decimal text. */
    juce::String key;
    std::shared_ptr<const WavePicture> wavePicture;
    /** Shown in place of the waveform when the sample could not be summarised. */
    juce::String message;
    /** Frames / sample rate of a summarised sample. */
    std::optional<double> lengthSeconds;
    /** "unknown" when the sample has no length to show. */
    juce::String lengthText;
    juce::String lengthSource;

    bool isAwaitingWave() const noexcept { return wavePicture == nullptr && message.isEmpty(); }
};

/** One row of the instruments view: the samples it plays and their pictures. */
struct InstrumentRow
{
    juce::String name;
    juce::StringArray sampleIds;
    std::vector<std::shared_ptr<const WavePicture>> wavePictures;
};

class ProjectDetails
{
public:
    std::vector<SampleDetailRow> samples;
    std::vector<InstrumentRow> instruments;

    /** The ids of the samples that have neither a waveform nor a message yet. */
    juce::StringArray samplesAwaitingWaves() const;

    /** Gives the sample its waveform or message; true when it changed the
        sample. A sample that already has either is left alone. */
    bool fillSampleDetail (const juce::String& id, const WaveSummary& summary);

    /** Rebuilds the instrument rows' pictures from the sample rows. */
    void buildInstruments();

    const SampleDetailRow* findSample (const juce::String& id) const;

private:
    SampleDetailRow* findSampleRow (const juce::String& id);
};

} // namespace sarnik
