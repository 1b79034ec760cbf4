#pragma once

// The bounded reader of every binary format: fixed-width reads in the byte
// order the caller names, four-character ids, byte spans and cursors over a
// part of the bytes. A read that does not fit in what remains reads nothing,
// gives zero (or an empty span) and marks the cursor failed; every later read
// fails as well, so a run of reads is tested once, at its end, with ok().
// Counts and lengths taken from the bytes are tested with fits() before
// anything is reserved for them. Nothing allocates, throws or reads past the
// end; the bytes must outlive the cursor and everything it hands out.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

namespace sarnik
{

class ByteCursor
{
public:
    constexpr ByteCursor() noexcept = default;

    /** The size bytes from data on; null data is an empty range. */
    ByteCursor (const void* data, std::size_t size) noexcept
        : start (data == nullptr ? &noBytes : static_cast<const std::uint8_t*> (data)),
          length (data == nullptr ? 0 : size)
    {
    }

    explicit ByteCursor (std::span<const std::uint8_t> bytes) noexcept : ByteCursor (bytes.data(), bytes.size()) {}

    /** No read has failed. */
    bool ok() const noexcept { return ! failed; }

    /** Marks the cursor failed, as a read that did not fit would. */
    void fail() noexcept { failed = true; }

    std::size_t size() const noexcept { return length; }
    std::size_t position() const noexcept { return pos; }

    /** The bytes after the position; 0 once failed. */
    std::size_t remaining() const noexcept { return failed ? 0 : length - pos; }

    /** Not failed, and every byte read. */
    bool atEnd() const noexcept { return ! failed && pos == length; }

    /** True when count items of width bytes each remain (without overflow for
        any count a file may claim); false once failed. */
    bool fits (std::uint64_t count, std::uint64_t width = 1) const noexcept
    {
        return ! failed && (width == 0 || count <= remaining() / width);
    }

    /** Moves to an offset from the start; beyond the end fails. */
    bool seek (std::uint64_t offset) noexcept
    {
        if (failed || offset > length)
        {
            failed = true;
            return false;
        }
        pos = (std::size_t) offset;
        return true;
    }

    bool skip (std::uint64_t count) noexcept { return take (count) != nullptr; }

    /** A copy of this cursor moved to an offset from the start, for the fields
        of a fixed layout read where they lie; this one does not move. Beyond
        the end the copy is failed. */
    ByteCursor at (std::uint64_t offset) const noexcept
    {
        ByteCursor moved = *this;
        moved.seek (offset);
        return moved;
    }

    std::uint8_t u8() noexcept { return (std::uint8_t) read<1, false>(); }
    std::uint16_t u16le() noexcept { return (std::uint16_t) read<2, false>(); }
    std::uint16_t u16be() noexcept { return (std::uint16_t) read<2, true>(); }
    std::uint32_t u24le() noexcept { return (std::uint32_t) read<3, false>(); }
    std::uint32_t u24be() noexcept { return (std::uint32_t) read<3, true>(); }
    std::uint32_t u32le() noexcept { return (std::uint32_t) read<4, false>(); }
    std::uint32_t u32be() noexcept { return (std::uint32_t) read<4, true>(); }
    std::uint64_t u64le() noexcept { return read<8, false>(); }
    std::uint64_t u64be() noexcept { return read<8, true>(); }

    std::int8_t s8() noexcept { return (std::int8_t) u8(); }
    std::int16_t s16le() noexcept { return (std::int16_t) u16le(); }
    std::int16_t s16be() noexcept { return (std::int16_t) u16be(); }
    std::int32_t s24le() noexcept { return signExtend24 (u24le()); }
    std::int32_t s24be() noexcept { return signExtend24 (u24be()); }
    std::int32_t s32le() noexcept { return (std::int32_t) u32le(); }
    std::int32_t s32be() noexcept { return (std::int32_t) u32be(); }
    std::int64_t s64le() noexcept { return (std::int64_t) u64le(); }
    std::int64_t s64be() noexcept { return (std::int64_t) u64be(); }

