/*
 * Checks a PSID or RSID file step by step and splits it into header fields and the C64 program
 * behind them; the first failed check ends parsing with a message. The cursor reads the big-endian
 * fields in file order, so those calls cannot be rearranged, while flags, chip bytes and texts are
 * taken by fixed offset once the length is known to cover them. usesCiaTiming later answers from
 * the stored speed bits, version and PlaySID flag.
 */
#include "Core/Readers/Retro/Sid/SidFile.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Windows1252.h"

#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
constexpr std::size_t textOffset = 22;

/** A further chip's address byte counts when it is even and names a free I/O block. */
bool countsAsChipByte (std::uint8_t byte)
{
    // The byte holds the address's middle digits: 0x42 means 0xD420. Odd values would fall between
    // the 32-byte blocks.
    return byte % 2 == 0 && ((byte >= 0x42 && byte <= 0x7E) || (byte >= 0xE0 && byte <= 0xFE));
}

bool inChipRange (std::uint32_t address)
{
    return (address >= 0xD400 && address <= 0xD7E0) || (address >= 0xDE00 && address <= 0xDFE0);
}

/** The further chips of a version 5 layout; none when the layout is invalid. */
std::optional<std::vector<std::uint16_t>> chipLayout (std::uint8_t layout, std::uint8_t firstByte)
{
    // The high four bits choose the spacing, the low four the number of chips including the first.
    // A single chip is written as 0, so a count of 1 is invalid.
    const int mode = layout >> 4;
    const int count = layout & 0x0F;
    if (mode > 6 || count == 1)
        return std::nullopt;
    if (count == 0)
    {
        if (layout != 0 || firstByte != 0)
            return std::nullopt;
        return std::vector<std::uint16_t>();
    }

    static const std::uint8_t defaults[] = { 0x42, 0x44, 0x48, 0x50, 0x42, 0x42, 0x50 };
    static const std::uint32_t steps[7][2] = { { 0x20, 0x20 },   { 0x40, 0x40 }, { 0x80, 0x80 },  { 0x100, 0x100 },
                                               { 0x20, 0x60 },   { 0x20, 0xE0 }, { 0x100, 0x300 } };
    // Layout 0x45 without a usable first byte starts at 0xD420 and steps by 0x20 and 0x60 in turn:
    // 0xD420, 0xD440, 0xD4A0, 0xD4C0.
    std::uint32_t address = 0xD000 + 16u * (countsAsChipByte (firstByte) ? firstByte : defaults[mode]);
    std::vector<std::uint16_t> chips;
    for (int i = 0; i < count - 1; ++i)
    {
        if (! inChipRange (address))
            return std::nullopt;
        chips.push_back ((std::uint16_t) address);
        address += steps[mode][i % 2];
        // Jumps over 0xD800 to 0xDDFF, which hold colour RAM and the CIAs: 0xD800 becomes 0xDE00.
        if (address >= 0xD800 && address <= 0xDDFF)
            address += 0x600;
    }
    return chips;
}

// A text may fill all 32 bytes, in which case no zero ends it.
std::string fixedField (const std::uint8_t* field)
{
    std::size_t length = 0;
    while (length < 32 && field[length] != 0)
        ++length;
    return cp1252ToUtf8 (field, length);
}

void readFixedTexts (const std::uint8_t* file, SidFileHeader& header)
{
    header.name = fixedField (file + textOffset);
    header.author = fixedField (file + textOffset + 32);
    header.released = fixedField (file + textOffset + 64);
}

/** The three texts one after another in the 96 bytes; false when they do not read so. */
bool readRunningTexts (const std::uint8_t* area, SidFileHeader& header)
{
    std::string* texts[] = { &header.name, &header.author, &header.released };
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k)
    {
        if (at >= 96)
            return false;
        const auto start = at;
        while (at < 96 && area[at] != 0)
            ++at;
        // An empty text fails, and the first two must end in a zero; only the third may run to the
        // end of the area.
        if (at == start || (k < 2 && at >= 96))
            return false;
        *texts[k] = cp1252ToUtf8 (area + start, at - start);
        while (at < 96 && area[at] == 0)
            ++at;
    }
    return true;
}
} // namespace

