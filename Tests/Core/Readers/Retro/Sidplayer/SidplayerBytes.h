#pragma once

// Sidplayer voice words and files built from their layout: notes with their
// duration codes and pitch bytes, the commands, phrases and repeats, and the
// .mus/.str layout of three voice lengths behind two unread bytes.

#include "Core/Readers/Retro/RetroTestSupport.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerWords.h"

#include <vector>

namespace sarnik::retrotest
{

using Voice = std::vector<SidplayerWord>;

/** Duration codes: 2 whole, 3 half, 4 quarter, 5 eighth, 6 sixteenth, 7 thirty-second. */
inline SidplayerWord noteWord (int code, int letter, int octave, int extra = 0, int pitchExtra = 0)
{
    return { (std::uint8_t) ((code << 2) | extra), (std::uint8_t) (letter | octave << 3 | pitchExtra) };
}
/** A quarter note of key 60 (C in octave 3 of the player's numbering). */
inline SidplayerWord quarterC() { return noteWord (4, 1, 3); }
inline SidplayerWord rest (int code) { return noteWord (code, 0, 0); }
inline SidplayerWord halt() { return { 0x01, 0x4F }; }
inline SidplayerWord tempoWord (int value) { return { 0x06, (std::uint8_t) value }; }
inline SidplayerWord define (int phrase) { return { 0x01, (std::uint8_t) ((phrase & 7) << 4 | (phrase >= 16 ? 0x80 : 0) | 6) }; }
inline SidplayerWord call (int phrase) { return { 0x01, (std::uint8_t) ((phrase & 7) << 4 | (phrase >= 16 ? 0x80 : 0) | 2) }; }
inline SidplayerWord phraseEnd() { return { 0x01, 0x2F }; }
inline SidplayerWord repeatStart (int count) { return { 0x36, (std::uint8_t) count }; }
inline SidplayerWord repeatEnd() { return { 0x01, 0x0F }; }
inline SidplayerWord measure (int number) { return { (std::uint8_t) (0x1E | (number >> 8) << 6), (std::uint8_t) number }; }

inline Bytes voiceBytes (const Voice& voice)
{
    Bytes out;
    for (const auto& word : voice)
    {
        out.push_back (word.first);
        out.push_back (word.second);
    }
    return out;
}

/** A .mus or .str file of three voices. */
inline Bytes sidplayerFile (const Voice& v1, const Voice& v2, const Voice& v3)
{
    Bytes out { 0, 0 };
    const auto b1 = voiceBytes (v1), b2 = voiceBytes (v2), b3 = voiceBytes (v3);
    put16le (out, (unsigned) b1.size());
    put16le (out, (unsigned) b2.size());
    put16le (out, (unsigned) b3.size());
    out.insert (out.end(), b1.begin(), b1.end());
    out.insert (out.end(), b2.begin(), b2.end());
    out.insert (out.end(), b3.begin(), b3.end());
    return out;
}

} // namespace sarnik::retrotest
