#pragma once

// The waveforms of the open project's samples: asked for when the project is
// shown, filed into the samples, instruments, arrangement and session views as
// they arrive on the busy timer's ticks, and dropped when the view closes before
// they are all in; a project shown again asks once more. A project read again
// while its view is closed asks only once it is shown.

#include "App/ProjectView/ProjectViewLoad.h"
#include "App/ProjectView/SampleWaveforms.h"

#include <memory>

namespace sarnik
{
class SampleWaveProbeHost;

class SampleWaveProbe
{
public:
    explicit SampleWaveProbe (SampleWaveProbeHost& content);
    ~SampleWaveProbe();

    /** Asks for the waveforms of the loaded project's samples; for a view that is not
        shown it only keeps the request for resume. */
    void probe (const ProjectViewResult& result, bool viewShown);
    /** Drops what is still being probed; a shown project of the same uid probes again when reopened. */
    void stop();
    /** The project shown again: a probe stopped before its waveforms were all in asks again. */
    void resume();
    /** Files the waveforms that arrived into the views (every timer tick). */
    void collect();
    bool isWaiting() const { return sampleWaves != nullptr && sampleWaves->isWaiting(); }
    /** Stopped with its view closed, until the project is shown again. */
    bool isStopped() const { return probeStopped; }
    /** None before the first project. */
    const SampleWaveforms* waveforms() const { return sampleWaves.get(); }

private:
    SampleWaveProbeHost& content;
    std::unique_ptr<SampleWaveforms> sampleWaves;
    std::shared_ptr<ProjectDetails> probedDetails;
    SampleWaveRequest probedRequest;
    bool probeStopped = false;
};
} // namespace sarnik