std::variant<SidFileHeader, std::string> SidFileHeader::parse (const void* bytes, std::size_t length)
{
    const auto* file = static_cast<const std::uint8_t*> (bytes);
    if (file == nullptr || length < 4)
        return std::string ("SID header is too short");
    SidFileHeader header;
    if (std::memcmp (file, "RSID", 4) == 0)
        header.isRsid = true;
    else if (std::memcmp (file, "PSID", 4) != 0)
        return std::string ("SID format is neither PSID nor RSID");
    if (length < 6)
        return std::string ("SID header is too short");

    ByteCursor cursor (bytes, length);
    cursor.seek (4);
    header.version = cursor.u16be();
    const int lowest = header.isRsid ? 2 : 1;
    if (header.version < lowest || header.version > 5)
        return std::string (header.isRsid ? "RSID version is unsupported" : "PSID version is unsupported");
    const std::size_t headerSize = header.version == 1 ? 118 : 124;
    if (length < headerSize)
        return std::string ("SID header is too short");

    const auto dataOffset = cursor.u16be();
    // The offset must equal the header size of the version exactly, so the fixed offsets used
    // below stay inside the header.
    if (dataOffset != headerSize || dataOffset > length)
        return std::string ("SID data offset is invalid");
    header.loadAddress = cursor.u16be();
    header.initAddress = cursor.u16be();
    const auto play = cursor.u16be();
    header.playAddress = header.isRsid ? 0 : play;
    header.songs = cursor.u16be();
    header.startSong = cursor.u16be();
    header.speed = cursor.u32be();

    // Version 1 has no flags and its data begins at byte 118, so these bytes are read only from
    // version 2 on.
    const unsigned flags = header.version >= 2 ? (unsigned) file[118] << 8 | file[119] : 0u;
    if (header.isRsid && (flags & 2) != 0)
        return std::string ("RSID C64 BASIC files are not supported");
    if ((flags & 1) != 0)
        return std::string ("SIDplayer MUS data is not supported");
    // The same flag bit means C64 BASIC in an RSID, refused above, and PlaySID-specific in a PSID.
    header.playSidSpecific = ! header.isRsid && (flags & 2) != 0;

    if (header.songs == 0)
        return std::string ("PSID has no songs");
    if (header.songs > 256)
        return std::string ("PSID songs count exceeds 256");
    // A start song out of range is replaced by the first instead of refusing the file.
    if (header.startSong == 0 || header.startSong > header.songs)
        header.startSong = 1;
    if (header.version >= 2)
        header.clock = (int) (flags >> 2) & 3;

    if (header.version == 3 || header.version == 4)
    {
        for (const auto byte : { file[122], file[123] })
            if (countsAsChipByte (byte))
                header.extraSidAddresses.push_back ((std::uint16_t) (0xD000 + 16u * byte));
    }
    else if (header.version == 5)
    {
        auto chips = chipLayout (file[122], file[123]);
        if (! chips.has_value())
            return std::string ("PSID v5 SID configuration is invalid or exceeds available addresses");
        header.extraSidAddresses = std::move (*chips);
    }

    // A failed running read may have set some texts already; the fixed read overwrites all three.
    if (header.version != 5 || ! readRunningTexts (file + textOffset, header))
        readFixedTexts (file, header);

    std::size_t dataStart = dataOffset;
    if (dataStart >= length)
        return std::string ("SID data is empty");
    if (header.loadAddress == 0)
    {
        if (length - dataStart < 2)
            return std::string ("SID load address data is too short");
        // Here the address is part of the C64 data and therefore low byte first, unlike the
        // header: 00 10 loads at 0x1000.
        header.loadAddress = (std::uint16_t) (file[dataStart] | file[dataStart + 1] << 8);
        dataStart += 2;
        if (dataStart >= length)
            return std::string ("SID data is empty");
    }
    // A sum of exactly 65536 is allowed, as the last byte then lies at 0xFFFF.
    if ((std::size_t) header.loadAddress + (length - dataStart) > 65536)
        return std::string ("SID data does not fit in C64 memory");
    header.data.assign (file + dataStart, file + length);
    // Must follow the load address taken from the data, or init could stay 0.
    if (header.initAddress == 0)
        header.initAddress = header.loadAddress;
    return header;
}

bool SidFileHeader::usesCiaTiming (int tune) const
{
    if (tune < 0)
        return false;
    int bit = tune;
    // Tunes count from 0 and there are 32 speed bits. Tune 33 uses bit 1 in version 1 or
    // PlaySID-specific files, and bit 31 in others; either way the shift stays below 32.
    if (tune >= 32)
        bit = version == 1 || playSidSpecific ? tune % 32 : 31;
    return ((speed >> bit) & 1u) != 0;
}

} // namespace sarnik
