#pragma once

// The notes a render job plays: the parent writes them into a notes file and the
// child reads them back. One note per line, "start length key velocity", CR LF.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarnik
{
struct RenderNote
{
    double start = 0.0;
    double length = 0.0;
    std::int32_t key = 60;
    std::int32_t velocity = 100;
};

inline constexpr std::size_t maxRenderNotes = 20000;

/** A render job's exit code when the plugin put out values that are not finite
    numbers: no sound, and no file. */
inline constexpr int renderInvalidSoundExitCode = 4;
/** A render job's exit code for an effect: with no sound going in, nothing comes
    out, and nothing is rendered. */
inline constexpr int renderEffectExitCode = 5;

/** One line per note ("start length key velocity", CR LF); false and nothing
    written for more than 20000 notes or any note out of range. */
bool writeNotesFile (const juce::File& file, const std::vector<RenderNote>& notes);

/** The notes of the file; the output is replaced only on success. */
bool readNotesFile (const juce::File& file, std::vector<RenderNote>& notes);
} // namespace sarnik
