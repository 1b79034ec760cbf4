#pragma once

// Zip archives written from named input streams, in the order they were added.
// Ordinary archives go through the framework's zip builder, which compresses
// each entry at its own level. An archive whose content reaches the size
// threshold, or that holds 60,000 entries or more, is written by our own Zip64
// writer instead: every entry stored, sizes in data descriptors, 64-bit sizes
// and offsets throughout, so neither the 4 GiB nor the 65,535-entry limit of
// the plain form is met. The own writer streams each entry through one 1 MiB
// buffer; no entry is held whole. All zip numbers are little-endian.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{

/** From this many entries on, the archive is written in the Zip64 form. */
constexpr std::size_t zip64EntryCount = 60000;

/** The CRC-32 of zip and gzip (reflected 0xEDB88320), continued over the bytes;
    start with 0. */
std::uint32_t zipCrc32Update (std::uint32_t crc, const void* data, std::size_t size) noexcept;

/** The MS-DOS time word of a local time: hours * 2048 + minutes * 32 + seconds / 2. */
std::uint16_t zipDosTime (juce::Time time) noexcept;

/** The MS-DOS date word: (year - 1980, kept within 0..127) * 512 + month * 32 + day. */
std::uint16_t zipDosDate (juce::Time time) noexcept;

class ZipArchiveWriter
{
public:
    struct Entry
    {
        std::unique_ptr<juce::InputStream> stream;
        /** 0..9 as the framework's builder takes it; the Zip64 form stores every entry. */
        int compressionLevel = 9;
        /** Written as these UTF-8 bytes. */
        std::string name;
        juce::Time time;
    };

    /** The content size (bytes) from which the Zip64 writer is used. */
    explicit ZipArchiveWriter (std::int64_t zipThreshold) noexcept : threshold (zipThreshold) {}

    /** Takes the stream over and appends an entry. */
    void add (std::unique_ptr<juce::InputStream> stream, int compressionLevel, std::string name, juce::Time time);

    std::size_t size() const noexcept { return entries.size(); }
    std::int64_t zipThreshold() const noexcept { return threshold; }

    /** The Zip64 form will be used: the content (a stream of unknown length
        counting as the threshold) reaches the threshold, or there are
        zip64EntryCount entries or more. */
    bool needsZip64() const;

    /** Writes the whole archive; false on the first failed read or write, the
        output then holding a partial archive. Consumes the entries' streams,
        so an archive is written once. */
    bool write (juce::OutputStream& out);

    /** The own Zip64 writer that write uses; offsets are counted from the
        output's position when it starts. */
    bool writeZip64 (juce::OutputStream& out);

private:
    std::int64_t threshold;
    std::vector<Entry> entries;
};

} // namespace sarnik
