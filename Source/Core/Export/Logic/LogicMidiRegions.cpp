#include "Core/Export/Logic/LogicMidiRegions.h"

#include "Core/Export/Logic/LogicByteStores.h"

#include <algorithm>
#include <cstring>
#include <iterator>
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

/** A header of other than 36 bytes as flattening and restoring the blocks leaves it:
    filled up with zeros, or its bytes beyond 36 put in front of the payload. */
void fitHeader (LogicTemplateBlock& block)
{
    if (block.header.size() < logicBlockHeaderSize)
        block.header.resize (logicBlockHeaderSize, 0);
    else if (block.header.size() > logicBlockHeaderSize)
    {
        block.payload.insert (block.payload.begin(), block.header.begin() + (std::ptrdiff_t) logicBlockHeaderSize,
                              block.header.end());
        block.header.resize (logicBlockHeaderSize);
    }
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
    const auto usable = [] (const LogicNote& note)
    {
        return (std::uint32_t) note.pitch <= 127 && note.velocity >= 1 && note.velocity <= 127 && note.lengthTicks != 0
               && (std::uint32_t) note.offsetTicks <= 0xFFFF69FFu;
    };
    const auto earlier = [] (const LogicNote& a, const LogicNote& b)
    { return (std::uint32_t) a.offsetTicks < (std::uint32_t) b.offsetTicks; };
    // Notes that come usable and in order, as a recorded region's do, are encoded as they are, not copied.
    std::vector<LogicNote> copy;
    const auto* list = &notes;
    if (! std::all_of (notes.begin(), notes.end(), usable) || ! std::is_sorted (notes.begin(), notes.end(), earlier))
    {
        std::copy_if (notes.begin(), notes.end(), std::back_inserter (copy), usable);
        std::stable_sort (copy.begin(), copy.end(), earlier);
        list = &copy;
    }
    const auto& kept = *list;
    // Each event written in its place: a region of thousands of notes made a buffer per note.
    LogicBytes out;
    out.reserve (kept.size() * 32 + sizeof (endRecord));
    out.resize (kept.size() * 32, 0);
    // Through a pointer and a copy of the note: stores into the bytes could otherwise
    // stand for the list or the notes, and each field would be loaded anew.
    auto* to = out.data();
    for (std::size_t i = 0; i < kept.size(); ++i, to += 32)
    {
        const auto note = kept[i];
        const auto store32 = [to] (std::size_t at, std::uint32_t value)
        {
            for (int b = 0; b < 4; ++b)
                to[at + (std::size_t) b] = std::uint8_t (value >> (8 * b));
        };
        to[0] = 0x90;
        store32 (4, (std::uint32_t) note.offsetTicks + 38400u);
        to[11] = std::uint8_t (note.velocity);
        to[12] = std::uint8_t (note.pitch);
        to[15] = i + 1 == kept.size() ? 0x81 : 0x01;
        to[16] = 0x40;
        to[23] = 0x89;
        store32 (28, (std::uint32_t) note.lengthTicks);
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
    // The flat copy is only looked in: the new blocks go into base as they are made,
    // so that a region's notes are not copied again on their way there.
    const auto flat = flattenLogicBlocks (base);
    const auto templateFlat = flattenLogicBlocks (regionTemplate);
    auto taken = keysIn (flat);
    std::uint32_t number = 72 * 4;
    // The region objects never are track objects, strips or arrangement rows,
    // so the prototype and the track list stay what they were for the first region.
    const auto prototype = findLogicMidiRegionPrototype (templateFlat);
    const auto refs = listLogicInstrumentTrackRefs (flat);
    std::optional<std::size_t> sequence;
    for (std::size_t i = flat.size(); i-- > 0;)
        if (flat[i].tag == "qSvE" && objectKey (flat[i]) == arrangementKey)
        {
            sequence = i;
            break;
        }
    std::vector<LogicTemplateBlock> pending;
    LogicBytes events;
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
        // Each region's objects go in before the song objects, behind those of
        // the regions before it; they are gathered and put in at once.
        for (const auto& block : prototype->blocks)
        {
            // The note sequence's payload is written anew: only its header is cloned.
            const bool notes = block.tag == "qSvE";
            LogicBytes copy (block.bytes.begin(),
                             notes ? block.bytes.begin() + (std::ptrdiff_t) logicBlockHeaderSize : block.bytes.end());
            for (std::size_t o = 0; o + 4 <= copy.size(); o += 4)
                if (leU32At (copy, o) == prototype->trackReference)
                    put32 (copy, o, trackKey);
            put32 (copy, 8, regionKey);
            LogicTemplateBlock written;
            written.tag = block.tag;
            if (notes)
            {
                written.payload = encodeLogicNoteEvents (region.notes);
                put32 (copy, 28, (std::uint32_t) written.payload.size());
                written.header = std::move (copy);
                pending.push_back (std::move (written));
                continue;
            }
            if (block.tag == "qeSM")
            {
                LogicFlatBlock named { block.tag, std::move (copy) };
                auto length = (std::uint32_t) region.lengthTicks;
                if (length == 0)
                {
                    std::uint32_t end = 0;
                    for (const auto& note : region.notes)
                        end = std::max (end, (std::uint32_t) note.offsetTicks + (std::uint32_t) note.lengthTicks);
                    length = std::max<std::uint32_t> (3840, (end + 3839) / 3840 * 3840);
                }
                put32 (named.bytes, 120, length);
                put32 (named.bytes, 284, (std::uint32_t) region.startTick);
                if (! region.name.empty())
                    setLogicSequenceName (named, region.name);
                copy = std::move (named.bytes);
            }
            written.header.assign (copy.begin(), copy.begin() + (std::ptrdiff_t) logicBlockHeaderSize);
            written.payload.assign (copy.begin() + (std::ptrdiff_t) logicBlockHeaderSize, copy.end());
            pending.push_back (std::move (written));
        }
        if (! sequence)
        {
            detail = "arrangement sequence is missing";
            return false;
        }
        const auto event = regionEventOf (prototype->event, row, trackKey, regionKey, (std::uint32_t) region.startTick);
        events.insert (events.end(), event.begin(), event.end());
    }
    // Every header 36 bytes, as the flat form gives it back.
    for (auto& block : base.blocks)
        fitHeader (block);
    if (! events.empty())
    {
        // Each event goes in front of those written before it.
        LogicBytes joined;
        // Every event has the prototype's 80 bytes.
        constexpr std::size_t eventSize = 80;
        joined.reserve (events.size());
        for (auto at = events.size(); at >= eventSize; at -= eventSize)
            joined.insert (joined.end(), events.begin() + (std::ptrdiff_t) (at - eventSize), events.begin() + (std::ptrdiff_t) at);
        auto& target = base.blocks[*sequence];
        target.payload.insert (target.payload.begin(), joined.begin(), joined.end());
        put32 (target.header, 28, leU32At (target.header, 28) + (std::uint32_t) joined.size());
    }
    auto at = std::find_if (base.blocks.begin(), base.blocks.end(),
                            [] (const LogicTemplateBlock& b) { return b.tag == "OgnS"; });
    base.blocks.insert (at, std::make_move_iterator (pending.begin()), std::make_move_iterator (pending.end()));
    return true;
}

} // namespace sarnik
