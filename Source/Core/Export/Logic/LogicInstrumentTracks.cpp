/*
 * Adds instrument tracks to a flat list of template blocks by editing bytes at fixed offsets.
 * writeLogicInstrumentTracks flattens the base, adds one channel at a time, names the strips and
 * restores the blocks only at the end, so a failed step leaves the base as it was. Each addition
 * takes its key and number from counters in the gnoS block and its ids from one running counter.
 * Names can be replaced afterwards through nameLogicInstrumentChannelStrips, which assigns them in
 * key order.
 */
#include "Core/Export/Logic/LogicInstrumentTracks.h"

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



// Offset of the first byte after the name. The 16-bit length lies at 194, the text starts at 196
// and is padded to an even size, so a 5-byte name gives 196 + 5 + 1 = 202. Fields behind the name
// move with it and have to be addressed from here.
std::size_t behindName (const LogicBytes& object)
{
    const std::size_t length = leU16At (object, 194);
    return 196 + length + (length % 2);
}

// The exact size of 93 is what lets the callers use offsets up to 76 without a check of their own.
bool isRow (const LogicFlatBlock& block, std::uint32_t key)
{
    return block.tag == "karT" && block.bytes.size() == 93 && objectKey (block) == key;
}

void addToPosition (LogicBytes& object, std::uint32_t step)
{
    if (object.size() >= 120)
        put16 (object, 118, (std::uint32_t) leU16At (object, 118) + step);
}

/** (key, position) of the instrument track objects, by key, then position. */
std::vector<std::pair<std::uint32_t, std::size_t>> instrumentObjects (const LogicFlatBlocks& flat)
{
    std::vector<std::pair<std::uint32_t, std::size_t>> found;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isLogicInstrumentChannelStrip (flat, i))
            found.emplace_back (objectKey (flat[i]), i);
    std::sort (found.begin(), found.end());
    return found;
}

// UCuA blocks are told apart by the 8 bytes at 12 to 19, other tags by their key. A UCuA block
// under 20 bytes matches nothing and therefore counts as missing.
bool holds (const LogicFlatBlocks& flat, const LogicFlatBlock& block)
{
    return std::any_of (flat.begin(), flat.end(), [&] (const LogicFlatBlock& b)
                        {
                            if (b.tag != block.tag)
                                return false;
                            if (block.tag == "UCuA")
                                return b.bytes.size() >= 20 && block.bytes.size() >= 20
                                       && std::equal (b.bytes.begin() + 12, b.bytes.begin() + 20, block.bytes.begin() + 12);
                            return objectKey (b) == objectKey (block);
                        });
}

bool copyMissingInstrumentBlocks (LogicFlatBlocks& flat, const LogicFlatBlocks& source, std::string& detail)
{
    std::vector<LogicFlatBlock> missing;
    for (const auto& block : source)
    {
        const bool sequence = (block.tag == "qeSM" || block.tag == "karT" || block.tag == "qSvE")
                              && objectKey (block) == 0x4000000;
        if ((block.tag == "UCuA" || sequence) && ! holds (flat, block))
            missing.push_back (block);
    }
    // UCuA blocks go behind the last one of their kind, the others directly before the first MneG
    // block; both ways keep the source order. A failure leaves earlier insertions in flat.
    for (auto& block : missing)
    {
        if (block.tag == "UCuA")
        {
            std::size_t at = 0;
            for (std::size_t i = 0; i < flat.size(); ++i)
                if (flat[i].tag == "UCuA")
                    at = i + 1;
            flat.insert (flat.begin() + (std::ptrdiff_t) at, std::move (block));
            continue;
        }
        auto genm = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "MneG"; });
        if (genm == flat.end())
        {
            detail = "MneG insertion point is missing";
            return false;
        }
        flat.insert (genm, std::move (block));
    }
    return true;
}

