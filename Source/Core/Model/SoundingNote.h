#pragma once

// A note as it is heard when its clip plays: in whole ticks (960 per beat) of
// clip time, with loops, play range, inner clips and transposition applied.
// Texts are kept exactly as the project file wrote them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct SoundingPoint
{
    /** Ticks; for a note expression relative to the start of its note. */
    std::int64_t time = 0;
    std::string value;
    std::optional<std::string> interpolation;
};

/** One expression curve of a note. */
struct SoundingExpression
{
    std::string expression;
    std::optional<std::string> unit;
    std::vector<SoundingPoint> points;
};

struct SoundingNote
{
    // Provided, so that a new note is not zeroed whole before its members are
    // set: that was a third of decoding a clip's notes.
    SoundingNote() noexcept {}

    /** Start from the beginning of the clip; never negative. */
    std::int64_t time = 0;
    /** MIDI note number 0..127 after transposition. */
    std::int32_t key = 0;
    /** Never negative; cut at the end of the play window. */
    std::int64_t duration = 0;
    /** MIDI channel 0..15, when the note names one. */
    std::optional<std::int32_t> channel;
    std::optional<std::string> vel;
    std::optional<std::string> rel;
    std::vector<SoundingExpression> expressions;
};

} // namespace sarnik
