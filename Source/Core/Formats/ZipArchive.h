#pragma once

// Zip archives read from bytes already in memory: the entry listing, lookup by
// exact name and extraction of one entry (stored or deflated, CRC-32 checked),
// with a size limit per entry. The zip structures are read through the byte
// cursor; zlib only inflates and computes CRC-32. An archive with other bytes
// in front of it is found again through its end record. Two entries with the
// same name refuse the whole archive, since neither could be reached safely.
// Nothing throws for bad input: a failure is one German message that carries
// the English reason of the zip layer in brackets.
//
// An import lists its archive once (ZipReader) and unpacks entries only as far
// as it needs them (ZipEntryReader); everything one import unpacks counts
// against one budget, so an archive whose many entries name one large member
// costs no more than the budget however it is built. What an entry unpacks
// into is also held against the memory budget of the read, before it is had.

#include "Core/Platform/MemoryBudget.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Largest uncompressed entry that extractZipEntry unpacks (256 MiB). */
constexpr std::uint64_t maxZipEntrySize = 268435456;

/** Largest total that one import unpacks from its archive (1 GiB): the
    project documents and every sample header read from it together. */
constexpr std::uint64_t maxImportUnpackSize = 1073741824;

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
    /** The bytes held against the memory budget of the thread's read while they live. */
    MemoryBudget::Meter memory;
};

/** The bytes unpacked during one import, counted against its limit. */
class UnpackBudget
{
public:
    explicit UnpackBudget (std::uint64_t limitBytes = maxImportUnpackSize) noexcept : limit (limitBytes) {}

    std::uint64_t used() const noexcept { return spent; }
    std::uint64_t limitBytes() const noexcept { return limit; }

    /** Counts the bytes; false, counting none, when they would pass the limit. */
    bool take (std::uint64_t count) noexcept
    {
        if (count > limit - spent)
            return false;
        spent += count;
        return true;
    }

private:
    std::uint64_t limit;
    std::uint64_t spent = 0;
};

/** What an entry's central record says of its data. Entries that agree in all
    of it unpack to the same bytes, whatever their names. */
struct ZipMember
{
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::uint32_t method = 0;
    std::uint32_t flags = 0;

    auto operator<=> (const ZipMember&) const = default;
};

/** "Eintrag " + name + " nicht entpackt" + failure: the text of an entry that
    failed while it was unpacked. */
std::string zipUnpackFailureText (std::string_view name, const std::string& failure);

/** The leading bytes of one entry, unpacked only as far as they are asked for
    and never twice: a stored entry is viewed in the archive bytes, a deflated
    one is inflated on from where the last request stopped. Its size and CRC-32
    are tested once the whole entry is there. Made by ZipReader::open. */
class ZipEntryReader
{
public:
    ZipEntryReader (ZipEntryReader&&) noexcept;
    ZipEntryReader& operator= (ZipEntryReader&&) noexcept;
    ~ZipEntryReader();

    /** Empty while the entry can be read; otherwise its one failure text. */
    const std::string& error() const noexcept { return failureText; }

    /** For a failure while unpacking, what follows "Eintrag <name> nicht
        entpackt": " (" + reason + ")" or the budget's text; empty otherwise. */
    const std::string& unpackFailure() const noexcept { return failure; }

    const ZipMember& member() const noexcept { return record; }

    /** The declared uncompressed size. */
    std::uint64_t size() const noexcept { return record.size; }

    /** Unpacks until at least min(count, size()) leading bytes are there;
        false, with the error set, when the entry fails on the way or the
        budget would be passed. */
    bool require (std::uint64_t count);

    /** The leading bytes unpacked so far; valid until the next require. */
    const std::uint8_t* data() const noexcept;
    std::uint64_t available() const noexcept { return ready; }

    /** The whole entry is there and its size and CRC-32 held. */
    bool complete() const noexcept { return whole; }

    /** The bytes unpacked so far (copied for a stored entry); the reader is
        spent afterwards. */
    std::vector<std::uint8_t> takeBytes();

    /** What the bytes are held against the memory budget by, for a caller that keeps
        them past the reader. */
    MemoryBudget::Meter takeMemory() noexcept { return std::move (memory); }

private:
    friend class ZipReader;
    struct Inflater;

    ZipEntryReader();
    void fail (std::string detail);
    bool inflateTo (std::uint64_t goal);
    bool finish();

    std::string name;
    ZipMember record;
    const std::uint8_t* input = nullptr;
    UnpackBudget* budget = nullptr;
    std::string failureText;
    std::string failure;
    std::unique_ptr<Inflater> inflater;
    std::vector<std::uint8_t> out;
    /** The room of `out`, held before it grows. */
    MemoryBudget::Meter memory;
    std::uint64_t ready = 0;
    bool whole = false;
};

/** An archive listed once; its entries are read from the bytes, which the
    caller keeps alive as long as the reader and its entry readers. */
class ZipReader
{
public:
    ZipReader (const void* data, std::size_t size);
    ZipReader (ZipReader&&) noexcept;
    ZipReader& operator= (ZipReader&&) noexcept;
    ~ZipReader();

    /** The listing as openZip gives it, with the archive's error. */
    const ZipArchive& listing() const noexcept;

    /** The whole entry, with the texts of extractZipEntry; its bytes count
        against the budget when one is given. */
    ZipExtractResult extract (std::string_view name, UnpackBudget* budget = nullptr) const;

    /** A reader of the entry; nothing is unpacked yet. Its error is set at
        once for an entry that is missing, larger than maxZipEntrySize or of a
        kind that cannot be unpacked. */
    ZipEntryReader open (std::string_view name, UnpackBudget* budget = nullptr) const;

private:
    struct Directory;
    std::unique_ptr<const Directory> directory;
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
