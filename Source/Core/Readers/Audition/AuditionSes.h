#pragma once

// The binary ".ses" sessions of Cool Edit and the early Audition versions: a
// "COOLNESS" header and a flat run of tagged little-endian chunks (a "LIST"
// chunk holds more), read into the same session record as ".sesx" files.
// Blocks become clips on their tracks, loop marks and timings decide which
// clips count as looped, the cue list gives markers, the effect chains give
// session effects. What cannot be placed is counted in the session's
// findings; damaged loop, cue and effect chunks never fail the file. Every
// read goes through the bounded byte cursor, and every count is tested
// against the bytes that hold it.

#include "Core/Readers/Audition/AuditionSession.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One chunk of the flat list: its id and its payload in the file's bytes. */
struct SesChunk
{
    std::string_view id;
    std::span<const std::uint8_t> payload;
};

AuditionParseResult parseAuditionSesFile (const void* bytes, std::size_t length);

/** The chunks from byte 12 on, those of "LIST" areas in their place; false
    when they do not fill the file exactly. */
bool walkSesChunks (const void* bytes, std::size_t length, std::vector<SesChunk>& chunks);

/** Adds 1 to the session's count of the code. */
void countSessionFinding (AuditionSession& session, const std::string& code);

/** A u32 length and that many bytes of the body from the position on, read as
    text up to a zero byte; false when either does not fit. */
bool readLengthPrefixedText (const std::uint8_t* body, std::size_t bodyLength, std::size_t& position,
                             std::string& text);

/** Removes blanks and tabs at the end. */
void trimTrailingBlanks (std::string& text);

} // namespace sarnik
