/*
 * Turns the event lines of one source block into notes and curves timed in quarter notes.
 * readReaperMidi takes the resolution from HASDATA, then walks the lines in file order, because
 * their times are steps that add up. Note-ons wait by channel and key until a note-off closes
 * them. Pressures, controllers and pitch bend go through addCurvePoint, which hands back the
 * curve's index, so that an ENV line right after can shape the point just added. Bent curves are
 * removed only after the walk, since removing them earlier would shift the stored indices.
 */
#include "Core/Readers/Reaper/ReaperMidi.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <algorithm>
#include <unordered_map>

namespace sarnik
{
namespace
{
// The largest size_t, which is no index into the curves: an ENV line that meets it has no point to
// act on.
constexpr std::size_t noCurve = (std::size_t)-1;

// First part of the curve key. It keeps controller 7 and key pressure on key 7 of channel 0 apart,
// as (0, 0, 7) and (1, 0, 7). Any text not named here shares 3 with pitchBend.
int expressionIndex (const std::string& expression)
{
    if (expression == "channelController")
        return 0;
    if (expression == "polyPressure")
        return 1;
    if (expression == "channelPressure")
        return 2;
    return 3;
}

std::string lineMessage (const ReaperNode& node, const char* what)
{
    return "line " + std::to_string (node.line) + ": " + what;
}

/** What strtol with base 16 reads over the whole token (an optional sign and
    "0x"), when it lies in 0 to 255. */
std::optional<int> hexByte (std::string_view token)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    // "0x" counts as a prefix only when a digit follows, as strtol reads it.
    if (i + 2 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X') &&
        hexDigitValue (token[i + 2]) >= 0)
        i += 2;
    // An empty token or a lone sign has no digits and is refused, where the loop below would leave
    // a value of 0.
    if (i == token.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < token.size(); ++i)
    {
        const int digit = hexDigitValue (token[i]);
        if (digit < 0)
            return std::nullopt;
        // The cap keeps a long token from overflowing; a capped value stays above 255 and is
        // refused below.
        value = std::min<std::int64_t> (value * 16 + digit, 1 << 20);
    }
    if (negative)
        value = -value;
    if (value < 0 || value > 255)
        return std::nullopt;
    return (int)value;
}

// A note-on not yet closed; its channel and key are in the map key, its time is in quarter notes.
struct Waiting
{
    double time = 0.0;
    int velocity = 0;
    bool muted = false;
};
} // namespace

// The 0 returned on failure is also a valid byte, so callers must test the error, which is left
// untouched on success and has to be empty before the call.
int readMidiByte (const ReaperNode& event, std::size_t index, std::string& error)
{
    if (index >= event.tokens.size())
    {
        error = lineMessage (event, "MIDI byte is missing");
        return 0;
    }
    const auto value = hexByte (event.tokens[index]);
    if (!value)
    {
        error = lineMessage (event, "MIDI byte is invalid");
        return 0;
    }
    return *value;
}

void addCurvePoint (ReaperMidiSource& midi, const std::string& expression, int channel, int controller, double time,
                    int value, bool pitchBend, std::size_t& current)
{
    // Made before the curve is looked up, so that a value without a text leaves no empty curve
    // behind and does not change the current one.
    auto text = pitchBend ? pitchBendText (value) : midiValueText (value);
    if (!text)
    {
        ++midi.skippedEvents;
        return;
    }
    const auto key = std::make_tuple (expressionIndex (expression), channel, controller);
    auto found = midi.curveIndex.find (key);
    if (found == midi.curveIndex.end())
    {
        ReaperMidiCurve curve;
        curve.expression = expression;
        curve.channel = channel;
        curve.controller = controller;
        midi.curves.push_back (std::move (curve));
        // Stored as an index, since a pointer would dangle when the vector grows.
        found = midi.curveIndex.emplace (key, midi.curves.size() - 1).first;
    }
    auto& curve = midi.curves[found->second];
    curve.points.push_back ({time, std::move (*text), "hold"});
    current = found->second;
}

