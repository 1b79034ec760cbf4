/*
 * Builds in code the small ProjectData images that logicTemplateImages hands out. Helpers make one
 * kind of payload each, block() puts a header before it, and baseBlocks() lines the blocks up as a
 * song with one instrument track, one audio track and a stock of free strips. The instrument and
 * audio images are changed copies of that list, while the region image has a short list of its
 * own. Blocks refer to each other by object numbers, links and exact sizes, so a change in a
 * helper or in the order must still fit the searches in instrumentBlocks() and the offsets read in
 * LogicTemplateObjects.cpp.
 */
#include "Core/Export/Logic/LogicTemplates.h"

#include "Core/Export/Logic/LogicAudioTracks.h"
#include "Core/Export/Logic/LogicByteStores.h"
#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace sarnik
{
namespace
{
constexpr std::uint8_t endRecord[16] { 0xF1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0 };
// Free strips of each kind. With the one taken strip beside them, both track limits of the base
// come to 64.
constexpr int freeStrips = 63;

// The template's blocks grow as they are filled.
void put16 (LogicBytes& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 2)
        bytes.resize (at + 2, 0);
    logicstore::put16 (bytes, at, value);
}

void put32 (LogicBytes& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize (at + 4, 0);
    logicstore::put32 (bytes, at, value);
}

void putText (LogicBytes& bytes, std::size_t at, const std::string& text)
{
    if (bytes.size() < at + text.size())
        bytes.resize (at + text.size(), 0);
    std::memcpy (bytes.data() + at, text.data(), text.size());
}

/** A block by its reading-order tag; the header's numbers as the reader decodes them. */
LogicTemplateBlock block (const char* tag, std::uint32_t group, std::uint32_t object, LogicBytes payload,
                          std::uint32_t row = 0, std::uint32_t ref = 0)
{
    LogicTemplateBlock b;
    // Tags are stored back to front: "Envi" becomes "ivnE", the form the searches compare with.
    b.tag = { tag[3], tag[2], tag[1], tag[0] };
    b.header.assign (36, 0);
    std::memcpy (b.header.data(), b.tag.data(), 4);
    put16 (b.header, 4, 1);
    put32 (b.header, 6, group);
    // objectKey() reads from byte 8, so an object number stored at 10 comes back shifted by 16
    // bits: 0x58 gives the key 0x580000. This holds while group is below 0x10000, as its upper
    // half lies in bytes 8 and 9.
    put32 (b.header, 10, object);
    put32 (b.header, 14, ref);
    put32 (b.header, 18, row);
    b.header[22] = 2;
    b.header[26] = 2;
    b.payload = std::move (payload);
    return b;
}

LogicBytes link (std::uint8_t kind, std::uint32_t number)
{
    // The fixed start is not zero, so a link made here is never mistaken for the empty one of a
    // free strip.
    LogicBytes id { 0x00, 0x80, kind, 0xEE, 0, 0, 0, 0 };
    for (int i = 7; i >= 0; --i)
        id.push_back (std::uint8_t (std::uint64_t (number) >> (8 * i)));
    return id;
}

std::string idText (const LogicBytes& id)
{
    return logicUuidText (id);
}

/** A track object: name at 160, strip number (from 1) behind it, the link 287 bytes further. */
LogicBytes trackObject (const std::string& name, std::uint32_t stripFromOne, const LogicBytes& linkId,
                        std::uint32_t position, bool newest)
{
    LogicBytes payload (160, 0);
    put16 (payload, 158, (std::uint32_t) name.size());
    putText (payload, 160, name);
    // The padding must match the readers. "Audio 1" has 7 bytes, so the strip number goes to 168
    // and the link to 455, which is flat byte 491.
    const auto at = 160 + name.size() + name.size() % 2;
    put16 (payload, at, stripFromOne);
    payload.resize (at + 303, 0);
    std::memcpy (payload.data() + at + 287, linkId.data(), 16);
    put16 (payload, 118 - 36, position);
    payload[116 - 36] = newest ? 1 : 0;
    return payload;
}

/** An environment object without a channel of its own. */
LogicBytes plainObject (const std::string& name, std::uint32_t position)
{
    LogicBytes payload (160, 0);
    put16 (payload, 158, (std::uint32_t) name.size());
    putText (payload, 160, name);
    // A tail of 24 bytes is too short for a link, so trackObjectLinkAt() finds none and the object
    // is not counted as a track.
    payload.resize (160 + name.size() + name.size() % 2 + 24, 0);
    put16 (payload, 118 - 36, position);
    return payload;
}

/** A channel strip of 169 bytes, numbered r by its place among the strips. */
LogicBytes strip (std::uint8_t a, std::uint8_t b, std::uint16_t r, const LogicBytes& linkId)
{
    LogicBytes payload (169, 0);
    put16 (payload, 4, 1);
    put16 (payload, 6, r);
    payload[76] = a;
    payload[77] = b;
    // The next three stores equal what applyLogicTrackMix() writes for a volume of 1.0 and a pan
    // of 0.5, so a strip without a mix stands at those values.
    payload[85] = 90;
    payload[89] = 64;
    put32 (payload, 116, 90u * 16777216u);
    payload[152] = 0xFF;
    std::memcpy (payload.data() + 153, linkId.data(), 16);
    return payload;
}

LogicBytes row (std::uint32_t shownKey, const LogicBytes& trackId)
{
    LogicBytes payload (57, 0);
    put32 (payload, 6, shownKey);
    // An empty id has no 16 bytes to copy; such a row keeps zeros here.
    if (! trackId.empty())
        std::memcpy (payload.data() + 24, trackId.data(), 16);
    return payload;
}

LogicBytes channelRow (std::uint32_t objectNumber)
{
    LogicBytes payload (57, 0);
    // The number at 8 gives the same bytes as the key at 6 in row(): 0x58 here is 0x580000 there.
    put32 (payload, 8, objectNumber);
    return payload;
}

LogicBytes sequence (const std::string& name, std::uint32_t length, std::uint16_t measure, std::size_t size)
{
    LogicBytes payload;
    put16 (payload, 16, (std::uint32_t) name.size());
    putText (payload, 18, name);
    // Fields behind the name move with its padded length, and size is only a lower bound.
    // "Arrangement" pads to 12 and keeps its 340 bytes; "Inst 1", asked for with 303, comes out at
    // 306.
    const auto even = name.size() + name.size() % 2;
    put16 (payload, even + 28, measure);
    put32 (payload, even + 78, length);
    payload.resize (std::max (size, even + 300), 0);
    return payload;
}

LogicBytes withEnd (LogicBytes bytes)
{
    bytes.insert (bytes.end(), std::begin (endRecord), std::end (endRecord));
    return bytes;
}

LogicBytes drummerState (const std::vector<LogicBytes>& trackIds)
{
    std::string text = "{\"drummerModelTrackStates\":{";
    for (std::size_t i = 0; i < trackIds.size(); ++i)
        text += std::string (i == 0 ? "" : ",") + "\"" + idText (trackIds[i])
                + "\":{\"keepDrumKitWhenChangingDrummer\":false,\"selectedCharacterIdentifier\":\"Acoustic Drummer - "
                  "Pop Rock\",\"isUsingProducerKit\":false,\"stateVersion\":3,\"keepSettingsWhenChangingDrummer\":false,"
                  "\"selectedPersistentCharacterTypeIdentifier\":\"Type_AcousticDrummerV2\","
                  "\"parametersWhereChangedAfterCharacterRecall\":false}";
    text += "},\"autoSelectRegions\":true}";
    LogicBytes payload (36, 0);
    payload.insert (payload.end(), text.begin(), text.end());
    // The lengths can be stored only once the text is in: the whole payload at 0, and at 28 the
    // text, which is 36 less.
    put32 (payload, 0, (std::uint32_t) payload.size());
    put32 (payload, 28, (std::uint32_t) text.size());
    return payload;
}

LogicBytes songBlock (std::uint32_t counter, std::uint16_t tracks)
{
    LogicBytes payload (1100, 0);
    // instrumentBlocks() raises these two for each track it adds, at flat bytes 128 and 246.
    put32 (payload, 128 - 36, counter);
    put16 (payload, 246 - 36, tracks);
    for (const std::size_t at : { 110, 198, 898 })
        put32 (payload, at, 1200000);
    const std::uint8_t rate[4] { 0x70, 0xE9, 0x70, 0xE9 };
    std::memcpy (payload.data() + 286, rate, 4);
    put32 (payload, 384, 491520 + 38400);
    put32 (payload, 1084, 491520 + 38400);
    return payload;
}

std::vector<LogicTemplateBlock> baseBlocks()
{
    const auto instLink = link (0x01, 1), audioLink = link (0x01, 2);
    // These ids name the track in its arrangement row and in the drummer state; the links above
    // tie the track object to its strip.
    const auto instTrack = link (0x02, 1), audioTrack = link (0x02, 2);
    std::vector<LogicTemplateBlock> blocks;
    blocks.push_back (block ("Song", 0, 0, songBlock (0x5C0000, 2)));
    blocks.push_back (block ("Envi", 0, 0x40, plainObject ("Input View", 100)));
    blocks.push_back (block ("Envi", 0, 0x48, plainObject ("", 150)));
    blocks.push_back (block ("Envi", 0, 0x4C, plainObject ("Click", 495)));
    blocks.push_back (block ("Envi", 0, 0x50, plainObject ("Stereo Out", 561)));
    blocks.push_back (block ("Envi", 0, 0x54, plainObject ("Master", 627)));
    // Strips numbered in file order: 0 instrument, 1 audio, 2.. free audio, a bus, then free instrument.
    blocks.push_back (block ("Envi", 0, 0x58, trackObject ("Inst 1", 1, instLink, 217, true)));
    blocks.push_back (block ("Envi", 0, 0x5C, trackObject ("Audio 1", 2, audioLink, 283, false)));
    std::uint16_t r = 0;
    const LogicBytes none (16, 0);
    blocks.push_back (block ("AuCO", 0, 0, strip (0x29, 0xF5, r, instLink), 0, r));
    ++r;
    blocks.push_back (block ("AuCO", 0, 0, strip (0xAB, 0xF7, r, audioLink), 0, r));
    ++r;
    // Free audio strips get 2 to 64, the bus 65 and the free instrument strips 66 to 128.
    for (int i = 0; i < freeStrips; ++i, ++r)
        blocks.push_back (block ("AuCO", 0, 0, strip (0xAB, 0xF7, r, none), 0, r));
    auto bus = strip (0x00, 0x00, r, none);
    // With the header this makes 221 bytes, the size by which instrumentBlocks() finds the bus.
    // Its zero kind bytes keep it from counting as a free strip although its link is empty.
    bus.resize (185, 0);
    blocks.push_back (block ("AuCO", 0, 0x24, bus, 0, r));
    ++r;
    for (int i = 0; i < freeStrips; ++i, ++r)
        blocks.push_back (block ("AuCO", 0, 0, strip (0x29, 0xF5, r, none), 0, r));
    blocks.push_back (block ("Trak", 0, 4, row (0x580000, instTrack), 0));
    blocks.push_back (block ("Trak", 0, 4, row (0x5C0000, audioTrack), 1));
    // The row of "Stereo Out", key 0x500000, stands last; instrumentBlocks() puts new rows before
    // it.
    blocks.push_back (block ("Trak", 0, 4, row (0x500000, {}), 2));
    std::uint32_t number = 0;
    // 63 rows, numbered 0 to 62, for objects the base does not have yet; 0x60 is the number "Inst
    // 2" gets. Six of the existing objects follow as rows 63 to 68.
    for (std::uint32_t object = 0x60; object <= 0x158; object += 4)
        blocks.push_back (block ("Trak", 0, 8, channelRow (object), number++));
    for (const std::uint32_t object : { 0x5Cu, 0x48u, 0x58u, 0x4Cu, 0x50u, 0x54u })
        blocks.push_back (block ("Trak", 0, 8, channelRow (object), number++));
    // The marker sequence shares the arrangement's key, so it stands before the
    // arrangement sequence, whose event list directly follows it and is the last of that key.
    blocks.push_back (block ("EvSq", 22, 0, LogicBytes (80, 0)));
    blocks.push_back (block ("EvSq", 22, 4, withEnd ({})));
    blocks.push_back (block ("MSeq", 23, 4, sequence ("Arrangement", 491520, 180, 340)));
    blocks.push_back (block ("EvSq", 23, 4, withEnd ({})));
    LogicBytes tempo (32, 0);
    tempo[0] = 0x60;
    put32 (tempo, 4, 38400);
    tempo[12] = 0x7F;
    put32 (tempo, 16, 1200000);
    tempo[22] = 0x40;
    tempo[23] = 0x88;
    put32 (tempo, 24, 7200000);
    blocks.push_back (block ("EvSq", 3, 0, withEnd (tempo)));
    LogicBytes signature (80, 0);
    signature[11] = 2;
    signature[12] = 4;
    signature[15] = 0x80;
    signature[23] = 0x80;
    signature[39] = 0x80;
    signature[48] = 0x70;
    signature[48 + 23] = 0x80;
    blocks.push_back (block ("EvSq", 1, 0, withEnd (signature)));
    blocks.push_back (block ("GenM", 0, 0, drummerState ({ instTrack, audioTrack })));
    blocks.push_back (block ("SngO", 0, 0, LogicBytes (8, 0)));
    LogicBytes anchor (99, 0);
    anchor[24] = 20;
    blocks.push_back (block ("TxSq", 0, 0, anchor));
    return blocks;
}

LogicTemplateBlocks templateOf (std::vector<LogicTemplateBlock> blocks)
{
    // Also used as a mere wrapper for flattenLogicBlocks(), where this file header plays no part.
    LogicTemplateBlocks t;
    t.header = { 0x23, 0x47, 0xC0, 0xAB, 0xCF, 0x09, 3, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    t.blocks = std::move (blocks);
    return t;
}

/** The base with "Inst 2" (key 0x600000) on the first free instrument strip, the
    bus strip grown to 241 flat bytes, two plugin slots and a sequence of key 0x4000000. */
std::vector<LogicTemplateBlock> instrumentBlocks (int extra)
{
    auto blocks = baseBlocks();
    auto flat = flattenLogicBlocks (templateOf (blocks));
    // Searches anew on each call, because an insert into flat makes earlier iterators invalid. The
    // results are used directly, so the blocks looked for must be in baseBlocks().
    auto find = [&] (auto test) { return std::find_if (flat.begin(), flat.end(), test); };
    for (int k = 0; k < extra; ++k)
    {
        const auto key = 0x600000u + 0x40000u * (std::uint32_t) k;
        const auto linkId = link (0x03, (std::uint32_t) k + 1), trackId = link (0x04, (std::uint32_t) k + 1);
        auto song = find ([] (const LogicFlatBlock& b) { return b.tag == "gnoS"; });
        const auto tracks = leU16At (song->bytes, 246);
        put32 (song->bytes, 128, key);
        put16 (song->bytes, 246, tracks + 1u);
        put16 (song->bytes, 250, tracks + 1u);
        auto free = find ([] (const LogicFlatBlock& b) { return isFreeInstrumentChannelStrip (b); });
        free->bytes[60] = 1;
        free->bytes[61] = 1;
        // Byte 189 serves linkedStrip() and the last 16 bytes serve listLogicChannelStrips(); in a
        // 205-byte strip they coincide. The link also takes the strip out of the free ones, so the
        // next round finds the next strip.
        std::memcpy (free->bytes.data() + 189, linkId.data(), 16);
        std::memcpy (free->bytes.data() + free->bytes.size() - 16, linkId.data(), 16);
        // Strips count from 0 and track objects from 1: the first free instrument strip is 66, so
        // "Inst 2" names 67.
        const auto stripNumber = leU16At (free->bytes, 14) + 1u;
        auto object = templateOf ({ block ("Envi", 0, key >> 16,
                                           trackObject ("Inst " + std::to_string (k + 2), stripNumber, linkId,
                                                        283 + 66 * (std::uint32_t) k, true)) });
        // Clears the newest mark on the objects already there. The new one keeps its mark because
        // it joins flat only afterwards.
        for (auto& b : flat)
            if (b.tag == "ivnE" && b.bytes.size() > 116)
                b.bytes[116] = 0;
        // New objects go behind the last instrument. For k = 0 that is 0x600000 - 0x80000 =
        // 0x580000, "Inst 1", which steps over "Audio 1" at 0x5C0000; for k = 1 it is 0x600000,
        // the object added before.
        auto last = find ([&] (const LogicFlatBlock& b) { return b.tag == "ivnE" && objectKey (b) == key - 0x40000u - (k == 0 ? 0x40000u : 0u); });
        flat.insert (last + 1, flattenLogicBlocks (object).front());
        auto output = find ([] (const LogicFlatBlock& b)
                            { return b.tag == "karT" && objectKey (b) == 0x40000 && leU32At (b.bytes, 42) == 0x500000; });
        // The new row takes the output row's number before that is raised: in the first round it
        // gets 2 and the output row becomes 3, so the numbers stay unbroken.
        auto newRow = flattenLogicBlocks (templateOf ({ block ("Trak", 0, 4, row (key, trackId), output->bytes[18]) })).front();
        ++output->bytes[18];
        flat.insert (output, newRow);
    }
    auto bus = find ([] (const LogicFlatBlock& b) { return b.tag == "OCuA" && b.bytes.size() == 221; });
    bus->bytes.resize (241, 0);
    // Object 36 is the 0x24 of the bus strip.
    auto slots = flattenLogicBlocks (templateOf ({ block ("AuCU", 14, 36, LogicBytes (300, 0), 2, 0),
                                                    block ("AuCU", 14, 36, LogicBytes (300, 0), 3, 1) }));
    flat.insert (flat.begin() + 1, slots.begin(), slots.end());
    auto genm = find ([] (const LogicFlatBlock& b) { return b.tag == "MneG"; });
    const auto extraBlocks = flattenLogicBlocks (templateOf ({ block ("MSeq", 0, 0x400, LogicBytes (300, 0)),
                                                                block ("Trak", 0, 0x400, LogicBytes (57, 0)),
                                                                block ("EvSq", 0, 0x400, withEnd ({})) }));
    flat.insert (genm, extraBlocks.begin(), extraBlocks.end());
    auto result = templateOf ({});
    restoreLogicBlocks (result, flat);
    return result.blocks;
}

std::vector<LogicTemplateBlock> audioBlocks()
{
    auto t = templateOf (baseBlocks());
    auto flat = flattenLogicBlocks (t);
    std::uint64_t counter = 100;
    std::string detail;
    // Works on the flat form, so the base is flattened before this call and split into header and
    // payload again after it.
    addLogicAudioChannel (flat, counter, detail);
    restoreLogicBlocks (t, flat);
    return t.blocks;
}

LogicBytes regionEvent (std::uint8_t kind, std::uint32_t track, std::uint32_t region)
{
    LogicBytes event (80, 0);
    event[0] = kind;
    put32 (event, 4, 34560);
    put32 (event, 16, track);
    event[20] = 1;
    put32 (event, kind == 32 ? 32 : 44, region);
    // Sets byte 7 in each 16-byte row but the first: bytes 23, 39, 55 and 71.
    for (std::size_t r = 1; r < 5; ++r)
        event[r * 16 + 7] = 0x88;
    return event;
}

std::vector<LogicTemplateBlock> regionBlocks()
{
    // 0x58 and 0x5C are the object numbers of "Inst 1" and "Audio 1" in the base. Region 0x1C is
    // the object number shared by the MSeq, EvSq and Trak blocks returned below.
    auto midi = regionEvent (32, 0x58, 0x1C);
    auto audio = regionEvent (36, 0x5C, 0);
    LogicBytes arrangement = midi;
    arrangement.insert (arrangement.end(), audio.begin(), audio.end());
    auto seq = sequence ("Inst 1", 3840, 0, 303);
    put32 (seq, 6 + 220, 0x580000);
    LogicBytes file (602, 0);
    put16 (file, 8, 3);
    // The name "abc" takes 16 bits a letter here but 8 bits in the region below.
    for (std::size_t i = 0; i < 3; ++i)
        put16 (file, 10 + 2 * i, 'a' + (std::uint32_t) i);
    putText (file, 480, "EVAW");
    LogicBytes region (206, 0);
    put16 (region, 74, 3);
    putText (region, 76, "abc");
    return { block ("EvSq", 23, 4, withEnd (arrangement)),  block ("MSeq", 0, 0x1C, seq),
             block ("EvSq", 0, 0x1C, withEnd ({})),         block ("Trak", 0, 0x1C, LogicBytes (57, 0)),
             block ("AuFl", 0, 0, file),                    block ("AuRg", 0, 0, region) };
}

LogicTemplateImages makeImages()
{
    LogicTemplateImages images;
    images.base = writeLogicProjectData (templateOf (baseBlocks()));
    images.instrument = writeLogicProjectData (templateOf (instrumentBlocks (1)));
    images.instrumentMany = writeLogicProjectData (templateOf (instrumentBlocks (2)));
    images.audio = writeLogicProjectData (templateOf (audioBlocks()));
    images.regions = writeLogicProjectData (templateOf (regionBlocks()));
    return images;
}
} // namespace

const LogicTemplateImages& logicTemplateImages()
{
    // Built once, on the first call, even if several threads arrive together; the reference stays
    // valid until the program ends.
    static const LogicTemplateImages images = makeImages();
    return images;
}

} // namespace sarnik
