#pragma once

// Small operations that several readers, players and exporters share: the MIDI
// velocity of a note's velocity text, the MIDI events of expression curves,
// where an audio clip lies in a converted document, and the clean-up of
// per-sample data whose sample is gone. None throws for bad input.

#include "Core/Model/Known.h"
#include "Core/Model/SoundingCurve.h"
#include "Core/Formats/XmlNode.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Where a clip lies in a converted document. */
struct ClipLocation
{
    /** Id of the track the clip belongs to. */
    std::string track;
    /** The clip's "time" attribute as written. */
    std::string time;
    /** Id of the clip slot that holds it; empty for arrangement clips. */
    std::string slot;
};

/** One timed MIDI event. */
struct MidiStep
{
    std::int64_t tick = 0;
    /** The event kind in the high nibble, the channel in the low nibble. */
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

struct MidiSteps
{
    /** Sorted by tick; steps of one tick in curve order, then point order. */
    std::vector<MidiStep> steps;
    /** Point values that gave no MIDI value. */
    std::int32_t badValues = 0;
    /** Curves without a MIDI target. */
    std::int32_t unusableCurves = 0;
    /** Points below tick 0 or at or beyond the limit. */
    std::int32_t outsidePoints = 0;
};

/** Where the events of a curve go. */
struct CurveMidiTarget
{
    /** 0 to 15. */
    int channel = 0;
    /** 0xE0 pitch bend, 0xB0 control change, 0xD0 channel pressure, 0xA0 key pressure. */
    std::uint8_t status = 0;
    /** Controller number or key, 0 to 127; 0 where the kind has none. */
    int number = 0;
};

/** A velocity text in 0..1 as MIDI velocity 1 to 127 (0 would end the note):
    "fehlt" without a text, "fehler" for any other text. */
KnownInt velocityFromText (const std::optional<std::string>& text);

/** An optional "-" and decimal digits only, within the 32-bit signed range. */
std::optional<std::int32_t> parseIntText (const std::optional<std::string>& text);

/** The target of a curve by its expression, channel, controller and key; false when it has none. */
bool curveMidiTarget (const TickCurve& curve, CurveMidiTarget& target);

/** The MIDI events of the curves: one per point whose value changes the
    output, linear segments sampled every 10 ticks. Points at or beyond the
    limit are left out. */
MidiSteps curveToMidiSteps (const std::vector<TickCurve>& curves, std::int64_t tickLimit);

/** (i, j, a, b): i the first child of the root named "Arrangement" that has a
    "Lanes" child, j that child's index; empty when there is none. */
std::vector<std::uint64_t> arrangementLanesPath (const XmlNode& root, std::uint64_t a, std::uint64_t b);

/** Follows the child indexes from the root to an element named "Clip" and gives
    its track (the deepest "track" attribute on the way), time and clip slot;
    none when the path leaves the tree or ends elsewhere. */
std::optional<ClipLocation> clipLocation (const XmlNode& root, const std::vector<std::uint64_t>& indexes);

} // namespace sarnik
