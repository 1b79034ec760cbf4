/*
 * Packs a wave summary into a small file and unpacks it again, with each peak and band share cut
 * down to one byte, so a summary read back is coarser than the one written. The writer and the
 * reader must agree on field order, header size and record size. The writer compares the reference
 * file's stamp before and after writing the bytes, and the reader compares it before unpacking any
 * column. The one state kept between calls is a random generator per thread for temporary names.
 */
#include "Core/Analysis/Sound/WaveCache.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/ContentHash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace sarnik
{
namespace
{
// Has to change with the layout: the reader turns away any other number, and the summary is then
// made anew.
constexpr std::int32_t formatVersion = 2;
// Magic, version and count take 4 bytes each; the reference size, reference time, sample rate and
// frames take 8 each: 12 + 32 = 44.
constexpr std::size_t headerBytes = 44;
constexpr std::size_t recordBytes = 5;
constexpr std::size_t maxColumns = 1024;

template <typename T> void appendLe (std::vector<std::uint8_t>& out, T value)
{
    std::uint8_t raw[sizeof (T)];
    std::memcpy (raw, &value, sizeof (T));
    if constexpr (juce::ByteOrder::isBigEndian())
        std::reverse (raw, raw + sizeof (T));
    out.insert (out.end(), raw, raw + sizeof (T));
}

/** Rounds half to even, as the FPU does by default. */
double roundEven (double value)
{
    return std::nearbyint (value);
}

std::int8_t quantisePeak (float x)
{
    const float clamped = std::clamp (x, -1.0f, 1.0f);
    // Clamping first keeps the result within -127 to 127, so the cast fits; 0.5 becomes 63.5 and
    // rounds to the even 64.
    return (std::int8_t) roundEven ((double) (clamped * 127.0f));
}

std::uint8_t quantiseShare (float x)
{
    const float clamped = std::clamp (x, 0.0f, 1.0f);
    return (std::uint8_t) roundEven ((double) (clamped * 255.0f));
}

float clampNan (float x, float fallback)
{
    // Has to run before the quantising, because std::clamp lets a NaN through and casting one to
    // an integer is undefined.
    return std::isnan (x) ? fallback : x;
}

juce::String temporaryName (const juce::File& cacheFile)
{
    // One generator per thread needs no lock, and the random number keeps two writers of the same
    // key from sharing a temporary file, barring a rare equal draw.
    thread_local std::mt19937 generator{std::random_device{}()};
    const auto value = (std::int32_t) generator();
    return cacheFile.getFileName() + "." + juce::String (value) + ".tmp";
}
} // namespace

WaveStamp waveStampOf (const juce::File& file)
{
    if (! file.existsAsFile())
        return {0, 0};
    return {file.getSize(), file.getLastModificationTime().toMilliseconds()};
}

juce::File waveCachePath (const juce::File& folder, const std::string& key)
{
    const auto hash = juce::String (sha256Hex (key));
    return folder.getChildFile (hash.substring (0, 2)).getChildFile (hash + ".wave");
}

bool replaceWaveCacheFile (const juce::File& temporary, const juce::File& cacheFile)
{
    return temporary.replaceFileIn (cacheFile);
}

std::optional<WaveSummary> readWaveCache (const juce::File& folder, const std::string& key,
                                          const juce::File& referenceFile)
{
    const auto file = waveCachePath (folder, key);
    if (! file.existsAsFile())
        return std::nullopt;
    // A valid file is at most 5,164 bytes; anything much larger is not read.
    const auto size = file.getSize();
    if (size < (juce::int64) headerBytes || size > (juce::int64) (headerBytes + recordBytes * maxColumns))
        return std::nullopt;

    juce::MemoryBlock block;
    // The length is tested again on the loaded bytes, as the file may have been replaced since its
    // size was taken.
    if (! file.loadFileAsData (block) || block.getSize() < headerBytes)
        return std::nullopt;
    ByteCursor cache (block.getData(), block.getSize());

    const auto magic = cache.fourCC();
    if (magic != "SRNW" || cache.s32le() != formatVersion)
        return std::nullopt;
    const auto n = cache.s32le();
    // The length must fit the count exactly, 94 bytes for 10 columns, so the loop below cannot run
    // past the block.
    if (n < 1 || n > (std::int32_t) maxColumns || cache.size() != headerBytes + recordBytes * (std::size_t) n)
        return std::nullopt;

    const auto [referenceSize, referenceTime] = waveStampOf (referenceFile);
    const auto storedSize = cache.s64le();
    const auto storedTime = cache.s64le();
    // A missing file has the stamp (0, 0), which a stored pair of zeros would match, hence the
    // separate test for existence.
    if (! referenceFile.existsAsFile() || storedSize != referenceSize || storedTime != referenceTime)
        return std::nullopt;

    WaveSummary summary;
    summary.sampleRate = cache.f64le();
    summary.frames = cache.s64le();
    summary.peaks.resize ((std::size_t) n);
    summary.bands.resize ((std::size_t) n);
    for (std::size_t c = 0; c < (std::size_t) n; ++c)
    {
        // Each read moves the cursor on, so these lines must keep the order in which the writer
        // appends a record.
        const auto low = cache.s8();
        const auto high = cache.s8();
        const auto r = cache.bytes (3);
        summary.peaks[c] = {(float) low / 127.0f, (float) high / 127.0f};
        summary.bands[c] = {(float) r[0] / 255.0f, (float) r[1] / 255.0f, (float) r[2] / 255.0f};
    }
    return summary;
}

bool writeWaveCache (const juce::File& folder, const std::string& key, const juce::File& referenceFile,
                     const WaveSummary& summary, const WaveCacheReplace& replace, std::optional<WaveStamp> stamp)
{
    const auto n = summary.peaks.size();
    if (n == 0 || n > maxColumns || summary.bands.size() != n || ! referenceFile.existsAsFile())
        return false;

    // A stamp taken by the caller before decoding makes the write fail if the source changed in
    // the meantime; a stamp taken here only covers changes from now on.
    const auto expected = stamp.value_or (waveStampOf (referenceFile));
    const auto sameReference = [&] { return referenceFile.existsAsFile() && waveStampOf (referenceFile) == expected; };
    if (! sameReference())
        return false;

    const auto cacheFile = waveCachePath (folder, key);
    if (! cacheFile.getParentDirectory().createDirectory())
        return false;

    std::vector<std::uint8_t> out;
    out.reserve (256);
    out.insert (out.end(), {'S', 'R', 'N', 'W'});
    appendLe (out, formatVersion);
    appendLe (out, (std::int32_t) n);
    appendLe (out, expected.first);
    appendLe (out, expected.second);
    appendLe (out, summary.sampleRate);
    appendLe (out, summary.frames);
    for (std::size_t c = 0; c < n; ++c)
    {
        out.push_back ((std::uint8_t) quantisePeak (clampNan (summary.peaks[c].min, 0.0f)));
        out.push_back ((std::uint8_t) quantisePeak (clampNan (summary.peaks[c].max, 0.0f)));
        out.push_back (quantiseShare (clampNan (summary.bands[c].low, 0.0f)));
        out.push_back (quantiseShare (clampNan (summary.bands[c].mid, 0.0f)));
        out.push_back (quantiseShare (clampNan (summary.bands[c].high, 0.0f)));
    }

    // In the same folder as the cache file, so that the replace step stays on one volume.
    const auto temporary = cacheFile.getSiblingFile (temporaryName (cacheFile));
    bool written = false;
    // FileOutputStream appends to an existing file, so leftover bytes would end up in front of the
    // new ones.
    temporary.deleteFile();
    {
        // The inner scope closes the stream before the file is moved or deleted, which Windows can
        // refuse while it is open.
        juce::FileOutputStream stream (temporary);
        if (stream.openedOk())
        {
            written = stream.write (out.data(), out.size());
            stream.flush();
            // Buffered bytes may fail only when flushed, so the status is read after the flush.
            written = written && stream.getStatus().wasOk();
        }
    }

    if (written && sameReference())
    {
        // An empty replace function counts as a failure, and the temporary file is removed below.
        if (replace != nullptr && replace (temporary, cacheFile))
            return true;
    }
    temporary.deleteFile();
    return false;
}

} // namespace sarnik
