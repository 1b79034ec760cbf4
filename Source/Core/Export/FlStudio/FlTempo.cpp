/*
 * Puts the base tempo, base time signature, markers and tempo changes into FL Studio events. The
 * base tempo writer edits the template events in the shared write state and records there whether
 * the signature can be held; the marker writer reads that flag, so it has to run later. Tempo
 * changes take another path: their rows become points, the points replace those in a template
 * channel's automation event, and the channel, its link and a playlist clip come back together. A
 * change that does not fit drops the whole tempo clip with an omission, while the export goes on.
 */
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Formats/NumberText.h"
#include "Core/Plugins/PresetFiles.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
const char* const tempoItem = "Tempo changes";
const char* const cannotWrite = "Tempo change cannot be written to FL Studio";
const char* const outsideRange = "Tempo changes outside 60 to 180 BPM cannot be written to FL Studio";

void omit (ExportOmissions& omissions, std::string item, const char* reason)
{
    omissions.push_back ({std::move (item), reason, {}});
}

bool isKind (const TempoChangeRow& row, const char* kind)
{
    return row.kind.has_value() && *row.kind == kind;
}

// The denominator is written as 16 divided by it, so it has to divide 16 evenly: 8 gives 2, while
// 3 has no whole result. Zero is refused too, so callers may divide once this holds.
bool representable (std::int32_t numerator, std::int32_t denominator)
{
    return numerator <= 255 && (denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8
                                || denominator == 16);
}
} // namespace

// The clip stores a tempo as a fraction of the span from 60 to 180 BPM, so both limits are allowed
// and give 0 and 1.
bool isFlTempoChangeInRange (double tempo)
{
    return std::isfinite (tempo) && tempo >= 60.0 && tempo <= 180.0;
}

// Gives nothing when a field is absent, a number does not parse or the form is neither ramp nor
// jump. The range of the tempo is left to the callers.
std::optional<FlTempoPoint> readTempoPoint (const TempoChangeRow& row)
{
    if (! row.time.has_value() || ! row.tempo.has_value() || ! row.form.has_value())
        return std::nullopt;
    const auto time = parseNumberText (*row.time);
    const auto tempo = parseNumberText (*row.tempo);
    // The negated comparison refuses a NaN time along with negative ones.
    if (! time.has_value() || ! tempo.has_value() || ! (*time >= 0.0) || (*row.form != "ramp" && *row.form != "jump"))
        return std::nullopt;
    return FlTempoPoint{*time, *tempo, *row.form == "ramp"};
}

// Returns false only when the scaled tempo is not finite, which ends the export; a tempo out of
// range or an unsuitable signature is replaced and reported. The template events have to be loaded
// before.
bool writeFlBaseTempo (FlWriteState& state)
{
    const auto& timeline = state.timeline;
    // The event holds thousandths of a BPM: 128.5 BPM becomes 128500. A huge tempo can overflow to
    // infinity here, which the next test catches before the cast to an integer.
    auto t = roundFlHalfAway (timeline.tempo * 1000.0);
    if (! std::isfinite (t))
    {
        state.result.error = "Base tempo cannot be represented in FL Studio";
        return false;
    }
    if (t < 10000.0 || t > 522000.0)
    {
        t = t < 10000.0 ? 10000.0 : 522000.0;
        state.result.notices.push_back (
            "Base tempo is outside FL Studio's range of 10 to 522 BPM; the nearest limit was written");
    }
    state.signatureRepresentable = representable (timeline.numerator, timeline.denominator);
    auto n = timeline.numerator;
    auto d = timeline.denominator;
    // The first usable signature row at time 0 replaces the timeline's own signature, as it holds
    // from the first beat. Rows at later times are passed over.
    for (const auto& row : timeline.tempoChanges)
    {
        if (! isKind (row, "signature") || ! row.time.has_value())
            continue;
        const auto time = parseNumberText (*row.time);
        if (time.has_value() && *time == 0.0 && row.numerator >= 1 && row.numerator <= 255
            && (row.denominator == 2 || row.denominator == 4 || row.denominator == 8 || row.denominator == 16))
        {
            n = row.numerator;
            d = row.denominator;
            break;
        }
    }
    const bool ok = state.signatureRepresentable;
    for (auto& event : state.templateEvents)
    {
        // For 6/8 the two signature events get 6 and 16 / 8 = 2. When the timeline's signature
        // cannot be held, both get 4, which stands for 4/4.
        if (event.id == 0x9C)
            setFlEventValue (event, (std::uint32_t)t);
        else if (event.id == 0x11)
            setFlEventValue (event, ok ? (std::uint32_t)n : 4u);
        else if (event.id == 0x12)
            setFlEventValue (event, ok ? (std::uint32_t) (16 / d) : 4u);
    }
    if (! ok)
        omit (state.result.omissions, "Time signature", "Time signature cannot be written to FL Studio");
    return true;
}

