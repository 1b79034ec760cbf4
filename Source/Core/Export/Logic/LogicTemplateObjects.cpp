/*
 * Turns template blocks into flat byte lists and back, tells free channel strips from taken ones,
 * and writes volume and pan into the taken ones. A track object (tag ivnE) and its strip (tag
 * OCuA) are joined by a shared 16-byte link; a strip whose link is all zero counts as free. Two
 * kind bytes in the strip separate audio from instrument. For the mix, strips are listed by the
 * key of their track object and a track number is a place in that list, so the objects must be
 * linked before the mix is written.
 */
#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
constexpr std::size_t linkSize = 16;
// 36 header bytes and 169 of payload. The link at 189 therefore ends exactly with a plain strip.
constexpr std::size_t plainStripSize = 205;
constexpr std::size_t stripLinkAt = 189;

bool hasTag (const LogicFlatBlock& block, const char* tag)
{
    return block.tag == tag;
}

bool isZero (const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of (bytes, bytes + count, [] (std::uint8_t b) { return b == 0; });
}

// Payload bytes 76 and 77, behind the header. 0xAB 0xF7 is an audio strip, 0x29 0xF5 an instrument
// strip.
bool stripKindIs (const LogicFlatBlock& block, std::uint8_t a, std::uint8_t b)
{
    return block.bytes.size() > 113 && block.bytes[112] == a && block.bytes[113] == b;
}

/** Flat offset of a track object's link identifier, when the object holds it. */
std::optional<std::size_t> trackObjectLinkAt (const LogicFlatBlock& block)
{
    if (block.bytes.size() < 196)
        return std::nullopt;
    const std::size_t length = leU16At (block.bytes, 194);
    const std::size_t padded = length + (length % 2);
    // 196 where the name starts plus 287 from its padded end to the link. A name of 7 bytes is
    // padded to 8, so its link is at 491.
    const auto at = padded + 483;
    if (block.bytes.size() < at + linkSize)
        return std::nullopt;
    return at;
}

/** The first strip in block order of more than 204 bytes carrying the identifier. */
std::optional<std::size_t> linkedStrip (const LogicFlatBlocks& flat, const std::uint8_t* link)
{
    for (std::size_t i = 0; i < flat.size(); ++i)
    {
        const auto& block = flat[i];
        if (hasTag (block, "OCuA") && block.bytes.size() > 204
            && std::memcmp (block.bytes.data() + stripLinkAt, link, linkSize) == 0)
            return i;
    }
    return std::nullopt;
}

std::int64_t roundHalfAway (double value)
{
    return (std::int64_t) std::llround (value);
}
} // namespace

std::uint32_t objectKey (const LogicFlatBlock& block)
{
    return leU32At (block.bytes, 8);
}

LogicFlatBlocks flattenLogicBlocks (const LogicTemplateBlocks& blocks)
{
    LogicFlatBlocks flat;
    flat.reserve (blocks.blocks.size());
    for (const auto& block : blocks.blocks)
    {
        LogicFlatBlock entry;
        entry.tag = block.tag;
        entry.bytes.reserve (block.header.size() + block.payload.size());
        entry.bytes = block.header;
        // A short header is filled up with zeros, because the flat offsets count on payload byte n
        // standing at n + 36.
        entry.bytes.resize (std::max (entry.bytes.size(), logicBlockHeaderSize));
        entry.bytes.insert (entry.bytes.end(), block.payload.begin(), block.payload.end());
        flat.push_back (std::move (entry));
    }
    return flat;
}

void restoreLogicBlocks (LogicTemplateBlocks& blocks, const LogicFlatBlocks& flat)
{
    blocks.blocks.clear();
    blocks.blocks.reserve (flat.size());
    for (const auto& entry : flat)
    {
        LogicTemplateBlock block;
        block.tag = entry.tag;
        const auto split = std::min (entry.bytes.size(), logicBlockHeaderSize);
        block.header.assign (entry.bytes.begin(), entry.bytes.begin() + (std::ptrdiff_t) split);
        block.payload.assign (entry.bytes.begin() + (std::ptrdiff_t) split, entry.bytes.end());
        blocks.blocks.push_back (std::move (block));
    }
}

bool isFreeAudioChannelStrip (const LogicFlatBlock& block)
{
    // The exact size comes first and keeps the later reads in range. An audio strip grown beyond
    // 205 bytes no longer counts as free.
    return hasTag (block, "OCuA") && block.bytes.size() == plainStripSize && stripKindIs (block, 0xAB, 0xF7)
           && block.bytes[60] == 0 && block.bytes[61] == 0 && isZero (block.bytes.data() + stripLinkAt, linkSize);
}

