/*
 * Replays one run's chip writes into a register image, notes what each voice shows at the end of
 * each frame, and cuts each voice into notes at its gate-ons, with dominantPitch choosing one key
 * per note. Notes with noise but no pitch are set aside in noiseNotes. assignSidDrums is a second
 * step on the same result: it needs the noise bytes and frame counts that the transcription left,
 * rewrites keys in place and appends the hats, so it should run once per result.
 */
#include "Core/Readers/Retro/Sid/SidConversion.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
// A rising gate edge; its time is finite, since edges at other times are not stored.
struct GateOn
{
    std::size_t frame;
    double time;
};

/** What one voice did, frame by frame. */
struct VoiceFrames
{
    // Both edge lists ascend by frame, and a frame can occur twice when the gate toggles
    // repeatedly within it.
    std::vector<GateOn> gateOns;
    std::vector<std::size_t> gateOffs;
    std::vector<std::int16_t> pitch;
    std::vector<std::uint8_t> noise;
    std::vector<std::uint8_t> frequencyHigh;
};

void sortNotes (std::vector<SidNote>& notes)
{
    std::stable_sort (notes.begin(), notes.end(), [] (const SidNote& a, const SidNote& b)
                      { return a.start < b.start || (a.start == b.start && a.voice < b.voice); });
}

// The oscillator steps through 2^24 states, so frequency × clock / 2^24 is the pitch in Hz: 7493
// at 985248 Hz gives about 440 Hz, key 69. The caller must rule out a zero frequency and an
// unusable clock, whose logarithm cannot be rounded to a key.
int keyOf (unsigned frequency, double clock)
{
    const auto key = std::lround (12.0 * std::log2 (frequency * clock / 16777216.0 / 440.0) + 69.0);
    return key >= 0 && key <= 127 ? (int) key : -1;
}
} // namespace

int dominantPitch (const std::vector<int>& pitches, int fallback, bool& arpeggio)
{
    arpeggio = false;
    struct Seen
    {
        int pitch;
        int count;
    };
    std::vector<Seen> seen;
    int previous = -1;
    int run = 0;
    for (std::size_t i = 0; i < pitches.size(); ++i)
    {
        const int pitch = pitches[i];
        if (pitch < 0)
        {
            // Only the first frame may lack a pitch; a later gap ends the look. For -1, 60, 60,
            // -1, 64 just the two 60s are counted.
            if (i == 0)
                continue;
            break;
        }
        run = pitch == previous ? run + 1 : 1;
        previous = pitch;
        // A held pitch wins at once and leaves the arpeggio flag false, whatever alternated before
        // it: 60, 64, 60, 64, 67, 67, 67 gives 67.
        if (run == 3)
            return pitch;
        auto found = std::find_if (seen.begin(), seen.end(), [pitch] (const Seen& s) { return s.pitch == pitch; });
        if (found == seen.end())
            seen.push_back ({ pitch, 1 });
        else
            ++found->count;
    }
    if (seen.empty())
        return fallback;
    // Kept in the order of first occurrence, so the first of equal counts wins.
    const auto best = std::max_element (seen.begin(), seen.end(),
                                        [] (const Seen& a, const Seen& b) { return a.count < b.count; });
    // For 60, 64, 67, 60, 64, 67 each pitch occurs twice, so the flag is set and 60 is returned.
    arpeggio = std::count_if (seen.begin(), seen.end(), [] (const Seen& s) { return s.count > 1; }) > 1;
    return best->pitch;
}

bool isDrumPattern (const std::vector<const SidNote*>& notes)
{
    // Notes after the last full window are not judged: 39 notes count as one window, and fewer
    // than 20 are never a pattern.
    const auto windows = notes.size() / 20;
    if (windows == 0)
        return false;
    std::size_t qualifying = 0;
    for (std::size_t w = 0; w < windows; ++w)
    {
        std::map<int, int> keys;
        for (std::size_t i = 0; i < 20; ++i)
            ++keys[notes[w * 20 + i]->key];
        std::vector<int> sizes;
        for (const auto& [key, count] : keys)
            sizes.push_back (count);
        std::sort (sizes.rbegin(), sizes.rend());
        const int top = sizes[0] + (sizes.size() > 1 ? sizes[1] : 0);
        if (top >= 14)
            ++qualifying;
    }
    // Whole-number form of the 70 % test: of three windows all must qualify (200 < 210), of four
    // windows three are enough (300 >= 280).
    return qualifying * 100 >= windows * 70;
}

