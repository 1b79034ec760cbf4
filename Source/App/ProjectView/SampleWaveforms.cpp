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

SampleWaveRequest SampleWaveforms::requestOf (const ProjectDetailData& data)
{
    SampleWaveRequest request;
    request.projectFile = juce::File (juce::String::fromUTF8 (data.path.c_str()));
    for (const auto& sample : data.samples)
    {
        ProjectSampleEntry entry;
        entry.rowId = sample.id;
        entry.sampleKey = juce::String::fromUTF8 (sample.sampleKey.c_str());
        entry.path = juce::String::fromUTF8 (sample.path.c_str());
        entry.plainFile = juce::String::fromUTF8 (sample.external.c_str());
        entry.enclosingFile = juce::String::fromUTF8 (sample.archive.c_str());
        entry.leaveOut = sample.missing || sample.id == 0;
        request.samples.push_back (std::move (entry));
    }
    return request;
}

void SampleWaveforms::requestSampleWaveforms (const SampleWaveRequest& data)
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
    for (const auto& id : details.samplesNeedingWave())
        if (const auto summary = waveProbe->lookup (generation, id))
        {
            // A file that cannot be summarised can be neither played nor dragged out.
            const auto code = summary->message.toStdString();
            changed = details.fillSampleDetail (id, *summary, code, code) || changed;
        }

    if (changed)
    {
        if (host.showSampleRows)
            host.showSampleRows (details.sampleRows);
        details.buildInstruments();
        if (host.showInstrumentRows)
            host.showInstrumentRows (details.instrumentRows);
        for (const auto& row : details.sampleRows)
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
