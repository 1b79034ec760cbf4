#pragma once

// The form of a song read from its marker names: which sections (intro, verse,
// drop, ...) it has and in which order. Only marker names count.

#include <string>
#include <vector>

namespace sarnik
{

struct TimedMarker
{
    double time = 0.0;
    std::string name;
};

struct SongStructure
{
    bool hasSections = false;
    /** Two markers at the same time name different parts. */
    bool conflicting = false;
    /** In time order; empty when conflicting. */
    std::vector<std::string> parts;
};

/** The name lowered (A to Z only), without digits, white space and punctuation at either end. */
std::string songPartKey (const std::string& name);
/** The part a marker name names, or empty. */
std::string songPartOfName (const std::string& name);
SongStructure songStructureOf (std::vector<TimedMarker> markers);

} // namespace sarnik
