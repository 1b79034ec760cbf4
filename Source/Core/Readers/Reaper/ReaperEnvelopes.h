#pragma once

// The automation envelopes of a REAPER track: its own blocks (VOLENV2,
// PANENV2, MUTEENV, WIDTHENV2, AUXVOLENV and the like) and the PARMENV blocks
// of its FXCHAIN, each with its PT lines. An envelope plays only when it is
// active (its ACT line does not begin with 0) and holds a point or an
// automation item.

#include "Core/Readers/Reaper/ReaperText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
    /** Shapes 2 to 5 (slow start and end, fast start, fast end, bezier): the way to the next point bends. */
    bool curved = false;
    /** REAPER's shape number, 0 (linear) to 5; 0 for any other. */
    std::int32_t shape = 0;
    /** Shape 5: the bend, -1 to 1, from the point's seventh field; 0 without. */
    double tension = 0.0;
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
    /** PARMENV: the plugin's place among the chain's plugins as the plugin states count
        them (VST, AU, CLAP, JS), -1 after a plugin of another kind; the text after the
        index's colon, and the range the values run in (0 to 1 when not given). */
    std::int32_t devicePosition = -1;
    std::string parameterName;
    double minimum = 0.0;
    double maximum = 1.0;
    /** The lane holds automation items (POOLEDENVINST), which play beside its points. */
    bool automationItems = false;
};

/** How far a stretch of REAPER's point shape has come at the share t (0 to 1)
    of its time, as a share of its rise: straight (0), square (1: nothing until
    the end), slow start and end (2: 3t^2 - 2t^3), fast start (3: 1 - (1 - t)^3),
    fast end (4: t^3), bezier (5: a quadratic curve whose middle control point
    the tension, -1 to 1, moves from the diagonal towards the top left at 1). */
double reaperShapeAt (std::int32_t shape, double tension, double t);

/** Points inside a curved stretch (shapes 2 to 5) as pairs of the share of
    its time and of its rise, in time order, so that straight lines between
    them follow the shape within a thousandth of the rise; empty for the
    straight and square shapes. */
std::vector<std::pair<double, double>> reaperShapeSamples (std::int32_t shape, double tension);

/** The block is an envelope whose ACT line, when there is one, does not begin with "0". */
bool isReaperEnvelopeActive (const ReaperNode& block);

/** Envelope blocks are named like "VOLENV2": ending in "ENV" and at most one digit. */
bool isReaperEnvelopeBlock (const ReaperNode& block);

/** The active envelopes with points of a track, its own in file order, then
    those of its FXCHAIN in chain order. */
std::vector<ReaperEnvelope> readReaperTrackEnvelopes (const ReaperNode& track);

/** The active envelopes with points of the master track: the project's MASTER
    blocks ("MASTERVOLENV2", also read with an underscore after MASTER), each with
    the kind a track's would have ("VOLENV2"), then the PARMENV blocks of its
    MASTERFXLIST. The tempo envelope is no master lane. */
std::vector<ReaperEnvelope> readReaperMasterEnvelopes (const ReaperNode& root);

/** The active envelopes with points of the takes of a track's items (their
    VOLENV, PANENV, MUTEENV, PITCHENV blocks), in file order. */
std::vector<ReaperEnvelope> readReaperTakeEnvelopes (const ReaperNode& track);

} // namespace sarnik
