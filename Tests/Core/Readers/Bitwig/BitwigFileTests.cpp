// The Bitwig object stream: the header's refusals with their offsets, every
// typed value, references (also to the object itself), texts in the three
// forms with surrogates, the meta block that never fails the read, and the
// depth limit of nested records.

#include "Core/Readers/Bitwig/BitwigFile.h"
#include "Core/Readers/Bitwig/BitwigTestStreams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sarnik
{
namespace
{
using namespace bwtest;

// Callers pass temporaries and inspect the result afterwards, so these tests rely on the returned
// table holding its own data and not pointing into the input bytes.
BitwigStream parse (const Bytes& bytes)
{
    return parseBitwigObjectStream (bytes.data(), bytes.size());
}

// Joins the two parts without adjusting anything. Offsets written in the head must already count
// the head's own length.
Bytes withHeader (const std::string& head, const Bytes& rest)
{
    Bytes out (head.begin(), head.end());
    out.insert (out.end(), rest.begin(), rest.end());
    return out;
}

/** A minimal file: header, an empty meta block of another kind, and the given stream bytes. */
Bytes rawFile (const Bytes& stream, int version = 1, int mode = 2)
{
    // The header takes 40 bytes, so the stream starts at 0x28. Version 3 has two more bytes before
    // it and starts at 42. The offsets expected in the tests below depend on this.
    const std::size_t start = version == 3 ? 42 : 40;
    // Text layout: 4 magic characters, 4 digits of version, 4 of mode, 4 zeros, 8 digits of start
    // offset and 16 zeros, which makes 40 characters. Changing one width shifts every later field.
    auto out = withHeader ("BtWg" + hex ((std::uint64_t) version, 4) + hex ((std::uint64_t) mode, 4) + "0000"
                               + hex (start, 8) + hex (0, 16),
                           {});
    // These two bytes fill the gap between the 40-byte header and the start offset 42 written
    // above.
    if (version == 3)
        out.insert (out.end(), { 0, 0 });
    out.insert (out.end(), stream.begin(), stream.end());
    return out;
}

TEST (BitwigObjectStream, headerRefusalsNameTheirOffsets)
{
    // Each case below damages a copy of this file in a single place, so the reported error can
    // only come from that change.
    const auto good = bitwigFile (obj (46), projectMeta());
    auto shortFile = good;
    // One byte less than the 40-byte header.
    shortFile.resize (39);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto badVersionDigit = good;
    badVersionDigit[4] = 'g';
    auto badEndDigit = good;
    // Byte 24, or 0x18, is the first digit after the start offset, which covers bytes 16 to 23.
    badEndDigit[24] = 'g';
    auto version2 = good;
    // Bytes 4 to 7 hold the version, so this changes its last digit. The digit is valid hex, so
    // the refusal concerns the value and is reported at 0x28, after the whole header.
    version2[7] = '2';
    auto mode1 = good;
    mode1[11] = '1';
    auto startAtEnd = good;
    // A start offset equal to the file size leaves no byte for a root record, so it is already
    // refused.
    const auto startText = hex (good.size(), 8);
    std::memcpy (startAtEnd.data() + 16, startText.data(), 8);

    const std::pair<Bytes, std::string> cases[] = {
        { shortFile, "keine BtWg-Datei bei 0x0" },
        { badMagic, "keine BtWg-Datei bei 0x0" },
        { badVersionDigit, "Kopf enthaelt keine Hexziffer bei 0x4" },
        { badEndDigit, "Kopf enthaelt keine Hexziffer bei 0x18" },
        { version2, "Formatversion 2 ist unbekannt bei 0x28" },
        { mode1, "Zeichenkettenmodus 1 ist unbekannt bei 0x28" },
        { startAtEnd, "Kopf zeigt hinter das Dateiende bei 0x28" },
    };
    for (const auto& [bytes, error] : cases)
    {
        const auto result = parse (bytes);
        EXPECT_EQ (result.error, error);
        EXPECT_FALSE (result.table.has_value());
    }

    // An end offset equal to the file size is accepted.
    const auto exact = bitwigFile (obj (46), projectMeta(), 1, 2, -1);
    const auto read = parse (exact);
    EXPECT_EQ (read.error, "");
    // The position where reading stopped must match the end the file announces.
    EXPECT_EQ (read.endOffset, read.expectedEnd);
}

TEST (BitwigObjectStream, rootRecordsAndReferences)
{
    // A leading number of 3 yields no object. A leading 1 marks a reference whose target number
    // follows in bytes 0x2c to 0x2f, so that error is reported at 0x30, just behind it.
    EXPECT_EQ (parse (rawFile ({ 0, 0, 0, 3 })).error, "kein Wurzelobjekt");
    EXPECT_EQ (parse (rawFile ({ 0, 0, 0, 1, 0, 0, 0, 1 })).error, "Verweis auf Objekt 1, das es nicht gibt bei 0x30");

    // An object whose field names the object itself.
    auto root = obj (46, "root");
    // This resolves only if an object receives its number before its fields are read. Numbering it
    // afterwards would make object 1 unknown at this point.
    root->f (5, refV ("root"));
    const auto result = parse (bitwigFile (root, projectMeta()));
    ASSERT_EQ (result.error, "");
    const auto& table = *result.table;
    EXPECT_EQ (table.root, 1);
    EXPECT_EQ (bwObjectRefField (table, bwObjectAt (table, 1), 5), bwObjectAt (table, 1));
}

TEST (BitwigObjectStream, everyValueTypeIsStoredInItsPool)
{
    auto child = obj (7, "child");
    child->f (1, intV (1));
    auto root = obj (46);
    Val ints;
    ints.kind = Val::intList;
    ints.integers = { -1, 5 };
    Val floats;
    floats.kind = Val::f32List;
    floats.reals = { 0.5, 1.5 };
    Val doubles;
    doubles.kind = Val::f64List;
    doubles.reals = { 0.25 };
    Val texts;
    texts.kind = Val::textList;
    texts.texts = { "a", "b" };
    Val uuid;
    uuid.kind = Val::uuid;
    // Multiplying by 17 gives 0x00, 0x11, 0x22 up to 0xff, so a swapped or lost byte shows in the
    // text form checked below.
    for (int i = 0; i < 16; ++i)
        uuid.raw.push_back ((std::uint8_t) (i * 17));
    Val map;
    map.kind = Val::map;
    map.texts = { "one", "none" };
    // The second key is paired with a null object, to show that the entry is kept and not dropped.
    map.elements = { objV (obj (8)), nullV() };
    Val u8;
    u8.kind = Val::u8;
    // 200 lies above the signed 8-bit range. A signed read would return -56.
    u8.integer = 200;
    Val s64;
    s64.kind = Val::s64;
    s64.integer = -5;
    root->f (1, u8)
        .f (2, intV (-7))
        .f (3, s64)
        .f (4, boolV (true))
        .f (5, floatV (0.5))
        .f (6, realV (2.25))
        .f (7, textV ("name"))
        .f (8, objV (child))
        .f (9, noneV())
        .f (10, refV ("child"))
        .f (11, bytesV ({ 1, 2, 3 }))
        .f (12, ints)
        .f (13, listV ({ refV ("child"), objV (obj (9)) }))
        .f (14, map)
        .f (15, uuid)
        .f (16, real4V (0.0, 0.25, 0.5, 1.0))
        .f (17, floats)
        .f (18, doubles)
        .f (19, texts)
        .f (20, namedV ("child"));
    const auto result = parse (bitwigFile (root, projectMeta()));
    ASSERT_EQ (result.error, "");
    const auto& t = *result.table;
    const auto* r = bwObjectAt (t, t.root);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (bwIntegerField (t, r, 1), 200);
    EXPECT_EQ (bwIntegerField (t, r, 2), -7);
    EXPECT_EQ (bwIntegerField (t, r, 3), -5);
    EXPECT_EQ (bwIntegerField (t, r, 4), 1);
    EXPECT_EQ (bwNumberField (t, r, 5), 0.5);
    EXPECT_EQ (bwNumberField (t, r, 6), 2.25);
    // Field 2 was written as an integer; the number lookup accepts it too and converts it.
    EXPECT_EQ (bwNumberField (t, r, 2), -7.0);
    ASSERT_NE (bwTextField (t, r, 7), nullptr);
    EXPECT_EQ (*bwTextField (t, r, 7), "name");
    EXPECT_EQ (bwObjectRefField (t, r, 8)->classId, 7u);
    EXPECT_EQ (bwFieldValue (t, r, 9)->kind, BwValueKind::none);
    // Pointer equality shows that the reference leads to the same object as field 8, not to a
    // copy.
    EXPECT_EQ (bwObjectRefField (t, r, 10), bwObjectRefField (t, r, 8));
    EXPECT_EQ (bwFieldValue (t, r, 11)->count, 3);
    const auto* intList = bwFieldValue (t, r, 12);
    // A list value stores only its start and count; the elements lie in a shared pool, so every
    // access adds the index to first.
    EXPECT_EQ (t.integers[(std::size_t) intList->first + 0], -1);
    const auto list = bwObjectListField (t, r, 13);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0]->classId, 7u);
    EXPECT_EQ (list[1]->classId, 9u);
    const auto* mapValue = bwFieldValue (t, r, 14);
    ASSERT_EQ (mapValue->kind, BwValueKind::map);
    EXPECT_EQ (mapValue->count, 2);
    // A map uses two pools: integer is the start of its keys in texts, first the start of its
    // values in objectIndexes.
    EXPECT_EQ (t.texts[(std::size_t) mapValue->integer], "one");
    // Null is stored as index 0, which keeps keys and values aligned. Real objects are numbered
    // from 1.
    EXPECT_EQ (t.objectIndexes[(std::size_t) mapValue->first + 1], 0);
    EXPECT_EQ (*bwTextField (t, r, 15), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ (bwFieldValue (t, r, 16)->count, 4);
    EXPECT_EQ (t.reals[(std::size_t) bwFieldValue (t, r, 17)->first + 1], 1.5);
    EXPECT_EQ (t.reals[(std::size_t) bwFieldValue (t, r, 18)->first], 0.25);
    EXPECT_EQ (t.texts[(std::size_t) bwFieldValue (t, r, 19)->first + 1], "b");
    EXPECT_EQ (bwFieldValue (t, r, 20)->kind, BwValueKind::namedObject);
    // A nested object's fields come before those of the object that holds it.
    EXPECT_LT (bwObjectAt (t, 2)->firstField, r->firstField);
}

TEST (BitwigObjectStream, valueFailuresNameTheirOffsets)
{
    // The root's field 1 starts at 0x2c; its type byte sits at 0x30.
    const std::pair<Bytes, std::string> cases[] = {
        { { 0, 0, 0, 46, 0, 0, 0, 1, 12 }, "unbekannter Feldtyp 12 bei 0x30" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 13, 0x80, 0, 0, 0 }, "Bytefeld mit unmoeglicher Laenge bei 0x35" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 13, 0, 0, 3, 0xE8, 1, 2 }, "Datei endet mitten in einem Wert bei 0x35" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 15, 0xFF, 0, 0, 0 }, "Zahlenfeld mit unmoeglicher Anzahl bei 0x35" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 24, 0x80, 0, 0, 1 }, "Gleitkommafeld mit unmoeglicher Anzahl bei 0x35" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 25, 0x80, 0, 0, 1 }, "Textfeld mit unmoeglicher Anzahl bei 0x35" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 20, 1, 0, 0, 0, 0, 0, 0, 0, 3, 7 }, "unbekannter Kartentyp 7 bei 0x3a" },
        { { 0, 0, 0, 46, 0, 0, 0, 1, 21, 1, 2 }, "Datei endet mitten in einem Wert bei 0x31" },
    };
    // Offsets follow from the type byte at 0x30. A four-byte length fills 0x31 to 0x34, so a bad
    // length is reported at 0x35. The byte field announcing 0x3E8, or 1000, bytes with two present
    // also reports 0x35, where its content starts, not where the file ends.
    for (const auto& [stream, error] : cases)
        EXPECT_EQ (parse (rawFile (stream)).error, error);
}

