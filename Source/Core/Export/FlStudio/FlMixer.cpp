/*
 * Maps the timeline's tracks and project channels onto FL Studio mixer inserts, channel levels,
 * effect slots and time signature events. writeFlMixerRouting drives the mixer work: it finds the
 * bus behind each channel, accepts effects, gives tracks with effects a bus of their own, then
 * patches the existing insert events. FlMixerRouting is shared by those steps and numbers buses in
 * the order they are first asked for, which decides who gets one of the sixteen inserts. The
 * returned track set must go to writeFlChannelLevels, so that a track's level is applied on its
 * insert or its channel, not on both.
 */
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Export/PluginDefaults.h"
#include "Core/Formats/NumberText.h"
#include "Core/Plugins/PresetFiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace sarnik
{
namespace
{
const char* const limitedVolume = "Volume was limited to what FL Studio can hold";
const char* const auNotice = "FL Studio export: Audio Units only run in FL Studio on a Mac, and FL Studio can crash "
                             "when saving a project whose Audio Unit is not installed";
// Inserts besides the master, which is insert 0. Buses 0 to 15 become inserts 1 to 16, so the
// event list needs at least seventeen 0xEC events before the inserts are written.
constexpr std::int32_t flInserts = 16;

void omit (ExportOmissions& omissions, std::string item, std::string reason)
{
    omissions.push_back ({std::move (item), std::move (reason), {}});
}

// Absent text gives no number, and writeLevels takes a missing number as "leave this level as it
// is".
std::optional<double> numberOf (const OptionalText& text)
{
    return text.has_value() ? parseNumberText (*text) : std::nullopt;
}

struct FlMixerBus
{
    std::string name;
    std::optional<double> volume;
    std::optional<double> pan;
    // Index in buses of the bus this one plays into; -1 is the master.
    std::int32_t target = -1;
    // True while busFor is still following the chain that starts or passes here, which is how a
    // circle is recognised.
    bool inProgress = false;
};

/** One link of a chain of destinations: a track, a project channel, or the master. */
struct BusLink
{
    enum class Kind
    {
        master,
        track,
        channel
    } kind = Kind::master;
    // Index into timeline.tracks or timeline.channels, depending on the kind; it has no meaning
    // for the master, which is what a default BusLink stands for.
    std::size_t index = 0;
};

// Makes buses on demand and remembers them by key, so senders to one destination share one bus.
// Buses are appended and not reordered, so an index stays valid as the list grows, while a
// reference into it would not.
class FlMixerRouting
{
public:
    FlMixerRouting (const ExportTimeline& plan) : timeline (plan), tree (buildExportTrackTree (plan.tracks))
    {
        // The first two tracks of each id: a destination names the first that is not the sender.
        for (std::size_t t = 0; t < plan.tracks.size(); ++t)
            if (auto& list = tracksOfId[plan.tracks[t].id]; list.size() < 2)
                list.push_back (t);
    }

    // Held by reference, so the timeline must outlive the routing.
    const ExportTimeline& timeline;
    ExportTrackTree tree;
    std::vector<FlMixerBus> buses;
    std::map<std::string, std::int32_t> busOfKey;
    FlMixerBus master;
    std::unordered_map<std::string, std::vector<std::size_t>> tracksOfId;

    std::int32_t busForTrack (std::size_t track) { return busFor ({BusLink::Kind::track, track}); }

    /** The bus a track's channel plays into when it has none of its own. */
    std::int32_t trackBusTarget (std::size_t track) { return busFor (targetOfTrack (track)); }

    /** The bus of a link, made with the buses of the chain behind it. Walked
        without recursion, so that a chain as long as the track list costs no
        stack; a chain that leads back to a bus being made ends at the master. */
    std::int32_t busFor (BusLink link)
    {
        // The buses made on this walk, sender first. Their targets can only be filled in once the
        // end of the chain is known. For a new chain A, B, C, master, the buses are 0, 1 and 2;
        // going backwards, 2 gets target -1, 1 gets 2, 0 gets 1, and 0 is returned.
        std::vector<std::int32_t> made;
        std::int32_t value = -1;
        for (;;)
        {
            if (link.kind == BusLink::Kind::master)
                break;
            const auto& channels = timeline.channels;
            // The project's master channel gets no bus: its levels are put on insert 0 by
            // writeFlMixerRouting.
            if (link.kind == BusLink::Kind::channel && channels[link.index].role.value_or ("") == "master")
                break;
            const auto key = keyOf (link);
            if (const auto found = busOfKey.find (key); found != busOfKey.end())
            {
                // A finished bus is joined as it stands. One still in progress belongs to this
                // same walk, so joining it would close a circle: with A into B into A, B plays
                // into the master and A into B.
                value = buses[(std::size_t)found->second].inProgress ? -1 : found->second;
                break;
            }
            const auto index = (std::int32_t)buses.size();
            buses.push_back (newBus (link));
            buses.back().inProgress = true;
            // The key must be known before the walk moves on, or a circle would keep making new
            // buses.
            busOfKey.emplace (key, index);
            made.push_back (index);
            link = link.kind == BusLink::Kind::track ? targetOfTrack (link.index) : targetOfChannel (link.index);
        }
        for (auto it = made.rbegin(); it != made.rend(); ++it)
        {
            auto& bus = buses[(std::size_t)*it];
            bus.target = value;
            bus.inProgress = false;
            value = *it;
        }
        return value;
    }

private:
    // Tracks are keyed by index, so two tracks with one id get separate buses; channels are keyed
    // by id, so channels with one id share a bus. The prefix keeps track 3 and a channel with id
    // "3" apart.
    std::string keyOf (const BusLink& link) const
    {
        return link.kind == BusLink::Kind::track ? "t" + std::to_string (link.index)
                                                 : "c" + timeline.channels[link.index].id;
    }

    FlMixerBus newBus (const BusLink& link) const
    {
        FlMixerBus bus;
        if (link.kind == BusLink::Kind::track)
        {
            const auto& track = timeline.tracks[link.index];
            bus.name = track.name;
            bus.volume = track.volume;
            bus.pan = track.pan;
        }
        else
        {
            const auto& channel = timeline.channels[link.index];
            bus.name = channel.name.value_or ("");
            bus.volume = numberOf (channel.volume);
            bus.pan = numberOf (channel.pan);
        }
        return bus;
    }

    // An empty destination means the parent group, or the master at top level. A destination that
    // is set but matches nothing goes to the master, not to the parent. Channels are searched
    // before tracks, so a channel wins when both have the id.
    BusLink targetOfTrack (std::size_t index) const
    {
        const auto& track = timeline.tracks[index];
        if (track.destination.empty())
        {
            const auto parent = tree.parent[index];
            return parent >= 0 ? BusLink{BusLink::Kind::track, (std::size_t)parent} : BusLink{};
        }
        for (std::size_t c = 0; c < timeline.channels.size(); ++c)
            if (timeline.channels[c].id == track.destination)
                return {BusLink::Kind::channel, c};
        // Two candidates per id are enough: if the first is the sender itself, the second cannot
        // be.
        if (const auto found = tracksOfId.find (track.destination); found != tracksOfId.end())
            for (const auto t : found->second)
                if (t != index)
                    return {BusLink::Kind::track, t};
        return {};
    }

    // Follows the same order as for tracks, but skips the channel itself. The first track of an id
    // will do here, because the sender is not a track.
    BusLink targetOfChannel (std::size_t index) const
    {
        const auto& destination = timeline.channels[index].destination;
        if (! destination.has_value() || destination->empty())
            return {};
        for (std::size_t c = 0; c < timeline.channels.size(); ++c)
            if (c != index && timeline.channels[c].id == *destination)
                return {BusLink::Kind::channel, c};
        if (const auto found = tracksOfId.find (*destination); found != tracksOfId.end())
            return {BusLink::Kind::track, found->second.front()};
        return {};
    }
};

// Bus 0 is insert 1 and bus 15 is insert 16. The master and buses past the last insert both give
// 0, but the latter are also noted in the set, so the caller can report them once each.
std::int32_t flInsertOfBus (std::int32_t bus, std::set<std::int32_t>& unroutable)
{
    if (bus < 0)
        return 0;
    if (bus < flInserts)
        return bus + 1;
    unroutable.insert (bus);
    return 0;
}

// Values that are missing, negative or not a number leave the parameter as it was in the events.
// Mixer volume may reach 16000, a gain of about 1.9, before it is limited and reported.
void writeLevels (FlEventEntry& params, std::int32_t insert, const FlMixerBus& bus, ExportOmissions& omissions)
{
    if (bus.volume.has_value() && *bus.volume >= 0.0)
    {
        bool limited = false;
        setFlMixerParam (params, 192, insert, (std::int32_t)flVolumeFromGain (*bus.volume, 16000, limited));
        if (limited)
            omit (omissions, bus.name, limitedVolume);
    }
    // Pan runs from 0 to 1 with the centre at 0.5, while the mixer parameter is signed: 0 gives
    // -6400, 0.5 gives 0 and 1 gives 6400.
    if (bus.pan.has_value() && *bus.pan >= 0.0 && *bus.pan <= 1.0)
        setFlMixerParam (params, 193, insert, (std::int32_t)roundFlHalfAway (*bus.pan * 12800.0) - 6400);
}

void writeFlInsertLevelsAndRouting (FlMixerRouting& routing, FlEventList& events, std::set<std::int32_t>& unroutable,
                                    FlWriteResult& result)
{
    std::vector<std::size_t> inserts;
    FlEventEntry* params = nullptr;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == 0xEC)
            inserts.push_back (i);
        else if (events[i].id == 0xE1 && params == nullptr)
            params = &events[i];
    // Nothing is patched unless the master and all sixteen inserts are present, since inserts is
    // indexed up to 16 below.
    if (inserts.size() <= (std::size_t)flInserts || params == nullptr)
        return;
    writeLevels (*params, 0, routing.master, result.omissions);

    // Names are collected and inserted after the loop: inserting at once would shift the positions
    // in inserts and invalidate the params pointer into events.
    std::vector<std::pair<std::size_t, FlEventEntry>> names;
    for (std::int32_t k = 0; k < (std::int32_t)routing.buses.size() && k < flInserts; ++k)
    {
        const auto& bus = routing.buses[(std::size_t)k];
        const auto n = k + 1;
        const auto target = flInsertOfBus (bus.target, unroutable);
        for (auto i = inserts[(std::size_t)n]; i < events.size(); ++i)
            if (events[i].id == 0xEB)
            {
                // The payload has one byte per insert up to the target, and just the last is set:
                // target 0 gives {1}, target 3 gives {0, 0, 0, 1}.
                events[i].payload.assign ((std::size_t)target + 1, 0);
                events[i].payload.back() = 1;
                // The stored prefix belonged to the old payload, whose size may have been
                // different.
                events[i].lengthPrefix.clear();
                break;
            }
        writeLevels (*params, n, bus, result.omissions);
        if (! bus.name.empty())
            names.emplace_back (inserts[(std::size_t)n], makeFlDataEvent (0xCC, flUtf16Text (bus.name)));
    }
    // Inserted from the back, so that the positions still waiting, which all lie further forward,
    // stay correct.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        events.insert (events.begin() + (std::ptrdiff_t)it->first, std::move (it->second));
}

/** The plugin left out, with the track it sat on: plugins of one name on several tracks stay apart. */
void reportFlPluginRefusal (FlWriteResult& result, const ExportTimeline& timeline, const PluginStateRecord& record,
                            const std::string& reason)
{
    ++result.pluginsOmitted;
    result.pluginsRefused.push_back (&record);
    result.omissions.push_back ({record.name, reason, flPluginLocation (timeline, record)});
}

void writeFlEffectSlots (FlMixerRouting& routing, const std::vector<FlEffectSlot>& slots, FlEventList& events,
                         FlWriteResult& result)
{
    // Searched afresh, because the insert names may have moved the 0xEC events since the routing
    // was written.
    std::vector<std::size_t> inserts;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == 0xEC)
            inserts.push_back (i);
    std::vector<std::pair<std::size_t, FlEventList>> runs;
    bool audioUnit = false;
    for (const auto& slot : slots)
    {
        const auto found = routing.busOfKey.find ("t" + std::to_string (slot.trackIndex));
        bool placed = false;
        // Needs a bus of the track's own on one of the sixteen inserts; an effect whose track came
        // too late for one is reported below.
        if (found != routing.busOfKey.end() && found->second <= 15 && inserts.size() >= 17)
        {
            const auto n = (std::size_t)found->second + 1;
            // Stops at the next insert's 0xEC event, so that an effect cannot land in the same
            // slot of another insert.
            const auto end = n + 1 < inserts.size() ? inserts[n + 1] : events.size();
            for (auto i = inserts[n]; i < end; ++i)
            {
                const auto& p = events[i].payload;
                // The 0x62 event carries the slot number in two bytes; the plugin's events go
                // directly in front of it.
                if (events[i].id == 0x62 && p.size() == 2 && p[0] == slot.slot && p[1] == 0)
                {
                    runs.emplace_back (i, makeFlEffectSlotEvents ((std::int32_t)n, slot.slot, slot.wrapperData));
                    ++result.pluginsIncluded;
                    result.pluginsHeld.push_back (slot.record);
                    // What the report says of a plugin it says of one the file holds.
                    const auto& trackName = routing.timeline.tracks[(std::size_t) slot.trackIndex].name;
                    if (playsWithDefaults (*slot.record))
                        result.notices.push_back (defaultSettingsNotice (*slot.record, trackName));
                    if (auto notice = flControllerLeftOutNotice (*slot.record, trackName); ! notice.empty())
                        result.notices.push_back (std::move (notice));
                    audioUnit = audioUnit || slot.audioUnit;
                    placed = true;
                    break;
                }
            }
        }
        if (! placed)
        {
            ++result.pluginsOmitted;
            result.pluginsRefused.push_back (slot.record);
            result.omissions.push_back ({slot.record->name, "FL Studio export: no free mixer track for the effect",
                                         flPluginLocation (routing.timeline, *slot.record)});
        }
    }
    // Highest position first, so that no insertion shifts one still to come.
    std::stable_sort (runs.begin(), runs.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [at, run] : runs)
        events.insert (events.begin() + (std::ptrdiff_t)at, run.begin(), run.end());
    // Once per result is enough, however many Audio Units were placed.
    if (audioUnit && std::find (result.notices.begin(), result.notices.end(), auNotice) == result.notices.end())
        result.notices.push_back (auNotice);
}
} // namespace

