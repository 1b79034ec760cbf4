#include "Core/Analysis/Sound/WaveSummary.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Analysis/Sound/MonoMix.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Analysis/Sound/WaveCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace sarnik
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr const char* cannotReadText = "this audio format cannot be read";
constexpr const char* readToEndText = "the file could not be read to the end";
constexpr const char* interruptedText = "reading was interrupted";
constexpr const char* changedText = "the file changed while it was being read";
constexpr const char* openFailedText = "the file could not be opened";
constexpr const char* tooLargeText = "the file is too large for Sarnik to draw";
constexpr const char* lengthUnknownText = "the length of this file is unknown";
constexpr const char* noMemoryText = "there is not enough memory to draw this file";

constexpr std::int64_t blockFrames = 65536;
constexpr std::size_t maxColumns = 1024;
constexpr std::uint64_t maxDecodedBytes = 1500000000;
// No coding the readers know packs more than this many frames into one byte
// (a FLAC frame of 65535 constant samples still takes about 10 bytes).
constexpr std::uint64_t maxFramesPerCompressedByte = 8192;

std::atomic<std::uint64_t> decodeMemoryLimit{0};

/** Hands decoded blocks to one consumer on a thread of its own, so that the
    decode, the columns and the analyses run side by side. The consumer still
    sees every block once and in order, so its results are those of a plain
    loop, and its closing step runs on the same thread after the last block,
    while the other feeds may still be busy. A block must stay in place until
    the feed has consumed it. */
class BlockFeed
{
public:
    using Consume = std::function<void (const float*, std::uint64_t)>;
    using Close = std::function<void()>;

    explicit BlockFeed (Consume consume, Close close = {}) : consumer (std::move (consume)), closer (std::move (close))
    {
        try
        {
            worker = std::thread ([this] { run(); });
        }
        catch (const std::system_error&)
        {
            // Without a thread the blocks are analysed where they are decoded.
        }
    }

    /** Stops at the next block without analysing the rest. */
    ~BlockFeed()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            abandoned = true;
            closed = true;
        }
        wake.notify_one();
        if (worker.joinable())
            worker.join();
    }

    void push (const float* data, std::uint64_t frames)
    {
        if (! worker.joinable())
        {
            consumeGuarded (data, frames);
            return;
        }
        {
            std::lock_guard<std::mutex> guard (lock);
            queue.push_back ({data, frames});
        }
        wake.notify_one();
    }

    /** Lets the feed close once it has consumed every block, and returns at once. */
    void close()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            if (closed)
                return;
            closed = true;
        }
        wake.notify_one();
        if (! worker.joinable())
            closeGuarded();
    }

    /** Closes, and waits until every block was analysed and the closing step
        ran; false when the analysis ran out of memory. */
    bool finish()
    {
        close();
        if (worker.joinable())
            worker.join();
        return ! failed;
    }

    /** Blocks consumed so far. */
    std::uint64_t consumedCount() const noexcept { return consumed.load (std::memory_order_acquire); }

private:
    struct Block
    {
        const float* data;
        std::uint64_t frames;
    };

    void run()
    {
        for (;;)
        {
            Block block;
            {
                std::unique_lock<std::mutex> guard (lock);
                wake.wait (guard, [this] { return closed || ! queue.empty(); });
                if (abandoned)
                    return;
                if (queue.empty())
                    break;
                block = queue.front();
                queue.pop_front();
            }
            consumeGuarded (block.data, block.frames);
        }
        closeGuarded();
    }

    void consumeGuarded (const float* data, std::uint64_t frames)
    {
        if (! failed)
        {
            try
            {
                consumer (data, frames);
            }
            catch (const std::bad_alloc&)
            {
                failed = true;
            }
        }
        consumed.fetch_add (1, std::memory_order_release);
    }

    void closeGuarded()
    {
        if (failed || closer == nullptr)
            return;
        try
        {
            closer();
        }
        catch (const std::bad_alloc&)
        {
            failed = true;
        }
    }

    Consume consumer;
    Close closer;
    std::atomic<std::uint64_t> consumed{0};
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Block> queue;
    bool closed = false;
    bool abandoned = false;
    std::atomic<bool> failed{false};
    std::thread worker;
};

/** Whether the stream under a reader met an I/O error. The audio readers fill
    a failed read with silence and report success, so the decode asks here. */
