/*
 * Brings the number of audio tracks in a Logic template up to a wanted count and names them.
 * writeLogicAudioTracks flattens the blocks, calls addLogicAudioChannel once per track to add and
 * restores the blocks at the end. Each added track clones the audio object with the highest key
 * and ties it to a free channel strip through a new 16-byte id; counters, row order, arrangement
 * and drummer state follow. The steps change one shared flat list in place, so a failure leaves
 * that list half changed, and it is dropped while base stays as it was.
 */
#include "Core/Export/Logic/LogicAudioTracks.h"

#include "Core/Export/Logic/LogicByteStores.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
using logicstore::put16;
using logicstore::put32;

constexpr std::uint32_t arrangementKey = 0x40000;
constexpr std::uint32_t channelRowKey = 0x80000;
constexpr std::size_t songCounterSize = 951;



// The exact size of 93 also covers the fixed offsets that the callers read and write without
// further tests.
bool isRow (const LogicFlatBlock& block, std::uint32_t key)
{
    return block.tag == "karT" && block.bytes.size() == 93 && objectKey (block) == key;
}

// The offset behind the name, whose length stands at 194 and whose bytes are padded to even:
// length 5 gives 202. Fields behind the name move with it and are addressed from here.
std::size_t behindName (const LogicBytes& object)
{
    const std::size_t length = leU16At (object, 194);
    return 196 + length + (length % 2);
}

// Key 0x480000 is 72 * 65536 and gives channel 0; each 0x40000 more adds one, so 0x5C0000 gives 5.
std::uint32_t channelOfKey (std::uint32_t key)
{
    return (key / 65536u - 72u) / 4u;
}

// The row stores the number that channelOfKey gets by dividing by 65536, so that division is left
// out here.
std::uint32_t channelOfRow (const LogicFlatBlock& row)
{
    return (leU32At (row.bytes, 44) - 72u) / 4u;
}

void addToPosition (LogicFlatBlock& object, std::uint32_t step)
{
    if (object.bytes.size() >= 120)
        put16 (object.bytes, 118, (std::uint32_t) leU16At (object.bytes, 118) + step);
}

// Changes the first gnoS block only. Its size is tested before the first write, so a failure here
// leaves the block untouched.
bool advanceLogicSongCounters (LogicFlatBlocks& flat, std::string& detail)
{
    for (auto& block : flat)
    {
        if (block.tag != "gnoS")
            continue;
        // The counters lie at fixed offsets of a block whose size no template settles.
        if (block.bytes.size() < songCounterSize)
        {
            detail = "gnoS block is too short for the track counters";
            return false;
        }
        auto& bytes = block.bytes;
        put32 (bytes, 128, leU32At (bytes, 128) + 0x40000);
        // The raised count is stored twice: a 5 at 246 becomes 6 at both 246 and 250.
        const auto count = leU16At (bytes, 246) + 1u;
        put16 (bytes, 244, 0);
        put16 (bytes, 246, count);
        put16 (bytes, 248, 1);
        put16 (bytes, 250, count);
        ++bytes[946];
        ++bytes[950];
        return true;
    }
    detail = "gnoS block is missing";
    return false;
}

// Runs once per added channel. Blocks without the expected tag, size or values are passed over
// without an error.
void advanceLogicSequenceCounters (LogicFlatBlocks& flat)
{
    for (auto& block : flat)
    {
        auto& bytes = block.bytes;
        // Together the values at 6 and 10 mean that the key at 8 is 0x40000, the arrangement.
        // Adding 60 keeps a multiple of 60, which the audio region writer demands at this offset.
        if (block.tag == "qeSM" && bytes.size() >= 340 && leU32At (bytes, 6) == 23 && leU32At (bytes, 10) == 4)
        {
            const std::size_t n = bytes[52];
            const auto at = n + n % 2 + 64;
            if (at + 4 <= bytes.size())
                put32 (bytes, at, leU32At (bytes, at) + 60);
        }
        // The byte cycles through 192 to 255: 192 becomes 193, and 255 becomes 192.
        if (block.tag == "qeSM" && bytes.size() > 278 && bytes[278] >= 192)
            bytes[278] = std::uint8_t (0xC0 + (bytes[278] + 1) % 64);
        if (block.tag == "qSvE" && bytes.size() == 5332)
            for (std::size_t i = 0; i < 64; ++i)
            {
                // Each of the 64 entries counts down and wraps, so 5 becomes 4 and 1 becomes 64.
                // The last one lies at 216 + 80 * 63 = 5256, within the 5332 bytes tested.
                auto& b = bytes[216 + 80 * i];
                b = b > 1 ? std::uint8_t (b - 1) : std::uint8_t (64);
            }
    }
}

