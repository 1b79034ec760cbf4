/*
 * Turns the plug-in records of a timeline into slot blocks that stand behind the channel strips of
 * a Logic project. writeLogicPlugins first sorts the devices into instrument and effect entries
 * and refuses what it cannot write. placeInstruments must run before placeEffects, because the
 * effects are numbered on from the slot blocks they find behind a strip. Both collect their new
 * blocks first and insert them from the highest strip index down, so that indexes noted earlier
 * stay valid. Placement failures gather in one shared list, which becomes omissions and is taken
 * off the written count at the end.
 */
#include "Core/Export/Logic/LogicPlugins.h"

#include "Core/Export/Logic/LogicSlots.h"
#include "Core/Export/Logic/LogicTemplateObjects.h"
#include "Core/Plugins/StockDevices.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace sarnik
{
namespace
{
// An instrument accepted for placement. An empty stockKey sends it down the Audio Unit path, where
// the payload is built from name and state; a filled one asks for a stored payload first. The
// record pointer leads into timeline.pluginStates and is later compared to tell which entries
// failed.
struct InstrumentEntry
{
    const PluginStateRecord* record = nullptr;
    // Counts from 1 in the order of plan.instrumentTracks and picks the strip at that place in the
    // listed instrument strips.
    std::int32_t trackNumber = 0;
    std::string name;
    std::string state;
    std::string stockKey;
    bool enabled = true;
};

// An effect accepted for placement. trackNumber counts from 1 within the instrument tracks or the
// audio tracks, so it has a meaning only together with onInstrumentTrack.
struct EffectEntry
{
    const PluginStateRecord* record = nullptr;
    bool onInstrumentTrack = false;
    std::int32_t trackNumber = 0;
    std::string name;
    std::string state;
    bool enabled = true;
};

/** A plug-in that could not be placed, and why (for the log). */
struct Failure
{
    const PluginStateRecord* record = nullptr;
    std::string error;
};

/** Filled in place: a moved temporary of a string member makes GCC warn of bounds it keeps. */
void addFailure (std::vector<Failure>& failures, const PluginStateRecord* record, std::string error)
{
    auto& failure = failures.emplace_back();
    failure.record = record;
    failure.error = std::move (error);
}

// A finished slot block waiting for insertion. strip is a block index taken before the insertions
// of the same pass, which is why they must run from back to front.
struct Replacement
{
    std::size_t strip = 0;
    LogicTemplateBlock slot;
};

std::string itemOf (const PluginStateRecord& device)
{
    return device.name.empty() ? std::string ("Plug-in") : device.name;
}

std::string placeOf (const std::string& trackName)
{
    return trackName.empty() ? std::string() : "track " + trackName;
}

// Copies the state bytes one for one into a string; nothing is converted or cut at a zero byte.
std::string stateText (const PluginStateRecord& device)
{
    return std::string (device.state.begin(), device.state.end());
}

std::string trackNameOf (const ExportTimeline& timeline, const PluginStateRecord& device)
{
    for (const auto& track : timeline.tracks)
        if (track.id == device.trackKey)
            return track.name;
    return {};
}

// A device that carries no enabled value counts as enabled.
bool enabledOf (const PluginStateRecord& device)
{
    return ! device.enabled.has_value() || *device.enabled;
}

// The 1-based place of the device's track in the list, or 0 when the track is not in it. Callers
// use the 0 as "not on this kind of track".
std::int32_t trackNumberOf (const std::vector<const ExportTrack*>& tracks, const PluginStateRecord& device)
{
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->id == device.trackKey)
            return (std::int32_t) i + 1;
    return 0;
}

// Tells the two donors apart by payload bytes, not by their order: byte 151 is 8 in the instrument
// donor, while the effect donor has 0 there and 2 in byte 118. The size test comes first because
// it covers these reads. The result points into donors, which must outlive its use.
const LogicTemplateBlock* donorOf (const LogicTemplateBlocks& donors, bool instrument)
{
    for (const auto& block : donors.blocks)
        if (block.tag == "UCuA" && block.payload.size() >= 188
            && (instrument ? block.payload[151] == 8 : (block.payload[151] == 0 && block.payload[118] == 2)))
            return &block;
    return nullptr;
}

// A slot belongs to a strip when header bytes 12 to 15 agree; slotBlock copies them from the
// strip. Asking for 19 header bytes on the slot also lets lastLogicSlotAfter read byte 18 once
// this returns true.
bool sameStrip (const LogicTemplateBlock& slot, const LogicTemplateBlock& strip)
{
    return slot.header.size() >= 19 && strip.header.size() >= 16
           && std::equal (slot.header.begin() + 12, slot.header.begin() + 16, strip.header.begin() + 12);
}

// Moves the blocks in directly behind index and keeps their order. Whatever stood after index
// shifts up by the number of new blocks, so indexes above it are stale afterwards.
void insertAfter (LogicTemplateBlocks& blocks, std::size_t index, std::vector<LogicTemplateBlock> slots)
{
    blocks.blocks.insert (blocks.blocks.begin() + (std::ptrdiff_t) index + 1, std::make_move_iterator (slots.begin()),
                          std::make_move_iterator (slots.end()));
}

// Works in two passes. The first checks each entry and builds its block without touching blocks;
// the second enlarges the strips and inserts. An entry that fails adds one failure and leaves the
// others unaffected.
void placeInstruments (LogicTemplateBlocks& blocks, const LogicTemplateBlocks& donors,
                       const std::vector<InstrumentEntry>& entries, std::vector<Failure>& failures)
{
    const auto* donor = donorOf (donors, true);
    const auto strips = listLogicChannelStrips (blocks, true);
    std::uint32_t running = 0;
    std::vector<Replacement> replacements;
    for (const auto& entry : entries)
    {
        // The donor is needed for stock instruments too, since the header of their slot block is
        // taken from it.
        if (donor == nullptr)
        {
            addFailure (failures, entry.record, "instrument slot donor is missing");
            continue;
        }
        if (entry.trackNumber < 1 || (std::size_t) entry.trackNumber > strips.size())
        {
            addFailure (failures, entry.record, "instrument track is missing");
            continue;
        }
        LogicBytes payload;
        // A key without a stored payload gives null as well, and the entry then goes through the
        // Audio Unit builder with its own state.
        const auto* stock = entry.stockKey.empty() ? nullptr : logicStockSlotPayload (entry.stockKey);
        if (stock != nullptr)
        {
            payload = *stock;
        }
        else if (std::string error; ! buildLogicAuDonorPayload (donor->payload, entry.name, entry.state, payload, error))
        {
            addFailure (failures, entry.record, error);
            continue;
        }
        // Byte 112 is 0 for an enabled plug-in and 1 for a disabled one. It is set after either
        // path, so it replaces whatever the donor or stock payload held.
        payload[112] = entry.enabled ? 0 : 1;
        const auto strip = strips[(std::size_t) entry.trackNumber - 1];
        const auto& stripPayload = blocks.blocks[strip].payload;
        // This is the condition under which prepareLogicChannelStrip enlarges a strip, so testing
        // it here means the second pass cannot meet a strip it would turn down.
        if (stripPayload.size() != 169 || stripPayload[152] != 0xFF)
        {
            addFailure (failures, entry.record, "instrument channel strip has an unknown layout");
            continue;
        }
        // The strips are still unchanged during this pass, so a strip already claimed shows up
        // only in the waiting replacements.
        if (std::any_of (replacements.begin(), replacements.end(), [&] (const Replacement& r) { return r.strip == strip; }))
        {
            addFailure (failures, entry.record, "instrument track already has an instrument");
            continue;
        }
        // Counted after the last check, so refused entries use up no slot number and the numbers
        // run 1, 2, 3 without gaps.
        ++running;
        replacements.push_back ({ strip, makeLogicInstrumentSlot (*donor, blocks.blocks[strip], std::move (payload), running) });
    }
    // Highest strip first: with strips at 10 and 20, inserting behind 20 leaves 10 where it was,
    // while the other order would push the second strip to 21.
    std::stable_sort (replacements.begin(), replacements.end(),
                      [] (const Replacement& a, const Replacement& b) { return a.strip > b.strip; });
    for (auto& replacement : replacements)
    {
        prepareLogicChannelStrip (blocks.blocks[replacement.strip].payload, true, true);
        insertAfter (blocks, replacement.strip, { std::move (replacement.slot) });
    }
}

// Same two passes as for instruments, but a strip may take several effects, so slot places are
// handed out per strip and the blocks of one strip go in as a group.
void placeEffects (LogicTemplateBlocks& blocks, const LogicTemplateBlocks& donors,
                   const std::vector<EffectEntry>& entries, std::vector<Failure>& failures)
{
    const auto* donor = donorOf (donors, false);
    // Listed afresh here, because the instrument slots inserted before have shifted the strip
    // indexes.
    const auto instrumentStrips = listLogicChannelStrips (blocks, true);
    const auto audioStrips = listLogicChannelStrips (blocks, false);
    std::map<std::size_t, std::uint32_t> nextSlot;
    std::uint32_t running = 0;
    std::vector<Replacement> replacements;
    for (const auto& entry : entries)
    {
        if (donor == nullptr)
        {
            addFailure (failures, entry.record, "effect slot donor is missing");
            continue;
        }
        const auto& strips = entry.onInstrumentTrack ? instrumentStrips : audioStrips;
        if (entry.trackNumber < 1 || (std::size_t) entry.trackNumber > strips.size())
        {
            addFailure (failures, entry.record, "effect track is missing");
            continue;
        }
        const auto strip = strips[(std::size_t) entry.trackNumber - 1];
        const auto size = blocks.blocks[strip].payload.size();
        // 169 bytes is a strip without room for plug-ins, 205 one that placeInstruments or an
        // earlier call has already enlarged.
        if (size != 169 && size != 205)
        {
            addFailure (failures, entry.record, "effect channel strip has an unknown layout");
            continue;
        }
        // On the first effect of a strip, numbering continues after the slot found last. A strip
        // without slots starts at 2 on an audio track, but at 3 on an instrument track, where 2 is
        // the place of the instrument. An instrument slot carries 2, so both cases give 3 there.
        if (! nextSlot.contains (strip))
        {
            const auto last = lastLogicSlotAfter (blocks, strip);
            nextSlot[strip] = last != strip ? std::uint32_t (blocks.blocks[last].header[18]) + 1
                                            : (entry.onInstrumentTrack ? 3u : 2u);
        }
        // Places end at 7, which leaves an empty audio strip six effects (2 to 7) and an
        // instrument strip five (3 to 7).
        if (nextSlot[strip] >= 8)
        {
            addFailure (failures, entry.record, "channel strip has no free effect slot");
            continue;
        }
        LogicBytes payload;
        if (std::string error; ! buildLogicAuDonorPayload (donor->payload, entry.name, entry.state, payload, error))
        {
            addFailure (failures, entry.record, error);
            continue;
        }
        payload[112] = entry.enabled ? 0 : 1;
        ++running;
        // Taken only after the payload was built, so an effect that fails leaves no hole in the
        // chain.
        const auto slot = (std::uint8_t) nextSlot[strip]++;
        replacements.push_back ({ strip, makeLogicEffectSlot (*donor, blocks.blocks[strip], std::move (payload), slot, running) });
    }
    // The sort must be stable: effects of one strip were collected in chain order and have to keep
    // it.
    std::stable_sort (replacements.begin(), replacements.end(),
                      [] (const Replacement& a, const Replacement& b) { return a.strip > b.strip; });
    for (std::size_t i = 0; i < replacements.size();)
    {
        const auto strip = replacements[i].strip;
        std::vector<LogicTemplateBlock> group;
        for (; i < replacements.size() && replacements[i].strip == strip; ++i)
            group.push_back (std::move (replacements[i].slot));
        const bool instrument = std::find (instrumentStrips.begin(), instrumentStrips.end(), strip) != instrumentStrips.end();
        // hasInstrument is false here, which leaves byte 86 as it is; a strip that
        // placeInstruments marked keeps its mark.
        prepareLogicChannelStrip (blocks.blocks[strip].payload, instrument, false);
        // The group goes behind the strip's existing slots, so an instrument slot stays in front
        // of the effects.
        insertAfter (blocks, lastLogicSlotAfter (blocks, strip), std::move (group));
    }
}
} // namespace