struct IoWatch
{
    bool failed = false;
    juce::int64 totalLength = -1;
};

class WatchedInputStream : public juce::InputStream
{
public:
    WatchedInputStream (std::unique_ptr<juce::InputStream> stream, IoWatch& ioWatch)
        : source (std::move (stream)), watch (ioWatch), file (dynamic_cast<juce::FileInputStream*> (source.get()))
    {
        watch.totalLength = source->getTotalLength();
        noteStatus();
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }

    bool setPosition (juce::int64 newPosition) override
    {
        const bool ok = source->setPosition (newPosition);
        noteStatus();
        return ok;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const int got = source->read (destBuffer, maxBytesToRead);
        if (got < 0)
        {
            watch.failed = true;
            return 0;
        }
        noteStatus();
        return got;
    }

private:
    void noteStatus()
    {
        if (file != nullptr && file->getStatus().failed())
            watch.failed = true;
    }

    std::unique_ptr<juce::InputStream> source;
    IoWatch& watch;
    juce::FileInputStream* file;
};

WaveSummary failWith (SoundFeaturesOutcome* features, ListOutcome<Key>* key, const juce::String& message,
                      const std::string& reason)
{
    failHandOffs (features, key, reason);
    return WaveSummary::failure (message);
}

WaveSummary failBoth (SoundFeaturesOutcome* features, ListOutcome<Key>* key, const std::string& text)
{
    return failWith (features, key, juce::String::fromUTF8 (text.data(), (int) text.size()), text);
}

bool isUncompressedFormat (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

/** The samples of a source in blocks of 65,536 frames, each channel's
    after the other's (blockFrames values apart), held until every feed has
    consumed them; the storage of consumed blocks is used again, so a long
    source costs a few blocks, not its whole length. */
class DecodedBlocks
{
public:
    explicit DecodedBlocks (std::size_t valuesPerBlock) : blockValues (valuesPerBlock) {}

    /** Storage for the next block; consumed is how many of the blocks handed
        out so far every feed has consumed. Every value is written before it
        is read, so the storage is not cleared. */
    float* next (std::uint64_t consumed)
    {
        while (! live.empty() && firstLive < consumed)
        {
            spare.push_back (std::move (live.front()));
            live.pop_front();
            ++firstLive;
        }
        std::unique_ptr<float[]> block;
        if (spare.empty())
        {
            block = std::make_unique_for_overwrite<float[]> (blockValues);
        }
        else
        {
            block = std::move (spare.back());
            spare.pop_back();
        }
        live.push_back (std::move (block));
        return live.back().get();
    }

private:
    const std::size_t blockValues;
    std::deque<std::unique_ptr<float[]>> live;
    std::uint64_t firstLive = 0;
    std::vector<std::unique_ptr<float[]>> spare;
};

/** The columns of a summary, made as the decoded blocks arrive in order: one
    lowest and highest sample per column, and the band shares from two one-pole
    low-pass filters (250 Hz and 2 kHz) over the mono mix. A block holds its
    channels one after the other, blockFrames values apart. */
class ColumnSummary
{
public:
    ColumnSummary (std::int64_t totalFrames, std::int32_t channelCount, double rate, WaveSummary& target)
        : frames (totalFrames), count (std::min<std::int64_t> (totalFrames, (std::int64_t) maxColumns)),
          channels (channelCount), a250 (1.0 - std::exp (-2.0 * pi * 250.0 / rate)),
          a2000 (1.0 - std::exp (-2.0 * pi * 2000.0 / rate)), summary (target)
    {
        summary.peaks.resize ((std::size_t) count);
        summary.bands.resize ((std::size_t) count);
    }

    void add (const float* block, std::uint64_t frameCount)
    {
        const auto n = (std::int64_t) frameCount;
        for (std::int64_t i = 0; i < n && column < count;)
        {
            if (! open)
            {
                end = (std::int64_t) ((std::uint64_t) (column + 1) * (std::uint64_t) frames / (std::uint64_t) count);
                lowest = highest = block[i];
                low = mid = high = 0.0;
                open = true;
            }
            const auto take = std::min (n - i, end - position);
            if (channels == 1)
                run (block + i, take, std::integral_constant<std::int32_t, 1>());
            else if (channels == 2)
                run (block + i, take, std::integral_constant<std::int32_t, 2>());
            else
                run (block + i, take, channels);
            i += take;
            position += take;
            if (position == end)
                closeColumn();
        }
    }

private:
    template <typename ChannelCount> void run (const float* s, std::int64_t frameCount, ChannelCount channelCount)
    {
        const auto c = (std::int32_t) channelCount;
        // Locals, so that the filters wait only for their own last step.
        float lo = lowest, hi = highest;
        double l = low, m = mid, h = high, y1 = y250, y2 = y2000;
        for (std::int64_t f = 0; f < frameCount; ++f)
        {
            double sum = 0.0;
            for (std::int32_t ch = 0; ch < c; ++ch)
            {
                const float v = s[(std::size_t) ch * (std::size_t) blockFrames + (std::size_t) f];
                lo = std::min (lo, v);
                hi = std::max (hi, v);
                sum += v;
            }
            const double x = sum / (double) c;
            y1 += (x - y1) * a250;
            y2 += (x - y2) * a2000;
            l += y1 * y1;
            m += (y2 - y1) * (y2 - y1);
            h += (x - y2) * (x - y2);
        }
        lowest = lo;
        highest = hi;
        low = l;
        mid = m;
        high = h;
        y250 = y1;
        y2000 = y2;
    }

    void closeColumn()
    {
        const auto c = (std::size_t) column;
        summary.peaks[c] = {lowest, highest};
        const double energy = low + mid + high;
        if (energy <= 1e-9)
            summary.bands[c] = {0.0f, 1.0f, 0.0f};
        else
            summary.bands[c] = {(float) (low / energy), (float) (mid / energy), (float) (high / energy)};
        ++column;
        open = false;
    }

    const std::int64_t frames, count;
    const std::int32_t channels;
    const double a250, a2000;
    WaveSummary& summary;
    std::int64_t column = 0, position = 0, end = 0;
    bool open = false;
    float lowest = 0.0f, highest = 0.0f;
    double low = 0.0, mid = 0.0, high = 0.0, y250 = 0.0, y2000 = 0.0;
};
} // namespace