// A logarithmic curve on which gain 0 gives 0 and gain 1 gives 12800; a gain of 0.5 gives log 6 /
// log 11 * 12800, about 9564.
std::uint32_t flVolumeFromGain (double gain, std::uint32_t maximum, bool& limited)
{
    const auto v = roundFlHalfAway (std::log (10.0 * gain + 1.0) / std::log (11.0) * 12800.0);
    // Written as a negated comparison so that a result that is not a number also counts as limited
    // and never reaches the cast below.
    limited = ! (v <= (double)maximum);
    if (limited)
        return maximum;
    return v > 0.0 ? (std::uint32_t)v : 0u;
}

// Overwrites the value of the first matching 12-byte record: byte 4 is the kind, bytes 6 and 7 the
// insert's index, bytes 8 to 11 the value, low byte first. No record is added, so without a match
// the payload stays unchanged.
void setFlMixerParam (FlEventEntry& params, std::uint8_t kind, std::int32_t insert, std::int32_t value)
{
    auto& p = params.payload;
    // Inserts are 64 apart: insert 4 gives 0x7100, found as the bytes 0x00, 0x71.
    const auto index = (std::uint32_t) (0x7000 + 64 * insert);
    for (std::size_t at = 0; at + 12 <= p.size(); at += 12)
        if (p[at + 4] == kind && p[at + 5] == 31 && p[at + 6] == (index & 0xFF) && p[at + 7] == ((index >> 8) & 0xFF))
        {
            for (int i = 0; i < 4; ++i)
                p[at + 8 + (std::size_t)i] = (std::uint8_t) ((std::uint32_t)value >> (8 * i));
            return;
        }
}

