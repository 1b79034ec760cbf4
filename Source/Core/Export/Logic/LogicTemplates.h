#pragma once

// The ProjectData templates of the Logic writer, generated from the layouts
// that the Logic steps and the Logic reader work with: the base (one
// instrument track, one audio track, 63 free strips of each kind, 69 channel
// rows, the drummer state, the time line sequences), the base with one more
// instrument track and with one more audio track, and the region template
// with its MIDI and audio region prototypes. Logic Pro has not opened them.

#include "Core/Readers/Logic/LogicBlocks.h"

namespace sarnik
{

struct LogicTemplateImages
{
    LogicBytes base;
    LogicBytes instrument;
    LogicBytes instrumentMany;
    LogicBytes audio;
    LogicBytes regions;
};

/** Made once, shared read-only. */
const LogicTemplateImages& logicTemplateImages();

} // namespace sarnik
