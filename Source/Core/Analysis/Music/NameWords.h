#pragma once

// The splitting of track, clip, folder and file names into lower-case words,
// shared by the role labels, the playback instrument guess and the sample views.
// Names are UTF-8 bytes; only ASCII letters are folded, every byte at or above
// 0x80 passes unchanged and counts as a letter of the word it is in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The words of a name, in order. A word is a run of ASCII letters, ASCII
    digits and bytes at or above 0x80; every other byte separates words. A run
    also splits between digits and non-digits and before an upper-case letter
    that follows a lower-case one ("KickDrum_01" gives "kick", "drum", "01").
    Upper-case ASCII is lowered. Never empty words; any input is accepted. */
std::vector<std::string> nameWords (std::string_view name);

/** True for the word of a drum plugin: starts with "ezdrummer" or
    "ultrabeat", or is "battery". */
bool isDrumPluginWord (std::string_view word) noexcept;

/** True for a drum word of drumNameWords, or one with a plural "s", given
    as nameWords gives it (lower case). */
bool isDrumWord (std::string_view word) noexcept;

/** True when a word of one of the present names (split by nameWords, so
    "HiHat" and "Hi-Hat" give "hi" and "hat") is a drum word ("kick", "snare",
    "hat", "drum", "perc", ...) or a drum word with a plural "s". Longer words
    do not count: "Phantom", "Stride" and "hihat" are no drum words. Absent
    names are skipped; an empty list gives false. */
bool hasDrumWord (const std::vector<std::optional<std::string>>& names);

} // namespace sarnik
