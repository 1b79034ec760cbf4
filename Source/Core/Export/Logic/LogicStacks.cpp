/*
 * Adds track stacks to a Logic project and rewrites its track list in the order and depth of the
 * given rows. writeLogicGroups drops empty stacks and passes the rest to writeLogicTrackStacks,
 * which works on a flattened copy of the blocks. For each stack, addLogicStackChannel takes a new
 * key, fills a free channel strip, inserts a track object and hands back a list row. Object and
 * strip share a 16-byte link, and the row names the object by its key. The copy goes back into the
 * project only after the last check, so a failure leaves the project unchanged.
 */
#include "Core/Export/Logic/LogicStacks.h"

#include "Core/Export/Logic/LogicByteStores.h"
#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace sarnik
{
namespace
{
using logicstore::put16;
using logicstore::put32;

// These values are compared with the key in a block's header: one marks the rows of the track
// list, the next the rows of the mixer list. outputKey instead is looked for inside a row, at byte
// 42.
constexpr std::uint32_t arrangementKey = 0x40000;
constexpr std::uint32_t channelRowKey = 0x80000;
constexpr std::uint32_t outputKey = 0x500000;



// The size of 93 is a 36-byte header and a 57-byte body. Offsets on flat blocks count from the
// header, so they are 36 higher than in a payload.
bool isArrangementRow (const LogicFlatBlock& block)
{
    return block.tag == "karT" && block.bytes.size() == 93 && objectKey (block) == arrangementKey;
}

/** P: the first byte behind the padded name of a track object. */
std::size_t behindName (const LogicBytes& object)
{
    const std::size_t length = leU16At (object, 194);
    return 196 + length + (length % 2);
}

// Eight fixed bytes, then the number with its highest byte first; 100000 ends in 01 86 A0. The
// fixed 0x80 keeps the id from being all zeros, which would mark a strip as free.
LogicBytes stackUuid (std::uint64_t number)
{
    LogicBytes id { 0x00, 0x80, 0, 0, 0, 0, 0, 0 };
    for (int i = 7; i >= 0; --i)
        id.push_back (std::uint8_t (number >> (8 * i)));
    return id;
}

// Replaces the length, the text and its padding at once. The length counts the text alone, while
// an odd name gets a zero behind it: "Drums" stores 5 and takes 2 + 5 + 1 = 8 bytes. Everything
// behind the name may move, so offsets from behindName must be computed again.
void setName (LogicBytes& object, const std::string& name)
{
    std::size_t old = leU16At (object, 194);
    old += old % 2;
    object.erase (object.begin() + 194, object.begin() + 196 + (std::ptrdiff_t) old);
    LogicBytes field (2, 0);
    put16 (field, 0, (std::uint32_t) name.size());
    field.insert (field.end(), name.begin(), name.end());
    if (name.size() % 2 != 0)
        field.push_back (0);
    object.insert (object.begin() + 194, field.begin(), field.end());
}

// Points into the flattened donor, which has to live as long as the parts are used.
struct DonorParts
{
    const LogicFlatBlock* object = nullptr;
    const LogicFlatBlock* strip = nullptr;
    const LogicFlatBlock* row = nullptr;
};

// Takes the last block of each kind and gives nothing if one is missing or too short. The sizes
// checked here are what later copying relies on: 303 bytes behind the object's name and a strip
// reaching past byte 204, the end of its link.
std::optional<DonorParts> findLogicStackDonorParts (const LogicFlatBlocks& donor)
{
    DonorParts parts;
    for (const auto& block : donor)
    {
        if (block.tag == "ivnE")
            parts.object = &block;
        else if (block.tag == "OCuA")
            parts.strip = &block;
        else if (isArrangementRow (block))
            parts.row = &block;
    }
    if (parts.object == nullptr || parts.strip == nullptr || parts.row == nullptr)
        return std::nullopt;
    const auto& object = parts.object->bytes;
    if (object.size() <= 196 || object.size() < behindName (object) + 303 || parts.strip->bytes.size() <= 204)
        return std::nullopt;
    return parts;
}

/** The track object links to an instrument strip. The plugin step has moved
    the link of a strip that received plugins to its last 16 bytes, so the
    link is looked for there too. */
bool linksInstrumentStrip (const LogicFlatBlocks& flat, const LogicFlatBlock& object)
{
    const auto p = behindName (object.bytes);
    if (object.bytes.size() < p + 303)
        return false;
    // The link takes the last 16 of the 303 bytes behind the name, 287 to 302.
    const auto* id = object.bytes.data() + p + 287;
    for (const auto& block : flat)
    {
        if (block.tag != "OCuA" || block.bytes.size() < 205)
            continue;
        // In a strip of 205 flat bytes both places are the same. One enlarged by 36 for plug-ins
        // has 241, and its link starts at 225 instead of 189.
        const bool stored = std::equal (id, id + 16, block.bytes.begin() + 189);
        const bool moved = std::equal (id, id + 16, block.bytes.end() - 16);
        if (stored || moved)
            return block.bytes[112] == 0x29 && block.bytes[113] == 0xF5;
    }
    return false;
}

const LogicFlatBlock* findEnvi (const LogicFlatBlocks& flat, std::uint32_t key)
{
    for (const auto& block : flat)
        if (block.tag == "ivnE" && objectKey (block) == key)
            return &block;
    return nullptr;
}

/** The stack's objects; its key and arrangement row go out. */
bool addLogicStackChannel (LogicFlatBlocks& flat, const DonorParts& parts, const std::string& name,
                           std::uint64_t number, std::uint32_t stackNumber, const LogicFlatBlock& rowTemplate,
                           std::uint32_t& key, LogicBytes& row, std::string& detail)
{
    auto song = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "gnoS"; });
    if (song == flat.end())
    {
        detail = "gnoS block is missing";
        return false;
    }
    // The counters lie at fixed offsets of a block whose size no template settles.
    if (song->bytes.size() < 252)
    {
        detail = "gnoS block is too short for the track counters";
        return false;
    }
    // The song block stores the key used last, and keys advance in steps of 0x40000: after
    // 0x600000 comes 0x640000. Writing it back makes the next stack continue from there.
    key = leU32At (song->bytes, 128) + 0x40000;
    put32 (song->bytes, 128, key);
    const auto count = leU16At (song->bytes, 246) + 1u;
    put16 (song->bytes, 244, 0);
    put16 (song->bytes, 246, count);
    put16 (song->bytes, 248, 1);
    put16 (song->bytes, 250, count);

    // A free strip has the two type bytes and a link of zeros. Once filled below it has a link, so
    // the next stack finds another one.
    auto strip = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b)
                               {
                                   return b.tag == "OCuA" && b.bytes.size() >= 205 && b.bytes[112] == 0xAB
                                          && b.bytes[113] == 0xF7
                                          && std::all_of (b.bytes.begin() + 189, b.bytes.begin() + 205,
                                                          [] (std::uint8_t x) { return x == 0; });
                               });
    if (strip == flat.end())
    {
        detail = "no free channel strip for a stack";
        return false;
    }
    // Kept as an index, because the strip is needed again further down, after other work on flat.
    const auto stripIndex = (std::size_t) (strip - flat.begin());

    LogicBytes object = parts.object->bytes;
    put32 (object, 8, key);
    // The key divided by 65536 is its short form: 0x640000 gives 100. The mixer list names
    // channels by the same short value.
    put32 (object, 52, key / 65536u);
    // Each stack lies 64 further than the master channel's value, the first one at +64. Without a
    // master object the donor's value stays.
    if (const auto* master = findEnvi (flat, 0x540000); master != nullptr && master->bytes.size() >= 120)
        put16 (object, 118, (std::uint32_t) leU16At (master->bytes, 118) + 64u * stackNumber);
    setName (object, name);
    // Computed after setName, since the length of the new name decides where the rest of the
    // object begins.
    const auto p = behindName (object);
    if (object.size() < p + 303)
    {
        detail = "stack donor is incomplete";
        return false;
    }
    const auto link = stackUuid (number);
    // Refers to the strip by its number plus one, while the link copied next ties the two together
    // by id.
    put16 (object, p, (std::uint32_t) leU16At (flat[stripIndex].bytes, 14) + 1u);
    std::copy (link.begin(), link.end(), object.begin() + (std::ptrdiff_t) (p + 287));

    // Looks for the channel marked by a 1 in byte 116 and takes the mark off it. The stack object
    // brings the same mark from the donor, so it takes over that role. If several are marked, the
    // last one becomes the anchor.
    std::optional<std::size_t> anchor;
    for (std::size_t i = 0; i < flat.size(); ++i)
    {
        auto& block = flat[i];
        if (block.tag == "ivnE" && block.bytes.size() > 119 && block.bytes[116] == 1 && objectKey (block) >= 0x580000)
        {
            block.bytes[116] = 0;
            block.bytes[81] = std::uint8_t (block.bytes[81] + 2);
            anchor = i;
        }
    }
    // Without a marked channel the stack goes behind the last track channel, meaning one with a
    // key of at least 0x580000.
    if (! anchor)
        for (std::size_t i = 0; i < flat.size(); ++i)
            if (flat[i].tag == "ivnE" && objectKey (flat[i]) >= 0x580000)
                anchor = i;
    if (! anchor)
    {
        detail = "no track channel to place the stack after";
        return false;
    }

    auto& refill = flat[stripIndex];
    // The header stays that of the free strip, so its number and place hold; the body comes from
    // the donor and receives the link.
    LogicBytes stripBytes (refill.bytes.begin(), refill.bytes.begin() + 36);
    stripBytes.insert (stripBytes.end(), parts.strip->bytes.begin() + 36, parts.strip->bytes.end());
    std::copy (link.begin(), link.end(), stripBytes.begin() + 189);
    refill.bytes = std::move (stripBytes);
    // Must come after the strip was refilled: inserting into flat can make the refill reference
    // invalid.
    flat.insert (flat.begin() + (std::ptrdiff_t) *anchor + 1, LogicFlatBlock { "ivnE", std::move (object) });

    // Header from an existing row of this project, body from the donor, so the row fits in with
    // its neighbours. Key and track id are then set; the id uses number + 1 to differ from the
    // link.
    row.assign (rowTemplate.bytes.begin(), rowTemplate.bytes.begin() + 36);
    row.insert (row.end(), parts.row->bytes.begin() + 36, parts.row->bytes.end());
    row[38] = 0;
    put32 (row, 42, key);
    const auto trackId = stackUuid (number + 1);
    std::copy (trackId.begin(), trackId.end(), row.begin() + 60);
    row[76] = 0x80;

    // The mixer list is not extended here, so it must already have an entry for the new channel.
    // This limits how many stacks a project can take.
    const bool mixerRow = std::any_of (flat.begin(), flat.end(), [&] (const LogicFlatBlock& b)
                                       {
                                           return b.tag == "karT" && b.bytes.size() == 93
                                                  && objectKey (b) == channelRowKey
                                                  && leU32At (b.bytes, 44) == key / 65536u;
                                       });
    if (! mixerRow)
    {
        detail = "mixer list has no entry for the stack channel";
        return false;
    }
    return true;
}

