/*
 * Walks the nested blocks of a project file from the outside in and reports where the archive
 * lies, without copying it. ContainerReader checks bounds before it reads and throws Broken on a
 * mismatch, which openMaschineContainer turns into errorText. The end of one block gives the start
 * of the next, so the reads depend on their order.
 */
#include "Core/Readers/Maschine/MaschineContainer.h"

#include <cstring>

namespace sarnik::maschine
{
namespace
{
const char* const notMaschine = "not a Maschine project";
const char* const corrupt = "corrupt Maschine container";

struct Broken
{
    const char* message = corrupt;
};

// The forms differ in layout: an item has its length at byte 8 and the number 1 at byte 16, a data
// block has the 1 at byte 8 and the length at byte 12.
enum class BlockForm
{
    item,
    data
};

class ContainerReader
{
public:
    ContainerReader (const std::uint8_t* bytes, std::uint64_t size) : bytes (bytes), size (size) {}

    std::uint64_t number (std::uint64_t offset, int width) const
    {
        // The test subtracts instead of adding, so an offset close to 2^64 cannot wrap around and
        // pass.
        if (offset > size || (std::uint64_t)width > size - offset)
            throw Broken {};
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= (std::uint64_t)bytes[offset + (std::uint64_t)i] << (8 * i);
        return value;
    }

    // A wrong magic returns false, but fewer than four remaining bytes throw.
    bool magicAt (std::uint64_t offset, const char* magic) const
    {
        if (offset > size || size - offset < 4)
            throw Broken {};
        return std::memcmp (bytes + offset, magic, 4) == 0;
    }

    void require (bool condition) const
    {
        if (!condition)
            throw Broken {};
    }

    // Returns the position after the block. An item's length counts from byte 8, a data block's
    // from the end of its 20-byte header: a data block at 48 with length 72 ends at 48 + 20 + 72 =
    // 140.
    std::uint64_t block (std::uint64_t a, std::uint32_t type, BlockForm form) const
    {
        require (magicAt (a, "DSIN"));
        require (number (a + 4, 4) == type);
        std::uint64_t length = 0;
        std::uint64_t end = 0;
        if (form == BlockForm::item)
        {
            length = number (a + 8, 8);
            require (number (a + 16, 4) == 1);
            // Bounding the length by the file size first keeps the sum for the end from wrapping
            // around.
            require (length <= size);
            end = a + 8 + length;
        }
        else
        {
            require (number (a + 8, 4) == 1);
            length = number (a + 12, 8);
            require (length <= size);
            end = a + 20 + length;
        }
        // An item length below 12 would end inside the block's own 20-byte header.
        require (end <= size && end >= a + 20);
        return end;
    }

private:
    const std::uint8_t* bytes;
    std::uint64_t size;
};
} // namespace

// Reads 2 * units bytes without a bounds check, so the caller must have tested the range. One unit
// outside 1 to 127 discards the whole text.
std::string asciiFromUtf16le (const std::uint8_t* bytes, std::uint64_t units)
{
    std::string text;
    text.reserve ((std::size_t)units);
    for (std::uint64_t i = 0; i < units; ++i)
    {
        const unsigned unit = (unsigned)bytes[2 * i] | ((unsigned)bytes[2 * i + 1] << 8);
        if (unit == 0 || unit >= 128)
            return {};
        text.push_back ((char)unit);
    }
    return text;
}

MaschineContainer openMaschineContainer (const std::uint8_t* bytes, std::uint64_t size)
{
    MaschineContainer result;
    const ContainerReader in (bytes, size);
    try
    {
        // The size test comes first because the reads after it need 16 bytes; a shorter file is
        // thus reported as not Maschine and not as corrupt.
        if (size < 16 || in.number (0, 8) != size || in.number (8, 4) != 1 || !in.magicAt (12, "hsin"))
        {
            result.errorText = notMaschine;
            return result;
        }
        in.require (size >= 24);
        in.require (in.number (16, 8) == 1);
        // The required end of 140 pins this block's size, which is what allows the fixed offsets
        // that follow.
        in.require (in.block (48, 118, BlockForm::data) == 140);
        if (size < 210 || std::memcmp (bytes + 202, "2SAMJORP", 8) != 0)
        {
            result.errorText = notMaschine;
            return result;
        }
        // This length counts from its own first byte, so it must equal everything from 210 to the
        // end.
        in.require (in.number (210, 8) == size - 210);
        in.require (in.number (218, 4) == 1);
        in.require (in.magicAt (222, "hsin"));
        in.require (in.number (226, 8) == 1);
        const auto p = in.block (258, 101, BlockForm::data);
        in.require (in.number (p, 1) == 0);
        in.require (in.number (p + 1, 4) == 1);
        const auto n = in.number (p + 5, 4);
        // Covers the version text and the three 4-byte numbers after it, so asciiFromUtf16le stays
        // inside the file.
        in.require (n < 100 && p + 9 + 2 * n + 12 <= size);
        // Set before the remaining checks, so a result with an errorText can still carry a
        // version.
        result.versionText = asciiFromUtf16le (bytes + p + 9, n);
        const auto q = p + 9 + 2 * n;
        in.require (in.number (q, 4) == 1);
        in.require (in.number (q + 4, 4) == 3);
        in.require (in.number (q + 8, 4) == 0);
        auto next = in.block (q + 12, 108, BlockForm::item);
        in.require (in.number (next, 4) == 2);
        next = in.block (next + 4, 121, BlockForm::item);
        in.require (in.number (next, 4) == 1);
        const auto c = next + 4;
        // This item and the one nested in it further down must both run exactly to the end of the
        // file.
        in.require (in.block (c, 116, BlockForm::item) == size);
        in.require (c + 24 <= size && in.magicAt (c + 20, "hsin"));
        const auto r = in.block (c + 56, 116, BlockForm::data);
        in.require (in.number (r, 1) == 0);
        in.require (in.number (r + 1, 4) == 1);
        in.require (in.number (r + 5, 4) == 0);
        in.require (in.block (r + 9, 109, BlockForm::item) == size);
        in.require (r + 33 <= size && in.magicAt (r + 29, "hsin"));
        const auto t = in.block (r + 65, 109, BlockForm::data);
        in.require (in.number (t, 4) == 1);
        const auto declared = in.number (t + 4, 8);
        const auto z = in.number (t + 12, 4);
        // The declared length includes the 4-byte size field itself: an archive of 1000 bytes is
        // declared as 1004.
        in.require (declared == z + 4);
        // Exactly 16 bytes must follow the archive; the first half of the test keeps the
        // subtraction from wrapping.
        in.require (t + 16 + z <= size && size - (t + 16 + z) == 16);
        // Reached only after all checks, so a failed file leaves offset and size at 0.
        result.archiveOffset = t + 16;
        result.archiveSize = z;
    }
    catch (const Broken& broken)
    {
        result.errorText = broken.message;
    }
    return result;
}

} // namespace sarnik::maschine