// Moves the new channel's row to the end of the existing audio channels. It takes their highest
// number, and other rows from 1 up to that number go down by one. With audio rows at 2 and 3 and
// the new row at 7, the new one gets 3 and the old ones 1 and 2.
void orderLogicChannelRows (LogicFlatBlocks& flat, std::uint32_t key)
{
    std::vector<std::uint32_t> existing;
    for (const auto& [k, position] : listLogicAudioChannelStrips (flat))
        if (k != key)
            existing.push_back (channelOfKey (k));
    const auto channel = channelOfKey (key);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isRow (flat[i], channelRowKey))
            positions.push_back (i);
    int highest = -1;
    for (const auto i : positions)
        if (std::find (existing.begin(), existing.end(), channelOfRow (flat[i])) != existing.end())
            highest = std::max<int> (highest, flat[i].bytes[18]);
    // No existing audio channel has a row, so there is no place to move to and the order stays.
    if (highest < 0)
        return;
    std::vector<LogicFlatBlock> rows;
    for (const auto i : positions)
    {
        auto row = flat[i];
        if (channelOfRow (row) == channel)
            row.bytes[18] = std::uint8_t (highest);
        else if (row.bytes[18] != 0 && row.bytes[18] <= highest)
            --row.bytes[18];
        rows.push_back (std::move (row));
    }
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const LogicFlatBlock& a, const LogicFlatBlock& b) { return a.bytes[18] < b.bytes[18]; });
    // The sorted rows fill the slots that rows held before, so the blocks between them keep their
    // places.
    for (std::size_t j = 0; j < positions.size(); ++j)
        flat[positions[j]] = std::move (rows[j]);
}

// Clones the first row showing 0x5C0000 and inserts it in front of the first one showing 0x500000.
// Both are looked up before anything changes, so a missing row leaves flat unchanged by this step.
bool addLogicArrangementRow (LogicFlatBlocks& flat, std::uint32_t key, const LogicBytes& trackId, std::string& detail)
{
    std::optional<std::size_t> source, output;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isRow (flat[i], arrangementKey))
        {
            const auto shown = leU32At (flat[i].bytes, 42);
            if (! source && shown == 0x5C0000)
                source = i;
            if (! output && shown == 0x500000)
                output = i;
        }
    if (! source || ! output)
    {
        detail = "audio arrangement row is missing";
        return false;
    }
    // Clearing these two bytes here leaves the new row as the one among these rows that has them
    // set.
    for (auto& block : flat)
        if (isRow (block, arrangementKey) && leU32At (block.bytes, 42) != 0x500000)
        {
            block.bytes[76] = 0;
            block.bytes[79] = 0;
        }
    auto row = flat[*source];
    put32 (row.bytes, 42, key);
    row.bytes[18] = flat[*output].bytes[18];
    std::copy (trackId.begin(), trackId.end(), row.bytes.begin() + 60);
    row.bytes[76] = 0x20;
    row.bytes[79] = 0x40;
    // The new row took the output row's number, so the output row moves up: 9 before gives 9 for
    // the new row and 10 for the output. The insertion below shifts the output's index, so this
    // comes first.
    ++flat[*output].bytes[18];
    row.tag = "karT";
    flat.insert (flat.begin() + (std::ptrdiff_t) *output, std::move (row));
    return true;
}

// Adds an entry for the track by copying an existing one as text, without parsing the JSON around
// it. The trackId must be the one given to the arrangement row.
bool addLogicDrummerTrackState (LogicFlatBlocks& flat, const LogicBytes& trackId, std::string& detail)
{
    auto drummer = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "MneG"; });
    if (drummer == flat.end())
    {
        detail = "drummer state block is missing";
        return false;
    }
    std::string text (drummer->bytes.begin() + 36, drummer->bytes.end());
    const auto a = text.find ("}},\"autoSelectRegions\"");
    const auto b = text.size() >= 15 ? text.find ("\":{\"keepDrumKit") : std::string::npos;
    if (a == std::string::npos || b == std::string::npos)
    {
        detail = "drummer state block is missing";
        return false;
    }
    const auto close = text.find ('}', b);
    // b stands on the quote that ends an entry's name, so value runs from that quote through the
    // entry's closing brace.
    const auto value = text.substr (b, close == std::string::npos ? std::string::npos : close - b + 1);
    // a + 1 lies between two closing braces, behind the last entry but still inside the enclosing
    // object. {"X":{..}} thus becomes {"X":{..},"id":{..}}.
    text.insert (a + 1, ",\"" + logicUuidText (trackId) + value);
    LogicBytes payload (text.begin(), text.end());
    // The payload holds its own size at 0 and that size less 36 at 28; both must follow the longer
    // text.
    put32 (payload, 0, (std::uint32_t) payload.size());
    put32 (payload, 28, (std::uint32_t) payload.size() - 36);
    drummer->bytes.resize (36);
    drummer->bytes.insert (drummer->bytes.end(), payload.begin(), payload.end());
    return true;
}

