/*
 * Connects the song parser and the song converter to the common import pipeline. One family object
 * serves one import: convert turns the input bytes into a document and keeps the devices and
 * samples in the object, and complete later moves these into the scan result, so it has nothing to
 * deliver before convert has succeeded. The sample header reader works on the same input bytes.
 */
#include "Core/Readers/Renoise/RenoiseImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Renoise/RenoiseConversion.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

namespace sarnik
{
namespace
{
class RenoiseFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "renoise"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseRenoiseSong (input.data, input.size);
        if (! parsed.song)
        {
            // Devices and samples stay as they are here, empty for a fresh family object.
            converted.error = "Renoise file not readable: " + parsed.error;
            return converted;
        }
        auto conversion = convertRenoiseSong (*parsed.song);
        // The song's tree is spent: freeing it walks every element.
        WorkerPool::discard (XmlNode::move (parsed.song->root));
        // Kept in members because convert has no scan result to write to; complete hands them
        // over.
        devices = std::move (conversion.devices);
        samples = std::move (conversion.sampleFiles);
        converted.document = std::move (conversion.document);
        converted.metadata = std::move (conversion.metadata);
        converted.findings = std::move (conversion.findings);
        // The parser's findings follow those of the conversion.
        converted.findings.insert (converted.findings.end(), parsed.findings.begin(), parsed.findings.end());
        return converted;
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        result.project.devices = std::move (devices);
        result.addSampleFiles (std::move (samples));
    }

    // The returned function holds a pointer and a size, no copy, so the input's bytes must outlive
    // its last call.
    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput& input) override
    {
        // The samples lie in the song file, which is still in memory.
        return [data = input.data, size = input.size] (const std::string& path, AudioHeader& header)
        { return readAudioHeaderFromArchive (data, size, path, header); };
    }

private:
    std::vector<ProjectDevice> devices;
    std::vector<InstrumentSample> samples;
};
} // namespace

void importRenoiseSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // A new family object for each import keeps one song's devices and samples out of the next.
    RenoiseFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik
