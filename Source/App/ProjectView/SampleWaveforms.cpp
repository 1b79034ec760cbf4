// The samples view's waveform control: one probe generation per loaded
// project, polled until nothing of it is pending.

#include "App/ProjectView/SampleWaveforms.h"

namespace sarnik
{

SampleWaveforms::SampleWaveforms (const juce::File& databaseFile, Host hostToUse)
    : waveCacheFolder (databaseFile.getSiblingFile ("wavecache")), host (std::move (hostToUse))
{
}

WaveSource SampleWaveforms::sourceOf (const juce::File& projectFile, const ProjectSampleEntry& entry)
{
    WaveSource source;
    source.projectFile = projectFile;
    source.id = juce::String (entry.rowId);
    source.cacheKey = entry.sampleKey.toStdString();
    source.entryPath = entry.path.toStdString();
    source.plainFile = entry.plainFile == "true";

    // An enclosing file only counts when it really prefixes the path and
    // leaves a separator and something after it; otherwise the path stays whole.
    const auto& outer = entry.enclosingFile;
    if (outer.isNotEmpty() && entry.path.startsWith (outer) && entry.path.length() > outer.length() + 1)
    {
        source.projectFile = juce::File (outer);
        source.entryPath = entry.path.substring (outer.length() + 1).toStdString();
        source.plainFile = false;
    }
    return source;
}

void SampleWaveforms::requestSampleWaveforms (const ProjectDetailData& data)
{
    if (waveProbe == nullptr)
        waveProbe = std::make_unique<WaveformProbe> (waveCacheFolder);

    ++generation;
    waveProbe->reset (generation);
    sampleSources.clear();

    for (const auto& entry : data.samples)
    {
        if (entry.leaveOut)
            continue;
        auto source = sourceOf (data.projectFile, entry);
        waveProbe->request (generation, source);
        const auto id = source.id;
        sampleSources[id] = std::move (source);
    }

    waiting = !data.samples.empty();
    if (host.updateBusyTimer)
        host.updateBusyTimer();
}

void SampleWaveforms::collectSampleWaveforms (ProjectDetails& details)
{
    if (waveProbe == nullptr || !waiting)
        return;

    // Asked before the lookups, so a summary filed in between is still
    // collected on the next tick.
    const bool stillPending = waveProbe->hasPending (generation);

    bool changed = false;
    for (const auto& id : details.samplesAwaitingWaves())
        if (const auto summary = waveProbe->lookup (generation, id))
            changed = details.fillSampleDetail (id, *summary) || changed;

    if (changed)
    {
        if (host.showSampleRows)
            host.showSampleRows (details.samples);
        details.buildInstruments();
        if (host.showInstrumentRows)
            host.showInstrumentRows (details.instruments);
        for (const auto& row : details.samples)
        {
            if (row.wavePicture == nullptr)
                continue;
            if (host.giveArrangementPicture)
                host.giveArrangementPicture (row.key, row.wavePicture);
            if (host.giveSessionPicture)
                host.giveSessionPicture (row.key, row.wavePicture);
        }
    }

    waiting = stillPending;
    // The busy timer has nothing left to wait for here.
    if (!waiting && host.updateBusyTimer)
        host.updateBusyTimer();
}

} // namespace sarnik
