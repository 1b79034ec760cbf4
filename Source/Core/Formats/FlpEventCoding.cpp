/*
 * Derives fixed payload sizes from id ranges, and converts lengths to and from seven-bit groups;
 * the reader undoes what the appender writes.
 */
#include "Core/Formats/FlpEventCoding.h"

namespace sarnik
{

std::size_t flpFixedPayloadSize (std::uint8_t id)
{
    if (id < 0x40)
        return 1;
    if (id < 0x80)
        return 2;
    if (id < 0xC0)
        return 4;
    return 0;
}

FlpLengthRead readFlpEventLength (const std::uint8_t* data, std::size_t available, std::uint64_t& size,
                                  std::size_t& used)
{
    size = 0;
    used = 0;
    bool more = true;
    while (more)
    {
        // Tested before the end of the data, so five bytes that all ask for more give tooLong even
        // when nothing follows them.
        if (used == flpMaxLengthBytes)
            return FlpLengthRead::tooLong;
        if (used == available || data == nullptr)
            return FlpLengthRead::pastEnd;
        const auto byte = data[used];
        size |= (std::uint64_t) (byte & 0x7F) << (7 * used);
        more = (byte & 0x80) != 0;
        ++used;
    }
    return FlpLengthRead::ok;
}

void appendFlpEventLength (std::vector<std::uint8_t>& out, std::uint64_t size)
{
    // Runs once even for 0. 300 gives 0xAC 0x02, read back as 44 + (2 << 7).
    do
    {
        auto byte = (std::uint8_t) (size & 0x7F);
        size >>= 7;
        if (size != 0)
            byte |= 0x80;
        out.push_back (byte);
    } while (size != 0);
}

} // namespace sarnik
