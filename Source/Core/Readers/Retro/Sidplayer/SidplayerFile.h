#pragma once

// The layout of a Sidplayer .mus file (and of its .str sidecar): three
// little-endian voice lengths behind two unread bytes, then the three voices.
// Also the refusal of the Finale notation files that share the extension, and
// the rule by which a sidecar's voices may join the song.

#include "Core/Readers/Retro/Sidplayer/SidplayerPlayback.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sarnik
{

struct SidplayerParse
{
    /** One per voice of the file; empty when the header failed. */
    std::vector<SidplayerVoice> voices;
    std::string error;
};

/** The file's voices, played strictly, or leniently when that flag is set and the strict pass gave no note. */
SidplayerParse parseSidplayerFile (const void* bytes, std::size_t length, bool lenient);

/** The file begins with one of the prefixes of Finale and MakeMusic notation files. */
bool isFinaleFile (const void* bytes, std::size_t length);

/** The sidecar's voices may join the song's: neither uses the jiffy rate, or the
    sidecar plays no utility or sixty-fourth notes and both put the same tempos at
    the same jiffies. */
bool strVoicesCompatible (const std::vector<SidplayerVoice>& song, const std::vector<SidplayerVoice>& sidecar);

} // namespace sarnik