bool readReaperMidi (const ReaperNode& source, ReaperMidiSource& midi, std::string& error)
{
    const auto* hasData = source.child ("HASDATA");
    // Older projects give the ticks per quarter note without the "QN" after them.
    if (hasData == nullptr || hasData->tokens.size() < 2 || hasData->tokens[0] != "1" ||
        (hasData->tokens.size() >= 3 && hasData->tokens[2] != "QN"))
    {
        error = lineMessage (source, "HASDATA QN is missing");
        return false;
    }
    const double ppqValue = hasData->number (1, error);
    if (!error.empty())
        return false;
    // The lower bound keeps the divisor of every event time above zero, the upper one makes the
    // cast to 32 bits fit.
    const auto ppq = truncatedInRange (ppqValue, 1, INT32_MAX);
    if (!ppq)
    {
        error = lineMessage (*hasData, "PPQ is invalid");
        return false;
    }
    midi.ticksPerQuarter = (std::int32_t)*ppq;
    if (const auto* pool = source.child ("POOLEDEVTS"); pool != nullptr && !pool->tokens.empty())
        midi.poolId = std::string (pool->tokens[0]);

    static const std::string channelController = "channelController", polyPressure = "polyPressure",
                             channelPressure = "channelPressure", pitchBend = "pitchBend";
    std::unordered_map<int, std::vector<Waiting>> waiting;
    std::size_t current = noCurve;
    double ticks = 0.0;
    const double quarter = (double)midi.ticksPerQuarter;

    for (const auto& line : source.children)
    {
        const auto name = line.name;
        // Acts on the last point of the current curve, which exists because addCurvePoint sets the
        // index only after adding one. "0" leaves the point on hold, "1" makes it linear, and any
        // other shape marks the whole curve for removal.
        if (name == "ENV")
        {
            if (current != noCurve && !line.tokens.empty())
            {
                auto& curve = midi.curves[current];
                if (line.tokens[0] == "1")
                    curve.points.back().interpolation = "linear";
                else if (line.tokens[0] != "0")
                    curve.bent = true;
            }
            continue;
        }
        // Any line other than ENV breaks the link to the last point, even one skipped below;
        // otherwise a later ENV line would reshape the wrong point.
        current = noCurve;
        // Lets through a single letter or a letter followed by "m", the muted form: "E" and "em"
        // pass, "Ex" does not.
        if (name.empty() || name.size() > 2 || (name.size() == 2 && name[1] != 'm'))
            continue;
        const char kindLetter = name[0];
        const bool event = kindLetter == 'E' || kindLetter == 'e';
        if (!event && kindLetter != 'X' && kindLetter != 'x')
            continue;
        const bool muted = name.size() == 2;

        // Token 0 is the step from the previous event line. It is added before the event is
        // judged, because a dropped event still moves the time. At 960 ticks per quarter, two
        // steps of 480 give the times 0.5 and 1.
        ticks += line.number (0, error);
        if (!error.empty())
            return false;
        // The running sum is tested, not the single step.
        if (ticks < 0.0)
        {
            error = lineMessage (line, "MIDI time is invalid");
            return false;
        }
        const double time = ticks / quarter;
        // Overwritten by each event line, so an event that yields no note or point still extends
        // the source.
        midi.length = time;
        if (!event)
        {
            ++midi.skippedEvents;
            continue;
        }

        const int status = readMidiByte (line, 1, error);
        if (!error.empty())
            return false;
        // System messages and data bytes in the status place are never taken
        // over; they are counted before their data bytes are looked for, so a
        // short one does not cost the whole source.
        if (status < 0x80 || status >= 0xF0)
        {
            ++midi.skippedEvents;
            continue;
        }
        const int data1 = readMidiByte (line, 2, error);
        if (!error.empty())
            return false;
        const int channel = status & 0x0F;
        const int kind = status & 0xF0;
        // Program changes carry one data byte, so they are counted before a second one is asked
        // for and reported as missing.
        if (kind == 0xC0)
        {
            ++midi.skippedEvents;
            continue;
        }
        // Channel pressure also has a single data byte and must be finished before data2 is read.
        if (kind == 0xD0)
        {
            if (muted)
                ++midi.mutedEvents;
            else if (data1 > 127)
                ++midi.skippedEvents;
            else
                addCurvePoint (midi, channelPressure, channel, -1, time, data1, false, current);
            continue;
        }

        // The kinds left carry two data bytes. Pitch bend joins them as data1 + 128 * data2, so 0
        // and 64 give 8192, the middle of its range.
        const int data2 = readMidiByte (line, 3, error);
        if (!error.empty())
            return false;
        // All Notes Off on channel 0 with value 0 is passed over uncounted; it has already set the
        // length above. It closes no waiting note.
        if (status == 0xB0 && data1 == 0x7B && data2 == 0x00)
            continue;

        if (kind == 0x80 || kind == 0x90)
        {
            if (data1 > 127 || data2 > 127)
            {
                ++midi.skippedEvents;
                continue;
            }
            // Unique because data1 is at most 127 here: channel 2 with key 60 gives 316.
            const int key = channel * 128 + data1;
            // A note-on with velocity 0 falls through and closes notes like a note-off, but sets
            // no release velocity.
            if (kind == 0x90 && data2 >= 1)
            {
                waiting[key].push_back ({time, data2, muted});
                continue;
            }
            const auto found = waiting.find (key);
            if (found == waiting.end())
                continue;
            // One note-off closes all notes waiting on its key: starts at 0 and 1 with an off at 2
            // give lengths 2 and 1. Whether a note is muted depends on its note-on alone.
            for (const auto& on : found->second)
            {
                if (on.muted)
                {
                    ++midi.mutedNotes;
                    continue;
                }
                ReaperMidiNote note;
                note.start = on.time;
                note.duration = time - on.time;
                note.channel = channel;
                note.key = data1;
                note.velocity = on.velocity;
                if (kind == 0x80)
                    note.releaseVelocity = data2;
                midi.notes.push_back (note);
            }
            waiting.erase (found);
            continue;
        }

        // 0xA0, 0xB0 and 0xE0.
        if (muted)
            ++midi.mutedEvents;
        else if (data1 > 127 || data2 > 127)
            ++midi.skippedEvents;
        else if (kind == 0xB0)
            addCurvePoint (midi, channelController, channel, data1, time, data2, false, current);
        else if (kind == 0xA0)
            addCurvePoint (midi, polyPressure, channel, data1, time, data2, false, current);
        else
            addCurvePoint (midi, pitchBend, channel, -1, time, data1 + 128 * data2, true, current);
    }

    // Notes without a note-off have no length; they are counted, muted ones included, and not
    // added to the notes.
    for (const auto& [key, list] : waiting)
        midi.openNotes += (std::int32_t)list.size();

    const auto before = midi.curves.size();
    midi.curves.erase (std::remove_if (midi.curves.begin(), midi.curves.end(),
                                       [] (const ReaperMidiCurve& curve) { return curve.bent; }),
                       midi.curves.end());
    midi.bentCurves = (std::int32_t) (before - midi.curves.size());
    // The removal has shifted the positions, so the stored indices no longer fit.
    midi.curveIndex.clear();
    return true;
}

} // namespace sarnik
