// The levels and mixer of an FL project as the reader's second walk takes
// them: each channel's first levels and insert, the inserts with their names,
// routes and the levels of the first parameter list, and what automation
// moves; all read through the whole project reader from built streams.

#include "Core/Readers/FlStudio/FlpMixerRead.h"
#include "Core/Readers/FlStudio/FlpProjectReader.h"

#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace fltest;

// Builds a 0xDB payload: pan in bytes 0-3 and volume in bytes 4-7, both little-endian, then zeros
// up to size. A size of 20 is used below for a list that the reader passes over.
Bytes levels (std::uint32_t pan, std::uint32_t volume, std::size_t size = 24)
{
    Bytes out;
    putLe (out, pan, 4);
    putLe (out, volume, 4);
    out.resize (size, 0);
    return out;
}

// Appends one 12-byte parameter record: four zero bytes, the kind, a zero byte, the index in bytes
// 6-7 and the value in bytes 8-11. By the expectations below, kind 192 carries a volume and 193 a
// pan.
void appendParam (Bytes& out, std::uint8_t kind, std::uint16_t index, std::int32_t value)
{
    putLe (out, 0, 4);
    out.push_back (kind);
    out.push_back (0);
    putLe (out, index, 2);
    // The cast keeps the two's complement bits, so a pan of -6400 goes out as 0xFFFFE700.
    putLe (out, (std::uint32_t)value, 4);
}

// Builds one 0xE3 automation link with its target in bytes 10-11, low byte first. With kind and
// insertParameter 0 the target is a channel number; with kind 192 or 193 and insertParameter 31 it
// is an index like the one in appendParam. The bytes are written by position, so size must be at
// least 12.
Bytes link (std::uint16_t target, std::uint8_t kind = 0, std::uint8_t insertParameter = 0, std::size_t size = 20)
{
    Bytes out (size, 0);
    out[8] = kind;
    out[9] = insertParameter;
    out[10] = (std::uint8_t) (target & 0xFF);
    out[11] = (std::uint8_t) (target >> 8);
    return out;
}

struct Read
{
    Bytes bytes;
    FlpProject project;
    std::vector<ImportFinding> findings;
    std::string error;
};

// Splits the bytes into events, then lets the reader fill project and findings; its error text is
// empty on success. The split is checked with EXPECT because ASSERT cannot stand in a function
// that returns a value. After a failed split error stays empty too, so only the recorded failure
// tells the two apart.
Read readProject (const FlpStream& stream)
{
    Read read;
    read.bytes = stream.file();
    const auto events = readFlpEventStream (read.bytes.data(), read.bytes.size());
    EXPECT_TRUE (events.events.has_value()) << events.error;
    if (events.events.has_value())
        read.error =
            FlpProjectReader (*events.events, read.bytes.data(), read.bytes.size(), read.project, read.findings);
    return read;
}

// Each insert is a 0xEC with a 0xEB of its own; if one 0xEB were left out, the reader would give
// no inserts at all.
FlpStream withInserts (int count)
{
    FlpStream stream;
    stream.version ("20.8.4.2576");
    for (int i = 0; i < count; ++i)
        stream.data (0xEC, {}).data (0xEB, {});
    return stream;
}

TEST (FlpMixerRead, eachChannelTakesItsFirstLevelsAndItsInsert)
{
    FlpStream stream;
    stream.version ("20.8.4.2576");
    // The second list (0, 0) must not replace the first one.
    stream.word (0x40, 0).byte (0x15, 0).data (0xDB, levels (6400, 12800)).data (0xDB, levels (0, 0));
    // The 20-byte list does not count as the first, so the levels come from the 24-byte one after
    // it.
    stream.word (0x40, 1).data (0xDB, levels (100, 200, 20)).data (0xDB, levels (300, 400));
    // Pan and volume are judged apart: 13000 is out of range and stays unset, while 10000 is kept.
    // For the insert, the word 0x68 wins over the byte 0x16.
    stream.word (0x40, 2).data (0xDB, levels (13000, 10000)).byte (0x16, 3).word (0x68, 5);
    // The same two insert events in the other order still give 5. Both levels lie one past 12800,
    // and the valid list that follows does not stand in for them.
    stream.word (0x40, 3).word (0x68, 5).byte (0x16, 3).data (0xDB, levels (12801, 12801)).data (0xDB, levels (1, 1));
    // Without a 0x68 the byte 0x16 alone gives the insert.
    stream.word (0x40, 4).byte (0x16, 7);
    const auto read = readProject (stream);
    ASSERT_EQ (read.error, "");
    const auto& channels = read.project.channels;
    ASSERT_EQ (channels.size(), 5u);

    const struct
    {
        std::optional<std::int32_t> pan, volume, insert;
    } expected[] = {
        {6400, 12800, std::nullopt},     {300, 400, std::nullopt},        {std::nullopt, 10000, 5},
        {std::nullopt, std::nullopt, 5}, {std::nullopt, std::nullopt, 7},
    };
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (channels[i].pan, expected[i].pan) << i;
        EXPECT_EQ (channels[i].volume, expected[i].volume) << i;
        EXPECT_EQ (channels[i].insert, expected[i].insert) << i;
    }
}

