#pragma once

// The five FL Studio 25 projects the writer fills and takes channel blocks
// from: the empty project, and one each lending an audio clip channel, a
// sampler channel, a generator channel (3x Osc) and a tempo automation
// channel with its link. They are generated here, at first use, as the
// smallest event streams that hold what the writer takes (version "25.",
// 96 ticks per quarter note, 500 playlist tracks, the master and 17 inserts),
// and never change afterwards.

#include "Core/Export/FlStudio/FlEventList.h"

namespace sarnik
{

struct FlTemplateSet
{
    FlBytes empty;
    FlBytes audio;
    FlBytes sampler;
    FlBytes synth;
    FlBytes tempo;
};

/** The built-in templates; made once per process, read-only afterwards. */
const FlTemplateSet& flTemplateSet();

/** The event list of the empty template, before it is written into bytes. */
FlEventList flEmptyTemplateEvents();

} // namespace sarnik
