#include "Core/Export/Logic/LogicMidiRegions.h"

#include "Core/Export/Logic/LogicByteStores.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace sarnik
{
namespace
{
using logicstore::put32;

constexpr std::uint8_t endRecord[16] { 0xF1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0 };
constexpr std::uint32_t arrangementKey = 0x40000;


bool isRegionObject (const std::string& tag)
{
    return tag == "tSxT" || tag == "lytS" || tag == "qeSM" || tag == "karT" || tag == "qSvE";
}

struct Prototype
{
    LogicBytes event;
    std::uint32_t regionKey = 0;
    std::vector<LogicFlatBlock> blocks;
    std::uint32_t trackReference = 0;
};

std::optional<Prototype> findLogicMidiRegionPrototype (const LogicFlatBlocks& regionTemplate)
{
    Prototype prototype;
    for (const auto& block : regionTemplate)
    {
        if (block.tag != "qSvE" || objectKey (block) != arrangementKey)
            continue;
        const auto q = std::min<std::uint64_t> ((std::uint64_t) leU32At (block.bytes, 28) + 36, block.bytes.size());
        if (q < 116)
            continue;
        for (std::size_t p = 36; p + 80 <= q; p += 4)
            if (leU32At (block.bytes, p) == 32)
            {
                prototype.event.assign (block.bytes.begin() + (std::ptrdiff_t) p,
                                        block.bytes.begin() + (std::ptrdiff_t) p + 80);
                break;
            }
        if (! prototype.event.empty())
            break;
    }
    if (prototype.event.size() != 80)
        return std::nullopt;
    prototype.regionKey = std::uint32_t (leU16At (prototype.event, 32)) * 65536u;
    const LogicFlatBlock* sequence = nullptr;
    for (const auto& block : regionTemplate)
        if (isRegionObject (block.tag) && objectKey (block) == prototype.regionKey)
        {
            prototype.blocks.push_back (block);
            if (sequence == nullptr && block.tag == "qeSM")
                sequence = &block;
        }
    if (prototype.blocks.empty() || sequence == nullptr || sequence->bytes.size() <= 53)
        return std::nullopt;
    std::size_t length = leU16At (sequence->bytes, 52);
    length += length % 2;
    // The sequence fields written at flat 120 and 284 must lie inside it.
    if (sequence->bytes.size() < length + 260 || sequence->bytes.size() < 288)
        return std::nullopt;
    prototype.trackReference = leU32At (sequence->bytes, length + 256);
    return prototype;
}

std::set<std::uint32_t> keysIn (const LogicFlatBlocks& flat)
{
    std::set<std::uint32_t> keys;
    for (const auto& block : flat)
        keys.insert (objectKey (block));
    return keys;
}

LogicBytes regionEventOf (LogicBytes event, std::uint32_t row, std::uint32_t trackKey, std::uint32_t regionKey,
                          std::uint32_t startTick)
{
    put32 (event, 4, startTick + 34560u);
    put32 (event, 16, trackKey / 65536u);
    event[20] = std::uint8_t (row % 256);
    put32 (event, 32, regionKey / 65536u);
    return event;
}
} // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> listLogicInstrumentTrackRefs (const LogicFlatBlocks& flat)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> refs;
    std::uint32_t row = 0;
    for (const auto& block : flat)
    {
        if (block.tag != "karT" || block.bytes.size() != 93 || objectKey (block) != arrangementKey)
            continue;
        const auto shown = leU32At (block.bytes, 42);
        if (shown == 0x500000)
            continue;
        ++row;
        for (std::size_t i = 0; i < flat.size(); ++i)
            if (flat[i].tag == "ivnE" && objectKey (flat[i]) == shown)
            {
                if (isLogicInstrumentChannelStrip (flat, i))
                    refs.emplace_back (row, shown);
                break;
            }
    }
    return refs;
}

LogicBytes encodeLogicNoteEvents (const std::vector<LogicNote>& notes)
{
    std::vector<LogicNote> kept;
    for (const auto& note : notes)
        if ((std::uint32_t) note.pitch <= 127 && note.velocity >= 1 && note.velocity <= 127 && note.lengthTicks != 0
            && (std::uint32_t) note.offsetTicks <= 0xFFFF69FFu)
            kept.push_back (note);
    std::stable_sort (kept.begin(), kept.end(), [] (const LogicNote& a, const LogicNote& b)
                      { return (std::uint32_t) a.offsetTicks < (std::uint32_t) b.offsetTicks; });
    // Each event written in its place: a region of thousands of notes made a buffer per note.
    LogicBytes out;
    out.reserve (kept.size() * 32 + sizeof (endRecord));
    out.resize (kept.size() * 32, 0);
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const auto at = i * 32;
        out[at] = 0x90;
        put32 (out, at + 4, (std::uint32_t) kept[i].offsetTicks + 38400u);
        out[at + 11] = std::uint8_t (kept[i].velocity);
        out[at + 12] = std::uint8_t (kept[i].pitch);
        out[at + 15] = i + 1 == kept.size() ? 0x81 : 0x01;
        out[at + 16] = 0x40;
        out[at + 23] = 0x89;
        put32 (out, at + 28, (std::uint32_t) kept[i].lengthTicks);
    }
    out.insert (out.end(), std::begin (endRecord), std::end (endRecord));
    return out;
}

