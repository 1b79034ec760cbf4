/*
 * Turns a request's clips into one timeline, with MIDI events per track and audio sections in
 * seconds. buildArrangementProgramme places each clip with clipStartTicks, in ticks of 960 to a
 * beat; notes and curves are gathered per track for buildClipProgramme, while audio goes through
 * addAudioClipSections. One tempo map, or none, serves the whole build, and a null map means a
 * fixed tempo. Clips that cannot be placed are counted for their track and for the programme, and
 * the build goes on. The remaining functions sum up a track's instrument, read a drum from a
 * track's name and work out a scene's common loop.
 */
#include "Audio/ArrangementProgramme.h"

#include "Core/Analysis/Music/AudioPlacement.h"
#include "Core/Analysis/Music/ClipInBeats.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace sarnik
{
namespace
{
// Signed overflow is undefined in C++, so the sum is tested with the builtin before the callers
// add for real.
bool addOverflows (std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    return __builtin_add_overflow (a, b, &r);
}

// Raises the same field for the track and for the whole programme, so that the two stay in step.
void count (std::int32_t ArrangementCounts::*field, ArrangementCounts& track, ArrangementProgramme& programme)
{
    ++(track.*field);
    ++(programme.counts.*field);
}
} // namespace

// Without a cancel, the result has one entry per requested track in the same order, empty ones
// included; section track indexes depend on this. After a cancel the programme is cut short, so
// the caller must ask the flag itself.
ArrangementProgramme buildArrangementProgramme (const ArrangementRequest& request, const std::atomic<bool>* cancel)
{
    ArrangementProgramme programme;
    const auto tempoNumber = sarnik::positiveNumber (request.tempoText);
    std::string tempo = request.tempoText;
    if (! tempoNumber.known)
    {
        tempo = "120";
        programme.tempoDefaulted = true;
    }
    const double baseTempo = sarnik::positiveNumber (tempo).value;
    const auto builtMap = sarnik::buildTempoMap (baseTempo, request.tempoChanges);
    // The map is used only if the base tempo was readable, the tempo varies and both the request's
    // map and the built one are valid. Otherwise notes follow the fixed tempo, and audio under a
    // varying tempo is refused in addAudioClipSections.
    const bool useMap = tempoNumber.known && request.tempoVaries && request.tempoMapValid && builtMap.isValid();
    const sarnik::TempoMap* map = useMap ? &builtMap : nullptr;

    programme.tracks.reserve (request.tracks.size());
    std::int64_t estimate = 0, eventCount = 0;
    for (const auto& track : request.tracks)
    {
        if (cancel != nullptr && cancel->load())
            break;
        const auto index = (std::uint32_t) programme.tracks.size();
        ProgrammeTrack out;
        out.key = track.key;
        out.name = track.name;
        // Tracks left out, and those after the budget ran out, still get an empty entry to keep
        // the indexes right.
        if (programme.memoryBudgetExceeded || ! track.included)
        {
            programme.tracks.push_back (std::move (out));
            continue;
        }
        std::vector<sarnik::SoundingNote> notes;
        sarnik::UsedExpressions expressions;
        std::int64_t endTick = 0;
        for (const auto& clip : track.clips)
        {
            // A clip without an enable value plays; only the texts "false" and "0" turn it off.
            if (clip.enable && (*clip.enable == "false" || *clip.enable == "0"))
                continue;
            const auto start = clipStartTicks (clip, tempo, map);
            if (! start)
            {
                count (&ArrangementCounts::positionUnreadable, out.counts, programme);
                count (&ArrangementCounts::silentClips, out.counts, programme);
                continue;
            }
            if (clip.isAudio)
            {
                // The counters are compared before and after to tell whether the clip failed
                // altogether. A clip that lost one section but added another still sounds and is
                // not silent. A guessed position is left out of the test, since such a section can
                // still play.
                const auto before = programme.audioSections.size();
                const auto countsBefore = out.counts;
                addAudioClipSections (programme, index, clip, *start, tempo, request.tempoVaries, map, out.counts);
                const bool counted = out.counts.audioDuringTempoChanges != countsBefore.audioDuringTempoChanges
                                     || out.counts.audioTimingUnknown != countsBefore.audioTimingUnknown
                                     || out.counts.audioStretchedTooFar != countsBefore.audioStretchedTooFar
                                     || out.counts.audioSegmentsUnknown != countsBefore.audioSegmentsUnknown;
                if (counted && programme.audioSections.size() == before)
                    count (&ArrangementCounts::silentClips, out.counts, programme);
                continue;
            }
            if (clip.notes.empty() && clip.curves.empty())
            {
                count (&ArrangementCounts::notesUnknown, out.counts, programme);
                count (&ArrangementCounts::silentClips, out.counts, programme);
                continue;
            }
            // These sizes let a clip that turns out of range halfway be taken back without
            // touching the clips before it.
            const auto noteSize = notes.size();
            const auto curveSize = expressions.curves.size();
            bool outOfRange = false;
            for (const auto& n : clip.notes)
            {
                // The second sum is reached only when the first is known not to overflow, so
                // n.time + *start can be computed there.
                if (addOverflows (n.time, *start) || addOverflows (n.time + *start, n.duration))
                {
                    outOfRange = true;
                    break;
                }
                auto shifted = n;
                shifted.time += *start;
                endTick = std::max (endTick, shifted.time + shifted.duration);
                notes.push_back (shifted);
                expressions.notes.push_back (std::move (shifted));
            }
            std::int64_t curvePoints = 0;
            if (! outOfRange)
                for (const auto& curve : clip.curves)
                {
                    auto shifted = curve;
                    for (auto& point : shifted.points)
                    {
                        if (addOverflows (point.time, *start))
                        {
                            outOfRange = true;
                            break;
                        }
                        point.time += *start;
                        endTick = std::max (endTick, point.time);
                    }
                    if (outOfRange)
                        break;
                    curvePoints += (std::int64_t) shifted.points.size() + 2;
                    expressions.curves.push_back (std::move (shifted));
                }
            if (outOfRange)
            {
                notes.resize (noteSize);
                expressions.notes.resize (noteSize);
                expressions.curves.resize (curveSize);
                count (&ArrangementCounts::positionUnreadable, out.counts, programme);
                count (&ArrangementCounts::silentClips, out.counts, programme);
                continue;
            }
            // Each note counts twice, for its start and its end. The estimate runs over all tracks
            // and stops the build before the costly step of making events.
            estimate += 2 * (std::int64_t) clip.notes.size() + curvePoints;
            if (estimate > maxArrangementEvents)
            {
                programme.memoryBudgetExceeded = true;
                break;
            }
        }

        // A track whose notes all share one key may be a single drum sample. If its name tells the
        // drum, the notes move to that drum's key: a track "Kick 2" with every note on 60 plays
        // 36. Both note lists must change, as buildClipProgramme gets both.
        if (! notes.empty() && (track.instrument.kind == 1 || track.instrument.autoKind == 1)
            && track.instrument.kind != 2)
        {
            const auto key = notes.front().key;
            if (std::all_of (notes.begin(), notes.end(), [key] (const sarnik::SoundingNote& n) { return n.key == key; }))
                if (const auto drum = drumKeyFromName (track.name))
                {
                    for (auto& n : notes)
                        n.key = *drum;
                    for (auto& n : expressions.notes)
                        n.key = *drum;
                }
        }

        if (programme.memoryBudgetExceeded || (notes.empty() && expressions.curves.empty()))
        {
            programme.tracks.push_back (std::move (out));
            continue;
        }
        bool defaulted = false;
        out.programme = buildClipProgramme (notes, endTick, tempo, track.instrument, &defaulted, &expressions, map);
        eventCount += (std::int64_t) out.programme.events.size();
        // The earlier check was only an estimate, so the events really made are counted as well.
        if (eventCount > maxArrangementEvents)
        {
            programme.memoryBudgetExceeded = true;
            out.programme = ClipProgramme();
        }
        if (defaulted)
            programme.tempoDefaulted = true;
        if (out.programme.unreadableNotes > 0)
        {
            out.counts.notesUnknown += out.programme.unreadableNotes;
            programme.counts.notesUnknown += out.programme.unreadableNotes;
        }
        else if (out.programme.message == "no notes")
            count (&ArrangementCounts::notesUnknown, out.counts, programme);
        programme.tracks.push_back (std::move (out));
    }

    // Once the budget is exceeded nothing is kept to play, not even tracks already built, so no
    // partial arrangement sounds. The track entries and the counts remain, and the message tells
    // the reason.
    if (programme.memoryBudgetExceeded)
    {
        programme.audioSections.clear();
        for (auto& t : programme.tracks)
        {
            t.programme = ClipProgramme();
            t.programme.message = "memory_budget";
        }
    }
    return programme;
}

// Compares whole lower-case words, not parts of words: "HH_01" gives hh and 01 and so 42, "Open
// Hat" gives 46, while "Kickdrum" matches nothing.
std::optional<std::int32_t> drumKeyFromName (const std::string& name)
{
    std::vector<std::string> words;
    std::string current;
    // The unsigned type matters, since std::isalnum has no defined result for a negative char.
    // Bytes from 0x80 up end a word just as blanks and signs do.
    for (unsigned char c : name)
    {
        if (c < 0x80 && std::isalnum (c))
            current += (char) std::tolower (c);
        else if (! current.empty())
        {
            words.push_back (current);
            current.clear();
        }
    }
    if (! current.empty())
        words.push_back (current);
    auto has = [&] (std::initializer_list<const char*> list)
    {
        for (const char* w : list)
            if (std::find (words.begin(), words.end(), w) != words.end())
                return true;
        return false;
    };
    std::optional<std::int32_t> answer;
    // Words for open only choose between the two hat keys; without a hat word they give no answer.
    if (has ({ "hat", "hats", "hh", "hihat", "hihats" }))
        answer = has ({ "open", "oh", "offen", "offene", "offenes", "offener" }) ? 46 : 42;
    struct Entry
    {
        std::initializer_list<const char*> words;
        std::int32_t key;
    };
    const Entry table[] = { { { "kick", "kicks", "kik", "bd", "bassdrum" }, 36 },
                            { { "snare", "snares", "sd" }, 38 },
                            { { "clap", "claps", "cp" }, 39 },
                            { { "rim", "rimshot" }, 37 },
                            { { "ride", "rides" }, 51 },
                            { { "crash", "cymbal", "cymbals", "becken" }, 49 },
                            { { "tom", "toms" }, 45 },
                            { { "conga", "congas" }, 63 },
                            { { "shaker", "shakers" }, 70 },
                            { { "tambourine", "tamb", "tamburin" }, 54 },
                            { { "cowbell", "kuhglocke" }, 56 } };
    for (const auto& entry : table)
        for (const char* w : entry.words)
            if (std::find (words.begin(), words.end(), w) != words.end())
            {
                // A name with two different drums, such as "kick snare", is ambiguous and gives no
                // key. Two words for the same drum agree and are fine.
                if (answer && *answer != entry.key)
                    return std::nullopt;
                answer = entry.key;
            }
    return answer;
}

// "2.5" beats give 2400 ticks, and "1.5" seconds at a fixed 120 are 3 beats or 2880 ticks. Unlike
// clipDurationTicks, a missing unit is refused here, and so is a negative time.
std::optional<std::int64_t> clipStartTicks (const ArrangementClip& clip, const std::string& tempoText,
                                            const sarnik::TempoMap* tempoMap)
{
    if (! clip.time || ! clip.timeUnit)
        return std::nullopt;
    if (*clip.timeUnit == "beats")
    {
        const auto ticks = sarnik::beatsToTicks (*clip.time);
        if (! ticks.known || ticks.value < 0)
            return std::nullopt;
        return ticks.value;
    }
    if (*clip.timeUnit == "seconds")
    {
        const auto seconds = sarnik::parseNumberText (*clip.time);
        if (! seconds || *seconds < 0)
            return std::nullopt;
        double ticks;
        // With a map, the beats at this second include the tempo changes before it; without one, a
        // single tempo holds from the start.
        if (tempoMap != nullptr)
            ticks = tempoMap->beatsAt (*seconds) * 960.0;
        else
        {
            const auto t = sarnik::secondsToTicks (*seconds, tempoText);
            if (! t.known)
                return std::nullopt;
            ticks = t.value;
        }
        const auto rounded = sarnik::roundHalfAway (ticks);
        if (! rounded || *rounded < 0 || *rounded > (double) sarnik::maxTickMagnitude)
            return std::nullopt;
        return (std::int64_t) *rounded;
    }
    return std::nullopt;
}

// The content's own unit comes before the clip's. With neither given the answer is false, and the
// content is then treated as seconds.
bool contentInBeats (const sarnik::Clip& clip)
{
    const auto& unit = clip.contentTimeUnit ? clip.contentTimeUnit : clip.timeUnit;
    return unit && *unit == "beats";
}

// Finds the one steady tempo at which the clip would last as long as it does under the map: 8
// beats that take 5 s there give 8 * 60 / 5 = 96. The length is the duration or, if there is none,
// playStop minus playStart; a duration that cannot be read does not fall back to these.
std::optional<double> clipAverageTempo (const sarnik::Clip& clip, double startBeats, const sarnik::TempoMap& map)
{
    std::optional<double> duration;
    std::optional<std::string> unit;
    if (clip.duration)
    {
        duration = sarnik::parseNumberText (*clip.duration);
        unit = clip.timeUnit;
        if (! duration)
            return std::nullopt;
    }
    else if (clip.playStart && clip.playStop)
    {
        const auto a = sarnik::parseNumberText (*clip.playStart);
        const auto b = sarnik::parseNumberText (*clip.playStop);
        if (! a || ! b)
            return std::nullopt;
        duration = *b - *a;
        unit = std::string (contentInBeats (clip) ? "beats" : "seconds");
    }
    else
        return std::nullopt;
    const double startSeconds = map.secondsAt (startBeats);
    if (! (*duration > 0) || ! std::isfinite (startSeconds))
        return std::nullopt;
    double beats, seconds;
    if (unit && *unit == "beats")
    {
        beats = *duration;
        seconds = map.secondsAt (startBeats + *duration) - startSeconds;
    }
    else if (unit && *unit == "seconds")
    {
        seconds = *duration;
        beats = map.beatsAt (startSeconds + *duration) - startBeats;
    }
    else
        return std::nullopt;
    const double tempo = beats * 60.0 / seconds;
    // Zero seconds would give an infinite tempo or NaN, and both end here.
    if (! std::isfinite (tempo) || ! (tempo > 0))
        return std::nullopt;
    return tempo;
}

void splitSegmentOverTempoMap (std::vector<ProgrammeAudioSection>& sections, const ProgrammeAudioSection& templ,
                               const PlacementSegment& segment, bool inBeats, double startBeats, double tempo,
                               const sarnik::TempoMap& map)
{
    // Content in seconds runs at its own speed through tempo changes. Only the clip's start goes
    // through the map, and the segment stays in one piece.
    if (! inBeats)
    {
        const double s0 = map.secondsAt (startBeats);
        auto s = templ;
        s.start = s0 + segment.start;
        s.end = s0 + segment.end;
        s.sourceStart = segment.sourceStart;
        s.sourceEnd = segment.sourceEnd;
        sections.push_back (s);
        return;
    }
    // The segment's seconds were worked out at the average tempo, so the same tempo turns them
    // back into beats: at 96, an end at 5 s is beat 8 after the start.
    const double b0 = startBeats + tempo * segment.start / 60.0;
    const double b1 = startBeats + tempo * segment.end / 60.0;
    if (! (b1 - b0 > 0))
        return;
    std::vector<double> cuts { b0 };
    for (double b : map.gridBeats (b0, b1))
        cuts.push_back (b);
    cuts.push_back (b1);
    const double span = segment.sourceEnd - segment.sourceStart;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    {
        auto s = templ;
        s.start = map.secondsAt (cuts[i]);
        s.end = map.secondsAt (cuts[i + 1]);
        // Each piece gets its share of the source by beats. If 8 beats hold 4 s of source, a cut 2
        // beats in falls 1 s into it. The end of a piece and the start of the next use the same
        // formula, so the source has no gap or overlap between them.
        s.sourceStart = (cuts[i] - b0) * span / (b1 - b0) + segment.sourceStart;
        s.sourceEnd = (cuts[i + 1] - b0) * span / (b1 - b0) + segment.sourceStart;
        sections.push_back (s);
    }
}

void addAudioClipSections (ArrangementProgramme& programme, std::uint32_t trackIndex, const ArrangementClip& clip,
                           std::int64_t startTicks, const std::string& tempoText, bool tempoVaries,
                           const sarnik::TempoMap* tempoMap, ArrangementCounts& trackCounts)
{
    // A varying tempo without a usable map leaves no way to tell when the audio should sound.
    if (tempoVaries && tempoMap == nullptr)
        return count (&ArrangementCounts::audioDuringTempoChanges, trackCounts, programme);
    if (clip.audioKey.empty())
        return count (&ArrangementCounts::audioTimingUnknown, trackCounts, programme);
    auto work = clip.audioClip;
    double beatOffset = 0.0, secondOffset = 0.0;
    const auto tempoNumber = sarnik::positiveNumber (tempoText);
    if (! work.innerClips.empty())
    {
        const auto flat = sarnik::clipInBeats (work, tempoMap != nullptr ? 0.0 : tempoNumber.value);
        if (! flat)
            return count (&ArrangementCounts::audioTimingUnknown, trackCounts, programme);
        // Flattening the inner clips can move the start, while startTicks still stands for the
        // outer one. With own at 4 beats and placed at 5, beatOffset becomes 1 and is added later.
        // A shift in seconds is accepted only without a map.
        const auto own = work.time ? sarnik::parseNumberText (*work.time) : std::nullopt;
        const auto placed = flat->time ? sarnik::parseNumberText (*flat->time) : std::nullopt;
        if (own && placed && *own != *placed)
        {
            if (work.timeUnit && *work.timeUnit == "beats")
                beatOffset = *placed - *own;
            else if (work.timeUnit && *work.timeUnit == "seconds" && tempoMap == nullptr)
                secondOffset = *placed - *own;
            else
                return count (&ArrangementCounts::audioTimingUnknown, trackCounts, programme);
        }
        work = *flat;
    }
    const double startBeats = (double) startTicks / 960.0 + beatOffset;
    std::string placementTempo = tempoText;
    double averageTempo = 0.0;
    // The placement works with a single tempo, so the clip is placed at its average.
    // splitSegmentOverTempoMap later spreads content in beats over the real changes.
    if (tempoMap != nullptr)
    {
        const auto average = clipAverageTempo (work, startBeats, *tempoMap);
        if (! average)
            return count (&ArrangementCounts::audioTimingUnknown, trackCounts, programme);
        averageTempo = *average;
        placementTempo = sarnik::formatNumberText (*average, false).value_or ("");
    }
    const auto placement = sarnik::audioClipPlacement (work, placementTempo, false);
    const auto startSeconds = sarnik::ticksToSeconds (startTicks, tempoText);
    // Without a map the shift in beats becomes seconds: 1 beat at 120 adds 0.5 s.
    double timelineOffset = beatOffset != 0.0 && tempoNumber.known ? beatOffset * 60.0 / tempoNumber.value : 0.0;
    timelineOffset += secondOffset;
    // The fixed-tempo values matter only without a map; with one, the start comes from the map and
    // a failure here would be no reason to refuse.
    if (tempoMap == nullptr && ((beatOffset != 0.0 && ! tempoNumber.known) || ! startSeconds.known))
        return count (&ArrangementCounts::audioTimingUnknown, trackCounts, programme);
    if (! placement.known)
        return count (&ArrangementCounts::audioTimingUnknown, trackCounts, programme);
    ProgrammeAudioSection templ;
    templ.trackIndex = trackIndex;
    templ.audioKey = clip.audioKey;
    templ.repitch = ! work.contents.empty() && work.contents.front().audioAlgorithm
                    && *work.contents.front().audioAlgorithm == "repitch";
    for (const auto& seg : placement.sections)
    {
        if (seg.kind == sarnik::AudioSection::unknown)
        {
            count (&ArrangementCounts::audioSegmentsUnknown, trackCounts, programme);
            continue;
        }
        // The ratio is file seconds per clip second: 6 s of file in 2 s of clip is 3.0 and stays,
        // 10 s in 2 s is 5.0 and is left out. A clip part of zero length gives infinity or NaN and
        // is left out too. Only this section is lost, not the clip.
        const double stretch = (seg.fileEnd - seg.fileStart) / (seg.clipEnd - seg.clipStart);
        if (! std::isfinite (stretch) || stretch < 0.25 || stretch > 4.0)
        {
            count (&ArrangementCounts::audioStretchedTooFar, trackCounts, programme);
            continue;
        }
        if (seg.kind == sarnik::AudioSection::estimated)
            count (&ArrangementCounts::audioGuessedPosition, trackCounts, programme);
        if (tempoMap != nullptr)
            splitSegmentOverTempoMap (programme.audioSections, templ,
                                      { seg.clipStart, seg.clipEnd, seg.fileStart, seg.fileEnd, seg.kind },
                                      contentInBeats (work), startBeats, averageTempo, *tempoMap);
        else
        {
            auto s = templ;
            s.start = startSeconds.value + timelineOffset + seg.clipStart;
            s.end = startSeconds.value + timelineOffset + seg.clipEnd;
            s.sourceStart = seg.fileStart;
            s.sourceEnd = seg.fileEnd;
            programme.audioSections.push_back (s);
        }
    }
}

// Packs each track's answer into one number, the kind in the low 32 bits and the program above
// them: program 24 alone gives (24 << 32) | 1. Program changes count only on the channel that has
// the notes, and a program sent twice counts once.
std::vector<std::int64_t> trackInstrumentSummaries (const ArrangementProgramme& programme)
{
    std::vector<std::int64_t> summaries;
    for (const auto& track : programme.tracks)
    {
        bool noteChannels[16] = {};
        std::vector<int> programs[16];
        for (const auto& e : track.programme.events)
        {
            if (e.status >= 0xF0)
                continue;
            const int c = e.status & 0x0F;
            if ((e.status & 0xF0) == 0x90 && e.data2 != 0)
                noteChannels[c] = true;
            if ((e.status & 0xF0) == 0xC0
                && std::find (programs[c].begin(), programs[c].end(), e.data1) == programs[c].end())
                programs[c].push_back (e.data1);
        }
        // channel ends up as the highest one with notes, so it means something only when
        // channelsUsed is 1.
        int channelsUsed = 0, channel = -1;
        for (int c = 0; c < 16; ++c)
            if (noteChannels[c])
            {
                ++channelsUsed;
                channel = c;
            }
        std::int64_t summary = 0;
        // Notes on channel 9 alone are drums whatever program was sent. A single other channel
        // without a program change stays at 0.
        if (channelsUsed > 1)
            summary = 3;
        else if (channelsUsed == 1 && channel == 9)
            summary = 2;
        else if (channelsUsed == 1)
        {
            if (programs[channel].size() == 1)
                summary = ((std::int64_t) programs[channel].front() << 32) | 1;
            else if (programs[channel].size() > 1)
                summary = 3;
        }
        summaries.push_back (summary);
    }
    return summaries;
}

// Looks for the shortest loop in which all lengths fit a whole number of times: 1920 and 2880 give
// 5760. Lengths of zero or below are ignored, and without a positive one there is no loop.
std::optional<std::int64_t> sceneLoopTicks (const std::vector<std::int64_t>& lengths)
{
    std::int64_t longest = 0;
    for (auto l : lengths)
        longest = std::max (longest, l);
    if (longest <= 0)
        return std::nullopt;
    // The loop may be at most 64 times the longest clip. Up to 2^57 - 1 the product fits in 64
    // bits; above that the largest value stands in for it.
    const std::int64_t limit = longest > (((std::int64_t) 1 << 57) - 1) ? std::numeric_limits<std::int64_t>::max()
                                                                         : longest * 64;
    std::int64_t running = 1;
    for (auto l : lengths)
    {
        if (l <= 0)
            continue;
        const auto g = std::gcd (running, l);
        std::int64_t product;
        // Dividing by the common divisor first keeps the product small. Lengths of 3840 and 3841
        // would need 14749440 ticks, above the limit of 245824, so the longest, 3841, becomes the
        // loop.
        if (__builtin_mul_overflow (running / g, l, &product) || product > limit)
            return longest;
        running = product;
    }
    return running;
}

// Tells how far the current copy of a clip has played, from 0 to just below 1. With a common loop
// of 7680 and a clip of 3000, the whole copies end at 6000: position 4500 gives 0.5, and 6500
// gives nothing. This matches repeatSceneClips, which makes whole copies only.
std::optional<double> clipLoopFraction (double position, std::int64_t common, std::int64_t clipLength)
{
    if (clipLength <= 0 || common < clipLength || position < 0
        || position >= (double) (common - common % clipLength))
        return std::nullopt;
    return std::fmod (position, (double) clipLength) / (double) clipLength;
}

} // namespace sarnik
