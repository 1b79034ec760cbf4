#pragma once

// The object walk of binary property lists ("bplist0" and its trailer): the
// trailer's fields, the offset of an object, the count that a marker gives and
// the references that follow it. Every number is checked against the bytes
// before it is used, so a walk over damaged input reads nothing outside them.
// Shared by the package probe, which asks the info plist for two keys, and by
// PlistWriter, which turns a whole list into XML text.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sarnik
{

class BinaryPlistObjects
{
public:
    /** The walk over the bytes, when they hold at least the 8-byte head and the
        32-byte trailer and the trailer is one a walk can follow: both widths 1
        to 8, at least one object, the top object among them, the offset table
        from byte 8 up to the trailer with room for every object's entry. The
        bytes must outlive the walk; the head's text is the caller's test. */
    static std::optional<BinaryPlistObjects> open (const std::uint8_t* bytes, std::size_t size);

    /** The element count of a data, string or container object and where what
        it counts begins. */
    struct Count
    {
        std::uint64_t count = 0;
        std::uint64_t start = 0;
    };

    std::uint64_t objectCount() const { return objects; }
    std::uint64_t topObject() const { return top; }
    /** Where the offset table begins; every object lies before it. */
    std::uint64_t tableOffset() const { return table; }
    std::size_t referenceWidth() const { return refWidth; }

    /** The byte at the position; the caller keeps it within the bytes. */
    std::uint8_t byteAt (std::uint64_t position) const { return data[position]; }

    /** An unsigned big-endian number of 1 to 8 bytes; 0 when it does not lie within the bytes. */
    std::uint64_t bigEndian (std::uint64_t position, std::size_t width) const;

    /** Where the object of that number starts: inside the object area (from
        byte 8, before the offset table); none for a number out of range. */
    std::optional<std::uint64_t> objectOffset (std::uint64_t number) const;

    /** The count of the object at the offset: the marker's low four bits, or
        for 0xF an integer object of 1, 2, 4 or 8 bytes after the marker; the
        marker, the count's marker and the count all lie before the offset
        table. None otherwise. */
    std::optional<Count> countAt (std::uint64_t offset) const;

    /** The object number of reference i of a list that starts at `start`. */
    std::uint64_t reference (std::uint64_t start, std::uint64_t i) const
    {
        return bigEndian (start + i * refWidth, refWidth);
    }

    /** `count` items of `width` bytes from `start` end at or before the offset table. */
    bool fitsBeforeTable (std::uint64_t start, std::uint64_t count, std::uint64_t width) const
    {
        return start <= table && (width == 0 || count <= (table - start) / width);
    }

private:
    BinaryPlistObjects (const std::uint8_t* bytes, std::size_t size) : data (bytes), length (size) {}

    const std::uint8_t* data;
    std::size_t length;
    std::size_t offsetWidth = 0;
    std::size_t refWidth = 0;
    std::uint64_t objects = 0;
    std::uint64_t top = 0;
    std::uint64_t table = 0;
};

} // namespace sarnik