// Each marker becomes a run of eight events, from its tick position to its name. An unusable
// position costs that marker alone: it is reported under its name and the loop goes on.
FlEventList writeFlMarkers (FlWriteState& state)
{
    const auto& timeline = state.timeline;
    const bool ok = state.signatureRepresentable;
    FlEventList out;
    for (const auto& marker : timeline.markers)
    {
        const auto ticks = beatsToFlTicks (marker.position, state.ppq);
        if (! ticks.has_value())
        {
            omit (state.result.omissions, marker.name, "Marker position is invalid");
            continue;
        }
        out.push_back (makeFlValueEvent (0x94, *ticks));
        out.push_back (makeFlValueEvent (0x21, ok ? (std::uint32_t)std::max (timeline.numerator, 0) : 4u));
        out.push_back (makeFlValueEvent (0x22, ok ? (std::uint32_t) (16 / timeline.denominator) : 4u));
        out.push_back (makeFlValueEvent (0x2E, 0));
        out.push_back (makeFlValueEvent (0x2D, 0));
        out.push_back (makeFlValueEvent (0xA8, 0));
        out.push_back (makeFlValueEvent (0x65, 0));
        out.push_back (makeFlDataEvent (0xCD, flUtf16Text (marker.name)));
    }
    return out;
}

// Returns a copy of the first channel block whose 0x15 event holds 5, from its 0x40 event up to
// the next 0x40 or 0x63. The list is empty when the template does not parse or has no such block.
FlEventList findFlAutomationChannel (const FlBytes& templateBytes)
{
    const auto parsed = FlpEventStreamParser (templateBytes);
    if (! parsed.error.empty())
        return {};
    const auto& events = parsed.events;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        if (events[i].id != 0x40)
            continue;
        auto end = i + 1;
        while (end < events.size() && events[end].id != 0x40 && events[end].id != 0x63)
            ++end;
        for (auto k = i + 1; k < end; ++k)
            if (events[k].id == 0x15)
            {
                if (events[k].payload.size() == 1 && events[k].payload[0] == 5)
                    return FlEventList (events.begin() + (std::ptrdiff_t)i, events.begin() + (std::ptrdiff_t)end);
                break;
            }
        // The loop's increment then lands on the event that ended this block, which may be the
        // 0x40 of the next one.
        i = end - 1;
    }
    return {};
}

