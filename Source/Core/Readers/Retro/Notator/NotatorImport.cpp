/*
 * Refuses a Notator file on its first bytes, then hands a family object to the shared import run.
 * The file extension decides between song and pattern once, before anything is read. That one flag
 * picks the header test here and, stored in the family, the parser and the conversion later. A
 * parser error comes back as a failure under the same prefix as a refused header.
 */
#include "Core/Readers/Retro/Notator/NotatorImport.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Notator/NotatorConversion.h"

namespace sarnik
{
namespace
{
const std::string prefix = "Notator-Datei nicht lesbar: ";

class NotatorFamily : public RetroFamily
{
public:
    explicit NotatorFamily (bool pattern) : RetroFamily ("logic", "Umgewandeltes Projekt nicht lesbar: ", true), pattern (pattern) {}

    ConvertedImport convert (ImportInput& input) override
    {
        NotatorConversion conversion;
        if (pattern)
        {
            const auto parsed = parseNotatorPattern (input.data, input.size);
            if (! parsed.ok)
                return retroConversionFailure (prefix + parsed.error);
            conversion = convertNotatorPattern (parsed.file);
        }
        else
        {
            const auto parsed = parseNotatorSong (input.data, input.size);
            if (! parsed.ok)
                return retroConversionFailure (prefix + parsed.error);
            conversion = convertNotatorSong (parsed.song);
        }
        return retroConverted (std::move (conversion.document), std::move (conversion.findings),
                               "Notator-Datei ohne lesbare Note");
    }

private:
    bool pattern;
};
} // namespace

void importNotatorFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    const bool pattern = file.hasFileExtension ("pat");
    // A pattern is judged on the 44 bytes of its first block head, a song on the 6 bytes that hold
    // its four marks.
    const std::size_t want = pattern ? 44 : 6;
    const auto head = readRetroFileHead (file, want, false);
    const auto& b = head.head;
    // The size test must come first: a file shorter than wanted gives a shorter head, and the
    // indexing behind it would run past the end.
    const bool header = b.size() == want
                        && (pattern ? b[2] == 0x2C : b[0] == 0x3B && b[1] == 0x9E && b[4] == 0x06 && b[5] == 0x50);
    if (! header)
    {
        refuseRetroFile (result, prefix + "kein Notator-Kopf");
        return;
    }
    NotatorFamily family (pattern);
    runRetroImport (result, file, family, index, choices, std::move (label), context, { {}, prefix });
}

} // namespace sarnik