// Takes the object from the template instead of cloning one, and brings over the 241-byte OCuA
// block and the blocks flat lacks. newest refers into flat, so it has to be read before
// copyMissingInstrumentBlocks, whose insertions may move the elements.
bool adoptTemplateInstrument (LogicFlatBlocks& flat, const LogicFlatBlocks& source, const LogicBytes& link,
                              std::uint32_t key, const LogicFlatBlock& newest, LogicBytes& object, std::string& detail)
{
    const auto theirs = instrumentObjects (source);
    if (theirs.empty())
    {
        detail = "one-instrument reference has no added instrument";
        return false;
    }
    // The highest key; among equal keys the first in list order.
    auto q = theirs.back();
    for (const auto& entry : theirs)
        if (entry.first == q.first)
        {
            q = entry;
            break;
        }
    if (q.first == objectKey (newest))
    {
        detail = "one-instrument reference has no added instrument";
        return false;
    }
    object = source[q.second].bytes;
    if (key != leU32At (object, 8))
    {
        // The key goes in twice, in full at 8 and as its upper 16 bits at 52: 0x580000 is stored
        // there as 0x58. The position continues 64 behind the newest object instead of keeping the
        // template's.
        put32 (object, 8, key);
        put32 (object, 52, key / 65536u);
        if (newest.bytes.size() >= 120 && object.size() >= 120)
            put16 (object, 118, (std::uint32_t) leU16At (newest.bytes, 118) + 64u);
    }
    const auto e = behindName (object);
    std::copy (link.begin(), link.end(), object.begin() + (std::ptrdiff_t) (e + 287));

    // A 221-byte OCuA block in flat is replaced by the template's 241-byte one. With none left to
    // replace, the same 241-byte block must already be present, byte for byte.
    auto light = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "OCuA" && b.bytes.size() == 221; });
    auto heavy = std::find_if (source.begin(), source.end(), [] (const LogicFlatBlock& b) { return b.tag == "OCuA" && b.bytes.size() == 241; });
    if (heavy == source.end())
    {
        detail = "heavy instrument channel strip is missing";
        return false;
    }
    if (light != flat.end())
        *light = *heavy;
    else if (std::none_of (flat.begin(), flat.end(), [&] (const LogicFlatBlock& b) { return b.tag == heavy->tag && b.bytes == heavy->bytes; }))
    {
        detail = "heavy instrument channel strip is missing";
        return false;
    }
    return copyMissingInstrumentBlocks (flat, source, detail);
}

// Clones the row whose value at 42 is 0x580000 and places it directly before the anchor row. With
// a count of 3 the new row gets number 3 at byte 18, and the anchor, pushed one index back, gets
// 4.
bool addArrangementRow (LogicFlatBlocks& flat, std::uint32_t count, std::uint32_t key, const LogicBytes& trackId,
                        std::string& detail)
{
    std::optional<std::size_t> source, anchor;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isRow (flat[i], arrangementKey))
        {
            const auto shown = leU32At (flat[i].bytes, 42);
            if (! source && shown == 0x580000)
                source = i;
            if (! anchor && shown == 0x500000)
                anchor = i;
        }
    if (! anchor)
        for (std::size_t i = 0; i < flat.size(); ++i)
            if (isRow (flat[i], arrangementKey) && (! anchor || flat[i].bytes[18] > flat[*anchor].bytes[18]))
                anchor = i;
    // The clone copies the row of the template's first instrument; without it the step cannot go on.
    if (! source || ! anchor)
    {
        detail = "instrument arrangement row is missing";
        return false;
    }
    // The 0x20 mark is taken off the other rows because the new row is to carry it; the 0x500000
    // row is left alone.
    for (auto& block : flat)
        if (isRow (block, arrangementKey) && leU32At (block.bytes, 42) != 0x500000 && block.bytes[76] == 0x20)
            block.bytes[76] = 0;
    auto row = flat[*source];
    put32 (row.bytes, 42, key);
    const std::uint8_t number[8] { 0xFF, 0xFF, std::uint8_t (count), 0, 0, 0, 2, 0 };
    std::memcpy (row.bytes.data() + 16, number, 8);
    std::copy (trackId.begin(), trackId.end(), row.bytes.begin() + 60);
    row.bytes[76] = 0x20;
    row.tag = "karT";
    flat.insert (flat.begin() + (std::ptrdiff_t) *anchor, std::move (row));
    const std::uint8_t next[8] { 0xFF, 0xFF, std::uint8_t (count + 1), 0, 0, 0, 2, 0 };
    std::memcpy (flat[*anchor + 1].bytes.data() + 16, next, 8);
    return true;
}

