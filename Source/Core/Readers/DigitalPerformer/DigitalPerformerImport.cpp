/*
 * Turns a Digital Performer file into a project document in stages, all working on one family
 * object. The conversion stage checks the signature, parses and converts, and leaves the devices
 * and audio references in members. The sample stage looks up a file for each reference and adds
 * the audio to the document, and the last stage hands the devices to the scan result. The
 * conversion has to succeed before the sample stage, which dereferences its document.
 */
#include "Core/Readers/DigitalPerformer/DigitalPerformerImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/DigitalPerformer/DpAudioClips.h"
#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerConversion.h"

#include <map>

namespace sarnik
{
namespace
{
class DigitalPerformerFamily : public ImportFamily
{
public:
    DigitalPerformerFamily()
    {
        // Every file the clips name was read while it was looked for; another path is read now.
        found.answerUnreadWith (
            [] (const std::string& path, AudioHeader& header)
            {
                const auto text = juce::String::fromUTF8 (path.c_str());
                // juce::File expects an absolute path, so a relative one is answered with an error
                // text before a File is built from it.
                if (! juce::File::isAbsolutePath (text))
                    return "Pfad ist nicht absolut: " + path;
                return readAudioHeaderFromFile (juce::File (text), header);
            });
    }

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
        // The parsed project is no longer needed once converted, so its notes and events are
        // released before the later stages run.
        parse.project.reset();
        if (! conversion.document)
        {
            converted.error = "Digital Performer cannot be converted: the project has no readable notes or audio clips";
            return converted;
        }

        // Devices and audio references wait in the members, since later stages use them and the
        // converted import does not carry them.
        devices = std::move (conversion.devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        audioReferences = std::move (conversion.audioReferences);
        return converted;
    }

    /** Every soundbite's file, beside the project and in its folders. */
    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        std::vector<FoundSoundbite> resolved;
        resolved.reserve (audioReferences.size());
        for (const auto& reference : audioReferences)
        {
            // One result is pushed for every reference, found or not, because the audio conversion
            // pairs the two lists by index and rejects lists of different length.
            resolved.push_back (findSoundbiteFile (reference, input.file, input.context));
            // Keeps the header that was just read under its path, so a later request for that file
            // need not open it again.
            if (resolved.back().header)
                found.keepHeader (resolved.back().path, *resolved.back().header);
        }
        if (auto error = convertDigitalPerformerAudio (audioReferences, resolved, *converted.document, converted.findings);
            ! error.empty())
            converted.error = "Converted project not readable: " + error;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return sarnik::checkFailureText (check, "Converted project not readable: ", "and", "more");
    }

    void complete (ScanResult& result, ImportInput&) override { result.project.devices = std::move (devices); }

private:
    std::vector<ProjectDevice> devices;
    std::vector<DigitalPerformerAudioReference> audioReferences;
};
} // namespace

void importDigitalPerformerProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                                    const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    DigitalPerformerFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik
