#pragma once

// The state that holds at a start position inside a programme: the latest
// controller, program, pressure and pitch-bend message of every channel
// before it, and the notes still held there.

#include "Audio/Programme.h"

#include <vector>

namespace sarnik
{

/** Copies of the latest key pressure and controller per (status, number) and
    program, channel pressure and pitch bend per status, before `start`, in
    the order they were set. Notes are never returned. */
std::vector<ProgrammeEvent> chaseEventsBefore (const std::vector<ProgrammeEvent>& events, double start);

/** The note-ons still sounding at `time`, stamped with it, in note-on order. */
std::vector<ProgrammeEvent> heldNotesAt (const std::vector<ProgrammeEvent>& events, double time);

} // namespace sarnik
