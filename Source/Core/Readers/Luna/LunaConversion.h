#pragma once

// A LUNA session's tables as the DAWproject-form document: tracks sorted by
// their order, note clips with their notes, audio clips (LunaAudio),
// tempo, signatures and markers, with the devices of the session's plugins
// and the sampler's samples beside it. Reads no file and never fails: what
// cannot be taken over becomes a finding.

#include "Core/Readers/Luna/LunaRecords.h"
#include "Core/Readers/Luna/LunaSession.h"

namespace sarnik
{

LunaConversion convertLunaSession (const LunaSession& session);

} // namespace sarnik
