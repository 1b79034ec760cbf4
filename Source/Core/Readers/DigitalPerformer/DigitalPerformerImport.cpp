#include "Core/Readers/DigitalPerformer/DigitalPerformerImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/DigitalPerformer/DpAudioClips.h"
#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpConversion.h"

#include <map>

namespace sarnik
{
namespace
{
class DigitalPerformerFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "digitalperformer"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        if (! isDigitalPerformerFile (input.data, input.size))
        {
            converted.error = "Digital Performer file not readable: Not a Digital Performer project";
            return converted;
        }
        auto parse = parseDigitalPerformerFile (input.data, input.size);
        if (! parse.project)
        {
            converted.error = "Digital Performer file not readable: " + parse.error;
            return converted;
        }
        auto conversion = convertDigitalPerformerProject (*parse.project);
        parse.project.reset();
        if (! conversion.document)
        {
            converted.error = "Digital Performer cannot be converted: the project has no readable notes or audio clips";
            return converted;
        }

        std::vector<ResolvedAudioFile> resolved;
        resolved.reserve (conversion.audioReferences.size());
        for (const auto& reference : conversion.audioReferences)
        {
            resolved.push_back (findSoundbiteFile (reference, input.file, input.context));
            if (resolved.back().header)
                headers.emplace (resolved.back().path, *resolved.back().header);
        }
        auto findings = conversion.findings;
        if (auto error = convertDigitalPerformerAudio (conversion.audioReferences, resolved, *conversion.document, findings);
            ! error.empty())
        {
            converted.error = "Converted project not readable: " + error;
            return converted;
        }
        devices = std::move (conversion.devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (findings);
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return sarnik::checkFailureText (check, "Converted project not readable: ", "and", "more");
    }

    void complete (ScanResult& result, ImportInput&) override { result.project.devices = std::move (devices); }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        // Every file the clips name was read while it was looked for.
        return [this] (const std::string& path, AudioHeader& header)
        {
            if (const auto found = headers.find (path); found != headers.end())
            {
                header = found->second;
                return std::string();
            }
            const auto text = juce::String::fromUTF8 (path.c_str());
            if (! juce::File::isAbsolutePath (text))
                return "Pfad ist nicht absolut: " + path;
            return readAudioHeaderFromFile (juce::File (text), header);
        };
    }

private:
    std::vector<ProjectDevice> devices;
    std::map<std::string, AudioHeader> headers;
};
} // namespace

void importDigitalPerformerProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                                    const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    DigitalPerformerFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik
