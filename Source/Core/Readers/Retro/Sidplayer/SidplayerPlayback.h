#pragma once

// The voices of one Sidplayer file played into notes the way the player
// would: all voices together in time order, the tempo, the utility duration
// and the triplet base shared and changed at the moment a voice plays the
// word that sets them. Time counts in jiffies; a whole note lasts the tempo
// byte's jiffies (0 standing for 256) and is 4 beats. The strict pass takes
// only voices that end with the halt word and drops every voice that meets a
// fault; the lenient pass keeps every voice up to where it stops and cuts the
// song where its timing is no longer known. At most 10,000,000 words are
// played per pass.

#include "Core/Readers/Retro/Sidplayer/SidplayerWords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sarnik
{

struct SidplayerNote
{
    double startBeats = 0.0;
    double lengthBeats = 0.0;
    int key = 0;
    std::uint64_t startJiffy = 0;
    std::uint64_t endJiffy = 0;
};

struct SidplayerTempoEvent
{
    double beats = 0.0;
    std::uint8_t tempoByte = 0;
    double bpm = 0.0;
    std::uint64_t jiffy = 0;
};

struct SidplayerMeasureNumber
{
    double beats = 0.0;
    int number = 0;
    std::uint64_t jiffy = 0;
};

struct SidplayerVoice
{
    bool usable = false;
    bool cut = false;
    std::uint64_t endJiffy = 0;
    bool jiffyCommand = false;
    bool soundCommandsIgnored = false;
    bool utilityNotes = false;
    bool sixtyFourthNotes = false;
    std::vector<SidplayerNote> notes;
    std::vector<SidplayerTempoEvent> tempoEvents;
    std::vector<SidplayerMeasureNumber> measureNumbers;
    std::uint64_t errorCount = 0;
};

/** One entry of the tempo list: its jiffy and tempo byte (the voice only orders it). */
struct SidplayerTempoPoint
{
    std::uint64_t jiffy = 0;
    std::size_t voice = 0;
    std::uint8_t tempoByte = 0;
    double bpm = 0.0;
};

/** The voices of the byte ranges; the lenient pass follows when asked and the strict one gave no note. */
std::vector<SidplayerVoice> transcribeSidplayerVoices (const std::vector<std::span<const std::uint8_t>>& voices,
                                                       bool lenient);

/** One pass over the voices' words; a voice without words is not valid. */
std::vector<SidplayerVoice> runSidplayerPass (const std::vector<SidplayerWords>& voices, const std::vector<bool>& valid,
                                              bool lenient);

/** A note word's length in jiffies (1 to 255), or none. */
std::optional<int> sidplayerNoteJiffies (std::uint8_t first, int tempo, int tripletBase, int utility,
                                         std::optional<int> alternateUtility);

/** Beats at a jiffy over a tempo list in jiffy order, starting at tempo byte 144. */
double jiffiesToBeats (std::uint64_t jiffy, const std::vector<SidplayerTempoPoint>& tempos);

} // namespace sarnik
