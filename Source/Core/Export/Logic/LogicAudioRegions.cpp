/*
 * Writes a plan's audio regions into the blocks of a Logic project by cloning prototype records
 * and patching their fields. writeLogicAudioRegions takes the project rate from the first region
 * that passes the checks, sets it in the song block, then gives each accepted region a free number
 * n. That number ties the pieces together: it forms the key of the cloned records and the object
 * number in the region's event. New blocks go into one shared flat list, so pointers into it do
 * not outlast a written region. Rejected regions become omissions.
 */
#include "Core/Export/Logic/LogicAudioRegions.h"

#include "Core/Export/Logic/LogicByteStores.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <set>

namespace sarnik
{
namespace
{
using logicstore::put16;
using logicstore::put32;

constexpr std::uint32_t arrangementKey = 0x40000;
/** Region n has object number 4n, which must fit 16 bits. */
constexpr std::uint32_t lastRegionNumber = 0x3FFF;



// What each written region is cloned from: the key 0 records of both kinds in template order, and
// one 80-byte event.
struct AudioPrototype
{
    std::vector<LogicFlatBlock> blocks;
    LogicBytes event;
};

// Gives nothing unless at least one lFuA block, one gRuA block and a fitting event are found, so
// the writer does not meet a partial prototype.
std::optional<AudioPrototype> findPrototype (const LogicFlatBlocks& regionTemplate)
{
    AudioPrototype prototype;
    bool file = false, region = false;
    for (const auto& block : regionTemplate)
        if ((block.tag == "lFuA" || block.tag == "gRuA") && objectKey (block) == 0)
        {
            prototype.blocks.push_back (block);
            file = file || block.tag == "lFuA";
            region = region || block.tag == "gRuA";
        }
    for (const auto& block : regionTemplate)
    {
        if (block.tag != "qSvE" || objectKey (block) != arrangementKey)
            continue;
        // The search starts behind the 36-byte block header and takes the first 80-byte window
        // whose fields fit. The bound 34560 is the offset that writeLogicAudioRegion adds to a
        // region's start.
        for (std::size_t p = 36; p + 80 <= block.bytes.size(); p += 4)
            if (leU32At (block.bytes, p) == 36 && leU32At (block.bytes, p + 4) >= 34560 && block.bytes[p + 20] >= 1
                && block.bytes[p + 20] <= 63)
            {
                prototype.event.assign (block.bytes.begin() + (std::ptrdiff_t) p,
                                        block.bytes.begin() + (std::ptrdiff_t) p + 80);
                break;
            }
        if (! prototype.event.empty())
            break;
    }
    if (! file || ! region || prototype.event.empty())
        return std::nullopt;
    return prototype;
}

/** The file record: the name as UTF-16 units, the fields at W found from the
    prototype's own W, moved by the change of the name field's length. */
bool fillFileRecord (LogicFlatBlock& copy, const LogicAudioRegion& region, std::uint32_t key)
{
    auto& bytes = copy.bytes;
    if (bytes.size() < 46)
        return false;
    // The name field is a 16-bit unit count at 44 with the units behind it, so it ends at 46 + 2 *
    // oldUnits.
    const std::size_t oldUnits = leU16At (bytes, 44);
    if (bytes.size() < 46 + 2 * oldUnits)
        return false;
    std::size_t prototypeW = 0;
    // Starting behind the old name keeps bytes of the name from being taken for W. The prototype
    // must carry the WAV code; the code of the region's own container replaces it below.
    for (std::size_t w = 46 + 2 * oldUnits; w + 4 <= bytes.size(); ++w)
        if (std::memcmp (bytes.data() + w, "EVAW", 4) == 0)
        {
            prototypeW = w;
            break;
        }
    if (prototypeW == 0)
        return false;
    const auto name = juce::String::fromUTF8 (region.fileName.c_str());
    const auto* utf16 = name.toUTF16().getAddress();
    std::vector<std::uint16_t> units;
    for (; *utf16 != 0; ++utf16)
        units.push_back (*utf16);
    if (units.size() > 65535)
        return false;
    LogicBytes field (2 + 2 * units.size(), 0);
    put16 (field, 0, (std::uint32_t) units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
        put16 (field, 2 + 2 * i, units[i]);
    bytes.erase (bytes.begin() + 44, bytes.begin() + 46 + 2 * (std::ptrdiff_t) oldUnits);
    bytes.insert (bytes.begin() + 44, field.begin(), field.end());
    // With 5 old units and 8 new ones, W moves up by 6 bytes.
    const auto w = prototypeW - 2 * oldUnits + 2 * units.size();
    // From 354 on, the area cleared at W - 318 starts behind the 36-byte header, and the last
    // field written ends at W + 28. The copy is already changed when this fails, so the caller
    // must drop it.
    if (w < 354 || w + 28 > bytes.size())
        return false;
    put32 (bytes, 8, key);
    // All 220 bytes are cleared first, so nothing of the prototype's text remains behind the 11
    // bytes copied next.
    std::memset (bytes.data() + w - 318, 0, 220);
    std::memcpy (bytes.data() + w - 318, "Audio Files", 11);
    put32 (bytes, w - 50, (std::uint32_t) region.fileSize);
    const char* code = region.container == "WAV" ? "EVAW" : region.container == "AIFF" ? "FFIA" : "ffac";
    std::memcpy (bytes.data() + w, code, 4);
    put32 (bytes, w + 12, (std::uint32_t) region.lengthInSamples);
    put32 (bytes, w + 20, (std::uint32_t) region.sampleRate);
    put16 (bytes, w + 24, (std::uint32_t) region.channels);
    put16 (bytes, w + 26, (std::uint32_t) region.bitsPerSample);
    // The field at 28 holds the size without the 36-byte header, so it is set after the name has
    // changed the length.
    put32 (bytes, 28, (std::uint32_t) (bytes.size() - 36));
    return true;
}

// Replaces the name in a gRuA copy and sets its key, start offset and length in samples. Unlike in
// the file record, the name is stored as bytes and padded to an even length, while its count
// leaves the padding out. After false the copy may be half changed and must be dropped.
bool fillRegionRecord (LogicFlatBlock& copy, const LogicAudioRegion& region, std::uint32_t key, std::uint32_t n,
                       std::uint32_t offset, std::uint32_t count)
{
    auto& bytes = copy.bytes;
    if (bytes.size() < 112)
        return false;
    const auto name = logicAudioRegionName (region.fileName);
    if (name.size() >= 65536)
        return false;
    std::size_t old = leU16At (bytes, 110);
    old += old % 2;
    if (bytes.size() < 112 + old)
        return false;
    LogicBytes field (2, 0);
    put16 (field, 0, (std::uint32_t) name.size());
    field.insert (field.end(), name.begin(), name.end());
    if (name.size() % 2 != 0)
        field.push_back (0);
    bytes.erase (bytes.begin() + 110, bytes.begin() + 112 + (std::ptrdiff_t) old);
    bytes.insert (bytes.begin() + 110, field.begin(), field.end());
    // e is the end of the padded name. A 5-byte name takes 6 bytes, so e is 118 and the 16 bytes
    // below go to 204 through 219.
    const auto e = 112 + name.size() + name.size() % 2;
    if (e + 86 + 16 > bytes.size())
        return false;
    put32 (bytes, 8, key);
    put32 (bytes, 42, offset);
    put32 (bytes, 58, count);
    // These bytes depend on n alone: 17, 18 and so on to 32 for n = 0, and 34, 36 and so on to 64
    // for n = 1.
    for (std::uint32_t k = 0; k < 16; ++k)
        bytes[e + 86 + k] = std::uint8_t (((n + 1) % 256) * (17 + k) % 256);
    put32 (bytes, 28, (std::uint32_t) (bytes.size() - 36));
    return true;
}

/** The arrangement's audio sequence: the event list behind a qualifying sequence object. */
LogicFlatBlock* audioSequence (LogicFlatBlocks& flat, std::string& reason)
{
    for (std::size_t i = 0; i < flat.size(); ++i)
    {
        const auto& block = flat[i];
        if (block.tag != "qeSM" || objectKey (block) != arrangementKey || block.bytes.size() - 36 <= 55)
            continue;
        // The length leaves out the padding byte, so it is rounded up to even before the measure
        // is read 28 bytes further on.
        std::size_t n = leU16At (block.bytes, 36 + 16);
        n += n % 2;
        if (block.bytes.size() - 36 < n + 30)
            continue;
        const auto measure = leU16At (block.bytes, 36 + n + 28);
        if (measure == 0 || measure % 60 != 0)
            continue;
        for (std::size_t j = i + 1; j < flat.size(); ++j)
            if (flat[j].tag == "qSvE" && objectKey (flat[j]) == arrangementKey)
            {
                // Events are inserted in front of the list's last 16 bytes, so it must have at
                // least that many.
                if (flat[j].bytes.size() - 36 <= 15)
                {
                    reason = "arrangement audio sequence is incomplete";
                    return nullptr;
                }
                return &flat[j];
            }
    }
    reason = "arrangement audio sequence is missing";
    return nullptr;
}

// Finds the track, computes the times and fills the copies before it touches flat. Each return
// with a reason comes before the first insertion, so a failed region leaves flat as it was and its
// number n can be used again. The region must have passed checkLogicAudioRegion.
std::string writeLogicAudioRegion (LogicFlatBlocks& flat, const AudioPrototype& prototype,
                                   const LogicAudioRegion& region, std::uint32_t n)
{
    std::uint32_t rowNumber = 0, audioRows = 0;
    bool foundRow = false;
    for (const auto& block : flat)
    {
        if (block.tag != "karT" || block.bytes.size() != 93 || objectKey (block) != arrangementKey)
            continue;
        const auto shown = leU32At (block.bytes, 42);
        if (shown == 0x500000)
            continue;
        // rowNumber counts every row but those showing 0x500000, audioRows just the ones at
        // 0x5C0000 or above in steps of 0x40000. The track number is matched against audioRows,
        // while the event stores rowNumber.
        ++rowNumber;
        if (shown >= 0x5C0000 && shown % 0x40000 == 0 && ++audioRows == (std::uint32_t) region.trackNumber)
        {
            foundRow = true;
            break;
        }
    }
    const LogicFlatBlock* object = nullptr;
    // Track 1 has key 23 * 0x40000 = 0x5C0000, the lowest value that counts as an audio row above.
    for (const auto& block : flat)
        if (block.tag == "ivnE" && objectKey (block) == (std::uint32_t) (region.trackNumber + 22) * 0x40000u)
        {
            object = &block;
            break;
        }
    const auto objectId = object != nullptr ? leU32At (object->bytes, 10) : 0;
    if (! foundRow || objectId == 0)
        return "audio track is missing";

    const auto ticks = std::llround (region.start * 960.0);
    const auto offset = std::llround (region.sampleRate * region.sampleStart);
    const auto count = std::llround ((region.sampleEnd - region.sampleStart) * region.sampleRate);
    // The upper limit is 4294967295 - 34560, so the start still fits 32 bits once 34560 is added.
    // A start of 4 gives 3840 ticks and is stored as 38400.
    if (ticks > 4294932735LL || offset < 0 || count < 1 || count > 4294967295LL)
        return "audio region time is out of range";
    auto event = prototype.event;
    put32 (event, 4, (std::uint32_t) ticks + 34560u);
    // Just the lowest bit carries the mute state; the others keep the prototype's value.
    event[12] = std::uint8_t ((event[12] & ~1) | (region.muted ? 1 : 0));
    put32 (event, 16, objectId);
    event[20] = std::uint8_t (rowNumber % 256);
    // The event names the region by object number 4n. The key below is the same number in the
    // upper 16 bits, so both must come from the same n.
    put32 (event, 44, 4 * n);

    const auto key = n * 0x40000u;
    std::vector<LogicFlatBlock> copies = prototype.blocks;
    for (auto& copy : copies)
    {
        if (copy.tag == "gRuA" && ! fillRegionRecord (copy, region, key, n, (std::uint32_t) offset, (std::uint32_t) count))
            return "audio region name is invalid";
        if (copy.tag == "lFuA" && ! fillFileRecord (copy, region, key))
            return "audio region file format is missing";
    }
    std::string reason;
    auto* sequence = audioSequence (flat, reason);
    if (sequence == nullptr)
        return reason;
    // This has to come before the insertion into flat, which can move the blocks and leave
    // sequence pointing at nothing.
    sequence->bytes.insert (sequence->bytes.end() - 16, event.begin(), event.end());
    // The records go in front of the first OgnS block, or to the end if there is none.
    auto at = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "OgnS"; });
    flat.insert (at, copies.begin(), copies.end());
    return {};
}

// Expects the song block without its 36-byte header and at least 290 bytes long. Rates other than
// 44100 get the second set of values; checkLogicAudioRegion lets just 48000 through besides.
void setProjectRate (LogicBytes& song, double rate)
{
    const bool standard = rate == 44100.0;
    song[223] = standard ? 0x00 : 0x16;
    const std::uint8_t a = standard ? 0x70 : 0xAC;
    const std::uint8_t b = standard ? 0xE9 : 0xF8;
    song[286] = a;
    song[287] = b;
    song[288] = a;
    song[289] = b;
}
} // namespace

