#pragma once

// The plugins of a LUNA session: each row of its effects table as a device
// (where it sits, its role and slot, its format and plugin identity), and the
// sample files that Apple's Audio Unit sampler names in its saved state.

#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Luna/LunaSession.h"

#include <optional>
#include <vector>

namespace sarnik
{

/** The device of an effect on a track of kind 0 or 1, or on a user bus or the
    main output (bus type 0 or 1, with a name); none otherwise. The plugin-state
    transfer asks the same of the same rows. */
std::optional<ProjectDevice> lunaPluginIdentity (const LunaSession& session, const LunaEffect& effect);

/** One device per effect that gives one, in row order. */
std::vector<ProjectDevice> lunaSessionDevices (const LunaSession& session);

/** The samples of an Audio Unit sampler ("com.appl.au.aumu_samp") named in its
    chunk's "file-references"; empty whenever the state is not one to read. */
std::vector<InstrumentSample> readLunaSamplerSamples (const LunaEffect& effect, const ProjectDevice& device);

} // namespace sarnik
