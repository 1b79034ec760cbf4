#pragma once

// The header of PSID and RSID tunes: where the program goes in C64 memory,
// where it is entered, how many tunes it holds and how they are timed, the
// further sound chips it names, and its three texts. Every number is
// big-endian, the optional load address in front of the data little-endian.
// parse checks the header in a fixed order and fails with the first English
// text that applies; nothing of a partly read header survives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sarnik
{

struct SidFileHeader
{
    /** 1 to 5. */
    std::uint16_t version = 0;
    bool isRsid = false;
    /** Never 0 after parsing. */
    std::uint16_t loadAddress = 0;
    /** The load address when the header holds 0. */
    std::uint16_t initAddress = 0;
    /** 0 for RSID files and where the header holds 0. */
    std::uint16_t playAddress = 0;
    /** 1 to 256. */
    int songs = 1;
    /** One-based, 1 to songs. */
    int startSong = 1;
    /** One bit per tune: set is CIA timer, clear is video frame. */
    std::uint32_t speed = 0;
    bool playSidSpecific = false;
    /** 0 not stated, 1 PAL, 2 NTSC, 3 both. */
    int clock = 0;
    /** Addresses of further sound chips, in header order. */
    std::vector<std::uint16_t> extraSidAddresses;
    std::string name;
    std::string author;
    std::string released;
    /** The program bytes loaded at loadAddress. */
    std::vector<std::uint8_t> data;

    /** The header, or the error text. */
    static std::variant<SidFileHeader, std::string> parse (const void* bytes, std::size_t length);

    /** The tune (zero-based) is driven by the CIA timer. */
    bool usesCiaTiming (int tune) const;
};

} // namespace sarnik
