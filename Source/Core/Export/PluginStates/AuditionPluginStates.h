#pragma once

// Plugin states of Audition sessions: each VST3 or Audio Unit effect keeps its
// preset as base64 text; VST3 states become a ".vstpreset", Audio Unit states
// stay the property list they are.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Audition/AuditionSession.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarnik
{

/** One record per effect of the session (tracks in order, then the master);
    empty when the session cannot be read. */
std::vector<PluginStateRecord> auditionPluginStates (const std::uint8_t* bytes, std::size_t length);

/** Fills the record started for the device with the effect's state, or sets the
    reason it has none. */
void auditionEffectState (const ProjectDevice& device, const AuditionEffect& effect, PluginStateRecord& record);

} // namespace sarnik
