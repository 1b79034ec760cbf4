/*
 * Checks the first nine bytes of a .wrk file before anything larger is loaded, then parses and
 * converts it within the shared retro import. importWrkFile refuses a wrong header at once and
 * otherwise hands a WrkFamily to runRetroImport; parser errors come back from convert as the error
 * text.
 */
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
        const auto parsed = parseWrkFile (input.data, input.size);
        if (! parsed.ok)
            return retroConversionFailure (prefix + parsed.error);
        // The conversion always gives a document.
        auto conversion = convertWrkFile (parsed.file);
        return retroConverted (std::move (conversion.document), std::move (conversion.findings), {});
    }
};
} // namespace

void importWrkFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    const auto head = readRetroFileHead (file, 9, false);
    // The size is tested first: a short or unopened file gives fewer than nine bytes, and the
    // memcmp and head[8] would then read past the buffer.
    if (head.head.size() != 9 || std::memcmp (head.head.data(), "CAKEWALK", 8) != 0 || head.head[8] != 0x1A)
    {
        refuseRetroFile (result, prefix + "kein Cakewalk-Kopf");
        return;
    }
    WrkFamily family;
    runRetroImport (result, file, family, index, choices, std::move (label), context, { {}, prefix });
}

} // namespace sarnik