// Name i goes to strip i in list order. An empty name keeps the present one, and surplus names are
// ignored.
void nameLogicAudioChannelStrips (LogicFlatBlocks& flat, const std::vector<std::string>& names)
{
    const auto objects = listLogicAudioChannelStrips (flat);
    for (std::size_t i = 0; i < objects.size() && i < names.size(); ++i)
        if (! names[i].empty())
            setLogicChannelStripName (flat[objects[i].second], names[i]);
}
} // namespace

std::int32_t countLogicArrangementRows (const LogicFlatBlocks& flat)
{
    return (std::int32_t) std::count_if (flat.begin(), flat.end(),
                                         [] (const LogicFlatBlock& b) { return isRow (b, arrangementKey); });
}

// Eight fixed bytes, then the raised counter with its highest byte first. Ids differ as long as
// the same counter is passed on.
LogicBytes makeLogicObjectUuid (std::uint64_t& counter)
{
    ++counter;
    LogicBytes id { 0x00, 0x80, 0xA0, 0, 0, 0, 0, 0 };
    for (int i = 7; i >= 0; --i)
        id.push_back (std::uint8_t (counter >> (8 * i)));
    return id;
}

// Dashes go in front of bytes 4, 6, 8 and 10, so the id for counter 1 reads
// 0080A000-0000-0000-0000-000000000001.
std::string logicUuidText (const LogicBytes& id)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < id.size(); ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[id[i] >> 4];
        text += hex[id[i] & 15];
    }
    return text;
}

// Swaps the whole field at 194: a 16-bit length, the bytes, and a zero byte if the length is odd.
// Everything behind it moves, so offsets from behindName must be taken anew. An object too short
// or a name too long leaves the old name.
void setLogicChannelStripName (LogicFlatBlock& object, const std::string& name)
{
    auto& bytes = object.bytes;
    if (bytes.size() < 196 || name.size() > 65535)
        return;
    std::size_t old = leU16At (bytes, 194);
    old += old % 2;
    if (bytes.size() < 196 + old)
        return;
    LogicBytes field (2, 0);
    put16 (field, 0, (std::uint32_t) name.size());
    field.insert (field.end(), name.begin(), name.end());
    if (name.size() % 2 != 0)
        field.push_back (0);
    bytes.erase (bytes.begin() + 194, bytes.begin() + 196 + (std::ptrdiff_t) old);
    bytes.insert (bytes.begin() + 194, field.begin(), field.end());
}

