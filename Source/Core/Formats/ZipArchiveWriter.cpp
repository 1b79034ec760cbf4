/*
 * Queues named streams and turns them into one zip archive, either through the JUCE builder or by
 * emitting the zip records directly. The direct path goes forward only: for each entry a local
 * header, the data and a descriptor, then the central directory, then the end records. An entry's
 * CRC and size are known only once its data has gone out, so they follow in the descriptor and are
 * kept in a WrittenEntry for the directory. The header layouts are fixed by the format, so the
 * order of the put calls is the order on disk.
 */
#include "Core/Formats/ZipArchiveWriter.h"

#include <zlib.h>

#include <algorithm>

namespace sarnik
{
namespace
{

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t dataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint16_t zip64Version = 45;
// Bit 3: sizes follow in a data descriptor; bit 11: the name is UTF-8.
constexpr std::uint16_t entryFlags = 0x0808;
constexpr std::size_t copyChunk = 1048576;

/** One header group, assembled before it is handed to the output in one write. */
class HeaderBytes
{
public:
    void u16 (std::uint64_t v) { put (v, 2); }
    void u32 (std::uint64_t v) { put (v, 4); }
    void u64 (std::uint64_t v) { put (v, 8); }
    void text (const std::string& s) { bytes.insert (bytes.end(), s.begin(), s.end()); }

