/*
 * Builds project text in memory and writes no file. One generator, seeded from the project's
 * number, is passed by reference through the whole build, so every id, pitch and velocity depends
 * on the draws before it, and adding or moving a draw changes what follows. Blocks are opened and
 * closed by hand inside the string pieces, so each closing ">" must match its "<".
 */
#pragma once

// The small REAPER project of the benchmarks that read or store many of them:
// four tracks with a plugin each, two MIDI items of sixteen notes per track,
// markers and a tempo; every number seeds its own notes, names, ids and tempo.

#include "BenchLiveSet.h"

#include <cstdio>
#include <string>

namespace sarnik::bench
{

inline std::string reaperGuid (Lcg& random)
{
    // A GUID takes 38 characters and the terminator; the masks keep the short groups at four
    // digits.
    char buffer[48];
    std::snprintf (buffer, sizeof buffer, "{%08X-%04X-%04X-%04X-%08X%04X}", random.next(), random.next() & 0xffff,
                   random.next() & 0xffff, random.next() & 0xffff, random.next(), random.next() & 0xffff);
    return buffer;
}

inline std::string reaperHex (int value)
{
    char buffer[8];
    std::snprintf (buffer, sizeof buffer, "%02x", value);
    return buffer;
}

/** The text of the n-th small project. */
inline std::string smallReaperProject (int number)
{
    // The cast comes before the product, so large numbers wrap as unsigned instead of overflowing.
    Lcg random { 0x5eed0000u + (std::uint32_t) number * 7919u };
    std::string text = "<REAPER_PROJECT 0.1 \"7.51/win64\" 1763108963\n";
    text += "  RIPPLE 0 0\n  PANMODE 3\n  SAMPLERATE 44100 0 0\n";
    // Tempos run from 80 to 169 and then repeat: numbers 0 and 90 both give 80.
    text += "  TEMPO " + std::to_string (80 + number % 90) + " 4 4 0\n";
    for (int m = 0; m < 4; ++m)
        text += "  MARKER " + std::to_string (m + 1) + " " + std::to_string (m * 8.0) + " \"Part " + std::to_string (m)
                + "\" 0\n";
    for (int t = 0; t < 4; ++t)
    {
        text += "  <TRACK " + reaperGuid (random) + "\n";
        text += "    NAME \"Song " + std::to_string (number) + " track " + std::to_string (t + 1) + "\"\n";
        text += "    VOLPAN 0.8 0.1 -1 -1 1\n    MUTESOLO 0 0 0\n    NCHAN 2\n    FX 1\n";
        text += "    TRACKID " + reaperGuid (random) + "\n";
        text += "    <FXCHAIN\n      SHOW 0\n      LASTSEL 0\n      DOCKED 0\n";
        text += "      <VST \"VSTi: ReaSynth (Cockos)\" reasynth.dll 0 \"\" "
                "1919251321<56535472737972726561737973796e74> \"\"\n"
                "        eXNyc+5e7f4AAAAAAgAAAAEAAAAAAAAAAgAAAAAAAAA8AAAAAQAAAAAAEAA=\n      >\n";
        text += "      FLOATPOS 0 0 0 0\n      FXID " + reaperGuid (random) + "\n      WAK 0 0\n    >\n";
        for (int i = 0; i < 2; ++i)
        {
            text += "    <ITEM\n      POSITION " + std::to_string (i * 8.0) + "\n      LENGTH 8\n      LOOP 1\n";
            text += "      MUTE 0 0\n      IGUID " + reaperGuid (random) + "\n";
            // Eight items per project keep the names distinct across projects: number 3, t 2, i 1
            // gives 29.
            text += "      NAME \"Idea " + std::to_string (number * 8 + t * 2 + i) + "\"\n";
            text += "      GUID " + reaperGuid (random) + "\n";
            text += "      <SOURCE MIDI\n        HASDATA 1 960 QN\n        POOLEDEVTS " + reaperGuid (random) + "\n";
            for (int n = 0; n < 16; ++n)
            {
                const int pitch = 36 + random.below (48);
                // Times are ticks since the previous event, 960 to a quarter: each note lasts 240
                // and is followed by a gap of 240, so the last one ends at 7440.
                text += "        E " + std::to_string (n == 0 ? 0 : 240) + " 90 " + reaperHex (pitch) + " "
                        + reaperHex (40 + random.below (80)) + "\n";
                text += "        E 240 80 " + reaperHex (pitch) + " 00\n";
            }
            text += "        GUID " + reaperGuid (random) + "\n      >\n    >\n";
        }
        text += "  >\n";
    }
    text += ">\n";
    return text;
}

} // namespace sarnik::bench
