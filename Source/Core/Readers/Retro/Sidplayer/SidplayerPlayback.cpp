/*
 * Plays the words of all voices against one shared clock and turns the result into notes, tempos
 * and measure numbers in beats. transcribeSidplayerVoices pairs bytes into words and picks the
 * pass; runSidplayerPass expands each voice's phrases and repeats into a flat list; Player then
 * plays the lists in time order. Tempo, triplet base and utility duration are shared by the
 * voices, so the playing order decides note lengths. Positions stay in jiffies until the playing
 * ends, because beats need the finished tempo list.
 */
#include "Core/Readers/Retro/Sidplayer/SidplayerPlayback.h"

#include <algorithm>
#include <limits>

namespace sarnik
{
namespace
{
// Counted over all voices of a pass together, as each pass has its own Player.
constexpr std::uint64_t maxPlayedWords = 10000000;

// Two thirds of the tempo, or 0 when there is no triplet base: 144 gives index 18 and 16 * 18 / 3
// = 96. Tempo 128 gives index 16, which 3 does not divide, so triplet notes at that tempo become
// faults.
int tripletBaseOf (int tempo)
{
    const int index = tempo >> 3;
    return index > 0 && index % 3 == 0 ? 16 * index / 3 : 0;
}

// A whole note of 4 beats lasts tempo jiffies, so 14400 means 3600 jiffies a minute: tempo 144
// gives 100 bpm, and byte 0, counted as 256, gives 56.25.
double bpmOf (int tempo)
{
    return 14400.0 / (tempo == 0 ? 256 : tempo);
}

bool sets (std::uint8_t first, std::initializer_list<int> values)
{
    return std::find (values.begin(), values.end(), (int) first) != values.end();
}

// What belongs to one voice alone. The transposition is the semitone minus 12 times the octave, so
// a positive octave lowers the pitch.
struct VoiceState
{
    // Index of the next word; it has already moved past the word being played.
    std::size_t position = 0;
    std::uint64_t jiffy = 0;
    bool active = false;
    int octave = 0;
    int semitone = 0;
    int savedOctave = 0;
    int savedSemitone = 0;
    // Set when the last note or rest word carried the tie bit.
    bool tie = false;
    // Empty until the voice sets it; a note that asks for it before then is a fault.
    std::optional<int> alternateUtility;
    bool cut = false;
    std::uint64_t cutJiffy = 0;
    SidplayerVoice result;
    std::vector<std::pair<std::uint64_t, int>> measures;
};

// Holds references to the lists and flags, so the caller must keep them alive until play returns.
// An object plays once, since play uses up the voices' results.
class Player
{
public:
    Player (const std::vector<SidplayerWords>& lists, const std::vector<bool>& usable,
            const std::vector<bool>& expansionFailed, bool lenient)
        : lists (lists), usable (usable), failed (expansionFailed), lenient (lenient), voices (lists.size())
    {
        for (std::size_t v = 0; v < voices.size(); ++v)
        {
            voices[v].active = usable[v];
            // A failed expansion counts as the voice's first error; play avoids counting it again
            // when the shortened list runs out.
            voices[v].result.errorCount = failed[v] ? 1 : 0;
        }
    }

    std::vector<SidplayerVoice> play (bool strictSongCut);

private:
    void cutSong (std::uint64_t jiffy)
    {
        songCut = true;
        // The earliest cut wins, whatever order the faults come in.
        songCutJiffy = std::min (songCutJiffy, jiffy);
    }

    void cutVoice (std::size_t v)
    {
        auto& voice = voices[v];
        voice.cut = true;
        // The jiffy has not moved for the word that failed, so the cut lies where that word would
        // have begun.
        voice.cutJiffy = voice.jiffy;
    }

    // Stops the voice while the others play on. In the strict pass the voice's notes are dropped
    // at the end of play; in the lenient pass they stay up to the cut.
    void fault (std::size_t v)
    {
        auto& voice = voices[v];
        voice.active = false;
        ++voice.result.errorCount;
        if (! lenient)
            return;
        cutVoice (v);
        // A later tempo or utility word would have changed the timing of every voice.
        const auto& list = lists[v];
        for (auto i = voice.position; i < list.size(); ++i)
            if (list[i].first == 0x06 || list[i].first == 0x16)
            {
                cutSong (voice.jiffy);
                break;
            }
    }

