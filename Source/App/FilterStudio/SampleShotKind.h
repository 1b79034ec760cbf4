#pragma once

// Whether a sample is a one-shot or a loop, and what decided it: words of its
// file name, the tempo in its name against a length of whole bars, the length
// of its audible part or of the file, and words of its folders. Computed for
// every sample row of each studio snapshot; never stored.

#include "App/FilterStudio/StudioTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

struct ShotFacts
{
    /** The sample's stored path; "/" and "\" both separate folders. */
    std::string path;
    /** The tempo its file name states, in BPM. */
    std::optional<double> tempo;
    /** The file's length from its header, in seconds. */
    std::optional<double> duration;
    /** The sample has a row of sound features. */
    bool analysed = false;
    /** The length of its audible part in seconds, when the features give one. */
    std::optional<double> audible;
};

/** What the words of a name say. */
enum ShotWords : int
{
    noShotWord = 0,
    loopWord = 1,
    oneShotWord = 2,
    weakOneShotWord = 3,
    /** A loop word followed by a note name and an octave digit: no verdict at all. */
    pitchedLoopWords = 4
};

/** A loop word anywhere wins; "one" before "shot" or "hit" counts as strong. */
int shotWordsOfName (std::string_view name);

/** Loop or one-shot from a word verdict with the given source; empty for the others. */
ShotVerdict shotVerdict (int words, const std::string& source);

ShotVerdict sampleShotKind (const ShotFacts& facts);

} // namespace sarnik