// Changes the payload in place. A strip of 205 bytes counts as prepared and is enlarged no
// further, so a second call is harmless; any other layout is left untouched and gives false.
bool prepareLogicChannelStrip (LogicBytes& payload, bool instrument, bool hasInstrument)
{
    if (payload.size() == 205)
    {
        if (hasInstrument)
            payload[86] = 1;
        return true;
    }
    if (payload.size() != 169 || payload[152] != 0xFF)
        return false;
    payload[26] = 9;
    payload[42] = 3;
    payload[80] = 8;
    if (instrument)
    {
        payload[78] |= 4;
        payload[123] = 2;
    }
    if (hasInstrument)
        payload[86] = 1;
    // Twenty bytes make way for 56, so 169 becomes 205. What followed moves up by 36: the 0xFF
    // goes from byte 152 to 188, and the last 16 bytes now start at 189 instead of 153. Code that
    // reads those bytes must expect both places.
    LogicBytes area (56, 0);
    area[8] = 1;
    area[32] = 1;
    payload.erase (payload.begin() + 132, payload.begin() + 152);
    payload.insert (payload.begin() + 132, area.begin(), area.end());
    return true;
}

// Walks the unbroken run of slot blocks behind the strip and stops at the first block with another
// tag, another strip's bytes or a place above 7. When the first block already fails, the strip's
// own index comes back, which callers read as "no slots yet".
std::size_t lastLogicSlotAfter (const LogicTemplateBlocks& blocks, std::size_t strip)
{
    auto last = strip;
    for (auto i = strip + 1; i < blocks.blocks.size(); ++i)
    {
        const auto& block = blocks.blocks[i];
        if (block.tag != "UCuA" || ! sameStrip (block, blocks.blocks[strip]) || block.header[18] > 7)
            break;
        last = i;
    }
    return last;
}

