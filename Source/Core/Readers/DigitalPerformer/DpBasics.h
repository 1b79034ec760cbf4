#pragma once

// What every Digital Performer structure rests on: the file signature, the
// packed numbers that hold times and durations, the two text encodings, the
// fixed-byte tests and big-endian fields read at an offset, and the work
// budget that bounds the searches. A Digital Performer file has no container
// to walk: each structure is searched at every offset of a byte range and
// accepted only when every byte it needs lies inside the range and every check
// holds, so a crafted file could make the searches quadratic; the budget ends
// them instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sarnik
{

/** The bytes of one project file, held whole in memory by the caller. */
struct DpBytes
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/** True when the bytes are present, at least 10 of them, byte 0 is 8 and bytes
    2 to 9 are "MolbTarn". The version byte (byte 1) is not looked at. */
bool isDigitalPerformerFile (const void* bytes, std::size_t length);

/** Reads one packed number at position without touching a byte at or after
    limit: a lead byte, then 0 to 8 bytes of a little-endian count n, the value
    n * 2^(lead - base). Lead 0 is the value 0. On success stores the value,
    moves the position past the number and returns true; fails (position and
    value untouched) at or after the limit, for a lead byte of 233 or more, or
    when the bytes the lead asks for do not fit before the limit. */
bool readDpPackedNumber (const std::uint8_t* bytes, std::size_t limit, std::size_t& position, double& value);

/** Mac OS Roman bytes as UTF-8: bytes below 0x80 as they are, the others by
    the current form of the character set (0xDB the euro sign, 0xF0 U+F8FF).
    Exactly count bytes are converted; no byte stops it. */
std::string macRomanToUtf8 (const std::uint8_t* bytes, std::size_t count);

/** The pattern stands at offset at and ends at or before end. */
bool dpMatches (const DpBytes& bytes, std::size_t at, std::size_t end, std::string_view pattern);

/** Every byte of [from, to) is 0x20 or above; the range must lie in the bytes. */
bool dpPrintable (const DpBytes& bytes, std::size_t from, std::size_t to);

/** Big-endian fields; the caller has checked that they lie in the bytes. */
std::uint16_t dpU16 (const DpBytes& bytes, std::size_t at);
std::uint32_t dpU32 (const DpBytes& bytes, std::size_t at);
std::uint64_t dpU64 (const DpBytes& bytes, std::size_t at);

/** The work one parse may do. Every offset a search tries and every item an
    accepted candidate reads costs one unit, and every item kept (an entry, a
    note, an event) counts against a cap that no honest file reaches: each
    needs several bytes of its own, while overlapping structures of a crafted
    file could be read again and again. Once either runs out every search
    stops, and the parser counts the rest of the file as unread. */
class DpWorkBudget
{
public:
    /** Enough for every search of a real project many times over. */
    explicit DpWorkBudget (std::size_t fileSize)
        : left (32 * (std::uint64_t) fileSize + (1u << 20)), itemsLeft ((std::uint64_t) fileSize / 2 + 65536)
    {
    }

    /** False, and spent from now on, when fewer units are left. */
    bool spend (std::uint64_t units = 1)
    {
        if (spent || units > left)
            return stop();
        left -= units;
        return true;
    }

    /** Counts one item kept; false, and spent from now on, past the cap. */
    bool keep()
    {
        if (spent || itemsLeft == 0)
            return stop();
        --itemsLeft;
        return true;
    }

    bool exhausted() const { return spent; }

private:
    bool stop()
    {
        left = 0;
        spent = true;
        return false;
    }

    std::uint64_t left;
    std::uint64_t itemsLeft;
    bool spent = false;
};

} // namespace sarnik