// Places the new channel's row below the three rows with the highest numbers. If bytes 18 run from
// 1 to 6 and the new row has 1, v is 3: the new row takes 3, the old 2 and 3 become 1 and 2, and 4
// to 6 stay.
void orderInstrumentChannelRows (LogicFlatBlocks& flat, std::uint32_t number)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isRow (flat[i], channelRowKey))
            positions.push_back (i);
    if (positions.size() < 4)
        return;
    auto byNumber = positions;
    std::stable_sort (byNumber.begin(), byNumber.end(),
                      [&] (std::size_t a, std::size_t b) { return flat[a].bytes[18] > flat[b].bytes[18]; });
    const auto v = flat[byNumber[3]].bytes[18];
    std::vector<LogicFlatBlock> rows;
    for (const auto i : positions)
    {
        auto row = flat[i];
        const bool top = std::find (byNumber.begin(), byNumber.begin() + 3, i) != byNumber.begin() + 3;
        if (leU32At (row.bytes, 44) == number)
            row.bytes[18] = v;
        else if (! top)
            --row.bytes[18];
        rows.push_back (std::move (row));
    }
    std::stable_sort (rows.begin(), rows.end(), [] (const LogicFlatBlock& a, const LogicFlatBlock& b)
                      {
                          if (a.bytes[18] != b.bytes[18])
                              return a.bytes[18] < b.bytes[18];
                          return leU32At (a.bytes, 44) > leU32At (b.bytes, 44);
                      });
    // The sorted rows go back only into the places channel rows held, so the blocks in between do
    // not move.
    for (std::size_t j = 0; j < positions.size(); ++j)
        flat[positions[j]] = std::move (rows[j]);
}

std::string uuidText (const LogicBytes& id)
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

// Inserts an entry for the track id directly behind the opening brace of the drummer states, hence
// its trailing comma. A missing MneG block or key text is not an error; the list then stays
// unchanged.
void writeDrummerState (LogicFlatBlocks& flat, const LogicBytes& trackId)
{
    auto genm = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "MneG"; });
    if (genm == flat.end())
        return;
    const std::string key = "drummerModelTrackStates\":{";
    auto& bytes = genm->bytes;
    const auto found = std::search (bytes.begin(), bytes.end(), key.begin(), key.end());
    if (found == bytes.end() || bytes.size() < 68)
        return;
    const std::string entry = "\"" + uuidText (trackId)
                              + "\":{\"keepDrumKitWhenChangingDrummer\":false,\"selectedCharacterIdentifier\":"
                                "\"Acoustic Drummer - Pop Rock\",\"isUsingProducerKit\":false,\"stateVersion\":3,"
                                "\"keepSettingsWhenChangingDrummer\":false,\"selectedPersistentCharacterTypeIdentifier\":"
                                "\"Type_AcousticDrummerV2\",\"parametersWhereChangedAfterCharacterRecall\":false},";
    const auto at = (std::size_t) (found - bytes.begin()) + key.size();
    bytes.insert (bytes.begin() + (std::ptrdiff_t) at, entry.begin(), entry.end());
    // Both 32-bit values grow by the inserted byte count; the second ends at byte 67, which is why
    // 68 bytes are required above.
    put32 (bytes, 36, leU32At (bytes, 36) + (std::uint32_t) entry.size());
    put32 (bytes, 64, leU32At (bytes, 64) + (std::uint32_t) entry.size());
}

// Adds one instrument with its object, strip, rows and drummer entry. The link id is written to
// both the object and its strip, the track id to both the arrangement row and the drummer entry,
// so each pair must receive the same id. A false result can leave flat half changed, and the
// caller has to discard it.
bool addLogicInstrumentChannel (LogicFlatBlocks& flat, const LogicFlatBlocks& instrumentTemplate, bool first,
                                std::uint64_t& counter, std::string& detail)
{
    auto song = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "gnoS"; });
    // The counters lie at fixed offsets of a block whose size no template settles.
    if (song == flat.end() || song->bytes.size() < 252)
    {
        detail = "gnoS block is missing";
        return false;
    }
    // Holds the value before this addition: fields 246 and 250 become a + 1, while the arrangement
    // row gets a itself. The key advances by 0x40000, for example from 0x540000 to 0x580000, and
    // is stored back for the next call.
    const auto a = leU16At (song->bytes, 246);
    const auto key = leU32At (song->bytes, 128) + 0x40000;
    put32 (song->bytes, 128, key);
    put16 (song->bytes, 244, 0);
    put16 (song->bytes, 246, a + 1u);
    put16 (song->bytes, 248, 1);
    put16 (song->bytes, 250, a + 1u);
    if (key == 0)
    {
        detail = "gnoS block is missing";
        return false;
    }
    const auto link = makeLogicInstrumentUuid (counter);
    const auto trackId = makeLogicInstrumentUuid (counter);
    const auto objects = instrumentObjects (flat);
    if (objects.empty())
    {
        detail = "no instrument track is available to clone";
        return false;
    }
    // The highest key; among equal keys the later one in list order.
    const auto newest = objects.back();
    const auto t = newest.first;
    LogicBytes object;
    if (first)
    {
        if (! adoptTemplateInstrument (flat, instrumentTemplate, link, key, flat[newest.second], object, detail))
            return false;
    }
    else
    {
        // Copied before the loop below changes the newest object, so the clone keeps that object's
        // earlier bytes 81 and 116. The name comes along too, until nameInstrumentObjects replaces
        // it.
        object = flat[newest.second].bytes;
        put32 (object, 8, key);
        put32 (object, 52, key / 65536u);
        addToPosition (object, 66);
        std::copy (link.begin(), link.end(), object.begin() + (std::ptrdiff_t) (behindName (object) + 287));
    }
    for (auto& block : flat)
    {
        if (block.tag != "ivnE")
            continue;
        const auto k = objectKey (block);
        if (k == t && block.bytes.size() > 116)
        {
            block.bytes[116] = 0;
            block.bytes[81] = std::uint8_t (block.bytes[81] + 2);
        }
        if (k == 0x4C0000 || k == 0x500000 || k == 0x540000)
            addToPosition (block.bytes, 66);
    }
    auto free = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return isFreeInstrumentChannelStrip (b); });
    if (free == flat.end())
    {
        detail = "no free instrument channel strip";
        return false;
    }
    free->bytes[60] = 1;
    free->bytes[61] = 1;
    free->bytes[130] = 0;
    std::copy (link.begin(), link.end(), free->bytes.begin() + 189);
    const auto e = behindName (object);
    if (object.size() >= e + 2)
        put16 (object, e, (std::uint32_t) leU16At (free->bytes, 14) + 1u);
    // Searched by key because adoptTemplateInstrument may have inserted blocks, which would make
    // the position in newest stale.
    auto anchor = std::find_if (flat.begin(), flat.end(), [&] (const LogicFlatBlock& b) { return b.tag == "ivnE" && objectKey (b) == t; });
    flat.insert (anchor + 1, LogicFlatBlock { "ivnE", std::move (object) });
    if (! addArrangementRow (flat, a, key, trackId, detail))
        return false;
    orderInstrumentChannelRows (flat, key / 65536u);
    writeDrummerState (flat, trackId);
    for (auto& block : flat)
    {
        if (block.tag != "qeSM" || objectKey (block) != arrangementKey || block.bytes.size() <= 53)
            continue;
        // The length at 52 is rounded up to even to reach the field at length + 64. The first
        // block with a nonzero value there gets (a + 2) * 60, so 300 for a = 3, and the search
        // ends.
        std::size_t length = leU16At (block.bytes, 52);
        length += length % 2;
        if (block.bytes.size() >= length + 66 && leU16At (block.bytes, length + 64) != 0)
        {
            put16 (block.bytes, length + 64, ((a + 2u) % 65536u) * 60u);
            break;
        }
    }
    return true;
}

// Pairs the UCuA blocks over 288 bytes of both lists by order, up to the end of the shorter list.
// Each target is found again by the bytes saved in ours; when two blocks are equal, the first
// match is replaced.
void takeLogicInstrumentSlotsFromMany (LogicFlatBlocks& flat, const LogicFlatBlocks& many)
{
    std::vector<LogicBytes> theirs, ours;
    for (const auto& block : many)
        if (block.tag == "UCuA" && block.bytes.size() > 288)
            theirs.push_back (block.bytes);
    for (const auto& block : flat)
        if (block.tag == "UCuA" && block.bytes.size() > 288)
            ours.push_back (block.bytes);
    for (std::size_t i = 0; i < theirs.size() && i < ours.size(); ++i)
        for (auto& block : flat)
            if (block.tag == "UCuA" && block.bytes == ours[i])
            {
                block.bytes = theirs[i];
                break;
            }
}

// Names follow ascending keys. Setting a name changes a block's size but no block's index, so the
// positions stay valid throughout the loop; surplus names or objects are passed over.
void nameInstrumentObjects (LogicFlatBlocks& flat, const std::vector<std::string>& names)
{
    const auto objects = instrumentObjects (flat);
    for (std::size_t j = 0; j < objects.size() && j < names.size(); ++j)
        setLogicInstrumentStripName (flat[objects[j].second], names[j]);
}
} // namespace

// Sixteen bytes: 00 80, six zeros and the counter with its highest byte first, so a counter of 258
// ends in 01 02. The ids differ from each other only while the caller keeps one counter for the
// whole run.
LogicBytes makeLogicInstrumentUuid (std::uint64_t& counter)
{
    ++counter;
    LogicBytes id { 0x00, 0x80, 0, 0, 0, 0, 0, 0 };
    for (int i = 7; i >= 0; --i)
        id.push_back (std::uint8_t (counter >> (8 * i)));
    return id;
}

void setLogicInstrumentStripName (LogicFlatBlock& object, const std::string& name)
{
    auto& bytes = object.bytes;
    if (bytes.size() < 196 || name.size() > 65535)
        return;
    std::size_t old = leU16At (bytes, 194);
    old += old % 2;
    if (bytes.size() < 196 + old)
        return;
    // An odd text gets a zero byte that the stored length does not count: a 5-byte name has length
    // 5 but fills 2 + 5 + 1 = 8 bytes.
    LogicBytes field (2, 0);
    put16 (field, 0, (std::uint32_t) name.size());
    field.insert (field.end(), name.begin(), name.end());
    if (name.size() % 2 != 0)
        field.push_back (0);
    bytes.erase (bytes.begin() + 194, bytes.begin() + 196 + (std::ptrdiff_t) old);
    bytes.insert (bytes.begin() + 194, field.begin(), field.end());
    bytes[81] |= 1;
}

// count is the total wanted, including the n instruments the base already has. With count equal to
// n nothing is added, but the strips are still given running numbers.
bool writeLogicInstrumentTracks (LogicTemplateBlocks& base, const LogicTemplateBlocks& instrumentTemplate,
                                 const LogicTemplateBlocks& manyTemplate, std::int32_t count, std::string& detail)
{
    detail.clear();
    auto flat = flattenLogicBlocks (base);
    const auto n = (std::int32_t) instrumentObjects (flat).size();
    if (count <= 0 || count < n)
    {
        detail = "target instrument count is below the existing count";
        return false;
    }
    const auto source = flattenLogicBlocks (instrumentTemplate);
    std::uint64_t counter = 0;
    for (std::int32_t i = 0; i < count - n; ++i)
        if (! addLogicInstrumentChannel (flat, source, i == 0, counter, detail))
            return false;
    if (count > 2)
        takeLogicInstrumentSlotsFromMany (flat, flattenLogicBlocks (manyTemplate));
    std::vector<std::string> numbered;
    for (std::int32_t i = 1; i <= count; ++i)
        numbered.push_back ("Sarnik " + std::to_string (i));
    nameInstrumentObjects (flat, numbered);
    restoreLogicBlocks (base, flat);
    return true;
}

void nameLogicInstrumentChannelStrips (LogicTemplateBlocks& base, const std::vector<std::string>& names)
{
    auto flat = flattenLogicBlocks (base);
    nameInstrumentObjects (flat, names);
    restoreLogicBlocks (base, flat);
}

} // namespace sarnik