// Adds one audio channel with the key 0x40000 above the highest present. The caller must drop flat
// after false, since earlier steps may already have changed it.
bool addLogicAudioChannel (LogicFlatBlocks& flat, std::uint64_t& counter, std::string& detail)
{
    const auto audio = listLogicAudioChannelStrips (flat);
    if (audio.empty())
    {
        detail = "audio source track is missing";
        return false;
    }
    const auto sourceKey = std::max_element (audio.begin(), audio.end())->first;
    std::size_t s = 0;
    // The loop has no end test; it relies on the listed key belonging to an ivnE block in flat.
    while (! (flat[s].tag == "ivnE" && objectKey (flat[s]) == sourceKey))
        ++s;
    const auto key = sourceKey + 0x40000;
    auto copy = flat[s];
    const auto p = behindName (copy.bytes);
    const auto link = makeLogicObjectUuid (counter);
    const auto trackId = makeLogicObjectUuid (counter);
    if (copy.bytes.size() < p + 303 || copy.bytes.size() < 133)
    {
        detail = "audio track record is incomplete";
        return false;
    }
    // The source's own id, which leads to its channel strip below. The copy gets the new link in
    // the same place.
    const LogicBytes sourceLink (flat[s].bytes.begin() + (std::ptrdiff_t) (p + 287),
                                 flat[s].bytes.begin() + (std::ptrdiff_t) (p + 303));
    put32 (copy.bytes, 8, key);
    put32 (copy.bytes, 52, key / 65536u);
    addToPosition (copy, 66);
    copy.bytes[122] = 64;
    copy.bytes[132] = 64;
    copy.bytes[p + 3] = flat[s].bytes[p];
    // With 3 in the source, the copy gets 4 here and 3 at p + 3.
    copy.bytes[p] = std::uint8_t (flat[s].bytes[p] + 1);
    std::copy (link.begin(), link.end(), copy.bytes.begin() + (std::ptrdiff_t) (p + 287));
    auto& source = flat[s].bytes;
    source[81] = std::uint8_t (source[81] + 2);
    source[116] = 0;
    source[122] = 64;

    // attach: the source's strip gives three bytes to the free strip that the copy takes.
    const LogicFlatBlock* linked = nullptr;
    for (const auto& block : flat)
        if (block.tag == "OCuA" && block.bytes.size() >= 205
            && std::equal (sourceLink.begin(), sourceLink.end(), block.bytes.begin() + 189))
        {
            linked = &block;
            break;
        }
    auto free = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return isFreeAudioChannelStrip (b); });
    if (linked == nullptr || free == flat.end())
    {
        detail = "free audio channel strip is missing";
        return false;
    }
    // The strip takes the new link at 189, the same id as in the copy, which ties the two
    // together.
    free->bytes[60] = 1;
    free->bytes[61] = 1;
    for (const std::size_t at : { 114, 122, 159 })
        free->bytes[at] = linked->bytes[at];
    free->bytes[130] = 0;
    std::copy (link.begin(), link.end(), free->bytes.begin() + 189);

    if (! advanceLogicSongCounters (flat, detail))
        return false;
    // Moves the other objects below the new key by the same 66 that the copy received above. Audio
    // strips are left out.
    for (std::size_t i = 0; i < flat.size(); ++i)
    {
        const auto k = objectKey (flat[i]);
        if (flat[i].tag == "ivnE" && k >= 0x480000 && k < key && ! isLogicAudioChannelStrip (flat, i))
            addToPosition (flat[i], 66);
    }
    advanceLogicSequenceCounters (flat);
    auto below = std::find_if (flat.begin(), flat.end(), [&] (const LogicFlatBlock& b)
                               { return b.tag == "ivnE" && objectKey (b) == key - 0x40000; });
    if (below == flat.end())
    {
        detail = "audio source track is missing";
        return false;
    }
    copy.tag = "ivnE";
    // The insertion can move all blocks, so linked, free and source must not be used from here on.
    flat.insert (below + 1, std::move (copy));
    orderLogicChannelRows (flat, key);
    if (! addLogicArrangementRow (flat, key, trackId, detail))
        return false;
    return addLogicDrummerTrackState (flat, trackId, detail);
}

// With count equal to the present number only the names are set. The ids start from 1 in each
// call, so they are unique within one call.
bool writeLogicAudioTracks (LogicTemplateBlocks& base, const LogicTemplateBlocks& audioTemplate, std::int32_t count,
                            const std::vector<std::string>& names, std::string& detail)
{
    auto flat = flattenLogicBlocks (base);
    const auto n = (std::int32_t) listLogicAudioChannelStrips (flat).size();
    if (count < n || count <= 0)
    {
        detail = "target audio count is below the existing count";
        return false;
    }
    std::uint64_t counter = 0;
    if (count > 1 && n == 1)
    {
        auto copy = flattenLogicBlocks (audioTemplate);
        // The audio template must have exactly one arrangement row more than base, or base is not
        // the template it belongs to.
        if (countLogicArrangementRows (copy) != countLogicArrangementRows (flat) + 1)
        {
            detail = "audio tracks need the unchanged template";
            return false;
        }
        // The audio template counts as having two audio tracks, so a count of 4 takes two more
        // rounds.
        for (std::int32_t i = 0; i < count - 2; ++i)
            if (! addLogicAudioChannel (copy, counter, detail))
                return false;
        nameLogicAudioChannelStrips (copy, names);
        auto replaced = audioTemplate;
        restoreLogicBlocks (replaced, copy);
        // base takes over the audio template's blocks here, so changes made to base earlier are
        // not carried along.
        base = std::move (replaced);
        return true;
    }
    for (std::int32_t i = 0; i < count - n; ++i)
        if (! addLogicAudioChannel (flat, counter, detail))
            return false;
    nameLogicAudioChannelStrips (flat, names);
    restoreLogicBlocks (base, flat);
    return true;
}

} // namespace sarnik
