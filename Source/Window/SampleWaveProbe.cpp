#include "Window/SampleWaveProbe.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/WorkerPool.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/SampleWaveProbeHost.h"

namespace sarnik
{
SampleWaveProbe::SampleWaveProbe (SampleWaveProbeHost& owner) : content (owner) {}

SampleWaveProbe::~SampleWaveProbe()
{
    sampleWaves.reset();
}

void SampleWaveProbe::probe (const ProjectViewResult& result, bool viewShown)
{
    if (sampleWaves == nullptr)
    {
        SampleWaveforms::Host host;
        host.showSampleRows = [this] (const std::vector<SampleRow>& rows)
        { content.projectDetailView().samplesView().setSamples (rows); };
        host.showInstrumentRows = [this] (const std::vector<InstrumentRow>& rows)
        { content.projectDetailView().instrumentsPage().setTracks (rows); };
        host.giveArrangementPicture = [this] (const juce::String& id, std::shared_ptr<const WavePicture> picture)
        { content.projectDetailView().arrangementView().setSampleWave (id.getLargeIntValue(), std::move (picture)); };
        host.giveSessionPicture = [this] (const juce::String& id, std::shared_ptr<const WavePicture> picture)
        { content.projectDetailView().sessionPage().setSampleWave (id.getLargeIntValue(), std::move (picture)); };
        host.updateBusyTimer = [this] { content.updateBusyTimer(); };
        sampleWaves = std::make_unique<SampleWaveforms> (content.libraryStore().databaseFile(), std::move (host));
    }
    if (probedDetails != nullptr)
        WorkerPool::discard (std::move (probedDetails));
    probedDetails = result.details;
    probedRequest = result.data != nullptr ? SampleWaveforms::requestOf (*result.data) : SampleWaveRequest{};
    if (!viewShown)
    {
        // A closed view is not filled: what an earlier probe still has queued is
        // dropped too, and the request waits for the view to be shown again.
        probeStopped = true;
        sampleWaves->requestSampleWaveforms ({});
        return;
    }
    probeStopped = false;
    sampleWaves->requestSampleWaveforms (probedRequest);
}

void SampleWaveProbe::stop()
{
    if (sampleWaves == nullptr || probeStopped)
        return;
    // A request without samples starts a new generation: what is still
    // queued for the old one is dropped, and the waiting ends.
    probeStopped = true;
    sampleWaves->requestSampleWaveforms ({});
}

void SampleWaveProbe::resume()
{
    if (!probeStopped || sampleWaves == nullptr)
        return;
    // Most of the waveforms come from the cache this time.
    probeStopped = false;
    sampleWaves->requestSampleWaveforms (probedRequest);
}

void SampleWaveProbe::collect()
{
    if (sampleWaves == nullptr || probedDetails == nullptr || probeStopped)
        return;
    sampleWaves->collectSampleWaveforms (*probedDetails);
}
} // namespace sarnik