WaveSummary WaveSummary::failure (const juce::String& text)
{
    WaveSummary summary;
    summary.message = text;
    return summary;
}

std::vector<PeakRecord> peakRecordsOf (const WaveSummary& summary)
{
    std::vector<PeakRecord> records;
    records.reserve (summary.peaks.size());
    for (std::size_t i = 0; i < summary.peaks.size(); ++i)
    {
        PeakRecord r;
        r.min = summary.peaks[i].min;
        r.max = summary.peaks[i].max;
        if (i < summary.bands.size())
        {
            r.low = summary.bands[i].low;
            r.mid = summary.bands[i].mid;
            r.high = summary.bands[i].high;
        }
        records.push_back (r);
    }
    return records;
}

juce::File WaveSource::referenceFile() const
{
    if (! plainFile)
        return projectFile;
    const auto path = juce::String::fromUTF8 (entryPath.data(), (int) entryPath.size());
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void setDecodeMemoryLimitForTests (std::uint64_t bytes)
{
    decodeMemoryLimit = bytes;
}

std::string keyNameOf (const WaveSource& source)
{
    // The whole path: a sample kept in a folder named "Drums" is a drum sound
    // even when its own name says nothing. The drum words are whole words, so
    // folders such as "Custom Samples" do not count.
    std::string path = source.entryPath;
    std::replace (path.begin(), path.end(), '\\', '/');
    return path;
}

bool isReadFailureText (const juce::String& text)
{
    return text == interruptedText || text == readToEndText || text == changedText || text == openFailedText;
}

std::optional<std::uint64_t> decodedFloatBytes (std::uint64_t frames, double sourceRate, double targetRate,
                                                std::int32_t channels)
{
    if (! (sourceRate > 0.0) || ! (targetRate > 0.0) || channels <= 0 || ! std::isfinite (sourceRate))
        return std::nullopt;
    if (frames == 0)
        return 0;
    const double e = std::ceil ((double) frames * targetRate / sourceRate);
    if (! std::isfinite (e))
        return std::nullopt;
    const double bytes = (double) channels * e * 4.0;
    if (! (bytes < 18446744073709551616.0))
        return std::nullopt;
    return (std::uint64_t) bytes;
}

bool isRefusedAifc (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    std::uint8_t head[4096];
    int got = 0;
    while (got < (int) sizeof (head))
    {
        const int read = stream.read (head + got, (int) sizeof (head) - got);
        if (read <= 0)
            break;
        got += read;
    }
    stream.setPosition (start);

    ByteCursor file (head, (std::size_t) got);
    if (got < 20 || file.fourCC() != "FORM" || ! file.skip (4) || file.fourCC() != "AIFC")
        return false;

    while (file.remaining() >= 8)
    {
        const auto id = file.fourCC();
        const auto size = file.s32be();
        // The compression type lies 18 bytes into the COMM body.
        if (id == "COMM")
            return file.skip (18) && file.startsWith ("able");
        if (size < 0 || size > got || ! file.skip ((std::uint64_t) size + (size % 2 != 0 ? 1 : 0)))
            return false;
    }
    return false;
}

void failHandOffs (SoundFeaturesOutcome* features, ListOutcome<Key>* key, const std::string& reason)
{
    if (features != nullptr)
        *features = SoundFeaturesOutcome::failed (reason);
    if (key != nullptr)
        *key = ListOutcome<Key>::failed (reason);
}

WaveSummary decodeWaveSummary (SampleStream media, juce::AudioFormatManager& formats, const StopFunction& stop,
                               const std::function<void()>& decodeStarted, SoundFeaturesOutcome* features,
                               ListOutcome<Key>* key, std::string_view keyName)
{
    if (media.stream == nullptr)
        return failBoth (features, key, media.error);
    if (isRefusedAifc (*media.stream))
        return failBoth (features, key, cannotReadText);
    if (media.lengthUnknown)
        return failBoth (features, key, lengthUnknownText);

    IoWatch watch;
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<WatchedInputStream> (std::move (media.stream), watch)));
    if (reader == nullptr)
        return failBoth (features, key, watch.failed ? readToEndText : cannotReadText);

    auto frames = std::max<juce::int64> (reader->lengthInSamples, 0);
    const auto channels = (std::int32_t) reader->numChannels;
    const double rate = reader->sampleRate;
    if (frames == 0 || channels <= 0 || ! (rate > 0.0) || ! std::isfinite (rate))
        return failBoth (features, key, cannotReadText);

    // A header may claim far more frames than the file holds; nothing is
    // sized by that claim.
    if (watch.totalLength > 0)
    {
        const auto bytes = (std::uint64_t) watch.totalLength;
        const auto bits = (std::uint64_t) std::max<unsigned int> (reader->bitsPerSample, 1);
        const auto bound = isUncompressedFormat (*reader) ? bytes * 8 / (bits * (std::uint64_t) channels)
                                                          : bytes * maxFramesPerCompressedByte;
        frames = (juce::int64) std::min<std::uint64_t> ((std::uint64_t) frames, bound);
        if (frames == 0)
            return failBoth (features, key, cannotReadText);
    }

    const auto decodedBytes = decodedFloatBytes ((std::uint64_t) frames, rate, rate, channels);
    if (! decodedBytes.has_value() || *decodedBytes > maxDecodedBytes)
        return failBoth (features, key, tooLargeText);

    if (decodeStarted != nullptr)
        decodeStarted();

    WaveSummary summary;
    std::optional<ColumnSummary> columns;
    // Made before the feeds, so that it outlives them on every way out.
    std::optional<DecodedBlocks> decoded;
    try
    {
        columns.emplace (frames, channels, rate, summary);
        decoded.emplace ((std::size_t) blockFrames * (std::size_t) channels);
    }
    catch (const std::bad_alloc&)
    {
        return failBoth (features, key, noMemoryText);
    }
    SoundFeatureAccumulator featureAccumulator;
    SoundKeyAccumulator keyAccumulator;
    if (features != nullptr)
        featureAccumulator.start (rate, channels);
    if (key != nullptr)
        keyAccumulator.start (rate, channels);

    // One feed mixes each block to mono once for both analyses; they close
    // on its thread, one after the other, as soon as the last block is in,
    // while the columns may still be in the making.
    SoundFeaturesOutcome featureOutcome;
    ListOutcome<Key> keyOutcome;
    SharedMonoMixSums monoSums;
    std::vector<float> mono;
    const auto mixBlock = [&] (const float* data, std::uint64_t n)
    {
        mono.resize ((std::size_t) n);
        mixToMonoForBoth (data, (std::size_t) blockFrames, (std::size_t) n, channels, mono.data(), monoSums);
        if (features != nullptr)
            featureAccumulator.addMixed (mono.data(), n, monoSums.of (true));
        if (key != nullptr)
            keyAccumulator.addMixed (mono.data(), n, monoSums.of (false));
    };
    const auto closeAnalyses = [&]
    {
        if (key != nullptr)
            keyOutcome = keyFromSound (keyAccumulator, keyName);
        if (features != nullptr)
            featureOutcome = soundFeatures (featureAccumulator);
    };
    std::optional<BlockFeed> columnFeed, monoFeed;
    const auto consumedByAll = [&]
    {
        const auto consumed = columnFeed->consumedCount();
        return monoFeed ? std::min (consumed, monoFeed->consumedCount()) : consumed;
    };

    try
    {
        columnFeed.emplace ([&] (const float* data, std::uint64_t n) { columns->add (data, n); });
        if (features != nullptr || key != nullptr)
            monoFeed.emplace (mixBlock, closeAnalyses);
        std::vector<float*> channelStarts ((std::size_t) channels);

        for (juce::int64 position = 0; position < frames;)
        {
            if (stop != nullptr && stop())
                return failWith (features, key, cannotReadText, interruptedText);

            // Decoded straight into storage that stays in place until every
            // feed has consumed it.
            const auto n = (int) std::min<juce::int64> (frames - position, blockFrames);
            float* const storage = decoded->next (consumedByAll());
            for (std::size_t ch = 0; ch < channelStarts.size(); ++ch)
                channelStarts[ch] = storage + ch * (std::size_t) blockFrames;
            const bool ok = reader->read (channelStarts.data(), channels, position, n);
            if (! ok || watch.failed)
            {
                // An I/O error (a file another program holds, a failing disk) may pass; a decode error does not.
                const auto reason = watch.failed || position > 0 ? readToEndText : cannotReadText;
                return failWith (features, key, readToEndText, reason);
            }

            const auto limit = decodeMemoryLimit.load();
            const auto held = (std::uint64_t) (position + n) * (std::uint64_t) channels * sizeof (float);
            if (limit != 0 && held > limit)
                throw std::bad_alloc();
            columnFeed->push (storage, (std::uint64_t) n);
            if (monoFeed)
                monoFeed->push (storage, (std::uint64_t) n);
            position += n;
        }

        if (monoFeed)
            monoFeed->close();
        const bool columnsDone = columnFeed->finish();
        const bool analysesDone = ! monoFeed || monoFeed->finish();
        if (! columnsDone || ! analysesDone)
            return failBoth (features, key, noMemoryText);
    }
    catch (const std::bad_alloc&)
    {
        return failBoth (features, key, noMemoryText);
    }

    if (features != nullptr)
        *features = std::move (featureOutcome);
    if (key != nullptr)
        *key = std::move (keyOutcome);

    summary.sampleRate = rate;
    summary.frames = frames;
    return summary;
}