// The events of one loaded effect, in the order they are inserted. Only the insert, the slot and
// the wrapper data differ from one effect to the next.
FlEventList makeFlEffectSlotEvents (std::int32_t insert, std::int32_t slot, const FlBytes& wrapperData)
{
    FlEventList run;
    run.push_back (makeFlDataEvent (0xC9, flUtf16Text ("Fruity Wrapper")));
    FlBytes head;
    for (const std::uint32_t value : {(std::uint32_t)insert, (std::uint32_t)slot, 2u, 0u, 320u, 0u, 0u, 0u, 0u, 61u, 128u,
                                      617u, 383u})
        appendU32LE (head, value);
    run.push_back (makeFlDataEvent (0xD4, std::move (head)));
    run.push_back (makeFlValueEvent (0x9B, 0));
    run.push_back (makeFlValueEvent (0x80, 0x484848));
    run.push_back (makeFlValueEvent (0x29, 0));
    run.push_back (makeFlDataEvent (0xD5, wrapperData));
    return run;
}

// Accepts effects in order of position and numbers them per track from 0 to 9. A refused effect
// takes no number, so if the second of three is refused, the third gets slot 1. The slots point at
// records inside the timeline, which must stay alive and unmoved while they are used.
std::vector<FlEffectSlot> collectFlEffects (const ExportTimeline& timeline, const std::set<std::int32_t>& channelTracks,
                                            FlWriteResult& result)
{
    std::vector<const PluginStateRecord*> effects;
    for (const auto& record : timeline.pluginStates)
        if (record.role == "audioFX")
            effects.push_back (&record);
    // Stable, so that effects with equal positions keep their order in the timeline.
    std::stable_sort (effects.begin(), effects.end(),
                      [] (const PluginStateRecord* a, const PluginStateRecord* b) { return a->position < b->position; });
    std::map<std::int32_t, std::int32_t> accepted;
    std::vector<FlEffectSlot> slots;
    for (const auto* record : effects)
    {
        if (! record->omission.empty())
        {
            reportFlPluginRefusal (result, timeline, *record, record->omission);
            continue;
        }
        std::int32_t track = -1;
        if (! record->trackKey.empty())
            for (std::size_t t = 0; t < timeline.tracks.size() && track < 0; ++t)
                if (timeline.tracks[t].id == record->trackKey)
                    track = (std::int32_t)t;
        // An effect needs a track that has an instrument or audio channel, as that channel is what
        // plays through the insert.
        if (track < 0 || channelTracks.count (track) == 0)
        {
            reportFlPluginRefusal (result, timeline, *record, "FL Studio export: the effect's track has no channel");
            continue;
        }
        if (record->format != "au" && record->format != "vst3")
        {
            reportFlPluginRefusal (result, timeline, *record,
                                   "FL Studio export: only Audio Unit and VST3 effects are supported");
            continue;
        }
        std::string error;
        auto data = buildFlPluginWrapperData (*record, error);
        if (data.empty())
        {
            reportFlPluginRefusal (result, timeline, *record, error);
            continue;
        }
        auto& count = accepted[track];
        if (count >= 10)
        {
            reportFlPluginRefusal (result, timeline, *record, "FL Studio export: a mixer track holds ten effects");
            continue;
        }
        slots.push_back ({track, count, std::move (data), record->format == "au", record});
        ++count;

    }
    return slots;
}

