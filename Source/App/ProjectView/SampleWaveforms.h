#pragma once

// The samples view's waveform control: asks a WaveformProbe for the wave
// summaries of the open project's samples and, polled on every timer tick,
// puts the answers into the project details. What the main window does with
// the results goes out through the host callbacks.

#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Analysis/Sound/WaveformProbe.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sarnik
{

/** One sample of the open project as the waveform control asks for it. */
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

/** The samples of one project to summarise. */
struct SampleWaveRequest
{
    juce::File projectFile;
    std::vector<ProjectSampleEntry> samples;
};

class SampleWaveforms
{
public:
    /** What the owner does with the results; unset callbacks are skipped. */
    struct Host
    {
        std::function<void (const std::vector<SampleRow>&)> showSampleRows;
        std::function<void (const std::vector<InstrumentRow>&)> showInstrumentRows;
        std::function<void (const juce::String& sampleId, std::shared_ptr<const WavePicture>)> giveArrangementPicture;
        std::function<void (const juce::String& sampleId, std::shared_ptr<const WavePicture>)> giveSessionPicture;
        /** Keeps the busy timer running while isWaiting() (or another wait) holds. */
        std::function<void()> updateBusyTimer;
    };

    /** The wave cache lives in the "wavecache" folder beside the database file. */
    SampleWaveforms (const juce::File& databaseFile, Host host);

    /** Starts a new generation and asks for every sample not left out. */
    void requestSampleWaveforms (const SampleWaveRequest& request);

    /** The samples of the loaded detail data: present samples by their row id,
        missing ones left out, a sample inside an archive with its archive. */
    static SampleWaveRequest requestOf (const ProjectDetailData& data);

    /** Files the answers that arrived; stops waiting once nothing of the
        generation is pending. */
    void collectSampleWaveforms (ProjectDetails& details);

    bool isWaiting() const noexcept { return waiting; }
    std::int32_t currentGeneration() const noexcept { return generation; }

    /** The sources of the open project's samples, by id text. */
    const std::map<juce::String, WaveSource>& sources() const noexcept { return sampleSources; }

    /** None until the first request. */
    WaveformProbe* probe() const noexcept { return waveProbe.get(); }

    /** The source of one sample entry, with an enclosing file taken apart. */
    static WaveSource sourceOf (const juce::File& projectFile, const ProjectSampleEntry& entry);

private:
    const juce::File waveCacheFolder;
    Host host;
    std::unique_ptr<WaveformProbe> waveProbe;
    std::int32_t generation = 0;
    bool waiting = false;
    std::map<juce::String, WaveSource> sampleSources;
};

} // namespace sarnik
