/*
 * Reads a BtWg binary stream into one flat object table and offers lookups on it. The header fixes
 * format version, string mode and stream bounds, then the root object is read recursively, then
 * the meta entries. Fields, texts, numbers and bytes lie in shared pools, and a longer value
 * refers to its pool by first index and count. Errors are sticky: the first failure is kept with
 * its offset, later reads yield zero or nothing, and the error has to be tested before a result is
 * used. The lookups answer null or an empty result for an absent object, an absent field or a
 * wrong value kind.
 */
#include "Core/Readers/Bitwig/BitwigFile.h"

#include "Core/Formats/ByteCursor.h"

#include "Core/Formats/Latin1.h"
#include "Core/Formats/Utf8.h"

#include <bit>
#include <cstring>
#include <limits>

namespace sarnik
{
namespace
{
constexpr const char* cutOffText = "Datei endet mitten in einem Wert";

std::string hexOffset (std::uint64_t offset)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    // The body runs at least once, so offset 0 gives 0x0. For 44 the digit c comes first and 2 is
    // put in front: 0x2c.
    do
    {
        text.insert (text.begin(), digits[offset & 0xF]);
        offset >>= 4;
    } while (offset != 0);
    return "0x" + text;
}

// Good for one read(), which moves the table out. position never passes size, because bytes are
// consumed only after need() or the header's length check has covered them.
class BitwigObjectReader
{
public:
    BitwigObjectReader (const std::uint8_t* data, std::size_t length) : bytes (data), size (length) {}

    BitwigStream read()
    {
        BitwigStream result;
        if (! readHeader())
        {
            result.error = error;
            return result;
        }
        result.expectedEnd = streamEnd != 0 ? streamEnd : size;
        // Object 0 is a placeholder, so that index 0 can mean no object: readReference refuses it
        // and bwObjectAt answers null for it.
        table.objects.push_back ({});

        position = (std::size_t) streamStart;
        const auto root = readObject (0);
        // Taken before readMeta moves the position, so it marks the end of the object stream and
        // can be held against expectedEnd.
        result.endOffset = position;
        if (! error.empty())
        {
            result.error = error;
            return result;
        }
        if (root == 0)
        {
            result.error = "kein Wurzelobjekt";
            return result;
        }
        if (metaOffset < size)
            readMeta();
        table.root = root;
        result.table = std::move (table);
        return result;
    }

private:
    void fail (const std::string& message)
    {
        // Later messages would be consequences of the first, so they are dropped. The offset is
        // the current position, which is why some callers step back a byte before they fail.
        if (error.empty())
            error = message + " bei " + hexOffset (position);
    }

    bool need (std::uint64_t count)
    {
        if (! error.empty())
            return false;
        // Comparing with the bytes left, instead of adding to the position, cannot overflow
        // however large a count the file claims.
        if (count > size - position)
        {
            fail (cutOffText);
            return false;
        }
        return true;
    }

    // The 0 on failure is also a valid value, so callers have to look at the error and not at the
    // number.
    std::uint64_t readBigEndian (int width)
    {
        if (! need ((std::uint64_t) width))
            return 0;
        const auto value = ByteCursor (bytes + position, (std::size_t) width).uintBe ((std::uint64_t) width);
        position += (std::size_t) width;
        return value;
    }

    std::uint8_t readU8() { return (std::uint8_t) readBigEndian (1); }
    std::uint16_t readU16() { return (std::uint16_t) readBigEndian (2); }
    std::uint32_t readU32() { return (std::uint32_t) readBigEndian (4); }
    float readFloat32() { return std::bit_cast<float> (readU32()); }
    double readFloat64() { return std::bit_cast<double> (readBigEndian (8)); }