// The order counts: comparisons with NaN are false, so non-finite times must be caught before the
// range tests, and a zero rate before the division. logicAudioReasonText compares these texts
// literally, so a changed wording must be changed there too.
std::string checkLogicAudioRegion (const LogicAudioRegion& r, double rate)
{
    if (! std::isfinite (r.start) || ! std::isfinite (r.end) || ! std::isfinite (r.sampleStart)
        || ! std::isfinite (r.sampleEnd))
        return "audio region has a non-finite time";
    if (r.trackNumber < 1 || r.start < 0 || r.start >= r.end || r.sampleStart < 0 || r.sampleStart >= r.sampleEnd)
        return "audio region has an invalid range";
    if (r.container != "WAV" && r.container != "AIFF" && r.container != "CAF")
        return "audio container is unsupported";
    if (r.sampleRate == 0 || r.channels == 0 || r.bitsPerSample == 0 || r.lengthInSamples == 0 || r.fileSize == 0
        || r.fileName.empty())
        return "audio file information is incomplete";
    if (r.fileSize > 4294967295LL || r.lengthInSamples > 4294967295LL || r.channels > 65535 || r.bitsPerSample > 65535)
        return "audio file information exceeds Logic limits";
    // A region tested against its own rate passes here, which is how writeLogicAudioRegions finds
    // a project rate.
    if (r.sampleRate != rate)
        return "audio file sample rate differs from the project rate";
    if (r.sampleEnd > (double) r.lengthInSamples / r.sampleRate)
        return "audio region exceeds the source file";
    if (r.sampleRate != 44100 && r.sampleRate != 48000)
        return "project sample rate is unsupported";
    // 4473888.265625 * 960 is 4294932735, the tick limit that writeLogicAudioRegion applies as
    // well.
    if (r.start > 4473888.265625)
        return "audio region time is out of range";
    return {};
}

