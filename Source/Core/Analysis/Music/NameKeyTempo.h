#pragma once

// The key and the tempo that a sample's file name states, as in
// "Pad A minor 120bpm.wav". Only the file name counts, never its folders; both
// readers are pure functions of the path text.

#include "Core/Model/Known.h"

#include <string_view>

namespace sarnik
{

/** The reason of a key or tempo that the file name does not state. Every
    reader of that reason compares with this one constant. */
inline constexpr const char* notInNameReason = "nicht_im_namen";

/** The key named in the file name as a key text ("A minor", flats written as
    sharps), origin filename. Reasons: "fehler" (no file name),
    "schlagzeug_oder_geraeusch" (a drum or noise word in the name),
    "mehrere_werte" (different keys), "nicht_im_namen". */
KnownText keyFromName (std::string_view path);

/** The whole tempo in BPM (40..220) named as "120bpm" or "120 bpm", origin
    filename. Reasons: "fehler", "mehrere_werte", "nicht_im_namen"; a number
    without "bpm" never counts. */
KnownInt32 tempoFromName (std::string_view path);

} // namespace sarnik
