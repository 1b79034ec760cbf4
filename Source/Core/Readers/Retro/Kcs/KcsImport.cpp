#include "Core/Readers/Retro/Kcs/KcsImport.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Kcs/KcsConversion.h"

namespace sarnik
{
namespace
{
const std::string prefix = "KCS-Datei nicht lesbar: ";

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
        ConvertedImport converted;
        const auto parsed = parseKcsFile (input.data, input.size, cub);
        if (! parsed.ok)
        {
            converted.error = prefix + parsed.error;
            return converted;
        }
        auto conversion = convertKcsFile (parsed.song);
        if (! conversion.document.has_value())
        {
            converted.error = "KCS-Datei ohne lesbare Note";
            return converted;
        }
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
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
    const bool cub = file.hasFileExtension ("cub");
    if (! passesContentTest (file, cub))
    {
        result = ScanResult();
        result.error = juce::String::fromUTF8 ((prefix + "keine KCS-Datei").c_str());
        return;
    }
    KcsFamily family (cub);
    runRetroImport (result, file, family, index, choices, std::move (label), context, { {}, prefix });
}

} // namespace sarnik