// Joins the model's first 17 bytes, the song's points with their count, and whatever followed the
// model's own points. The payload is replaced at the very end, so a false return leaves the event
// as it was. The caller has to test the range of the starting tempo, since only the changes are
// tested here.
bool fillFlTempoAutomation (const ExportTimeline& timeline, std::int32_t ppq, FlEventEntry& automation,
                            std::uint32_t& largestTick, ExportOmissions& omissions, std::vector<std::string>* notices)
{
    const auto map = buildExportTempoCourse (timeline.tempoChanges, timeline.tempo, true);
    // The model's point count sits in bytes 17 to 20, so a payload of 20 bytes or fewer cannot be
    // read.
    if (! map.problems.empty() || automation.payload.size() <= 20)
    {
        omit (omissions, tempoItem, cannotWrite);
        return false;
    }
    // The clip's points ramp in straight lines, as the course's pieces do.
    if (notices != nullptr)
        *notices = tempoRampNotices (map);
    std::vector<FlTempoPoint> points{{0.0, timeline.tempo, false}};
    for (const auto& course : map.points)
    {
        const auto& row = *course.row;
        if (! isKind (row, "tempo"))
            continue;
        const auto point = readTempoPoint (row);
        if (! point.has_value() || point->tempo < 0.0)
        {
            omit (omissions, tempoItem, cannotWrite);
            return false;
        }
        if (! isFlTempoChangeInRange (point->tempo))
        {
            omit (omissions, tempoItem, outsideRange);
            return false;
        }
        // A row at 0 that repeats the starting tempo adds no point, but a ramp it starts still starts there.
        if (point->time == 0.0 && points.size() == 1 && point->tempo == timeline.tempo)
        {
            points.back().ramp = point->ramp;
            continue;
        }
        // Points are stored as distances from the one before, so time may not run backwards. Equal
        // times pass and give a distance of 0.
        if (point->time < points.back().time)
        {
            omit (omissions, tempoItem, cannotWrite);
            return false;
        }
        points.push_back (*point);
    }

    const auto& model = automation.payload;
    FlBytes data (model.begin(), model.begin() + 17);
    appendU32LE (data, (std::uint32_t)points.size());
    largestTick = 0;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const auto ticks = beatsToFlTicks (points[k].time, ppq);
        if (! ticks.has_value())
        {
            omit (omissions, tempoItem, cannotWrite);
            return false;
        }
        largestTick = std::max (largestTick, *ticks);
        // A point takes 24 bytes: the beats since the previous point, the tempo as a fraction,
        // four zero bytes and four single bytes. 150 BPM gives (150 - 60) / 120 = 0.75.
        appendF64LE (data, k == 0 ? 0.0 : points[k].time - points[k - 1].time);
        appendF64LE (data, (points[k].tempo - 60.0) / 120.0);
        appendU32LE (data, 0);
        // This byte describes the stretch leading to the point, while ramp is kept on the row
        // where the stretch starts, so it is read from the point before.
        data.push_back (k == 0 ? 2 : (points[k - 1].ramp ? 0 : 2));
        data.push_back (0);
        data.push_back (0);
        data.push_back (k == 0 ? 0 : 2);
    }
    const std::uint64_t ownPoints = (std::uint64_t)model[17] | ((std::uint64_t)model[18] << 8)
                                    | ((std::uint64_t)model[19] << 16) | ((std::uint64_t)model[20] << 24);
    // Finds where the model's points end: with 2 of them, 21 + 24 * 2 = 69. A count that reaches
    // past the payload leaves the tail out.
    const auto tail = 21 + 24 * ownPoints;
    if (tail <= model.size())
        data.insert (data.end(), model.begin() + (std::ptrdiff_t)tail, model.end());
    automation.payload = std::move (data);
    automation.lengthPrefix.clear();
    return true;
}

FlBytes makeFlTempoClipItem (std::int32_t channelNumber, std::int32_t playlistTrack, std::uint32_t length,
                             std::int32_t itemId)
{
    FlBytes item;
    appendU32LE (item, 0);
    appendU16LE (item, 0x5000);
    appendU16LE (item, (std::uint16_t)channelNumber);
    appendU32LE (item, length);
    // Playlist tracks count down from 499: track 0 is stored as 499 and track 12 as 487. A track
    // above 499 would wrap in this 16-bit field, so the caller refuses it.
    appendU16LE (item, (std::uint16_t) (499 - playlistTrack));
    appendU16LE (item, 0);
    item.insert (item.end(), {0x78, 0x00, 0x40, 0x00, 0x40, 0x64, 0x80, 0x80});
    appendF32LE (item, -1.0f);
    appendF32LE (item, -1.0f);
    appendU32LE (item, (std::uint32_t)itemId);
    // Zeros fill the gaps between fixed offsets: 36 bytes are used so far, the double goes at 64
    // and the record ends at 80.
    item.resize (64, 0);
    appendF64LE (item, 1.0);
    item.resize (80, 0);
    return item;
}

