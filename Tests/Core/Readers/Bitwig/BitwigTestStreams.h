/*
 * Turns a tree of objects described in a test into the bytes of a Bitwig file. A test builds the
 * tree with obj, Obj::f and the value helpers, and bitwigFile passes the root to a StreamWriter
 * that writes it depth first. The writer numbers objects as it meets them, so a reference resolves
 * only if the object with that name has already been started. The header comes last, since its
 * offsets depend on the sizes of the finished blocks. Inline objects must not form a cycle, or the
 * writing would never end.
 */
#pragma once

// Bitwig object streams built in the tests from the format's layout: the hex
// header, the meta block, object records with every typed value, references
// by name to objects written earlier, and texts in the zero-ended Latin-1 form
// or the counted Latin-1 and UTF-16BE forms. Written from the layout, not from
// the reader under test.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::bwtest
{

using Bytes = std::vector<std::uint8_t>;

// Writes the highest byte first and keeps only the low width bytes: 0x1234 at width 2 becomes 12
// 34. A negative number cast to unsigned keeps its two's complement form, so -1 at width 4 becomes
// FF FF FF FF.
inline void putBe (Bytes& out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xFF));
}

// Val and Obj contain each other; the declaration is enough here because a shared_ptr may point to
// an incomplete type.
struct Obj;

/** One typed value of a field. */
struct Val
{
    // The order here is not the type byte in the file; StreamWriter::value chooses that byte case
    // by case. Kinds without a helper below, such as map or uuid, need their members set by hand.
    enum Kind
    {
        u8,
        u16,
        s32,
        s64,
        boolean,
        f32,
        f64,
        text,
        inlineObject,
        none,
        ref,
        bytes,
        intList,
        objList,
        map,
        uuid,
        real4,
        f32List,
        f64List,
        textList,
        named,
        nullObject,
        rawType
    };
    Kind kind = none;
    // Booleans are kept here too, as 0 or 1.
    std::int64_t integer = 0;
    double real = 0.0;
    // Holds the text itself, or for ref and named the name of the target object.
    std::string textValue;
    std::shared_ptr<Obj> object;
    // For a map, element i belongs to the key texts[i], so texts needs at least as many entries.
    std::vector<Val> elements;
    std::vector<double> reals;
    std::vector<std::int64_t> integers;
    std::vector<std::string> texts;
    // Written with a length in front for bytes, but unchanged for uuid and rawType, where the test
    // must supply the exact size.
    Bytes raw;
};

struct Obj
{
    std::uint32_t classId = 0;
    /** The name a later Ref names this object by; empty for none. */
    std::string name;
    // A list rather than a map, so fields are written in the order they were added and a repeated
    // id is written twice.
    std::vector<std::pair<std::uint32_t, Val>> fields;

    // Returns the object itself so that calls can be chained.
    Obj& f (std::uint32_t id, Val value)
    {
        fields.emplace_back (id, std::move (value));
        return *this;
    }
};

using ObjPtr = std::shared_ptr<Obj>;

inline ObjPtr obj (std::uint32_t classId, std::string name = {})
{
    auto o = std::make_shared<Obj>();
    o->classId = classId;
    o->name = std::move (name);
    return o;
}

// Only the low 32 bits reach the file; larger numbers need int64V.
inline Val intV (std::int64_t v) { Val x; x.kind = Val::s32; x.integer = v; return x; }
inline Val int64V (std::int64_t v) { Val x; x.kind = Val::s64; x.integer = v; return x; }
inline Val boolV (bool v) { Val x; x.kind = Val::boolean; x.integer = v ? 1 : 0; return x; }
inline Val realV (double v) { Val x; x.kind = Val::f64; x.real = v; return x; }
inline Val floatV (double v) { Val x; x.kind = Val::f32; x.real = v; return x; }
inline Val textV (std::string v) { Val x; x.kind = Val::text; x.textValue = std::move (v); return x; }
inline Val objV (ObjPtr o) { Val x; x.kind = Val::inlineObject; x.object = std::move (o); return x; }
inline Val refV (std::string name) { Val x; x.kind = Val::ref; x.textValue = std::move (name); return x; }
inline Val nullV() { Val x; x.kind = Val::nullObject; return x; }
inline Val noneV() { Val x; x.kind = Val::none; return x; }
inline Val namedV (std::string name) { Val x; x.kind = Val::named; x.textValue = std::move (name); return x; }
inline Val real4V (double a, double b, double c, double d) { Val x; x.kind = Val::real4; x.reals = { a, b, c, d }; return x; }
inline Val bytesV (Bytes b) { Val x; x.kind = Val::bytes; x.raw = std::move (b); return x; }
// The bytes must include their own type byte, because the writer adds none. This lets a test place
// any content after a field id.
inline Val rawV (Bytes b) { Val x; x.kind = Val::rawType; x.raw = std::move (b); return x; }

