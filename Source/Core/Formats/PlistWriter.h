#pragma once

// Binary property lists ("bplist00") as the text of an XML property list, for
// the readers that meet a list in binary form and read it as XML: booleans,
// integers, reals, data, strings, arrays and dictionaries. Anything else, and
// any damage, refuses the whole list; there is never a partial text. Pure:
// reads only the bytes it is given, keeps nothing between calls.

#include <cstddef>
#include <string>

namespace sarnik
{

/** Turns the binary property list into XML property-list text. True when the
    whole list was converted: `xml` then holds the text. False when the input
    is refused: `xml` is left as it was. Bounds the work on hostile input: at
    most 256 MiB in, 128 MiB out, 64 MiB in one data object, nesting to depth
    32, and 2 × objects + 16 values, so that shared containers cannot multiply
    the output; a container inside itself is refused. */
bool PlistWriter (const void* bytes, std::size_t length, std::string& xml);

} // namespace sarnik