    void playNote (std::size_t v, SidplayerWord word);
    void playCommand (std::size_t v, SidplayerWord word);

    const std::vector<SidplayerWords>& lists;
    const std::vector<bool>& usable;
    const std::vector<bool>& failed;
    bool lenient;
    std::vector<VoiceState> voices;
    // The values in force until a voice sets others; 96 is the triplet base that tripletBaseOf
    // gives for 144.
    int tempo = 144;
    int tripletBase = 96;
    int utility = 12;
    std::uint64_t steps = 0;
    // Tempo words in the order they were played, several at one jiffy included.
    std::vector<SidplayerTempoPoint> tempos;
    bool songCut = false;
    std::uint64_t songCutJiffy = std::numeric_limits<std::uint64_t>::max();
};

void Player::playNote (std::size_t v, SidplayerWord word)
{
    auto& voice = voices[v];
    // The length is worked out with the shared values as they stand at this moment, which is why
    // the voices must be played in time order.
    const auto duration = sidplayerNoteJiffies (word.first, tempo, tripletBase, utility, voice.alternateUtility);
    if (! duration.has_value())
    {
        fault (v);
        return;
    }
    const int code = (word.first >> 2) & 7;
    if (code == 1)
        voice.result.utilityNotes = true;
    if (code == 0)
        voice.result.sixtyFourthNotes = true;

    const auto pitch = word.second;
    // A zero letter is a rest: no note is added, but time and the tie flag still move on below.
    if ((pitch & 7) != 0)
    {
        static const int letters[] = { 0, 0, 2, 4, 5, 7, 9, 11 };
        int key = letters[pitch & 7];
        if ((pitch & 0x40) != 0)
            key += (pitch & 0x80) != 0 ? -1 : 1;
        // The octave field counts downwards: second byte 0x19 has letter 1 and field 3, so the key
        // is 0 + 12 * 5 = 60. With 0x40 added it is 61, with 0xC0 added 59.
        key += 12 * (8 - ((pitch >> 3) & 7));
        key += voice.semitone - 12 * voice.octave;
        if (key < 0 || key > 127)
        {
            fault (v);
            return;
        }
        auto& notes = voice.result.notes;
        // A tie lengthens the last note only if the key is the same; otherwise a new note begins.
        // The beats stay 0 until play fills them in.
        if (voice.tie && ! notes.empty() && notes.back().key == key)
            notes.back().endJiffy += (std::uint64_t) *duration;
        else
            notes.push_back ({ 0.0, 0.0, key, voice.jiffy, voice.jiffy + (std::uint64_t) *duration });
    }
    voice.tie = (word.first & 0x40) != 0;
    voice.jiffy += (std::uint64_t) *duration;
}

// Commands take no time, so the voice's jiffy stays put. The test for 0x01 must come before the
// general one for words ending in binary 01, or the halt would pass as a sound command. Measure
// numbers take their high part from the top two bits: 0x5E with 0x05 is 256 + 5 = 261. A word that
// matches no branch is a fault.
void Player::playCommand (std::size_t v, SidplayerWord word)
{
    auto& voice = voices[v];
    auto& result = voice.result;
    const auto w = word.first;
    const auto b = word.second;
    if (w == 0x06)
    {
        tempo = b;
        // Replaced together with the tempo, even by 0, so a triplet never uses the base of an
        // earlier tempo.
        tripletBase = tripletBaseOf (b);
        tempos.push_back ({ voice.jiffy, v, b, bpmOf (b) });
    }
    else if ((w & 0x3F) == 0x3E)
        result.jiffyCommand = true;
    else if ((w & 0x3F) == 0x1E)
        voice.measures.push_back ({ voice.jiffy, ((w >> 6) & 3) * 256 + b });
    else if (w == 0x01)
    {
        // This ends the voice without an error, unlike running out of words.
        if (b == 0x4F)
            voice.active = false;
        else if (b == 0x2E)
            fault (v);
        else
            result.soundCommandsIgnored = true;
    }
    else if (w == 0xA6)
    {
        // The low bit picks the direction. Even bytes give an octave of -7 to 0 and add semitones:
        // 0x2E is octave 0, semitone 2, two up. Odd bytes give an octave of 0 to 7 and subtract
        // 11: 0x91 is octave 0, semitone -2, two down.
        voice.octave = ((b >> 1) & 7) - ((b & 1) == 0 ? 7 : 0);
        voice.semitone = (b >> 4) - ((b & 1) != 0 ? 11 : 0);
        voice.savedOctave = voice.octave;
        voice.savedSemitone = voice.semitone;
    }
    else if (w == 0x2E)
    {
        // As a relative step 0x5B would be 11 - 11 and 3 - 3, no change at all, so the value is
        // free to mean a return to the last absolute transposition.
        if (b == 0x5B)
        {
            voice.octave = voice.savedOctave;
            voice.semitone = voice.savedSemitone;
        }
        else
        {
            int semitone = voice.semitone + (b >> 3) - 11;
            // Brings the semitone into 0 to 11 without changing the sum: semitone -2 in octave 0
            // becomes 10 in octave 1, and 10 - 12 is still -2.
            while (semitone < 0)
            {
                semitone += 12;
                ++voice.octave;
            }
            while (semitone > 11)
            {
                semitone -= 12;
                --voice.octave;
            }
            voice.octave += (b & 7) - 3;
            voice.semitone = semitone;
        }
    }
    else if ((w & 3) == 1)
        result.soundCommandsIgnored = true;
    else if (w == 0x16)
        utility = b;
    else if (w == 0xF6)
        voice.alternateUtility = b;
    else if ((w & 0x0F) == 2 || (w & 0x0F) == 10 || (w & 3) == 3
             || sets (w, { 0x0E, 0x26, 0x46, 0x4E, 0x56, 0x66, 0x6E, 0x76, 0x86, 0x96, 0xB6, 0xC6, 0xD6, 0xE6 }))
        result.soundCommandsIgnored = true;
    else
        fault (v);
}

std::vector<SidplayerVoice> Player::play (bool strictSongCut)
{
    for (;;)
    {
        std::size_t chosen = voices.size();
        // The voice furthest behind goes next, and on a tie the lowest index. So a tempo word of
        // the first voice at jiffy 0 already applies to the second voice's first note.
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (voices[v].active && (chosen == voices.size() || voices[v].jiffy < voices[chosen].jiffy))
                chosen = v;
        if (chosen == voices.size())
            break;
        auto& voice = voices[chosen];
        // The count stays above the limit, so each voice still active is stopped in the same way
        // at its next turn.
        if (++steps > maxPlayedWords)
        {
            voice.active = false;
            ++voice.result.errorCount;
            if (lenient)
            {
                cutVoice (chosen);
                cutSong (voice.jiffy);
            }
            continue;
        }
        const auto& list = lists[chosen];
        // The list ran out before a halt. What would have followed is unknown, timing words
        // included, so the lenient pass cuts the song here too.
        if (voice.position >= list.size())
        {
            voice.active = false;
            if (! failed[chosen])
                ++voice.result.errorCount;
            if (lenient)
            {
                cutVoice (chosen);
                cutSong (voice.jiffy);
            }
            continue;
        }
        const auto word = list[voice.position++];
        if ((word.first & 3) == 0)
            playNote (chosen, word);
        else
            playCommand (chosen, word);
    }

    // A voice whose expansion failed may still have stopped in another way, so its cut is made
    // here in any case. Repeating it is harmless: the voice's jiffy no longer moves.
    if (lenient)
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (failed[v])
            {
                cutVoice (v);
                cutSong (voices[v].jiffy);
            }

    std::stable_sort (tempos.begin(), tempos.end(), [] (const SidplayerTempoPoint& a, const SidplayerTempoPoint& b)
                      { return a.jiffy < b.jiffy || (a.jiffy == b.jiffy && a.voice < b.voice); });
    std::vector<SidplayerTempoPoint> merged;
    for (const auto& point : tempos)
    {
        // The last tempo at a jiffy wins, which is the one in force when time moved on. The voice
        // whose tempo was replaced gets no event for it.
        if (! merged.empty() && merged.back().jiffy == point.jiffy)
            merged.back() = point;
        else
            merged.push_back (point);
    }

    const bool cutTimes = lenient && songCut;
    std::vector<SidplayerVoice> out;
    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        auto& voice = voices[v];
        auto result = std::move (voice.result);
        // The lenient pass can return notes for a voice that is not usable, so this flag alone
        // does not say whether there are notes.
        result.usable = usable[v] && result.errorCount == 0;
        if (lenient && (voice.cut || failed[v]))
        {
            result.cut = true;
            result.endJiffy = voice.cutJiffy;
        }
        else
        {
            result.cut = false;
            result.endJiffy = voice.jiffy;
        }
        for (const auto& point : merged)
            if (point.voice == v && ! (cutTimes && point.jiffy >= songCutJiffy))
                result.tempoEvents.push_back ({ jiffiesToBeats (point.jiffy, merged), point.tempoByte, point.bpm, point.jiffy });

        // A faulty strict voice loses its notes and measure numbers but keeps its tempo events,
        // because they shaped the timing of the other voices.
        if (! lenient && ! result.usable)
            result.notes.clear();
        else
        {
            std::vector<SidplayerNote> kept;
            for (auto& note : result.notes)
            {
                // A note that runs past the cut is dropped whole, not shortened; one that ends
                // exactly on it stays.
                if (cutTimes && note.endJiffy > songCutJiffy)
                    continue;
                note.startBeats = jiffiesToBeats (note.startJiffy, merged);
                // Taken as the difference of two positions, so a tempo change inside the note is
                // counted.
                note.lengthBeats = jiffiesToBeats (note.endJiffy, merged) - note.startBeats;
                kept.push_back (note);
            }
            result.notes = std::move (kept);
            for (const auto& [jiffy, number] : voice.measures)
                if (! (cutTimes && jiffy >= songCutJiffy))
                    result.measureNumbers.push_back ({ jiffiesToBeats (jiffy, merged), number, jiffy });
        }
        out.push_back (std::move (result));
    }

    // One voice's timing words could not be fully expanded, so no voice's timing is known: all
    // tempos go, and each voice still usable is emptied and given an error.
    if (! lenient && strictSongCut)
        for (std::size_t v = 0; v < out.size(); ++v)
        {
            out[v].tempoEvents.clear();
            if (out[v].usable && ! failed[v])
            {
                out[v].usable = false;
                out[v].notes.clear();
                out[v].measureNumbers.clear();
                ++out[v].errorCount;
            }
        }
    return out;
}
} // namespace

std::optional<int> sidplayerNoteJiffies (std::uint8_t first, int tempo, int tripletBase, int utility,
                                         std::optional<int> alternateUtility)
{
    const int code = (first >> 2) & 7;
    const bool bit5 = (first & 0x20) != 0;
    const bool bit7 = (first & 0x80) != 0;
    int d = 0;
    if (code == 0)
    {
        if (bit7)
        {
            // The base must divide by 64: tempo 96 gives base 64 and a length of 1.
            if (tripletBase == 0 || (tripletBase & 0x3F) != 0)
                return std::nullopt;
            d = tripletBase / 64;
        }
        else
        {
            // Only bits 2 to 5 are tested. Tempo 128 gives 2, while 144 has bit 4 set and gives
            // none.
            if ((tempo & 0x3C) != 0)
                return std::nullopt;
            d = tempo == 0 ? 4 : tempo / 64;
        }
    }
    else if (code == 1)
    {
        if (! bit5)
            d = utility;
        else if (alternateUtility.has_value())
            d = *alternateUtility;
        else
            return std::nullopt;
    }
    else
    {
        // Bit 7 alone means triplet, bit 5 alone dotted, and both together double dotted.
        const bool triplet = bit7 && ! bit5;
        int value = triplet ? tripletBase : (tempo == 0 ? 256 : tempo);
        if (value == 0)
            return std::nullopt;
        // Code 2 is the whole note and each higher code halves it. At tempo 144, code 4 gives 36
        // and code 6 gives 9; code 7 would have to halve 9, so it has no length.
        for (int i = 0; i < code - 2; ++i)
        {
            if (value % 2 != 0)
                return std::nullopt;
            value /= 2;
        }
        if (triplet || ! bit5)
            d = value;
        else
        {
            if (value % 2 != 0 || value < 2)
                return std::nullopt;
            // At tempo 144 a dotted quarter is 36 + 18 = 54, and the second dot adds 9 to make 63.
            d = value + value / 2;
            if (bit7)
            {
                if (value % 4 != 0)
                    return std::nullopt;
                d += value / 4;
            }
            if (d > 255)
                return std::nullopt;
        }
    }
    // Also catches a utility duration of 0, and the plain whole note at tempo byte 0, whose 256
    // jiffies are one too many.
    if (d < 1 || d > 255)
        return std::nullopt;
    return d;
}

// Adds up the stretches between tempo changes. With tempo 72 set at jiffy 36, jiffy 72 lies at 36
// * 4 / 144 + 36 * 4 / 72 = 3 beats. The list must be in jiffy order, or the unsigned differences
// would wrap.
double jiffiesToBeats (std::uint64_t jiffy, const std::vector<SidplayerTempoPoint>& tempos)
{
    int tempo = 144;
    double sum = 0.0;
    std::uint64_t previous = 0;
    for (const auto& point : tempos)
    {
        if (point.jiffy > jiffy)
            break;
        sum += (double) (point.jiffy - previous) * 4.0 / (tempo == 0 ? 256 : tempo);
        tempo = point.tempoByte;
        previous = point.jiffy;
    }
    return sum + (double) (jiffy - previous) * 4.0 / (tempo == 0 ? 256 : tempo);
}

std::vector<SidplayerVoice> runSidplayerPass (const std::vector<SidplayerWords>& voices, const std::vector<bool>& valid,
                                              bool lenient)
{
    std::vector<bool> usable (voices.size());
    for (std::size_t v = 0; v < voices.size(); ++v)
        usable[v] = valid[v] && (lenient || (! voices[v].empty() && isSidplayerHalt (voices[v].back())));

    const auto scan = scanSidplayerPhrases (voices, usable);
    std::vector<SidplayerWords> lists (voices.size());
    std::vector<bool> failed (voices.size(), false);
    bool songCut = false;
    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        if (! usable[v])
            continue;
        auto expansion = expandSidplayerVoice (v, voices, scan);
        if (! expansion.fault)
        {
            lists[v] = std::move (expansion.words);
            continue;
        }
        // The lenient pass plays the words gathered before the fault; the strict pass leaves the
        // voice's list empty and marks it unusable.
        failed[v] = true;
        if (lenient)
            lists[v] = std::move (expansion.words);
        else
        {
            usable[v] = false;
            const auto& words = voices[v];
            const bool repeats = std::any_of (words.begin(), words.end(), [] (SidplayerWord w) { return w.first == 0x36; });
            const bool timing = std::any_of (words.begin(), words.end(),
                                             [] (SidplayerWord w) { return w.first == 0x06 || w.first == 0x16; });
            // Only an overrun in a voice with both repeats and tempo or utility words puts the
            // other voices' timing in doubt; otherwise they play on without this one.
            if (expansion.overrun && repeats && timing)
                songCut = true;
        }
    }
    Player player (lists, usable, failed, lenient);
    return player.play (songCut);
}

std::vector<SidplayerVoice> transcribeSidplayerVoices (const std::vector<std::span<const std::uint8_t>>& voices,
                                                       bool lenient)
{
    std::vector<SidplayerWords> words (voices.size());
    std::vector<bool> valid (voices.size(), false);
    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        const auto bytes = voices[v];
        // An empty or odd-sized range stays invalid with no words, but keeps its place, so voice
        // numbers do not shift.
        if (bytes.size() < 2 || bytes.size() % 2 != 0)
            continue;
        valid[v] = true;
        words[v].reserve (bytes.size() / 2);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            words[v].push_back ({ bytes[i], bytes[i + 1] });
    }
    auto strict = runSidplayerPass (words, valid, false);
    // One strict note in any voice is enough to keep the strict result, even if other voices were
    // dropped.
    const bool anyNote = std::any_of (strict.begin(), strict.end(), [] (const SidplayerVoice& v) { return ! v.notes.empty(); });
    if (lenient && ! anyNote)
        return runSidplayerPass (words, valid, true);
    return strict;
}

} // namespace sarnik
