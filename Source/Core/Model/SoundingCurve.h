#pragma once

// A MIDI channel curve of a clip as heard (pitch bend, controller, channel or
// poly pressure), in whole ticks from the start of the clip.

#include "Core/Model/SoundingNote.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct SoundingCurve
{
    /** "pitchBend", "channelController", "channelPressure" or "polyPressure". */
    std::string expression;
    std::optional<std::string> channel;
    std::optional<std::string> controller;
    std::optional<std::string> key;
    std::optional<std::string> unit;
    std::vector<SoundingPoint> points;
};

using TickCurve = SoundingCurve;
using TickPoint = SoundingPoint;

} // namespace sarnik
