#pragma once

// Musical time in whole ticks (960 per beat) and the small number helpers
// around it: beats, seconds and tempo texts to ticks and back, bars of a time
// signature, the boxes of the small note pictures, the classes the filter
// studio groups clips by, and unit-range values as MIDI values.
//
// Ticks are accepted only within plus or minus 2^53 - 1, where a double still
// holds every whole number exactly. Every function is free, stateless and safe
// on any thread; none throws for bad input.

#include "Core/Model/Known.h"
#include "Core/Model/ListOutcome.h"
#include "Core/Model/SoundingNote.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

inline constexpr std::int64_t ticksPerBeat = 960;
inline constexpr std::int64_t ticksPerWholeNote = 3840;
/** 2^53 - 1: the largest tick magnitude accepted anywhere. */
inline constexpr std::int64_t maxTickMagnitude = 9007199254740991;
/** More bar starts than this are refused ("zu_viele_taktanfaenge"). */
inline constexpr std::int64_t maxBarStarts = 200000;

/** True when |ticks| <= 2^53 - 1. */
constexpr bool isTickInRange (std::int64_t ticks) noexcept
{
    return ticks >= -maxTickMagnitude && ticks <= maxTickMagnitude;
}

/** The bar that holds a tick. barNumber is barIndex + 1. */
struct BarPosition
{
    bool ok = false;
    /** Counted from 0; tick -1 lies in bar index -1. */
    std::int64_t barIndex = 0;
    std::int64_t barNumber = 0;
    std::int32_t origin = 0;
    std::string reason;
};

struct BarStart
{
    std::int64_t startTick = 0;
    /** From 1. */
    std::int64_t barNumber = 0;
};

/** One note of a note picture; all fields are fractions 0..1 of the picture,
    x and width along time, y and height along pitch with y = 0 at the top. */
struct NoteBox
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    /** 1..127 when the note's velocity text gave one. */
    std::optional<std::int32_t> velocity;
};

struct NotesPicture
{
    bool ok = false;
    std::vector<NoteBox> boxes;
    /** Ticks that the width of the picture stands for. */
    std::int64_t length = 0;
    std::int32_t lowestKey = 0;
    std::int32_t highestKey = 0;
    std::int64_t unreadableNotes = 0;
    std::int64_t silentNotes = 0;
    std::int32_t origin = 0;
    std::string reason;
};

/** x rounded to a whole number, halves away from zero; never -0. None when x is not finite. */
std::optional<double> roundHalfAway (double x) noexcept;

/** A beats text as whole ticks, origin file; "fehler" when it does not read or leaves the tick range. */
KnownInteger beatsToTicks (std::string_view text);

/** The value of a number text when it is above 0, origin file; else "fehler". */
KnownNumber positiveNumber (std::string_view text);

/** Seconds at a tempo text (beats per minute) as ticks, not rounded, origin file; "fehler"
    for non-finite seconds, an unreadable tempo or one not above 0. */
KnownNumber secondsToTicks (double seconds, std::string_view tempoText);

/** Ticks at a tempo text as seconds, origin file; "fehler" for ticks out of range or a tempo
    that is missing or not above 0. */
KnownNumber ticksToSeconds (std::int64_t ticks, std::string_view tempoText);

/** Ticks of one bar of a time signature, origin computed: "keine_taktart" when a text is no
    positive whole number (or the numerator is too large), "nicht_ganzzahlig" when the bar is
    no whole number of ticks (5/7). */
KnownInteger ticksPerBar (std::string_view numerator, std::string_view denominator);

/** "fehler" unless both are in the tick range and ticksPerBar > 0. */
BarPosition barOfTick (std::int64_t tick, std::int64_t ticksPerBar);

/** The starts of the bars that cover [0, length), origin computed; "fehler" for values out of
    range or a bar length not above 0, "zu_viele_taktanfaenge" above 200000 starts. A length
    of 0 or less gives an empty list. */
ListOutcome<BarStart> barStarts (std::int64_t barLength, std::int64_t length);

/** The picture of a content's notes as written; its length is the greatest note end. */
NotesPicture textNotesPicture (const std::vector<ContentNote>& notes);

/** The picture of sounding notes over a clip of that length. */
NotesPicture soundingNotesPicture (const std::vector<SoundingNote>& notes, std::int64_t clipLength);

/** How many bars a clip plays, class 0 (less than one bar) to 6 (more than 16 bars). */
KnownInt32 usedLengthClass (std::optional<std::int64_t> usedTicks, std::string_view numerator,
                            std::string_view denominator, bool timeSignatureAutomated);

/** The ticks of one bar of a time signature as usedLengthClass takes it: "Taktart wechselt"
    when automated, "Taktart fehlt" for an empty text, else ticksPerBar. */
KnownInteger timeSignatureBar (std::string_view numerator, std::string_view denominator, bool timeSignatureAutomated);

/** usedLengthClass with the bar of timeSignatureBar, for callers that meet one signature many times. */
KnownInt32 usedLengthClass (std::optional<std::int64_t> usedTicks, const KnownInteger& bar);

/** 0 for a single pitch, else 1..3 by the sum of lowest and highest key (low, middle, high). */
KnownInt32 pitchRangeClass (std::optional<std::int32_t> lowestKey, std::optional<std::int32_t> highestKey);

/** Tempo band: 0 below 90 BPM, 1 below 110, 2 below 130, 3 below 150, else 4. */
std::int32_t tempoClass (double bpm) noexcept;

/** Always known, origin file: 1 automated, 2 empty text, 0 a positive number, 3 anything else. */
KnownInt32 storedNumberState (std::string_view text, bool automated);

/** A unit-range text (0 to 1) as 0..127, halves away from zero; none outside the range. */
std::optional<std::int32_t> unitTo7Bit (std::string_view text);

/** A unit-range text as 0..16383; 0.5 gives 8192. */
std::optional<std::int32_t> unitTo14Bit (std::string_view text);

} // namespace sarnik