bool isFreeInstrumentChannelStrip (const LogicFlatBlock& block)
{
    // Longer strips pass here, and bytes 60 and 61 are not looked at: the link alone decides.
    return hasTag (block, "OCuA") && block.bytes.size() > 204 && stripKindIs (block, 0x29, 0xF5)
           && isZero (block.bytes.data() + stripLinkAt, linkSize);
}

bool isLogicAudioChannelStrip (const LogicFlatBlocks& flat, std::size_t position)
{
    if (position >= flat.size())
        return false;
    const auto& object = flat[position];
    if (! hasTag (object, "ivnE") || object.bytes.size() <= 195)
        return false;
    const auto key = objectKey (object);
    // Passes 0x5C0000, 0x600000, 0x640000 and so on. The instrument test has no such limit and
    // accepts 0x580000.
    if (key < 0x5C0000 || key % 0x40000 != 0)
        return false;
    const std::size_t length = leU16At (object.bytes, 194);
    const auto after = 196 + length + (length % 2);
    if (object.bytes.size() < after + 303)
        return false;
    const auto strip = linkedStrip (flat, object.bytes.data() + after + 287);
    return strip && stripKindIs (flat[*strip], 0xAB, 0xF7);
}

bool isLogicInstrumentChannelStrip (const LogicFlatBlocks& flat, std::size_t position)
{
    if (position >= flat.size() || ! hasTag (flat[position], "ivnE"))
        return false;
    const auto& object = flat[position];
    if (object.bytes.size() < 196)
        return false;
    const std::size_t length = leU16At (object.bytes, 194);
    const auto e = 196 + length + (length % 2);
    if (object.bytes.size() < e + 303)
        return false;
    const auto strip = linkedStrip (flat, object.bytes.data() + e + 287);
    return strip && stripKindIs (flat[*strip], 0x29, 0xF5);
}

std::vector<std::pair<std::uint32_t, std::size_t>> listLogicAudioChannelStrips (const LogicFlatBlocks& flat)
{
    std::vector<std::pair<std::uint32_t, std::size_t>> found;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isLogicAudioChannelStrip (flat, i))
            found.emplace_back (objectKey (flat[i]), i);
    std::sort (found.begin(), found.end());
    return found;
}

std::vector<std::size_t> listLogicChannelStrips (const LogicTemplateBlocks& blocks, bool instrument)
{
    const std::uint8_t kindA = instrument ? 0x29 : 0xAB;
    const std::uint8_t kindB = instrument ? 0xF5 : 0xF7;
    std::vector<std::pair<std::uint32_t, std::size_t>> pairs;
    for (const auto& object : blocks.blocks)
    {
        if (object.tag != "ivnE" || object.payload.size() < 160)
            continue;
        const auto key = leU32At (object.header, 8);
        if (key <= 0x57FFFF)
            continue;
        // Payload offsets are 36 below the flat ones: 158 for 194 and 447 for 483.
        const std::size_t n = leU16At (object.payload, 158);
        const auto at = 447 + n + (n % 2);
        // Without the zero test the object would be paired with every free strip of the wanted
        // kind.
        if (object.payload.size() < at + linkSize || isZero (object.payload.data() + at, linkSize))
            continue;
        for (std::size_t i = 0; i < blocks.blocks.size(); ++i)
        {
            const auto& strip = blocks.blocks[i].payload;
            if (blocks.blocks[i].tag != "OCuA" || strip.size() < 114 || strip[76] != kindA || strip[77] != kindB
                || strip.size() < linkSize)
                continue;
            // Compares the strip's last 16 bytes, not those at payload byte 153. In a 169-byte
            // payload that is the same place; a longer strip must carry the link at its end to be
            // listed.
            if (std::memcmp (strip.data() + strip.size() - linkSize, object.payload.data() + at, linkSize) == 0)
                pairs.emplace_back (key, i);
        }
    }
    std::sort (pairs.begin(), pairs.end());
    std::vector<std::size_t> indices;
    indices.reserve (pairs.size());
    for (const auto& pair : pairs)
        indices.push_back (pair.second);
    return indices;
}

