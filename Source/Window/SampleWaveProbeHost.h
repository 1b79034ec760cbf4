#pragma once

// What the sample waveforms reach beyond the library: the busy timer that polls them.

#include "Window/MainContentShared.h"

namespace sarnik
{
class SampleWaveProbeHost : public virtual MainContentShared
{
public:
    /** Starts or stops the busy timer, which collects finished waveforms. */
    virtual void updateBusyTimer() = 0;
};
} // namespace sarnik
