#pragma once

// The content hash of a clip ("inhaltshash@1"): the SHA-256 of a byte stream
// of what the clip plays (its timing texts, points, contents and inner clips),
// leaving out what only names, decorates or places it. Two clips with the same
// hash play the same material wherever they lie. The stream is fixed byte for
// byte, since stored hashes are compared across imports:
//
//   0x00 an absent optional text          0x10 / 0x11 start / end of a clip
//   0x01 chunk: a text, as stored         0x12 / 0x13 start / end of a content
//   0x02 chunk: a notes packet            0x14 start of a clip point
//                                         0x15 start of a warp
//
// A chunk is its type byte, its length as u32 little-endian, and its bytes.

#include "Core/Model/Project.h"

#include <cstdint>
#include <string>

namespace sarnik
{

/** The hash as 64 lowercase hexadecimal characters in `hash`; returns the
    notes packet's error text when the notes of a content cannot be packed,
    leaving `hash` empty. */
std::string clipContentHash (const Clip& clip, std::string& hash);

/** "notes", "audio", or "unknown" for any other value; also the stored kind
    of a content. */
std::string contentKindName (ContentKind kind);

} // namespace sarnik