WaveSummary readWaveSummary (const WaveSource& source, std::shared_ptr<ProjectArchive> archive,
                             const juce::File& waveCacheFolder, juce::AudioFormatManager& formats,
                             const StopFunction& stop, const std::function<void()>& decodeStarted,
                             SoundFeaturesOutcome* features, ListOutcome<Key>* key)
{
    const auto reference = source.referenceFile();
    if (features == nullptr && key == nullptr)
        if (auto cached = readWaveCache (waveCacheFolder, source.cacheKey, reference))
            return *cached;

    const auto stamp = waveStampOf (reference);
    auto media = archive != nullptr ? archive->openEntry (source.entryPath)
                                    : openProjectMedia (source.projectFile, source.entryPath, source.plainFile);

    auto summary =
        decodeWaveSummary (std::move (media), formats, stop, decodeStarted, features, key, keyNameOf (source));

    if (stop != nullptr && stop())
        return failBoth (features, key, interruptedText);
    if (summary.message.isNotEmpty())
        return summary;

    if (reference.existsAsFile() && waveStampOf (reference) == stamp)
    {
        summary.cacheWriteFailed =
            ! writeWaveCache (waveCacheFolder, source.cacheKey, reference, summary, replaceWaveCacheFile, stamp);
        return summary;
    }
    return failBoth (features, key, changedText);
}

} // namespace sarnik