// Builds a donor with one object, one strip and one row. Payload offsets are the flat ones less
// 36, so the name length at 158 is read at 194 later. With "Stack" the object takes 160 + 6 + 303
// = 469 bytes, just what findLogicStackDonorParts asks for.
LogicBytes makeStackDonor()
{
    LogicTemplateBlocks donor;
    donor.header = { 0x23, 0x47, 0xC0, 0xAB, 0xCF, 0x09, 3, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    auto head = [] (const char* tag, std::uint32_t key)
    {
        LogicBytes bytes (36, 0);
        std::memcpy (bytes.data(), tag, 4);
        bytes[4] = 1;
        put32 (bytes, 8, key);
        bytes[22] = 2;
        bytes[26] = 2;
        return bytes;
    };
    const std::string name = "Stack";
    LogicBytes object (160 + name.size() + name.size() % 2 + 303, 0);
    put16 (object, 158, (std::uint32_t) name.size());
    std::memcpy (object.data() + 160, name.data(), name.size());
    // The mark that addLogicStackChannel looks for when it places the next stack behind this one.
    object[116 - 36] = 1;
    LogicBytes strip (169, 0);
    strip[76] = 0xAB;
    strip[77] = 0xF7;
    strip[89] = 64;
    // The multiplication puts 90 into the highest byte of the 32-bit value.
    put32 (strip, 116, 90u * 16777216u);
    strip[85] = 90;
    LogicBytes row (57, 0);
    row[40 - 36] = 1;
    donor.blocks = { { "ivnE", head ("ivnE", 0x600000), object },
                     { "OCuA", head ("OCuA", 0), strip },
                     { "karT", head ("karT", arrangementKey), row } };
    return writeLogicProjectData (donor);
}
} // namespace

