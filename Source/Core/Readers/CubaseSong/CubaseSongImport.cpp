/*
 * Picks the parser by file extension, "arr" for arrangements and the song parser for the rest, and
 * hands the parsed song to the converter. The family class supplies these steps and the error
 * texts, while runImport drives them. The index, choices and label stop here, and only the context
 * is passed on.
 */
#include "Core/Readers/CubaseSong/CubaseSongImport.h"

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/CubaseSong/CubaseSongConversion.h"

namespace sarnik
{
namespace
{
class CubaseSongFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "cubase"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        const auto parsed = input.file.hasFileExtension ("arr") ? parseCubaseArrFile (input.data, input.size)
                                                                : parseCubaseSongFile (input.data, input.size);
        // A missing song is the parsers' only sign of failure, so it must be tested before the
        // song is dereferenced below.
        if (! parsed.song)
        {
            converted.error = "Cubase-Songdatei nicht lesbar: " + parsed.error;
            return converted;
        }
        auto conversion = convertCubaseSong (*parsed.song);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        // Needs a check with at least one error, as only the first is shown.
        return "Umgewandeltes Projekt nicht lesbar: " + check.errors.front();
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        return [] (const std::string& path, AudioHeader&) { return "nicht gefragt: " + path; };
    }
};
} // namespace

void importCubaseSong (ScanResult& result, const juce::File& file, SampleFolderIndex*, const SampleChoiceTable*, std::string,
                       ScanContext* context)
{
    CubaseSongFamily family;
    runImport (result, file, family, nullptr, nullptr, {}, context);
}

} // namespace sarnik