SidVoiceNotes transcribeSidRun (const SidRunResult& run)
{
    SidVoiceNotes result;
    const auto frames = run.frameTimes.size();
    if (frames == 0)
        return result;

    // The writes sorted into their frames, in their order within each frame.
    std::vector<std::size_t> starts (frames + 1, 0);
    // Counting sort: each count goes one slot further on, so that the running sum below turns it
    // into the frame's first index. Writes in frames 0, 2 and 2 of three frames give 0, 1, 1, 3.
    // The filter must match the one in the filling loop, or the slots would not fit.
    for (const auto& write : run.captures)
        if (write.frame >= 0 && (std::size_t) write.frame < frames && write.reg < 32)
            ++starts[(std::size_t) write.frame + 1];
    for (std::size_t f = 0; f < frames; ++f)
        starts[f + 1] += starts[f];
    std::vector<const SidRegisterWrite*> ordered (starts[frames]);
    {
        auto next = starts;
        for (const auto& write : run.captures)
            if (write.frame >= 0 && (std::size_t) write.frame < frames && write.reg < 32)
                ordered[next[(std::size_t) write.frame]++] = &write;
    }

    const bool clockUsable = std::isfinite (run.clock) && run.clock > 0.0;
    std::array<VoiceFrames, 3> voices;
    for (auto& voice : voices)
    {
        voice.pitch.resize (frames);
        voice.noise.resize (frames);
        voice.frequencyHigh.resize (frames);
    }
    std::array<std::uint8_t, 32> registers {};
    std::array<bool, 3> gate {};
    for (std::size_t f = 0; f < frames; ++f)
    {
        for (auto i = starts[f]; i < starts[f + 1]; ++i)
        {
            const auto& write = *ordered[i];
            if (write.reg == 4 || write.reg == 11 || write.reg == 18)
            {
                // The control registers lie seven apart, so 4, 11 and 18 divide to voices 0, 1 and
                // 2.
                const auto v = (std::size_t) write.reg / 7;
                const bool on = (write.value & 1) != 0;
                // Edges are taken write by write, so a gate closed and reopened within one frame
                // still starts a new note. A gate-on in frame 0 is not stored but does set the
                // gate state, so that voice needs a gate-off before its next note.
                if (gate[v] && ! on)
                    voices[v].gateOffs.push_back (f);
                else if (! gate[v] && on && f >= 1 && std::isfinite (run.frameTimes[f]))
                    voices[v].gateOns.push_back ({ f, run.frameTimes[f] });
                gate[v] = on;
            }
            registers[write.reg] = write.value;
        }
        for (std::size_t v = 0; v < 3; ++v)
        {
            const auto control = registers[v * 7 + 4];
            const unsigned frequency = registers[v * 7] | (unsigned) registers[v * 7 + 1] << 8;
            const bool gated = (control & 0x01) != 0;
            int pitch = -1;
            // A pitch needs the gate, at least one of triangle, sawtooth and pulse, and neither
            // noise nor the test bit.
            if ((control & 0x70) != 0 && gated && (control & 0x88) == 0 && frequency != 0 && clockUsable)
                pitch = keyOf (frequency, run.clock);
            auto& voice = voices[v];
            voice.pitch[f] = (std::int16_t) pitch;
            voice.noise[f] = gated && (control & 0x80) != 0;
            voice.frequencyHigh[f] = registers[v * 7 + 1];
            if (gated)
                ++result.gateFrames[v];
            if (voice.noise[f])
                ++result.noiseFrames[v];
        }
    }

    std::vector<int> window;
    for (std::size_t v = 0; v < 3; ++v)
    {
        const auto& voice = voices[v];
        std::size_t offIndex = 0;
        for (std::size_t e = 0; e < voice.gateOns.size(); ++e)
        {
            const auto l = voice.gateOns[e].frame;
            const auto start = voice.gateOns[e].time;
            // A note reaches at most to the voice's next gate-on, or to the end of the run.
            const auto m = e + 1 < voice.gateOns.size() ? voice.gateOns[e + 1].frame : frames;

            int noiseByte = -1;
            for (auto k = l; k < std::min ({ l + 5, m, frames }); ++k)
                if (voice.noise[k])
                {
                    noiseByte = voice.frequencyHigh[k];
                    break;
                }

            // The index only moves forward, as both lists ascend. Order within a frame is not
            // kept, so a gate-off in the gate-on's own frame is taken as the end of the note
            // before.
            while (offIndex < voice.gateOffs.size() && voice.gateOffs[offIndex] <= l)
                ++offIndex;
            auto u = std::min (m, frames);
            if (offIndex < voice.gateOffs.size())
                u = std::min (u, voice.gateOffs[offIndex]);
            const double end = u < frames ? run.frameTimes[u] : run.length;

            bool noiseSeen = voice.noise[l] != 0;
            std::size_t pitched = frames;
            // The pitch search starts one frame after the gate-on, so a pitch seen only in the
            // first frame does not make a note; noise in that frame does count.
            for (auto k = l + 1; k < std::min ({ l + 200, m, frames }); ++k)
            {
                noiseSeen = noiseSeen || voice.noise[k];
                if (pitched == frames && voice.pitch[k] >= 0)
                    pitched = k;
            }

            if (pitched != frames)
            {
                window.assign (voice.pitch.begin() + (std::ptrdiff_t) l,
                               voice.pitch.begin() + (std::ptrdiff_t) std::max (l, std::min (l + 200, u)));
                bool arpeggio = false;
                // The first pitch found serves as fallback when the window opens with two
                // unpitched frames, which makes dominantPitch stop without a candidate.
                const int key = dominantPitch (window, voice.pitch[pitched], arpeggio);
                if (arpeggio)
                    ++result.arpeggios;
                if (! std::isfinite (start) || ! std::isfinite (end))
                    continue;
                if (! (end > start))
                {
                    ++result.tooShortOmitted;
                    continue;
                }
                result.notes.push_back ({ (int) v, key, start, end - start, noiseByte, false });
            }
            else if (noiseSeen)
            {
                // Without a noise byte from the first five frames the note could not be placed
                // later, so it is only counted. The key 0 below stands until assignSidDrums sets
                // one.
                if (noiseByte < 0 || ! std::isfinite (end) || ! (end > start))
                    ++result.noiseOnlyOmitted;
                else
                    result.noiseNotes.push_back ({ (int) v, 0, start, end - start, noiseByte, false });
            }
            else
                ++result.tooShortOmitted;
        }
    }
    sortNotes (result.notes);
    return result;
}