// Returns the tracks whose own bus has an insert. Channel events are changed in place, with just
// the insert number set here.
std::set<std::int32_t> writeFlMixerRouting (const ExportTimeline& timeline, std::vector<FlInstrumentChannel>& instruments,
                                            std::vector<FlAudioChannel>& audio, FlEventList& events,
                                            FlWriteResult& result)
{
    FlMixerRouting routing (timeline);
    auto& master = routing.master;
    bool masterFound = false;
    for (const auto& channel : timeline.channels)
        if (channel.role.value_or ("") == "master")
        {
            master.name = channel.name.value_or ("Master");
            master.volume = numberOf (channel.volume);
            master.pan = numberOf (channel.pan);
            // A master channel without any readable level does not count, so the main track below
            // may still supply the levels.
            masterFound = master.volume.has_value() || master.pan.has_value();
            break;
        }
    if (! masterFound)
        for (const auto& track : timeline.tracks)
            if (track.id == "als_main_track")
            {
                master.name = track.name.empty() ? "Master" : track.name;
                master.volume = track.volume.has_value() && std::isfinite (*track.volume) ? track.volume : std::nullopt;
                master.pan = track.pan.has_value() && std::isfinite (*track.pan) ? track.pan : std::nullopt;
                break;
            }

    std::set<std::int32_t> channelTracks;
    for (const auto& channel : instruments)
        channelTracks.insert (channel.trackIndex);
    for (const auto& channel : audio)
        channelTracks.insert (channel.trackIndex);
    // Destinations are resolved before any effect track gets its own bus, so shared buses take the
    // low numbers. With two tracks in one group and an effect on the first, the group becomes
    // insert 1 and the first track insert 2, playing into insert 1.
    std::map<std::int32_t, std::int32_t> channelTarget;
    for (const auto track : channelTracks)
        channelTarget[track] = routing.trackBusTarget ((std::size_t)track);

    const auto slots = collectFlEffects (timeline, channelTracks, result);
    for (const auto& slot : slots)
        routing.busForTrack ((std::size_t)slot.trackIndex);

    std::set<std::int32_t> routed;
    for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
    {
        const auto found = routing.busOfKey.find ("t" + std::to_string (t));
        if (found == routing.busOfKey.end())
            continue;
        // A track whose bus got no insert is left out, so its channel keeps the volume and pan
        // itself.
        if (found->second < flInserts)
            routed.insert ((std::int32_t)t);
        // A channel plays into its own track's bus where there is one, and that bus leads on to
        // the destination found earlier.
        if (channelTracks.count ((std::int32_t)t) != 0)
            channelTarget[(std::int32_t)t] = found->second;
    }

    std::set<std::int32_t> unroutable;
    const auto setInsert = [&] (FlEventList& block, std::int32_t track)
    {
        const auto insert = flInsertOfBus (channelTarget[track], unroutable);
        for (auto& event : block)
            if (event.id == 0x68 && event.payload.size() == 2)
            {
                setFlEventValue (event, (std::uint32_t)insert);
                break;
            }
    };
    for (auto& channel : instruments)
        setInsert (channel.events, channel.trackIndex);
    for (auto& channel : audio)
        setInsert (channel.events, channel.trackIndex);

    // This can add buses to the unroutable set, when an insert's target has none, so the set is
    // reported only afterwards.
    writeFlInsertLevelsAndRouting (routing, events, unroutable, result);
    writeFlEffectSlots (routing, slots, events, result);
    for (const auto bus : unroutable)
        omit (result.omissions, routing.buses[(std::size_t)bus].name,
              "Mixer routing was not written because FL Studio has only 16 mixer tracks here");
    return routed;
}