TEST (FlpMixerRead, insertsTakeTheirNamesRoutesAndTheLevelsOfTheFirstParameterList)
{
    FlpStream stream;
    stream.version ("20.8.4.2576");
    // A routing payload holds one byte per target insert: {0, 1, 0, 1} gives the routes 1 and 3.
    // The name in 0xCC stands before the 0xEC of the insert it names, and the second 0xEB of
    // insert 1 adds no route to 0.
    stream.data (0xEC, {}).data (0xEB, {0, 0});
    stream.text16 (0xCC, u"Drums").data (0xEC, {}).data (0xEB, {0, 1, 0, 1}).data (0xEB, {1});
    stream.data (0xEC, {}).data (0xEB, {1});
    Bytes params;
    appendParam (params, 193, 0x2000, -6400); // before the first volume: still addressed once the base is known
    // The first volume record sets the base 0x2000, and each insert takes 64 indices from there:
    // 0x2040 is (0x2040 - 0x2000) / 64 = insert 1. Its volume of 16000 is kept, although a
    // channel's volume of 12801 is not.
    appendParam (params, 192, 0x2000, 12800);
    appendParam (params, 192, 0x2040, 16000);
    appendParam (params, 193, 0x2041, 100);   // not on the grid of 64
    appendParam (params, 193, 0x2080, 6401);  // out of range
    appendParam (params, 192, 0x20C0, 12800); // insert 3 does not exist
    stream.data (0xE1, params);
    // Only the first 0xE1 counts; if this list were read as well, insert 0 would end with volume 0
    // instead of 12800.
    Bytes later;
    appendParam (later, 192, 0x2000, 0);
    stream.data (0xE1, later);
    const auto read = readProject (stream);
    const auto& inserts = read.project.inserts;
    ASSERT_EQ (inserts.size(), 3u);
    EXPECT_EQ (inserts[0].name, "");
    EXPECT_EQ (inserts[1].name, "Drums");
    EXPECT_EQ (inserts[2].name, "");
    EXPECT_TRUE (inserts[0].routes.empty());
    EXPECT_EQ (inserts[1].routes, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ (inserts[2].routes, (std::vector<std::int32_t>{0}));
    EXPECT_EQ (inserts[0].volume, 12800);
    EXPECT_EQ (inserts[0].pan, -6400);
    EXPECT_EQ (inserts[1].volume, 16000);
    EXPECT_EQ (inserts[1].pan, std::nullopt);
    EXPECT_EQ (inserts[2].pan, std::nullopt);
    EXPECT_EQ (inserts[2].volume, std::nullopt);

    // A first volume record at an unknown index gives no base and no levels.
    auto noBase = withInserts (2);
    // The reader does not go on to the next volume record for a base, so the valid-looking 0x2000
    // gives nothing either.
    Bytes odd;
    appendParam (odd, 192, 0x1000, 12800);
    appendParam (odd, 192, 0x2000, 12800);
    noBase.data (0xE1, odd);
    const auto none = readProject (noBase);
    ASSERT_EQ (none.project.inserts.size(), 2u);
    EXPECT_EQ (none.project.inserts[0].volume, std::nullopt);

    // The base 0x7000 of newer files.
    auto high = withInserts (2);
    Bytes seventy;
    appendParam (seventy, 192, 0x7000, 12800);
    appendParam (seventy, 192, 0x7040, 6400);
    high.data (0xE1, seventy);
    EXPECT_EQ (readProject (high).project.inserts[1].volume, 6400);

    // Three inserts and two routing events: no insert can be trusted.
    FlpStream missing;
    // The second 0xEC has no 0xEB before the third one opens.
    missing.version ("20.8.4.2576").data (0xEC, {}).data (0xEB, {}).data (0xEC, {}).data (0xEC, {}).data (0xEB, {});
    EXPECT_TRUE (readProject (missing).project.inserts.empty());
}

TEST (FlpMixerRead, automationMarksWhatItMovesAndIncompleteLinksStopAllLevels)
{
    auto stream = withInserts (4);
    // Channels of type 5 are the automation clips here. Their names mark inserts as well: "Insert
    // 2 - Panning" marks the pan of insert 2, while insert 9 does not exist and "Tempo" names no
    // insert.
    stream.word (0x40, 0).byte (0x15, 0);
    stream.word (0x40, 1).byte (0x15, 5).text16 (0xCB, u"Insert 2 - Panning");
    stream.word (0x40, 2).byte (0x15, 5).text16 (0xCB, u"Insert 9 - Volume");
    stream.word (0x40, 3).byte (0x15, 5).text16 (0xCB, u"Tempo");
    Bytes params;
    // The links to inserts need the base that this volume record sets: 0x2040 is insert 1 and
    // 0x20C0 is insert 3.
    appendParam (params, 192, 0x2000, 12800);
    stream.data (0xE1, params);
    stream.data (0xE3, link (0));
    stream.data (0xE3, link (0x2040, 192, 31));
    stream.data (0xE3, link (0x20C0, 193, 31));
    stream.data (0xE3, link (0x2080, 192, 0)); // not an insert parameter
    const auto read = readProject (stream);
    const auto& inserts = read.project.inserts;
    ASSERT_EQ (inserts.size(), 4u);
    // Links that move an insert must not show up here as channel numbers.
    EXPECT_EQ (read.project.automatedChannels, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE (inserts[1].volumeAutomated);
    EXPECT_FALSE (inserts[1].panAutomated);
    EXPECT_TRUE (inserts[2].panAutomated);
    EXPECT_FALSE (inserts[2].volumeAutomated);
    EXPECT_TRUE (inserts[3].panAutomated);
    // Three automation clips and four links: there are enough links, even though one of them moves
    // nothing known.
    EXPECT_FALSE (read.project.automationLinksIncomplete);

    FlpStream few;
    few.version ("20.8.4.2576");
    // Two automation clips but only one link, so something is moved that the file does not tell.
    // The target 5 is still listed, although only channels 0 and 1 exist.
    few.word (0x40, 0).byte (0x15, 5).word (0x40, 1).byte (0x15, 5).data (0xE3, link (5));
    const auto fewLinks = readProject (few);
    EXPECT_EQ (fewLinks.project.automatedChannels, (std::vector<std::int32_t>{5}));
    EXPECT_TRUE (fewLinks.project.automationLinksIncomplete);
    EXPECT_FALSE (fewLinks.project.automationLinksUnreadable);

    FlpStream oddSize;
    // A link of 24 bytes instead of 20 sets both flags, even without any automation clip.
    oddSize.version ("20.8.4.2576").data (0xE3, link (1, 0, 0, 24));
    EXPECT_TRUE (readProject (oddSize).project.automationLinksIncomplete);
    EXPECT_TRUE (readProject (oddSize).project.automationLinksUnreadable);
}

TEST (FlpMixerRead, automationClipNamesAndDefaultRoutes)
{
    const struct
    {
        const char* name;
        // The insert number, and true for volume or false for panning; nullopt where the name must
        // not match. The table shows one to three digits, exact case and text after the parameter
        // being allowed.
        std::optional<std::pair<std::int32_t, bool>> parameter;
    } names[] = {
        {"Insert 3 - Volume", std::pair{3, true}},
        {"Insert 12 - Panning", std::pair{12, false}},
        {"Insert 999 - Volume (2)", std::pair{999, true}},
        {"Insert 1000 - Volume", std::nullopt},
        {"Insert  - Volume", std::nullopt},
        {"Insert 3 - Pitch", std::nullopt},
        {"insert 3 - Volume", std::nullopt},
        {"Insert ", std::nullopt},
    };
    for (const auto& test : names)
    {
        const auto parameter = automationInsertFromName (test.name);
        ASSERT_EQ (parameter.has_value(), test.parameter.has_value()) << test.name;
        if (parameter.has_value())
        {
            EXPECT_EQ (parameter->insert, test.parameter->first) << test.name;
            EXPECT_EQ (parameter->volume, test.parameter->second) << test.name;
        }
    }

    // The default routing of 104 inserts: every insert goes to 100-103, and all but insert 0 also
    // go to 0.
    std::vector<FlpInsert> inserts (104);
    inserts[0].routes = {100, 101, 102, 103};
    for (std::size_t i = 1; i < 104; ++i)
        inserts[i].routes = {0, 100, 101, 102, 103};
    // Copied before the call below, which changes its vector in place. Insert 50 lacks the route
    // to 103, and this one gap is enough to keep all routes of all inserts.
    auto partial = inserts;
    partial[50].routes = {0, 100, 101, 102};
    dropDefaultInsertRoutes (inserts);
    EXPECT_EQ (inserts[0].routes, (std::vector<std::int32_t>{100, 101, 102, 103}));
    for (std::size_t i = 1; i < 104; ++i)
        EXPECT_EQ (inserts[i].routes, (std::vector<std::int32_t>{0})) << i;
    dropDefaultInsertRoutes (partial);
    EXPECT_EQ (partial[1].routes.size(), 5u);
}

} // namespace
} // namespace sarnik
