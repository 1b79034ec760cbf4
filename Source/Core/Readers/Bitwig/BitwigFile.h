#pragma once

// The object stream of a Bitwig Studio project file (".bwproject"): an ASCII
// hex header, then a big-endian stream of numbered objects whose fields hold
// typed values, read in one pass into a flat table. Objects, fields and the
// pools of texts, numbers and object indexes are a handful of flat lists; an
// object is three numbers and a field lookup scans the object's own run.
//
// A reference may name any object already begun, the object itself included,
// so the object graph can hold cycles: every walk over it guards against them.
// Reading never throws for bad input; the first problem becomes the error text
// with the offset where it was met.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

enum class BwValueKind : std::uint8_t
{
    none = 0,
    integer = 1,
    real = 2,
    boolean = 3,
    text = 4,
    object = 5,
    objectList = 6,
    bytes = 7,
    integerList = 8,
    realList = 9,
    textList = 10,
    map = 11,
    namedObject = 12,
};

struct BwValue
{
    BwValueKind kind = BwValueKind::none;
    /** Integers, booleans (0 or 1), object indexes; for a map the index of its first key in `texts`. */
    std::int64_t integer = 0;
    double real = 0.0;
    /** Start in the pool the kind names. */
    std::int32_t first = 0;
    std::int32_t count = 0;
};

struct BwField
{
    /** Never 0. */
    std::uint32_t fieldId = 0;
    BwValue value;
};

struct BwObject
{
    std::uint32_t classId = 0;
    std::uint32_t firstField = 0;
    std::uint32_t fieldCount = 0;
};

struct BwMetaEntry
{
    std::string key;
    BwValue value;
};

struct BwObjectTable
{
    /** 1 or 3. */
    std::uint32_t formatVersion = 0;
    /** 0 (zero-ended Latin-1 texts) or 2 (counted Latin-1 or UTF-16BE texts). */
    std::uint32_t stringMode = 0;
    /** The header's third field, kept as read. */
    std::uint32_t headerWord = 0;
    std::int32_t root = 0;
    /** Entry 0 is the placeholder; real objects from 1 in the order their records begin. */
    std::vector<BwObject> objects;
    /** The fields of one object form one run; the runs of nested objects come first. */
    std::vector<BwField> fields;
    std::vector<std::string> texts;
    std::vector<double> reals;
    std::vector<std::int64_t> integers;
    std::vector<std::int32_t> objectIndexes;
    std::vector<std::uint8_t> bytes;
    std::vector<BwMetaEntry> meta;
};

struct BitwigStream
{
    /** Present exactly when error is empty. */
    std::optional<BwObjectTable> table;
    std::string error;
    /** Where the root object's record ended; 0 when the header was refused. */
    std::uint64_t endOffset = 0;
    /** The stream end the header names, or the file size when it names 0. */
    std::uint64_t expectedEnd = 0;
};

/** Deepest nesting of object records. */
constexpr int bitwigMaxObjectDepth = 400;

BitwigStream parseBitwigObjectStream (const void* bytes, std::size_t size);

/** Every lookup below takes a null object and then finds nothing. Lookups by
    field id decide on the first field with that id: when it has another
    kind, they yield nothing even if a later field would fit. */

/** Null unless 0 < index < number of objects. */
const BwObject* bwObjectAt (const BwObjectTable& table, std::int64_t index);

/** The index of an object of the table. */
std::int32_t bwIndexOf (const BwObjectTable& table, const BwObject* object);

const BwValue* bwFieldValue (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId);

/** The object a field of kind object names. */
const BwObject* bwObjectRefField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId);

/** The elements of a field of kind objectList, a null entry for each element that names no object. */
std::vector<const BwObject*> bwObjectListField (const BwObjectTable& table, const BwObject* object,
                                                std::uint32_t fieldId);

/** The first object of the class that a field of kind object names, in field order. */
const BwObject* bwFindChildOfClass (const BwObjectTable& table, const BwObject* object, std::uint32_t classId);

/** A field of kind integer or boolean. */
std::optional<std::int64_t> bwIntegerField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId);

/** A real, or an integer as a double. */
std::optional<double> bwNumberField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId);

/** A field of kind text holding one text. */
const std::string* bwTextField (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId);

/** The object indexes a field holds: one for kind object, every pool entry for
    object lists and maps, none for the other kinds. */
template <typename Visit> void bwForEachReference (const BwObjectTable& table, const BwValue& value, Visit&& visit)
{
    if (value.kind == BwValueKind::object)
        visit ((std::int64_t) value.integer);
    else if (value.kind == BwValueKind::objectList || value.kind == BwValueKind::map)
        for (std::int32_t i = 0; i < value.count; ++i)
            visit ((std::int64_t) table.objectIndexes[(std::size_t) (value.first + i)]);
}

} // namespace sarnik