// A reason that is not matched word for word gets the general text; the log keeps the exact one.
std::string logicAudioReasonText (const std::string& reason)
{
    if (reason == "audio container is unsupported")
        return "this audio format cannot be read";
    if (reason == "audio file sample rate differs from the project rate")
        return "Logic export: the sample rate differs from the project";
    if (reason == "audio regions beyond the object numbers of Logic")
        return "Logic export: audio sections beyond the limit of Logic were left out";
    return "Logic export: this audio section could not be written";
}

// "Takes/Kick.01.wav" gives "Kick.01". A dot in first place does not start an extension, so ".wav"
// stays whole.
std::string logicAudioRegionName (const std::string& fileName)
{
    const auto slash = fileName.find_last_of ("/\\");
    auto name = slash == std::string::npos ? fileName : fileName.substr (slash + 1);
    const auto dot = name.rfind ('.');
    if (dot != std::string::npos && dot != 0)
        name.resize (dot);
    return name;
}

void writeLogicAudioRegions (LogicTemplateBlocks& base, const LogicTemplateBlocks& regionTemplate,
                             const LogicExportPlan& plan, LogicExportResult& result)
{
    std::vector<std::string> reasons;
    std::int32_t written = 0;
    auto copies = plan.audioRegions;
    // An end at most one sample past the file is pulled back to it, or the check would reject the
    // region. For 44100 samples at 44100 Hz the file ends at 1.0, so 1.00002 becomes 1.0 while
    // 1.0001 stays and is rejected.
    for (auto& copy : copies)
        if (copy.sampleRate != 0 && copy.lengthInSamples != 0 && std::isfinite (copy.sampleEnd))
        {
            const double d = (double) copy.lengthInSamples / copy.sampleRate;
            if (copy.sampleEnd > d && copy.sampleEnd - d <= 1.0 / copy.sampleRate)
                copy.sampleEnd = d;
        }
    auto flat = flattenLogicBlocks (base);
    const auto prototype = copies.empty() ? std::nullopt : findPrototype (flattenLogicBlocks (regionTemplate));
    if (! copies.empty() && ! prototype)
    {
        reasons.push_back ("audio region prototype is incomplete");
    }
    else if (! copies.empty())
    {
        std::optional<double> rate;
        // The first region that is valid at its own rate decides the project rate; regions with
        // another rate are then left out.
        for (const auto& copy : copies)
            if (checkLogicAudioRegion (copy, copy.sampleRate).empty())
            {
                rate = copy.sampleRate;
                break;
            }
        LogicFlatBlock* song = nullptr;
        // setProjectRate writes up to payload byte 289, so a shorter song block does not qualify.
        for (auto& block : flat)
            if (block.tag == "gnoS" && block.bytes.size() - 36 >= 290)
            {
                song = &block;
                break;
            }
        // No region passed even at its own rate, so each has a reason to report.
        if (! rate)
        {
            for (const auto& copy : copies)
                reasons.push_back (checkLogicAudioRegion (copy, copy.sampleRate));
        }
        else if (song == nullptr)
        {
            reasons.push_back ("project sample rate could not be set");
        }
        else
        {
            // The rate is set before any region is written, because the insertions can move the
            // block that song points to.
            auto payload = LogicBytes (song->bytes.begin() + 36, song->bytes.end());
            setProjectRate (payload, *rate);
            std::copy (payload.begin(), payload.end(), song->bytes.begin() + 36);
            // Region keys of other audio regions already in the base are not taken twice.
            std::set<std::uint32_t> taken;
            for (const auto& block : flat)
                if (block.tag == "gRuA" || block.tag == "lFuA")
                    taken.insert (objectKey (block));
            std::uint32_t n = 0;
            bool full = false;
            for (const auto& copy : copies)
            {
                if (auto reason = checkLogicAudioRegion (copy, *rate); ! reason.empty())
                {
                    reasons.push_back (reason);
                    continue;
                }
                while (n <= lastRegionNumber && taken.contains (n * 0x40000u))
                    ++n;
                if (n > lastRegionNumber)
                {
                    // No later region could get a number either, so one notice stands for all that
                    // remain.
                    full = true;
                    break;
                }
                if (auto reason = writeLogicAudioRegion (flat, *prototype, copy, n); ! reason.empty())
                {
                    reasons.push_back (reason);
                    continue;
                }
                // n moves on only after success; the number of a failed region goes to the next
                // one.
                taken.insert (n * 0x40000u);
                ++n;
                ++written;
            }
            if (full)
                reasons.push_back ("audio regions beyond the object numbers of Logic");
        }
    }
    restoreLogicBlocks (base, flat);
    result.audioRegionsWritten = written;
    result.itemsWritten += written;
    for (const auto& reason : reasons)
    {
        juce::Logger::writeToLog ("Logic export: audio section left out: " + juce::String (reason));
        result.omissions.push_back ({ "Audio", logicAudioReasonText (reason), {} });
    }
}

} // namespace sarnik
