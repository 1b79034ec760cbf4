/*
 * Turns the timeline data of a LunaSession into XML nodes: tempo, time signatures, paired MIDI
 * notes, and a track's volume and pan. The session is only read; results go to the returned nodes
 * or the caller's vectors, and whatever cannot be converted is counted under a named finding
 * instead of stopping the conversion. The check of the tempo map guards both the tempo elements
 * and the conversion of ticks to seconds, so text is parsed there first and dereferenced without a
 * further test afterwards. Positions are written in beats.
 */
#include "Core/Readers/Luna/LunaTimeline.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace sarnik
{
namespace
{
std::string beatsText (std::int64_t ticks)
{
    return lunaNumberText ((double) ticks / lunaTicksPerBeat);
}

// The first signature must stand at tick 0 so that no stretch of the timeline is without one. Two
// signatures on the same tick fail just as falling ticks do.
bool signaturesValid (const LunaSession& session)
{
    const auto& signatures = session.timeSignatures;
    if (signatures.empty() || signatures.front().tick != 0)
        return false;
    for (std::size_t i = 0; i < signatures.size(); ++i)
    {
        if (signatures[i].numerator < 1 || signatures[i].denominator < 1)
            return false;
        if (i > 0 && signatures[i].tick <= signatures[i - 1].tick)
            return false;
    }
    return true;
}

struct MidiParts
{
    std::int64_t status = 0;
    std::int64_t note = 0;
    std::int64_t velocity = 0;
};

// The low three bytes hold status, note and velocity, highest first: 0x903C64 gives status 0x90,
// note 60 and velocity 100. Higher bits are dropped here, so convertLunaMidiNotes tests them on
// the raw value.
MidiParts midiParts (std::int64_t data)
{
    const auto bits = (std::uint64_t) data;
    return { (std::int64_t) ((bits >> 16) & 0xFF), (std::int64_t) ((bits >> 8) & 0xFF), (std::int64_t) (bits & 0xFF) };
}

// A note-on (nibble 9) with velocity 0 also ends a note, as MIDI defines it. The sort and the
// pairing both use this test and must agree on it.
bool isNoteOff (std::int64_t data)
{
    const auto parts = midiParts (data);
    const auto nibble = parts.status >> 4;
    return nibble == 8 || (nibble == 9 && parts.velocity == 0);
}
} // namespace

bool lunaTempoMapUsable (const LunaSession& session)
{
    const auto& map = session.tempoMap;
    if (map.empty() || map.front().tick != 0)
        return false;
    for (std::size_t i = 0; i < map.size(); ++i)
    {
        if (i > 0 && map[i].tick <= map[i - 1].tick)
            return false;
        const auto tempo = parseNumberText (map[i].tempo);
        if (! tempo || *tempo <= 0)
            return false;
    }
    return true;
}

// Starts from the stored time of the last tempo point at or before the tick and adds the beats
// since then at that point's tempo: two beats past a point at 120 bpm add 2 * 60 / 120 = 1 second.
// Earlier points are not summed up, since each one carries its own time.
std::optional<double> lunaTicksToSeconds (const LunaSession& session, std::int64_t tick)
{
    if (tick < 0 || ! lunaTempoMapUsable (session))
        return std::nullopt;
    const auto& map = session.tempoMap;
    std::size_t at = 0;
    // Stopping at the first later point is right only because the check above has proved that the
    // ticks rise. The point at tick 0 makes index 0 a valid start for every tick let through.
    for (std::size_t i = 0; i < map.size() && map[i].tick <= tick; ++i)
        at = i;
    const auto& point = map[at];
    const auto tempo = *parseNumberText (point.tempo);
    const auto seconds = (double) (tick - point.tick) / lunaTicksPerBeat * 60.0 / tempo
                         + (double) point.time / lunaNanosPerSecond;
    if (! std::isfinite (seconds))
        return std::nullopt;
    return seconds;
}

bool convertLunaTempoAndSignatures (const LunaSession& session, LunaFindingCounter& counter,
                                    std::vector<XmlNode>& transport, std::vector<XmlNode>& arrangement)
{
    const bool usable = lunaTempoMapUsable (session);
    if (usable)
    {
        const auto& map = session.tempoMap;
        transport.push_back (makeXmlNode (
            "Tempo", { { "unit", "bpm" }, { "value", lunaNumberText (*parseNumberText (map.front().tempo)) } }, {}));
        // A single point is already told in full by the Tempo element. With more, the first point
        // is repeated in the automation, and "hold" keeps each tempo constant up to the next, as
        // lunaTicksToSeconds reckons.
        if (map.size() > 1)
        {
            std::vector<XmlNode> points;
            for (const auto& point : map)
                points.push_back (makeXmlNode ("RealPoint",
                                               { { "time", beatsText (point.tick) },
                                                 { "value", lunaNumberText (*parseNumberText (point.tempo)) },
                                                 { "interpolation", "hold" } },
                                               {}));
            arrangement.push_back (makeXmlNode ("TempoAutomation", { { "timeUnit", "beats" } }, std::move (points)));
        }
    }
    else
    {
        countLunaFinding (counter, "luna_tempo_unknown");
    }

    if (signaturesValid (session))
    {
        const auto& signatures = session.timeSignatures;
        transport.push_back (makeXmlNode ("TimeSignature",
                                          { { "numerator", std::to_string (signatures.front().numerator) },
                                            { "denominator", std::to_string (signatures.front().denominator) } },
                                          {}));
        if (signatures.size() > 1)
        {
            std::vector<XmlNode> points;
            for (const auto& signature : signatures)
                points.push_back (makeXmlNode ("TimeSignaturePoint",
                                               { { "time", beatsText (signature.tick) },
                                                 { "numerator", std::to_string (signature.numerator) },
                                                 { "denominator", std::to_string (signature.denominator) } },
                                               {}));
            arrangement.push_back (
                makeXmlNode ("TimeSignatureAutomation", { { "timeUnit", "beats" } }, std::move (points)));
        }
    }
    else
    {
        countLunaFinding (counter, "luna_signature_unknown");
    }
    return usable;
}

XmlNode convertLunaMidiNotes (const LunaSession& session, const LunaClip& clip, LunaFindingCounter& counter)
{
    // Event ticks are written below without any shift, which fits only a clip whose two offsets
    // are 0. Any other clip gets an empty Notes element and one finding, not notes in the wrong
    // place.
    if (clip.start != 0 || clip.midiSourceStart != 0)
    {
        countLunaFinding (counter, "luna_midi_offset");
        return makeXmlNode ("Notes", {}, {});
    }

    std::vector<const LunaMidiEvent*> rows;
    for (const auto& event : session.midi)
        if (event.clipUid == clip.uid)
            rows.push_back (&event);
    // At equal ticks the note-offs come first, so a key struck again at the moment it is released
    // closes its old note before the new one opens and is not counted as an overlap. The row id
    // settles what is left, so the order does not depend on the sort.
    std::sort (rows.begin(), rows.end(), [] (const LunaMidiEvent* a, const LunaMidiEvent* b) {
        if (a->tick != b->tick)
            return a->tick < b->tick;
        const bool offA = isNoteOff (a->midiData);
        const bool offB = isNoteOff (b->midiData);
        if (offA != offB)
            return offA;
        return a->rowid < b->rowid;
    });

    struct OpenNote
    {
        std::int64_t tick = 0;
        std::int64_t velocity = 0;
    };
    // Holds the notes still sounding per channel and key, oldest in front. The map key is channel
    // * 128 + note, so channel nibble 1 with note 60 gives 188 and no two pairs share a queue.
    std::map<std::int32_t, std::deque<OpenNote>> open;
    std::vector<XmlNode> notes;
    for (const auto* row : rows)
    {
        const auto parts = midiParts (row->midiData);
        const auto nibble = parts.status >> 4;
        // The unsigned cast makes a negative value huge, so one comparison rejects both negative
        // rows and those with bits above the three bytes. Past this point note and velocity lie
        // within 0 to 127.
        if ((nibble != 8 && nibble != 9) || parts.note > 127 || parts.velocity > 127
            || (std::uint64_t) row->midiData > 0xFFFFFF)
        {
            countLunaFinding (counter, "luna_midi_other");
            continue;
        }
        const auto key = (std::int32_t) ((parts.status & 0x0F) * 128 + parts.note);
        auto& queue = open[key];
        if (! isNoteOff (row->midiData))
        {
            // An overlap is counted, yet the note is kept. Note-offs close the oldest first: ons
            // at 0 and 10 with offs at 20 and 30 give notes from 0 to 20 and from 10 to 30.
            if (! queue.empty())
                countLunaFinding (counter, "luna_midi_overlap");
            queue.push_back ({ row->tick, parts.velocity });
            continue;
        }
        if (queue.empty())
        {
            countLunaFinding (counter, "luna_midi_off_without_on");
            continue;
        }
        const auto on = queue.front();
        queue.pop_front();
        // A note that begins before 0 or ends past the clip's stop is dropped whole, not trimmed.
        // Its note-on has already left the queue, so it is not counted again as one without an
        // end.
        if (on.tick < 0 || on.tick >= row->tick || row->tick > clip.stop)
        {
            countLunaFinding (counter, "luna_midi_invalid_note");
            continue;
        }
        notes.push_back (makeXmlNode ("Note",
                                      { { "time", beatsText (on.tick) },
                                        { "duration", beatsText (row->tick - on.tick) },
                                        { "key", std::to_string (parts.note) },
                                        { "vel", midiValueText ((std::int32_t) on.velocity).value_or (std::string()) } },
                                      {}));
    }
    for (const auto& [key, queue] : open)
        countLunaFinding (counter, "luna_midi_on_without_off", (std::int64_t) queue.size());
    return makeXmlNode ("Notes", {}, std::move (notes));
}

// Uses the first output row that belongs to the track. A missing control0 leaves Volume out
// without a finding, whereas a missing row or an unusable pan is counted.
std::vector<XmlNode> convertLunaChannel (const LunaSession& session, const LunaTrack& track,
                                         LunaFindingCounter& counter)
{
    const auto output = std::find_if (session.outputs.begin(), session.outputs.end(),
                                      [&] (const LunaOutput& o) { return o.trackUid == track.uid; });
    if (output == session.outputs.end())
    {
        countLunaFinding (counter, "luna_pan_unknown");
        return {};
    }

    std::vector<XmlNode> elements;
    if (output->control0)
    {
        const auto decibels = parseNumberText (*output->control0);
        // Decibels become a linear factor: 0 gives 1, and -20 gives 0.1. Unreadable text gives 0
        // and is turned away below, as is a level so low that the power underflows to 0.
        const auto gain = decibels ? std::pow (10.0, *decibels / 20.0) : 0.0;
        if (decibels && std::isfinite (gain) && gain > 0)
            elements.push_back (makeXmlNode ("Volume", { { "unit", "linear" }, { "value", lunaNumberText (gain) } }, {}));
        else
            countLunaFinding (counter, "luna_volume_invalid");
    }

    const auto mode = output->control2 ? parseNumberText (*output->control2) : std::nullopt;
    const auto side = output->control3 ? parseNumberText (*output->control3) : std::nullopt;
    // Only two settings are translated, both with control2 at -1: control3 at -1 gives pan 0, and
    // at 1 gives 0.5. Everything else is counted and yields no Pan element.
    if (mode && side && *mode == -1.0 && (*side == -1.0 || *side == 1.0))
        elements.push_back (
            makeXmlNode ("Pan", { { "unit", "normalized" }, { "value", *side == -1.0 ? "0" : "0.5" } }, {}));
    else
        countLunaFinding (counter, "luna_pan_unknown");
    return elements;
}

} // namespace sarnik
