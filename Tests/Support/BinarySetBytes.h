#pragma once

// Builds an old binary Live set byte by byte, in either byte order: the
// header, class plans of named members, collections and values. Shared by the
// reader's tests and the fuzz seeds.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik::test
{

struct SetBytes
{
    /** One member of a class plan: a value marker, or 0 and the class it holds. */
    struct Member
    {
        std::u16string name;
        std::uint8_t marker;
        std::string className = {};
    };

    explicit SetBytes (bool bigEndianFile = false) : big (bigEndianFile) {}

    SetBytes& u8 (std::uint8_t v)
    {
        bytes.push_back (v);
        return *this;
    }

    SetBytes& u32 (std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8 ((std::uint8_t) (v >> (big ? 24 - 8 * i : 8 * i)));
        return *this;
    }

    SetBytes& u64 (std::uint64_t v)
    {
        return big ? u32 ((std::uint32_t) (v >> 32)).u32 ((std::uint32_t) v)
                   : u32 ((std::uint32_t) v).u32 ((std::uint32_t) (v >> 32));
    }

    SetBytes& f32 (float v) { return u32 (std::bit_cast<std::uint32_t> (v)); }
    SetBytes& f64 (double v) { return u64 (std::bit_cast<std::uint64_t> (v)); }

    SetBytes& raw (std::initializer_list<std::uint8_t> list)
    {
        bytes.insert (bytes.end(), list);
        return *this;
    }

    SetBytes& ref (std::string_view name)
    {
        u8 (0).u8 (0).u8 ((std::uint8_t) name.size());
        for (auto c : name)
            u8 ((std::uint8_t) c);
        return *this;
    }

    SetBytes& text (std::u16string_view units)
    {
        u32 ((std::uint32_t) units.size());
        for (auto unit : units)
            big ? u8 ((std::uint8_t) (unit >> 8)).u8 ((std::uint8_t) unit)
                : u8 ((std::uint8_t) unit).u8 ((std::uint8_t) (unit >> 8));
        return *this;
    }

    SetBytes& header (std::initializer_list<std::uint8_t> version = {0, 0, 0, 0, 0})
    {
        raw ({0xab, 0x1e});
        big ? raw ({0x12, 0x34}) : raw ({0x56, 0x78});
        raw (version);
        return ref ("LiveDocument");
    }

    SetBytes& plan (std::string_view name, const std::vector<Member>& members)
    {
        ref (name).u32 ((std::uint32_t) members.size());
        for (const auto& member : members)
        {
            text (member.name);
            member.marker == 0 ? ref (member.className) : u8 (member.marker);
        }
        return *this;
    }

    SetBytes& collection (std::string_view name, std::int32_t kind) { return ref (name).u32 ((std::uint32_t) kind); }

    bool big;
    std::vector<std::uint8_t> bytes;
};

} // namespace sarnik::test
