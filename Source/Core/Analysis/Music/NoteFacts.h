#pragma once

// Four small facts of one outer clip, worked out from its sounding notes: the
// note count, the pitch range, the keys the notes fit and a fingerprint that is
// equal for clips with the same notes and length wherever they come from.
// Every refusal is a reason in the result ("fehler", "keine_noten",
// "ungeeignet"); the four are independent of each other.

#include "Core/Model/Known.h"
#include "Core/Model/SoundingNote.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Lowest and highest sounding key, or the reason why there is none. */
struct KnownPitchRange
{
    bool known = false;
    std::int32_t low = 0;
    std::int32_t high = 0;
    /** A ValueOrigin code; 0 when not known. */
    std::int32_t origin = 0;
    /** Empty when known. */
    std::string reason;
};

/** The notes with a positive duration; "fehler" for a negative duration. */
KnownInteger countSoundingNotes (const std::vector<SoundingNote>& notes);

/** Over the notes with a positive duration; "fehler" for a negative duration or
    a key outside 0..127, "keine_noten" when nothing sounds. */
KnownPitchRange notePitchRange (const std::vector<SoundingNote>& notes);

/** The keys that the melodic notes fit, as a bit mask: bit k (0..23) when at
    most 5 per cent of the sounding time lies outside the scale of key index k
    (tonic, plus 12 for minor), bit 24 + k when nothing lies outside. Notes on
    channel 9 are left out; drum names or drum notes only give "ungeeignet". */
KnownInteger keyFitsFromNotes (const std::vector<SoundingNote>& notes,
                               const std::vector<std::optional<std::string>>& names);

/** keyFitsFromNotes for a caller that has looked for drum words in the names
    already (`drumNames`, as hasDrumWord gives it). */
KnownInteger keyFitsGivenDrumNames (const std::vector<SoundingNote>& notes, bool drumNames);

/** "L" + length, then ";time:key:duration" for each sounding note sorted by time,
    key and duration: the text behind the fingerprint. Channels, velocities and
    the order of the notes do not count. */
KnownText canonicalNoteText (std::int64_t clipLength, const std::vector<SoundingNote>& notes);

/** "fa1-" and the FNV-1a 64 hash of the canonical note text in 16 lowercase
    hexadecimal digits; the canonical text's reason when it has none. */
KnownText noteFingerprint (std::int64_t clipLength, const std::vector<SoundingNote>& notes);

/** 64-bit FNV-1a of the bytes, as 16 lowercase hexadecimal digits. */
std::string fnv1a64Hex (std::string_view bytes);

} // namespace sarnik