// Writes one group of events per usable signature change. Rows of another kind are passed over
// silently; a signature that is out of range is reported.
FlEventList writeFlTimeSignatures (const ExportTimeline& timeline, std::int32_t ppq, ExportOmissions& omissions)
{
    FlEventList out;
    for (const auto& row : timeline.tempoChanges)
    {
        if (! row.kind.has_value() || *row.kind != "signature")
            continue;
        const auto position = numberOf (row.time);
        const auto d = row.denominator;
        const auto ticks = position.has_value() ? beatsToFlTicks (*position, ppq) : std::nullopt;
        if (! position.has_value() || ! std::isfinite (*position) || *position < 0.0 || row.numerator < 1
            || row.numerator > 255 || (d != 2 && d != 4 && d != 8 && d != 16) || ! ticks.has_value()
            || *ticks > 0xFFFFFFu)
        {
            omit (omissions, "Time signature change", "Time signature change cannot be written to FL Studio");
            continue;
        }
        // A valid change at the very start is not an omission, but it gets no events here.
        if (*position == 0.0)
            continue;
        // The tick limit above keeps the position within 24 bits, clear of the bit added here:
        // tick 768 gives 0x08000300.
        out.push_back (makeFlValueEvent (0x94, *ticks | 0x08000000u));
        out.push_back (makeFlValueEvent (0x21, (std::uint32_t)row.numerator));
        out.push_back (makeFlValueEvent (0x22, (std::uint32_t)d));
        out.push_back (makeFlValueEvent (0x2E, 0));
        out.push_back (makeFlValueEvent (0x2D, 0));
        out.push_back (makeFlValueEvent (0xA8, 0));
        out.push_back (makeFlValueEvent (0x65, 0));
        out.push_back (makeFlDataEvent (0xCD, flUtf16Text (std::to_string (row.numerator) + "/" + std::to_string (d))));
    }
    return out;
}