TEST (BitwigObjectStream, textsInEveryFormBecomeWellFormedUtf8)
{
    // Builds a root of class 46 whose field 1 has type 8, a text. The four zero bytes after the
    // text are the field id 0 that ends the record.
    const auto textOf = [] (const Bytes& text, int mode)
    {
        Bytes stream = { 0, 0, 0, 46, 0, 0, 0, 1, 8 };
        stream.insert (stream.end(), text.begin(), text.end());
        stream.insert (stream.end(), { 0, 0, 0, 0 });
        const auto result = parse (rawFile (stream, 1, mode));
        EXPECT_EQ (result.error, "");
        // A failed EXPECT does not leave the lambda, so a missing table must not be dereferenced
        // here.
        return result.table ? *bwTextField (*result.table, bwObjectAt (*result.table, 1), 1) : std::string();
    };
    // Mode 0 ends the text with a zero byte, mode 2 puts a four-byte length in front. In both, the
    // single byte 0xE9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ (textOf ({ 0x41, 0xE9, 0 }, 0), "A\xC3\xA9");
    EXPECT_EQ (textOf ({ 0, 0, 0, 2, 0x41, 0xE9 }, 2), "A\xC3\xA9");
    // The top bit of the length selects big-endian 16-bit units, and the rest counts units, not
    // bytes: 2 units are 4 bytes. D83D and DE00 combine to 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600.
    EXPECT_EQ (textOf ({ 0x80, 0, 0, 2, 0xD8, 0x3D, 0xDE, 0x00 }, 2), "\xF0\x9F\x98\x80");
    // A surrogate without its partner is the replacement character.
    EXPECT_EQ (textOf ({ 0x80, 0, 0, 2, 0xD8, 0x3D, 0x00, 0x41 }, 2), "\xEF\xBF\xBD" "A");
    // A low surrogate standing first is as incomplete as a high one without a successor.
    EXPECT_EQ (textOf ({ 0x80, 0, 0, 1, 0xDC, 0x00 }, 2), "\xEF\xBF\xBD");
}