// Sorts the devices, places them, then reports. Entries and results refer to records by address,
// so timeline must stay unchanged while they are in use.
std::vector<bool> writeLogicPlugins (LogicTemplateBlocks& blocks, const ExportTimeline& timeline,
                                     const LogicExportPlan& plan, LogicExportResult& result)
{
    const auto& devices = timeline.pluginStates;
    // Runs parallel to timeline.pluginStates. A flag stays false for a device that is neither
    // placed nor reported here, such as an effect on a track outside the plan.
    std::vector<bool> handled (devices.size(), false);
    std::vector<InstrumentEntry> instruments;
    ExportOmissions instrumentOmissions, effectOmissions;

    for (std::size_t n = 0; n < plan.instrumentTracks.size(); ++n)
    {
        const auto& track = *plan.instrumentTracks[n];
        // Set when a device is accepted, not when one is merely seen: a refused instrument does
        // not keep a later one on the same track from being used.
        bool taken = false;
        for (std::size_t d = 0; d < devices.size(); ++d)
        {
            const auto& device = devices[d];
            if (device.trackKey != track.id || device.role != "instrument")
                continue;
            auto omit = [&] (const std::string& reason)
            {
                handled[d] = true;
                result.pluginsRefused.push_back (&device);
                instrumentOmissions.push_back ({ itemOf (device), reason, placeOf (track.name) });
            };
            std::string stockKey;
            // The order decides which reason is reported: one the device already carries comes
            // first, then the format, then the second instrument on a track. The stock lookup
            // stands last and receives stockKey, which therefore stays empty for Audio Units.
            if (! device.omission.empty())
                omit (device.omission);
            else if (device.format != "au" && device.format != "stock")
                omit ("Logic export: Logic loads Audio Units only");
            else if (taken)
                omit ("Only one instrument plugin can be placed on a track");
            else if (device.format == "stock" && ! isStockDeviceId (device.pluginId, "logic", stockKey))
                omit ("This instrument cannot be written to Logic");
            else
            {
                handled[d] = true;
                taken = true;
                instruments.push_back ({ &device, (std::int32_t) n + 1, device.name, stateText (device), stockKey, enabledOf (device) });
            }
        }
    }

    // Effects are taken by position across the whole timeline; equal positions keep the order of
    // the records. Since slots are given out in this order, it becomes the order of the chain.
    std::vector<std::size_t> order;
    for (std::size_t d = 0; d < devices.size(); ++d)
        if (! handled[d] && devices[d].role == "audioFX")
            order.push_back (d);
    std::stable_sort (order.begin(), order.end(),
                      [&] (std::size_t a, std::size_t b) { return devices[a].position < devices[b].position; });
    std::vector<EffectEntry> effects;
    for (const auto d : order)
    {
        const auto& device = devices[d];
        const auto i = trackNumberOf (plan.instrumentTracks, device);
        const auto a = trackNumberOf (plan.audioTracks, device);
        // No flag is set for an effect whose track is in neither list.
        if (i == 0 && a == 0)
            continue;
        handled[d] = true;
        const auto trackName = trackNameOf (timeline, device);
        if (! device.omission.empty())
        {
            result.pluginsRefused.push_back (&device);
            effectOmissions.push_back ({ itemOf (device), device.omission, placeOf (trackName) });
        }
        else if (device.format == "au")
            effects.push_back ({ &device, i != 0, i != 0 ? i : a, device.name, stateText (device), enabledOf (device) });
        else
        {
            result.pluginsRefused.push_back (&device);
            effectOmissions.push_back ({ itemOf (device), "Logic export: Logic loads Audio Units only", placeOf (trackName) });
        }
    }

    const auto donors = readLogicTemplateBlocks (logicTemplateSlotDonors());
    std::vector<Failure> failures;
    placeInstruments (blocks, donors, instruments, failures);
    placeEffects (blocks, donors, effects, failures);
    for (auto& omission : effectOmissions)
        result.omissions.push_back (std::move (omission));
    // The log gets the exact cause, the result a general sentence.
    for (const auto& failure : failures)
    {
        juce::Logger::writeToLog ("Logic export: plug-in left out: " + juce::String (failure.error));
        result.pluginsRefused.push_back (failure.record);
        result.omissions.push_back ({ itemOf (*failure.record), "Logic export: this plug-in could not be written",
                                      placeOf (trackNameOf (timeline, *failure.record)) });
    }
    for (auto& omission : instrumentOmissions)
        result.omissions.push_back (std::move (omission));
    const auto failed = [&failures] (const PluginStateRecord* record)
    { return std::any_of (failures.begin(), failures.end(), [record] (const Failure& f) { return f.record == record; }); };
    for (const auto& entry : instruments)
        if (! failed (entry.record))
            result.pluginsHeld.push_back (entry.record);
    for (const auto& entry : effects)
        if (! failed (entry.record))
            result.pluginsHeld.push_back (entry.record);
    // Each entry can fail at most once, because its loop moves on after a failure; the plain
    // subtraction therefore gives the number of placed plug-ins.
    result.pluginsWritten = (std::int32_t) (effects.size() + instruments.size() - failures.size());
    return handled;
}

} // namespace sarnik
