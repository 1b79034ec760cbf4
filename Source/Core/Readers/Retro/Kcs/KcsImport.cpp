/*
 * Connects the KCS parser and conversion to the shared retro import. A file first has to pass the
 * content test on its head and tail; then the frame runs the family object, which parses the bytes
 * and converts the song. Failures carry the same German prefix in both stages.
 */
#include "Core/Readers/Retro/Kcs/KcsImport.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Kcs/KcsConversion.h"

namespace sarnik
{
namespace
{
const std::string prefix = "KCS-Datei nicht lesbar: ";

// 1,544 bytes cover the index tables of 1,536 bytes plus the prefix of 8. A tail that is not
// exactly 8 bytes is passed as absent, and a negative size becomes 0, which the test refuses.
bool passesContentTest (const juce::File& file, bool cub)
{
    const auto read = readRetroFileHead (file, 1544, true);
    return read.opened
           && kcsContentTest (read.head.data(), read.head.size(), (std::uint64_t) std::max<std::int64_t> (read.size, 0),
                              read.tail.size() == 8 ? read.tail.data() : nullptr, cub);
}

class KcsFamily : public RetroFamily
{
public:
    explicit KcsFamily (bool cub) : RetroFamily ("kcs", "Umgewandeltes Projekt nicht lesbar: ", true), cub (cub) {}

    ConvertedImport convert (ImportInput& input) override
    {
        const auto parsed = parseKcsFile (input.data, input.size, cub);
        if (! parsed.ok)
            return retroConversionFailure (prefix + parsed.error);
        auto conversion = convertKcsFile (parsed.song);
        return retroConverted (std::move (conversion.document), std::move (conversion.findings),
                               "KCS-Datei ohne lesbare Note");
    }

private:
    bool cub;
};
} // namespace

bool isKcsFile (const juce::File& file)
{
    return passesContentTest (file, false);
}

void importKcsFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // The extension alone selects the layout, for the content test as well as for the parser.
    const bool cub = file.hasFileExtension ("cub");
    if (! passesContentTest (file, cub))
    {
        refuseRetroFile (result, prefix + "keine KCS-Datei");
        return;
    }
    KcsFamily family (cub);
    runRetroImport (result, file, family, index, choices, std::move (label), context, { {}, prefix });
}

} // namespace sarnik
