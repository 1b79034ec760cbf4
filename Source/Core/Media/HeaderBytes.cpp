/*
 * Serves small reads at file offsets from one of three sources: caller memory, a stream or a
 * parent view. All typed reads go through at, which checks the range once and then picks the
 * source. For a stream it keeps one window of bytes, so forward walks with short steps seldom
 * seek.
 */
#include "Core/Media/HeaderBytes.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
// Big enough that walking Ogg pages or MP3 frames rarely seeks, small enough
// to keep per-reader memory trivial.
constexpr std::size_t windowSize = 65536;
} // namespace

HeaderBytes::HeaderBytes (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength)
    : memory (bytes), length (fileLength), readable (std::min (bytesRead, fileLength))
{
}

HeaderBytes::HeaderBytes (juce::InputStream& input) : stream (&input)
{
    const auto total = input.getTotalLength();
    // A stream without a known positive length counts as empty, so has fails for every end above
    // 0.
    length = total > 0 ? (std::uint64_t) total : 0;
    readable = length;
}

// The readable part is fixed here: a view at 100 of a parent with 150 readable bytes offers at
// most 50.
HeaderBytes::HeaderBytes (HeaderBytes& parentBytes, std::uint64_t offset, std::uint64_t viewLength)
    : parent (&parentBytes), base (offset)
{
    const auto parentReadable = parentBytes.available();
    length = viewLength;
    readable = offset >= parentReadable ? 0 : std::min (viewLength, parentReadable - offset);
}

const std::uint8_t* HeaderBytes::at (std::uint64_t offset, std::size_t n)
{
    if (offset > readable || n > readable - offset)
        throw OutOfRange();

    if (parent != nullptr)
        return parent->at (base + offset, n);

    if (memory != nullptr)
        return memory + offset;

    if (stream == nullptr)
        throw OutOfRange();

    // The request must lie wholly inside the window; one that crosses its end refills from offset.
    if (offset >= windowStart && offset - windowStart + n <= window.size())
        return window.data() + (offset - windowStart);

    const auto wanted = (std::size_t) std::min<std::uint64_t> (std::max (n, windowSize), readable - offset);
    window.resize (wanted);
    windowStart = offset;
    if (! stream->setPosition ((juce::int64) offset))
    {
        // windowStart has already moved, so old bytes left here would be served for the wrong
        // offset.
        window.clear();
        throw ReadFailure();
    }

    std::size_t got = 0;
    while (got < wanted)
    {
        const auto piece = (int) std::min<std::size_t> (wanted - got, 1 << 20);
        const int read = stream->read (window.data() + got, piece);
        if (read <= 0)
            break;
        got += (std::size_t) read;
    }

    // A short read is accepted as long as the n requested bytes arrived; the window then shrinks
    // to what was read.
    if (got < n)
    {
        window.clear();
        throw ReadFailure();
    }
    window.resize (got);
    return window.data();
}

std::uint16_t HeaderBytes::u16le (std::uint64_t offset)
{
    return cursor (offset, 2).u16le();
}

std::uint32_t HeaderBytes::u32le (std::uint64_t offset)
{
    return cursor (offset, 4).u32le();
}

std::uint64_t HeaderBytes::u64le (std::uint64_t offset)
{
    return cursor (offset, 8).u64le();
}

std::uint16_t HeaderBytes::u16be (std::uint64_t offset)
{
    return cursor (offset, 2).u16be();
}

std::uint32_t HeaderBytes::u32be (std::uint64_t offset)
{
    return cursor (offset, 4).u32be();
}

bool HeaderBytes::matches (std::uint64_t offset, const char* fourBytes)
{
    return std::memcmp (at (offset, 4), fourBytes, 4) == 0;
}

} // namespace sarnik
