#include "Core/Readers/Retro/CakewalkWrk/WrkImport.h"

#include "Core/Readers/Retro/CakewalkWrk/WrkConversion.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <cstring>

namespace sarnik
{
namespace
{
const std::string prefix = "Cakewalk-.wrk-Datei nicht lesbar: ";

class WrkFamily : public RetroFamily
{
public:
    WrkFamily() : RetroFamily ("sonar", "Umgewandeltes Projekt nicht lesbar: ", true) {}

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        const auto parsed = parseWrkFile (input.data, input.size);
        if (! parsed.ok)
        {
            converted.error = prefix + parsed.error;
            return converted;
        }
        auto conversion = convertWrkFile (parsed.file);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
    }
};
} // namespace

void importWrkFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    const auto head = readRetroFileHead (file, 9, false);
    if (head.head.size() != 9 || std::memcmp (head.head.data(), "CAKEWALK", 8) != 0 || head.head[8] != 0x1A)
    {
        result = ScanResult();
        result.error = juce::String::fromUTF8 ((prefix + "kein Cakewalk-Kopf").c_str());
        return;
    }
    WrkFamily family;
    runRetroImport (result, file, family, index, choices, std::move (label), context, { {}, prefix });
}

} // namespace sarnik
