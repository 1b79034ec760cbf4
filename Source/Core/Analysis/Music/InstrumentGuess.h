#pragma once

// The guess of a General MIDI sound for a clip or track that has no chosen
// instrument, from its names. Separate from the role labels: its own word
// lists, answered with the drum channel or a program number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct InstrumentGuess
{
    static constexpr std::int32_t kindNone = 0;
    static constexpr std::int32_t kindDrums = 1;
    static constexpr std::int32_t kindProgram = 2;

    /** kindNone, kindDrums or kindProgram. */
    std::int32_t kind = kindNone;
    /** General MIDI program counted from 0; meaningful with kindProgram, 0 otherwise. */
    std::int32_t program = 0;
};

/** The sound for two names, the first (a clip's own name, or empty) asked
    before the second (its track's name). Names of instruments in either name
    win over names of sound types ("lead", "pad", ...). Kind none when neither
    name says anything. */
InstrumentGuess guessTrackRoleFromNames (std::string_view firstName, std::string_view secondName);

/** The instrument that the words of one name call for ("bass", "piano", "drums", ...). */
InstrumentGuess instrumentFromWords (const std::vector<std::string>& words);

/** The sound type that the words of one name call for ("lead", "pad", "pluck", ...). */
InstrumentGuess soundTypeFromWords (const std::vector<std::string>& words);

} // namespace sarnik
