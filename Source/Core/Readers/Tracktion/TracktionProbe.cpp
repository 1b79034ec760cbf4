/*
 * Picks out edits that lie directly in an "Imported" folder, by file extension and parent folder
 * name alone.
 */
#include "Core/Readers/Tracktion/TracktionProbe.h"

#include "Core/Readers/Common/ReaderDispatch.h"

namespace sarnik
{

bool isImportedTracktionEdit (const juce::File& file)
{
    if (! hasFormatExtension (file, "tracktion"))
        return false;
    return file.getParentDirectory().getFileName().equalsIgnoreCase ("Imported");
}

} // namespace sarnik