std::int32_t logicAudioTrackCapacity (const LogicTemplateBlocks& blocks)
{
    const auto flat = flattenLogicBlocks (blocks);
    std::int32_t count = 0;
    for (const auto& block : flat)
        if (isFreeAudioChannelStrip (block))
            ++count;
    // The limit is the total of tracks, not what is left: 63 free strips and one linked track
    // object give 64.
    return count + (std::int32_t) listLogicAudioChannelStrips (flat).size();
}

std::int32_t logicInstrumentTrackCapacity (const LogicTemplateBlocks& blocks)
{
    if (blocks.blocks.empty())
        return 0;
    const auto flat = flattenLogicBlocks (blocks);
    std::int32_t count = 0;
    for (const auto& block : flat)
    {
        if (isFreeInstrumentChannelStrip (block))
        {
            ++count;
            continue;
        }
        if (! hasTag (block, "ivnE"))
            continue;
        const auto at = trackObjectLinkAt (block);
        // A zero identifier stands for "no track object", which every free strip carries.
        if (! at || isZero (block.bytes.data() + *at, linkSize))
            continue;
        // Taken strips are counted through their track object, so a linked strip that no object
        // names adds nothing.
        const auto strip = linkedStrip (flat, block.bytes.data() + *at);
        if (strip && stripKindIs (flat[*strip], 0x29, 0xF5))
            ++count;
    }
    return count;
}

std::vector<LogicTrackMix> applyLogicTrackMix (LogicTemplateBlocks& base, const std::vector<LogicTrackMix>& mixes)
{
    // These block indices stay valid through the loop because it changes payload bytes only and
    // adds or removes no block.
    const auto instrumentStrips = listLogicChannelStrips (base, true);
    const auto audioStrips = listLogicChannelStrips (base, false);
    std::vector<LogicTrackMix> limited;
    for (const auto& mix : mixes)
    {
        const auto& strips = mix.isInstrument ? instrumentStrips : audioStrips;
        // Numbers start at 1; one without a strip is passed over and not reported.
        if (mix.trackNumber < 1 || (std::size_t) mix.trackNumber > strips.size())
            continue;
        auto& payload = base.blocks[strips[(std::size_t) mix.trackNumber - 1]].payload;
        if (payload.size() < 120)
            continue;
        if (mix.volume)
        {
            const double gain = std::max (0.0, *mix.volume);
            // The fader follows the square root of the gain: 0.25 gives 45 and 1.0 gives 90. A
            // gain of 2.0 gives 127.3, which is over the top and is reported as limited.
            const double position = std::sqrt (gain) * 90.0;
            if (position > 127.0)
                limited.push_back (mix);
            const double clamped = std::clamp (position, 0.0, 127.0);
            // 24 fraction bits; even 127 * 16777216 fits in 32 bits. Bytes 116 to 119 take the
            // value low byte first, and byte 85 repeats its whole part, cut off rather than
            // rounded.
            const auto fader = (std::uint32_t) roundHalfAway (clamped * 16777216.0);
            for (int i = 0; i < 4; ++i)
                payload[116 + (std::size_t) i] = std::uint8_t (fader >> (8 * i));
            payload[85] = std::uint8_t (fader >> 24);
        }
        if (mix.pan)
        {
            const double p = *mix.pan;
            // Two slopes put the centre on 64 and the right end on 127: 0.25 gives 32, 0.75 gives
            // 95.5 and so 96.
            const double position = p <= 0.5 ? p * 128.0 : (p - 0.5) * 126.0 + 64.0;
            const auto value = std::clamp<std::int64_t> (roundHalfAway (position), 0, 127);
            payload[89] = std::uint8_t (value);
        }
    }
    return limited;
}

void writeLogicTrackMix (LogicTemplateBlocks& base, const LogicExportPlan& plan, LogicExportResult& result)
{
    std::vector<LogicTrackMix> mixes;
    auto add = [&] (const std::vector<const ExportTrack*>& list, bool instrument)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            // The number is the place in the plan's list, while the strips are found in key order,
            // so the objects' keys have to rise in plan order.
            mixes.push_back ({ instrument, (std::int32_t) i + 1, list[i]->volume, list[i]->pan });
        }
    };
    add (plan.instrumentTracks, true);
    add (plan.audioTracks, false);
    for (const auto& mix : applyLogicTrackMix (base, mixes))
    {
        const auto& list = mix.isInstrument ? plan.instrumentTracks : plan.audioTracks;
        result.omissions.push_back ({ list[(std::size_t) mix.trackNumber - 1]->name,
                                      "Volume above +6 dB was limited to +6 dB", {} });
    }
}

} // namespace sarnik
