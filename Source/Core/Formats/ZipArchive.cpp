/*
 * Reads ZIP archives held in memory: it finds the end record, checks the central directory and
 * unpacks single entries with zlib. ZipReader parses the directory once in its constructor; open
 * then picks a record by name and locates its data behind the local header. The entry reader makes
 * a growing prefix available through require, and finish compares size and CRC once the whole
 * entry is there. Record names and entry input point into the caller's bytes, so these must
 * outlive the ZipReader and the entry readers opened from it. Faults found in the archive are
 * reported as texts, and after one an entry reader stays failed.
 */
#include "Core/Formats/ZipArchive.h"

#include "Core/Formats/ByteCursor.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace sarnik
{
namespace
{
// The English reasons inside the German messages. Other code and saved
// import errors match on these wordings, so they never change.
const char* const reasonNotAnArchive = "not a ZIP archive";
const char* const reasonNoCentralDirectory = "failed finding central directory";
const char* const reasonCorrupted = "invalid header or archive is corrupted";
const char* const reasonMultidisk = "unsupported multidisk archive";
const char* const reasonTooManyFiles = "too many files";
const char* const reasonDirectorySize = "unsupported central directory size";
const char* const reasonEncryption = "unsupported encryption";
const char* const reasonMethod = "unsupported method";
const char* const reasonInflate = "decompression failed or archive is corrupted";
const char* const reasonSize = "unexpected decompressed size";
const char* const reasonCrc = "CRC-32 check failed";
const char* const reasonParameter = "invalid parameter";
const char* const reasonRead = "file read failed";
const char* const reasonAllocation = "allocation failed";

const char* const unreadablePrefix = "Archiv nicht lesbar (";

// Signatures are compared after a little-endian read, so 0x04034b50 stands in the file as the
// bytes 50 4B 03 04.
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endRecordSignature = 0x06054b50;
constexpr std::uint32_t zip64EndRecordSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;

// The fixed part of the record; an archive comment of up to 65535 bytes may follow it, which is
// why the end record has to be searched for.
constexpr std::uint64_t endRecordSize = 22;
constexpr std::uint64_t zip64EndRecordSize = 56;
constexpr std::uint64_t zip64LocatorSize = 20;
constexpr std::uint64_t centralHeaderSize = 46;
constexpr std::uint64_t localHeaderSize = 30;
constexpr std::uint64_t maxCommentLength = 65535;

constexpr std::uint32_t sizeMarker = 0xFFFFFFFF; // the field's value lives in the zip64 extra field
constexpr std::uint16_t zip64ExtraId = 0x0001;

constexpr std::uint16_t flagEncrypted = 0x0001;
constexpr std::uint16_t flagPatch = 0x0020;
constexpr std::uint16_t flagStrongEncryption = 0x0040;
constexpr std::uint16_t flagMaskedDirectory = 0x2000;

constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflated = 8;

/** One central-directory record with its zip64 values resolved. The name
    views the archive bytes. */
struct CentralRecord
{
    // Stays valid only as long as the archive bytes do; the listing makes its own copies.
    std::string_view name;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t crc = 0;
    std::uint32_t method = 0;
    std::uint32_t flags = 0;
};

/** An archive whose central directory was read; base and size are the
    archive's own bytes (after any leading bytes). */
struct OpenedArchive
{
    const std::uint8_t* base = nullptr;
    std::uint64_t size = 0;
    std::vector<CentralRecord> records;
    std::string error;
};

/** The last end-record signature with a whole record after it, within the
    largest comment's reach from the end. */
std::optional<std::uint64_t> findEndRecord (const std::uint8_t* base, std::uint64_t size)
{
    // Needs size >= 22, or the subtraction wraps; readDirectory checks that before calling.
    const std::uint64_t last = size - endRecordSize;
    const std::uint64_t first = last > maxCommentLength ? last - maxCommentLength : 0;
    // The test compares before it decrements, so the body sees last down to first inclusive, even
    // when first is 0. With 100 bytes, s runs from 78 to 0.
    for (std::uint64_t s = last + 1; s-- > first;)
    {
        ByteCursor at (base + s, endRecordSize);
        if (at.u32le() == endRecordSignature)
            return s;
    }
    return std::nullopt;
}

/** Resolves the fields marked 0xFFFFFFFF from the zip64 extra field, in the
    order the format gives them. A field left marked keeps the marker. */
bool readZip64Extra (ByteCursor extra, CentralRecord& record)
{
    while (extra.remaining() > 0)
    {
        if (extra.remaining() < 4)
            return false;
        const auto id = extra.u16le();
        const auto length = extra.u16le();
        if (length > extra.remaining())
            return false;
        auto field = extra.sub (length);
        // Blocks with another id are passed over; their bytes were already split off into field.
        if (id != zip64ExtraId)
            continue;

        // Only marked fields have a value in the block. If the uncompressed size and the offset
        // are marked but the compressed size is not, the first 8 bytes are the size and the next 8
        // the offset.
        for (auto* value : { &record.uncompressedSize, &record.compressedSize, &record.localHeaderOffset })
        {
            if (*value != sizeMarker)
                continue;
            if (field.remaining() < 8)
                return false;
            *value = field.u64le();
        }
        return true;
    }
    // Without a zip64 block this is no failure: a marked field then counts as the plain number
    // 0xFFFFFFFF in the range checks that follow in readDirectory.
    return true;
}

/** Reads the end record (zip64 when present) and every central-directory
    record, checking each count, offset and length against the bytes there
    are. Returns the reason of the first failure, empty on success. */
std::string readDirectory (const std::uint8_t* base, std::uint64_t size, std::vector<CentralRecord>& records)
{
    records.clear();
    if (size < endRecordSize)
        return reasonNotAnArchive;

    const auto endOffset = findEndRecord (base, size);
    if (! endOffset)
        return reasonNoCentralDirectory;

    ByteCursor end (base, size);
    end.seek (*endOffset + 4);
    std::uint64_t thisDisk = end.u16le();
    std::uint64_t directoryDisk = end.u16le();
    std::uint64_t entriesOnDisk = end.u16le();
    std::uint64_t totalEntries = end.u16le();
    std::uint64_t directorySize = end.u32le();
    std::uint64_t directoryOffset = end.u32le();
    if (! end.ok())
        return reasonNotAnArchive;

    // Makes room for both zip64 structures in front of the end record. It also keeps the two
    // subtractions below, from the end offset and from size, from wrapping.
    if (*endOffset >= zip64LocatorSize + zip64EndRecordSize)
    {
        ByteCursor locator (base, size);
        locator.seek (*endOffset - zip64LocatorSize);
        if (locator.u32le() == zip64LocatorSignature)
        {
            locator.u32le(); // disk with the zip64 end record
            const auto recordOffset = locator.u64le();
            const auto diskCount = locator.u32le();
            if (recordOffset > size - zip64EndRecordSize)
                return reasonNotAnArchive;

            ByteCursor record (base, size);
            record.seek (recordOffset);
            // When the locator points at something else, the values of the plain end record stay
            // in force.
            if (record.u32le() == zip64EndRecordSignature)
            {
                const auto recordSize = record.u64le();
                record.skip (4); // versions
                const auto disk64 = record.u32le();
                const auto directoryDisk64 = record.u32le();
                const auto entriesOnDisk64 = record.u64le();
                const auto totalEntries64 = record.u64le();
                const auto directorySize64 = record.u64le();
                const auto directoryOffset64 = record.u64le();
                // The stored record size leaves out the signature and the size field itself, 12
                // bytes together, so the smallest valid value is 56 - 12 = 44.
                if (! record.ok() || recordSize < zip64EndRecordSize - 12)
                    return reasonCorrupted;
                if (diskCount != 1)
                    return reasonMultidisk;
                // Keeping the counts within 32 bits also means that the product totalEntries *
                // centralHeaderSize below cannot overflow 64 bits.
                if (totalEntries64 > std::numeric_limits<std::uint32_t>::max()
                    || entriesOnDisk64 > std::numeric_limits<std::uint32_t>::max())
                    return reasonTooManyFiles;
                if (directorySize64 > std::numeric_limits<std::uint32_t>::max())
                    return reasonDirectorySize;

                thisDisk = disk64;
                directoryDisk = directoryDisk64;
                entriesOnDisk = entriesOnDisk64;
                totalEntries = totalEntries64;
                directorySize = directorySize64;
                directoryOffset = directoryOffset64;
            }
        }
    }

    if (totalEntries != entriesOnDisk)
        return reasonMultidisk;
    // Accepts a single disk numbered either 0 or 1 in both fields; a mix such as 0 and 1 is
    // refused.
    if ((thisDisk | directoryDisk) != 0 && (thisDisk != 1 || directoryDisk != 1))
        return reasonMultidisk;
    // Every record takes at least 46 bytes, so the count is bounded by the
    // directory and the directory by the archive before anything is reserved.
    if (directorySize < totalEntries * centralHeaderSize)
        return reasonCorrupted;
    // The first comparison has to come first, since size - directoryOffset would wrap for an
    // offset past the end.
    if (directoryOffset > size || directorySize > size - directoryOffset)
        return reasonCorrupted;

    records.reserve ((std::size_t) totalEntries);
    // The cursor covers just the declared directory, so a record whose lengths run past it is
    // refused even if more archive bytes follow.
    ByteCursor directory (base + directoryOffset, directorySize);

    for (std::uint64_t i = 0; i < totalEntries; ++i)
    {
        if (directory.remaining() < centralHeaderSize || directory.u32le() != centralHeaderSignature)
            return reasonCorrupted;

        CentralRecord record;
        directory.skip (4); // versions
        record.flags = directory.u16le();
        record.method = directory.u16le();
        directory.skip (4); // time and date
        record.crc = directory.u32le();
        record.compressedSize = directory.u32le();
        record.uncompressedSize = directory.u32le();
        const auto nameLength = directory.u16le();
        const auto extraLength = directory.u16le();
        const auto commentLength = directory.u16le();
        const auto startDisk = directory.u16le();
        directory.skip (6); // internal and external attributes
        record.localHeaderOffset = directory.u32le();

        // Checks the name, extra field and comment together before the cursor hands out views of
        // them.
        if ((std::uint64_t) nameLength + extraLength + commentLength > directory.remaining())
            return reasonCorrupted;
        record.name = directory.text (nameLength);
        auto extra = directory.sub (extraLength);
        directory.skip (commentLength);
        if (! directory.ok())
            return reasonCorrupted;

        if (record.compressedSize == sizeMarker || record.uncompressedSize == sizeMarker
            || record.localHeaderOffset == sizeMarker)
        {
            if (! readZip64Extra (extra, record))
                return reasonCorrupted;
        }

        // Stored data must have equal sizes, and an entry with content needs compressed bytes. The
        // second rule lets open treat a compressed size of 0 as an empty entry.
        if ((record.method == methodStored && record.uncompressedSize != record.compressedSize)
            || (record.uncompressedSize != 0 && record.compressedSize == 0))
            return reasonCorrupted;
        // The start disk may equal this disk or be 1. With thisDisk 0, the values 0 and 1 pass and
        // 2 is refused.
        if (startDisk == 0xFFFF || (startDisk != thisDisk && startDisk != 1))
            return reasonMultidisk;
        // Each comparison protects the subtraction in the next one. In 1000 bytes, an offset of
        // 900 leaves at most 70 for the data after the 30-byte header. The local name and extra
        // field are not known yet, so open checks the data range again.
        if (record.localHeaderOffset > size || localHeaderSize > size - record.localHeaderOffset
            || record.compressedSize > size - record.localHeaderOffset - localHeaderSize)
            return reasonCorrupted;
        // This flag refuses the whole archive, while the other encryption flags refuse just the
        // entry, when it is opened.
        if ((record.flags & flagMaskedDirectory) != 0)
            return reasonEncryption;

        records.push_back (record);
    }
    return {};
}

/** Opens the archive over the whole buffer; when that fails, once more from
    where the end record says the archive starts, for archives with other
    bytes in front of them whose offsets were not adjusted. */
OpenedArchive openArchive (const void* data, std::size_t size)
{
    OpenedArchive archive;
    if (data == nullptr && size > 0)
    {
        archive.error = "Archiv nicht lesbar (keine Bytes)";
        return archive;
    }
    if (data == nullptr)
    {
        archive.error = std::string (unreadablePrefix) + reasonParameter + ")";
        return archive;
    }

    archive.base = static_cast<const std::uint8_t*> (data);
    archive.size = size;
    const auto reason = readDirectory (archive.base, archive.size, archive.records);
    if (reason.empty())
        return archive;

    // The message of the first attempt is stored now and stays if the second attempt fails too.
    archive.error = unreadablePrefix + reason + ")";
    // Shorter buffers hold no end record, and size - endRecordSize would wrap for them.
    if (size <= 21)
        return archive;

    const std::uint64_t last = (std::uint64_t) size - endRecordSize;
    const std::uint64_t first = last > maxCommentLength ? last - maxCommentLength : 0;
    for (std::uint64_t s = last + 1; s-- > first;)
    {
        ByteCursor record (archive.base + s, endRecordSize);
        if (record.u32le() != endRecordSignature)
            continue;
        // Offset 12 holds the directory size, followed by the directory offset at 16 and the
        // comment length at 20.
        record.seek (12);
        const std::uint64_t directorySize = record.u32le();
        const std::uint64_t directoryOffset = record.u32le();
        const std::uint64_t commentLength = record.u16le();
        // Stricter than findEndRecord: the comment must end exactly at the end of the buffer, so a
        // signature that happens to lie inside other data is passed over.
        if (s + endRecordSize + commentLength != size)
            continue;

        // The directory normally ends where the end record starts, so the gap is the length of the
        // leading bytes. With offset 2000, size 300 and the end record at 2800, the archive starts
        // at 2800 - 2300 = 500.
        const auto declaredEnd = directoryOffset + directorySize;
        if (declaredEnd < s)
        {
            const auto prefix = s - declaredEnd;
            std::vector<CentralRecord> shifted;
            if (readDirectory (archive.base + prefix, size - prefix, shifted).empty())
            {
                // Base and size move together with the records, because the offsets in them count
                // from the new start.
                archive.base += prefix;
                archive.size -= prefix;
                archive.records = std::move (shifted);
                archive.error.clear();
            }
        }
        // Only the last matching end record is tried, whether or not the second reading succeeded.
        break;
    }

    // readDirectory may have stored some records before it failed; a failed archive must not keep
    // them.
    if (! archive.error.empty())
        archive.records.clear();
    return archive;
}

/** The listing of an opened archive; refuses duplicate names. */
std::string listEntries (const OpenedArchive& archive, std::vector<ZipEntry>& entries)
{
    entries.clear();
    std::unordered_set<std::string_view> seen;
    seen.reserve (archive.records.size());
    entries.reserve (archive.records.size());
    for (const auto& record : archive.records)
    {
        // Entries are looked up by name, so a repeated name would be ambiguous and refuses the
        // whole listing. Names are compared byte for byte: a.wav and A.wav may stand side by side.
        if (! seen.insert (record.name).second)
        {
            entries.clear();
            return "Name doppelt im Archiv: " + std::string (record.name);
        }
        entries.push_back ({ std::string (record.name), record.uncompressedSize });
    }
    return {};
}

std::string inBrackets (const char* reason)
{
    return std::string (" (") + reason + ")";
}

ZipMember memberOf (const CentralRecord& record)
{
    return { record.localHeaderOffset, record.compressedSize, record.uncompressedSize,
             record.crc,               record.method,         record.flags };
}

/** The code point of one strict UTF-8 sequence at text[i], or none; i moves past it. */
std::optional<std::uint32_t> nextCodePoint (std::string_view text, std::size_t& i)
{
    // The caller must ensure i < text.size(). On failure i may stop inside a sequence, so reading
    // cannot resume from there.
    const auto lead = (unsigned char) text[i++];
    if (lead < 0x80)
        return lead;

    std::size_t extra = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    // C0 and C1 are left out because two-byte sequences starting with them could only encode
    // values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return std::nullopt;
    }

    if (extra > text.size() - i)
        return std::nullopt;
    for (std::size_t k = 0; k < extra; ++k)
    {
        const auto next = (unsigned char) text[i++];
        if (next < 0x80 || next > 0xBF)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms. The bytes E0 80 AF decode to 0x2F, a slash, but three-byte sequences
    // must give at least 0x800. Surrogates and values above 0x10FFFF pass here and are left to
    // isAllowedCodePoint.
    if (value < minimum)
        return std::nullopt;
    return value;
}

bool isAllowedCodePoint (std::uint32_t c)
{
    // The gaps exclude the control characters below 0x20, DEL at 0x7F and the surrogates D800 to
    // DFFF.
    return (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0x10FFFF);
}
} // namespace

const ZipEntry* ZipArchive::findEntry (std::string_view name) const
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::string zipUnpackFailureText (std::string_view name, const std::string& failure)
{
    // The failure text is appended directly, so it must bring its own separator, as in " (reason)"
    // or ": reason".
    return "Eintrag " + std::string (name) + " nicht entpackt" + failure;
}

//==============================================================================
struct ZipEntryReader::Inflater
{
    // Zeroed fields make zlib use its default allocator. Its internal state points back to this
    // struct, so the struct lives on the heap, where its address stays the same when the entry
    // reader is moved.
    z_stream stream {};
    /** Compressed bytes handed to zlib so far. */
    std::uint64_t fed = 0;
    bool ended = false;
    // Set once inflateInit2 has succeeded; inflateEnd must not run on a stream that was not
    // initialised.
    bool live = false;

    ~Inflater()
    {
        if (live)
            inflateEnd (&stream);
    }
};

ZipEntryReader::ZipEntryReader() = default;
ZipEntryReader::ZipEntryReader (ZipEntryReader&&) noexcept = default;
ZipEntryReader& ZipEntryReader::operator= (ZipEntryReader&&) noexcept = default;
ZipEntryReader::~ZipEntryReader() = default;

const std::uint8_t* ZipEntryReader::data() const noexcept
{
    // Stored entries are read in place from the archive bytes. For deflated ones the pointer
    // changes when out grows, so it must be fetched again after a further require.
    return record.method == methodStored ? input : out.data();
}

void ZipEntryReader::fail (std::string detail)
{
    failure = std::move (detail);
    // A non-empty failureText makes later calls of require return false. Partial output, zlib
    // state and the memory count are given up here, so a failed reader offers no bytes.
    failureText = zipUnpackFailureText (name, failure);
    inflater.reset();
    out.clear();
    out.shrink_to_fit();
    memory = MemoryBudget::Meter();
    ready = 0;
}

bool ZipEntryReader::require (std::uint64_t count)
{
    if (! failureText.empty())
        return false;
    if (whole)
        return true;

    // Asking for more than the declared size means asking for the whole entry.
    const auto target = std::min (count, record.size);
    // The second condition keeps requests for the whole entry from leaving before finish has
    // checked it. With a declared size of 0 but compressed bytes present, target and ready are
    // both 0, and the stream still has to be inflated.
    if (target <= ready && target < record.size)
        return true;

    if (record.method == methodStored)
    {
        // Charges just the bytes not handed out before, so repeated calls with rising counts do
        // not pay twice.
        if (budget != nullptr && ! budget->take (target - ready))
        {
            fail (": der Import entpackt mehr als die Grenze von " + std::to_string (budget->limitBytes()) + " Bytes");
            return false;
        }
        ready = target;
        return ready < record.size || finish();
    }
    // For the whole entry one byte more is room to notice that there is more.
    return inflateTo (target == record.size ? record.size + 1 : target);
}

bool ZipEntryReader::inflateTo (std::uint64_t goal)
{
    constexpr std::uint64_t maxChunk = 1u << 30; // zlib counts in 32 bits
    auto& stream = inflater->stream;
    try
    {
        while (ready < goal && ! inflater->ended)
        {
            // Refills once zlib has used up its input. An entry of 2.5 GiB compressed is fed in
            // three turns of 1, 1 and 0.5 GiB.
            if (stream.avail_in == 0 && inflater->fed < record.compressedSize)
            {
                const auto chunk = std::min (record.compressedSize - inflater->fed, maxChunk);
                stream.next_in = const_cast<Bytef*> (input + inflater->fed);
                stream.avail_in = (uInt) chunk;
                inflater->fed += chunk;
            }
            // The buffer grows with the output, never by the declared size alone,
            // and never past what was asked for.
            if (ready == out.size())
            {
                // For 10000 compressed and 200000 declared bytes, the goal for the whole entry is
                // 200001, and the buffer grows to 65536, then 131072, then 200001.
                const auto next = std::min (goal, std::max<std::uint64_t> (
                                                      { 65536, record.compressedSize * 4, 2 * (std::uint64_t) out.size() }));
                if (next > out.capacity())
                {
                    // Counted before the reserve, and only by the growth over the capacity already
                    // held.
                    memory.add (next - out.capacity());
                    out.reserve ((std::size_t) next);
                }
                out.resize ((std::size_t) next);
            }

            auto room = std::min<std::uint64_t> (out.size() - ready, maxChunk);
            if (budget != nullptr)
                room = std::min (room, budget->limitBytes() - budget->used() + 1);
            stream.next_out = out.data() + ready;
            stream.avail_out = (uInt) room;
            const int rc = inflate (&stream, Z_NO_FLUSH);
            const auto produced = room - stream.avail_out;

            // Output is charged before the zlib result is looked at, and ready moves on only after
            // the budget has accepted it.
            if (budget != nullptr && ! budget->take (produced))
            {
                fail (": der Import entpackt mehr als die Grenze von " + std::to_string (budget->limitBytes())
                      + " Bytes");
                return false;
            }
            ready += produced;

            if (rc == Z_STREAM_END)
                inflater->ended = true;
            else if (rc != Z_OK)
            {
                // There is always room for output here, so Z_BUF_ERROR means the
                // input ended before the final block did.
                fail (inBrackets (rc == Z_MEM_ERROR ? reasonAllocation : reasonInflate));
                return false;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        fail (inBrackets (reasonAllocation));
        return false;
    }

    // Only reachable when the goal was size + 1: the extra byte was filled, so the stream holds
    // more than declared.
    if (ready > record.size)
    {
        fail (inBrackets (reasonSize));
        return false;
    }
    // A stream still running has delivered the requested prefix, which is enough for now. One that
    // has ended goes to finish even for a partial request: if it stops at 30 of 100 declared
    // bytes, require(40) reports the size mismatch.
    return ! inflater->ended || finish();
}

bool ZipEntryReader::finish()
{
    // Catches streams that end before the declared size; the CRC is then computed over exactly the
    // declared bytes.
    if (ready != record.size)
    {
        fail (inBrackets (reasonSize));
        return false;
    }
    if (crc32_z (0, data(), (z_size_t) ready) != record.crc)
    {
        fail (inBrackets (reasonCrc));
        return false;
    }
    // From here on require succeeds at once. The zlib state is no longer needed, while out keeps
    // the bytes for data().
    whole = true;
    inflater.reset();
    return true;
}

std::vector<std::uint8_t> ZipEntryReader::takeBytes()
{
    if (record.method == methodStored)
    {
        // Stored bytes have lived in the archive until now, so their memory is counted here, just
        // before the copy. An empty entry has no input pointer and gives an empty vector.
        memory.add (ready);
        return input == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t> (input, input + ready);
    }
    // The buffer may be larger than the output, so the unused tail is cut off. The explicit move
    // is needed because out is a member and would otherwise be copied; data() has no content to
    // offer afterwards.
    out.resize ((std::size_t) ready);
    return std::move (out);
}

//==============================================================================
struct ZipReader::Directory
{
    OpenedArchive archive;
    ZipArchive listing;
    /** Each record by its name, once the listing holds no name twice. */
    std::unordered_map<std::string_view, std::size_t> byName;
};

ZipReader::ZipReader (const void* data, std::size_t size)
{
    auto opened = std::make_unique<Directory>();
    opened->archive = openArchive (data, size);
    auto& listing = opened->listing;
    listing.error = opened->archive.error;
    if (listing.error.empty())
        listing.error = listEntries (opened->archive, listing.entries);
    // Either the error is empty or the entry list is, so callers can rely on one of the two. The
    // name index is filled only for a listing without errors.
    if (! listing.error.empty())
        listing.entries.clear();
    else
    {
        opened->byName.reserve (opened->archive.records.size());
        for (std::size_t i = 0; i < opened->archive.records.size(); ++i)
            opened->byName.emplace (opened->archive.records[i].name, i);
    }
    directory = std::move (opened);
}

ZipReader::ZipReader (ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator= (ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

const ZipArchive& ZipReader::listing() const noexcept
{
    return directory->listing;
}

// A reader comes back in every case, so the caller must look at its error before using it. A
// budget passed in is kept by pointer and must outlive the reader.
ZipEntryReader ZipReader::open (std::string_view name, UnpackBudget* budget) const
{
    ZipEntryReader reader;
    reader.name = std::string (name);
    reader.budget = budget;
    if (! directory->listing.error.empty())
    {
        reader.failureText = directory->listing.error;
        return reader;
    }

    const auto found = directory->byName.find (name);
    if (found == directory->byName.end())
    {
        reader.failureText = "Eintrag nicht im Archiv: " + reader.name;
        return reader;
    }
    const auto& record = directory->archive.records[found->second];
    // Tested on the declared size before anything is unpacked. Since inflateTo stops one byte past
    // that size, this also bounds the output buffer.
    if (record.uncompressedSize > maxZipEntrySize)
    {
        reader.failureText = "Eintrag " + reader.name + " ist groesser als die Grenze von 256 MiB";
        return reader;
    }
    reader.record = memberOf (record);
    // An empty entry is complete at once: its flags, method, CRC and local header are not looked
    // at, and input stays null.
    if (record.compressedSize == 0)
    {
        // The directory check made the declared size 0 as well.
        reader.whole = true;
        return reader;
    }

    // Refused here and not while listing, so the other entries of the archive remain readable.
    if ((record.flags & (flagEncrypted | flagPatch | flagStrongEncryption)) != 0)
    {
        reader.fail (inBrackets (reasonEncryption));
        return reader;
    }
    if (record.method != methodStored && record.method != methodDeflated)
    {
        reader.fail (inBrackets (reasonMethod));
        return reader;
    }

    const auto& archive = directory->archive;
    ByteCursor local (archive.base, archive.size);
    local.seek (record.localHeaderOffset);
    if (local.remaining() < localHeaderSize)
    {
        reader.fail (inBrackets (reasonRead));
        return reader;
    }
    const auto signature = local.u32le();
    // The signature took 4 bytes, so this leads to offset 26, where the name and extra lengths
    // stand. The local lengths are used because they may differ from those in the central
    // directory. For a header at 100 with a 5-byte name and no extra field, the data starts at
    // 135.
    local.skip (22);
    const auto nameLength = local.u16le();
    const auto extraLength = local.u16le();
    local.skip ((std::uint64_t) nameLength + extraLength);
    if (signature != localHeaderSignature || ! local.ok() || record.compressedSize > local.remaining())
    {
        reader.fail (inBrackets (reasonCorrupted));
        return reader;
    }
    reader.input = archive.base + local.position();

    if (record.method == methodDeflated)
    {
        reader.inflater = std::make_unique<ZipEntryReader::Inflater>();
        // Negative window bits select raw deflate data, because ZIP entries carry no zlib header
        // or checksum trailer.
        if (inflateInit2 (&reader.inflater->stream, -MAX_WBITS) != Z_OK)
        {
            reader.fail (inBrackets (reasonAllocation));
            return reader;
        }
        reader.inflater->live = true;
    }
    return reader;
}

ZipExtractResult ZipReader::extract (std::string_view name, UnpackBudget* budget) const
{
    ZipExtractResult result;
    auto entry = open (name, budget);
    // The result of require is not needed, since a failure shows in error(), which is tested next.
    if (entry.error().empty())
        entry.require (entry.size());
    if (! entry.error().empty())
    {
        result.error = entry.error();
        return result;
    }
    try
    {
        // takeBytes must come before takeMemory, because for stored entries it adds the copy to
        // the count being handed over. That copy can also run out of memory, hence the catch.
        result.bytes = entry.takeBytes();
        result.memory = entry.takeMemory();
    }
    catch (const std::bad_alloc&)
    {
        result.error = zipUnpackFailureText (name, inBrackets (reasonAllocation));
    }
    return result;
}

ZipArchive openZip (const void* data, std::size_t size)
{
    // Copies the listing out before the temporary reader is destroyed.
    return ZipReader (data, size).listing();
}

ZipExtractResult extractZipEntry (const void* data, std::size_t size, std::string_view name)
{
    // Parses the whole directory on each call; to unpack several entries, keep one ZipReader
    // instead.
    return ZipReader (data, size).extract (name);
}

std::optional<std::string> entryFileName (std::string_view entryPath)
{
    if (entryPath.empty())
        return std::nullopt;

    // The whole path is checked, so a bad byte in a folder name refuses it too. nextCodePoint
    // advances i, which is why the loop has no step of its own.
    for (std::size_t i = 0; i < entryPath.size();)
    {
        const auto c = nextCodePoint (entryPath, i);
        if (! c || ! isAllowedCodePoint (*c))
            return std::nullopt;
    }

    // Both slash kinds separate folders: "kits/drums\kick.wav" gives "kick.wav", while "kits/"
    // leaves an empty part and yields none.
    const auto separator = entryPath.find_last_of ("/\\");
    const auto part = separator == std::string_view::npos ? entryPath : entryPath.substr (separator + 1);
    if (part.empty() || part == "." || part == "..")
        return std::nullopt;
    // "C:x.wav" joined to a folder on Windows names a file on drive C instead,
    // and "x.wav:y" a stream of another file; neither is a plain file name.
    if (part.find (':') != std::string_view::npos)
        return std::nullopt;
    return std::string (part);
}

} // namespace sarnik