    // Does not check the length itself: readHeader has made sure of 40 bytes, just what the
    // signature and the fields take (4 + 4 + 4 + 4 + 8 + 16). The position moves only after the
    // last digit, so an error names the start of the field.
    bool readHexField (int digits, std::uint64_t& value)
    {
        value = 0;
        for (int i = 0; i < digits; ++i)
        {
            const auto c = bytes[position + (std::size_t) i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
            {
                fail ("Kopf enthaelt keine Hexziffer");
                return false;
            }
            // Four bits per digit, highest first: 002a gives 2, then 2 × 16 + 10 = 42.
            value = (value << 4) | (std::uint64_t) digit;
        }
        position += (std::size_t) digits;
        return true;
    }

    bool readHeader()
    {
        if (size < 40 || std::memcmp (bytes, "BtWg", 4) != 0)
        {
            fail ("keine BtWg-Datei");
            return false;
        }
        position = 4;
        std::uint64_t version = 0, mode = 0, word = 0;
        if (! readHexField (4, version) || ! readHexField (4, mode) || ! readHexField (4, word)
            || ! readHexField (8, streamStart) || ! readHexField (16, streamEnd))
            return false;
        if (version != 1 && version != 3)
        {
            fail ("Formatversion " + std::to_string (version) + " ist unbekannt");
            return false;
        }
        if (mode != 0 && mode != 2)
        {
            fail ("Zeichenkettenmodus " + std::to_string (mode) + " ist unbekannt");
            return false;
        }
        // An end of 0 is accepted, and read() then expects the stream to run to the end of the
        // data. A start equal to the size is refused, as no byte would be left for the root
        // object.
        if (streamStart >= size || (streamEnd != 0 && streamEnd > size))
        {
            fail ("Kopf zeigt hinter das Dateiende");
            return false;
        }
        table.formatVersion = (std::uint32_t) version;
        table.stringMode = (std::uint32_t) mode;
        table.headerWord = (std::uint32_t) word;
        // In version 3 the meta entries begin two bytes after the 40-byte header, in version 1
        // directly behind it.
        metaOffset = version == 3 ? 42 : 40;
        return true;
    }

    std::string readText()
    {
        std::string text;
        // This mode stores no length: the text runs to a zero byte, and one that meets the end of
        // the data first fails in need().
        if (table.stringMode == 0)
        {
            while (need (1))
            {
                const auto c = bytes[position++];
                if (c == 0)
                    break;
                appendLatin1 (text, c);
            }
            return text;
        }
        const auto count = readU32();
        if (! error.empty())
            return text;
        // The top bit picks the encoding: clear means one Latin-1 byte per character, set means
        // UTF-16 big endian with the other 31 bits as the number of units. 0x80000003 thus stands
        // for 3 units in 6 bytes.
        if ((count & 0x80000000u) == 0)
        {
            if (! need (count))
                return text;
            text = latin1ToUtf8 (bytes + position, count);
            position += count;
            return text;
        }
        const std::uint64_t units = count & 0x7FFFFFFFu;
        if (! need (units * 2))
            return text;
        // A surrogate without its partner is no character, but the text is kept:
        // the half is written as the replacement character.
        const auto* start = bytes + position;
        position += (std::size_t) (units * 2);
        return decodeUtf16Be (start, (std::size_t) (units * 2)).text;
    }

    std::int32_t readReference()
    {
        const auto id = (std::int32_t) readU32();
        if (! error.empty())
            return 0;
        // The cast makes numbers from 0x80000000 up negative, which the first test catches. The
        // second admits objects that are begun but not finished, ancestors included, so the graph
        // can hold cycles and a walk over it needs a visited set.
        if (id < 1 || (std::size_t) id >= table.objects.size())
        {
            fail ("Verweis auf Objekt " + std::to_string (id) + ", das es nicht gibt");
            return 0;
        }
        return id;
    }

    std::int32_t readObject (int depth) { return readObjectWithHead (readU32(), depth); }

    std::int32_t readObjectWithHead (std::uint32_t head, int depth)
    {
        // Head 3 stands for no object and also ends object lists, head 1 announces a reference,
        // and another number is the class id of a new object.
        if (! error.empty() || head == 3)
            return 0;
        if (head == 1)
            return readReference();
        // Nested objects recurse through readValue, so this limit keeps a deeply nested file from
        // exhausting the call stack. The depth grows by one for an object in a field and by two
        // for one in a list or map.
        if (depth > bitwigMaxObjectDepth)
        {
            fail ("Objektbaum tiefer als " + std::to_string (bitwigMaxObjectDepth));
            return 0;
        }
        // The index is given out before the fields are read, so nested objects get higher numbers
        // than their parent and can refer back to it. The walks over device chains rely on that
        // order.
        const auto index = (std::int32_t) table.objects.size();
        table.objects.push_back ({ head, 0, 0 });
        // Fields are gathered here first because nested objects add theirs to the shared pool
        // meanwhile. Appending them at the end keeps the fields of one object contiguous, as
        // firstField and fieldCount require.
        std::vector<BwField> own;
        while (error.empty())
        {
            const auto fieldId = readU32();
            if (! error.empty() || fieldId == 0)
                break;
            auto value = readValue (depth + 1);
            if (! error.empty())
                break;
            own.push_back ({ fieldId, value });
        }
        if (! error.empty())
            return 0;
        // Looked up by index only now, since reading the fields may have grown the vector and
        // moved its elements.
        auto& object = table.objects[(std::size_t) index];
        object.firstField = (std::uint32_t) table.fields.size();
        object.fieldCount = (std::uint32_t) own.size();
        table.fields.insert (table.fields.end(), own.begin(), own.end());
        return index;
    }

    /** A 32-bit count whose top bit is clear, with count × width bytes left. */
    bool readCount (std::uint64_t& count, std::uint64_t width, const char* impossible)
    {
        const auto raw = readU32();
        if (! error.empty())
            return false;
        if ((raw & 0x80000000u) != 0)
        {
            fail (impossible);
            return false;
        }
        count = raw;
        // Checked before anything is stored, so a false count cannot make the pools grow. The
        // product fits, as the count has 31 bits and the width is at most 8.
        return need (count * width);
    }

    BwValue pooled (BwValueKind kind, std::size_t first, std::size_t count)
    {
        BwValue value;
        value.kind = kind;
        value.first = (std::int32_t) first;
        value.count = (std::int32_t) count;
        return value;
    }

    BwValue readValue (int depth)
    {
        BwValue value;
        const auto type = readU8();
        if (! error.empty())
            return value;
        switch (type)
        {
            // Integers of one and two bytes are unsigned, those of four and eight bytes signed:
            // 0xFF gives 255, but 0xFFFFFFFF gives -1.
            case 1: value.kind = BwValueKind::integer; value.integer = readU8(); break;
            case 2: value.kind = BwValueKind::integer; value.integer = readU16(); break;
            case 3: value.kind = BwValueKind::integer; value.integer = (std::int32_t) readU32(); break;
            case 4: value.kind = BwValueKind::integer; value.integer = (std::int64_t) readBigEndian (8); break;
            case 5: value.kind = BwValueKind::boolean; value.integer = readU8() != 0 ? 1 : 0; break;
            case 6: value.kind = BwValueKind::real; value.real = readFloat32(); break;
            case 7: value.kind = BwValueKind::real; value.real = readFloat64(); break;
            case 8:
            {
                auto text = readText();
                value = pooled (BwValueKind::text, table.texts.size(), 1);
                table.texts.push_back (std::move (text));
                break;
            }
            case 9: value.kind = BwValueKind::object; value.integer = readObject (depth); break;
            case 10: break;
            case 11: value.kind = BwValueKind::object; value.integer = readReference(); break;
            case 13:
            {
                std::uint64_t count = 0;
                if (! readCount (count, 1, "Bytefeld mit unmoeglicher Laenge"))
                    break;
                value = pooled (BwValueKind::bytes, table.bytes.size(), count);
                table.bytes.insert (table.bytes.end(), bytes + position, bytes + position + count);
                position += (std::size_t) count;
                break;
            }
            case 15:
            {
                std::uint64_t count = 0;
                if (! readCount (count, 4, "Zahlenfeld mit unmoeglicher Anzahl"))
                    break;
                value = pooled (BwValueKind::integerList, table.integers.size(), count);
                for (std::uint64_t i = 0; i < count; ++i)
                    table.integers.push_back ((std::int32_t) readU32());
                break;
            }
            case 18:
            {
                // Collected locally because the elements may hold lists of their own that write to
                // objectIndexes meanwhile; the range of this list has to stay contiguous.
                std::vector<std::int32_t> elements;
                while (error.empty())
                {
                    const auto element = readObject (depth + 1);
                    if (! error.empty() || element == 0)
                        break;
                    elements.push_back (element);
                }
                value = pooled (BwValueKind::objectList, table.objectIndexes.size(), elements.size());
                table.objectIndexes.insert (table.objectIndexes.end(), elements.begin(), elements.end());
                break;
            }
            case 20:
            {
                std::vector<std::string> keys;
                std::vector<std::int32_t> objects;
                while (error.empty())
                {
                    const auto tag = readU8();
                    if (! error.empty() || tag == 0)
                        break;
                    if (tag != 1)
                    {
                        // The offset is that of the tag.
                        --position;
                        fail ("unbekannter Kartentyp " + std::to_string (tag));
                        break;
                    }
                    auto key = readText();
                    // An object index of 0 is kept here, unlike in a list, so that keys and
                    // objects stay in step.
                    const auto object = readObject (depth + 1);
                    if (! error.empty())
                        break;
                    keys.push_back (std::move (key));
                    objects.push_back (object);
                }
                value = pooled (BwValueKind::map, table.objectIndexes.size(), objects.size());
                // A map needs two ranges of equal length: first leads to the objects in
                // objectIndexes, and integer is reused for the first key in texts.
                value.integer = (std::int64_t) table.texts.size();
                for (auto& key : keys)
                    table.texts.push_back (std::move (key));
                table.objectIndexes.insert (table.objectIndexes.end(), objects.begin(), objects.end());
                break;
            }
            case 21:
            {
                if (! need (16))
                    break;
                static const char* digits = "0123456789abcdef";
                std::string text;
                for (int i = 0; i < 16; ++i)
                {
                    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 form of a UUID,
                    // which is then stored like an ordinary text.
                    if (i == 4 || i == 6 || i == 8 || i == 10)
                        text += '-';
                    text += digits[bytes[position + (std::size_t) i] >> 4];
                    text += digits[bytes[position + (std::size_t) i] & 0xF];
                }
                position += 16;
                value = pooled (BwValueKind::text, table.texts.size(), 1);
                table.texts.push_back (std::move (text));
                break;
            }
            case 22:
            {
                if (! need (16))
                    break;
                value = pooled (BwValueKind::realList, table.reals.size(), 4);
                for (int i = 0; i < 4; ++i)
                    table.reals.push_back (readFloat32());
                break;
            }
            case 23:
            case 24:
            {
                const std::uint64_t width = type == 23 ? 4 : 8;
                std::uint64_t count = 0;
                if (! readCount (count, width, "Gleitkommafeld mit unmoeglicher Anzahl"))
                    break;
                value = pooled (BwValueKind::realList, table.reals.size(), count);
                for (std::uint64_t i = 0; i < count; ++i)
                    table.reals.push_back (type == 23 ? (double) readFloat32() : readFloat64());
                break;
            }
            case 25:
            {
                std::uint64_t count = 0;
                // One byte is the least a text can take, an empty one with its closing zero, so
                // the check bounds the loop; readText then checks each length itself.
                if (! readCount (count, 1, "Textfeld mit unmoeglicher Anzahl"))
                    break;
                std::vector<std::string> texts;
                for (std::uint64_t i = 0; i < count && error.empty(); ++i)
                    texts.push_back (readText());
                value = pooled (BwValueKind::textList, table.texts.size(), texts.size());
                for (auto& text : texts)
                    table.texts.push_back (std::move (text));
                break;
            }
            case 26:
            {
                const auto head = readU32();
                std::int32_t id = 0;
                // The number is stored as it stands, without the range check of readReference. It
                // may therefore name no object, which bwObjectAt answers with null.
                if (head == 1)
                    id = (std::int32_t) readU32();
                else
                    id = readObjectWithHead (head, depth + 1);
                // The name is read to move past it and is not kept.
                readText();
                value.kind = BwValueKind::namedObject;
                value.integer = id;
                break;
            }
            default:
                // Back to the type byte, so that the reported offset is the one of the unknown
                // type.
                --position;
                fail ("unbekannter Feldtyp " + std::to_string (type));
                break;
        }
        return value;
    }

    void readMeta()
    {
        // Damage in the meta part does not fail the whole read: entries completed before it stay,
        // and the error goes back to its earlier state, which is empty because read() returns
        // before this call otherwise.
        const auto saved = error;
        position = metaOffset;
        const auto four = readU32();
        const auto name = readText();
        if (error.empty() && four == 4 && name == "meta")
        {
            while (error.empty())
            {
                const auto tag = readU32();
                if (! error.empty() || tag != 1)
                    break;
                auto key = readText();
                const auto value = readValue (0);
                if (! error.empty())
                    break;
                table.meta.push_back ({ std::move (key), value });
            }
        }
        error = saved;
    }

    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position = 0;
    std::string error;
    BwObjectTable table;
    std::size_t metaOffset = 40;
    std::uint64_t streamStart = 0;
    std::uint64_t streamEnd = 0;
};
} // namespace

BitwigStream parseBitwigObjectStream (const void* bytes, std::size_t size)
{
    // Null input becomes an empty stream with a valid pointer, so readHeader refuses it by its
    // size without reading through null.
    static const std::uint8_t none = 0;
    BitwigObjectReader reader (bytes == nullptr ? &none : static_cast<const std::uint8_t*> (bytes),
                               bytes == nullptr ? 0 : size);
    return reader.read();
}

const BwObject* bwObjectAt (const BwObjectTable& table, std::int64_t index)
{
    if (index <= 0 || (std::uint64_t) index >= table.objects.size())
        return nullptr;
    // The pointer leads into the table's vector, so it holds only while the table lives and no
    // objects are added.
    return &table.objects[(std::size_t) index];
}

std::int32_t bwIndexOf (const BwObjectTable& table, const BwObject* object)
{
    // Found by pointer distance, so the object has to be an element of this very table. Null gives
    // 0, the index that stands for no object.
    return object == nullptr ? 0 : (std::int32_t) (object - table.objects.data());
}

const BwValue* bwFieldValue (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId)
{
    if (object == nullptr)
        return nullptr;
    const auto end = (std::size_t) object->firstField + object->fieldCount;
    // If an object holds the same field id twice, the first one counts.
    for (auto i = (std::size_t) object->firstField; i < end; ++i)
        if (table.fields[i].fieldId == fieldId)
            return &table.fields[i].value;
    return nullptr;
}

const BwObject* bwObjectRefField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId)
{
    const auto* value = bwFieldValue (table, object, fieldId);
    // A named object or a list does not count here, even though it names objects too.
    if (value == nullptr || value->kind != BwValueKind::object)
        return nullptr;
    return bwObjectAt (table, value->integer);
}