const LogicBytes& logicTemplateStack()
{
    static const LogicBytes donor = makeStackDonor();
    return donor;
}

// A stack is empty when no deeper row follows it. Going from the end makes nested ones collapse in
// one pass: with a stack at depth 0 and an empty one at depth 1 inside it, the inner goes first
// and the outer is then last and goes too.
std::vector<LogicTrackRow> dropEmptyLogicStacks (std::vector<LogicTrackRow> rows)
{
    for (auto i = rows.size(); i-- > 0;)
        if (rows[i].kind == LogicRowKind::stack && (i + 1 == rows.size() || rows[i + 1].depth <= rows[i].depth))
            rows.erase (rows.begin() + (std::ptrdiff_t) i);
    return rows;
}

// Returns true without touching base when there is no stack. On failure detail says why and base
// is as before, because flat is a copy until restoreLogicBlocks.
bool writeLogicTrackStacks (LogicTemplateBlocks& base, const LogicTemplateBlocks& donor,
                            const std::vector<LogicTrackRow>& rows, std::string& detail)
{
    if (std::none_of (rows.begin(), rows.end(), [] (const LogicTrackRow& r) { return r.kind == LogicRowKind::stack; }))
        return true;
    auto flat = flattenLogicBlocks (base);
    const auto donorFlat = flattenLogicBlocks (donor);
    const auto parts = findLogicStackDonorParts (donorFlat);
    if (! parts)
    {
        detail = "stack donor is incomplete";
        return false;
    }
    std::vector<std::size_t> arrangement;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isArrangementRow (flat[i]))
            arrangement.push_back (i);
    const auto output = std::find_if (arrangement.begin(), arrangement.end(),
                                      [&] (std::size_t i) { return leU32At (flat[i].bytes, 42) == outputKey; });
    if (output == arrangement.end() || arrangement.size() < 2)
    {
        detail = "track list has no output row";
        return false;
    }
    // Copies, not references, since flat grows while the stacks are made. The test for two rows
    // above guarantees a row other than the output.
    const auto outputRow = flat[*output];
    const auto rowTemplate = flat[*std::find_if (arrangement.begin(), arrangement.end(),
                                                 [&] (std::size_t i) { return i != *output; })];

    // Row indexes count within these two lists, ordered by ascending key. Keys of existing tracks
    // therefore have to rise in track order. A row whose object is not found enters neither list
    // but stays in mapped.
    std::vector<std::uint32_t> instrumentKeys, otherKeys;
    std::map<std::uint32_t, LogicBytes> mapped;
    for (const auto i : arrangement)
    {
        if (i == *output)
            continue;
        const auto key = leU32At (flat[i].bytes, 42);
        mapped[key] = flat[i].bytes;
        for (std::size_t e = 0; e < flat.size(); ++e)
            if (flat[e].tag == "ivnE" && objectKey (flat[e]) == key)
            {
                (linksInstrumentStrip (flat, flat[e]) ? instrumentKeys : otherKeys).push_back (key);
                break;
            }
    }
    std::sort (instrumentKeys.begin(), instrumentKeys.end());
    std::sort (otherKeys.begin(), otherKeys.end());

    std::vector<std::uint32_t> order;
    std::uint32_t made = 0;
    for (const auto& row : rows)
    {
        std::uint32_t key = 0;
        if (row.kind == LogicRowKind::stack)
        {
            LogicBytes stackRow;
            // Each stack uses two id numbers, one for the link and one for the row: 100000 and
            // 100001, then 100002 and 100003.
            if (! addLogicStackChannel (flat, *parts, row.name, 100000u + 2u * made, made + 1, rowTemplate, key,
                                        stackRow, detail))
                return false;
            mapped[key] = std::move (stackRow);
            ++made;
        }
        else
        {
            const auto& keys = row.kind == LogicRowKind::instrument ? instrumentKeys : otherKeys;
            if (row.index < 1 || (std::size_t) row.index > keys.size())
            {
                detail = "stack order names a track that does not exist";
                return false;
            }
            key = keys[(std::size_t) row.index - 1];
        }
        // Byte 50 holds the nesting depth, limited to what one byte can store.
        mapped[key][50] = std::uint8_t (std::clamp (row.depth, 0, 255));
        order.push_back (key);
    }
    // Tracks the rows did not name follow in key order, so none drops out of the list.
    for (const auto& [key, bytes] : mapped)
        if (std::find (order.begin(), order.end(), key) == order.end())
            order.push_back (key);

    // The stack objects went in before the rows; find the run again.
    arrangement.clear();
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isArrangementRow (flat[i]))
            arrangement.push_back (i);
    // The rows are replaced as one run, so they must be neighbours: 8 rows from 40 to 47 pass,
    // while a foreign block between them would be erased along with them.
    if (arrangement.back() - arrangement.front() + 1 != arrangement.size())
    {
        detail = "track list rows are not contiguous";
        return false;
    }
    LogicFlatBlocks fresh;
    for (const auto key : order)
        fresh.push_back ({ "karT", mapped[key] });
    // The output row closes the list, after which byte 18 numbers the rows from 0 in their new
    // order.
    fresh.push_back (outputRow);
    for (std::size_t i = 0; i < fresh.size(); ++i)
        fresh[i].bytes[18] = std::uint8_t (i);
    const auto first = (std::ptrdiff_t) arrangement.front();
    flat.erase (flat.begin() + first, flat.begin() + first + (std::ptrdiff_t) arrangement.size());
    flat.insert (flat.begin() + first, fresh.begin(), fresh.end());
    restoreLogicBlocks (base, flat);
    return true;
}

// A failure is not passed on: base keeps its flat track list, the cause goes to the log and the
// result gets one omission for the groups as a whole.
void writeLogicGroups (LogicTemplateBlocks& base, const std::vector<LogicTrackRow>& rows, LogicExportResult& result)
{
    const auto kept = dropEmptyLogicStacks (rows);
    const auto donor = readLogicTemplateBlocks (logicTemplateStack());
    std::string detail;
    if (! writeLogicTrackStacks (base, donor, kept, detail))
    {
        juce::Logger::writeToLog ("Logic export: groups left flat: " + juce::String (detail));
        result.omissions.push_back ({ "Groups", "Logic export: the groups could not be written and stay flat", {} });
    }
}

} // namespace sarnik