    /** IEEE 754 single and double precision. */
    float f32le() noexcept { return std::bit_cast<float> (u32le()); }
    float f32be() noexcept { return std::bit_cast<float> (u32be()); }
    double f64le() noexcept { return std::bit_cast<double> (u64le()); }
    double f64be() noexcept { return std::bit_cast<double> (u64be()); }

    /** An unsigned number of 1 to 8 bytes, the width read from the file; any
        other width fails. */
    std::uint64_t uintLe (std::uint64_t width) noexcept { return readWidth (width, false); }
    std::uint64_t uintBe (std::uint64_t width) noexcept { return readWidth (width, true); }

    /** The next four bytes as they are (a chunk id, a magic word); empty when
        they do not fit. */
    std::string_view fourCC() noexcept { return text (4); }

    /** True when the next bytes are the text; reads nothing. False once failed. */
    bool startsWith (std::string_view expected) const noexcept
    {
        return ! failed && expected.size() <= length - pos &&
               (expected.empty() || std::memcmp (start + pos, expected.data(), expected.size()) == 0);
    }

    /** The next count bytes; empty when they do not fit. */
    std::span<const std::uint8_t> bytes (std::uint64_t count) noexcept
    {
        const auto* first = take (count);
        return first == nullptr ? std::span<const std::uint8_t>()
                                : std::span<const std::uint8_t> (first, (std::size_t) count);
    }

    /** The next count bytes as characters; empty when they do not fit. */
    std::string_view text (std::uint64_t count) noexcept
    {
        const auto* first = take (count);
        return first == nullptr ? std::string_view() : std::string_view ((const char*) first, (std::size_t) count);
    }

    /** A cursor over the next count bytes, which this one moves past; a failed
        empty one (and this one failed) when they do not fit. */
    ByteCursor sub (std::uint64_t count) noexcept
    {
        const auto* first = take (count);
        ByteCursor part (first, first == nullptr ? 0 : (std::size_t) count);
        part.failed = first == nullptr;
        return part;
    }

    /** The bytes after the position, without moving; empty once failed. */
    std::span<const std::uint8_t> rest() const noexcept
    {
        return failed ? std::span<const std::uint8_t>() : std::span<const std::uint8_t> (start + pos, length - pos);
    }

private:
    // Never null, so that a read of no bytes is told apart from a failed one.
    static constexpr std::uint8_t noBytes = 0;

    const std::uint8_t* take (std::uint64_t count) noexcept
    {
        if (failed || count > length - pos)
        {
            failed = true;
            return nullptr;
        }
        const auto* first = start + pos;
        pos += (std::size_t) count;
        return first;
    }

    /** Written out byte by byte so that compilers make it one load (and a swap). */
    template <std::size_t width, bool bigEndian, std::size_t... i>
    static std::uint64_t decode (const std::uint8_t* p, std::index_sequence<i...>) noexcept
    {
        return ((std::uint64_t (p[i]) << (8 * (bigEndian ? width - 1 - i : i))) | ...);
    }

    template <std::size_t width, bool bigEndian> std::uint64_t read() noexcept
    {
        if (failed || width > length - pos)
        {
            failed = true;
            return 0;
        }
        const auto* p = start + pos;
        pos += width;
        return decode<width, bigEndian> (p, std::make_index_sequence<width>());
    }

    std::uint64_t readWidth (std::uint64_t width, bool bigEndian) noexcept
    {
        if (width < 1 || width > 8)
        {
            failed = true;
            return 0;
        }
        const auto* p = take (width);
        if (p == nullptr)
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | p[bigEndian ? i : width - 1 - i];
        return value;
    }

    static std::int32_t signExtend24 (std::uint32_t value) noexcept { return (std::int32_t) (value << 8) >> 8; }

    const std::uint8_t* start = &noBytes;
    std::size_t length = 0;
    std::size_t pos = 0;
    bool failed = false;
};

} // namespace sarnik
