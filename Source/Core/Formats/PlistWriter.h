#pragma once

// Binary property lists ("bplist00") as the text of an XML property list, for
// the readers that meet a list in binary form and read it as XML: booleans,
// integers, reals, data, strings, arrays and dictionaries. Anything else, and
// any damage, refuses the whole list; there is never a partial text. Pure:
// reads only the bytes it is given, keeps nothing between calls.
// And the other way, the program's one writer of binary property lists, for
// the fixed lists that go into exported packages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** Turns the binary property list into XML property-list text. True when the
    whole list was converted: `xml` then holds the text. False when the input
    is refused: `xml` is left as it was. Bounds the work on hostile input: at
    most 256 MiB in, 128 MiB out, 64 MiB in one data object, nesting to depth
    32, and 2 × objects + 16 values, so that shared containers cannot multiply
    the output; a container inside itself is refused. */
bool PlistWriter (const void* bytes, std::size_t length, std::string& xml);

/** One value of a binary property list to write; containers own their members. */
struct PlistValue
{
    enum class Kind
    {
        boolean,
        integer,
        real,
        text,
        uid,
        array,
        dictionary
    };
    Kind kind = Kind::integer;
    bool flag = false;
    /** The integer, or the archive's object number of a UID (not negative). */
    std::int64_t number = 0;
    double real = 0.0;
    /** UTF-8. */
    std::string text;
    std::vector<PlistValue> items;
    std::vector<std::pair<std::string, PlistValue>> entries;

    static PlistValue makeBoolean (bool b);
    static PlistValue makeInteger (std::int64_t n);
    static PlistValue makeReal (double d);
    static PlistValue makeText (std::string s);
    static PlistValue makeUid (std::int64_t n);
    static PlistValue makeArray (std::vector<PlistValue> items = {});
    static PlistValue makeDictionary (std::vector<std::pair<std::string, PlistValue>> entries = {});
};

/** The value as a binary property list ("bplist00"), its objects numbered
    depth first from the top, each integer, offset and reference in the fewest
    bytes that hold it; a text is ASCII when it can be and UTF-16 otherwise.
    Empty when the value cannot be written: a text or key that is not
    well-formed UTF-8, a negative UID, a real that is not finite, or nesting
    deeper than 32. */
std::vector<std::uint8_t> writeBinaryPlist (const PlistValue& top);

} // namespace sarnik