    bool writeTo (juce::OutputStream& out) const { return out.write (bytes.data(), bytes.size()); }

private:
    void put (std::uint64_t v, int count)
    {
        // Low byte first: u32 (0x04034b50) appends 50 4b 03 04, the "PK" that opens a local
        // header.
        for (int i = 0; i < count; ++i)
            bytes.push_back ((std::uint8_t) (v >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes;
};

// What the central directory still needs of an entry after its stream has been released.
struct WrittenEntry
{
    // Points into the writer's entry list, which therefore must not change until the directory has
    // been written.
    const std::string* name = nullptr;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    // Position of the local header, counted from the start of the archive.
    std::uint64_t offset = 0;
};

/** Passes everything on and remembers a refused write: the framework's zip
    builder reports only failed reads. */
class CheckedOutput : public juce::OutputStream
{
public:
    explicit CheckedOutput (juce::OutputStream& target) : out (target) {}

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t size) override
    {
        const bool written = out.write (data, size);
        // Sticky: a later write that succeeds does not clear an earlier failure.
        failed = failed || ! written;
        return written;
    }

    bool failed = false;

private:
    juce::OutputStream& out;
};

} // namespace

std::uint32_t zipCrc32Update (std::uint32_t crc, const void* data, std::size_t size) noexcept
{
    // crc32_z takes a full size_t length where crc32 takes a 32-bit one. zlib does the bit
    // inversion at both ends itself, so a result can be passed straight back in for the next
    // block.
    return (std::uint32_t) crc32_z (crc, static_cast<const Bytef*> (data), (z_size_t) size);
}

std::uint16_t zipDosTime (juce::Time time) noexcept
{
    // 13:45:30 gives 26624 + 1440 + 15 = 28079; 13:45:31 gives the same, as the format counts in
    // steps of two seconds.
    return (std::uint16_t) (time.getHours() * 2048 + time.getMinutes() * 32 + time.getSeconds() / 2);
}

std::uint16_t zipDosDate (juce::Time time) noexcept
{
    // Seven bits hold the year, so 1980 to 2107 fit. An earlier or later year is moved to the
    // nearer end while month and day stay.
    const int year = std::clamp (time.getYear() - 1980, 0, 127);
    // JUCE counts months from 0, the format from 1. 15 March 2024 gives 44 * 512 + 3 * 32 + 15 =
    // 22639.
    return (std::uint16_t) (year * 512 + (time.getMonth() + 1) * 32 + time.getDayOfMonth());
}

void ZipArchiveWriter::add (std::unique_ptr<juce::InputStream> stream, int compressionLevel, std::string name,
                            juce::Time time)
{
    entries.push_back ({ std::move (stream), compressionLevel, std::move (name), time });
}

bool ZipArchiveWriter::needsZip64() const
{
    if (entries.size() >= zip64EntryCount)
        return true;
    std::int64_t total = 0;
    for (const auto& entry : entries)
    {
        // Lengths are those before compression, so the choice does not depend on how well the
        // content packs. An entry without a stream counts as 0 bytes.
        const auto length = entry.stream != nullptr ? entry.stream->getTotalLength() : 0;
        total += length < 0 ? threshold : length;
        if (total >= threshold)
            return true;
    }
    return false;
}

bool ZipArchiveWriter::write (juce::OutputStream& out)
{
    if (needsZip64())
        return writeZip64 (out);

    juce::ZipFile::Builder builder;
    for (auto& entry : entries)
        builder.addEntry (entry.stream.release(), entry.compressionLevel, juce::String::fromUTF8 (entry.name.c_str()),
                          entry.time);
    // The builder owns the streams from here on; what is left in the list are entries with null
    // streams.
    entries.clear();
    CheckedOutput checked (out);
    return builder.writeToStream (checked, nullptr) && ! checked.failed;
}

bool ZipArchiveWriter::writeZip64 (juce::OutputStream& out)
{
    const auto start = out.getPosition();
    // Relies on the output reporting a position that advances with each write.
    const auto here = [&] { return (std::uint64_t) (out.getPosition() - start); };

    std::vector<WrittenEntry> written;
    written.reserve (entries.size());
    std::vector<char> buffer (copyChunk);

    for (auto& entry : entries)
    {
        WrittenEntry record;
        record.name = &entry.name;
        record.dosTime = zipDosTime (entry.time);
        record.dosDate = zipDosDate (entry.time);
        record.offset = here();

        HeaderBytes local;
        local.u32 (localHeaderSignature);
        local.u16 (zip64Version);
        local.u16 (entryFlags);
        // Method 0, stored: compressed and uncompressed size are equal, which is why the same
        // count is written twice further down.
        local.u16 (0);
        local.u16 (record.dosTime);
        local.u16 (record.dosDate);
        // CRC and sizes are not known yet. The CRC stays 0, and the 0xFFFFFFFF sizes refer to the
        // Zip64 extra field, whose two values are 0 until the descriptor supplies them.
        local.u32 (0);
        local.u32 (0xFFFFFFFF);
        local.u32 (0xFFFFFFFF);
        local.u16 (entry.name.size());
        // Length of the extra field: 2 bytes id, 2 bytes length and two 8-byte sizes.
        local.u16 (20);
        local.text (entry.name);
        local.u16 (0x0001);
        local.u16 (16);
        local.u64 (0);
        local.u64 (0);
        if (! local.writeTo (out))
            return false;

        std::uint32_t crc = 0;
        std::uint64_t count = 0;
        if (entry.stream != nullptr)
        {
            while (! entry.stream->isExhausted())
            {
                const int got = entry.stream->read (buffer.data(), (int) buffer.size());
                if (got < 0)
                    return false;
                // A stream that delivers nothing without reporting its end would otherwise keep
                // the loop running forever.
                if (got == 0)
                    break;
                // CRC and size come from the bytes really read, not from getTotalLength, so they
                // match the data even for a stream of unknown length.
                crc = zipCrc32Update (crc, buffer.data(), (std::size_t) got);
                count += (std::uint64_t) got;
                if (! out.write (buffer.data(), (std::size_t) got))
                    return false;
            }
            // Releases each source once it is copied, so finished entries hold no resources while
            // later ones are written.
            entry.stream.reset();
        }
        record.crc = crc;
        record.size = count;

        HeaderBytes descriptor;
        descriptor.u32 (dataDescriptorSignature);
        descriptor.u32 (crc);
        // Eight bytes per size, as the Zip64 extra field in the local header requires; the plain
        // descriptor has four.
        descriptor.u64 (count);
        descriptor.u64 (count);
        if (! descriptor.writeTo (out))
            return false;
        written.push_back (record);
    }

    const auto directoryStart = here();
    for (const auto& record : written)
    {
        HeaderBytes central;
        central.u32 (centralHeaderSignature);
        central.u16 (zip64Version);
        central.u16 (zip64Version);
        central.u16 (entryFlags);
        central.u16 (0);
        central.u16 (record.dosTime);
        central.u16 (record.dosDate);
        central.u32 (record.crc);
        central.u32 (0xFFFFFFFF);
        central.u32 (0xFFFFFFFF);
        central.u16 (record.name->size());
        // 4 bytes of id and length plus 24 for uncompressed size, compressed size and offset. Each
        // of the three is there because its 32-bit field holds 0xFFFFFFFF, and the format fixes
        // their order.
        central.u16 (28);
        central.u16 (0);
        central.u16 (0);
        central.u16 (0);
        central.u32 (0);
        central.u32 (0xFFFFFFFF);
        central.text (*record.name);
        central.u16 (0x0001);
        central.u16 (24);
        central.u64 (record.size);
        central.u64 (record.size);
        central.u64 (record.offset);
        if (! central.writeTo (out))
            return false;
    }

    // Both values are taken before the end records go out. Those are gathered in one buffer, so
    // the output position stays at the end of the directory until the last write.
    const auto directorySize = here() - directoryStart;
    const auto zip64EndOffset = here();
    HeaderBytes end;
    end.u32 (zip64EndSignature);
    // Counts the record without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    end.u64 (44);
    end.u16 (zip64Version);
    end.u16 (zip64Version);
    end.u32 (0);
    end.u32 (0);
    end.u64 (written.size());
    end.u64 (written.size());
    end.u64 (directorySize);
    end.u64 (directoryStart);
    // The locator sits directly before the end record, where readers look for it, and leads them
    // to the Zip64 end record.
    end.u32 (zip64LocatorSignature);
    end.u32 (0);
    end.u64 (zip64EndOffset);
    end.u32 (1);
    end.u32 (endSignature);
    end.u16 (0);
    end.u16 (0);
    // The filled count, size and offset fields send readers to the Zip64 record for the real
    // values.
    end.u16 (0xFFFF);
    end.u16 (0xFFFF);
    end.u32 (0xFFFFFFFF);
    end.u32 (0xFFFFFFFF);
    end.u16 (0);
    // The name pointers in the written records dangle from here on; nothing below uses them.
    entries.clear();
    return end.writeTo (out);
}

} // namespace sarnik