// Returns with written false when the tempo is not automated or something cannot be held; the
// second case adds one omission. The checks come before out is filled, so no half-built channel is
// handed back.
FlTempoChannel writeFlTempoChanges (const ExportTimeline& timeline, const FlBytes& tempoTemplate, std::int32_t ppq,
                                    std::int32_t channelNumber, std::int32_t playlistTrack, std::uint64_t ticksPerBar,
                                    std::int32_t itemId, ExportOmissions& omissions)
{
    FlTempoChannel out;
    if (! timeline.tempoAutomated)
        return out;
    if (playlistTrack >= 500)
    {
        omit (omissions, tempoItem, "Track index cannot be represented in FL Studio");
        return out;
    }
    if (! isFlTempoChangeInRange (timeline.tempo))
    {
        omit (omissions, tempoItem, outsideRange);
        return out;
    }
    const auto block = findFlAutomationChannel (tempoTemplate);
    // Points into block, as link points into parsed, so both lists have to stay unchanged until
    // the copies below are made.
    const FlEventEntry* automation = nullptr;
    for (const auto& event : block)
        if (event.id == 0xEA)
        {
            automation = &event;
            break;
        }
    const FlEventEntry* link = nullptr;
    const auto parsed = FlpEventStreamParser (tempoTemplate);
    for (const auto& event : parsed.events)
        if (event.id == 0xE3 && event.payload.size() == 20)
        {
            link = &event;
            break;
        }
    if (block.empty() || automation == nullptr || automation->payload.size() <= 20 || link == nullptr)
    {
        omit (omissions, tempoItem, cannotWrite);
        return out;
    }
    auto filled = *automation;
    std::uint32_t largest = 0;
    std::vector<std::string> notices;
    if (! fillFlTempoAutomation (timeline, ppq, filled, largest, omissions, &notices))
        return out;
    out.notices = std::move (notices);

    out.channelEvents = copyFlChannelBlock (block, channelNumber, "Tempo");
    for (auto& event : out.channelEvents)
        if (event.id == 0xEA)
        {
            event = filled;
            break;
        }
    out.linkEvent = *link;
    // The link names its channel in bytes 2 and 3, low byte first: channel 300 is stored as 44 and
    // 1.
    out.linkEvent.payload[2] = (std::uint8_t) (channelNumber & 0xFF);
    out.linkEvent.payload[3] = (std::uint8_t) ((channelNumber >> 8) & 0xFF);
    out.channelNumber = channelNumber;
    // The clip runs a tick past its last point: a point on the clip's end is past it, and the
    // last change would not play.
    const auto length = (std::uint32_t)std::min<std::uint64_t> (
        std::max<std::uint64_t> (ticksPerBar, (std::uint64_t)largest + 1), 4294967295ull);
    // At 96 ticks per beat in 4/4, a last change at beat 8 gives a length of max (384, 768 + 1) =
    // 769.
    out.item = makeFlTempoClipItem (channelNumber, playlistTrack, length, itemId);
    out.written = true;
    return out;
}

// Asks of the project what writeFlTempoChanges asks of the timeline, without writing or reporting,
// so the two have to be kept in step.
bool checkFlTempoRange (const Project& project)
{
    if (! project.tempoAutomated)
        return true;
    // The tempo clip takes a playlist track of its own, so a project with 500 tracks is turned
    // down.
    if (! tempoChangesKnown (project) || ! project.tempo.has_value() || project.tracks.size() >= 500)
        return false;
    const auto tempo = parseNumberText (*project.tempo);
    if (! tempo.has_value() || ! isFlTempoChangeInRange (*tempo))
        return false;
    const auto map = buildExportTempoCourse (project.tempoChanges, *tempo, true);
    if (! map.problems.empty())
        return false;
    double previous = 0.0;
    for (const auto& course : map.points)
    {
        const auto& row = *course.row;
        if (! isKind (row, "tempo"))
            continue;
        const auto point = readTempoPoint (row);
        if (! point.has_value() || ! isFlTempoChangeInRange (point->tempo) || point->time < previous)
            return false;
        previous = point->time;
    }
    return true;
}

} // namespace sarnik
