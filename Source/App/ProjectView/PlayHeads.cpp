/*
 * Pairs a tile press with the playing sample in whichever order the two arrive, holding at most
 * one press that still waits.
 */
#include "App/ProjectView/PlayHeads.h"

namespace sarnik
{

void StartedTile::setPlayingSample (std::int64_t sampleId)
{
    if (sampleId == playingSample)
        return;
    playingSample = sampleId;
    startedKey = 0;
    if (sampleId == 0)
        return; // loading or stopped: a pending tile waits on
    if (sampleId == pendingSample)
        startedKey = pendingKey;
    // Also reached when a different sample starts, so an outdated press cannot claim a later
    // start.
    pendingSample = 0;
    pendingKey = 0;
}

void StartedTile::markStarted (std::int64_t clipKey, std::int64_t sampleId)
{
    if (sampleId == 0)
        return;
    if (sampleId == playingSample)
    {
        startedKey = clipKey;
        pendingSample = 0;
        pendingKey = 0;
        return;
    }
    pendingSample = sampleId;
    pendingKey = clipKey;
}

} // namespace sarnik
