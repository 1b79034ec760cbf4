/*
 * Accepts a Pro-24 song by the header size worked out from its first 8 bytes and the file size,
 * then runs the shared import with a family that parses and converts. A file failing that test is
 * refused before the run starts. The parser repeats the test on the data it is given, so convert
 * does not depend on this check.
 */
#include "Core/Readers/Retro/Pro24/Pro24Import.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Pro24/Pro24Conversion.h"

namespace sarnik
{
namespace
{
const std::string prefix = "Pro-24-.sng-Datei nicht lesbar: ";

class Pro24Family : public RetroFamily
{
public:
    Pro24Family() : RetroFamily ("cubase", "Umgewandeltes Projekt nicht lesbar: ", true) {}

    ConvertedImport convert (ImportInput& input) override
    {
        const auto parsed = parsePro24Song (input.data, input.size);
        if (! parsed.ok)
            return retroConversionFailure (prefix + parsed.error);
        auto conversion = convertPro24Song (parsed.song);
        return retroConverted (std::move (conversion.document), std::move (conversion.findings),
                               "Pro-24-.sng-Datei ohne lesbare Note");
    }
};
} // namespace

void importPro24Song (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                      const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    const auto head = readRetroFileHead (file, 8, false);
    const auto& b = head.head;
    const bool header = b.size() == 8
                        && [&] {
                               // The size is signed, so a negative one is raised to 0 before the
                               // unsigned cast. A file of 10000 bytes whose second number is 9248
                               // has a header of 752 bytes and passes.
                               const auto headerSize = pro24HeaderSize ((std::uint64_t) std::max<std::int64_t> (head.size, 0),
                                                                        ByteCursor (b.data(), b.size()).at (4).u32be());
                               return headerSize == 752 || headerSize == 2946;
                           }();
    if (! header)
    {
        refuseRetroFile (result, prefix + "kein Pro-24-Kopf");
        return;
    }
    Pro24Family family;
    runRetroImport (result, file, family, index, choices, std::move (label), context, { {}, prefix });
}

} // namespace sarnik