/** An object list of inline objects, references (refV) and null objects (nullV). */
inline Val listV (std::vector<Val> elements)
{
    Val x;
    x.kind = Val::objList;
    x.elements = std::move (elements);
    return x;
}

// Wraps each pointer as an inline object; a list with references has to be put together with
// listV.
inline Val listOf (const std::vector<ObjPtr>& objects)
{
    std::vector<Val> elements;
    for (const auto& o : objects)
        elements.push_back (objV (o));
    return listV (std::move (elements));
}

// Keeps the object numbering for one stream, so each file needs a fresh writer.
class StreamWriter
{
public:
    explicit StreamWriter (int stringMode = 2) : mode (stringMode) {}

    void text (Bytes& out, const std::string& value, bool utf16 = false) const
    {
        // Mode 0 ends the text with a zero byte and ignores utf16. Any other mode writes a count
        // first.
        if (mode == 0)
        {
            out.insert (out.end(), value.begin(), value.end());
            out.push_back (0);
            return;
        }
        if (! utf16)
        {
            putBe (out, value.size(), 4);
            out.insert (out.end(), value.begin(), value.end());
            return;
        }
        // ASCII only: each character one UTF-16 unit.
        putBe (out, 0x80000000u | (std::uint32_t) value.size(), 4);
        // The cast stops a char above 127 from being sign-extended. With the top bit of the count
        // marking UTF-16, "ab" becomes 80 00 00 02 00 61 00 62.
        for (const auto c : value)
            putBe (out, (unsigned char) c, 2);
    }

    void object (Bytes& out, const ObjPtr& o)
    {
        if (o == nullptr)
        {
            putBe (out, 3, 4);
            return;
        }
        putBe (out, o->classId, 4);
        // The number is taken before the fields are written, so a parent comes before its children
        // and a child can refer back to it. The root gets 1 and the first object inside it 2.
        const auto index = next++;
        if (! o->name.empty())
            indexes[o->name] = index;
        for (const auto& [id, value] : o->fields)
        {
            putBe (out, id, 4);
            // The loop variable hides the method of the same name, hence this->.
            this->value (out, value);
        }
        // A zero in place of a field id ends the object, so 0 cannot serve as a field id.
        putBe (out, 0, 4);
    }

    // Writes the type byte and then the payload, calling object() again for nested objects. Only
    // rawType has no type byte of its own.
    void value (Bytes& out, const Val& v)
    {
        switch (v.kind)
        {
            case Val::u8: out.push_back (1); putBe (out, (std::uint64_t) v.integer, 1); break;
            case Val::u16: out.push_back (2); putBe (out, (std::uint64_t) v.integer, 2); break;
            case Val::s32: out.push_back (3); putBe (out, (std::uint64_t) v.integer, 4); break;
            case Val::s64: out.push_back (4); putBe (out, (std::uint64_t) v.integer, 8); break;
            case Val::boolean: out.push_back (5); out.push_back (v.integer != 0 ? 1 : 0); break;
            case Val::f32: out.push_back (6); putBe (out, std::bit_cast<std::uint32_t> ((float) v.real), 4); break;
            case Val::f64: out.push_back (7); putBe (out, std::bit_cast<std::uint64_t> (v.real), 8); break;
            case Val::text: out.push_back (8); text (out, v.textValue); break;
            case Val::inlineObject: out.push_back (9); object (out, v.object); break;
            case Val::nullObject: out.push_back (9); putBe (out, 3, 4); break;
            case Val::none: out.push_back (10); break;
            case Val::ref: out.push_back (11); putBe (out, (std::uint64_t) indexes.at (v.textValue), 4); break;
            case Val::bytes: out.push_back (13); putBe (out, v.raw.size(), 4); out.insert (out.end(), v.raw.begin(), v.raw.end()); break;
            case Val::intList:
                out.push_back (15);
                putBe (out, v.integers.size(), 4);
                for (const auto i : v.integers)
                    putBe (out, (std::uint64_t) i, 4);
                break;
            // No count is written; the number 3 where the next element would start closes the
            // list.
            case Val::objList:
                out.push_back (18);
                for (const auto& element : v.elements)
                    listElement (out, element);
                putBe (out, 3, 4);
                break;
            case Val::map:
                out.push_back (20);
                for (std::size_t i = 0; i < v.elements.size(); ++i)
                {
                    // A 1 announces each entry and a 0 ends the map. The entry's object follows
                    // its key without a type byte.
                    out.push_back (1);
                    text (out, v.texts[i]);
                    listElement (out, v.elements[i]);
                }
                out.push_back (0);
                break;
            case Val::uuid: out.push_back (21); out.insert (out.end(), v.raw.begin(), v.raw.end()); break;
            // Always four floats in the format, so unlike the lists below there is no count.
            case Val::real4:
                out.push_back (22);
                for (const auto r : v.reals)
                    putBe (out, std::bit_cast<std::uint32_t> ((float) r), 4);
                break;
            case Val::f32List:
                out.push_back (23);
                putBe (out, v.reals.size(), 4);
                for (const auto r : v.reals)
                    putBe (out, std::bit_cast<std::uint32_t> ((float) r), 4);
                break;
            case Val::f64List:
                out.push_back (24);
                putBe (out, v.reals.size(), 4);
                for (const auto r : v.reals)
                    putBe (out, std::bit_cast<std::uint64_t> (r), 8);
                break;
            case Val::textList:
                out.push_back (25);
                putBe (out, v.texts.size(), 4);
                for (const auto& t : v.texts)
                    text (out, t);
                break;
            case Val::named:
                out.push_back (26);
                putBe (out, 1, 4);
                putBe (out, (std::uint64_t) indexes.at (v.textValue), 4);
                text (out, "target");
                break;
            case Val::rawType: out.insert (out.end(), v.raw.begin(), v.raw.end()); break;
        }
    }

