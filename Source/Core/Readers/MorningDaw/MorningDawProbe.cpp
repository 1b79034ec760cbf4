/*
 * Asks for the extension first, so that files of other formats answer false unread; with the right
 * extension, an unreadable file counts as failing.
 */
#include "Core/Readers/MorningDaw/MorningDawProbe.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/MorningDaw/MorningDawHeader.h"

namespace sarnik
{

bool failsMorningDawCheck (const juce::File& file)
{
    if (! hasFormatExtension (file, "morningdaw"))
        return false;
    juce::MemoryBlock bytes;
    return readWholeFile (file, bytes).failure != WholeFileFailure::none
           || ! isMorningDawProject (bytes.getData(), bytes.getSize());
}

} // namespace sarnik