void setLogicSequenceName (LogicFlatBlock& sequence, const std::string& name)
{
    auto& bytes = sequence.bytes;
    if (bytes.size() < 54 || name.size() > 65535)
        return;
    std::size_t old = leU16At (bytes, 52);
    old += old % 2;
    if (bytes.size() < 54 + old)
        return;
    LogicBytes field;
    field.push_back (std::uint8_t (name.size()));
    field.push_back (std::uint8_t (name.size() >> 8));
    field.insert (field.end(), name.begin(), name.end());
    if (name.size() % 2 != 0)
        field.push_back (0);
    bytes.erase (bytes.begin() + 52, bytes.begin() + 54 + (std::ptrdiff_t) old);
    bytes.insert (bytes.begin() + 52, field.begin(), field.end());
}

bool writeLogicMidiRegions (LogicTemplateBlocks& base, const LogicTemplateBlocks& regionTemplate,
                            const std::vector<LogicMidiRegion>& regions, std::string& detail, std::int32_t& leftOut)
{
    leftOut = 0;
    auto flat = flattenLogicBlocks (base);
    const auto templateFlat = flattenLogicBlocks (regionTemplate);
    auto taken = keysIn (flat);
    std::uint32_t number = 72 * 4;
    // The region objects never are track objects, strips or arrangement rows,
    // so the prototype and the track list stay what they were for the first region.
    const auto prototype = findLogicMidiRegionPrototype (templateFlat);
    const auto refs = listLogicInstrumentTrackRefs (flat);
    LogicFlatBlock* sequence = nullptr;
    for (auto block = flat.rbegin(); block != flat.rend(); ++block)
        if (block->tag == "qSvE" && objectKey (*block) == arrangementKey)
        {
            sequence = &*block;
            break;
        }
    std::vector<LogicFlatBlock> pending;
    std::vector<LogicBytes> events;
    for (std::size_t i = 0; i < regions.size(); ++i)
    {
        const auto& region = regions[i];
        if (! prototype)
        {
            detail = "MIDI region prototype is incomplete";
            return false;
        }
        if (region.trackNumber < 1 || (std::size_t) region.trackNumber > refs.size())
        {
            detail = "MIDI region instrument ordinal is out of range";
            return false;
        }
        const auto [row, trackKey] = refs[(std::size_t) region.trackNumber - 1];

        // A key the base already holds would merge two objects; numbers past
        // 0xFFFF would wrap onto the arrangement's own keys.
        while (number <= lastLogicObjectNumber && taken.contains (number * 65536u))
            number += 4;
        if (number > lastLogicObjectNumber)
        {
            leftOut = (std::int32_t) (regions.size() - i);
            break;
        }
        const auto regionKey = number * 65536u;
        number += 4;
        taken.insert (regionKey);

        if ((std::uint32_t) region.startTick >= 0xFFFF7900u)
        {
            detail = "MIDI region position is out of range";
            return false;
        }
        std::vector<LogicFlatBlock> copies = prototype->blocks;
        for (auto& copy : copies)
        {
            for (std::size_t o = 0; o + 4 <= copy.bytes.size(); o += 4)
                if (leU32At (copy.bytes, o) == prototype->trackReference)
                    put32 (copy.bytes, o, trackKey);
            put32 (copy.bytes, 8, regionKey);
            if (copy.tag == "qSvE")
            {
                const auto events = encodeLogicNoteEvents (region.notes);
                copy.bytes.resize (36, 0);
                put32 (copy.bytes, 28, (std::uint32_t) events.size());
                copy.bytes.insert (copy.bytes.end(), events.begin(), events.end());
            }
            else if (copy.tag == "qeSM")
            {
                auto length = (std::uint32_t) region.lengthTicks;
                if (length == 0)
                {
                    std::uint32_t end = 0;
                    for (const auto& note : region.notes)
                        end = std::max (end, (std::uint32_t) note.offsetTicks + (std::uint32_t) note.lengthTicks);
                    length = std::max<std::uint32_t> (3840, (end + 3839) / 3840 * 3840);
                }
                put32 (copy.bytes, 120, length);
                put32 (copy.bytes, 284, (std::uint32_t) region.startTick);
                if (! region.name.empty())
                    setLogicSequenceName (copy, region.name);
            }
        }
        // Each region's objects go in before the song objects, behind those of
        // the regions before it; they are gathered and put in at once.
        for (auto& copy : copies)
            pending.push_back (std::move (copy));
        if (sequence == nullptr)
        {
            detail = "arrangement sequence is missing";
            return false;
        }
        events.push_back (regionEventOf (prototype->event, row, trackKey, regionKey, (std::uint32_t) region.startTick));
    }
    if (! events.empty())
    {
        // Each event goes in front of those written before it.
        LogicBytes joined;
        joined.reserve (events.size() * 80);
        for (auto event = events.rbegin(); event != events.rend(); ++event)
            joined.insert (joined.end(), event->begin(), event->end());
        sequence->bytes.insert (sequence->bytes.begin() + 36, joined.begin(), joined.end());
        put32 (sequence->bytes, 28, leU32At (sequence->bytes, 28) + (std::uint32_t) joined.size());
    }
    auto at = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "OgnS"; });
    flat.insert (at, std::make_move_iterator (pending.begin()), std::make_move_iterator (pending.end()));
    restoreLogicBlocks (base, flat);
    return true;
}

} // namespace sarnik
