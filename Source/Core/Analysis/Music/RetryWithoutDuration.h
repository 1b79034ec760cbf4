#pragma once

// A second chance for clips that a format gave notes but no length. The import
// refuses such a clip ("nicht_unterstuetzt: Clip ohne duration und ohne
// playStop"); when a project is loaded for use, a clip that is plain enough
// gets a length from its notes, rounded up to whole bars, and its notes become
// its sounding notes unchanged. Only the loaded project changes.

#include "Core/Model/SoundingNote.h"
#include "Core/Model/Project.h"

#include <cstddef>
#include <optional>

namespace sarnik
{

/** Gives the clip at clipIndex a duration and sounding notes when it was
    refused only for its missing length and holds nothing but one notes
    content in beats. barBeats is the bar length in beats (4 when not above 0).
    False, with the project unchanged, whenever that does not apply. */
bool retryClipWithoutDuration (Project& project, std::size_t clipIndex, double barBeats);

/** In beats, with no length, play range, loop, file reference or inner clip of its own. */
bool isPlainBeatsClip (const Clip& clip);

/** The note as it sounds in a clip without play range: ticks from its beat
    texts, a whole key 0..127 and channel 0..15, vel and rel as written. None
    for a note with expressions or any value that does not convert. */
std::optional<SoundingNote> soundingNoteFromProjectNote (const ProjectNote& note);

} // namespace sarnik