void assignSidDrums (SidVoiceNotes& notes)
{
    for (int v = 0; v < 3; ++v)
    {
        // These pointers go into notes.notes and are used up before the hats are appended, which
        // may move the storage; they are gathered afresh for each voice.
        std::vector<SidNote*> withNoise;
        for (auto& note : notes.notes)
            if (note.voice == v && note.noiseByte >= 0)
                withNoise.push_back (&note);
        const std::vector<const SidNote*> view (withNoise.begin(), withNoise.end());
        // The second test accepts a voice whose noise fills more than half of its gated frames: 51
        // of 100 passes, 50 does not.
        const bool drumVoice
            = isDrumPattern (view)
              || (withNoise.size() >= 20 && notes.gateFrames[(std::size_t) v] < 2 * notes.noiseFrames[(std::size_t) v]);
        if (drumVoice)
        {
            int lowest = 256;
            for (const auto* note : withNoise)
                lowest = std::min (lowest, note->noiseByte);
            for (auto* note : withNoise)
            {
                // The lowest noise byte becomes the General MIDI bass drum, higher ones the snare;
                // if all bytes are equal, all notes become bass drums.
                note->key = note->noiseByte == lowest ? 36 : 38;
                note->isDrum = true;
            }
        }

        const auto noiseCount = std::count_if (notes.noiseNotes.begin(), notes.noiseNotes.end(),
                                               [v] (const SidNote& note) { return note.voice == v; });
        // A drum voice keeps all its noise-only notes; another voice needs at least 20 of them, or
        // they are counted as omitted.
        if (! drumVoice && noiseCount < 20)
        {
            notes.noiseOnlyOmitted += (std::int32_t) noiseCount;
            continue;
        }
        for (const auto& noise : notes.noiseNotes)
            if (noise.voice == v)
            {
                auto hat = noise;
                hat.key = 42;
                hat.isDrum = true;
                notes.notes.push_back (hat);
            }
    }
    // The hats were appended voice by voice at the end, so the order by start has to be restored.
    sortNotes (notes.notes);
}

} // namespace sarnik
