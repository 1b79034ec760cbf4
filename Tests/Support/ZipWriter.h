#pragma once

// A small zip writer for tests: stored or deflated entries (zlib), one local
// header per entry, a central directory and the end record. An entry may
// declare another uncompressed size than it holds, to build archives that the
// reader must refuse, and may be named again by further central records that
// point at its one local header, as hostile archives do.

#include "Support/DeflateStreams.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik::test
{
class ZipWriter
{
public:
    /** Deflated unless `stored`; `declaredSize` replaces the real uncompressed size in both headers. */
    ZipWriter& add (std::string name, std::string_view content, bool stored = false,
                    std::optional<std::uint32_t> declaredSize = std::nullopt)
    {
        Entry entry;
        entry.name = std::move (name);
        entry.crc = (std::uint32_t) crc32 (0, (const Bytef*) content.data(), (uInt) content.size());
        entry.size = declaredSize.value_or ((std::uint32_t) content.size());
        entry.method = stored ? 0 : 8;
        entry.data = stored ? std::string (content) : deflateRaw (content, 6, 8);
        entries.push_back (std::move (entry));
        return *this;
    }

    ZipWriter& add (std::string name, const std::vector<std::uint8_t>& content, bool stored = false)
    {
        return add (std::move (name), std::string_view ((const char*) content.data(), content.size()), stored);
    }

    /** One more central record for the last entry added, under another name,
        pointing at that entry's local header; `crc` replaces its CRC-32. */
    ZipWriter& alias (std::string name, std::optional<std::uint32_t> crc = std::nullopt)
    {
        auto entry = entries.back();
        entry.name = std::move (name);
        entry.crc = crc.value_or (entry.crc);
        entry.aliasOf = entry.aliasOf.value_or (entries.size() - 1);
        entries.push_back (std::move (entry));
        return *this;
    }

    std::string bytes() const
    {
        std::string out;
        std::vector<std::uint32_t> offsets;
        for (const auto& entry : entries)
        {
            if (entry.aliasOf.has_value())
            {
                offsets.push_back (offsets[*entry.aliasOf]);
                continue;
            }
            offsets.push_back ((std::uint32_t) out.size());
            u32 (out, 0x04034b50);
            u16 (out, 20);
            u16 (out, 0);
            u16 (out, entry.method);
            u16 (out, 0);
            u16 (out, 0x21);
            u32 (out, entry.crc);
            u32 (out, (std::uint32_t) entry.data.size());
            u32 (out, entry.size);
            u16 (out, (std::uint32_t) entry.name.size());
            u16 (out, 0);
            out += entry.name;
            out += entry.data;
        }

        const auto directoryStart = (std::uint32_t) out.size();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& entry = entries[i];
            u32 (out, 0x02014b50);
            u16 (out, 20);
            u16 (out, 20);
            u16 (out, 0);
            u16 (out, entry.method);
            u16 (out, 0);
            u16 (out, 0x21);
            u32 (out, entry.crc);
            u32 (out, (std::uint32_t) entry.data.size());
            u32 (out, entry.size);
            u16 (out, (std::uint32_t) entry.name.size());
            u16 (out, 0);
            u16 (out, 0);
            u16 (out, 0);
            u16 (out, 0);
            u32 (out, 0);
            u32 (out, offsets[i]);
            out += entry.name;
        }
        const auto directorySize = (std::uint32_t) out.size() - directoryStart;

        u32 (out, 0x06054b50);
        u16 (out, 0);
        u16 (out, 0);
        u16 (out, (std::uint32_t) entries.size());
        u16 (out, (std::uint32_t) entries.size());
        u32 (out, directorySize);
        u32 (out, directoryStart);
        u16 (out, 0);
        return out;
    }

    bool writeTo (const juce::File& file) const
    {
        const auto data = bytes();
        return file.replaceWithData (data.data(), data.size());
    }

private:
    struct Entry
    {
        std::string name;
        std::string data;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint32_t method = 8;
        /** The entry whose local header this central record points at. */
        std::optional<std::size_t> aliasOf;
    };

    static void u16 (std::string& out, std::uint32_t value)
    {
        out.push_back ((char) (value & 0xFF));
        out.push_back ((char) ((value >> 8) & 0xFF));
    }

    static void u32 (std::string& out, std::uint32_t value)
    {
        u16 (out, value & 0xFFFF);
        u16 (out, value >> 16);
    }

    std::vector<Entry> entries;
};

/** A RIFF/WAVE file of 16-bit PCM: `frames` silent frames of `channels` channels. */
inline std::string pcmWave (std::uint32_t frames, std::uint32_t channels = 2, std::uint32_t rate = 44100)
{
    std::string out;
    const auto put16 = [&out] (std::uint32_t v)
    {
        out.push_back ((char) (v & 0xFF));
        out.push_back ((char) ((v >> 8) & 0xFF));
    };
    const auto put32 = [&put16] (std::uint32_t v)
    {
        put16 (v & 0xFFFF);
        put16 (v >> 16);
    };
    const std::uint32_t blockAlign = channels * 2;
    const std::uint32_t dataSize = frames * blockAlign;
    out += "RIFF";
    put32 (36 + dataSize);
    out += "WAVEfmt ";
    put32 (16);
    put16 (1);
    put16 (channels);
    put32 (rate);
    put32 (rate * blockAlign);
    put16 (blockAlign);
    put16 (16);
    out += "data";
    put32 (dataSize);
    out.append (dataSize, '\0');
    return out;
}
} // namespace sarnik::test
