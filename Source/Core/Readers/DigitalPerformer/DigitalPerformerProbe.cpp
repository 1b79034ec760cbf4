/*
 * Decides from the first bytes of a file whether it is a Digital Performer project, and flags
 * files that have the extension but not the signature.
 */
#include "Core/Readers/DigitalPerformer/DigitalPerformerProbe.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/DigitalPerformer/DpBasics.h"

#include <array>

namespace sarnik
{

bool isDigitalPerformerHead (const juce::File& file)
{
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return false;
    std::array<char, 10> head {};
    const auto got = stream->read (head.data(), (int) head.size());
    // Fewer than 10 bytes are still tested, with their real count.
    return got > 0 && isDigitalPerformerFile (head.data(), (std::size_t) got);
}

bool failsDigitalPerformerCheck (const juce::File& file)
{
    return hasFormatExtension (file, "digitalperformer") && ! isDigitalPerformerHead (file);
}

} // namespace sarnik
