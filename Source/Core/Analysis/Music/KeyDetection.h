#pragma once

// The key of a clip or a song from its sounding notes, and the key texts
// ("F# minor") that the library stores, shows, searches and compares. The key
// is the best Pearson correlation of the time each pitch class sounds with the
// Krumhansl-Kessler profiles over the 24 major and minor keys, decided in exact
// integer arithmetic so that every machine names the same key.

#include "Core/Model/Known.h"
#include "Core/Model/SoundingNote.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct Key
{
    /** Pitch class of the tonic, 0 = C rising by semitones to 11 = B. */
    std::int32_t tonic = 0;
    bool minor = false;
};

/** Krumhansl-Kessler probe-tone profiles times 100, by semitones above the tonic. */
inline constexpr std::array<std::int32_t, 12> majorKeyProfile { 635, 223, 348, 233, 438, 409,
                                                                252, 519, 239, 366, 229, 288 };
inline constexpr std::array<std::int32_t, 12> minorKeyProfile { 633, 268, 352, 538, 260, 353,
                                                                254, 475, 398, 269, 334, 317 };

struct KeyResult
{
    /** The key text, origin computed; or "fehler", "keine_noten", "ungeeignet", "mehrdeutig". */
    KnownText key = KnownText::unknown (notComputedReason);
    /** Sounding ticks per pitch class: 12 entries, none after "fehler". */
    std::vector<std::uint64_t> weights;
    /** Scores by key index (tonic for major, 12 + tonic for minor): 24 entries
        when a key was chosen, none otherwise. */
    std::vector<std::int32_t> scores;
};

/** True for a note on MIDI channel 10 (channel 9), the drum channel. Notes
    of formats without MIDI channels (tracker modules, SID tunes, MPC
    projects) come without a channel or with a tracker channel above 15;
    those are melodic, and only the names can say they are drums. */
bool isDrumChannelNote (const SoundingNote& note);

/** The sounding time per pitch class of some notes, gathered as detectKey
    reads them. The tallies of several lists, joined in list order, are the
    tally of the lists one after the other. */
struct KeyTally
{
    std::array<std::uint64_t, 12> weights {};
    /** Sounding ticks of all notes with a positive duration. */
    std::uint64_t total = 0;
    /** Notes with a positive duration, and those of them on the drum channel. */
    std::uint64_t counted = 0;
    std::uint64_t onDrumChannel = 0;
    /** A note that cannot be weighed was met, or the total passed 2^53 - 1;
        the other fields are then meaningless. */
    bool failed = false;
};

/** The tally of one list of notes. */
KeyTally tallyKeyWeights (const std::vector<SoundingNote>& notes);

/** Adds `next` to `into`, as if its notes followed those of `into`. */
void joinKeyTally (KeyTally& into, const KeyTally& next);

/** The key that the notes of the tally give, with the clip's names as detectKey takes them. */
KeyResult keyOfTally (const KeyTally& tally, const std::vector<std::optional<std::string>>& names);

/** keyOfTally's key alone, for a caller that has looked for drum words in the
    names already (`drumNames`, as hasDrumWord gives it). */
KnownText keyTextOfTally (const KeyTally& tally, bool drumNames);

/** The key of a clip's notes. `names` are the clip's names (track, clip), any
    of them absent; a drum word among them refuses the clip as "ungeeignet", as
    does a clip whose every sounding note is on channel 9 (MIDI channel 10). */
KeyResult detectKey (const std::vector<SoundingNote>& notes, const std::vector<std::optional<std::string>>& names);

/** The key of a song: all lists joined in order, then detectKey without names. */
KeyResult songKey (const std::vector<std::vector<SoundingNote>>& noteLists);

/** songKey of lists held elsewhere, read in place instead of joined. */
KeyResult songKeyOfLists (const std::vector<const std::vector<SoundingNote>*>& noteLists);

/** 10000 x the correlation of the weights with the profile turned to the tonic,
    truncated toward zero and exact; none when all 12 weights are equal. Within
    its bounds only: `total` must be the sum of the weights and at most 2^53 - 1
    (as every tally is), the profile values 0..1000; any other input gives none. */
std::optional<std::int32_t> scoreKey (const std::array<std::uint64_t, 12>& weights,
                                      const std::array<std::int32_t, 12>& profile, int tonic, std::uint64_t total);

/** "C" .. "B" with sharps, then " major" or " minor". The tonic must be 0..11;
    any other gives the mode text alone, like noteNameOfPitchClass. */
std::string keyName (Key key);

/** Exactly the texts that keyName writes; anything else gives none. */
std::optional<Key> parseKeyName (std::string_view text);

/** "C", "C#", "D", ... "B" for 0..11; an empty text for anything else. */
std::string noteNameOfPitchClass (int pitchClass);

/** True when at most 5 per cent of the sounding time (notes with a key 0..127
    and a positive duration) lies outside the scale of the key text; false for
    a text that does not parse and for notes that sound nothing. */
bool notesFitKey (const std::vector<SoundingNote>& notes, std::string_view keyText);

/** True when the pitch class lies in the scale of the key: major steps
    0 2 4 5 7 9 11 above the tonic, minor 0 2 3 5 7 8 10 11 (natural minor plus
    the major seventh). Pitch and tonic are expected as 0 to 11. */
bool isPitchInKey (int pitch, int tonic, bool minor) noexcept;

} // namespace sarnik