TEST (BitwigObjectStream, metaBlockNeverFailsTheRead)
{
    auto good = bitwigFile (obj (46), projectMeta ("5.2"), 3);
    const auto read = parse (good);
    ASSERT_EQ (read.error, "");
    ASSERT_EQ (read.table->meta.size(), 2u);
    EXPECT_EQ (read.table->meta[0].key, "application_version_name");
    EXPECT_EQ (read.table->formatVersion, 3u);

    // Another first number: no entries, and no error.
    auto other = bitwigFile (obj (46), projectMeta(), 1);
    // The meta block starts at byte 40 with a big-endian four-byte number, so byte 43 is its
    // lowest byte.
    other[43] = 5;
    const auto otherRead = parse (other);
    EXPECT_EQ (otherRead.error, "");
    EXPECT_TRUE (otherRead.table->meta.empty());

    // An entry cut off by the object stream's start keeps the ones before it.
    StreamWriter writer;
    Bytes meta;
    putBe (meta, 4, 4);
    writer.text (meta, "meta");
    putBe (meta, 1, 4);
    writer.text (meta, "first");
    meta.push_back (8);
    writer.text (meta, "one");
    putBe (meta, 1, 4);
    writer.text (meta, "second");
    // The second entry has its key and a type byte but no value before the block ends, so it
    // cannot be completed.
    meta.push_back (99);
    Bytes stream = meta;
    // Must be computed before the root record is appended, because the header has to point at that
    // record and not behind it.
    const auto rootStart = 40 + stream.size();
    stream.insert (stream.end(), { 0, 0, 0, 46, 0, 0, 0, 0 });
    auto cut = withHeader ("BtWg000100020000" + hex (rootStart, 8) + hex (0, 16), stream);
    const auto cutRead = parse (cut);
    ASSERT_EQ (cutRead.error, "");
    ASSERT_EQ (cutRead.table->meta.size(), 1u);
    EXPECT_EQ (cutRead.table->meta[0].key, "first");
}