    // Elements have no type byte; their first number tells them apart: 1 for a reference, 3 for
    // null, otherwise the class id of an inline object. Values of other kinds carry no object and
    // do not belong in a list.
    void listElement (Bytes& out, const Val& element)
    {
        if (element.kind == Val::ref)
        {
            putBe (out, 1, 4);
            putBe (out, (std::uint64_t) indexes.at (element.textValue), 4);
        }
        else if (element.kind == Val::nullObject)
            putBe (out, 3, 4);
        else
            object (out, element.object);
    }

    /** The index a named object received. */
    std::int32_t indexOf (const std::string& name) const { return indexes.at (name); }

    int mode;
    // Counts named and unnamed objects alike, since a reference is a position in the whole stream.
    std::int32_t next = 1;
    std::map<std::string, std::int32_t> indexes;
};

// Fills the digits from the right, four bits each, so hex (40, 8) gives 00000028. Bits that do not
// fit are dropped.
inline std::string hex (std::uint64_t value, int digits)
{
    std::string text (digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[(std::size_t) i] = "0123456789abcdef"[value & 0xF];
    return text;
}

/** A whole file: header, meta entries (text values), then the root object.
    endOffset 0 writes 0 (to the end of the file); -1 writes the real end. */
inline Bytes bitwigFile (const ObjPtr& root, const std::vector<std::pair<std::string, std::string>>& meta,
                         int version = 1, int stringMode = 2, std::int64_t endOffset = 0, Bytes trailing = {})
{
    StreamWriter writer (stringMode);
    Bytes metaBlock;
    // The block opens with 4 and its name. Each entry is a 1, the key, type byte 8 and a text, and
    // a 0 closes the block.
    putBe (metaBlock, 4, 4);
    writer.text (metaBlock, "meta");
    for (const auto& [key, value] : meta)
    {
        putBe (metaBlock, 1, 4);
        writer.text (metaBlock, key);
        metaBlock.push_back (8);
        writer.text (metaBlock, value);
    }
    putBe (metaBlock, 0, 4);

    // The text header is 4 + 4 + 4 + 4 + 8 + 16 = 40 characters; version 3 adds the two zero bytes
    // inserted below. Both places must agree, or the start offset misses the root.
    const std::size_t headerSize = version == 3 ? 42 : 40;
    const auto start = headerSize + metaBlock.size();
    Bytes stream;
    writer.object (stream, root);
    // Measured from the start of the file and without the trailing bytes.
    const auto end = start + stream.size();

    Bytes out;
    const std::string head = "BtWg" + hex ((std::uint64_t) version, 4) + hex ((std::uint64_t) stringMode, 4) + "0000"
                             + hex (start, 8) + hex (endOffset < 0 ? end : (std::uint64_t) endOffset, 16);
    out.insert (out.end(), head.begin(), head.end());
    if (version == 3)
        out.insert (out.end(), { 0, 0 });
    out.insert (out.end(), metaBlock.begin(), metaBlock.end());
    out.insert (out.end(), stream.begin(), stream.end());
    out.insert (out.end(), trailing.begin(), trailing.end());
    return out;
}

/** The meta entries of a Bitwig project. */
inline std::vector<std::pair<std::string, std::string>> projectMeta (std::string version = "5.1")
{
    return { { "application_version_name", std::move (version) }, { "type", "application/bitwig-project" } };
}

} // namespace sarnik::bwtest
