/*
 * Builds a time-sorted list of MIDI events from notes and curves. Sounding notes in ticks are
 * first written as beat texts, so both kinds of input go through buildClipProgrammeFromNotes.
 * There the notes are checked and converted to seconds, moved to their channel, joined where they
 * overlap and turned into events; setup messages and curve steps are added before the final sort.
 * The channel move has to come before the joining, since it can bring equal keys together. Notes
 * that cannot be used are counted in the programme and do not stop the build.
 */
#include "Audio/ClipProgrammeBuilder.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/NoteLabels.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace sarnik
{
namespace
{
// An event with its sort keys. At equal times the lower class goes first: 0 resets, 1 bank, 2
// program, 3 curve steps, 4 note-offs, 5 note-ons. The order number settles ties within a class,
// which makes the result of the unstable std::sort repeatable.
struct ClassedEvent
{
    ProgrammeEvent event;
    std::int32_t cls = 0;
    std::int32_t order = 0;
};

// The map wins over the tempo text when both are given. A text that gives no known time yields
// NaN, so callers must test the result with isfinite.
double secondsAtTick (std::int64_t ticks, const std::string& tempo, const sarnik::TempoMap* map)
{
    if (map != nullptr)
        return map->secondsAt ((double) ticks / (double) sarnik::ticksPerBeat);
    const auto s = sarnik::ticksToSeconds (ticks, tempo);
    return s.known ? s.value : std::nan ("");
}

std::optional<std::int32_t> wholeIn (const std::string& text, int low, int high)
{
    // NaN fails the comparison with its own floor and infinity fails the range test, so the cast
    // below only sees whole numbers between low and high. A key of 60.5 is refused, not rounded.
    const auto value = sarnik::parseNumberText (text);
    if (! value || *value != std::floor (*value) || *value < low || *value > high)
        return std::nullopt;
    return (std::int32_t) *value;
}

// Writes ticks as decimal beats with integer arithmetic, so no floating-point error enters the
// text. 320 ticks become 0.333333 and 1440 become 1.500000.
std::string ticksAsBeatsText (std::int64_t ticks)
{
    const auto whole = ticks / 960;
    auto rest = ticks % 960;
    const bool negative = ticks < 0;
    // The remainder takes the sign of the ticks, so it is made positive for printing. The sign
    // normally comes from the whole part; when that is 0 it would be lost, so -480 ticks get an
    // explicit minus and become -0.500000.
    if (rest < 0)
        rest = -rest;
    char buffer[64];
    // Six digits after the point: ticks / 960 exactly as beatsToTicks reads it back.
    const auto micro = (rest * 1000000 + 480) / 960;
    std::snprintf (buffer, sizeof buffer, "%s%lld.%06lld", negative && whole == 0 ? "-" : "", (long long) whole,
                   (long long) micro);
    return buffer;
}
} // namespace

ClipProgramme buildClipProgrammeFromNotes (const std::vector<sarnik::TextNote>& notes, const std::string& tempoText,
                                           TrackInstrument instrument, bool* tempoDefaulted,
                                           std::vector<sarnik::MidiStep> steps, const sarnik::TempoMap* tempoMap)
{
    ClipProgramme programme;
    programme.noteCount = (std::uint32_t) notes.size();
    if (tempoDefaulted != nullptr)
        *tempoDefaulted = false;
    // The limit is tested before any note is converted, so an oversized list returns with just its
    // count and the message.
    if (notes.size() > maxProgrammeNotes())
    {
        programme.message = "too many notes";
        return programme;
    }

    std::string tempo = tempoText;
    // The fallback is reported even when a tempo map is given, although the times then come from
    // the map.
    if (! sarnik::positiveNumber (tempo).known)
    {
        tempo = "120";
        if (tempoDefaulted != nullptr)
            *tempoDefaulted = true;
    }

    std::vector<NoteSpan> kept;
    kept.reserve (notes.size());
    for (const auto& note : notes)
    {
        const auto start = sarnik::beatsToTicks (note.time);
        const auto length = sarnik::beatsToTicks (note.duration);
        const auto key = wholeIn (note.key, 0, 127);
        // A missing channel means channel 0, but a channel text that is present and unusable makes
        // the whole note unreadable.
        std::optional<std::int32_t> channel = 0;
        if (note.channel)
            channel = wholeIn (*note.channel, 0, 15);
        // Comparing the start with the limit minus the length keeps the end tick, which is summed
        // below, within maxTickMagnitude as well. Lengths under one tick are refused, so a note-on
        // and its note-off do not share a tick.
        if (! start.known || ! length.known || ! key || ! channel || length.value < 1 || start.value < 0
            || start.value > sarnik::maxTickMagnitude - length.value)
        {
            ++programme.unreadableNotes;
            continue;
        }
        const double startSeconds = secondsAtTick (start.value, tempo, tempoMap);
        const double endSeconds = secondsAtTick (start.value + length.value, tempo, tempoMap);
        if (! std::isfinite (startSeconds) || ! std::isfinite (endSeconds))
        {
            ++programme.unreadableNotes;
            continue;
        }
        // A note without velocity plays at 64 and is counted separately; one whose velocity cannot
        // be read is skipped.
        std::int32_t velocity = 64;
        if (note.vel)
        {
            const auto v = sarnik::velocityFromText (note.vel);
            if (! v.known)
            {
                ++programme.unreadableNotes;
                continue;
            }
            velocity = v.value;
        }
        else
            ++programme.notesWithoutVelocity;
        kept.push_back ({ startSeconds, endSeconds, *channel, *key, velocity, (std::int32_t) kept.size() });
    }

    // Notes are counted per channel before the move below overwrites the channels.
    // mergeControllerLanes needs the original counts to pick the source channel of each lane.
    std::int32_t counts[16] = {};
    for (const auto& n : kept)
        ++counts[n.channel];

    auto applied = instrument;
    bool move = instrument.kind != 0;
    // A guessed instrument is weaker than a chosen one: it applies only when all kept notes share
    // one channel other than 9. Notes spread over several channels keep them.
    if (! move && instrument.autoKind != 0 && ! kept.empty() && kept.front().channel != 9)
    {
        const auto first = kept.front().channel;
        if (std::all_of (kept.begin(), kept.end(), [first] (const NoteSpan& n) { return n.channel == first; }))
        {
            applied.kind = instrument.autoKind;
            applied.program = instrument.autoProgram;
            move = true;
        }
    }
    // Kind 1 goes to channel index 9, other kinds to index 0. The controller steps are moved to
    // the same target, since curves left on another channel would not affect the notes.
    const std::int32_t target = applied.kind == 1 ? 9 : 0;
    if (move)
        for (auto& n : kept)
            n.channel = target;
    if (applied.kind != 0)
        programme.silentCurveValues += mergeControllerLanes (steps, counts, target);

    // Runs after the move, because notes from different channels may now share a channel and key.
    // Without the joining, the note-off of the first would cut the second short.
    programme.joinedNotes = joinOverlappingNotes (kept);

    std::vector<ClassedEvent> events;
    events.reserve (2 * kept.size() + 48);
    bool used[16] = {};
    for (const auto& n : kept)
    {
        events.push_back ({ { n.start, (std::uint8_t) (0x90 | n.channel), (std::uint8_t) n.key, (std::uint8_t) n.velocity },
                            5, n.order });
        events.push_back ({ { n.end, (std::uint8_t) (0x80 | n.channel), (std::uint8_t) n.key, 0 }, 4, n.order });
        used[n.channel] = true;
        programme.length = std::max (programme.length, n.end);
    }
    // Numbering goes on from the note count. A number may equal the order of a joined note, which
    // does no harm because notes and the other events are in different classes.
    std::int32_t running = (std::int32_t) kept.size();
    for (int c = 0; c < 16; ++c)
    {
        if (! used[c])
            continue;
        // Bank 0 is sent as controllers 0 and 32 ahead of the program change, since a MIDI bank
        // select takes effect with the next program change. Only kind 2 brings its own program,
        // clamped so that 200 becomes 127; other kinds use program 0.
        events.push_back ({ { 0.0, (std::uint8_t) (0xB0 | c), 0, 0 }, 1, running++ });
        events.push_back ({ { 0.0, (std::uint8_t) (0xB0 | c), 32, 0 }, 1, running++ });
        const auto program = applied.kind == 2 ? std::clamp (applied.program, 0, 127) : 0;
        events.push_back ({ { 0.0, (std::uint8_t) (0xC0 | c), (std::uint8_t) program, 0 }, 2, running++ });
    }
    bool curveChannels[16] = {};
    for (const auto& step : steps)
    {
        const double s = secondsAtTick (step.tick, tempo, tempoMap);
        if (! std::isfinite (s))
        {
            ++programme.silentCurveValues;
            continue;
        }
        events.push_back ({ { s, step.status, step.data1, step.data2 }, 3, running++ });
        curveChannels[step.status & 0x0F] = true;
    }
    // Channels that receive curve steps first get a controller reset and a centred pitch bend
    // (0x00, 0x40 is 8192). Values left from an earlier pass or clip would otherwise hold until
    // the first step. Class 0 puts these ahead of a curve step at time 0.
    for (int c = 0; c < 16; ++c)
    {
        if (! curveChannels[c])
            continue;
        events.push_back ({ { 0.0, (std::uint8_t) (0xB0 | c), 121, 0 }, 0, running++ });
        events.push_back ({ { 0.0, (std::uint8_t) (0xE0 | c), 0x00, 0x40 }, 0, running++ });
    }
    // Putting note-offs before note-ons at equal times matters for repeated keys: when one note
    // ends at 1.0 s and the next starts there, the reverse order would silence the new note at
    // once.
    std::sort (events.begin(), events.end(), [] (const ClassedEvent& a, const ClassedEvent& b)
               {
                   if (a.event.seconds != b.event.seconds)
                       return a.event.seconds < b.event.seconds;
                   if (a.cls != b.cls)
                       return a.cls < b.cls;
                   return a.order < b.order;
               });
    programme.events.reserve (events.size());
    for (const auto& e : events)
        programme.events.push_back (e.event);

    // noteCount is the number of notes handed in, so an empty list and a list of unusable notes
    // get different messages.
    if (kept.empty())
        programme.message = programme.noteCount == 0 ? "no notes" : "no note can be played";
    return programme;
}

ClipProgramme buildClipProgramme (const std::vector<sarnik::SoundingNote>& notes, std::int64_t clipLengthTicks,
                                  const std::string& tempoText, TrackInstrument instrument, bool* tempoDefaulted,
                                  const sarnik::UsedExpressions* expressions, const sarnik::TempoMap* tempoMap)
{
    if (notes.size() > maxProgrammeNotes())
    {
        // An empty build still sets tempoDefaulted for the caller. The count, message and loop
        // length are then filled in, so a refused clip still reports how long it is.
        auto refused = buildClipProgrammeFromNotes (std::vector<sarnik::TextNote> (0), tempoText, instrument,
                                                    tempoDefaulted, {}, tempoMap);
        refused.noteCount = (std::uint32_t) notes.size();
        refused.message = "too many notes";
        refused.events.clear();
        std::string tempo = sarnik::positiveNumber (tempoText).known ? tempoText : std::string ("120");
        const double loop = secondsAtTick (clipLengthTicks, tempo, tempoMap);
        if (std::isfinite (loop) && clipLengthTicks >= 0)
        {
            refused.loopLength = loop;
            refused.length = std::max (refused.length, loop);
        }
        return refused;
    }

    std::vector<sarnik::TextNote> textNotes;
    textNotes.reserve (notes.size());
    for (const auto& n : notes)
    {
        sarnik::TextNote t;
        t.time = ticksAsBeatsText (n.time);
        t.duration = ticksAsBeatsText (n.duration);
        t.key = std::to_string (n.key);
        if (n.channel)
            t.channel = std::to_string (*n.channel);
        t.vel = n.vel;
        textNotes.push_back (std::move (t));
    }

    std::vector<sarnik::MidiStep> steps;
    std::int32_t dropped = 0;
    std::int32_t withExpressions = 0;
    // Expressions are used only if they hold one entry per note; on a mismatch the curves are left
    // out too.
    if (expressions != nullptr && expressions->notes.size() == notes.size())
    {
        auto converted = sarnik::curveToMidiSteps (expressions->curves, clipLengthTicks);
        steps = std::move (converted.steps);
        dropped = converted.badValues + converted.unusableCurves + converted.outsidePoints;
        for (const auto& n : expressions->notes)
            if (! n.expressions.empty())
                ++withExpressions;
    }

    auto programme = buildClipProgrammeFromNotes (textNotes, tempoText, resolveTrackInstrument (instrument, notes),
                                                  tempoDefaulted, std::move (steps), tempoMap);
    // Curve values lost in the conversion are added to those the builder already dropped while
    // merging lanes or timing steps.
    programme.silentCurveValues += dropped;
    programme.notesWithUnplayedExpressions = withExpressions;

    // The same fallback as in the builder, so the loop is measured at the tempo the notes were
    // placed with.
    std::string tempo = sarnik::positiveNumber (tempoText).known ? tempoText : std::string ("120");
    const double loop = secondsAtTick (clipLengthTicks, tempo, tempoMap);
    if (std::isfinite (loop) && clipLengthTicks >= 0)
    {
        programme.loopLength = loop;
        // The length reaches at least to the clip's end, so silence after the last note is kept. A
        // note that sounds past the end keeps the length longer than the loop.
        programme.length = std::max (programme.length, loop);
    }
    return programme;
}

ClipProgramme buildClipProgrammeFromTextNotes (const std::vector<sarnik::TextNote>& notes,
                                               const std::string& tempoText, TrackInstrument instrument,
                                               bool* tempoDefaulted)
{
    return buildClipProgrammeFromNotes (notes, tempoText, instrument, tempoDefaulted, {}, nullptr);
}

TrackInstrument resolveTrackInstrument (TrackInstrument instrument, const std::vector<sarnik::SoundingNote>& notes)
{
    // Only the guess is filled in and kind stays 0, so the builder still applies its one-channel
    // condition before moving notes to the drum channel.
    if (instrument.kind == 0 && instrument.autoKind == 0)
        for (const auto& word : sarnik::trackRoleWords (notes))
            if (word.label == "drums")
            {
                instrument.autoKind = 1;
                break;
            }
    return instrument;
}

std::int32_t mergeControllerLanes (std::vector<sarnik::MidiStep>& steps, const std::int32_t (&noteCounts)[16],
                                   std::int32_t target)
{
    // A lane is the message kind plus, for key pressure and controllers, the key or controller
    // number. Other kinds have one lane each, marked -1. The channel is left out on purpose, so
    // that the same controller on two channels falls into one lane.
    auto laneOf = [] (const sarnik::MidiStep& s)
    {
        const int kind = s.status & 0xF0;
        return std::make_pair (kind, kind == 0xA0 || kind == 0xB0 ? (int) s.data1 : -1);
    };
    std::map<std::pair<int, int>, std::vector<int>> channels;
    for (const auto& s : steps)
    {
        auto& list = channels[laneOf (s)];
        const int c = s.status & 0x0F;
        if (std::find (list.begin(), list.end(), c) == list.end())
            list.push_back (c);
    }
    std::int32_t dropped = 0;
    std::map<std::pair<int, int>, int> chosen;
    for (const auto& [lane, list] : channels)
    {
        // The channel with the most notes wins, and a tie goes to the lower one. If a lane is on
        // channels 0 and 3 with 4 and 9 notes, channel 3 is kept and the dropped count grows by 1.
        // The count is of channels per lane, not of single steps.
        int best = list.front();
        for (int c : list)
            if (noteCounts[c] > noteCounts[best] || (noteCounts[c] == noteCounts[best] && c < best))
                best = c;
        chosen[lane] = best;
        dropped += (std::int32_t) list.size() - 1;
    }
    std::vector<sarnik::MidiStep> keptSteps;
    keptSteps.reserve (steps.size());
    for (auto s : steps)
    {
        if ((s.status & 0x0F) != chosen[laneOf (s)])
            continue;
        s.status = (std::uint8_t) ((s.status & 0xF0) | (target & 0x0F));
        keptSteps.push_back (s);
    }
    steps = std::move (keptSteps);
    return dropped;
}

// Sorting by channel, key and start brings possible overlaps next to each other, so comparing with
// the last output note is enough. Spans 0-2, 1-1.5 and 1.8-3 of one key become 0-3, with 2 joined.
// The first note's velocity and order are kept.
std::int32_t joinOverlappingNotes (std::vector<NoteSpan>& notes)
{
    std::sort (notes.begin(), notes.end(), [] (const NoteSpan& a, const NoteSpan& b)
               {
                   if (a.channel != b.channel)
                       return a.channel < b.channel;
                   if (a.key != b.key)
                       return a.key < b.key;
                   if (a.start != b.start)
                       return a.start < b.start;
                   return a.order < b.order;
               });
    std::vector<NoteSpan> out;
    out.reserve (notes.size());
    std::int32_t joined = 0;
    for (const auto& n : notes)
    {
        // The comparison is strict, so a note that starts exactly where the last one ends stays a
        // separate stroke.
        if (! out.empty() && out.back().channel == n.channel && out.back().key == n.key && out.back().end > n.start)
        {
            // The maximum is needed because a later note can lie wholly inside the earlier one and
            // must not shorten it.
            out.back().end = std::max (out.back().end, n.end);
            ++joined;
        }
        else
            out.push_back (n);
    }
    notes = std::move (out);
    return joined;
}

// Needs no notes or tempo: bank and program 0, then keys 60, 64 and 67 together for one second on
// channel index 0. The events are written in their final order, since no sort follows.
std::shared_ptr<ClipProgramme> makeSoundCheckProgramme()
{
    auto p = std::make_shared<ClipProgramme>();
    p->events = { { 0.0, 0xB0, 0, 0 },   { 0.0, 0xB0, 32, 0 }, { 0.0, 0xC0, 0, 0 },
                  { 0.0, 0x90, 60, 100 }, { 0.0, 0x90, 64, 100 }, { 0.0, 0x90, 67, 100 },
                  { 1.0, 0x80, 60, 0 },   { 1.0, 0x80, 64, 0 },   { 1.0, 0x80, 67, 0 } };
    p->length = 1.0;
    p->noteCount = 3;
    return p;
}

} // namespace sarnik
