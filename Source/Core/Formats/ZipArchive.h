#pragma once

// Zip archives read from bytes already in memory: the entry listing, lookup by
// exact name and extraction of one entry (stored or deflated, CRC-32 checked),
// with a size limit per entry. The zip structures are read by our own bounded
// reader; zlib only inflates and computes CRC-32. An archive with other bytes
// in front of it is found again through its end record. Two entries with the
// same name refuse the whole archive, since neither could be reached safely.
// Nothing throws for bad input: a failure is one German message that carries
// the English reason of the zip layer in brackets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Largest uncompressed entry that extractZipEntry unpacks (256 MiB). */
constexpr std::uint64_t maxZipEntrySize = 268435456;

struct ZipEntry
{
    /** The name bytes exactly as the central directory stores them; directory
        entries keep their trailing "/". */
    std::string name;
    /** The declared uncompressed size (the zip64 size when the entry has one). */
    std::uint64_t size = 0;
};

/** A listing only: the archive bytes are not held. */
struct ZipArchive
{
    /** In central-directory order; empty when error is set. */
    std::vector<ZipEntry> entries;
    /** Empty when the archive could be listed. */
    std::string error;

    /** The first entry with exactly this name (byte comparison), or null. */
    const ZipEntry* findEntry (std::string_view name) const;
};

struct ZipExtractResult
{
    /** Present on success. */
    std::optional<std::vector<std::uint8_t>> bytes;
    /** Empty on success. */
    std::string error;
};

/** Lists the archive. Never throws; every failure is the archive's error. */
ZipArchive openZip (const void* data, std::size_t size);

/** Opens and lists the archive again, then unpacks the entry with exactly this
    name, so the caller keeps the archive bytes alive for every extraction.
    Entries declaring more than maxZipEntrySize are refused before anything is
    unpacked; the output buffer grows with the data and is never sized by the
    declared size alone. */
ZipExtractResult extractZipEntry (const void* data, std::size_t size, std::string_view name);

/** The last part of an entry path (after the last "/" or "\") when the whole
    path is strict UTF-8 without control characters, DEL or surrogates and the
    part is neither empty, "." nor ".." and holds no ":"; none otherwise. Safe
    to use as the name of a file written into a folder of our own. */
std::optional<std::string> entryFileName (std::string_view entryPath);

} // namespace sarnik
