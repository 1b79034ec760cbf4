/*
 * Turns one SID file into a project through the shared retro import. Both importSidFile overloads
 * end in run, which hands a SidFamily to runRetroImport. There, convert parses the header, plays
 * the tunes within the cycle budget and builds the document, while complete copies the header's
 * texts onto the project. The two share the header member, so complete may only follow a convert
 * that got past parsing.
 */
#include "Core/Readers/Retro/Sid/SidImport.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <optional>

namespace sarnik
{
namespace
{
const std::string prefix = "SID file could not be read: ";

class SidFamily : public RetroFamily
{
public:
    explicit SidFamily (std::uint64_t budget)
        : RetroFamily ("c64", prefix + "The converted SID project could not be read", false), budget (budget)
    {
    }

    ConvertedImport convert (ImportInput& input) override
    {
        auto parsed = SidFileHeader::parse (input.data, input.size);
        if (auto* error = std::get_if<std::string> (&parsed))
            return retroConversionFailure (prefix + *error);
        // Moved into the member first, because the transcription, the conversion and later
        // complete all read it from there; after a parse error it stays empty.
        header = std::move (std::get<SidFileHeader> (parsed));
        const auto transcription = SidPlaybackTranscriber (*header, budget);
        // When no tune has notes, conversion.document is an empty optional, and the last argument
        // below is the text for that case.
        auto conversion = convertSidTranscription (*header, transcription);
        return retroConverted (std::move (conversion.document), std::move (conversion.findings),
                               prefix + "The SID file contains no readable notes");
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        auto& project = result.project;
        project.applicationName = std::string ("SID");
        // An empty header text leaves the project's field as it was.
        if (! header->name.empty())
            project.title = header->name;
        if (! header->author.empty())
            project.artist = header->author;
        if (! header->released.empty())
            project.comment = "Released: " + header->released;
    }

private:
    std::uint64_t budget;
    std::optional<SidFileHeader> header;
};

void run (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
          std::string label, ScanContext* context, std::uint64_t budget)
{
    SidFamily family (budget);
    runRetroImport (result, file, family, index, choices, std::move (label), context,
                    { prefix + "The SID file could not be read", prefix });
}
} // namespace

void importSidFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    run (result, file, index, choices, std::move (label), context, sidFileCycleBudget);
}

void importSidFile (ScanResult& result, const juce::File& file, std::uint64_t cycleBudget, ScanContext* context)
{
    run (result, file, nullptr, nullptr, {}, context, cycleBudget);
}

} // namespace sarnik
