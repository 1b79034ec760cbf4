/*
 * Turns a session's effect records into project devices: deviceOf copies one record field by
 * field, and auditionSessionDevices gathers the results into one flat list.
 */
#include "Core/Readers/Audition/AuditionSession.h"

namespace sarnik
{
namespace
{
ProjectDevice deviceOf (const AuditionEffect& effect)
{
    ProjectDevice device;
    // Effects without a track index get no track here; the index counts from zero, so the third
    // audio track gives "audition_track_2".
    if (effect.trackIndex)
        device.track = "audition_track_" + std::to_string (*effect.trackIndex);
    device.slot = effect.slot;
    device.enabled = effect.powered;
    device.name = effect.name;
    device.format = effect.kind.empty() ? std::string ("unknown") : effect.kind;
    device.pluginId = effect.pluginId;
    device.role = "audioFX";
    return device;
}
} // namespace

std::vector<ProjectDevice> auditionSessionDevices (const AuditionSession& session)
{
    std::vector<ProjectDevice> devices;
    for (const auto& track : session.audioTracks)
        for (const auto& effect : track.effects)
            devices.push_back (deviceOf (effect));
    for (const auto& effect : session.sessionEffects)
        devices.push_back (deviceOf (effect));
    return devices;
}

} // namespace sarnik