std::vector<const BwObject*> bwObjectListField (const BwObjectTable& table, const BwObject* object,
                                                std::uint32_t fieldId)
{
    std::vector<const BwObject*> list;
    const auto* value = bwFieldValue (table, object, fieldId);
    if (value == nullptr || value->kind != BwValueKind::objectList)
        return list;
    list.reserve ((std::size_t) value->count);
    for (std::int32_t i = 0; i < value->count; ++i)
        list.push_back (bwObjectAt (table, table.objectIndexes[(std::size_t) (value->first + i)]));
    return list;
}

const BwObject* bwFindChildOfClass (const BwObjectTable& table, const BwObject* object, std::uint32_t classId)
{
    if (object == nullptr)
        return nullptr;
    const auto end = (std::size_t) object->firstField + object->fieldCount;
    for (auto i = (std::size_t) object->firstField; i < end; ++i)
    {
        const auto& value = table.fields[i].value;
        // Looks one level down and at single references only; objects in lists, maps and named
        // values are passed over.
        if (value.kind != BwValueKind::object)
            continue;
        const auto* child = bwObjectAt (table, value.integer);
        if (child != nullptr && child->classId == classId)
            return child;
    }
    return nullptr;
}

std::optional<std::int64_t> bwIntegerField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId)
{
    const auto* value = bwFieldValue (table, object, fieldId);
    // Booleans pass as 0 or 1 here, which bwNumberField does not allow.
    if (value == nullptr || (value->kind != BwValueKind::integer && value->kind != BwValueKind::boolean))
        return std::nullopt;
    return value->integer;
}

std::optional<double> bwNumberField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId)
{
    const auto* value = bwFieldValue (table, object, fieldId);
    if (value == nullptr)
        return std::nullopt;
    if (value->kind == BwValueKind::real)
        return value->real;
    if (value->kind == BwValueKind::integer)
        return (double) value->integer;
    return std::nullopt;
}

const std::string* bwTextField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId)
{
    const auto* value = bwFieldValue (table, object, fieldId);
    if (value == nullptr || value->kind != BwValueKind::text || value->count != 1)
        return nullptr;
    // An empty text still gives a pointer, so callers that need content test for null and for
    // emptiness.
    return &table.texts[(std::size_t) value->first];
}

} // namespace sarnik
