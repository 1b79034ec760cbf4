#include "Core/Readers/DigitalPerformer/DigitalPerformerProbe.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ReaderDispatch.h"

#include <array>
#include <cstring>

namespace sarnik
{

bool isDigitalPerformerBytes (const void* bytes, size_t length)
{
    if (bytes == nullptr || length < 10)
        return false;
    const auto* data = static_cast<const unsigned char*> (bytes);
    return data[0] == 8 && std::memcmp (data + 2, "MolbTarn", 8) == 0;
}

bool isDigitalPerformerHead (const juce::File& file)
{
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return false;
    std::array<char, 10> head {};
    const auto got = stream->read (head.data(), (int) head.size());
    return got > 0 && isDigitalPerformerBytes (head.data(), (size_t) got);
}

bool failsDigitalPerformerCheck (const juce::File& file)
{
    return hasFormatExtension (file, "digitalperformer") && ! isDigitalPerformerHead (file);
}

} // namespace sarnik
