#pragma once

// The automation envelopes of a REAPER track: its own blocks (VOLENV2,
// PANENV2, MUTEENV, WIDTHENV2, AUXVOLENV and the like) and the PARMENV blocks
// of its FXCHAIN, each with its PT lines. An envelope plays only when it is
// active (its ACT line does not begin with 0) and holds a point.

#include "Core/Readers/Reaper/ReaperText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct ReaperEnvelopePoint
{
    /** Seconds from the project start. */
    double seconds = 0.0;
    /** In the envelope's own terms: a gain for volume, 1 left to -1 right for pan. */
    double value = 0.0;
    /** Shape 1 (square): the value stays until the next point. */
    bool hold = false;
    /** Shapes 2 to 5 (slow start and end, fast start, fast end, bezier), read as a straight line. */
    bool curved = false;
};

struct ReaperEnvelope
{
    /** The block name, such as "VOLENV2" or "PARMENV". */
    std::string_view kind;
    std::vector<ReaperEnvelopePoint> points;
    /** Some PT line could not be read; its point is left out. */
    bool unreadable = false;
    /** A volume envelope in fader scaling (VOLTYPE 1), whose values are no gains. */
    bool faderScaled = false;
    /** PARMENV: the display name of the plugin it follows in the chain, and
        the parameter's index (-1 when it cannot be read). */
    std::string plugin;
    std::int32_t parameter = -1;
};

/** The block is an envelope whose ACT line, when there is one, does not begin with "0". */
bool isReaperEnvelopeActive (const ReaperNode& block);

/** Envelope blocks are named like "VOLENV2": ending in "ENV" and at most one digit. */
bool isReaperEnvelopeBlock (const ReaperNode& block);

/** The active envelopes with points of a track, its own in file order, then
    those of its FXCHAIN in chain order. */
std::vector<ReaperEnvelope> readReaperTrackEnvelopes (const ReaperNode& track);

} // namespace sarnik
