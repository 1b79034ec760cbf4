#include "Core/Media/LegacyWavMedia.h"

#include "Core/Media/LegacyWav.h"

#include <algorithm>

namespace sarnik
{
namespace
{
constexpr const char* readFailedText = "the file could not be read to the end";

/** A memory stream that owns its bytes. */
class OwnedMemoryStream : public juce::InputStream
{
public:
    explicit OwnedMemoryStream (std::vector<std::uint8_t> data)
        : bytes (std::move (data)), stream (bytes.data(), bytes.size(), false)
    {
    }

    juce::int64 getTotalLength() override { return stream.getTotalLength(); }
    bool isExhausted() override { return stream.isExhausted(); }
    int read (void* destBuffer, int maxBytesToRead) override { return stream.read (destBuffer, maxBytesToRead); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return stream.setPosition (newPosition); }

private:
    std::vector<std::uint8_t> bytes;
    juce::MemoryInputStream stream;
};

/** Reads up to n bytes from the stream's position; false on a short read
    before the stream's end. */
bool readBytes (juce::InputStream& stream, std::vector<std::uint8_t>& out, std::size_t n)
{
    out.resize (n);
    std::size_t got = 0;
    while (got < n)
    {
        const int read = stream.read (out.data() + got, (int) std::min<std::size_t> (n - got, 1 << 20));
        if (read <= 0)
            break;
        got += (std::size_t) read;
    }
    out.resize (got);
    return got == n;
}
} // namespace

SampleStream memoryMedia (std::vector<std::uint8_t> bytes)
{
    SampleStream media;
    media.stream = std::make_unique<OwnedMemoryStream> (std::move (bytes));
    return media;
}

SampleStream convertLegacyWavMedia (SampleStream media)
{
    if (media.stream == nullptr)
        return media;
    auto& stream = *media.stream;

    std::vector<std::uint8_t> head;
    if (! stream.setPosition (0))
        return SampleStream::failed (readFailedText);
    readBytes (stream, head, 4096);
    const bool ogg = isOggInWav (head.data(), head.size());
    const auto legacy = isLegacyWav (head.data(), head.size());
    if (! stream.setPosition (0))
        return SampleStream::failed (readFailedText);
    if (! ogg && legacy == LegacyCoding::none)
        return media;

    const auto total = stream.getTotalLength();
    if (total > maxConvertedWavBytes)
        return SampleStream::failed (mediaTooLargeText);
    std::vector<std::uint8_t> file;
    if (total < 0 || ! readBytes (stream, file, (std::size_t) total))
        return SampleStream::failed (readFailedText);

    if (ogg)
    {
        std::uint64_t offset = 0, length = 0;
        if (auto text = parseOggInWav (file.data(), file.size(), offset, length); ! text.empty())
            return SampleStream::failed (text);
        return memoryMedia (std::vector<std::uint8_t> (file.begin() + (std::ptrdiff_t) offset,
                                                       file.begin() + (std::ptrdiff_t) (offset + length)));
    }

    LegacyWavLayout layout;
    if (auto text = parseLegacyWav (file.data(), file.size(), layout); ! text.empty())
        return SampleStream::failed (text);

    if (layout.kind == LegacyCoding::mp3)
    {
        auto mp3 = memoryMedia (
            std::vector<std::uint8_t> (file.begin() + (std::ptrdiff_t) layout.dataOffset,
                                       file.begin() + (std::ptrdiff_t) (layout.dataOffset + layout.dataLength)));
        mp3.lengthUnknown = true;
        return mp3;
    }

    if (layout.frameCount.value_or (0) * (std::uint64_t) layout.channels * 2 > (std::uint64_t) maxConvertedWavBytes)
        return SampleStream::failed (mediaTooLargeText);

    std::vector<std::uint8_t> image;
    if (auto text = decodeLegacyWav (file.data(), layout, image); ! text.empty())
        return SampleStream::failed (text);
    return memoryMedia (std::move (image));
}

} // namespace sarnik
