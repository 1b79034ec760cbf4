#pragma once

// The notes of one clip of a checked document as they sound when it plays, in
// clip ticks: the play range, the loop, the inner clips at their places and the
// transpositions of the lanes inside the clip are applied, and each note keeps
// its expressions. A clip either yields its complete list or is refused with
// one verdict text ("nicht_unterstuetzt: ..." or "fehler: ..."); never a part
// of it. The clip's channel curves come from ClipCurves.
//
// The outer clip is named by the ClipLocator that the project reader made for
// it. Everything here reads the document in place and keeps no state beyond
// one call, so any thread may call it.

#include "Core/Model/ListOutcome.h"
#include "Core/Model/SoundingCurve.h"
#include "Core/Model/SoundingNote.h"
#include "Core/Document/ClipLanes.h"
#include "Core/Document/DawNode.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik::asused
{

/** A refusal of the clip (or of its curves); the catcher reads `verdict`, not what(). */
struct Stop : std::exception
{
    explicit Stop (std::string text) : verdict (std::move (text)) {}

    std::string verdict;
};

/** At most this many play windows per clip element. */
inline constexpr std::int64_t maxPlayWindows = 100000;
/** At most this many placed notes per call, counted at every nesting level. */
inline constexpr std::int64_t maxPlacedNotes = 1000000;
/** At most this many expression points are kept on the placed notes of one call, counted
    like the notes; beyond it the notes lose their expressions (the stored forms hold no more). */
inline constexpr std::int64_t maxPlacedExpressionPoints = 4000000;

/** Where the flattened clip lies. */
struct ClipUse
{
    const DawNode* clip = nullptr;
    /** The time unit in force at the clip's place. */
    std::string timeUnit;
    /** From the Arrangement (or the scene) down to the Clips (or ClipSlot) element holding the clip. */
    LanePath path;
    /** Set where the path was checked ahead (the index checks each element once for every
        clip below it): then pathRefusal is what checkUsePath refuses the path with, empty
        when the path passes. */
    bool pathChecked = false;
    std::string pathRefusal;
};

struct PlayRange
{
    /** 0 when the clip has no "playStart". */
    std::int64_t playStart = 0;
    std::optional<std::int64_t> playStop;
    /** Never negative. */
    std::int64_t length = 0;
};

/** One pass of content time [contentStart, contentEnd) heard from clipOffset on. */
struct PlayWindow
{
    std::int64_t contentStart = 0;
    std::int64_t contentEnd = 0;
    std::int64_t clipOffset = 0;

    bool operator== (const PlayWindow&) const = default;
};

/** Notes while they are being flattened, and which of them had an expression that
    could not be read (that expression is left out). The marks are kept apart from
    the notes, so that the list becomes the outcome's without a copy. */
struct FlatNotes
{
    std::vector<SoundingNote> notes;
    /** Indices into notes, ascending. */
    std::vector<std::size_t> unreadable;
};

/** What one call has placed so far, shared by the clip and every clip nested in it. */
struct PlacementCount
{
    std::int64_t notes = 0;
    std::int64_t expressionPoints = 0;
    /** Set once the expression points passed their limit; later notes are placed without expressions. */
    bool expressionsDropped = false;
};

struct SoundingNotesOutcome
{
    bool ok = false;
    /** The clip length in ticks. */
    std::int64_t length = 0;
    std::vector<SoundingNote> notes;
    ListOutcome<SoundingCurve> curves = ListOutcome<SoundingCurve>::of ({}, ValueOrigin::computed);
    /** Track curves left out because the clip has its own curve of the same target. */
    std::int32_t trackCurvesNotTaken = 0;
    /** ValueOrigin of the notes: computed when ok, 0 when refused. */
    std::int32_t origin = 0;
    /** Empty when ok. */
    std::string verdict;
};

class ClipUseIndex;

/** The sounding notes and curves of one outer clip. */
SoundingNotesOutcome clipSoundingNotes (const DawNode& root, const ClipLocator& ref);

/** The same, without looking at the clip's own "enable" (inner clips still count theirs). */
SoundingNotesOutcome disabledClipSoundingNotes (const DawNode& root, const ClipLocator& ref);

/** Both again, finding the clip in an index of the same document built once for many clips. */
SoundingNotesOutcome clipSoundingNotes (const DawNode& root, const ClipLocator& ref, const ClipUseIndex& uses);
SoundingNotesOutcome disabledClipSoundingNotes (const DawNode& root, const ClipLocator& ref,
                                                const ClipUseIndex& uses);

/** The clip the locator names: in the arrangement the first match of track and
    number wins, among slots the last one met. */
ClipUse findClipUse (const DawNode& root, const ClipLocator& ref);

/** Refuses elements above the clip that had parts left out or that hold lanes
    other than the four channel expressions (a transposition there would change
    the notes from outside the clip). */
void checkUsePath (const LanePath& path);

/** checkUsePath for one element of a path. */
void checkUseElement (const DawNode& node);

PlayRange readPlayRange (const DawNode& clip, std::string_view unit);

std::vector<PlayWindow> playWindows (const DawNode& clip, const PlayRange& range);

/** The clip's notes in clip ticks; `counter` counts what the whole call has placed. */
FlatNotes clipNotes (const DawNode& clip, std::string_view unit, PlacementCount& counter, bool ignoreEnable);

/** The notes of a content element in content ticks. */
FlatNotes contentNotes (const DawNode& element, std::string_view unit, PlacementCount& counter);

/** Sets `expressionUnreadable` when one of the note's expressions was left out. */
SoundingNote readNote (const DawNode& note, bool& expressionUnreadable);

/** Appends the note's readable expressions from the "Points" lanes below the
    node; an unreadable one is left out and sets `unreadable`. */
void readNoteExpressions (const DawNode& node, SoundingNote& note, bool& unreadable);

/** A beats text as ticks; `text` is null when the attribute is absent. */
std::int64_t readTicks (const std::string* text, std::string_view name);

/** The sum of the constant "transpose" lanes of a Lanes element, in semitones. */
std::int64_t lanesTransposition (const DawNode& lanes);

/** A whole number of semitones -999..999 ("12", "+12", "12.0", "12."); null counts as empty. */
std::int32_t parseTransposition (const std::string* text);

/** "Lanes", "Notes", "Clips", "ClipSlot", "markers", "Warps", "Audio" or "Points". */
bool isContentElement (std::string_view name);

/** True for a "Note" element or one with a "Note" anywhere below it. */
bool containsNote (const DawNode& node);

/** One of "pitchBend", "channelController", "channelPressure", "polyPressure". */
bool isChannelExpression (std::string_view expression);

/** True when the clip's "enable" attribute is exactly "false" or "0". */
bool isDisabledClip (const DawNode& clip);

/** The clip's "contentTimeUnit" when it has one, else the unit at its place. */
std::string_view contentTimeUnitOf (const DawNode& clip, std::string_view unit);

} // namespace sarnik::asused