TEST (BitwigObjectStream, lookupsDecideOnTheFirstFieldOfAnId)
{
    auto root = obj (46);
    root->f (5, textV ("text")).f (5, intV (3));
    const auto result = parse (bitwigFile (root, projectMeta()));
    ASSERT_EQ (result.error, "");
    const auto& t = *result.table;
    // The first field with id 5 is a text, so the integer lookup gives up there and does not go on
    // to the later 3.
    EXPECT_FALSE (bwIntegerField (t, bwObjectAt (t, 1), 5).has_value());
    // A null object is a permitted argument, so lookups can be chained without checking each step.
    EXPECT_EQ (bwIntegerField (t, nullptr, 5), std::nullopt);
    EXPECT_EQ (bwObjectAt (t, 0), nullptr);
    EXPECT_EQ (bwObjectAt (t, 99), nullptr);
}

TEST (BitwigObjectStream, objectListsEndAtTheNullObjectAndNestingIsBounded)
{
    auto root = obj (46);
    root->f (1, listV ({}));
    const auto empty = parse (bitwigFile (root, projectMeta()));
    ASSERT_EQ (empty.error, "");
    EXPECT_TRUE (bwObjectListField (*empty.table, bwObjectAt (*empty.table, 1), 1).empty());

    const auto nested = [] (int levels)
    {
        auto top = obj (46);
        // Both handles refer to the same object, so fields added through current extend the tree
        // below top.
        auto current = top;
        for (int i = 0; i < levels; ++i)
        {
            auto inner = obj (2);
            current->f (1, objV (inner));
            current = inner;
        }
        return parse (bitwigFile (top, projectMeta()));
    };
    // The root is not counted as a level: 400 nested objects below it, 401 in total, still pass,
    // and one more fails.
    EXPECT_EQ (nested (400).error, "");
    // Searching from position 0 only makes this a prefix check. The offset is left open because it
    // depends on the size of the generated file.
    EXPECT_EQ (nested (401).error.rfind ("Objektbaum tiefer als 400 bei ", 0), 0u);
}

} // namespace
} // namespace sarnik
