// The TP01 catalog of a Tracktion project: its header, properties, index and
// records with every bound tested, item references, and the lookup.

#include "Core/Readers/Tracktion/TracktionCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sarnik
{
namespace
{
// Copies the value in the machine's own byte order, which is the file's order on a little-endian
// machine.
std::string u32 (std::uint32_t value)
{
    std::string out (4, '\0');
    std::memcpy (out.data(), &value, 4);
    return out;
}

// Four texts, each with its closing zero, then the length as an 8-byte double. The zeros are added
// as strings of one character, because a zero inside a literal would end the text. With "wave" and
// "a.wav" a record has 6 + 5 + 6 + 6 + 8 = 31 bytes.
std::string record (const std::string& type, const std::string& path, double seconds)
{
    std::string out = "first" + std::string (1, '\0') + type + std::string (1, '\0') + "third" + std::string (1, '\0') +
                      path + std::string (1, '\0');
    std::string length (8, '\0');
    std::memcpy (length.data(), &seconds, 8);
    return out + length;
}

struct Item
{
    std::uint32_t id;
    // The record as raw bytes, so that a test can cut it short or lengthen it.
    std::string bytes;
};

/** A catalog of project 7 with one property and the items in order. */
std::string catalog (const std::vector<Item>& items, std::int64_t endAdjust = 0)
{
    // The name, the size of the value and the value; 5 is "Song" with its closing zero.
    const std::string property = "name" + std::string (1, '\0') + u32 (5) + "Song" + std::string (1, '\0');
    std::string records;
    std::vector<std::uint32_t> offsets;
    for (const auto& item : items)
    {
        // Offsets count from the start of the file: 20 bytes of header and 14 of property put the
        // first record at 34.
        offsets.push_back ((std::uint32_t) (20 + property.size() + records.size()));
        records += item.bytes;
    }
    const auto indexOffset = (std::uint32_t) (20 + property.size() + records.size());
    // The index is a count followed by 8 bytes per item, its number and its offset.
    std::string index = u32 ((std::uint32_t)items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        index += u32 (items[i].id) + u32 (offsets[i]);
    // The end offset is the file's size when endAdjust is 0; any other value makes the header
    // disagree with the bytes.
    const auto endOffset = (std::uint32_t) ((std::int64_t)indexOffset + (std::int64_t)index.size() + endAdjust);
    return "TP01" + u32 (7) + u32 (indexOffset) + u32 (endOffset) + u32 (1) + property + records + index;
}

TEST (TracktionCatalog, itemsAndPropertiesOfAGoodCatalog)
{
    const auto bytes = catalog ({{0xa0, record ("wave", "Audio\\loop.wav", 2.0)},
                                 {0xa1, record ("midi", "x.mid", 1.0)},
                                 {0xa2, record ("wave", "zero.wav", 0.0)}});
    const auto read = readTracktionCatalog (bytes.data(), bytes.size());
    ASSERT_TRUE (read.catalog) << read.error;
    EXPECT_EQ (read.catalog->projectId, 7u);
    ASSERT_EQ (read.catalog->properties.size(), 1u);
    EXPECT_EQ (read.catalog->properties[0].second, "Song");
    // Two of the three items remain: the midi record is checked but not kept, and its lookup below
    // fails.
    ASSERT_EQ (read.catalog->items.size(), 2u);

    // References are hexadecimal in either case, and the path comes back with forward slashes.
    const auto hit = lookupCatalogSource (*read.catalog, "7/A0");
    EXPECT_TRUE (hit.found);
    EXPECT_EQ (hit.path, "Audio/loop.wav");
    EXPECT_EQ (hit.length, std::optional<double> (2.0));
    // A stored length of 0 means unknown: the item is found, but without a length.
    const auto zero = lookupCatalogSource (*read.catalog, "7/a2");
    EXPECT_TRUE (zero.found);
    EXPECT_FALSE (zero.length);
    EXPECT_FALSE (lookupCatalogSource (*read.catalog, "7/a1").found);
    EXPECT_FALSE (lookupCatalogSource (*read.catalog, "8/a0").found);

    // An empty catalog: the index directly after the header and properties.
    const std::string empty = "TP01" + u32 (7) + u32 (20) + u32 (24) + u32 (0) + u32 (0);
    ASSERT_TRUE (readTracktionCatalog (empty.data(), empty.size()).catalog);
    // Four stray bytes lie between the end of the header at 20 and the index at 24, and that alone
    // refuses the catalog.
    const std::string gap = "TP01" + u32 (7) + u32 (24) + u32 (28) + u32 (0) + u32 (0) + u32 (0);
    EXPECT_FALSE (readTracktionCatalog (gap.data(), gap.size()).catalog);
}

TEST (TracktionCatalog, everyInconsistencyRefusesTheWholeCatalog)
{
    const auto good = record ("wave", "a.wav", 1.0);
    // Each case breaks one rule. The midi record is cut inside its path, which shows that bounds
    // are tested for types that are not kept too.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"end offset 4 short", catalog ({{1, good}}, -4)},
        {"repeated item number", catalog ({{1, good}, {1, record ("wave", "b.wav", 1.0)}})},
        {"negative length", catalog ({{1, record ("wave", "a.wav", -1.0)}})},
        {"NaN length", catalog ({{1, record ("wave", "a.wav", std::numeric_limits<double>::quiet_NaN())}})},
        {"other type, cut short", catalog ({{1, record ("midi", "a.mid", 1.0).substr (0, 20)}})},
        {"record longer than its texts", catalog ({{1, good + "x"}})},
        {"no magic", "TP02" + catalog ({}).substr (4)},
        {"too short", std::string ("TP01")},
    };
    for (const auto& [what, bytes] : cases)
    {
        const auto read = readTracktionCatalog (bytes.data(), bytes.size());
        EXPECT_FALSE (read.catalog) << what;
        EXPECT_EQ (read.error, "The Tracktion TP01 catalog could not be read") << what;
    }
    // Two entries at one offset: the first record has no bytes.
    auto same = catalog ({{1, good}, {2, good}});
    // The last 16 bytes are the two index entries, number and offset each. Copying bytes 4 to 7
    // over 12 to 15 gives the second item the offset of the first.
    const auto index = same.size() - 16;
    std::memcpy (same.data() + index + 12, same.data() + index + 4, 4);
    EXPECT_FALSE (readTracktionCatalog (same.data(), same.size()).catalog);
}

TEST (TracktionCatalog, itemReferences)
{
    EXPECT_EQ (parseTracktionItemRef ("1F/a0"), (std::optional<std::pair<std::uint32_t, std::uint32_t>> ({31, 160})));
    // Refused are a third part, a missing part, a prefix, a sign and 100000000, which is one more
    // than 32 bits hold.
    for (const auto* bad : {"1F/a0/3", "/a0", "1F/", "0x1F/a0", "-1/2", "100000000/1", "", "1F"})
        EXPECT_FALSE (parseTracktionItemRef (bad)) << bad;
}
} // namespace
} // namespace sarnik