namespace
{
// Pan is at byte 0 and volume at byte 4 of the first 24-byte 0xDB event. Levels that are missing
// or out of range leave those bytes as they are.
void setFlChannelLevels (const ExportTimeline& timeline, FlEventList& block, std::int32_t trackIndex,
                         const std::set<std::int32_t>& routed, std::set<std::int32_t>& reported,
                         ExportOmissions& omissions)
{
    if (trackIndex < 0 || (std::size_t)trackIndex >= timeline.tracks.size())
        return;
    FlEventEntry* levels = nullptr;
    for (auto& event : block)
        if (event.id == 0xDB && event.payload.size() == 24)
        {
            levels = &event;
            break;
        }
    if (levels == nullptr)
        return;
    const auto put = [levels] (std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            levels->payload[at + (std::size_t)i] = (std::uint8_t) (value >> (8 * i));
    };
    // The insert already carries this track's levels, so the channel is set to centre and to
    // 12800, the value of gain 1; otherwise they would be applied twice.
    if (routed.count (trackIndex) != 0)
    {
        put (0, 6400);
        put (4, 12800);
        return;
    }
    const auto& track = timeline.tracks[(std::size_t)trackIndex];
    if (track.pan.has_value() && *track.pan >= 0.0 && *track.pan <= 1.0)
        put (0, (std::uint32_t)roundFlHalfAway (*track.pan * 12800.0));
    if (track.volume.has_value() && *track.volume >= 0.0)
    {
        bool limited = false;
        // A channel stops at 12800, so any gain that rounds above that value is limited, where an
        // insert could still take it.
        put (4, flVolumeFromGain (*track.volume, 12800, limited));
        if (limited && reported.insert (trackIndex).second)
            omit (omissions, track.name, limitedVolume);
    }
}
} // namespace

void writeFlChannelLevels (const ExportTimeline& timeline, std::vector<FlInstrumentChannel>& instruments,
                           std::vector<FlAudioChannel>& audio, const std::set<std::int32_t>& routed,
                           ExportOmissions& omissions)
{
    // Shared by both loops, so a track with several channels reports its limited volume once.
    std::set<std::int32_t> reported;
    for (auto& channel : instruments)
        setFlChannelLevels (timeline, channel.events, channel.trackIndex, routed, reported, omissions);
    for (auto& channel : audio)
        setFlChannelLevels (timeline, channel.events, channel.trackIndex, routed, reported, omissions);
}

} // namespace sarnik
